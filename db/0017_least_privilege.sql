-- Least privilege for the program's database login.
--
-- Roles (cluster-wide, created by tavrindesk-db before any file of db/ runs):
--   tavrindesk_owner    NOLOGIN. Owns the schema dbo and everything in it; every
--                       file of db/ is applied as this role.
--   tavrindesk_program  NOLOGIN. What the program may do: SELECT, INSERT, UPDATE and
--                       DELETE on tables and views, USAGE on sequences, EXECUTE on
--                       functions; nothing else (no TRUNCATE, TRIGGER, REFERENCES, no
--                       CREATE in dbo). The program's login (tavrindesk-db create-login)
--                       is a member.
--   db_owner            NOLOGIN marker without any privilege: the after-login set-up
--                       asks whether the program's login is a member.
--
-- Objects made by later files get the program's privileges from the default
-- privileges below. Columns that hold secrets are listed in PROGRAM_HIDDEN_COLUMNS;
-- GRANT_PROGRAM_COLUMNS gives the program every other column of those tables (it runs
-- after every upgrade, so columns added later are covered). Passwords are set and
-- checked only through the SECURITY DEFINER functions at the end of this file.

-- ---- db_owner keeps its name and loses its privileges ----
REVOKE ALL ON ALL TABLES IN SCHEMA dbo FROM db_owner;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA dbo FROM db_owner;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA dbo FROM db_owner;
REVOKE ALL ON SCHEMA dbo FROM db_owner;
ALTER DEFAULT PRIVILEGES IN SCHEMA dbo REVOKE ALL ON TABLES FROM db_owner;
ALTER DEFAULT PRIVILEGES IN SCHEMA dbo REVOKE ALL ON SEQUENCES FROM db_owner;
ALTER DEFAULT PRIVILEGES IN SCHEMA dbo REVOKE ALL ON FUNCTIONS FROM db_owner;

-- ---- the program's privileges, now and for what later files create ----
REVOKE ALL ON SCHEMA dbo FROM PUBLIC;
GRANT USAGE ON SCHEMA dbo TO tavrindesk_program;

REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA dbo FROM PUBLIC;
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA dbo TO tavrindesk_program;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA dbo TO tavrindesk_program;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA dbo TO tavrindesk_program;
ALTER DEFAULT PRIVILEGES IN SCHEMA dbo GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO tavrindesk_program;
ALTER DEFAULT PRIVILEGES IN SCHEMA dbo GRANT USAGE ON SEQUENCES TO tavrindesk_program;
ALTER DEFAULT PRIVILEGES IN SCHEMA dbo GRANT EXECUTE ON FUNCTIONS TO tavrindesk_program;

-- the record of applied files belongs to tavrindesk-db alone
REVOKE ALL ON dbo.SCHEMA_MIGRATIONS FROM tavrindesk_program;

-- ---- columns the program may not read (or write) ----
CREATE TABLE dbo.PROGRAM_HIDDEN_COLUMNS (
    TABLE_NAME  text NOT NULL,      -- table of dbo, as PostgreSQL folds it (lower case)
    COLUMN_NAME text NOT NULL,      -- lower case
    NO_WRITE    boolean NOT NULL,   -- also not written directly (only through a function)
    PRIMARY KEY (TABLE_NAME, COLUMN_NAME)
);
REVOKE ALL ON dbo.PROGRAM_HIDDEN_COLUMNS FROM tavrindesk_program;

INSERT INTO dbo.PROGRAM_HIDDEN_COLUMNS (TABLE_NAME, COLUMN_NAME, NO_WRITE) VALUES
    ('managers', 'pasword', true),     -- log-in password hash: SET_MANAGER_PASSWORD, CHECK_MANAGER_LOGIN
    ('managers', 'sip_pasw', false);   -- the SIP line's password: written, never read back

-- Gives the program SELECT on every column of a table with hidden columns except
-- those, and INSERT and UPDATE on every column that is not write-protected. Run
-- again whenever such a table gets a new column.
CREATE FUNCTION dbo.GRANT_PROGRAM_COLUMNS()
RETURNS void
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    t regclass;
    readable text;
    writable text;
