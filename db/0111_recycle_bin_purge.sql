-- Deleting rows of the recycle bin for good.
--
-- One call deletes one row of the bin with what belongs to it, in the one transaction
-- of its statement: the row is locked first and nothing happens unless it is in the
-- bin at that moment (a row restored meanwhile keeps everything); any failure leaves
-- the row and its dependants whole. Rows that only point at the deleted row (a task of
-- a deleted deal, a payment of a deleted document) lose that reference and stay.
--
-- The functions run as the caller: the row guards of the module tables still ask the
-- caller's edit rights for every row changed or deleted.

-- Whether the user this connection serves may use the recycle bin of module ID_MODULE:
-- the group's USE_TRASH of the module; contact persons (0), attached files (12) and
-- stored e-mail messages (13) follow the counterparties (1). The owner of the schema
-- may; a connection nobody logged in on may not.
CREATE FUNCTION dbo.SESSION_MAY_USE_TRASH(ID_MODULE integer)
RETURNS boolean
LANGUAGE plpgsql
STABLE
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    caller integer;
    m integer := CASE WHEN SESSION_MAY_USE_TRASH.ID_MODULE IN (0, 12, 13) THEN 1 ELSE SESSION_MAY_USE_TRASH.ID_MODULE END;
BEGIN
    IF dbo.SESSION_IS_OWNER() THEN
        RETURN true;
    END IF;
    caller := dbo.SESSION_MANAGER_ID();
    IF caller IS NULL THEN
        RETURN false;
    END IF;
    RETURN EXISTS (SELECT FROM dbo.SETTINGS_ADMIN_USER_MODULE s
                     JOIN dbo.MANAGERS mg ON mg.ID_GROUP = s.ID_GROUP
                    WHERE mg.ID_MANAGER = caller AND s.ID_MODULE = m AND s.USE_TRASH::text = 'True');
END
$$;

-- Internal messages are private to their sender and recipient (row policies, and the
-- text guard); a message that belonged to a project deleted for good keeps everything
-- but the reference, whoever purged the project. Only references to projects that no
-- longer exist are cleared.
CREATE FUNCTION dbo.CLEAR_GONE_PROJECT_OF_MESSAGES(IDS integer[])
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    UPDATE dbo.LIST_NOTEPAD_TXT t SET ID_LIST_PROJECT_COMPANY = NULL
     WHERE t.ID_LIST_PROJECT_COMPANY = ANY (IDS)
       AND NOT EXISTS (SELECT FROM dbo.LIST_PROJECT_COMPANY p WHERE p.ID_LIST_PROJECT_COMPANY = t.ID_LIST_PROJECT_COMPANY);
END
$$;

