-- The goods import: rows of a workbook become goods of the catalogue, or update the
-- goods they match.
--
-- Contract of both procedures and of the bulk path (the same code does the work):
--   match     FOUND_BY 1 the name, 2 the article, 3 the external code; the row's value,
--             blanks trimmed, is compared with the catalogue's column as the column
--             compares (letter case aside); every goods item counts, whatever its state
--   insert    INSERT_PRODUCTS_FROM_EXCEL adds one goods item with the given values
--   update    UPDATE_PRODUCTS_FROM_EXCEL changes, in every goods item the match finds,
--             the fields whose IS_<field> flag is true (a null value empties the field);
--             a row that matches nothing is refused
--   bulk      rows staged in pg_temp.PRODUCT_IMPORT_ROWS apply in sheet order: a row
--             whose key is not in the catalogue is added, and a later row of the same
--             key finds it; a known row is skipped or, when updating, changes its goods
--   group     a non-empty GROUP_NAME puts the item in the group of that name (any level),
--             made once at the root when there is none; no group: the root
--   units     ED_IZM_TOVAR is kept as text and gives UNITID when a unit of the
--             classifier carries it as symbol or name; MEASURE_WEIGHT and MEASURE_VOLUME
--             must name a unit; BARCODE_TYPE and GOOD_TYPE must name an entry of their
--             lists; SALE_EMBARGO is yes or no
--   numbers   prices and quantities arrive as numbers and stay numbers
--   custom    ADD_FIELD<n>_NAME names a live, enabled, non-image custom field of the
--             goods (SETTING_ADD_FIELDS_MODULE, module 14) whose column exists; any other
--             name is refused; the value is cast to the column's type
--   widths    a text longer than its parameter's width is refused, never cut
--   DATE_ACTUAL  accepted and not stored: the catalogue keeps no such date
-- A refused row raises an error (one call) or is returned with its reason (bulk);
-- nothing of it is stored.

-- Equality on the three match columns.
CREATE INDEX IF NOT EXISTS LIST_TOVAR_NAME_EQUAL ON dbo.LIST_TOVAR (DISCRIPTION_TOVAT);
CREATE INDEX IF NOT EXISTS LIST_TOVAR_CODE_EQUAL ON dbo.LIST_TOVAR (CODE);
CREATE INDEX IF NOT EXISTS LIST_TOVAR_EXT_CODE_EQUAL ON dbo.LIST_TOVAR (EXT_CODE);

-- One row of a goods import: the parameters of UPDATE_PRODUCTS_FROM_EXCEL in their
-- order, behind the number of its sheet row.
CREATE TYPE dbo.PRODUCT_IMPORT_ROW AS (
    ROW_NO               integer,
    DISCRIPTION_TOVAT    text,
    IS_DISCRIPTION_TOVAT boolean,
    CODE                 text,
    IS_CODE              boolean,
    EXT_CODE             text,
    IS_EXT_CODE          boolean,
    GROUP_NAME           text,
    IS_GROUP_NAME        boolean,
    PRICE_TOVAR          numeric,
    IS_PRICE_TOVAR       boolean,
    SS_PRICE_TOVAR       numeric,
    IS_SS_PRICE_TOVAR    boolean,
    ED_IZM_TOVAR         text,
    IS_ED_IZM_TOVAR      boolean,
    PRIM_TOVAR           text,
    IS_PRIM_TOVAR        boolean,
    DATE_ACTUAL          timestamp,
    IS_DATE_ACTUAL       boolean,
    PART_NUMBER          text,
    IS_PART_NUMBER       boolean,
    NDS                  numeric,
    IS_NDS               boolean,
    MIN_PRICE            numeric,
    IS_MIN_PRICE         boolean,
    OST_TOVAR            numeric,
    IS_OST_TOVAR         boolean,
    BARCODE_TYPE         text,
    IS_BARCODE_TYPE      boolean,
    BARCODE              text,
    IS_BARCODE           boolean,
    WEIGHT               numeric,
    IS_WEIGHT            boolean,
    MEASURE_WEIGHT       text,
    IS_MEASURE_WEIGHT    boolean,
    VOLUME               numeric,
    IS_VOLUME            boolean,
    MEASURE_VOLUME       text,
    IS_MEASURE_VOLUME    boolean,
    SALE_EMBARGO         text,
    IS_SALE_EMBARGO      boolean,
    MIN_QNT              numeric,
    IS_MIN_QNT           boolean,
    GOOD_TYPE            text,
    IS_GOOD_TYPE         boolean,
    FOUND_BY             integer,
    ADD_FIELD1_NAME      text,
    ADD_FIELD1_VALUE     text,
    ADD_FIELD2_NAME      text,
    ADD_FIELD2_VALUE     text,
    ADD_FIELD3_NAME      text,
    ADD_FIELD3_VALUE     text,
    ADD_FIELD4_NAME      text,
    ADD_FIELD4_VALUE     text,
    ADD_FIELD5_NAME      text,
    ADD_FIELD5_VALUE     text,
    ADD_FIELD6_NAME      text,
    ADD_FIELD6_VALUE     text,
    ADD_FIELD7_NAME      text,
    ADD_FIELD7_VALUE     text,
    ADD_FIELD8_NAME      text,
    ADD_FIELD8_VALUE     text,
    ADD_FIELD9_NAME      text,
    ADD_FIELD9_VALUE     text,
    ADD_FIELD10_NAME     text,
    ADD_FIELD10_VALUE    text
);

