-- Document types, document statuses, own requisites and the firm's signatory bases:
-- the defaults of a new type, the procedures that add and change a type, the bases'
-- signer columns, and the refusal to delete a row that documents still point to.

-- A new type is active and its prices are not rounded to 4 decimals; the procedures
-- never write these two columns, the types list changes them in place.
ALTER TABLE dbo.TIP_DOCUMENTS ALTER COLUMN ENABLED_DOC SET DEFAULT 'True';
ALTER TABLE dbo.TIP_DOCUMENTS ALTER COLUMN IS_ROUND4 SET DEFAULT false;

-- The text widths of a type: the name 100 characters, the path and the key 255.
CREATE OR REPLACE FUNCTION dbo.CHECK_TIP_DOCUMENT_WIDTHS(p_name text, p_dir text, p_key text)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF char_length(coalesce(p_name, '')) > 100 THEN
        RAISE EXCEPTION 'Наименование типа документа длиннее 100 знаков' USING ERRCODE = 'string_data_right_truncation';
    END IF;
    IF char_length(coalesce(p_dir, '')) > 255 THEN
        RAISE EXCEPTION 'Путь к шаблону длиннее 255 знаков' USING ERRCODE = 'string_data_right_truncation';
    END IF;
    IF char_length(coalesce(p_key, '')) > 255 THEN
        RAISE EXCEPTION 'Ключ указывающий путь длиннее 255 знаков' USING ERRCODE = 'string_data_right_truncation';
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION dbo.ADD_TIP_DOCUMENTS(
    TIP_DOCUMENT text, DIR_DOC text, KEY_DOC text, use_fast text, use_word text)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    new_id integer;
BEGIN
    PERFORM dbo.CHECK_TIP_DOCUMENT_WIDTHS(ADD_TIP_DOCUMENTS.TIP_DOCUMENT, ADD_TIP_DOCUMENTS.DIR_DOC,
                                          ADD_TIP_DOCUMENTS.KEY_DOC);
    INSERT INTO dbo.TIP_DOCUMENTS (TIP_DOCUMENT, DIR_DOC, KEY_DOC, use_fast, use_word)
    VALUES (ADD_TIP_DOCUMENTS.TIP_DOCUMENT, ADD_TIP_DOCUMENTS.DIR_DOC, ADD_TIP_DOCUMENTS.KEY_DOC,
            ADD_TIP_DOCUMENTS.use_fast, ADD_TIP_DOCUMENTS.use_word)
    RETURNING TIP_DOCUMENTS.ID_TIP_DOCUMENT INTO new_id;
    RETURN new_id;
END
$$;

CREATE OR REPLACE FUNCTION dbo.UPDATE_TIP_DOCUMENTS(
    ID_TIP_DOCUMENT integer, TIP_DOCUMENT text, DIR_DOC text, KEY_DOC text, use_fast text, use_word text)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM dbo.CHECK_TIP_DOCUMENT_WIDTHS(UPDATE_TIP_DOCUMENTS.TIP_DOCUMENT, UPDATE_TIP_DOCUMENTS.DIR_DOC,
                                          UPDATE_TIP_DOCUMENTS.KEY_DOC);
    UPDATE dbo.TIP_DOCUMENTS t
       SET TIP_DOCUMENT = UPDATE_TIP_DOCUMENTS.TIP_DOCUMENT,
           DIR_DOC = UPDATE_TIP_DOCUMENTS.DIR_DOC,
           KEY_DOC = UPDATE_TIP_DOCUMENTS.KEY_DOC,
           use_fast = UPDATE_TIP_DOCUMENTS.use_fast,
           use_word = UPDATE_TIP_DOCUMENTS.use_word
     WHERE t.ID_TIP_DOCUMENT = UPDATE_TIP_DOCUMENTS.ID_TIP_DOCUMENT;
    RETURN 0;
END
$$;

