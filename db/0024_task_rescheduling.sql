-- Rescheduling a task: PERENOS_CONTACT gives the task its new start and end and keeps
-- a row of its move history (LIST_HISTORY_RETIME_CONTACT: the task and the end it was
-- moved to), both in the one statement that calls it, so both are written or neither.
--   ID_CONTACT          the task; NULL or an unknown task: nothing changes
--   DATA_CONTACT        the new start; NULL keeps the start the task has
--   DATA_CONTACT_FINAL  the new end; NULL keeps the end the task has
-- A call that leaves both dates as they were (a task handed to another user in the
-- scheduler at the same time) writes no history row: it is no move in time.
-- Returns 1 when the task was moved, 0 otherwise. The body names its arguments by
-- position: the parameters share their names with the table's columns.
CREATE FUNCTION dbo.PERENOS_CONTACT(
    ID_CONTACT         integer,
    DATA_CONTACT       timestamp,
    DATA_CONTACT_FINAL timestamp)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    old_start  timestamp;
    old_finish timestamp;
    new_start  timestamp;
    new_finish timestamp;
BEGIN
    IF $1 IS NULL THEN
        RETURN 0;
    END IF;
    SELECT t.DATA_CONTACT, t.DATA_CONTACT_FINAL INTO old_start, old_finish
      FROM dbo.LIST_CONTACT_COMPANY t
     WHERE t.ID_CONTACT = $1
       FOR UPDATE;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    new_start := coalesce($2, old_start);
    new_finish := coalesce($3, old_finish);
    IF new_start IS NOT DISTINCT FROM old_start AND new_finish IS NOT DISTINCT FROM old_finish THEN
        RETURN 0;
    END IF;
    UPDATE dbo.LIST_CONTACT_COMPANY t
       SET DATA_CONTACT = new_start,
           DATA_CONTACT_FINAL = new_finish
     WHERE t.ID_CONTACT = $1;
    INSERT INTO dbo.LIST_HISTORY_RETIME_CONTACT (ID_CONTACT, DATA_CONTACT_FINAL)
    VALUES ($1, new_finish);
    RETURN 1;
END
$$;

-- The task list counts every task's moves (GET_COUNT_RETIME_CONTACT) row by row.
CREATE INDEX LIST_HISTORY_RETIME_CONTACT_CONTACT ON dbo.LIST_HISTORY_RETIME_CONTACT (ID_CONTACT);
