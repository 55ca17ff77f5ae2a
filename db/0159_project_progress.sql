-- A project's completion as a one-row table: a list that joins it per project gets it
-- folded into its own statement, where the scalar function is a function call per row
-- whose statement is planned again for every list read. The scalar function keeps its
-- meaning and now reads the table.
CREATE FUNCTION dbo.GET_PROJECT_PROGRESS(ID_LIST_PROJECT_COMPANY integer)
RETURNS TABLE (SUM_PR bigint)
LANGUAGE sql STABLE
AS $$
    SELECT ( (SELECT count(1) FROM dbo.LIST_CONTACT_COMPANY c
               WHERE c.ID_LIST_PROJECT_COMPANY = $1
                 AND c.ID_PRIZNAK_CONTACT = 2 AND coalesce(c.TRASH, 0) = 0)
           + (SELECT count(1) FROM dbo.LIST_STEPS_PROGECT_COMPANY ps
                JOIN dbo.LIST_PRIZNAK_STEP_PROGECT pr
                  ON ps.ID_LIST_PRIZNAK_STEP_PROGECT = pr.ID_LIST_PRIZNAK_STEP_PROGECT
               WHERE ps.ID_LIST_PROJECT_COMPANY = $1
                 AND coalesce(pr.FINAL, 'false') = 'True'
                 AND NOT EXISTS (SELECT 1 FROM dbo.LIST_CONTACT_COMPANY c
                                  WHERE c.ID_LIST_STEP_PROGECT_COMPANY = ps.ID_LIST_STEP_PROGECT_COMPANY
                                    AND coalesce(c.TRASH, 0) = 0)) ) * 100
         / dbo.OneIfZero(
             (SELECT count(1) FROM dbo.LIST_CONTACT_COMPANY c
               WHERE c.ID_LIST_PROJECT_COMPANY = $1
                 AND coalesce(c.TRASH, 0) = 0)
           + (SELECT count(1) FROM dbo.LIST_STEPS_PROGECT_COMPANY ps
               WHERE ps.ID_LIST_PROJECT_COMPANY = $1
                 AND NOT EXISTS (SELECT 1 FROM dbo.LIST_CONTACT_COMPANY c
                                  WHERE c.ID_LIST_STEP_PROGECT_COMPANY = ps.ID_LIST_STEP_PROGECT_COMPANY
                                    AND coalesce(c.TRASH, 0) = 0)) )
$$;

CREATE OR REPLACE FUNCTION dbo.GET_SUM_PR_PROCESS(ID_LIST_PROJECT_COMPANY integer)
RETURNS bigint
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT p.SUM_PR FROM dbo.GET_PROJECT_PROGRESS($1) p $$;
