-- A copy of a project template: the template row (its name marked as a copy), its
-- parameters with their standard values, its steps and the tasks of each step. The
-- template copied from is left as it is. Returns the copy's key.
CREATE FUNCTION dbo.PR_CREATE_COPY_PROJECT(ID_LIST_SPR_PROJECT integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    source_id  integer := PR_CREATE_COPY_PROJECT.ID_LIST_SPR_PROJECT;
    copy_id    integer;
    prop  record;
    stp       record;
    new_id     integer;
BEGIN
    INSERT INTO dbo.LIST_SPR_PROJECT (NAME_PROJECT, USE_N_PP)
    SELECT coalesce(t.NAME_PROJECT, '') || ' (копия)', t.USE_N_PP
      FROM dbo.LIST_SPR_PROJECT t
     WHERE t.ID_LIST_SPR_PROJECT = source_id
    RETURNING LIST_SPR_PROJECT.ID_LIST_SPR_PROJECT INTO copy_id;
    IF copy_id IS NULL THEN
        RAISE EXCEPTION 'Шаблон % не найден', source_id USING ERRCODE = 'no_data_found';
    END IF;

    FOR prop IN
        SELECT p.ID_LIST_PROPERTIES_PROGECT, p.PROPERTIES_PROGECT
          FROM dbo.LIST_SPR_PROPERTIES_PROGECT p
         WHERE p.ID_LIST_SPR_PROJECT = source_id
         ORDER BY p.ID_LIST_PROPERTIES_PROGECT
    LOOP
        INSERT INTO dbo.LIST_SPR_PROPERTIES_PROGECT (PROPERTIES_PROGECT, ID_LIST_SPR_PROJECT)
        VALUES (prop.PROPERTIES_PROGECT, copy_id)
        RETURNING LIST_SPR_PROPERTIES_PROGECT.ID_LIST_PROPERTIES_PROGECT INTO new_id;
        INSERT INTO dbo.LIST_SPR_VALUES_PROPERTIES_PROGECT (VALUES_PROPERTIES_PROGECT, ID_LIST_PROPERTIES_PROGECT)
        SELECT v.VALUES_PROPERTIES_PROGECT, new_id
          FROM dbo.LIST_SPR_VALUES_PROPERTIES_PROGECT v
         WHERE v.ID_LIST_PROPERTIES_PROGECT = prop.ID_LIST_PROPERTIES_PROGECT
         ORDER BY v.ID_LIST_SPR_VALUES_PROPERTIES_PROGECT;
    END LOOP;

    FOR stp IN
        SELECT s.*
          FROM dbo.LIST_SPR_STEPS_PROGECT s
         WHERE s.ID_LIST_SPR_PROJECT = source_id
         ORDER BY s.ID_LIST_SPR_STEPS_PROGECT
    LOOP
        INSERT INTO dbo.LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_PROJECT, STEPS_PROGECT, N_PP, DURATION, BEGIN_TIME,
                                                END_TIME, ID_MANAGER, USE_TASK_NPP)
        VALUES (copy_id, stp.STEPS_PROGECT, stp.N_PP, stp.DURATION, stp.BEGIN_TIME, stp.END_TIME,
                stp.ID_MANAGER, stp.USE_TASK_NPP)
        RETURNING LIST_SPR_STEPS_PROGECT.ID_LIST_SPR_STEPS_PROGECT INTO new_id;
        INSERT INTO dbo.LIST_SPR_TASK_PROJECT (ID_LIST_SPR_PROJECT, ID_LIST_SPR_STEPS_PROGECT, N_PP, ID_VID_CONTACT,
                                               ID_LIST_STATUS_CONTACT, DURATION, BEGIN_TIME, END_TIME, ID_MANAGER,
                                               TASK_TARGET)
        SELECT copy_id, new_id, k.N_PP, k.ID_VID_CONTACT, k.ID_LIST_STATUS_CONTACT, k.DURATION, k.BEGIN_TIME,
               k.END_TIME, k.ID_MANAGER, k.TASK_TARGET
          FROM dbo.LIST_SPR_TASK_PROJECT k
         WHERE k.ID_LIST_SPR_STEPS_PROGECT = stp.ID_LIST_SPR_STEPS_PROGECT
         ORDER BY k.ID_LIST_SPR_TASK_PROJECT;
    END LOOP;
    RETURN copy_id;
END $$;
