-- Password guessing is slowed: after five failed log-ins in a row a login is refused
-- for a minute, with the same answer as a wrong password; a successful log-in clears
-- the count. The count is the owner's alone: the program's login neither reads nor
-- writes it, and an administrator of users reads it through LOGIN_FAILURE_LIST.

CREATE TABLE dbo.LOGIN_FAILURES (
    LOGIN        citext PRIMARY KEY,   -- a login of MANAGERS, as typed
    FAILURES     integer NOT NULL,     -- failed log-ins since the last successful one
    LAST_FAILURE timestamp NOT NULL,   -- server time of the latest failure
    LOCKED_UNTIL timestamp             -- refused until then (server time); NULL = not refused
);
REVOKE ALL ON dbo.LOGIN_FAILURES FROM tavrindesk_program;

-- Checks a typed login and password (as in 0017), counting failures: a login refused
-- for the moment gets NULL without its password being tried. Failures are counted for
-- logins that exist, so that typing random logins cannot fill the table.
CREATE OR REPLACE FUNCTION dbo.CHECK_MANAGER_LOGIN(LOGIN text, PASWORD text)
RETURNS integer
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    u record;
    typed public.citext := CHECK_MANAGER_LOGIN.LOGIN;
    now_time timestamp := clock_timestamp()::timestamp;
BEGIN
    PERFORM dbo.BIND_SESSION_MANAGER(NULL);
    IF EXISTS (SELECT FROM dbo.LOGIN_FAILURES f WHERE f.LOGIN = typed AND f.LOCKED_UNTIL > now_time) THEN
        RETURN NULL;
    END IF;
    IF CHECK_MANAGER_LOGIN.PASWORD IS NOT NULL AND octet_length(CHECK_MANAGER_LOGIN.PASWORD) <= 72 THEN
        FOR u IN SELECT m.ID_MANAGER AS id, m.PASWORD::text AS hash, m.ENABLED::text AS enabled
                   FROM dbo.MANAGERS AS m
                  WHERE m.LOGIN = typed AND m.PASWORD IS NOT NULL
                  ORDER BY m.ID_MANAGER
        LOOP
            IF public.crypt(CHECK_MANAGER_LOGIN.PASWORD, u.hash) = u.hash THEN
                IF u.hash ~ '^\$2[abxy]\$(0[0-9]|1[01])\$' THEN
                    UPDATE dbo.MANAGERS AS m SET PASWORD = dbo.HASH_MANAGER_PASSWORD(CHECK_MANAGER_LOGIN.PASWORD)
                     WHERE m.ID_MANAGER = u.id;
                END IF;
                DELETE FROM dbo.LOGIN_FAILURES f WHERE f.LOGIN = typed;
                IF u.enabled = 'True' THEN
                    PERFORM dbo.BIND_SESSION_MANAGER(u.id);
                END IF;
                RETURN u.id;
            END IF;
        END LOOP;
    END IF;
    IF EXISTS (SELECT FROM dbo.MANAGERS m WHERE m.LOGIN = typed) THEN
        INSERT INTO dbo.LOGIN_FAILURES AS f (LOGIN, FAILURES, LAST_FAILURE, LOCKED_UNTIL)
        VALUES (typed, 1, now_time, NULL)
        ON CONFLICT ON CONSTRAINT login_failures_pkey DO UPDATE
           SET FAILURES = f.FAILURES + 1,
               LAST_FAILURE = now_time,
               LOCKED_UNTIL = CASE WHEN f.FAILURES + 1 >= 5 THEN now_time + interval '1 minute' END;
    END IF;
    RETURN NULL;
END
$$;

-- The failed log-ins on record, for an administrator of users (USE_ADMIN_USERS_LIST).
CREATE FUNCTION dbo.LOGIN_FAILURE_LIST()
RETURNS TABLE (LOGIN text, FAILURES integer, LAST_FAILURE timestamp, LOCKED_UNTIL timestamp)
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    caller integer := dbo.SESSION_MANAGER_ID();
BEGIN
    IF NOT dbo.SESSION_IS_OWNER()
       AND (caller IS NULL OR NOT dbo.MANAGER_HAS_GENERAL_RIGHT(caller, 'USE_ADMIN_USERS_LIST')) THEN
        RAISE EXCEPTION 'Недостаточно прав: неудачные входы в программу видит только администратор пользователей.'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN QUERY SELECT f.LOGIN::text, f.FAILURES, f.LAST_FAILURE, f.LOCKED_UNTIL
                   FROM dbo.LOGIN_FAILURES f ORDER BY f.LAST_FAILURE DESC;
END
$$;
