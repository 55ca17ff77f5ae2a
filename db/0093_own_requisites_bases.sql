-- The firm's own requisites: the widths of their texts and the one default set; the
-- counterparties' signatory bases with the signer's details.

-- The widths of the own requisites' texts: a longer text is refused by the server, so
-- nothing is written. NOT VALID: rows stored before keep their texts until changed.
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN SELECT * FROM (VALUES
        ('FULL_NAME', 255), ('KR_NAME', 255), ('ADRES_FACT', 255), ('ADRES_YUR', 255), ('POCHT_ADR', 100),
        ('INN_KPP', 100), ('BANK_NAME', 255), ('RS', 100), ('KS', 100), ('BIK', 100), ('DIR_NAME', 100),
        ('DIR_NAME_1', 255), ('DIR_NAME_2', 255), ('DIR_NAME_3', 255), ('DIR_NAME_4', 255), ('DIR_STATUS', 100),
        ('DIR_STATUS_1', 100), ('DIR_STATUS_2', 100), ('DEYSTV', 10), ('DEYSTV1', 10), ('GL_BUH', 255),
        ('TEL_REQUIS', 50), ('E_MAIL', 100), ('OKPO', 100), ('OGRN', 100), ('OKATO', 100), ('OKTMO', 100),
        ('OKOGU', 100), ('OKFS', 100), ('OKPF', 100), ('OKVED', 100), ('REQUIS_PRIM', 255),
        ('USE_DEFAULT', 10)) AS v(col, width)
    LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = lower('LIST_SPR_REQUIS_WIDTH_' || c.col)) THEN
            EXECUTE format('ALTER TABLE dbo.LIST_SPR_REQUIS ADD CONSTRAINT %I CHECK (char_length(%I) <= %s) NOT VALID',
                           lower('LIST_SPR_REQUIS_WIDTH_' || c.col), lower(c.col), c.width);
        END IF;
    END LOOP;
END $$;

-- One default set at most, whatever writes the mark: where several rows carry it, the
-- oldest keeps it.
UPDATE dbo.LIST_SPR_REQUIS r SET USE_DEFAULT = 'False'
 WHERE r.USE_DEFAULT = 'True'
   AND r.ID_REQUIS > (SELECT min(f.ID_REQUIS) FROM dbo.LIST_SPR_REQUIS f WHERE f.USE_DEFAULT = 'True');
CREATE UNIQUE INDEX IF NOT EXISTS LIST_SPR_REQUIS_ONE_DEFAULT ON dbo.LIST_SPR_REQUIS ((true))
    WHERE USE_DEFAULT = 'True';

-- Makes the set the default and clears the mark of every other set, in the caller's
-- transaction; answers the set's key. Two users marking at once are served one after the other, the later
-- one's mark remains. A set that no longer exists is refused and nothing changes.
CREATE OR REPLACE FUNCTION dbo.SET_SPR_REQUIS_DEFAULT(p_id_requis integer)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('LIST_SPR_REQUIS.USE_DEFAULT'));
    UPDATE dbo.LIST_SPR_REQUIS SET USE_DEFAULT = 'False'
     WHERE ID_REQUIS <> p_id_requis AND USE_DEFAULT IS DISTINCT FROM 'False';
    UPDATE dbo.LIST_SPR_REQUIS SET USE_DEFAULT = 'True' WHERE ID_REQUIS = p_id_requis;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Реквизиты не найдены: они удалены другим пользователем' USING ERRCODE = 'no_data_found';
    END IF;
    RETURN p_id_requis;
END
$$;

-- A counterparty's signatory bases: the name as printed (unbounded) and the signer's
-- details. OSNOV_DOC_COMPANY, which the document cards offer, follows LIST_OSNOV.
ALTER TABLE dbo.LIST_SPR_OSNOV_DOC_COMPANY
    ADD COLUMN IF NOT EXISTS LIST_OSNOV   text,
    ADD COLUMN IF NOT EXISTS DIR_NAME     varchar(255),
    ADD COLUMN IF NOT EXISTS DIR_NAME_1   varchar(255),
    ADD COLUMN IF NOT EXISTS DIR_NAME_2   varchar(255),
    ADD COLUMN IF NOT EXISTS DIR_NAME_3   varchar(255),
    ADD COLUMN IF NOT EXISTS DIR_NAME_4   varchar(255),
    ADD COLUMN IF NOT EXISTS DIR_STATUS   varchar(100),
    ADD COLUMN IF NOT EXISTS DIR_STATUS_1 varchar(100),
    ADD COLUMN IF NOT EXISTS DIR_STATUS_2 varchar(100),
    ADD COLUMN IF NOT EXISTS DEYSTV       varchar(10),
    ADD COLUMN IF NOT EXISTS DEYSTV1      varchar(10);
UPDATE dbo.LIST_SPR_OSNOV_DOC_COMPANY SET LIST_OSNOV = OSNOV_DOC_COMPANY WHERE LIST_OSNOV IS NULL;

CREATE OR REPLACE FUNCTION dbo.LIST_SPR_OSNOV_DOC_COMPANY_NAME() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' AND NEW.LIST_OSNOV IS NULL THEN
        NEW.LIST_OSNOV := NEW.OSNOV_DOC_COMPANY;
    ELSIF TG_OP = 'UPDATE' AND NEW.LIST_OSNOV IS NOT DISTINCT FROM OLD.LIST_OSNOV
          AND NEW.OSNOV_DOC_COMPANY IS DISTINCT FROM OLD.OSNOV_DOC_COMPANY THEN
        NEW.LIST_OSNOV := NEW.OSNOV_DOC_COMPANY;
    END IF;
    NEW.OSNOV_DOC_COMPANY := NEW.LIST_OSNOV;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS LIST_SPR_OSNOV_DOC_COMPANY_NAME ON dbo.LIST_SPR_OSNOV_DOC_COMPANY;
CREATE TRIGGER LIST_SPR_OSNOV_DOC_COMPANY_NAME BEFORE INSERT OR UPDATE ON dbo.LIST_SPR_OSNOV_DOC_COMPANY
    FOR EACH ROW EXECUTE FUNCTION dbo.LIST_SPR_OSNOV_DOC_COMPANY_NAME();