BEGIN
    FOR t IN SELECT DISTINCT c.oid::regclass
               FROM dbo.PROGRAM_HIDDEN_COLUMNS h
               JOIN pg_class c ON c.relname = h.TABLE_NAME
              WHERE c.relnamespace = 'dbo'::regnamespace
    LOOP
        SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) FILTER (WHERE h.COLUMN_NAME IS NULL),
               string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) FILTER (WHERE NOT coalesce(h.NO_WRITE, false))
          INTO readable, writable
          FROM pg_attribute a
          JOIN pg_class c ON c.oid = a.attrelid
          LEFT JOIN dbo.PROGRAM_HIDDEN_COLUMNS h ON h.TABLE_NAME = c.relname AND h.COLUMN_NAME = a.attname
         WHERE a.attrelid = t AND a.attnum > 0 AND NOT a.attisdropped;
        -- taking back the table's privilege takes back its column privileges too
        EXECUTE format('REVOKE SELECT, INSERT, UPDATE, REFERENCES ON %s FROM tavrindesk_program', t);
        IF readable IS NOT NULL THEN
            EXECUTE format('GRANT SELECT (%s) ON %s TO tavrindesk_program', readable, t);
        END IF;
        IF writable IS NOT NULL THEN
            EXECUTE format('GRANT INSERT (%1$s), UPDATE (%1$s) ON %2$s TO tavrindesk_program', writable, t);
        END IF;
    END LOOP;
END
$$;
REVOKE EXECUTE ON FUNCTION dbo.GRANT_PROGRAM_COLUMNS() FROM tavrindesk_program;

SELECT dbo.GRANT_PROGRAM_COLUMNS();

-- ---- who is logged in on this connection ----

-- The CRM user this connection logged in as (CHECK_MANAGER_LOGIN binds it for the
-- life of the connection), or NULL. The binding lives in a temporary table that only
-- the owner role can write, so the program's login cannot claim another user.
CREATE FUNCTION dbo.SESSION_MANAGER_ID()
RETURNS integer
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    bound integer;
BEGIN
    IF NOT EXISTS (SELECT FROM pg_class c
                    WHERE c.relname = 'tavrindesk_session'
                      AND c.relnamespace = pg_my_temp_schema()
                      AND c.relowner = 'tavrindesk_owner'::regrole) THEN
        RETURN NULL;
    END IF;
    EXECUTE 'SELECT ID_MANAGER FROM pg_temp.tavrindesk_session' INTO bound;
    RETURN bound;
END
$$;

-- Binds this connection to a CRM user, or unbinds it (NULL).
CREATE FUNCTION dbo.BIND_SESSION_MANAGER(ID_MANAGER integer)
RETURNS void
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    IF to_regclass('pg_temp.tavrindesk_session') IS NULL THEN
        IF BIND_SESSION_MANAGER.ID_MANAGER IS NULL THEN
            RETURN;
        END IF;
        CREATE TEMPORARY TABLE tavrindesk_session (ID_MANAGER integer NOT NULL);
    ELSIF NOT EXISTS (SELECT FROM pg_class c
                       WHERE c.oid = to_regclass('pg_temp.tavrindesk_session')
                         AND c.relowner = 'tavrindesk_owner'::regrole) THEN
        RAISE EXCEPTION 'the session table of this connection was not made by the database'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    DELETE FROM pg_temp.tavrindesk_session;
    IF BIND_SESSION_MANAGER.ID_MANAGER IS NOT NULL THEN
        INSERT INTO pg_temp.tavrindesk_session VALUES (BIND_SESSION_MANAGER.ID_MANAGER);
    END IF;
END
$$;
REVOKE EXECUTE ON FUNCTION dbo.BIND_SESSION_MANAGER(integer) FROM tavrindesk_program;

-- Whether a general right (a column of SETTINGS_ADMIN_USER_OTHER) is exactly 'True'
-- for the rights group of a user.
CREATE FUNCTION dbo.MANAGER_HAS_GENERAL_RIGHT(ID_MANAGER integer, RIGHT_NAME text)
RETURNS boolean
LANGUAGE plpgsql
STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    granted boolean;
BEGIN
    IF RIGHT_NAME !~ '^[A-Za-z_][A-Za-z0-9_]*$' THEN
        RETURN false;
    END IF;
    EXECUTE format('SELECT bool_or(o.%I::text = ''True'') FROM dbo.SETTINGS_ADMIN_USER_OTHER o '
                   'JOIN dbo.MANAGERS m ON m.ID_GROUP = o.ID_GROUP WHERE m.ID_MANAGER = $1', lower(RIGHT_NAME))
       INTO granted USING MANAGER_HAS_GENERAL_RIGHT.ID_MANAGER;
    RETURN coalesce(granted, false);
END
$$;
REVOKE EXECUTE ON FUNCTION dbo.MANAGER_HAS_GENERAL_RIGHT(integer, text) FROM tavrindesk_program;

-- ---- passwords ----

