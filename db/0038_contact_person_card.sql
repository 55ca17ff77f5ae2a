-- The contact person card rewrites the person's own columns through UPDATE_CONTACT_MAN.
-- The owner (ID_COMPANY), the web-cabinet account, the recycle-bin columns and the
-- custom fields are left as they are. A missing birthday is stored as NULL; a status
-- of 0 (none chosen) is stored as NULL as well. Returns the person's key.
CREATE FUNCTION dbo.UPDATE_CONTACT_MAN(
    ID_CONTACT_MAN             integer,
    CONTACT_MAN_NAME           citext,
    DISCRIPTION_CONTACT_MAN    citext DEFAULT NULL,
    DISCRIPTION_CONTACT_MAN2   citext DEFAULT NULL,
    DATA_HAPY                  timestamp DEFAULT NULL,
    NAME_PART                  citext DEFAULT NULL,
    FAM_PART                   citext DEFAULT NULL,
    OTCH_PART                  citext DEFAULT NULL,
    RECOM_TIME_CONTACT         citext DEFAULT NULL,
    SEX                        citext DEFAULT NULL,
    ID_LIST_STATUS_CONTACT_MAN integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    IF coalesce(btrim($2), '') = '' THEN
        RAISE EXCEPTION 'Не указано Ф.И.О. контактного лица';
    END IF;
    UPDATE dbo.LIST_CONTACT_MAN m SET
        CONTACT_MAN_NAME           = $2,
        DISCRIPTION_CONTACT_MAN    = $3,
        DISCRIPTION_CONTACT_MAN2   = $4,
        DATA_HAPY                  = $5,
        NAME_PART                  = $6,
        FAM_PART                   = $7,
        OTCH_PART                  = $8,
        RECOM_TIME_CONTACT         = $9,
        SEX                        = $10,
        ID_LIST_STATUS_CONTACT_MAN = nullif($11, 0)
    WHERE m.ID_CONTACT_MAN = $1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Контактное лицо % не найдено', $1;
    END IF;
    RETURN $1;
END;
$$;
