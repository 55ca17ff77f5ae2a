-- The project card lists the tasks of one step of a project, or those outside every
-- step (no step or step 0), by isnull(step, 0) = :step: the index finds them without
-- reading every task of the project.
CREATE INDEX LIST_CONTACT_COMPANY_PROJECT_STEP ON dbo.LIST_CONTACT_COMPANY
    (ID_LIST_PROJECT_COMPANY, (coalesce(ID_LIST_STEP_PROGECT_COMPANY, 0)));