-- true when VALUE can be cast to TYPE_NAME (a type as pg_catalog.format_type writes it)
CREATE FUNCTION dbo.PRODUCT_IMPORT_CASTS(VALUE text, TYPE_NAME text)
RETURNS boolean
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    EXECUTE format('SELECT $1::%s', TYPE_NAME) USING VALUE;
    RETURN true;
EXCEPTION WHEN data_exception THEN
    RETURN false;
END
$$;

-- The work of both procedures and of the bulk path. SRC is the caller's staging table
-- in pg_temp (product_import_rows or product_import_one); the rows from FIRST_ROW to
-- LAST_ROW are applied in sheet order. MODE 0 adds every row, 1 adds new rows and skips
-- known ones, 2 adds new rows and updates known ones, 3 updates (a row that matches
-- nothing is refused). Returns the refused rows with their reasons.
CREATE FUNCTION dbo.APPLY_PRODUCT_ROWS(SRC text, FOUND_BY integer, MODE integer, FIRST_ROW integer, LAST_ROW integer)
RETURNS TABLE (ROW_NO integer, ERROR_TEXT text)
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
SET client_min_messages = warning
SET jit = off
AS $$
DECLARE
    key_source text;
    key_column text;
    n integer;
    f record;
    col record;
    has_fields boolean;
