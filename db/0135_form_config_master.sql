-- The forms master: what the master and its access dialog ask of the layout
-- configurations (whether a form holds a stored layout, whether a user has access),
-- deleting a configuration as a whole, giving users access, and one default
-- configuration per user.

-- 'True' when the configuration ID_CONFIG holds a stored layout for the form, else 'False'.
CREATE FUNCTION dbo.CONFIG_EXISTS(ID_FORM integer, ID_CONFIG integer)
RETURNS citext
LANGUAGE sql
STABLE
AS $$
    SELECT CASE WHEN EXISTS (SELECT FROM dbo.LIST_FORM_CONFIG f
                              WHERE f.ID_GROUP = $2 AND f.ID_FORM = $1 AND f.TEXT_CONFIG IS NOT NULL)
                THEN 'True' ELSE 'False' END::citext
$$;

-- 'True' when the user has an access row for the configuration, else 'False'.
CREATE FUNCTION dbo.CONFIG_MANAGER_ACCESS_EXISTS(ID_CONFIG integer, ID_MANAGER integer)
RETURNS citext
LANGUAGE sql
STABLE
AS $$
    SELECT CASE WHEN EXISTS (SELECT FROM dbo.LIST_MANAGER_FORM_CONFIG m
                              WHERE m.ID_CONFIG = $1 AND m.ID_MANAGER = $2)
                THEN 'True' ELSE 'False' END::citext
$$;

-- The configuration, its layout rows and every user's access to it, together.
CREATE FUNCTION dbo.DELETE_CONFIG_GLOBAL(ID_CONFIG integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    DELETE FROM dbo.LIST_MANAGER_FORM_CONFIG m WHERE m.ID_CONFIG = DELETE_CONFIG_GLOBAL.ID_CONFIG;
    DELETE FROM dbo.LIST_FORM_CONFIG f WHERE f.ID_GROUP = DELETE_CONFIG_GLOBAL.ID_CONFIG;
    DELETE FROM dbo.LIST_FORM_CONFIG f
     WHERE f.ID_CONFIG = DELETE_CONFIG_GLOBAL.ID_CONFIG AND f.ID_GROUP = -1;
    RETURN 0;
END
$$;

-- Access to the configuration for one user: no rights, not his default. A user who
-- already has access keeps his row as it is. Returns 1 when a row was added, else 0.
CREATE FUNCTION dbo.INSERT_USER_FORM_CONFIG(ID_CONFIG integer, ID_MANAGER integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    added integer;
BEGIN
    IF NOT EXISTS (SELECT FROM dbo.LIST_FORM_CONFIG f
                    WHERE f.ID_CONFIG = INSERT_USER_FORM_CONFIG.ID_CONFIG AND f.ID_GROUP = -1) THEN
        RAISE EXCEPTION 'Конфигурация % не найдена', INSERT_USER_FORM_CONFIG.ID_CONFIG;
    END IF;
    IF NOT EXISTS (SELECT FROM dbo.MANAGERS u WHERE u.ID_MANAGER = INSERT_USER_FORM_CONFIG.ID_MANAGER) THEN
        RAISE EXCEPTION 'Пользователь % не найден', INSERT_USER_FORM_CONFIG.ID_MANAGER;
    END IF;
    INSERT INTO dbo.LIST_MANAGER_FORM_CONFIG (ID_MANAGER, ID_CONFIG, IS_DEFAULT, IS_EDITABLE, IS_ADMIN)
    VALUES (INSERT_USER_FORM_CONFIG.ID_MANAGER, INSERT_USER_FORM_CONFIG.ID_CONFIG, 'False', 'False', 'False')
    ON CONFLICT ON CONSTRAINT LIST_MANAGER_FORM_CONFIG_ONCE DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;

-- Access to the configuration for every user who has none (rights as above); returns
-- how many users were added.
CREATE FUNCTION dbo.INSERT_ALL_USERS_FORM_CONFIG(ID_CONFIG integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    added integer;
BEGIN
    IF NOT EXISTS (SELECT FROM dbo.LIST_FORM_CONFIG f
                    WHERE f.ID_CONFIG = INSERT_ALL_USERS_FORM_CONFIG.ID_CONFIG AND f.ID_GROUP = -1) THEN
        RAISE EXCEPTION 'Конфигурация % не найдена', INSERT_ALL_USERS_FORM_CONFIG.ID_CONFIG;
    END IF;
    INSERT INTO dbo.LIST_MANAGER_FORM_CONFIG (ID_MANAGER, ID_CONFIG, IS_DEFAULT, IS_EDITABLE, IS_ADMIN)
    SELECT u.ID_MANAGER, INSERT_ALL_USERS_FORM_CONFIG.ID_CONFIG, 'False', 'False', 'False'
      FROM dbo.MANAGERS u
     ORDER BY u.ID_MANAGER
    ON CONFLICT ON CONSTRAINT LIST_MANAGER_FORM_CONFIG_ONCE DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    RETURN added;
END
$$;

-- One default configuration per user: marking one clears the user's other marks in
-- the same statement's transaction, so his cards follow the one just chosen.
CREATE FUNCTION dbo.LIST_MANAGER_FORM_CONFIG_ONE_DEFAULT()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    IF NEW.IS_DEFAULT = 'True' THEN
        UPDATE dbo.LIST_MANAGER_FORM_CONFIG m
           SET IS_DEFAULT = 'False'
         WHERE m.ID_MANAGER = NEW.ID_MANAGER AND m.ID <> NEW.ID AND m.IS_DEFAULT = 'True';
    END IF;
    RETURN NULL;
END
$$;

CREATE TRIGGER LIST_MANAGER_FORM_CONFIG_ONE_DEFAULT
    AFTER INSERT OR UPDATE OF IS_DEFAULT ON dbo.LIST_MANAGER_FORM_CONFIG
    FOR EACH ROW
    WHEN (NEW.IS_DEFAULT = 'True')
    EXECUTE FUNCTION dbo.LIST_MANAGER_FORM_CONFIG_ONE_DEFAULT();
