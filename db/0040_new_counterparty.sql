-- New counterparty: the normalised phone number and the indexes of the duplicate
-- check and the field searches over all counterparties.

-- A phone number reduced to its digits: blanks, brackets, dashes and a leading "+"
-- (anything that is not a digit) are dropped. NULL gives an empty text.
CREATE OR REPLACE FUNCTION dbo.GetPhoneNumber(phone text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.regexp_replace(COALESCE(phone, ''), '[^0-9]', '', 'g') $$;

-- Phone suffix: the reversed digits, so "ends with" becomes a range over a prefix.
CREATE INDEX IF NOT EXISTS LIST_TELEPHONES_NUMBER_REVERSED
    ON dbo.LIST_TELEPHONES ((pg_catalog.reverse(dbo.GetPhoneNumber(TELEPHONE::text))));

-- Name, surname and contact person "contains": trigrams (case-insensitive through ILIKE).
CREATE INDEX IF NOT EXISTS COMPANY_NAME_TRGM
    ON dbo.COMPANY USING gin ((COMPANY_NAME::text) public.gin_trgm_ops);

-- Equality lookups: web address, e-mail, both requisites' INN.
CREATE INDEX IF NOT EXISTS COMPANY_URL ON dbo.COMPANY (URL_COMPANY);
CREATE INDEX IF NOT EXISTS LIST_EMAIL_CLIENT_EMAIL ON dbo.LIST_EMAIL_CLIENT (EMAIL);
CREATE INDEX IF NOT EXISTS LIST_REQUIS_COMPANY_INN ON dbo.LIST_REQUIS_COMPANY (INN);
CREATE INDEX IF NOT EXISTS LIST_REQUIS_FIZ_INN ON dbo.LIST_REQUIS_FIZ (INN_REQUIS_FIZ);
CREATE INDEX IF NOT EXISTS LIST_REQUIS_COMPANY_COMPANY ON dbo.LIST_REQUIS_COMPANY (ID_COMPANY);
CREATE INDEX IF NOT EXISTS LIST_REQUIS_FIZ_COMPANY ON dbo.LIST_REQUIS_FIZ (ID_COMPANY);
