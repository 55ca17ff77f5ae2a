-- Deleting project templates and their parameters takes what belongs to them along:
-- a parameter its standard values; a template its parameters (and so their values), its
-- steps and their tasks, in the statement that deletes it. A template a project is made
-- from is kept, whoever asks. The parts point to their owners by key without foreign
-- keys, so the triggers below do what a cascade would.

CREATE FUNCTION dbo.DELETE_PROPERTY_VALUES() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, dbo, public, pg_temp AS $$
BEGIN
    DELETE FROM dbo.LIST_SPR_VALUES_PROPERTIES_PROGECT
     WHERE ID_LIST_PROPERTIES_PROGECT = OLD.ID_LIST_PROPERTIES_PROGECT;
    RETURN OLD;
END $$;
CREATE TRIGGER LIST_SPR_PROPERTIES_PROGECT_DELETE_VALUES AFTER DELETE ON dbo.LIST_SPR_PROPERTIES_PROGECT
    FOR EACH ROW EXECUTE FUNCTION dbo.DELETE_PROPERTY_VALUES();

-- The usage check runs once the template row is locked by the delete; a project saved
-- meanwhile holds the template row (see below), so either the project or the delete
-- waits for the other and the check sees the project once it is stored.
CREATE FUNCTION dbo.DELETE_PROJECT_TEMPLATE_PARTS() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, dbo, public, pg_temp AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.LIST_PROJECT_COMPANY WHERE ID_LIST_SPR_PROJECT = OLD.ID_LIST_SPR_PROJECT) THEN
        RAISE EXCEPTION 'Невозможно удалить шаблон, так как имеются связанные с ним проекты. Удалите проекты и попробуйте еще раз.'
            USING ERRCODE = 'foreign_key_violation';
    END IF;
    DELETE FROM dbo.LIST_SPR_TASK_PROJECT
     WHERE ID_LIST_SPR_PROJECT = OLD.ID_LIST_SPR_PROJECT
        OR ID_LIST_SPR_STEPS_PROGECT IN (SELECT s.ID_LIST_SPR_STEPS_PROGECT FROM dbo.LIST_SPR_STEPS_PROGECT s
                                          WHERE s.ID_LIST_SPR_PROJECT = OLD.ID_LIST_SPR_PROJECT);
    DELETE FROM dbo.LIST_SPR_STEPS_PROGECT WHERE ID_LIST_SPR_PROJECT = OLD.ID_LIST_SPR_PROJECT;
    DELETE FROM dbo.LIST_SPR_PROPERTIES_PROGECT WHERE ID_LIST_SPR_PROJECT = OLD.ID_LIST_SPR_PROJECT;
    RETURN OLD;
END $$;
CREATE TRIGGER LIST_SPR_PROJECT_DELETE_PARTS BEFORE DELETE ON dbo.LIST_SPR_PROJECT
    FOR EACH ROW EXECUTE FUNCTION dbo.DELETE_PROJECT_TEMPLATE_PARTS();

-- A project stored with a template holds that template's row until it commits, so a
-- delete of the template running at the same time waits and then sees the project.
CREATE FUNCTION dbo.HOLD_PROJECT_TEMPLATE() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, dbo, public, pg_temp AS $$
BEGIN
    IF NEW.ID_LIST_SPR_PROJECT IS NOT NULL THEN
        PERFORM 1 FROM dbo.LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = NEW.ID_LIST_SPR_PROJECT FOR KEY SHARE;
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER LIST_PROJECT_COMPANY_HOLD_TEMPLATE BEFORE INSERT OR UPDATE OF ID_LIST_SPR_PROJECT
    ON dbo.LIST_PROJECT_COMPANY FOR EACH ROW EXECUTE FUNCTION dbo.HOLD_PROJECT_TEMPLATE();
