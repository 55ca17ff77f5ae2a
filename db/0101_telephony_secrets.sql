-- Telephony: the passwords of the SIP accounts kept encrypted under a key that only the
-- owner role reads, written and read through two functions; the accounts changed only by
-- an administrator of telephony; the default phone settings of a user.
--
-- LIST_SIP_CHANEL.SIP_PASSWORD and PROXY_PWD are hidden from the program (no read, no
-- write). A stored value is 'enc1:' followed by the base64 of its pgcrypto symmetric
-- encryption (AES-256) under SIP_SECRET_KEY. SET_SIP_CHANEL_SECRETS writes them (needs
-- USE_ADMIN_VOIP); GET_SIP_CHANEL_SECRETS gives the account of the connection's own user
-- only; SIP_CHANEL_SECRETS_SET tells which accounts have them, never what they are.

-- ---- the key ----
CREATE TABLE dbo.SIP_SECRET_KEY (
    ONLY_ROW   boolean PRIMARY KEY DEFAULT true CHECK (ONLY_ROW),
    SECRET_KEY text NOT NULL
);
REVOKE ALL ON dbo.SIP_SECRET_KEY FROM tavrindesk_program;
INSERT INTO dbo.SIP_SECRET_KEY (SECRET_KEY) VALUES (encode(public.gen_random_bytes(32), 'hex'));

-- The stored form of a secret; NULL and '' give NULL.
CREATE FUNCTION dbo.SIP_SECRET_SEAL(PLAIN text)
RETURNS text
LANGUAGE sql
VOLATILE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
    SELECT CASE WHEN coalesce(PLAIN, '') = '' THEN NULL
                ELSE 'enc1:' || translate(encode(public.pgp_sym_encrypt(PLAIN, k.SECRET_KEY, 'cipher-algo=aes256'),
                                                 'base64'), E'\n', '')
           END
      FROM dbo.SIP_SECRET_KEY AS k
$$;
REVOKE EXECUTE ON FUNCTION dbo.SIP_SECRET_SEAL(text) FROM tavrindesk_program;

-- The secret a stored value holds.
CREATE FUNCTION dbo.SIP_SECRET_OPEN(SEALED text)
RETURNS text
LANGUAGE sql
STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
    SELECT CASE WHEN SEALED IS NULL THEN NULL
                WHEN left(SEALED, 5) = 'enc1:'
                    THEN public.pgp_sym_decrypt(decode(substr(SEALED, 6), 'base64'), k.SECRET_KEY)
                ELSE SEALED
           END
      FROM dbo.SIP_SECRET_KEY AS k
$$;
REVOKE EXECUTE ON FUNCTION dbo.SIP_SECRET_OPEN(text) FROM tavrindesk_program;

-- ---- what is stored now is encrypted, and so is whatever is written later ----
UPDATE dbo.LIST_SIP_CHANEL
   SET SIP_PASSWORD = dbo.SIP_SECRET_SEAL(SIP_PASSWORD::text)
 WHERE SIP_PASSWORD IS NOT NULL AND left(SIP_PASSWORD::text, 5) <> 'enc1:';
UPDATE dbo.LIST_SIP_CHANEL
   SET PROXY_PWD = dbo.SIP_SECRET_SEAL(PROXY_PWD::text)
 WHERE PROXY_PWD IS NOT NULL AND left(PROXY_PWD::text, 5) <> 'enc1:';

-- A value written in the clear (by the owner role: the program cannot write these
-- columns) is encrypted before it is stored.
CREATE FUNCTION dbo.SEAL_SIP_CHANEL_SECRETS()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    IF NEW.SIP_PASSWORD IS NOT NULL AND left(NEW.SIP_PASSWORD::text, 5) <> 'enc1:' THEN
        NEW.SIP_PASSWORD := dbo.SIP_SECRET_SEAL(NEW.SIP_PASSWORD::text);
    END IF;
    IF NEW.PROXY_PWD IS NOT NULL AND left(NEW.PROXY_PWD::text, 5) <> 'enc1:' THEN
        NEW.PROXY_PWD := dbo.SIP_SECRET_SEAL(NEW.PROXY_PWD::text);
    END IF;
    RETURN NEW;
END
$$;
REVOKE EXECUTE ON FUNCTION dbo.SEAL_SIP_CHANEL_SECRETS() FROM tavrindesk_program;
CREATE TRIGGER SEAL_SIP_CHANEL_SECRETS BEFORE INSERT OR UPDATE ON dbo.LIST_SIP_CHANEL
    FOR EACH ROW EXECUTE FUNCTION dbo.SEAL_SIP_CHANEL_SECRETS();

-- The accounts are the firm's: an administrator of telephony adds, changes and deletes them.
CREATE TRIGGER GUARD_LIST_SIP_CHANEL BEFORE INSERT OR UPDATE OR DELETE ON dbo.LIST_SIP_CHANEL
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_ADMINISTERED_TABLE(
        'SIP-аккаунты', 'USE_ADMIN_VOIP', 'USE_ADMIN_VOIP', 'USE_ADMIN_VOIP');

