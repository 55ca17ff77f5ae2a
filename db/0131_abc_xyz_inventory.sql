-- ABC and XYZ classification of counterparties and goods, and the inventory sheet.
--
-- Every classification is a set-returning function: each call computes its own rows
-- from the data and returns them; nothing is kept between calls, so two users running
-- the classification at once, with different limits, each get their own result.

-- ---------------------------------------------------------------------------
-- Sold goods: the lines of outgoing stock documents (kind 2) in a final state and
-- outside the recycle bin, with the line's amount at the discounted price.
-- ---------------------------------------------------------------------------
CREATE OR REPLACE VIEW dbo.VIEW_SOLD_GOODS_LINES AS
SELECT d.ID_COMPANY, t.ID_TOVAR, d.DATE_DOC, coalesce(t.QNT, 0) AS QNT,
       coalesce(t.QNT, 0) * coalesce(t.PRICE1_DISCOUNT, 0) AS AMOUNT
  FROM dbo.LIST_STOCK_DOC_TOVAR t
  JOIN dbo.LIST_STOCK_DOC d ON d.ID_LIST_STOCK_DOC = t.ID_LIST_STOCK_DOC
  JOIN dbo.LIST_SPR_STOCK_DOC_STATE s ON s.ID_STOCK_DOC_STATE = d.ID_STOCK_DOC_STATE
  JOIN dbo.LIST_SPR_STOCK_DOC_TYPE ty ON ty.ID_STOCK_DOC_TYPE = d.ID_STOCK_DOC_TYPE
 WHERE ty.ID_STOCK_DOC_ENTITY = 2
   AND coalesce(s.IS_FINAL, 0) = 1
   AND coalesce(d.TRASH, 0) <> 1;

CREATE INDEX IF NOT EXISTS LIST_MANYS_PAID_INCOME
    ON dbo.LIST_MANYS (DATE_MANY) WHERE ID_NAPR = 1 AND ID_SUB_PRIZNAK_MANY = 1;

-- ---------------------------------------------------------------------------
-- The ABC rule over one basis:
--   p_basis 0  paid income per counterparty (income, status 1, not in the bin)
--           1  sold goods' amount per counterparty
--           2  sold goods' quantity per good
--           3  sold goods' amount per good
-- Rows in the order of SUMMA descending, then name; PART_PERCENT is the row's share
-- of the total, GROWTH_PERCENT the cumulative share up to and including the row. A
-- row is A while the cumulative share before it is below A_LIMIT, B while it is below
-- A_LIMIT + B_LIMIT, else C.
-- ---------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION dbo.ABC_CLASSES(p_basis integer, p_excluded integer[], p_date1 timestamp,
                                           p_date2 timestamp, p_a numeric, p_b numeric)
RETURNS TABLE (ID integer, NAME text, SUMMA numeric, PART_PERCENT numeric, GROWTH_PERCENT numeric, ABC_CLASS text)
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $fn$
DECLARE
    base text;
BEGIN
    base := CASE p_basis
        WHEN 0 THEN $q$
            SELECT g.ID_COMPANY AS ID, c.COMPANY_NAME::text AS NAME, g.SUMMA
              FROM (SELECT m.ID_COMPANY, sum(coalesce(m.SUM_RUB, 0)) AS SUMMA
                      FROM dbo.LIST_MANYS m
                     WHERE m.ID_NAPR = 1 AND m.ID_SUB_PRIZNAK_MANY = 1 AND coalesce(m.TRASH, 0) <> 1
                       AND m.DATE_MANY BETWEEN $2 AND $3 AND m.ID_COMPANY <> ALL ($1)
                     GROUP BY m.ID_COMPANY) g
              JOIN dbo.COMPANY c ON c.ID_COMPANY = g.ID_COMPANY $q$
        WHEN 1 THEN $q$
            SELECT g.ID_COMPANY AS ID, c.COMPANY_NAME::text AS NAME, g.SUMMA
              FROM (SELECT v.ID_COMPANY, sum(v.AMOUNT) AS SUMMA
                      FROM dbo.VIEW_SOLD_GOODS_LINES v
                     WHERE v.DATE_DOC BETWEEN $2 AND $3 AND v.ID_COMPANY <> ALL ($1)
                     GROUP BY v.ID_COMPANY) g
              JOIN dbo.COMPANY c ON c.ID_COMPANY = g.ID_COMPANY $q$
        WHEN 2 THEN $q$
            SELECT g.ID_TOVAR AS ID, t.DISCRIPTION_TOVAT::text AS NAME, g.SUMMA
              FROM (SELECT v.ID_TOVAR, sum(v.QNT) AS SUMMA
                      FROM dbo.VIEW_SOLD_GOODS_LINES v
                     WHERE v.DATE_DOC BETWEEN $2 AND $3
                     GROUP BY v.ID_TOVAR) g
              JOIN dbo.LIST_TOVAR t ON t.ID_TOVAR = g.ID_TOVAR $q$
        WHEN 3 THEN $q$
            SELECT g.ID_TOVAR AS ID, t.DISCRIPTION_TOVAT::text AS NAME, g.SUMMA
              FROM (SELECT v.ID_TOVAR, sum(v.AMOUNT) AS SUMMA
                      FROM dbo.VIEW_SOLD_GOODS_LINES v
                     WHERE v.DATE_DOC BETWEEN $2 AND $3
                     GROUP BY v.ID_TOVAR) g
              JOIN dbo.LIST_TOVAR t ON t.ID_TOVAR = g.ID_TOVAR $q$
    END;
    IF base IS NULL THEN
        RETURN;
    END IF;
    RETURN QUERY EXECUTE format($q$
        WITH b AS (%s),
        r AS (
            SELECT b.ID, b.NAME, b.SUMMA, sum(b.SUMMA) OVER () AS TOTAL,
                   sum(b.SUMMA) OVER (ORDER BY b.SUMMA DESC, b.NAME, b.ID ROWS UNBOUNDED PRECEDING) AS RUNNING
              FROM b
        )
        SELECT r.ID, r.NAME, r.SUMMA,
               r.SUMMA * 100 / nullif(r.TOTAL, 0),
               r.RUNNING * 100 / nullif(r.TOTAL, 0),
               CASE WHEN (r.RUNNING - r.SUMMA) * 100 < $4 * r.TOTAL THEN 'A'
                    WHEN (r.RUNNING - r.SUMMA) * 100 < ($4 + $5) * r.TOTAL THEN 'B'
                    ELSE 'C' END
          FROM r
         ORDER BY r.SUMMA DESC, r.NAME, r.ID
    $q$, base)
    USING coalesce(p_excluded, '{}'::integer[]), coalesce(p_date1, '1899-01-01'::timestamp),
          coalesce(p_date2, 'infinity'::timestamp), coalesce(p_a, 0), coalesce(p_b, 0);
