-- User groups as the administration windows keep them: a new group gets its rights
-- rows with it, a group goes only when no user belongs to it, names fit their fields,
-- and the windows ask the database whether the signed-in user administers groups.

-- The modules that have a rights row in every group: those the rights editor offers
-- and those the program reads at log-in.
CREATE FUNCTION dbo.GROUP_RIGHTS_MODULES()
RETURNS integer[]
LANGUAGE sql
IMMUTABLE
AS $$
    SELECT ARRAY[1, 2, 3, 4, 5, 6, 13, 20]
$$;

-- Adds the rights rows a group lacks: one SETTINGS_ADMIN_USER_MODULE row per module of
-- GROUP_RIGHTS_MODULES and the SETTINGS_ADMIN_USER_OTHER row, every flag 'False'
-- (nothing granted until an administrator grants it). Rows already there stay as they are.
CREATE FUNCTION dbo.ADD_MISSING_GROUP_RIGHTS(ID_GROUP integer)
RETURNS void
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    INSERT INTO dbo.SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT, GROUPS_READ, GROUPS_EDIT,
        ONLY_USER_READ, ONLY_USER_EDIT, ONLY_KURATOR_READ, ONLY_KURATOR_EDIT, TIP_COMPANY_READ, TIP_COMPANY_EDIT,
        CREATOR_READ, CREATOR_EDIT, EXECUTER_READ, EXECUTER_EDIT, BLOCK_ADD_BUTTON, BLOCK_MERGE_BUTTON,
        USE_CREATE_FIELDS, EXPORT_DATA_OTHER_FORMAT, SEND_TRASH, USE_TRASH)
    SELECT ADD_MISSING_GROUP_RIGHTS.ID_GROUP, m.ID_MODULE, 'False', 'False', 'False', 'False', 'False', 'False',
           'False', 'False', 'False', 'False', 'False', 'False', 'False', 'False', 'False', 'False', 'False', 'False',
           'False', 'False'
      FROM unnest(dbo.GROUP_RIGHTS_MODULES()) AS m(ID_MODULE)
     WHERE NOT EXISTS (SELECT FROM dbo.SETTINGS_ADMIN_USER_MODULE s
                        WHERE s.ID_GROUP = ADD_MISSING_GROUP_RIGHTS.ID_GROUP AND s.ID_MODULE = m.ID_MODULE);
    INSERT INTO dbo.SETTINGS_ADMIN_USER_OTHER (ID_GROUP, REPORT_ALL, REPORT_SAVE, OLAP_ALL, OLAP_DISABLED, OLAP_SAVE,
        NOT_SHOW_PRIMECOST, USE_SPR, USE_CREATE_SPR, USE_RUN_SQL, USE_RUN_ADMIN_SPR, USE_RUN_ADMIN_FIELDS,
        USE_IMPORT_FROM_EXCEL, USE_ADMIN_VOIP, USE_ADMIN_USERS_LIST, USE_ADMIN_TOVAR_LIST, USE_FORM_CONFIG,
        KPI_EDIT, KPI_VIEW)
    SELECT ADD_MISSING_GROUP_RIGHTS.ID_GROUP, 'False', 'False', 'False', 'False', 'False', 'False', 'False', 'False',
           'False', 'False', 'False', 'False', 'False', 'False', 'False', 'False', false, false
     WHERE NOT EXISTS (SELECT FROM dbo.SETTINGS_ADMIN_USER_OTHER o WHERE o.ID_GROUP = ADD_MISSING_GROUP_RIGHTS.ID_GROUP);
END
$$;

-- A new group with its rights rows, written whole or not at all. The rows are written
-- with the caller's rights: the guards of the tables refuse a caller who does not
-- administer groups. Returns the new ID_GROUP.
CREATE OR REPLACE FUNCTION dbo.ADD_GROUPS_USERS(DISCRIPT_GROUP1 text, DISCRIPT_GROUP2 text)
RETURNS integer
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    created integer;
BEGIN
    INSERT INTO dbo.GROUPS (DISCRIPT_GROUP1, DISCRIPT_GROUP2)
    VALUES (ADD_GROUPS_USERS.DISCRIPT_GROUP1, ADD_GROUPS_USERS.DISCRIPT_GROUP2)
    RETURNING ID_GROUP INTO created;
    PERFORM dbo.ADD_MISSING_GROUP_RIGHTS(created);
    RETURN created;
END
$$;

-- The groups created before: each gets the rights rows it lacks.
SELECT dbo.ADD_MISSING_GROUP_RIGHTS(g.ID_GROUP) FROM dbo.GROUPS g;

-- A group's name and description hold at most 255 characters each.
CREATE FUNCTION dbo.CHECK_GROUP_TEXTS()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    IF char_length(NEW.DISCRIPT_GROUP1) > 255 THEN
        RAISE EXCEPTION 'Название группы длиннее 255 символов (%). Сократите название.', char_length(NEW.DISCRIPT_GROUP1)
            USING ERRCODE = 'string_data_right_truncation';
    END IF;
    IF char_length(NEW.DISCRIPT_GROUP2) > 255 THEN
        RAISE EXCEPTION 'Описание группы длиннее 255 символов (%). Сократите описание.', char_length(NEW.DISCRIPT_GROUP2)
            USING ERRCODE = 'string_data_right_truncation';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER CHECK_GROUPS_TEXTS BEFORE INSERT OR UPDATE OF DISCRIPT_GROUP1, DISCRIPT_GROUP2 ON dbo.GROUPS
    FOR EACH ROW EXECUTE FUNCTION dbo.CHECK_GROUP_TEXTS();

-- A group that users still belong to is not deleted. The check reads every user,
-- whoever deletes.
CREATE FUNCTION dbo.REFUSE_USED_GROUP_DELETE()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    members integer;
BEGIN
    SELECT count(*) INTO members FROM dbo.MANAGERS m WHERE m.ID_GROUP = OLD.ID_GROUP;
    IF members > 0 THEN
        RAISE EXCEPTION 'в группе пользователей: %.', members
            USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN OLD;
END
$$;
CREATE TRIGGER REFUSE_GROUPS_DELETE_WITH_USERS BEFORE DELETE ON dbo.GROUPS
    FOR EACH ROW EXECUTE FUNCTION dbo.REFUSE_USED_GROUP_DELETE();

-- Whether the user this connection serves holds a general right (a column of
-- SETTINGS_ADMIN_USER_OTHER), read from the group's row as it stands now; the owner
-- of the schema holds every right, a connection nobody logged in on none.
CREATE FUNCTION dbo.SESSION_HAS_GENERAL_RIGHT(RIGHT_NAME text)
RETURNS boolean
LANGUAGE plpgsql
STABLE
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    caller integer;
BEGIN
    IF dbo.SESSION_IS_OWNER() THEN
        RETURN true;
    END IF;
    caller := dbo.SESSION_MANAGER_ID();
    IF caller IS NULL THEN
        RETURN false;
    END IF;
    RETURN dbo.MANAGER_HAS_GENERAL_RIGHT(caller, SESSION_HAS_GENERAL_RIGHT.RIGHT_NAME);
END
$$;