INSERT INTO dbo.PROGRAM_HIDDEN_COLUMNS (TABLE_NAME, COLUMN_NAME, NO_WRITE) VALUES
    ('list_sip_chanel', 'sip_password', true),
    ('list_sip_chanel', 'proxy_pwd', true)
ON CONFLICT (TABLE_NAME, COLUMN_NAME) DO UPDATE SET NO_WRITE = true;
SELECT dbo.GRANT_PROGRAM_COLUMNS();

-- ---- the functions of the program ----

-- Writes the password and the proxy password of an account; NULL or '' keeps the stored
-- one. Only for a user whose group holds USE_ADMIN_VOIP.
CREATE OR REPLACE FUNCTION dbo.SET_SIP_CHANEL_SECRETS(ID_LIST_SIP_CHANEL integer, SIP_PASSWORD text, PROXY_PWD text)
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    PERFORM dbo.REQUIRE_ADMIN_RIGHT(ARRAY['USE_ADMIN_VOIP'], 'пароли SIP-аккаунтов');
    UPDATE dbo.LIST_SIP_CHANEL AS c
       SET SIP_PASSWORD = CASE WHEN coalesce($2, '') = '' THEN c.SIP_PASSWORD ELSE dbo.SIP_SECRET_SEAL($2) END,
           PROXY_PWD = CASE WHEN coalesce($3, '') = '' THEN c.PROXY_PWD ELSE dbo.SIP_SECRET_SEAL($3) END
     WHERE c.ID_LIST_SIP_CHANEL = $1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'SIP-аккаунт % не найден.', $1 USING ERRCODE = 'no_data_found';
    END IF;
END
$$;

-- The password and the proxy password of the account the connection's own user dials
-- through (MANAGERS.ID_LIST_SIP_CHANEL of SESSION_MANAGER_ID); no row for a connection
-- nobody logged in on, or a user without an account.
CREATE OR REPLACE FUNCTION dbo.GET_SIP_CHANEL_SECRETS()
RETURNS TABLE (SIP_PASSWORD text, PROXY_PWD text)
LANGUAGE sql
STABLE
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
    SELECT dbo.SIP_SECRET_OPEN(c.SIP_PASSWORD::text), dbo.SIP_SECRET_OPEN(c.PROXY_PWD::text)
      FROM dbo.MANAGERS AS m
      JOIN dbo.LIST_SIP_CHANEL AS c ON c.ID_LIST_SIP_CHANEL = m.ID_LIST_SIP_CHANEL
     WHERE m.ID_MANAGER = dbo.SESSION_MANAGER_ID()
$$;

-- Which accounts have a password and a proxy password stored.
CREATE OR REPLACE FUNCTION dbo.SIP_CHANEL_SECRETS_SET()
RETURNS TABLE (ID_LIST_SIP_CHANEL integer, SIP_PASSWORD_SET boolean, PROXY_PWD_SET boolean)
LANGUAGE sql
STABLE
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
    SELECT c.ID_LIST_SIP_CHANEL, c.SIP_PASSWORD IS NOT NULL, c.PROXY_PWD IS NOT NULL FROM dbo.LIST_SIP_CHANEL AS c
$$;

-- The default phone settings of a user, made once: a user who has a row keeps it. The
-- codecs are names of the settings' codec table; the SIP stack's log is off.
-- Returns the key of the user's row.
CREATE OR REPLACE FUNCTION dbo.INSERT_INITIAL_SIP_PHONE_CONFIG(ID_MANAGER integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    row_id integer;
BEGIN
    IF NOT EXISTS (SELECT FROM dbo.MANAGERS AS m WHERE m.ID_MANAGER = $1) THEN
        RAISE EXCEPTION 'Пользователь % не найден.', $1;
    END IF;
    INSERT INTO dbo.LIST_SIP_PHONE_CONFIG (ID_SIP_MANAGER, SIP_AUDIO_CODECS, SIP_MOH_ENABLED, SIP_VAD_ENABLED,
                                           SIP_LOG_LEVEL, IS_LOG_FORM, SIP_IP_PORT, SIP_RTP_START_RANGE,
                                           SIP_RTP_END_RANGE)
    VALUES ($1, 'G.711 a-law|G.711 mu-law|GSM', 0, 0, -1, 'False', 5060, 10000, 20000)
    ON CONFLICT (ID_SIP_MANAGER) DO NOTHING;
    SELECT c.ID_SIP_PHONE_CONFIG INTO row_id FROM dbo.LIST_SIP_PHONE_CONFIG AS c WHERE c.ID_SIP_MANAGER = $1;
    RETURN row_id;
END
$$;
UPDATE dbo.LIST_SIP_PHONE_CONFIG SET SIP_AUDIO_CODECS = 'G.711 a-law|G.711 mu-law|GSM'
 WHERE SIP_AUDIO_CODECS::text = 'PCMA|PCMU|GSM';
