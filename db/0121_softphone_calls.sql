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

-- The counterparties whose phone is the number, lowest id first. The softphone asks this on every
-- call: the statement's plan is kept (generic plan) instead of being made anew for each number.
CREATE OR REPLACE FUNCTION dbo.COMPANIES_BY_PHONE(phone text)
RETURNS SETOF dbo.COMPANY
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan
AS $$
BEGIN
    RETURN QUERY
        SELECT c.* FROM dbo.COMPANY AS c
         WHERE c.ID_COMPANY IN (SELECT t.ID_COMPANY FROM dbo.LIST_TELEPHONES AS t
                                 WHERE dbo.PHONE_KEY(t.TELEPHONE::text) = dbo.PHONE_KEY(phone))
         ORDER BY c.ID_COMPANY;
END
$$;

-- The contact persons of one counterparty whose own phone is the number, lowest id first.
CREATE OR REPLACE FUNCTION dbo.CONTACTS_BY_PHONE(phone text, company integer)
RETURNS TABLE (ID_CONTACT_MAN integer, ID_COMPANY integer, CONTACT_MAN_NAME citext,
               DISCRIPTION_CONTACT_MAN citext, DISCRIPTION_CONTACT_MAN2 citext, DATA_HAPY timestamp,
               NAME_PART citext, FAM_PART citext, OTCH_PART citext, RECOM_TIME_CONTACT citext,
               ID_LIST_STATUS_CONTACT_MAN integer, TRASH integer, MANAGER_TRASH citext, DATE_TRASH timestamp)
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan
AS $$
BEGIN
    RETURN QUERY
        SELECT m.ID_CONTACT_MAN, m.ID_COMPANY, m.CONTACT_MAN_NAME, m.DISCRIPTION_CONTACT_MAN,
               m.DISCRIPTION_CONTACT_MAN2, m.DATA_HAPY, m.NAME_PART, m.FAM_PART, m.OTCH_PART,
               m.RECOM_TIME_CONTACT, m.ID_LIST_STATUS_CONTACT_MAN, m.TRASH, m.MANAGER_TRASH, m.DATE_TRASH
          FROM dbo.LIST_CONTACT_MAN AS m
         WHERE m.ID_COMPANY = company
           AND m.ID_CONTACT_MAN IN (SELECT t.ID_CONTACT_MAN FROM dbo.LIST_TELEPHONES AS t
                                     WHERE dbo.PHONE_KEY(t.TELEPHONE::text) = dbo.PHONE_KEY(phone))
         ORDER BY m.ID_CONTACT_MAN;
END
$$;