-- The text guard of messages as before, and: clearing the reference to a project that
-- no longer exists, and nothing else, is no change of the message.
CREATE OR REPLACE FUNCTION dbo.GUARD_MESSAGE_TEXT()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    IF dbo.SESSION_IS_OWNER() THEN
        RETURN NEW;
    END IF;
    IF TG_OP = 'INSERT' THEN
        IF NEW.ID_MANAGER_SEND IS DISTINCT FROM dbo.SESSION_MANAGER_ID() THEN
            RAISE EXCEPTION 'Сообщение не отправлено: отправителем может быть только пользователь, вошедший в программу.'
                USING ERRCODE = 'insufficient_privilege';
        END IF;
        RETURN NEW;
    END IF;
    IF NEW.ID_LIST_PROJECT_COMPANY IS NULL AND OLD.ID_LIST_PROJECT_COMPANY IS NOT NULL
       AND to_jsonb(NEW) - 'id_list_project_company' = to_jsonb(OLD) - 'id_list_project_company'
       AND NOT EXISTS (SELECT FROM dbo.LIST_PROJECT_COMPANY p WHERE p.ID_LIST_PROJECT_COMPANY = OLD.ID_LIST_PROJECT_COMPANY) THEN
        RETURN NEW;
    END IF;
    IF NEW.ID_MANAGER IS DISTINCT FROM OLD.ID_MANAGER
       OR NEW.ID_MANAGER_SEND IS DISTINCT FROM OLD.ID_MANAGER_SEND THEN
        RAISE EXCEPTION 'Сообщение не изменено: отправителя и получателя сообщения изменить нельзя.'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF OLD.ID_MANAGER_SEND IS DISTINCT FROM dbo.SESSION_MANAGER_ID()
       AND (NEW.TEXT_MESSAGE::text IS DISTINCT FROM OLD.TEXT_MESSAGE::text
            OR NEW.DATA_TXT IS DISTINCT FROM OLD.DATA_TXT
            OR NEW.TIME_TXT IS DISTINCT FROM OLD.TIME_TXT
            OR NEW.ID_TIP_LOCAL_MESSAGE IS DISTINCT FROM OLD.ID_TIP_LOCAL_MESSAGE
            OR NEW.ID_LIST_PROJECT_COMPANY IS DISTINCT FROM OLD.ID_LIST_PROJECT_COMPANY) THEN
        RAISE EXCEPTION 'Сообщение не изменено: текст сообщения может изменить только его автор.'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN NEW;
END
$$;

-- ---- what belongs to a row, by kind (each takes the keys of the rows going) ----

-- Tasks: their history of reschedules, pictures and attached files go; the call log
-- keeps its calls without the task.
CREATE FUNCTION dbo.PURGE_TASK_ROWS(IDS integer[])
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    IF cardinality(IDS) = 0 THEN
        RETURN;
    END IF;
    DELETE FROM dbo.LIST_HISTORY_RETIME_CONTACT WHERE ID_CONTACT = ANY (IDS);
    DELETE FROM dbo.LIST_IMAGES_CONTACT WHERE ID_CONTACT = ANY (IDS);
    DELETE FROM dbo.LIST_ATACH_DOCUMENTS WHERE ID_CONTACT = ANY (IDS);
    UPDATE dbo.LIST_LOG_CALL SET ID_CONTACT = NULL WHERE ID_CONTACT = ANY (IDS);
    DELETE FROM dbo.LIST_CONTACT_COMPANY WHERE ID_CONTACT = ANY (IDS);
END
$$;

-- Projects: property values, steps, goods lines, notes, history, pictures and attached
-- files go; tasks, documents, payments and messages of the project stay without it.
CREATE FUNCTION dbo.PURGE_PROJECT_ROWS(IDS integer[])
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    IF cardinality(IDS) = 0 THEN
        RETURN;
    END IF;
    UPDATE dbo.LIST_CONTACT_COMPANY SET ID_LIST_PROJECT_COMPANY = NULL, ID_LIST_STEP_PROGECT_COMPANY = NULL
     WHERE ID_LIST_PROJECT_COMPANY = ANY (IDS);
    UPDATE dbo.LIST_CONTACT_COMPANY SET ID_LIST_STEP_PROGECT_COMPANY = NULL
     WHERE ID_LIST_STEP_PROGECT_COMPANY IN (SELECT s.ID_LIST_STEP_PROGECT_COMPANY FROM dbo.LIST_STEPS_PROGECT_COMPANY s
                                             WHERE s.ID_LIST_PROJECT_COMPANY = ANY (IDS));
    UPDATE dbo.LIST_DOCUMENTS SET ID_LIST_PROJECT_COMPANY = NULL WHERE ID_LIST_PROJECT_COMPANY = ANY (IDS);
    UPDATE dbo.LIST_MANYS SET ID_LIST_PROJECT_COMPANY = NULL WHERE ID_LIST_PROJECT_COMPANY = ANY (IDS);
    DELETE FROM dbo.LIST_PROPERTIES_PROGECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = ANY (IDS);
    DELETE FROM dbo.LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = ANY (IDS);
    DELETE FROM dbo.LIST_TOVAR_PROJECT WHERE ID_LIST_PROJECT_COMPANY = ANY (IDS);
    DELETE FROM dbo.LIST_PRIM_PROGECT WHERE ID_LIST_PROJECT_COMPANY = ANY (IDS);
    DELETE FROM dbo.LIST_HISTORY_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = ANY (IDS);
    DELETE FROM dbo.LIST_IMAGES_PROJECT WHERE ID_LIST_PROJECT_COMPANY = ANY (IDS);
    DELETE FROM dbo.LIST_ATACH_DOCUMENTS WHERE ID_LIST_PROJECT_COMPANY = ANY (IDS);
    DELETE FROM dbo.LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = ANY (IDS);
    -- the messages of every user, once their project is gone
    PERFORM dbo.CLEAR_GONE_PROJECT_OF_MESSAGES(IDS);
