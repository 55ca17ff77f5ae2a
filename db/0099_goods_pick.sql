-- Goods taken from the catalogue into the lines of a project and of a stock document.

-- A project goods line from a catalogue good: the values the catalogue passes, one of
-- it, no discount. Returns the new line's key.
CREATE OR REPLACE FUNCTION dbo.ADD_LIST_TOVAR_PROJECT(ID_TOVAR integer, ID_LIST_PROJECT_COMPANY integer,
                                                      DISCRIPTION_TOVAT text, CODE text, PRICE_TOVAR numeric,
                                                      ED_IZM_TOVAR text, SS_PRICE_TOVAR numeric, PRIM_TOVAR text,
                                                      UNITID integer, NDS numeric)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    new_id integer;
BEGIN
    IF $2 IS NULL OR NOT EXISTS (SELECT 1 FROM dbo.LIST_PROJECT_COMPANY p WHERE p.ID_LIST_PROJECT_COMPANY = $2) THEN
        RAISE EXCEPTION 'Проект не найден.';
    END IF;
    INSERT INTO dbo.LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, ID_TOVAR, DISCRIPTION_TOVAT, CODE, PRICE_TOVAR,
                                        SS_PRICE_TOVAR, KOLVO, DISCOUNT, ED_IZM_TOVAR, UNITID, NDS, PRIM_TOVAR)
    VALUES ($2, $1, $3, $4, $5, $7, 1, 0, $6, $9, $10, $8)
    RETURNING ID INTO new_id;
    RETURN new_id;
END $$;

-- A stock document line of a catalogue good: its name, price and unit from the good,
-- no discount, the document's date; PARENT_ID names the kit line of a component.
-- Returns the new line's key; refuses a good or a document that does not exist.
CREATE OR REPLACE FUNCTION dbo.ADD_STOCK_DOC_TOVAR_FROM_DIRECTORY(ID_LIST_STOCK_DOC integer, PARENT_ID integer,
                                                                  ID_TOVAR integer, ID_COMPANY integer,
                                                                  QNT numeric)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    g record;
    doc_date timestamp;
    new_id integer;
BEGIN
    SELECT d.DATE_DOC INTO doc_date FROM dbo.LIST_STOCK_DOC d WHERE d.ID_LIST_STOCK_DOC = $1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Складской документ не найден.';
    END IF;
    SELECT t.DISCRIPTION_TOVAT, t.PRICE_TOVAR, t.UNITID INTO g FROM dbo.LIST_TOVAR t WHERE t.ID_TOVAR = $3;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Товар с кодом % не найден в справочнике товаров.', $3;
    END IF;
    INSERT INTO dbo.LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, PARENT_ID, ID_TOVAR, ID_COMPANY, PRIM_TOVAR, DATA, QNT,
                                          PRICE1_NOT_D, PRICE1_DISCOUNT, DISCOUNT, UNITID)
    VALUES ($1, $2, $3, $4, g.DISCRIPTION_TOVAT, doc_date, $5,
            g.PRICE_TOVAR, g.PRICE_TOVAR, 0, g.UNITID)
    RETURNING ID_LIST_STOCK_DOC_TOVAR INTO new_id;
    RETURN new_id;
END $$;