BEGIN
    IF SRC NOT IN ('product_import_rows', 'product_import_one') THEN
        RAISE EXCEPTION 'Неизвестная таблица строк импорта: %.', SRC;
    END IF;
    IF FOUND_BY IS NULL OR FOUND_BY NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION 'Не выбрано поле для сравнения!';
    END IF;
    IF MODE NOT IN (0, 1, 2, 3) THEN
        RAISE EXCEPTION 'Неизвестный режим импорта: %.', MODE;
    END IF;
    key_source := CASE FOUND_BY WHEN 1 THEN 'discription_tovat' WHEN 2 THEN 'code' ELSE 'ext_code' END;
    key_column := key_source;

    -- the lists the texts are looked up in, by lower-cased text (the first entry wins),
    -- made once per transaction
    IF to_regclass('pg_temp.product_import_units') IS NULL THEN
        CREATE TEMPORARY TABLE product_import_units ON COMMIT DROP AS
            SELECT DISTINCT ON (u.name) u.name, u.id
              FROM (SELECT lower(x.UNITSmbNat::text) AS name, 1 AS pref, x.UNITID AS id FROM dbo.LIST_UNITCODES x
                     WHERE x.UNITCode IS NOT NULL AND x.UNITSmbNat IS NOT NULL
                    UNION ALL
                    SELECT lower(x.UNITDecl::text), 2, x.UNITID FROM dbo.LIST_UNITCODES x
                     WHERE x.UNITCode IS NOT NULL AND x.UNITDecl IS NOT NULL
                    UNION ALL
                    SELECT lower(x.UNITSmbInt::text), 3, x.UNITID FROM dbo.LIST_UNITCODES x
                     WHERE x.UNITCode IS NOT NULL AND x.UNITSmbInt IS NOT NULL) u
             ORDER BY u.name, u.pref, u.id;
        ANALYZE pg_temp.product_import_units;
        CREATE TEMPORARY TABLE product_import_barcode_types ON COMMIT DROP AS
            SELECT lower(x.NAME::text) AS name, min(x.ID_BARCODE_TYPE) AS id
              FROM dbo.LIST_SPR_BARCODE_TYPE x WHERE x.NAME IS NOT NULL GROUP BY lower(x.NAME::text);
        CREATE TEMPORARY TABLE product_import_good_types ON COMMIT DROP AS
            SELECT lower(x.NAME::text) AS name, min(x.ID_GOOD_TYPE) AS id
              FROM dbo.LIST_SPR_GOOD_TYPE x WHERE x.NAME IS NOT NULL GROUP BY lower(x.NAME::text);
    END IF;

    -- the batch: each row's key, its looked-up keys and its refusal, in one pass (the
    -- values stay in the staging table)
    DROP TABLE IF EXISTS pg_temp.product_import_batch;
    EXECUTE format($q$CREATE TEMPORARY TABLE product_import_batch ON COMMIT DROP AS
        SELECT r.row_no, btrim(r.%1$I)::citext AS k, lower(btrim(r.%1$I)) COLLATE "C" AS kl,
               u.id AS unit_id, uw.id AS weight_unit_id, uv.id AS volume_unit_id,
               bt.id AS barcode_type_id, gt.id AS good_type_id, e.embargo,
               CASE
        WHEN coalesce(btrim(r.discription_tovat), '') = '' THEN 'Не указано наименование товара.'
        WHEN $3 <> 0 AND coalesce(btrim(r.%1$I), '') = '' THEN 'Не указано значение поля для сравнения.'
        WHEN char_length(r.discription_tovat) > 400 THEN 'Значение поля DISCRIPTION_TOVAT длиннее 400 знаков (' || char_length(r.discription_tovat) || ').'
        WHEN char_length(r.code) > 100 THEN 'Значение поля CODE длиннее 100 знаков (' || char_length(r.code) || ').'
        WHEN char_length(r.ext_code) > 100 THEN 'Значение поля EXT_CODE длиннее 100 знаков (' || char_length(r.ext_code) || ').'
        WHEN char_length(r.group_name) > 400 THEN 'Значение поля GROUP_NAME длиннее 400 знаков (' || char_length(r.group_name) || ').'
        WHEN char_length(r.ed_izm_tovar) > 100 THEN 'Значение поля ED_IZM_TOVAR длиннее 100 знаков (' || char_length(r.ed_izm_tovar) || ').'
        WHEN char_length(r.prim_tovar) > 1000 THEN 'Значение поля PRIM_TOVAR длиннее 1000 знаков (' || char_length(r.prim_tovar) || ').'
        WHEN char_length(r.part_number) > 50 THEN 'Значение поля PART_NUMBER длиннее 50 знаков (' || char_length(r.part_number) || ').'
        WHEN char_length(r.barcode_type) > 100 THEN 'Значение поля BARCODE_TYPE длиннее 100 знаков (' || char_length(r.barcode_type) || ').'
        WHEN char_length(r.barcode) > 100 THEN 'Значение поля BARCODE длиннее 100 знаков (' || char_length(r.barcode) || ').'
        WHEN char_length(r.measure_weight) > 100 THEN 'Значение поля MEASURE_WEIGHT длиннее 100 знаков (' || char_length(r.measure_weight) || ').'
        WHEN char_length(r.measure_volume) > 100 THEN 'Значение поля MEASURE_VOLUME длиннее 100 знаков (' || char_length(r.measure_volume) || ').'
        WHEN char_length(r.sale_embargo) > 10 THEN 'Значение поля SALE_EMBARGO длиннее 10 знаков (' || char_length(r.sale_embargo) || ').'
        WHEN char_length(r.good_type) > 100 THEN 'Значение поля GOOD_TYPE длиннее 100 знаков (' || char_length(r.good_type) || ').'
        WHEN abs(r.price_tovar) >= 1e15 THEN 'Значение поля PRICE_TOVAR вне допустимого диапазона (' || r.price_tovar || ').'
        WHEN abs(r.ss_price_tovar) >= 1e15 THEN 'Значение поля SS_PRICE_TOVAR вне допустимого диапазона (' || r.ss_price_tovar || ').'
        WHEN abs(r.min_price) >= 1e15 THEN 'Значение поля MIN_PRICE вне допустимого диапазона (' || r.min_price || ').'
        WHEN abs(r.ost_tovar) >= 1e15 THEN 'Значение поля OST_TOVAR вне допустимого диапазона (' || r.ost_tovar || ').'
        WHEN abs(r.weight) >= 1e15 THEN 'Значение поля WEIGHT вне допустимого диапазона (' || r.weight || ').'
        WHEN abs(r.volume) >= 1e15 THEN 'Значение поля VOLUME вне допустимого диапазона (' || r.volume || ').'
        WHEN abs(r.min_qnt) >= 1e15 THEN 'Значение поля MIN_QNT вне допустимого диапазона (' || r.min_qnt || ').'
        WHEN coalesce(btrim(r.measure_weight), '') <> '' AND uw.id IS NULL
            THEN 'Единица измерения веса «' || r.measure_weight || '» не найдена в справочнике единиц.'
        WHEN coalesce(btrim(r.measure_volume), '') <> '' AND uv.id IS NULL
            THEN 'Единица измерения объема «' || r.measure_volume || '» не найдена в справочнике единиц.'
        WHEN coalesce(btrim(r.barcode_type), '') <> '' AND bt.id IS NULL
            THEN 'Тип штрихкода «' || r.barcode_type || '» не найден.'
        WHEN coalesce(btrim(r.good_type), '') <> '' AND gt.id IS NULL
            THEN 'Тип товара «' || r.good_type || '» не найден.'
        WHEN r.sale_embargo IS NOT NULL AND e.embargo IS NULL
            THEN 'Значение «' || r.sale_embargo || '» поля SALE_EMBARGO не распознано (ожидается «да» или «нет»).'
        WHEN char_length(r.add_field1_name) > 255 OR char_length(r.add_field1_value) > 255
          OR char_length(r.add_field2_name) > 255 OR char_length(r.add_field2_value) > 255
          OR char_length(r.add_field3_name) > 255 OR char_length(r.add_field3_value) > 255
          OR char_length(r.add_field4_name) > 255 OR char_length(r.add_field4_value) > 255
          OR char_length(r.add_field5_name) > 255 OR char_length(r.add_field5_value) > 255
          OR char_length(r.add_field6_name) > 255 OR char_length(r.add_field6_value) > 255
          OR char_length(r.add_field7_name) > 255 OR char_length(r.add_field7_value) > 255
          OR char_length(r.add_field8_name) > 255 OR char_length(r.add_field8_value) > 255
          OR char_length(r.add_field9_name) > 255 OR char_length(r.add_field9_value) > 255
          OR char_length(r.add_field10_name) > 255 OR char_length(r.add_field10_value) > 255
            THEN 'Значение дополнительного поля длиннее 255 знаков.'
        WHEN $3 = 3 AND NOT EXISTS (SELECT FROM dbo.LIST_TOVAR t WHERE t.%1$I = btrim(r.%1$I)::citext)
            THEN 'Товар для обновления не найден.'
               END AS refusal
          FROM pg_temp.%2$I r
          LEFT JOIN pg_temp.product_import_units u ON u.name = lower(btrim(r.ed_izm_tovar))
          LEFT JOIN pg_temp.product_import_units uw ON uw.name = lower(btrim(r.measure_weight))
          LEFT JOIN pg_temp.product_import_units uv ON uv.name = lower(btrim(r.measure_volume))
          LEFT JOIN pg_temp.product_import_barcode_types bt ON bt.name = lower(btrim(r.barcode_type))
          LEFT JOIN pg_temp.product_import_good_types gt ON gt.name = lower(btrim(r.good_type))
          CROSS JOIN LATERAL (SELECT CASE
                   WHEN lower(btrim(r.sale_embargo)) IN ('true', 'да', '1', '-1', 'истина', 'yes', '+') THEN 'True'
                   WHEN lower(btrim(r.sale_embargo)) IN ('false', 'нет', '0', 'ложь', 'no', '-', '') THEN 'False'
               END AS embargo) e
         WHERE r.row_no BETWEEN $1 AND $2$q$, key_source, SRC) USING FIRST_ROW, LAST_ROW, MODE;

    -- custom fields: every name of every slot checked against the registry once; the
    -- values cast to the column's type row by row
    DROP TABLE IF EXISTS pg_temp.product_import_fields;
    CREATE TEMPORARY TABLE product_import_fields (slot integer, name text, col text, type text) ON COMMIT DROP;
    FOR n IN 1..10 LOOP
        EXECUTE format('SELECT EXISTS (SELECT FROM pg_temp.%I r WHERE r.row_no BETWEEN $1 AND $2 '
                       'AND num_nonnulls(r.add_field1_name, r.add_field2_name, r.add_field3_name, r.add_field4_name, '
                       'r.add_field5_name, r.add_field6_name, r.add_field7_name, r.add_field8_name, r.add_field9_name, '
                       'r.add_field10_name) > 0)', SRC) INTO has_fields USING FIRST_ROW, LAST_ROW;
        EXIT WHEN NOT has_fields;
        FOR f IN EXECUTE format('SELECT DISTINCT r.add_field%s_name AS name FROM pg_temp.%I r '
                                'JOIN pg_temp.product_import_batch b ON b.row_no = r.row_no '
                                'WHERE r.add_field%s_name IS NOT NULL AND b.refusal IS NULL', n, SRC, n) LOOP
            SELECT a.attname::text AS name, pg_catalog.format_type(a.atttypid, a.atttypmod) AS type INTO col
              FROM dbo.SETTING_ADD_FIELDS_MODULE s
              JOIN pg_catalog.pg_attribute a
                ON a.attrelid = 'dbo.list_tovar'::regclass AND a.attnum > 0 AND NOT a.attisdropped
               AND a.attname = lower(s.ADD_FIELD_NAME::text)
             WHERE s.ID_MODULE = 14 AND coalesce(s.IS_DELETED, 0) = 0 AND s.ADD_FIELD_TYPE::text <> 'image'
               AND s.ENABLED_FILED::text = 'True' AND s.ADD_FIELD_NAME = f.name::citext
               AND lower(s.ADD_FIELD_NAME::text) LIKE 'add\_%'
             LIMIT 1;
            IF NOT FOUND THEN
                EXECUTE format('UPDATE pg_temp.product_import_batch b SET refusal = $2 FROM pg_temp.%I r '
                               'WHERE r.row_no = b.row_no AND b.refusal IS NULL AND r.add_field%s_name = $1', SRC, n)
                  USING f.name, 'Дополнительное поле ' || f.name || ' товаров не найдено.';
                CONTINUE;
            END IF;
            INSERT INTO pg_temp.product_import_fields VALUES (n, f.name, col.name, col.type);
            EXECUTE format('UPDATE pg_temp.product_import_batch b '
                           'SET refusal = ''Значение «'' || r.add_field%s_value || ''» не подходит для дополнительного '
                           'поля '' || $1 || '' (тип '' || $2 || '').'' FROM pg_temp.%I r '
                           'WHERE r.row_no = b.row_no AND b.refusal IS NULL AND r.add_field%s_name = $1 '
                           'AND nullif(r.add_field%s_value, '''') IS NOT NULL '
                           'AND NOT dbo.PRODUCT_IMPORT_CASTS(r.add_field%s_value, $2)', n, SRC, n, n, n)
              USING f.name, col.type;
        END LOOP;
    END LOOP;

    RETURN QUERY SELECT b.row_no, b.refusal FROM pg_temp.product_import_batch b
                  WHERE b.refusal IS NOT NULL ORDER BY b.row_no;

    -- what each row does, in sheet order: the first row of a key the catalogue lacks
    -- adds it; a known row is skipped, or updates its goods (the last row of a key in
    -- the batch carries the values the rows before it would have left); a new item's
    -- key is taken here, in sheet order
    DROP TABLE IF EXISTS pg_temp.product_import_apply;
    EXECUTE format($q$CREATE TEMPORARY TABLE product_import_apply ON COMMIT DROP AS
        SELECT b.row_no, b.k, b.unit_id, b.weight_unit_id, b.volume_unit_id, b.barcode_type_id, b.good_type_id,
               b.embargo, z.action, z.new_id
          FROM (SELECT d.row_no, d.action,
                       CASE WHEN d.action = 'insert'
                            THEN nextval(pg_get_serial_sequence('dbo.list_tovar', 'id_tovar')::regclass) END AS new_id
                  FROM (SELECT c.row_no,
                               CASE WHEN $1 = 0 THEN 'insert'
                                    WHEN $1 = 3 THEN 'update'
                                    WHEN c.is_first AND NOT EXISTS (SELECT FROM dbo.LIST_TOVAR t WHERE t.%1$I = c.k)
                                        THEN 'insert'
                                    WHEN $1 = 2 AND c.is_last THEN 'update'
                                    ELSE 'skip' END AS action
                          FROM (SELECT y.row_no, y.k,
                                       y.row_no = min(y.row_no) OVER (PARTITION BY y.kl) AS is_first,
                                       y.row_no = max(y.row_no) OVER (PARTITION BY y.kl) AS is_last
                                  FROM pg_temp.product_import_batch y WHERE y.refusal IS NULL) c
                         ORDER BY c.row_no OFFSET 0) d
                 WHERE d.action <> 'skip') z
          JOIN pg_temp.product_import_batch b ON b.row_no = z.row_no$q$, key_source) USING MODE;
    DROP TABLE pg_temp.product_import_batch;
    ANALYZE pg_temp.product_import_apply;

    -- groups by name, made once at the root when missing
    EXECUTE format($q$INSERT INTO dbo.LIST_TOVAR_GROUPS (PARENT_ID, TOVAR_GROUP_NAME)
    SELECT NULL, nm.g
      FROM (SELECT DISTINCT ON (lower(btrim(r.group_name)) COLLATE "C") btrim(r.group_name) AS g, r.row_no
              FROM pg_temp.product_import_apply a JOIN pg_temp.%1$I r ON r.row_no = a.row_no
             WHERE coalesce(btrim(r.group_name), '') <> '' AND (a.action = 'insert' OR r.is_group_name)
             ORDER BY lower(btrim(r.group_name)) COLLATE "C", r.row_no) nm
     WHERE NOT EXISTS (SELECT FROM dbo.LIST_TOVAR_GROUPS x
                        WHERE x.TOVAR_GROUP_NAME = nm.g::citext AND x.ID_LIST_TOVAR_GROUPS > 0)
     ORDER BY nm.row_no$q$, SRC);
    DROP TABLE IF EXISTS pg_temp.product_import_groups;
    EXECUTE format($q$CREATE TEMPORARY TABLE product_import_groups ON COMMIT DROP AS
        SELECT x.TOVAR_GROUP_NAME AS name, min(x.ID_LIST_TOVAR_GROUPS) AS id FROM dbo.LIST_TOVAR_GROUPS x
         WHERE x.ID_LIST_TOVAR_GROUPS > 0 AND x.TOVAR_GROUP_NAME IN (
               SELECT DISTINCT btrim(r.group_name)::citext
                 FROM pg_temp.product_import_apply a JOIN pg_temp.%1$I r ON r.row_no = a.row_no
                WHERE coalesce(btrim(r.group_name), '') <> '')
         GROUP BY x.TOVAR_GROUP_NAME$q$, SRC);

    -- new goods
    EXECUTE format($q$INSERT INTO dbo.LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, CODE, EXT_CODE, ID_LIST_TOVAR_GROUPS,
                                PRICE_TOVAR, SS_PRICE_TOVAR, ED_IZM_TOVAR, UNITID, PRIM_TOVAR, PART_NUMBER, NDS, MIN_PRICE,
                                OST_TOVAR, ID_BARCODE_TYPE, BARCODE, WEIGHT, ID_MEASURE_WEIGHT, VOLUME, ID_MEASURE_VOLUME,
                                IS_SALE_EMBARGO, MIN_QNT, ID_GOOD_TYPE)
    SELECT a.new_id, r.discription_tovat, r.code, r.ext_code, g.id, r.price_tovar, r.ss_price_tovar,
           r.ed_izm_tovar, a.unit_id, r.prim_tovar, r.part_number, r.nds, r.min_price, r.ost_tovar,
           a.barcode_type_id, r.barcode, r.weight, a.weight_unit_id, r.volume, a.volume_unit_id,
           a.embargo, r.min_qnt, a.good_type_id
      FROM pg_temp.product_import_apply a
      JOIN pg_temp.%1$I r ON r.row_no = a.row_no
      LEFT JOIN pg_temp.product_import_groups g ON g.name = btrim(r.group_name)::citext
     WHERE a.action = 'insert' ORDER BY a.row_no$q$, SRC);

    -- the goods each applied row changes, taken before an update may change their keys
    -- (only needed for the custom fields)
    DROP TABLE IF EXISTS pg_temp.product_import_targets;
    IF EXISTS (SELECT FROM pg_temp.product_import_fields) THEN
        EXECUTE format($q$CREATE TEMPORARY TABLE product_import_targets ON COMMIT DROP AS
            SELECT a.row_no, t.ID_TOVAR AS id FROM pg_temp.product_import_apply a JOIN dbo.LIST_TOVAR t ON t.%I = a.k
             WHERE a.action = 'update'
            UNION ALL
            SELECT a.row_no, a.new_id FROM pg_temp.product_import_apply a WHERE a.action = 'insert'$q$, key_source);
    END IF;

    -- known goods: only the flagged fields change
    EXECUTE format($q$UPDATE dbo.LIST_TOVAR t SET
            DISCRIPTION_TOVAT = CASE WHEN r.is_discription_tovat THEN r.discription_tovat ELSE t.DISCRIPTION_TOVAT END,
            CODE = CASE WHEN r.is_code THEN r.code ELSE t.CODE END,
            EXT_CODE = CASE WHEN r.is_ext_code THEN r.ext_code ELSE t.EXT_CODE END,
            ID_LIST_TOVAR_GROUPS = CASE WHEN r.is_group_name THEN g.id ELSE t.ID_LIST_TOVAR_GROUPS END,
            PRICE_TOVAR = CASE WHEN r.is_price_tovar THEN r.price_tovar ELSE t.PRICE_TOVAR END,
            SS_PRICE_TOVAR = CASE WHEN r.is_ss_price_tovar THEN r.ss_price_tovar ELSE t.SS_PRICE_TOVAR END,
            ED_IZM_TOVAR = CASE WHEN r.is_ed_izm_tovar THEN r.ed_izm_tovar ELSE t.ED_IZM_TOVAR END,
            UNITID = CASE WHEN r.is_ed_izm_tovar THEN a.unit_id ELSE t.UNITID END,
            PRIM_TOVAR = CASE WHEN r.is_prim_tovar THEN r.prim_tovar ELSE t.PRIM_TOVAR END,
            PART_NUMBER = CASE WHEN r.is_part_number THEN r.part_number ELSE t.PART_NUMBER END,
            NDS = CASE WHEN r.is_nds THEN r.nds ELSE t.NDS END,
            MIN_PRICE = CASE WHEN r.is_min_price THEN r.min_price ELSE t.MIN_PRICE END,
            OST_TOVAR = CASE WHEN r.is_ost_tovar THEN r.ost_tovar ELSE t.OST_TOVAR END,
            ID_BARCODE_TYPE = CASE WHEN r.is_barcode_type THEN a.barcode_type_id ELSE t.ID_BARCODE_TYPE END,
            BARCODE = CASE WHEN r.is_barcode THEN r.barcode ELSE t.BARCODE END,
            WEIGHT = CASE WHEN r.is_weight THEN r.weight ELSE t.WEIGHT END,
            ID_MEASURE_WEIGHT = CASE WHEN r.is_measure_weight THEN a.weight_unit_id ELSE t.ID_MEASURE_WEIGHT END,
            VOLUME = CASE WHEN r.is_volume THEN r.volume ELSE t.VOLUME END,
            ID_MEASURE_VOLUME = CASE WHEN r.is_measure_volume THEN a.volume_unit_id ELSE t.ID_MEASURE_VOLUME END,
            IS_SALE_EMBARGO = CASE WHEN r.is_sale_embargo THEN a.embargo ELSE t.IS_SALE_EMBARGO END,
            MIN_QNT = CASE WHEN r.is_min_qnt THEN r.min_qnt ELSE t.MIN_QNT END,
            ID_GOOD_TYPE = CASE WHEN r.is_good_type THEN a.good_type_id ELSE t.ID_GOOD_TYPE END
          FROM pg_temp.product_import_apply a
          JOIN pg_temp.%2$I r ON r.row_no = a.row_no
          LEFT JOIN pg_temp.product_import_groups g ON g.name = btrim(r.group_name)::citext
         WHERE a.action = 'update' AND t.%1$I = a.k$q$, key_source, SRC);

    -- custom-field values of the rows applied
    FOR f IN SELECT x.slot, x.name, x.col, x.type FROM pg_temp.product_import_fields x ORDER BY 1, 2 LOOP
        EXECUTE format('UPDATE dbo.LIST_TOVAR t SET %I = nullif(r.add_field%s_value, '''')::%s '
                       'FROM pg_temp.%I r JOIN pg_temp.product_import_targets x ON x.row_no = r.row_no '
                       'WHERE t.ID_TOVAR = x.id AND r.add_field%s_name = $1',
                       f.col, f.slot, f.type, SRC, f.slot) USING f.name;
    END LOOP;
    DROP TABLE IF EXISTS pg_temp.product_import_targets;
    DROP TABLE pg_temp.product_import_apply;
