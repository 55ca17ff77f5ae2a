-- Payments written by the payment cards: ADD_LIST_MANY2 stores one payment row and
-- returns its key; UPDATE_LIST_MANY2 changes the listed columns of one row and leaves
-- the others (direction, transfer rate, creator stamp, trash, ticks, markers, custom
-- columns) as they are. The arguments share their names with the table's columns, so
-- the bodies name them by position. Amounts and rates are exact numbers.

CREATE OR REPLACE FUNCTION dbo.ADD_LIST_MANY2(
    ID_COMPANY                   integer,   -- 1
    ID_PRIZNAK_MANY              integer,   -- 2
    ID_SUB_PRIZNAK_MANY          integer,   -- 3
    ID_VALUTA                    integer,   -- 4
    SUM_VALUTA                   numeric,   -- 5
    SUM_RUB                      numeric,   -- 6
    DATE_MANY                    timestamp, -- 7
    ID_DOC                       integer,   -- 8
    DOP_PRIM                     citext,    -- 9
    ID_NAPR                      integer,   -- 10
    ID_LIST_PROJECT_COMPANY      integer,   -- 11
    ID_LIST_SPR_STAT_MONY        integer,   -- 12
    ID_LIST_SPR_LIST_SCHETS_MONY integer,   -- 13
    ID_LIST_SPR_AGENT_MONY       integer,   -- 14
    TIME_MONY                    citext,    -- 15
    KURS_PEREVOD                 numeric,   -- 16
    ID_MANAGER                   integer,   -- 17
    KURS_RUR                     numeric,   -- 18
    MANAGER_NAME_ADD             citext,    -- 19
    DATE_ADD                     timestamp, -- 20
    ID_MANAGER_CREATOR           integer,   -- 21
    ID_AGENT                     integer,   -- 22
    ID_DEAL                      integer)   -- 23
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    new_id integer;
BEGIN
    INSERT INTO dbo.LIST_MANYS (
        ID_COMPANY, ID_PRIZNAK_MANY, ID_SUB_PRIZNAK_MANY, ID_VALUTA, SUM_VALUTA, SUM_RUB, DATE_MANY, ID_DOC,
        DOP_PRIM, ID_NAPR, ID_LIST_PROJECT_COMPANY, ID_LIST_SPR_STAT_MONY, ID_LIST_SPR_LIST_SCHETS_MONY,
        ID_LIST_SPR_AGENT_MONY, TIME_MONY, KURS_PEREVOD, ID_MANAGER, KURS_RUR, MANAGER_NAME_ADD, DATE_ADD,
        ID_MANAGER_CREATOR, ID_AGENT, ID_DEAL, TRASH, ID_CH)
    VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22,
            $23, 0, 'False')
    RETURNING LIST_MANYS.ID_MANY INTO new_id;
    RETURN new_id;
END
$$;

CREATE OR REPLACE FUNCTION dbo.UPDATE_LIST_MANY2(
    ID_MANY                      integer,   -- 1
    ID_COMPANY                   integer,   -- 2
    ID_PRIZNAK_MANY              integer,   -- 3
    ID_SUB_PRIZNAK_MANY          integer,   -- 4
    ID_VALUTA                    integer,   -- 5
    SUM_VALUTA                   numeric,   -- 6
    SUM_RUB                      numeric,   -- 7
    DATE_MANY                    timestamp, -- 8
    ID_DOC                       integer,   -- 9
    DOP_PRIM                     citext,    -- 10
    ID_LIST_PROJECT_COMPANY      integer,   -- 11
    ID_LIST_SPR_STAT_MONY        integer,   -- 12
    ID_LIST_SPR_LIST_SCHETS_MONY integer,   -- 13
    ID_LIST_SPR_AGENT_MONY       integer,   -- 14
    TIME_MONY                    citext,    -- 15
    ID_MANAGER                   integer,   -- 16
    KURS_RUR                     numeric,   -- 17
    MANAGER_NAME_UPD             citext,    -- 18
    DATE_UPD                     timestamp, -- 19
    ID_AGENT                     integer,   -- 20
    ID_DEAL                      integer)   -- 21
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE dbo.LIST_MANYS
       SET ID_COMPANY = $2, ID_PRIZNAK_MANY = $3, ID_SUB_PRIZNAK_MANY = $4, ID_VALUTA = $5, SUM_VALUTA = $6,
           SUM_RUB = $7, DATE_MANY = $8, ID_DOC = $9, DOP_PRIM = $10, ID_LIST_PROJECT_COMPANY = $11,
           ID_LIST_SPR_STAT_MONY = $12, ID_LIST_SPR_LIST_SCHETS_MONY = $13, ID_LIST_SPR_AGENT_MONY = $14,
           TIME_MONY = $15, ID_MANAGER = $16, KURS_RUR = $17, MANAGER_NAME_UPD = $18, DATE_UPD = $19,
           ID_AGENT = $20, ID_DEAL = $21
     WHERE LIST_MANYS.ID_MANY = $1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Платёж (код %) не найден.', $1;
    END IF;
    RETURN $1;
END
$$;
