-- Internal messages are private to their sender and recipient.
--
-- Row policies keyed on the user the connection logged in as (SESSION_MANAGER_ID):
-- a user reads the messages they sent or received, and the messages of a project
-- (the project card lists every message of its project to the users who open it); changes and deletes only
-- messages they sent or received; stores new messages only as their sender. The
-- history of a message's states follows the message. A connection that logged in
-- as nobody sees none of them. The owner role (tavrindesk-db) owns the tables and is
-- not bound by the policies; the program's login cannot switch them off (only a
-- table's owner can).
--
-- A recipient changes only the state of a message they received (read, unread, when
-- read); its text, date, type, project, sender and recipient stay as the sender wrote
-- them.

ALTER TABLE dbo.LIST_NOTEPAD_TXT ENABLE ROW LEVEL SECURITY;
ALTER TABLE dbo.LIST_HISTORY_NOTEPAD ENABLE ROW LEVEL SECURITY;

-- (SELECT ...) makes the server ask once per statement, not once per row, and lets
-- the indexes on the recipient and the author serve the condition.
CREATE POLICY MESSAGE_READ ON dbo.LIST_NOTEPAD_TXT FOR SELECT TO tavrindesk_program
    USING (ID_MANAGER = (SELECT dbo.SESSION_MANAGER_ID())
           OR ID_MANAGER_SEND = (SELECT dbo.SESSION_MANAGER_ID())
           OR (ID_LIST_PROJECT_COMPANY IS NOT NULL AND (SELECT dbo.SESSION_MANAGER_ID()) IS NOT NULL));
CREATE POLICY MESSAGE_SEND ON dbo.LIST_NOTEPAD_TXT FOR INSERT TO tavrindesk_program
    WITH CHECK (ID_MANAGER_SEND = (SELECT dbo.SESSION_MANAGER_ID()));
CREATE POLICY MESSAGE_CHANGE ON dbo.LIST_NOTEPAD_TXT FOR UPDATE TO tavrindesk_program
    USING (ID_MANAGER = (SELECT dbo.SESSION_MANAGER_ID()) OR ID_MANAGER_SEND = (SELECT dbo.SESSION_MANAGER_ID()))
    WITH CHECK (ID_MANAGER = (SELECT dbo.SESSION_MANAGER_ID()) OR ID_MANAGER_SEND = (SELECT dbo.SESSION_MANAGER_ID()));
CREATE POLICY MESSAGE_DELETE ON dbo.LIST_NOTEPAD_TXT FOR DELETE TO tavrindesk_program
    USING (ID_MANAGER = (SELECT dbo.SESSION_MANAGER_ID()) OR ID_MANAGER_SEND = (SELECT dbo.SESSION_MANAGER_ID()));

-- Whether the logged-in user sent or received the message (for its state history).
CREATE FUNCTION dbo.IS_OWN_MESSAGE(ID_NOTEPAD_TXT integer)
RETURNS boolean
LANGUAGE sql
STABLE
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
    SELECT EXISTS (SELECT FROM dbo.LIST_NOTEPAD_TXT t
                    WHERE t.ID_NOTEPAD_TXT = IS_OWN_MESSAGE.ID_NOTEPAD_TXT
                      AND dbo.SESSION_MANAGER_ID() IN (t.ID_MANAGER, t.ID_MANAGER_SEND))
$$;

CREATE POLICY MESSAGE_HISTORY ON dbo.LIST_HISTORY_NOTEPAD FOR ALL TO tavrindesk_program
    USING (dbo.IS_OWN_MESSAGE(ID_NOTEPAD_TXT))
    WITH CHECK (dbo.IS_OWN_MESSAGE(ID_NOTEPAD_TXT));

-- A message is stored only in the name of the logged-in user, and a recipient who did
-- not write it may change only its state (said in words rather than by the policy).
CREATE FUNCTION dbo.GUARD_MESSAGE_TEXT()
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
CREATE TRIGGER GUARD_MESSAGE_TEXT BEFORE INSERT OR UPDATE ON dbo.LIST_NOTEPAD_TXT
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_MESSAGE_TEXT();

-- The check of a message type or state in use before it is deleted reads every
-- message, not only the deleting user's.
ALTER FUNCTION dbo.REFUSE_DELETE_TASK_LISTS() SECURITY DEFINER;
ALTER FUNCTION dbo.REFUSE_DELETE_TASK_LISTS() SET search_path = pg_catalog, dbo, public, pg_temp;