-- The firm's signatory bases: the name as printed (unbounded) and the signer's details.
-- OSNOV_DOC, which the document card offers, follows LIST_OSNOV.
ALTER TABLE dbo.LIST_SPR_OSNOV_DOC
    ADD COLUMN IF NOT EXISTS LIST_OSNOV         text,
    ADD COLUMN IF NOT EXISTS DIR_NAME           varchar(255),
    ADD COLUMN IF NOT EXISTS DIR_NAME_1         varchar(255),
    ADD COLUMN IF NOT EXISTS DIR_NAME_2         varchar(255),
    ADD COLUMN IF NOT EXISTS DIR_NAME_3         varchar(255),
    ADD COLUMN IF NOT EXISTS DIR_NAME_4         varchar(255),
    ADD COLUMN IF NOT EXISTS DIR_STATUS         varchar(100),
    ADD COLUMN IF NOT EXISTS DIR_STATUS_1       varchar(100),
    ADD COLUMN IF NOT EXISTS DIR_STATUS_2       varchar(100),
    ADD COLUMN IF NOT EXISTS DEYSTV             varchar(10),
    ADD COLUMN IF NOT EXISTS DEYSTV1            varchar(10),
    ADD COLUMN IF NOT EXISTS PASS_SERIAL        varchar(20),
    ADD COLUMN IF NOT EXISTS PASS_NUMBER        varchar(20),
    ADD COLUMN IF NOT EXISTS PASS_ISSUED_BY     varchar(255),
    ADD COLUMN IF NOT EXISTS PASS_DATE_OF_ISSUE timestamp;
UPDATE dbo.LIST_SPR_OSNOV_DOC SET LIST_OSNOV = OSNOV_DOC WHERE LIST_OSNOV IS NULL;

CREATE OR REPLACE FUNCTION dbo.LIST_SPR_OSNOV_DOC_NAME() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' AND NEW.LIST_OSNOV IS NULL THEN
        NEW.LIST_OSNOV := NEW.OSNOV_DOC;
    ELSIF TG_OP = 'UPDATE' AND NEW.LIST_OSNOV IS NOT DISTINCT FROM OLD.LIST_OSNOV
          AND NEW.OSNOV_DOC IS DISTINCT FROM OLD.OSNOV_DOC THEN
        NEW.LIST_OSNOV := NEW.OSNOV_DOC;
    END IF;
    NEW.OSNOV_DOC := NEW.LIST_OSNOV;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS LIST_SPR_OSNOV_DOC_NAME ON dbo.LIST_SPR_OSNOV_DOC;
CREATE TRIGGER LIST_SPR_OSNOV_DOC_NAME BEFORE INSERT OR UPDATE ON dbo.LIST_SPR_OSNOV_DOC
    FOR EACH ROW EXECUTE FUNCTION dbo.LIST_SPR_OSNOV_DOC_NAME();

-- Documents point to their type, status and own requisites by key without foreign
-- keys; a row still pointed to is kept. SECURITY DEFINER: the check sees every
-- document, also those the deleting user may not read.
CREATE OR REPLACE FUNCTION dbo.REFUSE_DELETE_DOCUMENT_LIST_ROW() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, dbo, public, pg_temp AS $$
DECLARE
    used boolean;
BEGIN
    CASE TG_TABLE_NAME
    WHEN 'tip_documents' THEN
        used := EXISTS (SELECT 1 FROM dbo.LIST_DOCUMENTS WHERE ID_TIP_DOC = OLD.ID_TIP_DOCUMENT);
    WHEN 'priznak_documents' THEN
        used := EXISTS (SELECT 1 FROM dbo.LIST_DOCUMENTS WHERE ID_PRIZNZK_DOC = OLD.ID_PRIZNAK_DOCUMENT);
    WHEN 'list_spr_requis' THEN
        used := EXISTS (SELECT 1 FROM dbo.LIST_DOCUMENTS WHERE ID_SPR_REQUIS = OLD.ID_REQUIS);
    ELSE
        used := false;
    END CASE;
    IF used THEN
        RAISE EXCEPTION 'запись используется документами' USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN OLD;
END $$;
CREATE TRIGGER TIP_DOCUMENTS_REFUSE_DELETE BEFORE DELETE ON dbo.TIP_DOCUMENTS
    FOR EACH ROW EXECUTE FUNCTION dbo.REFUSE_DELETE_DOCUMENT_LIST_ROW();
CREATE TRIGGER PRIZNAK_DOCUMENTS_REFUSE_DELETE BEFORE DELETE ON dbo.PRIZNAK_DOCUMENTS
    FOR EACH ROW EXECUTE FUNCTION dbo.REFUSE_DELETE_DOCUMENT_LIST_ROW();
CREATE TRIGGER LIST_SPR_REQUIS_REFUSE_DELETE BEFORE DELETE ON dbo.LIST_SPR_REQUIS
    FOR EACH ROW EXECUTE FUNCTION dbo.REFUSE_DELETE_DOCUMENT_LIST_ROW();
