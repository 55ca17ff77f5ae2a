-- Module rows are changed and deleted only by a user who may edit them.
--
-- The card's edit check and the lists ask the same scopes of the user's rights group
-- (SETTINGS_ADMIN_USER_MODULE, the *_EDIT columns) against the same functions; the
-- triggers below ask them again on the server for the CRM user this connection serves
-- (SESSION_MANAGER_ID), so that a row the card shows read-only cannot be changed from
-- any other connection of the shared login either. The answer for a row is:
--   ALL_EDIT                                   every row of the module
--   a public counterparty (counterparties only) that counterparty
--   ONLY_USER_EDIT     the user is responsible for the row's counterparty
--   ONLY_KURATOR_EDIT  the user is one of its curators
--   GROUPS_EDIT        its department is one of the group's departments
--   TIP_COMPANY_EDIT   its kind is one of the group's kinds
--   CREATOR_EDIT       the user added the row
--   EXECUTER_EDIT      the user is responsible for or executes the row (a project also
--                      through one of its tasks)
-- The row is judged as it stands before the change: handing a row over to another user
-- stays possible for whoever may edit it. Ticking a row (ID_CH) and marking it with the
-- user's colour (MARKER_ON, ID_MANAGER_MARKER) are open to every user on every row the
-- lists show, as the lists have it; a change of nothing else passes.
--
-- A connection nobody has logged in on changes none of these rows (the program binds
-- its connection at log-in; its other connections only read). tavrindesk-db and the
-- owner role pass. New rows are not checked here: adding is the modules' own command
-- right (BLOCK_ADD_BUTTON), which the program asks before it opens a new card.

-- Whether user ID_MANAGER may edit the row ID_RECORD of module ID_MODULE that belongs
-- to counterparty ID_COMPANY (for a counterparty both are its key).
CREATE FUNCTION dbo.MANAGER_CAN_EDIT_RECORD(ID_MANAGER integer, ID_MODULE integer, ID_COMPANY integer,
                                            ID_RECORD integer)
RETURNS boolean
LANGUAGE plpgsql
STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    grp integer;
    s dbo.SETTINGS_ADMIN_USER_MODULE%ROWTYPE;
    u integer := MANAGER_CAN_EDIT_RECORD.ID_MANAGER;
    m integer := MANAGER_CAN_EDIT_RECORD.ID_MODULE;
    c integer := MANAGER_CAN_EDIT_RECORD.ID_COMPANY;
    r integer := MANAGER_CAN_EDIT_RECORD.ID_RECORD;
BEGIN
    SELECT mg.ID_GROUP INTO grp FROM dbo.MANAGERS mg WHERE mg.ID_MANAGER = u;
    IF grp IS NULL THEN
        RETURN false;
    END IF;
    SELECT * INTO s FROM dbo.SETTINGS_ADMIN_USER_MODULE a WHERE a.ID_GROUP = grp AND a.ID_MODULE = m;
    IF s.ALL_EDIT::text = 'True' THEN
        RETURN true;
    END IF;
    IF m = 1 AND EXISTS (SELECT FROM dbo.COMPANY k WHERE k.ID_COMPANY = c AND k.PUBLIC_COMPANY::text = 'True') THEN
        RETURN true;
    END IF;
    RETURN coalesce((s.ONLY_USER_EDIT::text = 'True' AND dbo.GET_ID_MANAGER_TO_COMPANY(c) = u)
        OR (s.ONLY_KURATOR_EDIT::text = 'True' AND dbo.GET_MANAGER_USE_CURATOR_TO_COMPANY(c, u) > 0)
        OR (s.GROUPS_EDIT::text = 'True' AND dbo.GET_GRUOPS_USE_TO_COMPANY(c, grp) > 0)
        OR (s.TIP_COMPANY_EDIT::text = 'True' AND dbo.GET_VID_COMPANY_USE_TO_COMPANY(c, grp) > 0)
        OR (s.CREATOR_EDIT::text = 'True' AND dbo.GET_USE_EDIT_TO_CREATOR(r, m) = u)
        OR (s.EXECUTER_EDIT::text = 'True' AND dbo.GET_USE_EDIT_TO_EXECUTER(r, m, u) = u), false);
END
$$;
REVOKE EXECUTE ON FUNCTION dbo.MANAGER_CAN_EDIT_RECORD(integer, integer, integer, integer) FROM tavrindesk_program;

-- Row trigger of a module's table. Arguments: the module, the row's key column, the
-- counterparty column, and what the table holds (for the message).
CREATE FUNCTION dbo.GUARD_MODULE_ROW()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    caller integer;
    old_row jsonb;
BEGIN
    IF dbo.SESSION_IS_OWNER() THEN
        RETURN CASE TG_OP WHEN 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    caller := dbo.SESSION_MANAGER_ID();
    IF caller IS NULL THEN
        RAISE EXCEPTION 'Изменение не сохранено: % может менять только пользователь, вошедший в программу.', TG_ARGV[3]
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    old_row := to_jsonb(OLD);
    -- the user's own tick and marker on a row are no change of the row
    IF TG_OP = 'UPDATE'
       AND to_jsonb(NEW) - ARRAY['id_ch', 'marker_on', 'id_manager_marker'] = old_row - ARRAY['id_ch', 'marker_on', 'id_manager_marker'] THEN
        RETURN NEW;
    END IF;
    IF dbo.MANAGER_CAN_EDIT_RECORD(caller, TG_ARGV[0]::integer, (old_row ->> TG_ARGV[2])::integer,
                                   (old_row ->> TG_ARGV[1])::integer) IS NOT TRUE THEN
        RAISE EXCEPTION 'Недостаточно прав: изменять % (код %) Вам не разрешено.', TG_ARGV[3],
            old_row ->> TG_ARGV[1]
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN CASE TG_OP WHEN 'DELETE' THEN OLD ELSE NEW END;
END
$$;

CREATE TRIGGER GUARD_COMPANY_ROW BEFORE UPDATE OR DELETE ON dbo.COMPANY
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_MODULE_ROW('1', 'id_company', 'id_company', 'контрагента');
CREATE TRIGGER GUARD_TASK_ROW BEFORE UPDATE OR DELETE ON dbo.LIST_CONTACT_COMPANY
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_MODULE_ROW('2', 'id_contact', 'id_company', 'задачу');
CREATE TRIGGER GUARD_PROJECT_ROW BEFORE UPDATE OR DELETE ON dbo.LIST_PROJECT_COMPANY
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_MODULE_ROW('3', 'id_list_project_company', 'id_company', 'проект');
CREATE TRIGGER GUARD_DOCUMENT_ROW BEFORE UPDATE OR DELETE ON dbo.LIST_DOCUMENTS
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_MODULE_ROW('4', 'id_doc', 'id_company', 'документ');
CREATE TRIGGER GUARD_PAYMENT_ROW BEFORE UPDATE OR DELETE ON dbo.LIST_MANYS
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_MODULE_ROW('5', 'id_many', 'id_company', 'платёж');
CREATE TRIGGER GUARD_DEAL_ROW BEFORE UPDATE OR DELETE ON dbo.LIST_DEAL
    FOR EACH ROW EXECUTE FUNCTION dbo.GUARD_MODULE_ROW('20', 'id_deal', 'id_company', 'сделку');
