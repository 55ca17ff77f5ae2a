-- Goods lines of stock documents: the copy of a base stock document's lines into a new
-- document (kit components keep naming their own kit line: the copy of it), and one
-- line taken from a sales document's goods line.

-- Copies every line of p_base into p_new; returns the number of lines copied. The new
-- keys are drawn before the insert, so that each copied component's PARENT_ID names the
-- copy of its kit line; a PARENT_ID naming no line of the base document is dropped, as a
-- line may only name a line of its own document. The caller's transaction holds the
-- header and the copy together.
CREATE OR REPLACE FUNCTION dbo.COPY_STOCK_DOC_LINES(p_base integer, p_new integer)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    seq text := pg_get_serial_sequence('dbo.list_stock_doc_tovar', 'id_list_stock_doc_tovar');
    copied integer;
BEGIN
    IF p_base IS NULL OR p_new IS NULL THEN
        RAISE EXCEPTION 'Не указан складской документ для копирования списка товаров.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.LIST_STOCK_DOC d WHERE d.ID_LIST_STOCK_DOC = p_new) THEN
        RAISE EXCEPTION 'Складской документ % не найден.', p_new;
    END IF;
    WITH src AS MATERIALIZED (
        SELECT t.*, nextval(seq)::integer AS NEW_ID
          FROM (SELECT * FROM dbo.LIST_STOCK_DOC_TOVAR b
                 WHERE b.ID_LIST_STOCK_DOC = p_base
                 ORDER BY b.ID_LIST_STOCK_DOC_TOVAR) t
    ), ins AS (
        INSERT INTO dbo.LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC, ID_TOVAR, ID_COMPANY,
            PRIM_TOVAR, DATA, QNT, PRICE1_NOT_D, PRICE2_NOT_D, PRICE1_DISCOUNT, PRICE2_DISCOUNT, DISCOUNT, ID_DOC,
            DISCOUNT_NAME, UNITID, PARENT_ID, GTD_NUMBER, COUNTRY_CODE, COUNTRY_NAME, COMMENT)
        SELECT s.NEW_ID, p_new, s.ID_TOVAR, s.ID_COMPANY, s.PRIM_TOVAR, s.DATA, s.QNT, s.PRICE1_NOT_D,
               s.PRICE2_NOT_D, s.PRICE1_DISCOUNT, s.PRICE2_DISCOUNT, s.DISCOUNT, s.ID_DOC, s.DISCOUNT_NAME, s.UNITID,
               (SELECT k.NEW_ID FROM src k WHERE k.ID_LIST_STOCK_DOC_TOVAR = s.PARENT_ID),
               s.GTD_NUMBER, s.COUNTRY_CODE, s.COUNTRY_NAME, s.COMMENT
          FROM src s
         ORDER BY s.NEW_ID
        RETURNING 1
    )
    SELECT count(*) INTO copied FROM ins;
    RETURN copied;
END $$;

-- One line of a stock document taken from a goods line of a sales document; returns its
-- key. Arguments by position:
--    1 ID_LIST_STOCK_DOC  2 ID_TOVAR  3 ID_COMPANY  4 PRIM_TOVAR  5 DATA  6 QNT
--    7 PRICE1_NOT_D  8 PRICE2_NOT_D  9 PRICE1_DISCOUNT  10 PRICE2_DISCOUNT  11 DISCOUNT
--   12 ID_DOC  13 UNITID
-- The discount type's name is not taken over (null).
CREATE OR REPLACE FUNCTION dbo.ADD_STOCK_DOC_TOVAR(
    ID_LIST_STOCK_DOC integer, ID_TOVAR integer, ID_COMPANY integer, PRIM_TOVAR citext, DATA timestamp,
    QNT numeric, PRICE1_NOT_D numeric, PRICE2_NOT_D numeric, PRICE1_DISCOUNT numeric, PRICE2_DISCOUNT numeric,
    DISCOUNT numeric, ID_DOC integer, UNITID integer)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    new_id integer;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.LIST_STOCK_DOC d WHERE d.ID_LIST_STOCK_DOC = $1) THEN
        RAISE EXCEPTION 'Складской документ % не найден.', $1;
    END IF;
    INSERT INTO dbo.LIST_STOCK_DOC_TOVAR AS t (ID_LIST_STOCK_DOC, ID_TOVAR, ID_COMPANY, PRIM_TOVAR, DATA, QNT,
        PRICE1_NOT_D, PRICE2_NOT_D, PRICE1_DISCOUNT, PRICE2_DISCOUNT, DISCOUNT, ID_DOC, DISCOUNT_NAME, UNITID)
    VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, NULL, $13)
    RETURNING t.ID_LIST_STOCK_DOC_TOVAR INTO new_id;
    RETURN new_id;
END $$;

-- the components of a kit line are found by it
CREATE INDEX IF NOT EXISTS LIST_STOCK_DOC_TOVAR_PARENT ON dbo.LIST_STOCK_DOC_TOVAR (PARENT_ID);
