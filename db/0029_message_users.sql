-- A message is stored only between users that exist: a recipient or a sender that
-- names no user is refused, so that no message is kept that nobody can read.
CREATE OR REPLACE FUNCTION dbo.ADD_LIST_NOTEPAD_TXT(
    ID_MANAGER                 integer,
    ID_MANAGER_SEND            integer,
    TEXT_MESSAGE               text,
    DATA_TXT                   timestamp,
    TIME_TXT                   timestamp,
    ID_TIP_LOCAL_MESSAGE       integer,
    ID_PRIZNAK_NOTEPAD_MESSAGE integer,
    ID_LIST_PROJECT_COMPANY    integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    new_id integer;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.MANAGERS m WHERE m.ID_MANAGER = ADD_LIST_NOTEPAD_TXT.ID_MANAGER) THEN
        RAISE EXCEPTION 'Сообщение не сохранено: получатель (%) не найден среди пользователей.',
            coalesce(ADD_LIST_NOTEPAD_TXT.ID_MANAGER::text, 'не задан')
            USING ERRCODE = 'foreign_key_violation';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.MANAGERS m WHERE m.ID_MANAGER = ADD_LIST_NOTEPAD_TXT.ID_MANAGER_SEND) THEN
        RAISE EXCEPTION 'Сообщение не сохранено: отправитель (%) не найден среди пользователей.',
            coalesce(ADD_LIST_NOTEPAD_TXT.ID_MANAGER_SEND::text, 'не задан')
            USING ERRCODE = 'foreign_key_violation';
    END IF;
    INSERT INTO dbo.LIST_NOTEPAD_TXT (ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, TIME_TXT,
                                      ID_TIP_LOCAL_MESSAGE, ID_PRIZNAK_NOTEPAD_MESSAGE, ID_LIST_PROJECT_COMPANY)
    VALUES (ADD_LIST_NOTEPAD_TXT.ID_MANAGER, ADD_LIST_NOTEPAD_TXT.ID_MANAGER_SEND,
            ADD_LIST_NOTEPAD_TXT.TEXT_MESSAGE, ADD_LIST_NOTEPAD_TXT.DATA_TXT, ADD_LIST_NOTEPAD_TXT.TIME_TXT,
            ADD_LIST_NOTEPAD_TXT.ID_TIP_LOCAL_MESSAGE, ADD_LIST_NOTEPAD_TXT.ID_PRIZNAK_NOTEPAD_MESSAGE,
            ADD_LIST_NOTEPAD_TXT.ID_LIST_PROJECT_COMPANY)
    RETURNING LIST_NOTEPAD_TXT.ID_NOTEPAD_TXT INTO new_id;
    RETURN new_id;
END
$$;