-- The stored form of a password: bcrypt at cost 12. bcrypt reads at most 72 bytes,
-- so a longer password is refused rather than cut without a word.
CREATE FUNCTION dbo.HASH_MANAGER_PASSWORD(PASWORD text)
RETURNS text
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    IF HASH_MANAGER_PASSWORD.PASWORD IS NULL THEN
        RAISE EXCEPTION 'Пароль не указан.' USING ERRCODE = 'null_value_not_allowed';
    END IF;
    IF octet_length(HASH_MANAGER_PASSWORD.PASWORD) > 72 THEN
        RAISE EXCEPTION 'Пароль слишком длинный: допускается не больше 72 байт (72 латинские буквы или цифры, '
                        '36 русских букв). Укажите пароль короче.'
            USING ERRCODE = 'string_data_right_truncation';
    END IF;
    RETURN public.crypt(HASH_MANAGER_PASSWORD.PASWORD, public.gen_salt('bf', 12));
END
$$;
REVOKE EXECUTE ON FUNCTION dbo.HASH_MANAGER_PASSWORD(text) FROM tavrindesk_program;

-- Checks a typed login and password. Returns the ID_MANAGER of the first user (by
-- ID_MANAGER) with that login whose stored hash the password matches, or NULL; the
-- hash never leaves the server. A hash of a lower cost is replaced by one of cost 12.
-- The connection is bound to the user when the user is activated (ENABLED 'True'),
-- and unbound by every check that finds nobody.
CREATE FUNCTION dbo.CHECK_MANAGER_LOGIN(LOGIN text, PASWORD text)
RETURNS integer
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    u record;
BEGIN
    PERFORM dbo.BIND_SESSION_MANAGER(NULL);
    IF CHECK_MANAGER_LOGIN.PASWORD IS NULL OR octet_length(CHECK_MANAGER_LOGIN.PASWORD) > 72 THEN
        RETURN NULL;
    END IF;
    FOR u IN SELECT m.ID_MANAGER AS id, m.PASWORD::text AS hash, m.ENABLED::text AS enabled
               FROM dbo.MANAGERS AS m
              WHERE m.LOGIN = CHECK_MANAGER_LOGIN.LOGIN::public.citext AND m.PASWORD IS NOT NULL
              ORDER BY m.ID_MANAGER
    LOOP
        IF public.crypt(CHECK_MANAGER_LOGIN.PASWORD, u.hash) = u.hash THEN
            IF u.hash ~ '^\$2[abxy]\$(0[0-9]|1[01])\$' THEN
                UPDATE dbo.MANAGERS AS m SET PASWORD = dbo.HASH_MANAGER_PASSWORD(CHECK_MANAGER_LOGIN.PASWORD)
                 WHERE m.ID_MANAGER = u.id;
            END IF;
            IF u.enabled = 'True' THEN
                PERFORM dbo.BIND_SESSION_MANAGER(u.id);
            END IF;
            RETURN u.id;
        END IF;
    END LOOP;
    RETURN NULL;
END
$$;

-- Stores a new password of a user as its hash; returns the number of rows changed
-- (0 when there is no such user). The program may set the password of the user it
-- logged in as, or any user's when that user's group administers the users list
-- (USE_ADMIN_USERS_LIST); tavrindesk-db (the owner role) may set any.
CREATE OR REPLACE FUNCTION dbo.SET_MANAGER_PASSWORD(ID_MANAGER integer, PASWORD text)
RETURNS integer
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    caller integer;
    changed integer;
BEGIN
    IF NOT pg_has_role(session_user, 'tavrindesk_owner', 'MEMBER') THEN
        caller := dbo.SESSION_MANAGER_ID();
        IF caller IS NULL THEN
            RAISE EXCEPTION 'Пароль может сменить только пользователь, вошедший в программу.'
                USING ERRCODE = 'insufficient_privilege';
        END IF;
        IF caller IS DISTINCT FROM SET_MANAGER_PASSWORD.ID_MANAGER
           AND NOT dbo.MANAGER_HAS_GENERAL_RIGHT(caller, 'USE_ADMIN_USERS_LIST') THEN
            RAISE EXCEPTION 'Недостаточно прав для смены пароля другого пользователя.'
                USING ERRCODE = 'insufficient_privilege';
        END IF;
    END IF;
    UPDATE dbo.MANAGERS AS m
       SET PASWORD = dbo.HASH_MANAGER_PASSWORD(SET_MANAGER_PASSWORD.PASWORD)
     WHERE m.ID_MANAGER = SET_MANAGER_PASSWORD.ID_MANAGER;
    GET DIAGNOSTICS changed = ROW_COUNT;
    RETURN changed;
END
$$;

-- ---- custom-field columns added by the program ----