END
$$;

-- Documents: goods lines and attached files go; payments and stock documents made on
-- a document's basis stay without it.
CREATE FUNCTION dbo.PURGE_DOCUMENT_ROWS(IDS integer[])
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    IF cardinality(IDS) = 0 THEN
        RETURN;
    END IF;
    UPDATE dbo.LIST_MANYS SET ID_DOC = NULL WHERE ID_DOC = ANY (IDS);
    UPDATE dbo.LIST_STOCK_DOC SET ID_DOC = NULL WHERE ID_DOC = ANY (IDS);
    UPDATE dbo.LIST_STOCK_DOC_TOVAR SET ID_DOC = NULL WHERE ID_DOC = ANY (IDS);
    DELETE FROM dbo.LIST_TOVAR_DOC WHERE ID_DOC = ANY (IDS);
    DELETE FROM dbo.LIST_ATACH_DOCUMENTS WHERE ID_DOC = ANY (IDS);
    DELETE FROM dbo.LIST_DOCUMENTS WHERE ID_DOC = ANY (IDS);
END
$$;

-- Stock documents with their lines.
CREATE FUNCTION dbo.PURGE_STOCK_DOC_ROWS(IDS integer[])
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    IF cardinality(IDS) = 0 THEN
        RETURN;
    END IF;
    DELETE FROM dbo.LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC = ANY (IDS);
    DELETE FROM dbo.LIST_STOCK_DOC WHERE ID_LIST_STOCK_DOC = ANY (IDS);
END
$$;

-- Contact persons: their phones, e-mail addresses and other channels go; tasks,
-- documents, projects, stock documents, calls and stored messages stay without them.
CREATE FUNCTION dbo.PURGE_CONTACT_PERSON_ROWS(IDS integer[])
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    IF cardinality(IDS) = 0 THEN
        RETURN;
    END IF;
    UPDATE dbo.LIST_CONTACT_COMPANY SET ID_CONTACT_MAN = NULL WHERE ID_CONTACT_MAN = ANY (IDS);
    UPDATE dbo.LIST_DOCUMENTS SET ID_CONTACT_MAN = NULL WHERE ID_CONTACT_MAN = ANY (IDS);
    UPDATE dbo.LIST_PROJECT_COMPANY SET ID_CONTACT_MAN = NULL WHERE ID_CONTACT_MAN = ANY (IDS);
    UPDATE dbo.LIST_STOCK_DOC SET ID_CONTACT_MAN = NULL WHERE ID_CONTACT_MAN = ANY (IDS);
    UPDATE dbo.LIST_LOG_CALL SET ID_CONTACT_MAN = NULL WHERE ID_CONTACT_MAN = ANY (IDS);
    UPDATE dbo.LIST_MSOUTLOOK_MESSAGES SET ID_CONTACT_MAN = NULL WHERE ID_CONTACT_MAN = ANY (IDS);
    UPDATE dbo.LIST_MSOUTLOOK_MESSAGES SET ID_EMAIL = NULL
     WHERE ID_EMAIL IN (SELECT e.ID_EMAIL FROM dbo.LIST_EMAIL_CLIENT e WHERE e.ID_CONTACT_MAN = ANY (IDS));
    DELETE FROM dbo.LIST_TELEPHONES WHERE ID_CONTACT_MAN = ANY (IDS);
    DELETE FROM dbo.LIST_EMAIL_CLIENT WHERE ID_CONTACT_MAN = ANY (IDS);
    DELETE FROM dbo.LIST_SKYPE_NUMBERS WHERE ID_CONTACT_MAN = ANY (IDS);
    DELETE FROM dbo.LIST_ICQ_NUMBERS WHERE ID_CONTACT_MAN = ANY (IDS);
    DELETE FROM dbo.LIST_ADD_COMMUNICATION WHERE ID_CONTACT_MAN = ANY (IDS);
    DELETE FROM dbo.LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = ANY (IDS);
