-- New contact persons and their channels: ADD_CONTACT_NAME_VALUE stores one person and
-- returns its key; add_telephones_value and ADD_EMAIL_LIST store one phone or address of
-- a counterparty, tied to a person when ID_CONTACT_MAN is given. The arguments share
-- their names with the table's columns, so the bodies name them by position.

-- A person of a counterparty.
--    1 ID_COMPANY  2 CONTACT_MAN_NAME  3 DISCRIPTION_CONTACT_MAN (position)
--    4 DISCRIPTION_CONTACT_MAN2 (note)  5 DATA_HAPY (birthday, NULL = none)
--    6 NAME_PART  7 FAM_PART  8 OTCH_PART  9 RECOM_TIME_CONTACT ('H:mm:ss', '0:00:00' = none)
--   10 ID_LIST_STATUS_CONTACT_MAN  11 SEX
CREATE OR REPLACE FUNCTION dbo.ADD_CONTACT_NAME_VALUE(
    ID_COMPANY                 integer,
    CONTACT_MAN_NAME           citext,
    DISCRIPTION_CONTACT_MAN    citext DEFAULT NULL,
    DISCRIPTION_CONTACT_MAN2   citext DEFAULT NULL,
    DATA_HAPY                  timestamp DEFAULT NULL,
    NAME_PART                  citext DEFAULT NULL,
    FAM_PART                   citext DEFAULT NULL,
    OTCH_PART                  citext DEFAULT NULL,
    RECOM_TIME_CONTACT         citext DEFAULT NULL,
    ID_LIST_STATUS_CONTACT_MAN integer DEFAULT 0,
    SEX                        citext DEFAULT '')
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    new_id integer;
BEGIN
    INSERT INTO dbo.LIST_CONTACT_MAN (
        ID_COMPANY, CONTACT_MAN_NAME, DISCRIPTION_CONTACT_MAN, DISCRIPTION_CONTACT_MAN2, DATA_HAPY,
        NAME_PART, FAM_PART, OTCH_PART, RECOM_TIME_CONTACT, ID_LIST_STATUS_CONTACT_MAN, SEX, TRASH)
    VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, 0)
    RETURNING LIST_CONTACT_MAN.ID_CONTACT_MAN INTO new_id;
    RETURN new_id;
END
$$;

-- A phone of a counterparty: number (country code, city code and number run together),
-- its type's name in FAX, the person it belongs to (NULL or 0 = the counterparty's own).
CREATE OR REPLACE FUNCTION dbo.add_telephones_value(
    ID_COMPANY     integer,
    TELEPHONE      citext,
    FAX            citext DEFAULT NULL,
    ID_CONTACT_MAN integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    new_id integer;
BEGIN
    INSERT INTO dbo.LIST_TELEPHONES (ID_COMPANY, TELEPHONE, FAX, ID_CONTACT_MAN)
    VALUES ($1, $2, $3, CASE WHEN $4 >= 1 THEN $4 END)
    RETURNING LIST_TELEPHONES.ID_TELPHONE INTO new_id;
    RETURN new_id;
END
$$;

-- An e-mail address of a counterparty, tied to a person when one is given.
CREATE OR REPLACE FUNCTION dbo.ADD_EMAIL_LIST(
    EMAIL          citext,
    ID_COMPANY     integer,
    ID_CONTACT_MAN integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    new_id integer;
BEGIN
    INSERT INTO dbo.LIST_EMAIL_CLIENT (EMAIL, ID_COMPANY, ID_CONTACT_MAN)
    VALUES ($1, $2, CASE WHEN $3 >= 1 THEN $3 END)
    RETURNING LIST_EMAIL_CLIENT.ID_EMAIL INTO new_id;
    RETURN new_id;
END
$$;

CREATE INDEX IF NOT EXISTS LIST_TELEPHONES_CONTACT_MAN ON dbo.LIST_TELEPHONES (ID_CONTACT_MAN);
CREATE INDEX IF NOT EXISTS LIST_EMAIL_CLIENT_CONTACT_MAN ON dbo.LIST_EMAIL_CLIENT (ID_CONTACT_MAN);
