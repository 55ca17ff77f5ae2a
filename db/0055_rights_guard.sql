-- Rights and settings are changed only by those entitled to administer them.
--
-- Every workstation shares one database login, so the login's privileges cannot tell
-- an administrator from an ordinary user. The triggers below ask which CRM user the
-- connection serves (SESSION_MANAGER_ID, bound by CHECK_MANAGER_LOGIN) and whether
-- that user's group holds the general right that administers the table. The trigger
-- functions belong to tavrindesk_owner; the program's login owns no table and has no
-- TRIGGER privilege, so it can neither drop nor disable them (session_replication_role
-- is a superuser setting). tavrindesk-db and fixtures work as the owner role and pass.
--
-- What each change needs:
--   GROUPS, SETTINGS_ADMIN_USER_MODULE, SETTINGS_ADMIN_USER_OTHER,
--   GROUPS_COMPANY_ADMIN_USER, VID_COMPANY_ADMIN_USER, LIST_REPORTS_CONFIG_ADMIN_USER,
--   LIST_OLAP_CONFIG_ADMIN_USER                      USE_ADMIN_USERS_LIST
--   MANAGERS: adding and deleting users; ID_MANAGER, LOGIN, ID_GROUP, ID_GROUP_COMPANY,
--   TIP, ENABLED, EXCEL_SAVE_LIST_COMPANY, EXCEL_SAVE_REPORT, SAVE_REPORT_COMPANY;
--   HIDDEN_MODULES of another user                   USE_ADMIN_USERS_LIST
--   (a user hides and shows their own modules without it)
--   SETTING_MODULE_SQL (the modules' stored SQL)      USE_RUN_SQL
--   SETTING_LIST_SPR: a new list USE_CREATE_SPR or USE_RUN_ADMIN_SPR; changing or
--   deleting a list                                   USE_RUN_ADMIN_SPR
--   SITTINGS_LIST_MODULE (modules and their tables)   nobody: the owner role alone

-- Whether this connection works for the owner of the schema (tavrindesk-db, or a
-- superuser) rather than for a user of the program.
CREATE FUNCTION dbo.SESSION_IS_OWNER()
RETURNS boolean
LANGUAGE sql
STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
    SELECT pg_has_role(session_user, 'tavrindesk_owner', 'MEMBER')
$$;

-- Raises insufficient_privilege unless the connection works for the owner or for a
-- logged-in user whose group holds one of RIGHT_NAMES (general rights, columns of
-- SETTINGS_ADMIN_USER_OTHER). WHAT names the thing being changed, for the message.
CREATE FUNCTION dbo.REQUIRE_ADMIN_RIGHT(RIGHT_NAMES text[], WHAT text)
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    caller integer;
BEGIN
    IF dbo.SESSION_IS_OWNER() THEN
        RETURN;
    END IF;
    caller := dbo.SESSION_MANAGER_ID();
    IF caller IS NULL THEN
        RAISE EXCEPTION 'Изменение не сохранено: % может менять только пользователь, вошедший в программу.', WHAT
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF NOT EXISTS (SELECT FROM unnest(RIGHT_NAMES) AS r(name)
                    WHERE r.name <> '' AND dbo.MANAGER_HAS_GENERAL_RIGHT(caller, r.name)) THEN
        RAISE EXCEPTION 'Недостаточно прав: % может менять только администратор, которому это разрешено.', WHAT
            USING ERRCODE = 'insufficient_privilege';
    END IF;
END
$$;
REVOKE EXECUTE ON FUNCTION dbo.REQUIRE_ADMIN_RIGHT(text[], text) FROM tavrindesk_program;

-- Row trigger of an administered table. Arguments: what the table holds (for the
-- message), then the rights that allow an INSERT, an UPDATE and a DELETE, each a
-- comma-separated list ('' = nobody but the owner).
CREATE FUNCTION dbo.GUARD_ADMINISTERED_TABLE()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    rights text;
BEGIN
    rights := CASE TG_OP WHEN 'INSERT' THEN TG_ARGV[1] WHEN 'UPDATE' THEN TG_ARGV[2] ELSE TG_ARGV[3] END;
    PERFORM dbo.REQUIRE_ADMIN_RIGHT(string_to_array(rights, ','), TG_ARGV[0]);
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER GUARD_GROUPS BEFORE INSERT OR UPDATE OR DELETE ON dbo.GROUPS
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'группы пользователей', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST');
CREATE TRIGGER GUARD_SETTINGS_ADMIN_USER_MODULE BEFORE INSERT OR UPDATE OR DELETE ON dbo.SETTINGS_ADMIN_USER_MODULE
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'права групп в модулях', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST');
CREATE TRIGGER GUARD_SETTINGS_ADMIN_USER_OTHER BEFORE INSERT OR UPDATE OR DELETE ON dbo.SETTINGS_ADMIN_USER_OTHER
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'общие права групп', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST');
CREATE TRIGGER GUARD_GROUPS_COMPANY_ADMIN_USER BEFORE INSERT OR UPDATE OR DELETE ON dbo.GROUPS_COMPANY_ADMIN_USER
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'отделы, доступные группам', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST');
CREATE TRIGGER GUARD_VID_COMPANY_ADMIN_USER BEFORE INSERT OR UPDATE OR DELETE ON dbo.VID_COMPANY_ADMIN_USER
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'виды контрагентов, доступные группам', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST',
        'USE_ADMIN_USERS_LIST');
