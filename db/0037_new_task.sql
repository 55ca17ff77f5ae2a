-- New tasks: ADD_NEW_CONTACT stores one task row and returns its key. Every caller
-- that creates a task (the new task dialog, the project-from-template builder) goes
-- through it. The arguments share their names with the table's columns, so the body
-- names them by position.
--    1 ID_COMPANY                    counterparty
--    2 ID_VID_CONTACT                task type
--    3 ID_PRIZNAK_CONTACT            state: 1 open, 2 done
--    4 DATA_CONTACT                  start, date and time
--    5 TIME_CONTACT                  (not used by new tasks: the time is in the start)
--    6 PRIMECHANIE                   goal
--    7 ID_CONTACT_MAN                contact person, 0 = none
--    8 ID_MANAGER                    executor
--    9 ID_LIST_STATUS_CONTACT        importance, NULL = none
--   10 DATA_CONTACT_FINAL            end, date and time
--   11 TIME_CONTACT_FINAL            (not used by new tasks)
--   12 ID_MANAGER_EXE                the user who assigned the task
--   13 ID_LIST_PROJECT_COMPANY       project, NULL = none
--   14 REZULTAT_CONTACT              result (a task closed at once)
--   15 DATE_EXECUTION                completion moment, NULL while open
--   16 N_PP                          number of the task within its project
--   17 ID_DEAL                       deal, NULL = none
--   18 ID_LIST_STEP_PROGECT_COMPANY  project step, NULL = none
--   19 IS_HOT                        1 = hot task (the task card's marker)
-- Links below 1 are stored as NULL: no project, deal or step has such a key.
CREATE FUNCTION dbo.ADD_NEW_CONTACT(
    ID_COMPANY                   integer,
    ID_VID_CONTACT               integer,
    ID_PRIZNAK_CONTACT           integer,
    DATA_CONTACT                 timestamp,
    TIME_CONTACT                 timestamp DEFAULT NULL,
    PRIMECHANIE                  citext DEFAULT NULL,
    ID_CONTACT_MAN               integer DEFAULT NULL,
    ID_MANAGER                   integer DEFAULT NULL,
    ID_LIST_STATUS_CONTACT       integer DEFAULT NULL,
    DATA_CONTACT_FINAL           timestamp DEFAULT NULL,
    TIME_CONTACT_FINAL           timestamp DEFAULT NULL,
    ID_MANAGER_EXE               integer DEFAULT NULL,
    ID_LIST_PROJECT_COMPANY      integer DEFAULT NULL,
    REZULTAT_CONTACT             citext DEFAULT NULL,
    DATE_EXECUTION               timestamp DEFAULT NULL,
    N_PP                         integer DEFAULT NULL,
    ID_DEAL                      integer DEFAULT NULL,
    ID_LIST_STEP_PROGECT_COMPANY integer DEFAULT NULL,
    IS_HOT                       integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    new_id integer;
BEGIN
    INSERT INTO dbo.LIST_CONTACT_COMPANY (
        ID_COMPANY, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, DATA_CONTACT, TIME_CONTACT, PRIMECHANIE,
        ID_CONTACT_MAN, ID_MANAGER, ID_LIST_STATUS_CONTACT, DATA_CONTACT_FINAL, TIME_CONTACT_FINAL,
        ID_MANAGER_EXE, ID_LIST_PROJECT_COMPANY, REZULTAT_CONTACT, DATE_EXECUTION, N_PP, ID_DEAL,
        ID_LIST_STEP_PROGECT_COMPANY, IS_HOT)
    VALUES (
        $1, $2, $3, $4, $5, $6,
        $7, $8, $9, $10, $11,
        $12, CASE WHEN $13 >= 1 THEN $13 END, $14, $15, $16, CASE WHEN $17 >= 1 THEN $17 END,
        CASE WHEN $18 >= 1 THEN $18 END, coalesce($19, 0))
    RETURNING LIST_CONTACT_COMPANY.ID_CONTACT INTO new_id;
    RETURN new_id;
END
$$;
