-- A user of the program as a counterparty: payments always go to a counterparty, so a
-- user who is to be paid gets a card of his own. ADD_MANAGER_AS_COMPANY adds the card
-- (a private person) and records it in the user's MANAGERS.ID_COMPANY, both or neither,
-- and returns the new card's key. The arguments share their names with the tables'
-- columns, so the body names them by position:
--    1 ID_ADDED_MANAGER              the user who gets the card
--    2 COMPANY_NAME                  the card's name
--    3 ID_MANAGER                    the card's responsible user (the one who adds it)
--    4 ID_VID_COMPANY                counterparty kind; NULL for none
--    5 DATA_INPUT                    moment of adding on the adding workstation
--    6 YUR_FIZ                       legal entity or private person
--    7 MANAGER_NAME_CREATER_COMPANY  name of the user who adds it
-- Refused, nothing stored: a blank name, an unknown user, a user who has a card already.
CREATE FUNCTION dbo.ADD_MANAGER_AS_COMPANY(
    ID_ADDED_MANAGER             integer,
    COMPANY_NAME                 citext,
    ID_MANAGER                   integer,
    ID_VID_COMPANY               integer,
    DATA_INPUT                   timestamp,
    YUR_FIZ                      integer,
    MANAGER_NAME_CREATER_COMPANY citext)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    existing integer;
    new_id   integer;
BEGIN
    IF $2 IS NULL OR btrim($2::text) = '' THEN
        RAISE EXCEPTION 'Не указано наименование контрагента для сотрудника.';
    END IF;
    -- the user's row locked: two workstations adding him at once make one card
    SELECT coalesce(m.ID_COMPANY, 0) INTO existing
      FROM dbo.MANAGERS AS m
     WHERE m.ID_MANAGER = $1
       FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Сотрудник не найден в списке пользователей.';
    END IF;
    IF existing <> 0 THEN
        RAISE EXCEPTION 'Сотрудник уже добавлен в базу контрагентов.';
    END IF;
    INSERT INTO dbo.COMPANY (
        COMPANY_NAME, ID_MANAGER, ID_VID_COMPANY, DATA_INPUT, YUR_FIZ, MANAGER_NAME_CREATER_COMPANY,
        ID_CH, TRASH)
    VALUES ($2, $3, $4, $5, $6, $7, 'False', 0)
    RETURNING COMPANY.ID_COMPANY INTO new_id;
    UPDATE dbo.MANAGERS AS m SET ID_COMPANY = new_id WHERE m.ID_MANAGER = $1;
    RETURN new_id;
END
$$;