CREATE TRIGGER GUARD_LIST_REPORTS_CONFIG_ADMIN_USER
    BEFORE INSERT OR UPDATE OR DELETE ON dbo.LIST_REPORTS_CONFIG_ADMIN_USER
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'отчёты, доступные группам', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST');
CREATE TRIGGER GUARD_LIST_OLAP_CONFIG_ADMIN_USER BEFORE INSERT OR UPDATE OR DELETE ON dbo.LIST_OLAP_CONFIG_ADMIN_USER
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'OLAP-отчёты, доступные группам', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST');
CREATE TRIGGER GUARD_SETTING_MODULE_SQL BEFORE INSERT OR UPDATE OR DELETE ON dbo.SETTING_MODULE_SQL
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'SQL-запросы модулей', 'USE_RUN_SQL', 'USE_RUN_SQL', 'USE_RUN_SQL');
CREATE TRIGGER GUARD_SETTING_LIST_SPR BEFORE INSERT OR UPDATE OR DELETE ON dbo.SETTING_LIST_SPR
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'список справочников', 'USE_CREATE_SPR,USE_RUN_ADMIN_SPR', 'USE_RUN_ADMIN_SPR', 'USE_RUN_ADMIN_SPR');
CREATE TRIGGER GUARD_SITTINGS_LIST_MODULE BEFORE INSERT OR UPDATE OR DELETE ON dbo.SITTINGS_LIST_MODULE
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE('список модулей', '', '', '');

-- Users: adding and deleting users, and changing what decides their rights.
CREATE TRIGGER GUARD_MANAGERS_ADD_DELETE BEFORE INSERT OR DELETE ON dbo.MANAGERS
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'список пользователей', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST', 'USE_ADMIN_USERS_LIST');
CREATE TRIGGER GUARD_MANAGERS_RIGHTS BEFORE UPDATE ON dbo.MANAGERS
    FOR EACH ROW
    WHEN (OLD.ID_MANAGER IS DISTINCT FROM NEW.ID_MANAGER
          OR OLD.LOGIN::text IS DISTINCT FROM NEW.LOGIN::text
          OR OLD.ID_GROUP IS DISTINCT FROM NEW.ID_GROUP
          OR OLD.ID_GROUP_COMPANY IS DISTINCT FROM NEW.ID_GROUP_COMPANY
          OR OLD.TIP IS DISTINCT FROM NEW.TIP
          OR OLD.ENABLED::text IS DISTINCT FROM NEW.ENABLED::text
          OR OLD.EXCEL_SAVE_LIST_COMPANY::text IS DISTINCT FROM NEW.EXCEL_SAVE_LIST_COMPANY::text
          OR OLD.EXCEL_SAVE_REPORT::text IS DISTINCT FROM NEW.EXCEL_SAVE_REPORT::text
          OR OLD.SAVE_REPORT_COMPANY::text IS DISTINCT FROM NEW.SAVE_REPORT_COMPANY::text)
    EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'группу, отдел, логин, активацию и права пользователя', '', 'USE_ADMIN_USERS_LIST', '');

-- HIDDEN_MODULES: the user's own choice of modules, or an administrator's.
CREATE FUNCTION dbo.GUARD_MANAGER_HIDDEN_MODULES()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    IF OLD.ID_MANAGER IS DISTINCT FROM dbo.SESSION_MANAGER_ID() THEN
        PERFORM dbo.REQUIRE_ADMIN_RIGHT(ARRAY['USE_ADMIN_USERS_LIST'], 'скрытые модули другого пользователя');
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER GUARD_MANAGERS_HIDDEN_MODULES BEFORE UPDATE ON dbo.MANAGERS
    FOR EACH ROW
    WHEN (OLD.HIDDEN_MODULES IS DISTINCT FROM NEW.HIDDEN_MODULES)
    EXECUTE FUNCTION dbo.GUARD_MANAGER_HIDDEN_MODULES();
