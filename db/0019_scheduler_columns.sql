-- Tasks as events of the scheduler: the columns its storage maps besides the dates,
-- the executor and the texts of a task.
--   TYPE_SCHLURER       kind of event; carried unchanged by the scheduler (NULL: a plain event)
--   OPTION_SCHLURER     option flags of the event; carried unchanged
--   ACTUAL_DATE_START   when the work on the task actually began
--   ACTUAL_DATE_FINISH  when it actually ended
ALTER TABLE dbo.LIST_CONTACT_COMPANY
    ADD COLUMN TYPE_SCHLURER      integer,
    ADD COLUMN OPTION_SCHLURER    integer,
    ADD COLUMN ACTUAL_DATE_START  timestamp,
    ADD COLUMN ACTUAL_DATE_FINISH timestamp;