END
$$;

-- The bulk path: the rows the caller staged in pg_temp.PRODUCT_IMPORT_ROWS (a table of
-- dbo.PRODUCT_IMPORT_ROW made for its session) from FIRST_ROW to LAST_ROW. The caller's
-- transaction keeps them, or drops them all.
CREATE FUNCTION dbo.APPLY_PRODUCT_IMPORT(FOUND_BY integer, DO_UPDATE boolean, FIRST_ROW integer, LAST_ROW integer)
RETURNS TABLE (ROW_NO integer, ERROR_TEXT text)
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    PERFORM dbo.REQUIRE_IMPORT_RIGHT();
    RETURN QUERY SELECT a.ROW_NO, a.ERROR_TEXT
                   FROM dbo.APPLY_PRODUCT_ROWS('product_import_rows', FOUND_BY, CASE WHEN DO_UPDATE THEN 2 ELSE 1 END,
                                               FIRST_ROW, LAST_ROW) a;
END
$$;

-- One row through the same work; a refusal raises.
CREATE FUNCTION dbo.APPLY_PRODUCT_ONE(R dbo.PRODUCT_IMPORT_ROW, MODE integer)
RETURNS void
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
SET client_min_messages = warning
AS $$
DECLARE
    refusal text;
BEGIN
    PERFORM dbo.REQUIRE_IMPORT_RIGHT();
    DROP TABLE IF EXISTS pg_temp.product_import_one;
    CREATE TEMPORARY TABLE product_import_one OF dbo.PRODUCT_IMPORT_ROW ON COMMIT DROP;
    R.ROW_NO := 1;
    INSERT INTO pg_temp.product_import_one SELECT R.*;
    SELECT a.ERROR_TEXT INTO refusal
      FROM dbo.APPLY_PRODUCT_ROWS('product_import_one', coalesce(R.FOUND_BY, 1), MODE, 1, 1) a LIMIT 1;
    DROP TABLE pg_temp.product_import_one;
    IF refusal IS NOT NULL THEN
        RAISE EXCEPTION '%', refusal;
    END IF;