END
$fn$;

-- Counterparties by paid income.
CREATE OR REPLACE FUNCTION dbo.CALCULATE_ABC_CLASS(ID_NOT_INCLUDED integer[], DATE1 timestamp, DATE2 timestamp,
                                                   A_LIMIT numeric, B_LIMIT numeric)
RETURNS TABLE (ID integer, COMPANY_NAME text, SUMMA numeric, PART_PERCENT numeric, GROWTH_PERCENT numeric,
               ABC_CLASS text)
LANGUAGE sql STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
SELECT * FROM dbo.ABC_CLASSES(0, $1, $2, $3, $4, $5)
$$;

-- Counterparties by the amount of goods sold to them.
CREATE OR REPLACE FUNCTION dbo.CALCULATE_ABC_CLASS_SALE(ID_NOT_INCLUDED integer[], DATE1 timestamp,
                                                        DATE2 timestamp, A_LIMIT numeric, B_LIMIT numeric)
RETURNS TABLE (ID integer, COMPANY_NAME text, SUMMA numeric, PART_PERCENT numeric, GROWTH_PERCENT numeric,
               ABC_CLASS text)
LANGUAGE sql STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
SELECT * FROM dbo.ABC_CLASSES(1, $1, $2, $3, $4, $5)
$$;

-- Goods by the quantity sold.
CREATE OR REPLACE FUNCTION dbo.CALCULATE_ABC_CLASS_PRODUCT_COUNT(DATE1 timestamp, DATE2 timestamp,
                                                                 A_LIMIT numeric, B_LIMIT numeric)
RETURNS TABLE (ID integer, NAME text, SUMMA numeric, PART_PERCENT numeric, GROWTH_PERCENT numeric, ABC_CLASS text)
LANGUAGE sql STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
SELECT * FROM dbo.ABC_CLASSES(2, NULL, $1, $2, $3, $4)
$$;

-- Goods by the amount sold.
CREATE OR REPLACE FUNCTION dbo.CALCULATE_ABC_CLASS_PRODUCT_SUM(DATE1 timestamp, DATE2 timestamp,
                                                               A_LIMIT numeric, B_LIMIT numeric)
RETURNS TABLE (ID integer, NAME text, SUMMA numeric, PART_PERCENT numeric, GROWTH_PERCENT numeric, ABC_CLASS text)
LANGUAGE sql STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
SELECT * FROM dbo.ABC_CLASSES(3, NULL, $1, $2, $3, $4)
$$;

-- ---------------------------------------------------------------------------
-- XYZ: the quantities sold of each good in COUNT_MONTH calendar months (at most six)
-- from the month of DATE1, their mean, their population standard deviation and the
-- deviation as a percentage of the mean. X while the percentage is at most X_LIMIT,
-- Y while it is at most Y_LIMIT, else Z. Goods whose mean is 0 are not listed.
-- ---------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION dbo.CALCULATE_ABC_CLASS_PRODUCT_XYZ(DATE1 timestamp, COUNT_MONTH integer,
                                                               X_LIMIT numeric, Y_LIMIT numeric)
