-- New deals: ADD_LIST_DEAL stores one deal row and returns its key. The arguments
-- share their names with the table's columns, so the body names them by position.
--    1 ID_COMPANY      counterparty
--    2 ID_TYPE_DEAL    deal type
--    3 ID_STATUS_DEAL  state (a new deal is 1, open)
--    4 ID_MANAGER      responsible user
--    5 ID_MANAGER_ADD  the user who creates the deal
--    6 DATE_CREATED    moment of creation on the creating workstation
--    7 DATE_START      start of the period
--    8 DATE_FINISH     end of the period
--    9 CHANCE          probability, per cent
--   10 SUMMA           expected amount
--   11 NOTE            note
-- A period whose start lies after its end is refused: nothing is stored.
CREATE FUNCTION dbo.ADD_LIST_DEAL(
    ID_COMPANY     integer,
    ID_TYPE_DEAL   integer,
    ID_STATUS_DEAL integer,
    ID_MANAGER     integer,
    ID_MANAGER_ADD integer,
    DATE_CREATED   timestamp,
    DATE_START     timestamp,
    DATE_FINISH    timestamp,
    CHANCE         integer,
    SUMMA          numeric,
    NOTE           citext)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    new_id integer;
BEGIN
    IF $7::date > $8::date THEN
        RAISE EXCEPTION 'Дата начала сделки позже даты её завершения.';
    END IF;
    INSERT INTO dbo.LIST_DEAL (
        ID_COMPANY, ID_TYPE_DEAL, ID_STATUS_DEAL, ID_MANAGER, ID_MANAGER_ADD, DATE_CREATED,
        DATE_START, DATE_FINISH, CHANCE, SUMMA, NOTE, ID_CH, TRASH)
    VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, 'False', 0)
    RETURNING LIST_DEAL.ID_DEAL INTO new_id;
    RETURN new_id;
END
$$;
