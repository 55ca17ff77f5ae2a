-- Mailings: only the user who made a mailing (ID_MANAGER_CREATOR) deletes it or one of
-- its recipients. The check runs here, against the user logged in on the connection, so
-- no client can pass around it; the owner role (set-up, administration) is not checked,
-- and a mailing without an author (none was recorded) is anyone's to delete.
-- A mailing's recipients go with it (the foreign key cascades); rows deleted by that
-- cascade find their mailing already gone and pass.

CREATE FUNCTION dbo.MAILING_DELETE_ALLOWED(CREATOR integer)
RETURNS boolean
LANGUAGE sql
STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
    SELECT dbo.SESSION_IS_OWNER()
        OR CREATOR IS NULL
        OR (dbo.SESSION_MANAGER_ID() IS NOT NULL AND dbo.SESSION_MANAGER_ID() = CREATOR)
$$;

CREATE FUNCTION dbo.LIST_SENDING_EMAILS_GUARD_DELETE()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    IF NOT dbo.MAILING_DELETE_ALLOWED(OLD.ID_MANAGER_CREATOR) THEN
        RAISE EXCEPTION 'Удалить рассылку может только её автор.' USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN OLD;
END
$$;

CREATE TRIGGER LIST_SENDING_EMAILS_GUARD_DELETE BEFORE DELETE ON dbo.LIST_SENDING_EMAILS
    FOR EACH ROW EXECUTE FUNCTION dbo.LIST_SENDING_EMAILS_GUARD_DELETE();

CREATE FUNCTION dbo.LIST_DETAIL_SENDING_EMAILS_GUARD_DELETE()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    creator integer;
BEGIN
    SELECT s.ID_MANAGER_CREATOR INTO creator
      FROM dbo.LIST_SENDING_EMAILS AS s WHERE s.ID_LIST_SENDING_EMAILS = OLD.ID_LIST_SENDING_EMAILS;
    IF FOUND AND NOT dbo.MAILING_DELETE_ALLOWED(creator) THEN
        RAISE EXCEPTION 'Удалить адресата из рассылки может только автор рассылки.'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN OLD;
END
$$;

CREATE TRIGGER LIST_DETAIL_SENDING_EMAILS_GUARD_DELETE BEFORE DELETE ON dbo.LIST_DETAIL_SENDING_EMAILS
    FOR EACH ROW EXECUTE FUNCTION dbo.LIST_DETAIL_SENDING_EMAILS_GUARD_DELETE();
