-- The reference rows a new installation needs on its first day: the client reads
-- some of them by key (task types 1 and 2 are the calls and meetings of the sales
-- funnel and the KPI sheet; payment status 1 is a completed payment; message type 1
-- and message states 1 and 2 are fixed in the client) and some by meaning (a
-- project template to build projects from, the final project, step and document
-- statuses, a currency).
--
-- A row is added only where the database lacks it: a key that is taken keeps the
-- row that holds it, and a list that already has a final status gets none. Rows
-- users made are never changed, so the file may run on any database.

-- Task types: 1 call, 2 meeting.
INSERT INTO dbo.VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT)
VALUES (1, 'Звонок'), (2, 'Встреча')
ON CONFLICT (ID_VID_CONTACT) DO NOTHING;
SELECT setval(pg_get_serial_sequence('dbo.vid_contact', 'id_vid_contact'),
              greatest(2, (SELECT max(ID_VID_CONTACT) FROM dbo.VID_CONTACT)));

-- A project template whose steps may be completed in any order.
INSERT INTO dbo.LIST_SPR_PROJECT (NAME_PROJECT, USE_N_PP)
SELECT 'Проект', 'False'
 WHERE NOT EXISTS (SELECT 1 FROM dbo.LIST_SPR_PROJECT);

-- Project statuses: a working one when the list is empty, and a final one.
INSERT INTO dbo.LIST_SPR_PRIZNAK_PROJECT (PRIZNAK_PROJECT, FINAL)
SELECT 'В работе', 'False'
 WHERE NOT EXISTS (SELECT 1 FROM dbo.LIST_SPR_PRIZNAK_PROJECT);
INSERT INTO dbo.LIST_SPR_PRIZNAK_PROJECT (PRIZNAK_PROJECT, FINAL)
SELECT 'Завершен', 'True'
 WHERE NOT EXISTS (SELECT 1 FROM dbo.LIST_SPR_PRIZNAK_PROJECT WHERE FINAL = 'True');

-- Project step statuses: a working one when the list is empty, and a final one.
INSERT INTO dbo.LIST_PRIZNAK_STEP_PROGECT (PRIZNAK_STEP_PROGECT, FINAL)
SELECT 'В работе', 'False'
 WHERE NOT EXISTS (SELECT 1 FROM dbo.LIST_PRIZNAK_STEP_PROGECT);
INSERT INTO dbo.LIST_PRIZNAK_STEP_PROGECT (PRIZNAK_STEP_PROGECT, FINAL)
SELECT 'Выполнен', 'True'
 WHERE NOT EXISTS (SELECT 1 FROM dbo.LIST_PRIZNAK_STEP_PROGECT WHERE FINAL = 'True');

-- Document statuses: an open one when the list is empty, and a closing one.
INSERT INTO dbo.PRIZNAK_DOCUMENTS (PRIZNAK_DOCUMENT, FINAL)
SELECT 'Открыт', 'False'
 WHERE NOT EXISTS (SELECT 1 FROM dbo.PRIZNAK_DOCUMENTS);
INSERT INTO dbo.PRIZNAK_DOCUMENTS (PRIZNAK_DOCUMENT, FINAL)
SELECT 'Закрыт', 'True'
 WHERE NOT EXISTS (SELECT 1 FROM dbo.PRIZNAK_DOCUMENTS WHERE FINAL = 'True');

-- Payment status 1: a completed payment.
INSERT INTO dbo.SUB_PRIZNAK_MANY (ID_SUB_PRIZNAK_MANY, DISCRIPTION_SUB_MANY)
VALUES (1, 'Оплачено')
ON CONFLICT (ID_SUB_PRIZNAK_MANY) DO NOTHING;
SELECT setval(pg_get_serial_sequence('dbo.sub_priznak_many', 'id_sub_priznak_many'),
              greatest(1, (SELECT max(ID_SUB_PRIZNAK_MANY) FROM dbo.SUB_PRIZNAK_MANY)));

-- Message type 1 and message states 1 (read) and 2 (new).
INSERT INTO dbo.LIST_TIP_NOTEPAD_MESSAGE (ID_TIP_LOCAL_MESSAGE, NAME_LOCAL_MESSAGE)
VALUES (1, 'Общее')
ON CONFLICT (ID_TIP_LOCAL_MESSAGE) DO NOTHING;
INSERT INTO dbo.LIST_PRIZNAK_NOTEPAD_MESSAGE (ID_PRIZNAK_NOTEPAD_MESSAGE, PRIZNAK_NOTEPAD_MESSAGE)
VALUES (1, 'Прочитано'), (2, 'Новое')
ON CONFLICT (ID_PRIZNAK_NOTEPAD_MESSAGE) DO NOTHING;

-- A currency in use: the rouble, when no currency is in use.
INSERT INTO dbo.LIST_CURRENCY (
    CURRENCYCode, CURRENCYCodeName, CURRENCYNomSg, CURRENCYNomPl, CURRENCYGenSg, CURRENCYGenPl,
    CURRENCYNomSgCoins, CURRENCYNomPlCoins, CURRENCYGenSgCoins, CURRENCYGenPlCoins,
    CURRENCYAbbrName, CURRENCYAbbrNameCoins, CURRENCYUseAndConjunction, CURRENCYIsActive, CURRENCYPriority,
    CURRENCYIdCBRF, CURRENCYAutoImport, CURRENCYAutoImportCoefficient, CURRENCYNomSgShort)
SELECT 643, 'RUB', 'Российский рубль', 'рубли', 'рубля', 'рублей',
       'копейка', 'копейки', 'копейки', 'копеек',
       'руб.', 'коп.', 'True', 'True', 1,
       NULL, 'False', 1, 'рубль'
 WHERE NOT EXISTS (SELECT 1 FROM dbo.LIST_CURRENCY WHERE CURRENCYIsActive = 'True');