END
$$;

CREATE FUNCTION dbo.INSERT_PRODUCTS_FROM_EXCEL(
    DISCRIPTION_TOVAT text DEFAULT NULL, CODE text DEFAULT NULL, EXT_CODE text DEFAULT NULL, GROUP_NAME text DEFAULT NULL, PRICE_TOVAR numeric DEFAULT NULL, SS_PRICE_TOVAR numeric DEFAULT NULL,
    ED_IZM_TOVAR text DEFAULT NULL, PRIM_TOVAR text DEFAULT NULL, DATE_ACTUAL timestamp DEFAULT NULL, PART_NUMBER text DEFAULT NULL, NDS numeric DEFAULT NULL, MIN_PRICE numeric DEFAULT NULL,
    OST_TOVAR numeric DEFAULT NULL, BARCODE_TYPE text DEFAULT NULL, BARCODE text DEFAULT NULL, WEIGHT numeric DEFAULT NULL, MEASURE_WEIGHT text DEFAULT NULL, VOLUME numeric DEFAULT NULL,
    MEASURE_VOLUME text DEFAULT NULL, SALE_EMBARGO text DEFAULT NULL, MIN_QNT numeric DEFAULT NULL, GOOD_TYPE text DEFAULT NULL,
    ADD_FIELD1_NAME text DEFAULT NULL, ADD_FIELD1_VALUE text DEFAULT NULL, ADD_FIELD2_NAME text DEFAULT NULL, ADD_FIELD2_VALUE text DEFAULT NULL,
    ADD_FIELD3_NAME text DEFAULT NULL, ADD_FIELD3_VALUE text DEFAULT NULL, ADD_FIELD4_NAME text DEFAULT NULL, ADD_FIELD4_VALUE text DEFAULT NULL,
    ADD_FIELD5_NAME text DEFAULT NULL, ADD_FIELD5_VALUE text DEFAULT NULL, ADD_FIELD6_NAME text DEFAULT NULL, ADD_FIELD6_VALUE text DEFAULT NULL,
    ADD_FIELD7_NAME text DEFAULT NULL, ADD_FIELD7_VALUE text DEFAULT NULL, ADD_FIELD8_NAME text DEFAULT NULL, ADD_FIELD8_VALUE text DEFAULT NULL,
    ADD_FIELD9_NAME text DEFAULT NULL, ADD_FIELD9_VALUE text DEFAULT NULL, ADD_FIELD10_NAME text DEFAULT NULL, ADD_FIELD10_VALUE text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    PERFORM dbo.APPLY_PRODUCT_ONE(ROW(1,
        DISCRIPTION_TOVAT, true, CODE, true, EXT_CODE, true, GROUP_NAME, true, PRICE_TOVAR, true,
        SS_PRICE_TOVAR, true, ED_IZM_TOVAR, true, PRIM_TOVAR, true, DATE_ACTUAL, true, PART_NUMBER, true,
        NDS, true, MIN_PRICE, true, OST_TOVAR, true, BARCODE_TYPE, true, BARCODE, true, WEIGHT, true,
        MEASURE_WEIGHT, true, VOLUME, true, MEASURE_VOLUME, true, SALE_EMBARGO, true, MIN_QNT, true, GOOD_TYPE, true,
        1,
        ADD_FIELD1_NAME, ADD_FIELD1_VALUE, ADD_FIELD2_NAME, ADD_FIELD2_VALUE, ADD_FIELD3_NAME, ADD_FIELD3_VALUE,
        ADD_FIELD4_NAME, ADD_FIELD4_VALUE, ADD_FIELD5_NAME, ADD_FIELD5_VALUE, ADD_FIELD6_NAME, ADD_FIELD6_VALUE,
        ADD_FIELD7_NAME, ADD_FIELD7_VALUE, ADD_FIELD8_NAME, ADD_FIELD8_VALUE, ADD_FIELD9_NAME, ADD_FIELD9_VALUE,
        ADD_FIELD10_NAME, ADD_FIELD10_VALUE)::dbo.PRODUCT_IMPORT_ROW, 0);
    RETURN 0;
END
$$;

-- IS_PRIM_TOVAR comes as text ('True' / 'False'), the other flags as booleans.
CREATE FUNCTION dbo.UPDATE_PRODUCTS_FROM_EXCEL(
    DISCRIPTION_TOVAT text DEFAULT NULL, IS_DISCRIPTION_TOVAT boolean DEFAULT NULL, CODE text DEFAULT NULL, IS_CODE boolean DEFAULT NULL, EXT_CODE text DEFAULT NULL,
    IS_EXT_CODE boolean DEFAULT NULL, GROUP_NAME text DEFAULT NULL, IS_GROUP_NAME boolean DEFAULT NULL, PRICE_TOVAR numeric DEFAULT NULL, IS_PRICE_TOVAR boolean DEFAULT NULL,
    SS_PRICE_TOVAR numeric DEFAULT NULL, IS_SS_PRICE_TOVAR boolean DEFAULT NULL, ED_IZM_TOVAR text DEFAULT NULL, IS_ED_IZM_TOVAR boolean DEFAULT NULL, PRIM_TOVAR text DEFAULT NULL,
    IS_PRIM_TOVAR text DEFAULT NULL, DATE_ACTUAL timestamp DEFAULT NULL, IS_DATE_ACTUAL boolean DEFAULT NULL, PART_NUMBER text DEFAULT NULL, IS_PART_NUMBER boolean DEFAULT NULL,
    NDS numeric DEFAULT NULL, IS_NDS boolean DEFAULT NULL, MIN_PRICE numeric DEFAULT NULL, IS_MIN_PRICE boolean DEFAULT NULL, OST_TOVAR numeric DEFAULT NULL, IS_OST_TOVAR boolean DEFAULT NULL,
    BARCODE_TYPE text DEFAULT NULL, IS_BARCODE_TYPE boolean DEFAULT NULL, BARCODE text DEFAULT NULL, IS_BARCODE boolean DEFAULT NULL, WEIGHT numeric DEFAULT NULL, IS_WEIGHT boolean DEFAULT NULL,
    MEASURE_WEIGHT text DEFAULT NULL, IS_MEASURE_WEIGHT boolean DEFAULT NULL, VOLUME numeric DEFAULT NULL, IS_VOLUME boolean DEFAULT NULL, MEASURE_VOLUME text DEFAULT NULL,
    IS_MEASURE_VOLUME boolean DEFAULT NULL, SALE_EMBARGO text DEFAULT NULL, IS_SALE_EMBARGO boolean DEFAULT NULL, MIN_QNT numeric DEFAULT NULL, IS_MIN_QNT boolean DEFAULT NULL,
    GOOD_TYPE text DEFAULT NULL, IS_GOOD_TYPE boolean DEFAULT NULL, FOUND_BY integer DEFAULT NULL,
    ADD_FIELD1_NAME text DEFAULT NULL, ADD_FIELD1_VALUE text DEFAULT NULL, ADD_FIELD2_NAME text DEFAULT NULL, ADD_FIELD2_VALUE text DEFAULT NULL,
    ADD_FIELD3_NAME text DEFAULT NULL, ADD_FIELD3_VALUE text DEFAULT NULL, ADD_FIELD4_NAME text DEFAULT NULL, ADD_FIELD4_VALUE text DEFAULT NULL,
    ADD_FIELD5_NAME text DEFAULT NULL, ADD_FIELD5_VALUE text DEFAULT NULL, ADD_FIELD6_NAME text DEFAULT NULL, ADD_FIELD6_VALUE text DEFAULT NULL,
    ADD_FIELD7_NAME text DEFAULT NULL, ADD_FIELD7_VALUE text DEFAULT NULL, ADD_FIELD8_NAME text DEFAULT NULL, ADD_FIELD8_VALUE text DEFAULT NULL,
    ADD_FIELD9_NAME text DEFAULT NULL, ADD_FIELD9_VALUE text DEFAULT NULL, ADD_FIELD10_NAME text DEFAULT NULL, ADD_FIELD10_VALUE text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    PERFORM dbo.APPLY_PRODUCT_ONE(ROW(1,
        DISCRIPTION_TOVAT, coalesce(IS_DISCRIPTION_TOVAT, false), CODE, coalesce(IS_CODE, false),
        EXT_CODE, coalesce(IS_EXT_CODE, false), GROUP_NAME, coalesce(IS_GROUP_NAME, false),
        PRICE_TOVAR, coalesce(IS_PRICE_TOVAR, false), SS_PRICE_TOVAR, coalesce(IS_SS_PRICE_TOVAR, false),
        ED_IZM_TOVAR, coalesce(IS_ED_IZM_TOVAR, false), PRIM_TOVAR,
        coalesce(lower(btrim(IS_PRIM_TOVAR)) IN ('true', '1', '-1'), false),
        DATE_ACTUAL, coalesce(IS_DATE_ACTUAL, false), PART_NUMBER, coalesce(IS_PART_NUMBER, false),
        NDS, coalesce(IS_NDS, false), MIN_PRICE, coalesce(IS_MIN_PRICE, false), OST_TOVAR, coalesce(IS_OST_TOVAR, false),
        BARCODE_TYPE, coalesce(IS_BARCODE_TYPE, false), BARCODE, coalesce(IS_BARCODE, false),
        WEIGHT, coalesce(IS_WEIGHT, false), MEASURE_WEIGHT, coalesce(IS_MEASURE_WEIGHT, false),
        VOLUME, coalesce(IS_VOLUME, false), MEASURE_VOLUME, coalesce(IS_MEASURE_VOLUME, false),
        SALE_EMBARGO, coalesce(IS_SALE_EMBARGO, false), MIN_QNT, coalesce(IS_MIN_QNT, false),
        GOOD_TYPE, coalesce(IS_GOOD_TYPE, false),
        FOUND_BY,
        ADD_FIELD1_NAME, ADD_FIELD1_VALUE, ADD_FIELD2_NAME, ADD_FIELD2_VALUE, ADD_FIELD3_NAME, ADD_FIELD3_VALUE,
        ADD_FIELD4_NAME, ADD_FIELD4_VALUE, ADD_FIELD5_NAME, ADD_FIELD5_VALUE, ADD_FIELD6_NAME, ADD_FIELD6_VALUE,
        ADD_FIELD7_NAME, ADD_FIELD7_VALUE, ADD_FIELD8_NAME, ADD_FIELD8_VALUE, ADD_FIELD9_NAME, ADD_FIELD9_VALUE,
        ADD_FIELD10_NAME, ADD_FIELD10_VALUE)::dbo.PRODUCT_IMPORT_ROW, 3);
    RETURN 0;
END
$$;