END
$$;

-- ---- a counterparty ----

-- Deletes a counterparty that is in the recycle bin for good, with its tasks, stock
-- documents and their lines, projects with what belongs to them, payments, contact
-- persons, requisites, channels, addresses, curators, holding memberships, notes,
-- history and attached files. A counterparty that still has documents or deals is
-- refused whole (they would be left pointing at nothing): the error names how many of
-- each. A counterparty not in the bin (restored meanwhile) keeps everything. Returns
-- the number of counterparty rows deleted (0 or 1).
CREATE OR REPLACE FUNCTION dbo.PURGE_TRASH_COMPANY(ID_ROW integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    purge_id integer := PURGE_TRASH_COMPANY.ID_ROW;
    documents bigint;
    deals bigint;
    t text;
BEGIN
    PERFORM 1 FROM dbo.COMPANY c WHERE c.ID_COMPANY = purge_id AND c.TRASH = 1 FOR UPDATE;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    SELECT count(*) INTO documents FROM dbo.LIST_DOCUMENTS d WHERE d.ID_COMPANY = purge_id;
    SELECT count(*) INTO deals FROM dbo.LIST_DEAL d WHERE d.ID_COMPANY = purge_id;
    IF documents > 0 OR deals > 0 THEN
        RAISE EXCEPTION 'Контрагент не удален: у него есть документы или сделки, удалите их или передайте другому контрагенту: документов %, сделок %',
            documents, deals
            USING ERRCODE = 'foreign_key_violation';
    END IF;

    PERFORM dbo.PURGE_TASK_ROWS(ARRAY(SELECT x.ID_CONTACT FROM dbo.LIST_CONTACT_COMPANY x WHERE x.ID_COMPANY = purge_id));
    PERFORM dbo.PURGE_STOCK_DOC_ROWS(ARRAY(SELECT x.ID_LIST_STOCK_DOC FROM dbo.LIST_STOCK_DOC x
                                            WHERE x.ID_COMPANY = purge_id));
    PERFORM dbo.PURGE_PROJECT_ROWS(ARRAY(SELECT x.ID_LIST_PROJECT_COMPANY FROM dbo.LIST_PROJECT_COMPANY x
                                          WHERE x.ID_COMPANY = purge_id));
    DELETE FROM dbo.LIST_MANYS WHERE ID_COMPANY = purge_id;
    PERFORM dbo.PURGE_CONTACT_PERSON_ROWS(ARRAY(SELECT x.ID_CONTACT_MAN FROM dbo.LIST_CONTACT_MAN x
                                                 WHERE x.ID_COMPANY = purge_id));
    DELETE FROM dbo.LIST_ATACH_DOCUMENTS WHERE ID_COMPANY = purge_id;
    -- what stays, without the counterparty: calls, stored messages, goods lines of
    -- other stock documents, the user who stood for it
    UPDATE dbo.LIST_LOG_CALL SET ID_COMPANY = NULL WHERE ID_COMPANY = purge_id;
    UPDATE dbo.LIST_MSOUTLOOK_MESSAGES SET ID_COMPANY = NULL WHERE ID_COMPANY = purge_id;
    UPDATE dbo.LIST_STOCK_DOC_TOVAR SET ID_COMPANY = NULL WHERE ID_COMPANY = purge_id;
    UPDATE dbo.MANAGERS SET ID_COMPANY = NULL WHERE ID_COMPANY = purge_id;
    -- the counterparty's own data (what DELETE_COMPANY_DATA sweeps for every deleted
    -- counterparty, here for this one only)
    UPDATE dbo.LIST_MSOUTLOOK_MESSAGES SET ID_EMAIL = NULL
     WHERE ID_EMAIL IN (SELECT e.ID_EMAIL FROM dbo.LIST_EMAIL_CLIENT e WHERE e.ID_COMPANY = purge_id);
    FOREACH t IN ARRAY ARRAY['LIST_REQUIS_COMPANY', 'LIST_REQUIS_FIZ', 'LIST_SPR_OSNOV_DOC_COMPANY',
                             'LIST_TELEPHONES', 'LIST_EMAIL_CLIENT', 'LIST_SKYPE_NUMBERS', 'LIST_ICQ_NUMBERS',
                             'LIST_ADD_COMMUNICATION', 'LIST_ADD_ADDRESS_COMPANY', 'LIST_ADD_URL_ADDRESS_COMPANY',
                             'LIST_CURATOR_COMPANY', 'LIST_COMP_TO_HOLDING', 'LIST_FAVORITES_COMPANY',
                             'LIST_PRIM_COMPANY', 'LIST_HISTORY_SAVE_COMPANY', 'DRIVE_COMPANY',
                             'LIST_TOVAR_SUPPPLIER'] LOOP
        EXECUTE format('DELETE FROM dbo.%s WHERE ID_COMPANY = $1', t) USING purge_id;
    END LOOP;
    DELETE FROM dbo.COMPANY WHERE TRASH = 1 AND ID_COMPANY = purge_id;
    RETURN 1;
