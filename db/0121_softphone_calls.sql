-- The softphone's calls: the call log keeps the name of the user who had the call, and a
-- caller's number is matched to the counterparties' phones through a key that an index
-- holds, so the match is one index lookup however many phones there are.

ALTER TABLE dbo.LIST_LOG_CALL ADD COLUMN IF NOT EXISTS MANAGER_NAME citext;

-- The key of a phone number: its last ten digits, whatever blanks, brackets, dashes,
-- "+7" or "8" the number was written with. NULL when the text holds no digit, so a
-- number without digits equals nothing.
CREATE OR REPLACE FUNCTION dbo.PHONE_KEY(phone text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT NULLIF(pg_catalog.right(dbo.GetPhoneNumber(phone), 10), '') $$;

CREATE INDEX IF NOT EXISTS LIST_TELEPHONES_PHONE_KEY ON dbo.LIST_TELEPHONES ((dbo.PHONE_KEY(TELEPHONE::text)));

-- 1 when two numbers are the same number (equal keys, neither of them empty), else 0.
CREATE OR REPLACE FUNCTION dbo.ComparePhoneNumbers(a text, b text)
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN dbo.PHONE_KEY(a) = dbo.PHONE_KEY(b) THEN 1 ELSE 0 END $$;
