-- A requisites row that a document or a stock document still prints is kept: documents
-- point to the rows by key without foreign keys, so the refusal is a trigger.
CREATE FUNCTION dbo.REFUSE_DELETE_REQUIS_COMPANY() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, dbo, public, pg_temp AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.LIST_DOCUMENTS WHERE ID_REQUIS_COMPANY = OLD.ID_REQUIS)
       OR EXISTS (SELECT 1 FROM dbo.LIST_STOCK_DOC WHERE ID_REQUIS_COMPANY = OLD.ID_REQUIS) THEN
        RAISE EXCEPTION 'Реквизиты не удалены: они указаны в документах контрагента.'
            USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN OLD;
END $$;
CREATE TRIGGER LIST_REQUIS_COMPANY_REFUSE_DELETE BEFORE DELETE ON dbo.LIST_REQUIS_COMPANY
    FOR EACH ROW EXECUTE FUNCTION dbo.REFUSE_DELETE_REQUIS_COMPANY();

CREATE FUNCTION dbo.REFUSE_DELETE_REQUIS_FIZ() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, dbo, public, pg_temp AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.LIST_DOCUMENTS WHERE ID_LIST_REQUIS_FIZ = OLD.ID_LIST_REQUIS_FIZ)
       OR EXISTS (SELECT 1 FROM dbo.LIST_STOCK_DOC WHERE ID_LIST_REQUIS_FIZ = OLD.ID_LIST_REQUIS_FIZ) THEN
        RAISE EXCEPTION 'Реквизиты не удалены: они указаны в документах контрагента.'
            USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN OLD;
END $$;
CREATE TRIGGER LIST_REQUIS_FIZ_REFUSE_DELETE BEFORE DELETE ON dbo.LIST_REQUIS_FIZ
    FOR EACH ROW EXECUTE FUNCTION dbo.REFUSE_DELETE_REQUIS_FIZ();