RETURNS TABLE (ID integer, NAME text, SUMMA1 numeric, SUMMA2 numeric, SUMMA3 numeric, SUMMA4 numeric,
               SUMMA5 numeric, SUMMA6 numeric, AVERAGE numeric, SQUARE_DEVIATION numeric, XYZ_PERCENT numeric,
               XYZ_CLASS text)
LANGUAGE sql STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
WITH p AS (
    SELECT date_trunc('month', coalesce($1, localtimestamp)) AS START,
           greatest(1, least(6, coalesce($2, 6))) AS N
), s AS (
    SELECT v.ID_TOVAR,
           ((extract(year FROM v.DATE_DOC) - extract(year FROM p.START)) * 12
            + extract(month FROM v.DATE_DOC) - extract(month FROM p.START))::integer AS K,
           sum(v.QNT) AS Q
      FROM dbo.VIEW_SOLD_GOODS_LINES v, p
     WHERE v.DATE_DOC >= p.START AND v.DATE_DOC < p.START + make_interval(months => p.N)
     GROUP BY 1, 2
), g AS (
    SELECT goods.ID_TOVAR, k.K, coalesce(s.Q, 0) AS Q
      FROM (SELECT DISTINCT s.ID_TOVAR FROM s) goods
     CROSS JOIN p
     CROSS JOIN LATERAL generate_series(0, p.N - 1) AS k(K)
      LEFT JOIN s ON s.ID_TOVAR = goods.ID_TOVAR AND s.K = k.K
), a AS (
    SELECT g.ID_TOVAR,
           sum(g.Q) FILTER (WHERE g.K = 0) AS S1, sum(g.Q) FILTER (WHERE g.K = 1) AS S2,
           sum(g.Q) FILTER (WHERE g.K = 2) AS S3, sum(g.Q) FILTER (WHERE g.K = 3) AS S4,
           sum(g.Q) FILTER (WHERE g.K = 4) AS S5, sum(g.Q) FILTER (WHERE g.K = 5) AS S6,
           avg(g.Q) AS MEAN, stddev_pop(g.Q) AS DEV
      FROM g GROUP BY g.ID_TOVAR
), c AS (
    SELECT a.*, a.DEV * 100 / abs(a.MEAN) AS PCT FROM a WHERE a.MEAN <> 0
)
SELECT c.ID_TOVAR, t.DISCRIPTION_TOVAT::text, c.S1, c.S2, c.S3, c.S4, c.S5, c.S6, c.MEAN, c.DEV, c.PCT,
       CASE WHEN c.PCT <= coalesce($3, 0) THEN 'X' WHEN c.PCT <= coalesce($4, 0) THEN 'Y' ELSE 'Z' END
  FROM c JOIN dbo.LIST_TOVAR t ON t.ID_TOVAR = c.ID_TOVAR
 ORDER BY t.DISCRIPTION_TOVAT, c.ID_TOVAR
$$;

-- The earliest day of a basis's data (time of day cut off): 0 payments, 1 sold goods;
-- NULL when there is none (or for another basis).
CREATE OR REPLACE FUNCTION dbo.ABC_FIRST_DATE(BASIS integer)
RETURNS date
LANGUAGE sql STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
SELECT CASE $1
           WHEN 0 THEN (SELECT min(m.DATE_MANY)::date FROM dbo.LIST_MANYS m)
           WHEN 1 THEN (SELECT min(v.DATE_DOC)::date FROM dbo.VIEW_SOLD_GOODS_LINES v)
       END
$$;

-- ---------------------------------------------------------------------------
-- The inventory sheet: every good of the catalogue with its remains at p_date, as a
-- quantity and valued at the good's cost price, for one warehouse or (NULL) for all;
-- the unit is the national symbol of the good's unit, else the good's own unit text.
-- The remains come from the one remains rule, run once for the whole catalogue; the
-- sheet's grid orders the rows itself.
-- ---------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION dbo.GET_INVENTORY_ON_DATE(ID_STOCK integer, DATE timestamp)
RETURNS TABLE (ID_TOVAR integer, CODE text, DISCRIPTION_TOVAT text, ED_IZM_TOVAR text, REMAINS_QNT numeric,
               REMAINS_SUMM numeric)
LANGUAGE sql STABLE
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
SELECT lt.ID_TOVAR, lt.CODE::text, lt.DISCRIPTION_TOVAT::text, coalesce(uc.UNITSmbNat, lt.ED_IZM_TOVAR)::text,
       coalesce(r.QNT, 0), coalesce(r.QNT, 0) * coalesce(lt.SS_PRICE_TOVAR, 0)
  FROM dbo.LIST_TOVAR lt
  LEFT JOIN dbo.LIST_UNITCODES uc ON uc.UNITID = lt.UNITID
  LEFT JOIN (SELECT x.ID_TOVAR, sum(x.REMAINS_TOVAR) AS QNT
               FROM dbo.STOCK_REMAINS(NULL, NULL, $2, NULL) x
              WHERE $1 IS NULL OR x.ID_STOCK = $1
              GROUP BY x.ID_TOVAR) r ON r.ID_TOVAR = lt.ID_TOVAR
$$;