-- Adds the custom-field column ADD_FIELD_NAME (ADD_ followed by Latin letters, digits
-- or "_") of type ADD_FIELD_TYPE to the table of module ID_MODULE (its MODULE_TABLE in
-- SITTINGS_LIST_MODULE). CHAR_COUNT gives the length of a varchar column. Allowed to
-- a logged-in user whose group may administer custom fields (USE_RUN_ADMIN_FIELDS) or
-- create them in that module (USE_CREATE_FIELDS). Waits at most 5 seconds for the
-- table: a list that holds it open makes it fail with a message that says so.
CREATE FUNCTION dbo.ADD_CUSTOM_FIELD_COLUMN(ID_MODULE integer, ADD_FIELD_NAME text, ADD_FIELD_TYPE text,
                                            CHAR_COUNT integer DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
SET lock_timeout = '5s'
AS $$
DECLARE
    caller integer;
    table_name text;
    target regclass;
    type_oid regtype;
    type_text text;
BEGIN
    IF NOT pg_has_role(session_user, 'tavrindesk_owner', 'MEMBER') THEN
        caller := dbo.SESSION_MANAGER_ID();
        IF caller IS NULL
           OR NOT (dbo.MANAGER_HAS_GENERAL_RIGHT(caller, 'USE_RUN_ADMIN_FIELDS')
                   OR EXISTS (SELECT FROM dbo.SETTINGS_ADMIN_USER_MODULE r
                                JOIN dbo.MANAGERS m ON m.ID_GROUP = r.ID_GROUP
                               WHERE m.ID_MANAGER = caller AND r.ID_MODULE = ADD_CUSTOM_FIELD_COLUMN.ID_MODULE
                                 AND r.USE_CREATE_FIELDS::text = 'True')) THEN
            RAISE EXCEPTION 'Недостаточно прав для добавления полей в этот модуль.'
                USING ERRCODE = 'insufficient_privilege';
        END IF;
    END IF;

    IF ADD_FIELD_NAME IS NULL OR ADD_FIELD_NAME !~* '^ADD_[A-Z0-9_]+$' OR length(ADD_FIELD_NAME) > 63 THEN
        RAISE EXCEPTION 'Название поля "%" недопустимо: после ADD_ допускаются только латинские буквы, цифры и знак _ '
                        '(всего не больше 63 знаков).', ADD_FIELD_NAME
            USING ERRCODE = 'invalid_name';
    END IF;

    SELECT s.MODULE_TABLE::text INTO table_name
      FROM dbo.SITTINGS_LIST_MODULE s
     WHERE s.ID_MODULE = ADD_CUSTOM_FIELD_COLUMN.ID_MODULE
     ORDER BY s.ID LIMIT 1;
    IF table_name IS NOT NULL AND table_name ~ '^[A-Za-z_][A-Za-z0-9_]*$' THEN
        SELECT c.oid::regclass INTO target FROM pg_class c
         WHERE c.relname = lower(table_name) AND c.relnamespace = 'dbo'::regnamespace AND c.relkind = 'r';
    END IF;
    IF target IS NULL THEN
        RAISE EXCEPTION 'У модуля % нет таблицы для дополнительных полей.', ID_MODULE
            USING ERRCODE = 'undefined_table';
    END IF;

    IF ADD_FIELD_TYPE ~ '^[A-Za-z][A-Za-z0-9_ ]*$' THEN
        type_oid := to_regtype(ADD_FIELD_TYPE);
    END IF;
    IF type_oid IS NULL OR NOT EXISTS (SELECT FROM pg_type t
                                        WHERE t.oid = type_oid AND t.typtype IN ('b', 'd', 'e')
                                          AND t.typnamespace IN ('pg_catalog'::regnamespace, 'dbo'::regnamespace,
                                                                 'public'::regnamespace)) THEN
        RAISE EXCEPTION 'Тип поля "%" неизвестен.', ADD_FIELD_TYPE USING ERRCODE = 'undefined_object';
    END IF;
    type_text := format_type(type_oid, NULL);
    IF type_oid IN ('character varying'::regtype, 'character'::regtype) AND CHAR_COUNT IS NOT NULL THEN
        IF CHAR_COUNT < 1 OR CHAR_COUNT > 10485760 THEN
            RAISE EXCEPTION 'Количество символов % недопустимо.', CHAR_COUNT USING ERRCODE = 'invalid_parameter_value';
        END IF;
        type_text := format('%s(%s)', type_text, CHAR_COUNT);
    END IF;

    BEGIN
        EXECUTE format('ALTER TABLE %s ADD COLUMN %I %s', target, lower(ADD_FIELD_NAME), type_text);
    EXCEPTION WHEN lock_not_available THEN
        RAISE EXCEPTION 'Поле не добавлено: таблица % сейчас занята (её держит открытый список или обновление '
                        'базы данных). Повторите попытку позже.', table_name
            USING ERRCODE = 'lock_not_available';
    END;
    PERFORM dbo.GRANT_PROGRAM_COLUMNS();
END
$$;
