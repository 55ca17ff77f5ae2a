-- A project's commission paid out: ADD_LIST_MANY stores one payment row of the project
-- and returns its key. The amount and the rates are exact numbers. The arguments share
-- their names with the table's columns, so the body names them by position.
--
-- The payment belongs to a project: the user the connection serves must be allowed to
-- edit that project and to add payments (BLOCK_ADD_BUTTON of the finance module not
-- set for the user's group); the program asks the same before it calls. tavrindesk-db
-- and the owner role (no user bound) pass. The function runs as the owner so that it
-- may ask the rights functions, which the program's login does not call itself.

CREATE OR REPLACE FUNCTION dbo.ADD_LIST_MANY(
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
    ID_MANAGER_CREATOR           integer)   -- 21
RETURNS integer
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    new_id integer;
    caller integer := dbo.SESSION_MANAGER_ID();
    project_company integer;
BEGIN
    IF $5 IS NULL OR $6 IS NULL THEN
        RAISE EXCEPTION 'Сумма платежа не указана.';
    END IF;
    IF caller IS NOT NULL THEN
        IF EXISTS (SELECT FROM dbo.MANAGERS mg
                     JOIN dbo.SETTINGS_ADMIN_USER_MODULE a ON a.ID_GROUP = mg.ID_GROUP AND a.ID_MODULE = 5
                    WHERE mg.ID_MANAGER = caller AND a.BLOCK_ADD_BUTTON::text = 'True') THEN
            RAISE EXCEPTION 'У Вас недостаточно прав доступа для добавления финансовых операций.';
        END IF;
        IF $11 IS NOT NULL THEN
            SELECT p.ID_COMPANY INTO project_company FROM dbo.LIST_PROJECT_COMPANY p
             WHERE p.ID_LIST_PROJECT_COMPANY = $11;
            IF NOT dbo.MANAGER_CAN_EDIT_RECORD(caller, 3, project_company, $11) THEN
                RAISE EXCEPTION 'У Вас недостаточно прав доступа для изменения этого проекта.';
            END IF;
        END IF;
    END IF;
    INSERT INTO dbo.LIST_MANYS (
        ID_COMPANY, ID_PRIZNAK_MANY, ID_SUB_PRIZNAK_MANY, ID_VALUTA, SUM_VALUTA, SUM_RUB, DATE_MANY, ID_DOC,
        DOP_PRIM, ID_NAPR, ID_LIST_PROJECT_COMPANY, ID_LIST_SPR_STAT_MONY, ID_LIST_SPR_LIST_SCHETS_MONY,
        ID_LIST_SPR_AGENT_MONY, TIME_MONY, KURS_PEREVOD, ID_MANAGER, KURS_RUR, MANAGER_NAME_ADD, DATE_ADD,
        ID_MANAGER_CREATOR, TRASH, ID_CH)
    VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21, 0, 'False')
    RETURNING LIST_MANYS.ID_MANY INTO new_id;
    RETURN new_id;
END
$$;

-- The project card's documents and their goods lines are read by the project.
CREATE INDEX IF NOT EXISTS LIST_DOCUMENTS_PROJECT ON dbo.LIST_DOCUMENTS (ID_LIST_PROJECT_COMPANY);
CREATE INDEX IF NOT EXISTS LIST_ATACH_DOCUMENTS_PROJECT ON dbo.LIST_ATACH_DOCUMENTS (ID_LIST_PROJECT_COMPANY);