END
$$;

-- ---- one row of the bin ----

-- Deletes row ID_ROW of module ID_MODULE for good when it is in the recycle bin, with
-- what belongs to it; nothing for a module without a bin, a key below 1 or a row not in
-- the bin. Refused to a user without the module's recycle-bin right. Returns the number
-- of rows of the module deleted (0 or 1).
CREATE FUNCTION dbo.PURGE_TRASH_ROW(ID_MODULE integer, ID_ROW integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    m integer := PURGE_TRASH_ROW.ID_MODULE;
    r integer := PURGE_TRASH_ROW.ID_ROW;
    body integer;
BEGIN
    IF m IS NULL OR r IS NULL OR m < 0 OR r < 1 THEN
        RETURN 0;
    END IF;
    IF m NOT IN (0, 1, 2, 3, 4, 5, 6, 12, 13, 20) THEN
        RETURN 0;
    END IF;
    IF NOT dbo.SESSION_MAY_USE_TRASH(m) THEN
        RAISE EXCEPTION 'Недостаточно прав: корзина этого модуля Вам недоступна.'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    CASE m
    WHEN 0 THEN
        PERFORM 1 FROM dbo.LIST_CONTACT_MAN x WHERE x.ID_CONTACT_MAN = r AND x.TRASH = 1 FOR UPDATE;
        IF NOT FOUND THEN RETURN 0; END IF;
        PERFORM dbo.PURGE_CONTACT_PERSON_ROWS(ARRAY[r]);
    WHEN 1 THEN
        RETURN dbo.PURGE_TRASH_COMPANY(r);
    WHEN 2 THEN
        PERFORM 1 FROM dbo.LIST_CONTACT_COMPANY x WHERE x.ID_CONTACT = r AND x.TRASH = 1 FOR UPDATE;
        IF NOT FOUND THEN RETURN 0; END IF;
        PERFORM dbo.PURGE_TASK_ROWS(ARRAY[r]);
    WHEN 3 THEN
        PERFORM 1 FROM dbo.LIST_PROJECT_COMPANY x WHERE x.ID_LIST_PROJECT_COMPANY = r AND x.TRASH = 1 FOR UPDATE;
        IF NOT FOUND THEN RETURN 0; END IF;
        PERFORM dbo.PURGE_PROJECT_ROWS(ARRAY[r]);
    WHEN 4 THEN
        PERFORM 1 FROM dbo.LIST_DOCUMENTS x WHERE x.ID_DOC = r AND x.TRASH = 1 FOR UPDATE;
        IF NOT FOUND THEN RETURN 0; END IF;
        PERFORM dbo.PURGE_DOCUMENT_ROWS(ARRAY[r]);
    WHEN 5 THEN
        PERFORM 1 FROM dbo.LIST_MANYS x WHERE x.ID_MANY = r AND x.TRASH = 1 FOR UPDATE;
        IF NOT FOUND THEN RETURN 0; END IF;
        DELETE FROM dbo.LIST_MANYS WHERE ID_MANY = r;
    WHEN 6 THEN
        PERFORM 1 FROM dbo.LIST_STOCK_DOC x WHERE x.ID_LIST_STOCK_DOC = r AND x.TRASH = 1 FOR UPDATE;
        IF NOT FOUND THEN RETURN 0; END IF;
        PERFORM dbo.PURGE_STOCK_DOC_ROWS(ARRAY[r]);
    WHEN 12 THEN
        PERFORM 1 FROM dbo.LIST_ATACH_DOCUMENTS x WHERE x.ID_LIST_ATACH_DOC = r AND x.TRASH = 1 FOR UPDATE;
        IF NOT FOUND THEN RETURN 0; END IF;
        DELETE FROM dbo.LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = r;
    WHEN 13 THEN
        SELECT x.ID_LIST_MSOUTLOOK_MESSAGES_BODY INTO body FROM dbo.LIST_MSOUTLOOK_MESSAGES x
         WHERE x.ID_LIST_MSOUTLOOK_MESSAGES = r AND x.TRASH = 1 FOR UPDATE;
        IF NOT FOUND THEN RETURN 0; END IF;
        DELETE FROM dbo.LIST_MSOUTLOOK_MESSAGES WHERE ID_LIST_MSOUTLOOK_MESSAGES = r;
        -- the body goes unless another message shares it
        DELETE FROM dbo.LIST_MSOUTLOOK_MESSAGES_BODY b
         WHERE b.ID_LIST_MSOUTLOOK_MESSAGES_BODY = body
           AND NOT EXISTS (SELECT FROM dbo.LIST_MSOUTLOOK_MESSAGES o WHERE o.ID_LIST_MSOUTLOOK_MESSAGES_BODY = body);
    WHEN 20 THEN
        PERFORM 1 FROM dbo.LIST_DEAL x WHERE x.ID_DEAL = r AND x.TRASH = 1 FOR UPDATE;
        IF NOT FOUND THEN RETURN 0; END IF;
        UPDATE dbo.LIST_CONTACT_COMPANY SET ID_DEAL = NULL WHERE ID_DEAL = r;
        UPDATE dbo.LIST_DOCUMENTS SET ID_DEAL = NULL WHERE ID_DEAL = r;
        UPDATE dbo.LIST_MANYS SET ID_DEAL = NULL WHERE ID_DEAL = r;
        DELETE FROM dbo.LIST_ATACH_DOCUMENTS WHERE ID_DEAL = r;
        DELETE FROM dbo.LIST_DEAL WHERE ID_DEAL = r;
    ELSE
        RETURN 0;
    END CASE;
    RETURN 1;
END
$$;
