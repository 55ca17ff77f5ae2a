-- The counterparty import: one row of a workbook becomes a counterparty with its
-- contact persons, phones, e-mails, addresses, requisites and custom-field values.
--
-- Contract of both procedures and of the bulk path (the same rules, one row at a time,
-- in sheet order, so that a later row of a file finds an earlier one as its duplicate):
--   YUR_FIZ   1 legal entity (NAME is the name), 2 private person (surname, first name
--             and patronymic make the name); anything else counts as 1
--   DUP       0 add even when a duplicate exists; 1 leave an existing duplicate alone;
--             2 update the existing duplicate: its columns take the row's non-empty
--             values, phones, e-mails, contact persons and addresses it lacks are added,
--             its default requisites row takes the row's requisites (one is added when
--             it has none)
--   duplicate INSERT_DATA_FROM_EXCEL: a live counterparty of the same name (letter case
--             aside); INSERT_DATA_FROM_EXCEL_BY_PHONE_CHECK: a live counterparty with a
--             phone of the same digits as one of the row's phones
--   persons   CONTACT_MAN_NAME_<n> with its position, note, TELEPHONE<n> and EMAIL<n>;
--             a phone or e-mail without a person belongs to the counterparty
--   addresses ADD_ADDRESS_COMPANY_<n> with its note and type ID_TIP_ADDRESS_<n> (0 none)
--   custom    ADD_FIELD<n>_NAME names a live, enabled, non-image custom field of the
--             counterparties (SETTING_ADD_FIELDS_MODULE, module 1) whose column exists;
--             any other name is refused; the value is cast to the column's type
--   widths    a text longer than its parameter's width is refused, never cut
-- A refused row raises an error that names the reason; nothing of it is stored.

-- Equality on the name: the duplicate check by name.
CREATE INDEX IF NOT EXISTS COMPANY_NAME_EQUAL ON dbo.COMPANY (COMPANY_NAME);

-- One row of an import, the parameters of the procedures in their order, behind the
-- number of its sheet row.
CREATE TYPE dbo.COUNTERPARTY_IMPORT_ROW AS (
    ROW_NO integer,
    ID_MANAGER                 integer,
    NAME                       text,
    ADRES                      text,
    CITY                       text,
    ROD_DEYATEL                text,
    ID_VID_COMPANY             integer,
    URL_COMPANY                text,
    DOP_INF                    text,
    ID_LIST_STATUS_COMPANY     integer,
    ID_CATEGORY                integer,
    INFORM_IN_COMPANY          text,
    YUR_FIZ                    integer,
    COUNTRY_COMPANY            text,
    FORM_SOBST_COMPANY         text,
    FAM_FIZ                    text,
    NAME_FIZ                   text,
    OTCH_FIZ                   text,
    FAM_LAT_FIZ                text,
    NAME_LAT_FIZ               text,
    MESTO_RABOT_FIZ            text,
    DOLGNOST_RABOT_FIZ         text,
    ADDRESS_RABOT_FIZ          text,
    TELEPHONE1                 text,
    TELEPHONE2                 text,
    TELEPHONE3                 text,
    TELEPHONE4                 text,
    TELEPHONE5                 text,
    EMAIL1                     text,
    EMAIL2                     text,
    EMAIL3                     text,
    EMAIL4                     text,
    EMAIL5                     text,
    CONTACT_MAN_NAME_1         text,
    DISCRIPTION_CONTACT_MAN_1  text,
    DISCRIPTION_CONTACT_MAN2_1 text,
    CONTACT_MAN_NAME_2         text,
    DISCRIPTION_CONTACT_MAN_2  text,
    DISCRIPTION_CONTACT_MAN2_2 text,
    CONTACT_MAN_NAME_3         text,
    DISCRIPTION_CONTACT_MAN_3  text,
    DISCRIPTION_CONTACT_MAN2_3 text,
    CONTACT_MAN_NAME_4         text,
    DISCRIPTION_CONTACT_MAN_4  text,
    DISCRIPTION_CONTACT_MAN2_4 text,
    CONTACT_MAN_NAME_5         text,
    DISCRIPTION_CONTACT_MAN_5  text,
    DISCRIPTION_CONTACT_MAN2_5 text,
    ADD_FIELD1_NAME            text,
    ADD_FIELD1_VALUE           text,
    ADD_FIELD2_NAME            text,
    ADD_FIELD2_VALUE           text,
    ADD_FIELD3_NAME            text,
    ADD_FIELD3_VALUE           text,
    ADD_FIELD4_NAME            text,
    ADD_FIELD4_VALUE           text,
    ADD_FIELD5_NAME            text,
    ADD_FIELD5_VALUE           text,
    ADD_FIELD6_NAME            text,
    ADD_FIELD6_VALUE           text,
    ADD_FIELD7_NAME            text,
    ADD_FIELD7_VALUE           text,
    ADD_FIELD8_NAME            text,
    ADD_FIELD8_VALUE           text,
    ADD_FIELD9_NAME            text,
    ADD_FIELD9_VALUE           text,
    ADD_FIELD10_NAME           text,
    ADD_FIELD10_VALUE          text,
    DUP                        integer,
    ID_TIP_ADDRESS_1           integer,
    ID_TIP_ADDRESS_2           integer,
    ID_TIP_ADDRESS_3           integer,
    ID_TIP_ADDRESS_4           integer,
    ID_TIP_ADDRESS_5           integer,
    ADD_ADDRESS_COMPANY_1      text,
    ADD_ADDRESS_COMPANY_2      text,
    ADD_ADDRESS_COMPANY_3      text,
    ADD_ADDRESS_COMPANY_4      text,
    ADD_ADDRESS_COMPANY_5      text,
    PRIM_ADDRESS_COMPANY_1     text,
    PRIM_ADDRESS_COMPANY_2     text,
    PRIM_ADDRESS_COMPANY_3     text,
    PRIM_ADDRESS_COMPANY_4     text,
    PRIM_ADDRESS_COMPANY_5     text,
    FIO_REQUIS_FIZ             text,
    ADDRES_PROPIS              text,
    INN_REQUIS_FIZ             text,
    RS_REQUIS_FIZ              text,
    KS_REQUIS_FIZ              text,
    BANK_NAME_REQUIS_FIZ       text,
    BIK_BANK                   text,
    PASPORT_NUMBER             text,
    PASPORT_VIDAN_KEM          text,
    GOROD_BANKA_FIZ            text,
    ADRES_BANK_FIZ             text,
    Seria_pasp_FIZ             text,
    KPP                        text,
    INN_BANKA_FIZ              text,
    GRAJDAN_FIZ                text,
    KOD_PODRAZDELEN_FIZ        text,
    FULL_NAME                  text,
    KR_NAME                    text,
    ADRES_YUR                  text,
    ADRES_FACT                 text,
    POCHT_ADR                  text,
    INN                        text,
    KPP2                       text,
    BANK_NAME                  text,
    RS                         text,
    KS                         text,
    BIK                        text,
    GOROD_BANKA                text,
    ADRES_BANK                 text,
    INN_BANKA                  text,
    DIR_NAME                   text,
    DIR_STATUS                 text,
    OKPO                       text,
    OGRN_CLIENT                text,
    DATA_KEM_OGRN              text,
    OKONH                      text,
    OKATO                      text,
    OKVED                      text,
    REGION                     text,
    PASPORT_VIDAN_DATA         timestamp,
    DATE_HAPY                  timestamp
);

-- Raises unless the connection works for the owner or for a logged-in user whose
-- rights group holds USE_IMPORT_FROM_EXCEL as it stands now.
CREATE FUNCTION dbo.REQUIRE_IMPORT_RIGHT()
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    caller integer;
BEGIN
    IF dbo.SESSION_IS_OWNER() THEN
        RETURN;
    END IF;
    caller := dbo.SESSION_MANAGER_ID();
    IF caller IS NULL THEN
        RAISE EXCEPTION 'Импорт не выполнен: загружать данные может только пользователь, вошедший в программу.'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF NOT dbo.MANAGER_HAS_GENERAL_RIGHT(caller, 'USE_IMPORT_FROM_EXCEL') THEN
        RAISE EXCEPTION 'Недостаточно прав: импорт данных из Excel Вам не разрешён.'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
END
$$;

-- A worker connection of the program serves the same user as the connection that
-- logged in: the logged-in connection takes a one-time key (valid for a minute) and the
-- worker hands it in. The keys are the owner's alone.
CREATE TABLE dbo.SESSION_HANDOVER (
    HANDOVER_KEY text PRIMARY KEY,
    ID_MANAGER   integer NOT NULL,
    VALID_UNTIL  timestamptz NOT NULL
);
REVOKE ALL ON dbo.SESSION_HANDOVER FROM tavrindesk_program;

CREATE FUNCTION dbo.ISSUE_SESSION_HANDOVER()
RETURNS text
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    caller integer := dbo.SESSION_MANAGER_ID();
    k text;
BEGIN
    IF caller IS NULL THEN
        RAISE EXCEPTION 'Эта связь с базой не принадлежит пользователю, вошедшему в программу.'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    DELETE FROM dbo.SESSION_HANDOVER h WHERE h.VALID_UNTIL < clock_timestamp();
    k := encode(public.gen_random_bytes(32), 'hex');
    INSERT INTO dbo.SESSION_HANDOVER VALUES (k, caller, clock_timestamp() + interval '1 minute');
    RETURN k;
END
$$;

CREATE FUNCTION dbo.TAKE_SESSION_HANDOVER(HANDOVER_KEY text)
RETURNS integer
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    u integer;
BEGIN
    DELETE FROM dbo.SESSION_HANDOVER h
     WHERE h.HANDOVER_KEY = TAKE_SESSION_HANDOVER.HANDOVER_KEY AND h.VALID_UNTIL >= clock_timestamp()
    RETURNING h.ID_MANAGER INTO u;
    IF u IS NULL OR NOT EXISTS (SELECT FROM dbo.MANAGERS m WHERE m.ID_MANAGER = u AND m.ENABLED::text = 'True') THEN
        RAISE EXCEPTION 'Ключ связи с базой неверен или устарел.' USING ERRCODE = 'insufficient_privilege';
    END IF;
    PERFORM dbo.BIND_SESSION_MANAGER(u);
    RETURN u;
END
$$;

-- One row of an import (the contract above); returns the counterparty it added,
-- updated or left alone.
CREATE FUNCTION dbo.IMPORT_COUNTERPARTY_ROW(BY_PHONE boolean, r dbo.COUNTERPARTY_IMPORT_ROW)
RETURNS integer
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    kind integer := CASE WHEN r.YUR_FIZ = 2 THEN 2 ELSE 1 END;
    the_name text;
    found_id integer;
    new_id integer;
    person_ids integer[] := ARRAY[NULL, NULL, NULL, NULL, NULL]::integer[];
    person_id integer;
    phones text[] := ARRAY[r.TELEPHONE1, r.TELEPHONE2, r.TELEPHONE3, r.TELEPHONE4, r.TELEPHONE5];
    emails text[] := ARRAY[r.EMAIL1, r.EMAIL2, r.EMAIL3, r.EMAIL4, r.EMAIL5];
    persons text[] := ARRAY[r.CONTACT_MAN_NAME_1, r.CONTACT_MAN_NAME_2, r.CONTACT_MAN_NAME_3, r.CONTACT_MAN_NAME_4,
                            r.CONTACT_MAN_NAME_5];
    positions text[] := ARRAY[r.DISCRIPTION_CONTACT_MAN_1, r.DISCRIPTION_CONTACT_MAN_2, r.DISCRIPTION_CONTACT_MAN_3,
                              r.DISCRIPTION_CONTACT_MAN_4, r.DISCRIPTION_CONTACT_MAN_5];
    notes text[] := ARRAY[r.DISCRIPTION_CONTACT_MAN2_1, r.DISCRIPTION_CONTACT_MAN2_2, r.DISCRIPTION_CONTACT_MAN2_3,
                          r.DISCRIPTION_CONTACT_MAN2_4, r.DISCRIPTION_CONTACT_MAN2_5];
    addresses text[] := ARRAY[r.ADD_ADDRESS_COMPANY_1, r.ADD_ADDRESS_COMPANY_2, r.ADD_ADDRESS_COMPANY_3,
                              r.ADD_ADDRESS_COMPANY_4, r.ADD_ADDRESS_COMPANY_5];
    address_notes text[] := ARRAY[r.PRIM_ADDRESS_COMPANY_1, r.PRIM_ADDRESS_COMPANY_2, r.PRIM_ADDRESS_COMPANY_3,
                                  r.PRIM_ADDRESS_COMPANY_4, r.PRIM_ADDRESS_COMPANY_5];
    address_types integer[] := ARRAY[r.ID_TIP_ADDRESS_1, r.ID_TIP_ADDRESS_2, r.ID_TIP_ADDRESS_3, r.ID_TIP_ADDRESS_4,
                                     r.ID_TIP_ADDRESS_5];
    field_names text[] := ARRAY[r.ADD_FIELD1_NAME, r.ADD_FIELD2_NAME, r.ADD_FIELD3_NAME, r.ADD_FIELD4_NAME,
                                r.ADD_FIELD5_NAME, r.ADD_FIELD6_NAME, r.ADD_FIELD7_NAME, r.ADD_FIELD8_NAME,
                                r.ADD_FIELD9_NAME, r.ADD_FIELD10_NAME];
    field_values text[] := ARRAY[r.ADD_FIELD1_VALUE, r.ADD_FIELD2_VALUE, r.ADD_FIELD3_VALUE, r.ADD_FIELD4_VALUE,
                                 r.ADD_FIELD5_VALUE, r.ADD_FIELD6_VALUE, r.ADD_FIELD7_VALUE, r.ADD_FIELD8_VALUE,
                                 r.ADD_FIELD9_VALUE, r.ADD_FIELD10_VALUE];
    custom_sets text := '';
    custom_columns text := '';
    custom_values text := '';
    col record;
    digits text;
    creator text;
    i integer;
BEGIN
    -- texts longer than their parameter are refused, never cut

    IF char_length(r.NAME) > 200 THEN
        RAISE EXCEPTION 'Значение поля NAME длиннее 200 знаков (%).', char_length(r.NAME);
    END IF;
    IF char_length(r.ADRES) > 200 THEN
        RAISE EXCEPTION 'Значение поля ADRES длиннее 200 знаков (%).', char_length(r.ADRES);
    END IF;
    IF char_length(r.CITY) > 200 THEN
        RAISE EXCEPTION 'Значение поля CITY длиннее 200 знаков (%).', char_length(r.CITY);
    END IF;
    IF char_length(r.ROD_DEYATEL) > 200 THEN
        RAISE EXCEPTION 'Значение поля ROD_DEYATEL длиннее 200 знаков (%).', char_length(r.ROD_DEYATEL);
    END IF;
    IF char_length(r.URL_COMPANY) > 150 THEN
        RAISE EXCEPTION 'Значение поля URL_COMPANY длиннее 150 знаков (%).', char_length(r.URL_COMPANY);
    END IF;
    IF char_length(r.DOP_INF) > 1000 THEN
        RAISE EXCEPTION 'Значение поля DOP_INF длиннее 1000 знаков (%).', char_length(r.DOP_INF);
    END IF;
    IF char_length(r.INFORM_IN_COMPANY) > 200 THEN
        RAISE EXCEPTION 'Значение поля INFORM_IN_COMPANY длиннее 200 знаков (%).', char_length(r.INFORM_IN_COMPANY);
    END IF;
    IF char_length(r.COUNTRY_COMPANY) > 100 THEN
        RAISE EXCEPTION 'Значение поля COUNTRY_COMPANY длиннее 100 знаков (%).', char_length(r.COUNTRY_COMPANY);
    END IF;
    IF char_length(r.FORM_SOBST_COMPANY) > 100 THEN
        RAISE EXCEPTION 'Значение поля FORM_SOBST_COMPANY длиннее 100 знаков (%).', char_length(r.FORM_SOBST_COMPANY);
    END IF;
    IF char_length(r.FAM_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля FAM_FIZ длиннее 50 знаков (%).', char_length(r.FAM_FIZ);
    END IF;
    IF char_length(r.NAME_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля NAME_FIZ длиннее 50 знаков (%).', char_length(r.NAME_FIZ);
    END IF;
    IF char_length(r.OTCH_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля OTCH_FIZ длиннее 50 знаков (%).', char_length(r.OTCH_FIZ);
    END IF;
    IF char_length(r.FAM_LAT_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля FAM_LAT_FIZ длиннее 50 знаков (%).', char_length(r.FAM_LAT_FIZ);
    END IF;
    IF char_length(r.NAME_LAT_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля NAME_LAT_FIZ длиннее 50 знаков (%).', char_length(r.NAME_LAT_FIZ);
    END IF;
    IF char_length(r.MESTO_RABOT_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля MESTO_RABOT_FIZ длиннее 50 знаков (%).', char_length(r.MESTO_RABOT_FIZ);
    END IF;
    IF char_length(r.DOLGNOST_RABOT_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля DOLGNOST_RABOT_FIZ длиннее 50 знаков (%).', char_length(r.DOLGNOST_RABOT_FIZ);
    END IF;
    IF char_length(r.ADDRESS_RABOT_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля ADDRESS_RABOT_FIZ длиннее 50 знаков (%).', char_length(r.ADDRESS_RABOT_FIZ);
    END IF;
    IF char_length(r.TELEPHONE1) > 50 THEN
        RAISE EXCEPTION 'Значение поля TELEPHONE1 длиннее 50 знаков (%).', char_length(r.TELEPHONE1);
    END IF;
    IF char_length(r.TELEPHONE2) > 50 THEN
        RAISE EXCEPTION 'Значение поля TELEPHONE2 длиннее 50 знаков (%).', char_length(r.TELEPHONE2);
    END IF;
    IF char_length(r.TELEPHONE3) > 50 THEN
        RAISE EXCEPTION 'Значение поля TELEPHONE3 длиннее 50 знаков (%).', char_length(r.TELEPHONE3);
    END IF;
    IF char_length(r.TELEPHONE4) > 50 THEN
        RAISE EXCEPTION 'Значение поля TELEPHONE4 длиннее 50 знаков (%).', char_length(r.TELEPHONE4);
    END IF;
    IF char_length(r.TELEPHONE5) > 50 THEN
        RAISE EXCEPTION 'Значение поля TELEPHONE5 длиннее 50 знаков (%).', char_length(r.TELEPHONE5);
    END IF;
    IF char_length(r.EMAIL1) > 50 THEN
        RAISE EXCEPTION 'Значение поля EMAIL1 длиннее 50 знаков (%).', char_length(r.EMAIL1);
    END IF;
    IF char_length(r.EMAIL2) > 50 THEN
        RAISE EXCEPTION 'Значение поля EMAIL2 длиннее 50 знаков (%).', char_length(r.EMAIL2);
    END IF;
    IF char_length(r.EMAIL3) > 50 THEN
        RAISE EXCEPTION 'Значение поля EMAIL3 длиннее 50 знаков (%).', char_length(r.EMAIL3);
    END IF;
    IF char_length(r.EMAIL4) > 50 THEN
        RAISE EXCEPTION 'Значение поля EMAIL4 длиннее 50 знаков (%).', char_length(r.EMAIL4);
    END IF;
    IF char_length(r.EMAIL5) > 50 THEN
        RAISE EXCEPTION 'Значение поля EMAIL5 длиннее 50 знаков (%).', char_length(r.EMAIL5);
    END IF;
    IF char_length(r.CONTACT_MAN_NAME_1) > 200 THEN
        RAISE EXCEPTION 'Значение поля CONTACT_MAN_NAME_1 длиннее 200 знаков (%).', char_length(r.CONTACT_MAN_NAME_1);
    END IF;
    IF char_length(r.DISCRIPTION_CONTACT_MAN_1) > 200 THEN
        RAISE EXCEPTION 'Значение поля DISCRIPTION_CONTACT_MAN_1 длиннее 200 знаков (%).', char_length(r.DISCRIPTION_CONTACT_MAN_1);
    END IF;
    IF char_length(r.DISCRIPTION_CONTACT_MAN2_1) > 200 THEN
        RAISE EXCEPTION 'Значение поля DISCRIPTION_CONTACT_MAN2_1 длиннее 200 знаков (%).', char_length(r.DISCRIPTION_CONTACT_MAN2_1);
    END IF;
    IF char_length(r.CONTACT_MAN_NAME_2) > 200 THEN
        RAISE EXCEPTION 'Значение поля CONTACT_MAN_NAME_2 длиннее 200 знаков (%).', char_length(r.CONTACT_MAN_NAME_2);
    END IF;
    IF char_length(r.DISCRIPTION_CONTACT_MAN_2) > 200 THEN
        RAISE EXCEPTION 'Значение поля DISCRIPTION_CONTACT_MAN_2 длиннее 200 знаков (%).', char_length(r.DISCRIPTION_CONTACT_MAN_2);
    END IF;
    IF char_length(r.DISCRIPTION_CONTACT_MAN2_2) > 200 THEN
        RAISE EXCEPTION 'Значение поля DISCRIPTION_CONTACT_MAN2_2 длиннее 200 знаков (%).', char_length(r.DISCRIPTION_CONTACT_MAN2_2);
    END IF;
    IF char_length(r.CONTACT_MAN_NAME_3) > 200 THEN
        RAISE EXCEPTION 'Значение поля CONTACT_MAN_NAME_3 длиннее 200 знаков (%).', char_length(r.CONTACT_MAN_NAME_3);
    END IF;
    IF char_length(r.DISCRIPTION_CONTACT_MAN_3) > 200 THEN
        RAISE EXCEPTION 'Значение поля DISCRIPTION_CONTACT_MAN_3 длиннее 200 знаков (%).', char_length(r.DISCRIPTION_CONTACT_MAN_3);
    END IF;
    IF char_length(r.DISCRIPTION_CONTACT_MAN2_3) > 200 THEN
        RAISE EXCEPTION 'Значение поля DISCRIPTION_CONTACT_MAN2_3 длиннее 200 знаков (%).', char_length(r.DISCRIPTION_CONTACT_MAN2_3);
    END IF;
    IF char_length(r.CONTACT_MAN_NAME_4) > 200 THEN
        RAISE EXCEPTION 'Значение поля CONTACT_MAN_NAME_4 длиннее 200 знаков (%).', char_length(r.CONTACT_MAN_NAME_4);
    END IF;
    IF char_length(r.DISCRIPTION_CONTACT_MAN_4) > 200 THEN
        RAISE EXCEPTION 'Значение поля DISCRIPTION_CONTACT_MAN_4 длиннее 200 знаков (%).', char_length(r.DISCRIPTION_CONTACT_MAN_4);
    END IF;
    IF char_length(r.DISCRIPTION_CONTACT_MAN2_4) > 200 THEN
        RAISE EXCEPTION 'Значение поля DISCRIPTION_CONTACT_MAN2_4 длиннее 200 знаков (%).', char_length(r.DISCRIPTION_CONTACT_MAN2_4);
    END IF;
    IF char_length(r.CONTACT_MAN_NAME_5) > 200 THEN
        RAISE EXCEPTION 'Значение поля CONTACT_MAN_NAME_5 длиннее 200 знаков (%).', char_length(r.CONTACT_MAN_NAME_5);
    END IF;
    IF char_length(r.DISCRIPTION_CONTACT_MAN_5) > 200 THEN
        RAISE EXCEPTION 'Значение поля DISCRIPTION_CONTACT_MAN_5 длиннее 200 знаков (%).', char_length(r.DISCRIPTION_CONTACT_MAN_5);
    END IF;
    IF char_length(r.DISCRIPTION_CONTACT_MAN2_5) > 200 THEN
        RAISE EXCEPTION 'Значение поля DISCRIPTION_CONTACT_MAN2_5 длиннее 200 знаков (%).', char_length(r.DISCRIPTION_CONTACT_MAN2_5);
    END IF;
    IF char_length(r.ADD_FIELD1_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD1_NAME длиннее 255 знаков (%).', char_length(r.ADD_FIELD1_NAME);
    END IF;
    IF char_length(r.ADD_FIELD1_VALUE) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD1_VALUE длиннее 255 знаков (%).', char_length(r.ADD_FIELD1_VALUE);
    END IF;
    IF char_length(r.ADD_FIELD2_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD2_NAME длиннее 255 знаков (%).', char_length(r.ADD_FIELD2_NAME);
    END IF;
    IF char_length(r.ADD_FIELD2_VALUE) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD2_VALUE длиннее 255 знаков (%).', char_length(r.ADD_FIELD2_VALUE);
    END IF;
    IF char_length(r.ADD_FIELD3_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD3_NAME длиннее 255 знаков (%).', char_length(r.ADD_FIELD3_NAME);
    END IF;
    IF char_length(r.ADD_FIELD3_VALUE) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD3_VALUE длиннее 255 знаков (%).', char_length(r.ADD_FIELD3_VALUE);
    END IF;
    IF char_length(r.ADD_FIELD4_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD4_NAME длиннее 255 знаков (%).', char_length(r.ADD_FIELD4_NAME);
    END IF;
    IF char_length(r.ADD_FIELD4_VALUE) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD4_VALUE длиннее 255 знаков (%).', char_length(r.ADD_FIELD4_VALUE);
    END IF;
    IF char_length(r.ADD_FIELD5_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD5_NAME длиннее 255 знаков (%).', char_length(r.ADD_FIELD5_NAME);
    END IF;
    IF char_length(r.ADD_FIELD5_VALUE) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD5_VALUE длиннее 255 знаков (%).', char_length(r.ADD_FIELD5_VALUE);
    END IF;
    IF char_length(r.ADD_FIELD6_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD6_NAME длиннее 255 знаков (%).', char_length(r.ADD_FIELD6_NAME);
    END IF;
    IF char_length(r.ADD_FIELD6_VALUE) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD6_VALUE длиннее 255 знаков (%).', char_length(r.ADD_FIELD6_VALUE);
    END IF;
    IF char_length(r.ADD_FIELD7_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD7_NAME длиннее 255 знаков (%).', char_length(r.ADD_FIELD7_NAME);
    END IF;
    IF char_length(r.ADD_FIELD7_VALUE) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD7_VALUE длиннее 255 знаков (%).', char_length(r.ADD_FIELD7_VALUE);
    END IF;
    IF char_length(r.ADD_FIELD8_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD8_NAME длиннее 255 знаков (%).', char_length(r.ADD_FIELD8_NAME);
    END IF;
    IF char_length(r.ADD_FIELD8_VALUE) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD8_VALUE длиннее 255 знаков (%).', char_length(r.ADD_FIELD8_VALUE);
    END IF;
    IF char_length(r.ADD_FIELD9_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD9_NAME длиннее 255 знаков (%).', char_length(r.ADD_FIELD9_NAME);
    END IF;
    IF char_length(r.ADD_FIELD9_VALUE) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD9_VALUE длиннее 255 знаков (%).', char_length(r.ADD_FIELD9_VALUE);
    END IF;
    IF char_length(r.ADD_FIELD10_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD10_NAME длиннее 255 знаков (%).', char_length(r.ADD_FIELD10_NAME);
    END IF;
    IF char_length(r.ADD_FIELD10_VALUE) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_FIELD10_VALUE длиннее 255 знаков (%).', char_length(r.ADD_FIELD10_VALUE);
    END IF;
    IF char_length(r.ADD_ADDRESS_COMPANY_1) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_ADDRESS_COMPANY_1 длиннее 255 знаков (%).', char_length(r.ADD_ADDRESS_COMPANY_1);
    END IF;
    IF char_length(r.ADD_ADDRESS_COMPANY_2) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_ADDRESS_COMPANY_2 длиннее 255 знаков (%).', char_length(r.ADD_ADDRESS_COMPANY_2);
    END IF;
    IF char_length(r.ADD_ADDRESS_COMPANY_3) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_ADDRESS_COMPANY_3 длиннее 255 знаков (%).', char_length(r.ADD_ADDRESS_COMPANY_3);
    END IF;
    IF char_length(r.ADD_ADDRESS_COMPANY_4) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_ADDRESS_COMPANY_4 длиннее 255 знаков (%).', char_length(r.ADD_ADDRESS_COMPANY_4);
    END IF;
    IF char_length(r.ADD_ADDRESS_COMPANY_5) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADD_ADDRESS_COMPANY_5 длиннее 255 знаков (%).', char_length(r.ADD_ADDRESS_COMPANY_5);
    END IF;
    IF char_length(r.PRIM_ADDRESS_COMPANY_1) > 400 THEN
        RAISE EXCEPTION 'Значение поля PRIM_ADDRESS_COMPANY_1 длиннее 400 знаков (%).', char_length(r.PRIM_ADDRESS_COMPANY_1);
    END IF;
    IF char_length(r.PRIM_ADDRESS_COMPANY_2) > 400 THEN
        RAISE EXCEPTION 'Значение поля PRIM_ADDRESS_COMPANY_2 длиннее 400 знаков (%).', char_length(r.PRIM_ADDRESS_COMPANY_2);
    END IF;
    IF char_length(r.PRIM_ADDRESS_COMPANY_3) > 400 THEN
        RAISE EXCEPTION 'Значение поля PRIM_ADDRESS_COMPANY_3 длиннее 400 знаков (%).', char_length(r.PRIM_ADDRESS_COMPANY_3);
    END IF;
    IF char_length(r.PRIM_ADDRESS_COMPANY_4) > 400 THEN
        RAISE EXCEPTION 'Значение поля PRIM_ADDRESS_COMPANY_4 длиннее 400 знаков (%).', char_length(r.PRIM_ADDRESS_COMPANY_4);
    END IF;
    IF char_length(r.PRIM_ADDRESS_COMPANY_5) > 400 THEN
        RAISE EXCEPTION 'Значение поля PRIM_ADDRESS_COMPANY_5 длиннее 400 знаков (%).', char_length(r.PRIM_ADDRESS_COMPANY_5);
    END IF;
    IF char_length(r.FIO_REQUIS_FIZ) > 255 THEN
        RAISE EXCEPTION 'Значение поля FIO_REQUIS_FIZ длиннее 255 знаков (%).', char_length(r.FIO_REQUIS_FIZ);
    END IF;
    IF char_length(r.ADDRES_PROPIS) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADDRES_PROPIS длиннее 255 знаков (%).', char_length(r.ADDRES_PROPIS);
    END IF;
    IF char_length(r.INN_REQUIS_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля INN_REQUIS_FIZ длиннее 50 знаков (%).', char_length(r.INN_REQUIS_FIZ);
    END IF;
    IF char_length(r.RS_REQUIS_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля RS_REQUIS_FIZ длиннее 50 знаков (%).', char_length(r.RS_REQUIS_FIZ);
    END IF;
    IF char_length(r.KS_REQUIS_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля KS_REQUIS_FIZ длиннее 50 знаков (%).', char_length(r.KS_REQUIS_FIZ);
    END IF;
    IF char_length(r.BANK_NAME_REQUIS_FIZ) > 255 THEN
        RAISE EXCEPTION 'Значение поля BANK_NAME_REQUIS_FIZ длиннее 255 знаков (%).', char_length(r.BANK_NAME_REQUIS_FIZ);
    END IF;
    IF char_length(r.BIK_BANK) > 50 THEN
        RAISE EXCEPTION 'Значение поля BIK_BANK длиннее 50 знаков (%).', char_length(r.BIK_BANK);
    END IF;
    IF char_length(r.PASPORT_NUMBER) > 50 THEN
        RAISE EXCEPTION 'Значение поля PASPORT_NUMBER длиннее 50 знаков (%).', char_length(r.PASPORT_NUMBER);
    END IF;
    IF char_length(r.PASPORT_VIDAN_KEM) > 255 THEN
        RAISE EXCEPTION 'Значение поля PASPORT_VIDAN_KEM длиннее 255 знаков (%).', char_length(r.PASPORT_VIDAN_KEM);
    END IF;
    IF char_length(r.GOROD_BANKA_FIZ) > 200 THEN
        RAISE EXCEPTION 'Значение поля GOROD_BANKA_FIZ длиннее 200 знаков (%).', char_length(r.GOROD_BANKA_FIZ);
    END IF;
    IF char_length(r.ADRES_BANK_FIZ) > 200 THEN
        RAISE EXCEPTION 'Значение поля ADRES_BANK_FIZ длиннее 200 знаков (%).', char_length(r.ADRES_BANK_FIZ);
    END IF;
    IF char_length(r.Seria_pasp_FIZ) > 20 THEN
        RAISE EXCEPTION 'Значение поля Seria_pasp_FIZ длиннее 20 знаков (%).', char_length(r.Seria_pasp_FIZ);
    END IF;
    IF char_length(r.KPP) > 100 THEN
        RAISE EXCEPTION 'Значение поля KPP длиннее 100 знаков (%).', char_length(r.KPP);
    END IF;
    IF char_length(r.INN_BANKA_FIZ) > 50 THEN
        RAISE EXCEPTION 'Значение поля INN_BANKA_FIZ длиннее 50 знаков (%).', char_length(r.INN_BANKA_FIZ);
    END IF;
    IF char_length(r.GRAJDAN_FIZ) > 200 THEN
        RAISE EXCEPTION 'Значение поля GRAJDAN_FIZ длиннее 200 знаков (%).', char_length(r.GRAJDAN_FIZ);
    END IF;
    IF char_length(r.KOD_PODRAZDELEN_FIZ) > 20 THEN
        RAISE EXCEPTION 'Значение поля KOD_PODRAZDELEN_FIZ длиннее 20 знаков (%).', char_length(r.KOD_PODRAZDELEN_FIZ);
    END IF;
    IF char_length(r.FULL_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля FULL_NAME длиннее 255 знаков (%).', char_length(r.FULL_NAME);
    END IF;
    IF char_length(r.KR_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля KR_NAME длиннее 255 знаков (%).', char_length(r.KR_NAME);
    END IF;
    IF char_length(r.ADRES_YUR) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADRES_YUR длиннее 255 знаков (%).', char_length(r.ADRES_YUR);
    END IF;
    IF char_length(r.ADRES_FACT) > 255 THEN
        RAISE EXCEPTION 'Значение поля ADRES_FACT длиннее 255 знаков (%).', char_length(r.ADRES_FACT);
    END IF;
    IF char_length(r.POCHT_ADR) > 255 THEN
        RAISE EXCEPTION 'Значение поля POCHT_ADR длиннее 255 знаков (%).', char_length(r.POCHT_ADR);
    END IF;
    IF char_length(r.INN) > 20 THEN
        RAISE EXCEPTION 'Значение поля INN длиннее 20 знаков (%).', char_length(r.INN);
    END IF;
    IF char_length(r.KPP2) > 20 THEN
        RAISE EXCEPTION 'Значение поля KPP2 длиннее 20 знаков (%).', char_length(r.KPP2);
    END IF;
    IF char_length(r.BANK_NAME) > 255 THEN
        RAISE EXCEPTION 'Значение поля BANK_NAME длиннее 255 знаков (%).', char_length(r.BANK_NAME);
    END IF;
    IF char_length(r.RS) > 100 THEN
        RAISE EXCEPTION 'Значение поля RS длиннее 100 знаков (%).', char_length(r.RS);
    END IF;
    IF char_length(r.KS) > 100 THEN
        RAISE EXCEPTION 'Значение поля KS длиннее 100 знаков (%).', char_length(r.KS);
    END IF;
    IF char_length(r.BIK) > 100 THEN
        RAISE EXCEPTION 'Значение поля BIK длиннее 100 знаков (%).', char_length(r.BIK);
    END IF;
    IF char_length(r.GOROD_BANKA) > 200 THEN
        RAISE EXCEPTION 'Значение поля GOROD_BANKA длиннее 200 знаков (%).', char_length(r.GOROD_BANKA);
    END IF;
    IF char_length(r.ADRES_BANK) > 200 THEN
        RAISE EXCEPTION 'Значение поля ADRES_BANK длиннее 200 знаков (%).', char_length(r.ADRES_BANK);
    END IF;
    IF char_length(r.INN_BANKA) > 50 THEN
        RAISE EXCEPTION 'Значение поля INN_BANKA длиннее 50 знаков (%).', char_length(r.INN_BANKA);
    END IF;
    IF char_length(r.DIR_NAME) > 100 THEN
        RAISE EXCEPTION 'Значение поля DIR_NAME длиннее 100 знаков (%).', char_length(r.DIR_NAME);
    END IF;
    IF char_length(r.DIR_STATUS) > 100 THEN
        RAISE EXCEPTION 'Значение поля DIR_STATUS длиннее 100 знаков (%).', char_length(r.DIR_STATUS);
    END IF;
    IF char_length(r.OKPO) > 20 THEN
        RAISE EXCEPTION 'Значение поля OKPO длиннее 20 знаков (%).', char_length(r.OKPO);
    END IF;
    IF char_length(r.OGRN_CLIENT) > 20 THEN
        RAISE EXCEPTION 'Значение поля OGRN_CLIENT длиннее 20 знаков (%).', char_length(r.OGRN_CLIENT);
    END IF;
    IF char_length(r.DATA_KEM_OGRN) > 200 THEN
        RAISE EXCEPTION 'Значение поля DATA_KEM_OGRN длиннее 200 знаков (%).', char_length(r.DATA_KEM_OGRN);
    END IF;
    IF char_length(r.OKONH) > 20 THEN
        RAISE EXCEPTION 'Значение поля OKONH длиннее 20 знаков (%).', char_length(r.OKONH);
    END IF;
    IF char_length(r.OKATO) > 100 THEN
        RAISE EXCEPTION 'Значение поля OKATO длиннее 100 знаков (%).', char_length(r.OKATO);
    END IF;
    IF char_length(r.OKVED) > 100 THEN
        RAISE EXCEPTION 'Значение поля OKVED длиннее 100 знаков (%).', char_length(r.OKVED);
    END IF;
    IF char_length(r.REGION) > 255 THEN
        RAISE EXCEPTION 'Значение поля REGION длиннее 255 знаков (%).', char_length(r.REGION);
    END IF;

    -- custom fields: only live, enabled, non-image fields of the counterparties whose
    -- column exists; the column's name is quoted and its value cast to its type
    FOR i IN 1..10 LOOP
        IF field_names[i] IS NULL OR field_values[i] IS NULL THEN
            CONTINUE;
        END IF;
        SELECT a.attname::text AS name, pg_catalog.format_type(a.atttypid, a.atttypmod) AS type INTO col
          FROM dbo.SETTING_ADD_FIELDS_MODULE f
          JOIN pg_catalog.pg_attribute a
            ON a.attrelid = 'dbo.company'::regclass AND a.attnum > 0 AND NOT a.attisdropped
           AND a.attname = lower(f.ADD_FIELD_NAME::text)
         WHERE f.ID_MODULE = 1 AND coalesce(f.IS_DELETED, 0) = 0 AND f.ADD_FIELD_TYPE::text <> 'image'
           AND f.ENABLED_FILED::text = 'True' AND f.ADD_FIELD_NAME = field_names[i]
           AND lower(f.ADD_FIELD_NAME::text) LIKE 'add\_%'
         LIMIT 1;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Дополнительное поле % контрагентов не найдено.', field_names[i];
        END IF;
        BEGIN
            EXECUTE format('SELECT $1::%s', col.type) USING field_values[i];
        EXCEPTION WHEN data_exception THEN
            RAISE EXCEPTION 'Значение «%» не подходит для дополнительного поля % (тип %).', field_values[i],
                field_names[i], col.type;
        END;
        custom_sets := custom_sets || format(', %I = $%s::%s', col.name, i + 2, col.type);
        custom_columns := custom_columns || format(', %I', col.name);
        custom_values := custom_values || format(', $%s::%s', i + 2, col.type);
    END LOOP;

    IF kind = 2 THEN
        IF coalesce(btrim(r.FAM_FIZ), '') = '' OR coalesce(btrim(r.NAME_FIZ), '') = '' THEN
            RAISE EXCEPTION 'Не указаны фамилия и/или имя физического лица.';
        END IF;
        the_name := concat_ws(' ', btrim(r.FAM_FIZ), btrim(r.NAME_FIZ), nullif(btrim(r.OTCH_FIZ), ''));
    ELSE
        IF coalesce(btrim(r.NAME), '') = '' THEN
            RAISE EXCEPTION 'Не указано наименование контрагента.';
        END IF;
        the_name := r.NAME;
    END IF;

    IF coalesce(r.DUP, 0) IN (1, 2) THEN
        IF BY_PHONE THEN
            SELECT t.ID_COMPANY INTO found_id
              FROM unnest(phones) AS p(phone)
              JOIN dbo.LIST_TELEPHONES t
                ON pg_catalog.reverse(dbo.GetPhoneNumber(t.TELEPHONE::text)) = pg_catalog.reverse(dbo.GetPhoneNumber(p.phone))
              JOIN dbo.COMPANY c ON c.ID_COMPANY = t.ID_COMPANY AND coalesce(c.TRASH, 0) = 0
             WHERE dbo.GetPhoneNumber(p.phone) <> ''
             ORDER BY t.ID_COMPANY
             LIMIT 1;
        ELSE
            SELECT c.ID_COMPANY INTO found_id
              FROM dbo.COMPANY c
             WHERE c.COMPANY_NAME = the_name::citext AND coalesce(c.TRASH, 0) = 0
             ORDER BY c.ID_COMPANY
             LIMIT 1;
        END IF;
    END IF;
    IF found_id IS NOT NULL AND r.DUP = 1 THEN
        RETURN found_id;
    END IF;

    IF found_id IS NOT NULL THEN
        new_id := found_id;
        EXECUTE 'UPDATE dbo.COMPANY SET
                    COMPANY_NAME = $13,
                    ADRES = coalesce(($1).ADRES, ADRES), CITY = coalesce(($1).CITY, CITY),
                    ROD_DEYATEL = coalesce(($1).ROD_DEYATEL, ROD_DEYATEL),
                    URL_COMPANY = coalesce(($1).URL_COMPANY, URL_COMPANY), DOP_INF = coalesce(($1).DOP_INF, DOP_INF),
                    INFORM_IN_COMPANY = coalesce(($1).INFORM_IN_COMPANY, INFORM_IN_COMPANY),
                    COUNTRY_COMPANY = coalesce(($1).COUNTRY_COMPANY, COUNTRY_COMPANY),
                    FORM_SOBST_COMPANY = coalesce(($1).FORM_SOBST_COMPANY, FORM_SOBST_COMPANY),
                    FAM_FIZ = coalesce(($1).FAM_FIZ, FAM_FIZ), NAME_FIZ = coalesce(($1).NAME_FIZ, NAME_FIZ),
                    OTCH_FIZ = coalesce(($1).OTCH_FIZ, OTCH_FIZ), FAM_LAT_FIZ = coalesce(($1).FAM_LAT_FIZ, FAM_LAT_FIZ),
                    NAME_LAT_FIZ = coalesce(($1).NAME_LAT_FIZ, NAME_LAT_FIZ), REGION = coalesce(($1).REGION, REGION),
                    MESTO_RABOT_FIZ = coalesce(($1).MESTO_RABOT_FIZ, MESTO_RABOT_FIZ),
                    DOLGNOST_RABOT_FIZ = coalesce(($1).DOLGNOST_RABOT_FIZ, DOLGNOST_RABOT_FIZ),
                    ADDRESS_RABOT_FIZ = coalesce(($1).ADDRESS_RABOT_FIZ, ADDRESS_RABOT_FIZ),
                    DR_COMPANY = coalesce(($1).DATE_HAPY, DR_COMPANY),
                    MANAGER_NAME_CHANCH_VALUE = (SELECT m.MANAGER_NAME FROM dbo.MANAGERS m
                                                  WHERE m.ID_MANAGER = dbo.SESSION_MANAGER_ID())'
                || custom_sets || ' WHERE ID_COMPANY = $2'
            USING r, new_id, field_values[1], field_values[2], field_values[3], field_values[4], field_values[5],
                  field_values[6], field_values[7], field_values[8], field_values[9], field_values[10], the_name;
    ELSE
        SELECT m.MANAGER_NAME::text INTO creator FROM dbo.MANAGERS m WHERE m.ID_MANAGER = dbo.SESSION_MANAGER_ID();
        EXECUTE 'INSERT INTO dbo.COMPANY (COMPANY_NAME, ADRES, CITY, ROD_DEYATEL, URL_COMPANY, DOP_INF,
                    INFORM_IN_COMPANY, COUNTRY_COMPANY, FORM_SOBST_COMPANY, FAM_FIZ, NAME_FIZ, OTCH_FIZ, FAM_LAT_FIZ,
                    NAME_LAT_FIZ, REGION, MESTO_RABOT_FIZ, DOLGNOST_RABOT_FIZ, ADDRESS_RABOT_FIZ, DR_COMPANY,
                    ID_MANAGER, ID_VID_COMPANY, ID_LIST_STATUS_COMPANY, ID_CATEGORY, YUR_FIZ, OKPO, INN,
                    MANAGER_NAME_CREATER_COMPANY, TRASH' || custom_columns || ')
                 SELECT $13, ($1).ADRES, ($1).CITY, ($1).ROD_DEYATEL, ($1).URL_COMPANY, ($1).DOP_INF,
                    ($1).INFORM_IN_COMPANY, ($1).COUNTRY_COMPANY, ($1).FORM_SOBST_COMPANY, ($1).FAM_FIZ, ($1).NAME_FIZ,
                    ($1).OTCH_FIZ, ($1).FAM_LAT_FIZ, ($1).NAME_LAT_FIZ, ($1).REGION, ($1).MESTO_RABOT_FIZ,
                    ($1).DOLGNOST_RABOT_FIZ, ($1).ADDRESS_RABOT_FIZ, ($1).DATE_HAPY, ($1).ID_MANAGER, ($1).ID_VID_COMPANY,
                    ($1).ID_LIST_STATUS_COMPANY, ($1).ID_CATEGORY, $14, ($1).OKPO, coalesce(($1).INN, ($1).INN_REQUIS_FIZ),
                    $15, 0' || custom_values || '
                 RETURNING ID_COMPANY'
            INTO new_id
            USING r, NULL::integer, field_values[1], field_values[2], field_values[3], field_values[4], field_values[5],
                  field_values[6], field_values[7], field_values[8], field_values[9], field_values[10],
                  the_name, kind, creator;
    END IF;

    -- contact persons, each with its phone and e-mail
    FOR i IN 1..5 LOOP
        IF coalesce(btrim(persons[i]), '') = '' THEN
            CONTINUE;
        END IF;
        person_id := NULL;
        IF found_id IS NOT NULL THEN
            SELECT p.ID_CONTACT_MAN INTO person_id FROM dbo.LIST_CONTACT_MAN p
             WHERE p.ID_COMPANY = new_id AND p.CONTACT_MAN_NAME = persons[i]::citext AND coalesce(p.TRASH, 0) = 0
             ORDER BY p.ID_CONTACT_MAN LIMIT 1;
        END IF;
        IF person_id IS NULL THEN
            INSERT INTO dbo.LIST_CONTACT_MAN (ID_COMPANY, CONTACT_MAN_NAME, DISCRIPTION_CONTACT_MAN,
                                              DISCRIPTION_CONTACT_MAN2, TRASH)
            VALUES (new_id, persons[i], positions[i], notes[i], 0)
            RETURNING ID_CONTACT_MAN INTO person_id;
        END IF;
        person_ids[i] := person_id;
    END LOOP;
    FOR i IN 1..5 LOOP
        IF coalesce(btrim(phones[i]), '') <> '' THEN
            digits := dbo.GetPhoneNumber(phones[i]);
            IF found_id IS NULL OR NOT EXISTS (
                    SELECT FROM dbo.LIST_TELEPHONES t
                     WHERE t.ID_COMPANY = new_id
                       AND pg_catalog.reverse(dbo.GetPhoneNumber(t.TELEPHONE::text)) = pg_catalog.reverse(digits)) THEN
                INSERT INTO dbo.LIST_TELEPHONES (ID_COMPANY, TELEPHONE, ID_CONTACT_MAN, ISMAIN)
                VALUES (new_id, phones[i], person_ids[i],
                        NOT EXISTS (SELECT FROM dbo.LIST_TELEPHONES t WHERE t.ID_COMPANY = new_id AND t.ISMAIN));
            END IF;
        END IF;
        IF coalesce(btrim(emails[i]), '') <> '' THEN
            IF found_id IS NULL OR NOT EXISTS (
                    SELECT FROM dbo.LIST_EMAIL_CLIENT e WHERE e.ID_COMPANY = new_id AND e.EMAIL = emails[i]::citext) THEN
                INSERT INTO dbo.LIST_EMAIL_CLIENT (EMAIL, ID_COMPANY, ID_CONTACT_MAN)
                VALUES (emails[i], new_id, person_ids[i]);
            END IF;
        END IF;
    END LOOP;

    -- extra addresses
    FOR i IN 1..5 LOOP
        IF coalesce(btrim(addresses[i]), '') = '' THEN
            CONTINUE;
        END IF;
        IF found_id IS NULL OR NOT EXISTS (
                SELECT FROM dbo.LIST_ADD_ADDRESS_COMPANY a
                 WHERE a.ID_COMPANY = new_id AND a.ADD_ADDRESS_COMPANY = addresses[i]::citext) THEN
            INSERT INTO dbo.LIST_ADD_ADDRESS_COMPANY (ID_COMPANY, ADD_ADDRESS_COMPANY, PRIM_ADDRESS_COMPANY, ID_TIP_ADDRESS)
            VALUES (new_id, addresses[i], address_notes[i], nullif(address_types[i], 0));
        END IF;
    END LOOP;

    -- requisites: the legal form, then the private-person form

    IF r.FULL_NAME IS NOT NULL OR r.KR_NAME IS NOT NULL OR r.ADRES_YUR IS NOT NULL OR r.ADRES_FACT IS NOT NULL OR r.POCHT_ADR IS NOT NULL OR r.INN IS NOT NULL OR r.KPP2 IS NOT NULL OR r.BANK_NAME IS NOT NULL OR r.RS IS NOT NULL OR r.KS IS NOT NULL OR r.BIK IS NOT NULL OR r.GOROD_BANKA IS NOT NULL OR r.ADRES_BANK IS NOT NULL OR r.INN_BANKA IS NOT NULL OR r.DIR_NAME IS NOT NULL OR r.DIR_STATUS IS NOT NULL OR r.OKPO IS NOT NULL OR r.OGRN_CLIENT IS NOT NULL OR r.DATA_KEM_OGRN IS NOT NULL OR r.OKONH IS NOT NULL OR r.OKATO IS NOT NULL OR r.OKVED IS NOT NULL THEN
        UPDATE dbo.LIST_REQUIS_COMPANY AS q SET
                   FULL_NAME = coalesce(r.FULL_NAME, q.FULL_NAME),
                   KR_NAME = coalesce(r.KR_NAME, q.KR_NAME),
                   ADRES_YUR = coalesce(r.ADRES_YUR, q.ADRES_YUR),
                   ADRES_FACT = coalesce(r.ADRES_FACT, q.ADRES_FACT),
                   POCHT_ADR = coalesce(r.POCHT_ADR, q.POCHT_ADR),
                   INN = coalesce(r.INN, q.INN),
                   KPP = coalesce(r.KPP2, q.KPP),
                   BANK_NAME = coalesce(r.BANK_NAME, q.BANK_NAME),
                   RS = coalesce(r.RS, q.RS),
                   KS = coalesce(r.KS, q.KS),
                   BIK = coalesce(r.BIK, q.BIK),
                   GOROD_BANKA = coalesce(r.GOROD_BANKA, q.GOROD_BANKA),
                   ADRES_BANK = coalesce(r.ADRES_BANK, q.ADRES_BANK),
                   INN_BANKA = coalesce(r.INN_BANKA, q.INN_BANKA),
                   DIR_NAME = coalesce(r.DIR_NAME, q.DIR_NAME),
                   DIR_STATUS = coalesce(r.DIR_STATUS, q.DIR_STATUS),
                   OKPO = coalesce(r.OKPO, q.OKPO),
                   OGRN_CLIENT = coalesce(r.OGRN_CLIENT, q.OGRN_CLIENT),
                   DATA_KEM_OGRN = coalesce(r.DATA_KEM_OGRN, q.DATA_KEM_OGRN),
                   OKONH = coalesce(r.OKONH, q.OKONH),
                   OKATO = coalesce(r.OKATO, q.OKATO),
                   OKVED = coalesce(r.OKVED, q.OKVED)
         WHERE found_id IS NOT NULL
           AND q.ID_REQUIS = (SELECT min(d.ID_REQUIS) FROM dbo.LIST_REQUIS_COMPANY d WHERE d.ID_COMPANY = new_id AND d.USE_DEFAULT::text = 'True');
        IF NOT FOUND THEN
            INSERT INTO dbo.LIST_REQUIS_COMPANY (ID_COMPANY, FULL_NAME, KR_NAME, ADRES_YUR, ADRES_FACT, POCHT_ADR, INN, KPP, BANK_NAME, RS, KS, BIK, GOROD_BANKA, ADRES_BANK, INN_BANKA, DIR_NAME, DIR_STATUS, OKPO, OGRN_CLIENT, DATA_KEM_OGRN, OKONH, OKATO, OKVED, USE_DEFAULT)
            VALUES (new_id, r.FULL_NAME, r.KR_NAME, r.ADRES_YUR, r.ADRES_FACT, r.POCHT_ADR, r.INN, r.KPP2, r.BANK_NAME, r.RS, r.KS, r.BIK, r.GOROD_BANKA, r.ADRES_BANK, r.INN_BANKA, r.DIR_NAME, r.DIR_STATUS, r.OKPO, r.OGRN_CLIENT, r.DATA_KEM_OGRN, r.OKONH, r.OKATO, r.OKVED, 'True');
        END IF;
    END IF;

    IF r.FIO_REQUIS_FIZ IS NOT NULL OR r.ADDRES_PROPIS IS NOT NULL OR r.INN_REQUIS_FIZ IS NOT NULL OR r.RS_REQUIS_FIZ IS NOT NULL OR r.KS_REQUIS_FIZ IS NOT NULL OR r.BANK_NAME_REQUIS_FIZ IS NOT NULL OR r.BIK_BANK IS NOT NULL OR r.PASPORT_NUMBER IS NOT NULL OR r.PASPORT_VIDAN_KEM IS NOT NULL OR r.GOROD_BANKA_FIZ IS NOT NULL OR r.ADRES_BANK_FIZ IS NOT NULL OR r.Seria_pasp_FIZ IS NOT NULL OR r.KPP IS NOT NULL OR r.INN_BANKA_FIZ IS NOT NULL OR r.GRAJDAN_FIZ IS NOT NULL OR r.KOD_PODRAZDELEN_FIZ IS NOT NULL OR r.PASPORT_VIDAN_DATA IS NOT NULL OR r.DATE_HAPY IS NOT NULL THEN
        UPDATE dbo.LIST_REQUIS_FIZ AS q SET
                   FIO_REQUIS_FIZ = coalesce(r.FIO_REQUIS_FIZ, q.FIO_REQUIS_FIZ),
                   ADDRES_PROPIS = coalesce(r.ADDRES_PROPIS, q.ADDRES_PROPIS),
                   INN_REQUIS_FIZ = coalesce(r.INN_REQUIS_FIZ, q.INN_REQUIS_FIZ),
                   RS_REQUIS_FIZ = coalesce(r.RS_REQUIS_FIZ, q.RS_REQUIS_FIZ),
                   KS_REQUIS_FIZ = coalesce(r.KS_REQUIS_FIZ, q.KS_REQUIS_FIZ),
                   BANK_NAME_REQUIS_FIZ = coalesce(r.BANK_NAME_REQUIS_FIZ, q.BANK_NAME_REQUIS_FIZ),
                   BIK_BANK = coalesce(r.BIK_BANK, q.BIK_BANK),
                   PASPORT_NUMBER = coalesce(r.PASPORT_NUMBER, q.PASPORT_NUMBER),
                   PASPORT_VIDAN_KEM = coalesce(r.PASPORT_VIDAN_KEM, q.PASPORT_VIDAN_KEM),
                   GOROD_BANKA_FIZ = coalesce(r.GOROD_BANKA_FIZ, q.GOROD_BANKA_FIZ),
                   ADRES_BANK_FIZ = coalesce(r.ADRES_BANK_FIZ, q.ADRES_BANK_FIZ),
                   Seria_pasp_FIZ = coalesce(r.Seria_pasp_FIZ, q.Seria_pasp_FIZ),
                   KPP = coalesce(r.KPP, q.KPP),
                   INN_BANKA_FIZ = coalesce(r.INN_BANKA_FIZ, q.INN_BANKA_FIZ),
                   GRAJDAN_FIZ = coalesce(r.GRAJDAN_FIZ, q.GRAJDAN_FIZ),
                   KOD_PODRAZDELEN_FIZ = coalesce(r.KOD_PODRAZDELEN_FIZ, q.KOD_PODRAZDELEN_FIZ),
                   PASPORT_VIDAN_DATA = coalesce(r.PASPORT_VIDAN_DATA, q.PASPORT_VIDAN_DATA),
                   DATE_HAPY = coalesce(r.DATE_HAPY, q.DATE_HAPY)
         WHERE found_id IS NOT NULL
           AND q.ID_LIST_REQUIS_FIZ = (SELECT min(d.ID_LIST_REQUIS_FIZ) FROM dbo.LIST_REQUIS_FIZ d WHERE d.ID_COMPANY = new_id AND d.USE_DEFAULT::text = 'True');
        IF NOT FOUND THEN
            INSERT INTO dbo.LIST_REQUIS_FIZ (ID_COMPANY, FIO_REQUIS_FIZ, ADDRES_PROPIS, INN_REQUIS_FIZ, RS_REQUIS_FIZ, KS_REQUIS_FIZ, BANK_NAME_REQUIS_FIZ, BIK_BANK, PASPORT_NUMBER, PASPORT_VIDAN_KEM, GOROD_BANKA_FIZ, ADRES_BANK_FIZ, Seria_pasp_FIZ, KPP, INN_BANKA_FIZ, GRAJDAN_FIZ, KOD_PODRAZDELEN_FIZ, PASPORT_VIDAN_DATA, DATE_HAPY, USE_DEFAULT)
            VALUES (new_id, r.FIO_REQUIS_FIZ, r.ADDRES_PROPIS, r.INN_REQUIS_FIZ, r.RS_REQUIS_FIZ, r.KS_REQUIS_FIZ, r.BANK_NAME_REQUIS_FIZ, r.BIK_BANK, r.PASPORT_NUMBER, r.PASPORT_VIDAN_KEM, r.GOROD_BANKA_FIZ, r.ADRES_BANK_FIZ, r.Seria_pasp_FIZ, r.KPP, r.INN_BANKA_FIZ, r.GRAJDAN_FIZ, r.KOD_PODRAZDELEN_FIZ, r.PASPORT_VIDAN_DATA, r.DATE_HAPY, 'True');
        END IF;
    END IF;

    RETURN new_id;
END
$$;

-- One counterparty per call, its duplicate sought by name. The parameters travel as
-- one row of dbo.COUNTERPARTY_IMPORT_ROW (its ROW_NO is not read): a function of the
-- server takes at most 100 arguments.
CREATE OR REPLACE FUNCTION dbo.INSERT_DATA_FROM_EXCEL(P dbo.COUNTERPARTY_IMPORT_ROW)
RETURNS integer
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    PERFORM dbo.REQUIRE_IMPORT_RIGHT();
    RETURN dbo.IMPORT_COUNTERPARTY_ROW(false, P);
END
$$;

-- One counterparty per call, its duplicate sought by phone.
CREATE OR REPLACE FUNCTION dbo.INSERT_DATA_FROM_EXCEL_BY_PHONE_CHECK(P dbo.COUNTERPARTY_IMPORT_ROW)
RETURNS integer
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
BEGIN
    PERFORM dbo.REQUIRE_IMPORT_RIGHT();
    RETURN dbo.IMPORT_COUNTERPARTY_ROW(true, P);
END
$$;

-- The bulk path: the rows staged in pg_temp.COUNTERPARTY_IMPORT_ROWS (a table of
-- dbo.COUNTERPARTY_IMPORT_ROW, made by the caller for its session) from FIRST_ROW to
-- LAST_ROW, applied with the rules of the procedures. A refused row is returned with
-- its reason and leaves nothing behind; the caller's transaction keeps the others, or
-- drops them all. Rows that only add (DUP 0) and carry no custom field are independent
-- of one another: they are checked and written as sets, in sheet order; any other
-- batch goes row by row in sheet order, so that a later row finds an earlier one.
CREATE FUNCTION dbo.APPLY_COUNTERPARTY_IMPORT(BY_PHONE boolean, FIRST_ROW integer, LAST_ROW integer)
RETURNS TABLE (ROW_NO integer, ERROR_TEXT text)
LANGUAGE plpgsql
SET search_path = pg_catalog, dbo, public, pg_temp
AS $$
DECLARE
    r dbo.COUNTERPARTY_IMPORT_ROW;
    by_rows boolean;
    creator text;
    range text := format('row_no BETWEEN %s AND %s', FIRST_ROW, LAST_ROW);
BEGIN
    PERFORM dbo.REQUIRE_IMPORT_RIGHT();
    EXECUTE 'SELECT EXISTS (SELECT FROM pg_temp.counterparty_import_rows WHERE ' || range
         || ' AND (coalesce(dup, 0) <> 0 OR num_nonnulls(add_field1_name, add_field2_name, add_field3_name,'
         || ' add_field4_name, add_field5_name, add_field6_name, add_field7_name, add_field8_name,'
         || ' add_field9_name, add_field10_name) > 0))'
       INTO by_rows;
    IF by_rows THEN
        FOR r IN EXECUTE 'SELECT * FROM pg_temp.counterparty_import_rows WHERE ' || range || ' ORDER BY row_no' LOOP
            BEGIN
                PERFORM dbo.IMPORT_COUNTERPARTY_ROW(BY_PHONE, r);
            EXCEPTION WHEN OTHERS THEN
                ROW_NO := r.ROW_NO;
                ERROR_TEXT := SQLERRM;
                RETURN NEXT;
            END;
        END LOOP;
        RETURN;
    END IF;

    SELECT m.MANAGER_NAME::text INTO creator FROM dbo.MANAGERS m WHERE m.ID_MANAGER = dbo.SESSION_MANAGER_ID();
    DROP TABLE IF EXISTS pg_temp.counterparty_import_batch;
    DROP TABLE IF EXISTS pg_temp.counterparty_import_persons;
    -- the batch: each row's refusal, and the key of the counterparty it adds (in row order)
    EXECUTE $q$CREATE TEMPORARY TABLE counterparty_import_batch ON COMMIT DROP AS
        SELECT r.*, CASE
                WHEN char_length(r.name) > 200 THEN 'Значение поля NAME длиннее 200 знаков (' || char_length(r.name) || ').'
                WHEN char_length(r.adres) > 200 THEN 'Значение поля ADRES длиннее 200 знаков (' || char_length(r.adres) || ').'
                WHEN char_length(r.city) > 200 THEN 'Значение поля CITY длиннее 200 знаков (' || char_length(r.city) || ').'
                WHEN char_length(r.rod_deyatel) > 200 THEN 'Значение поля ROD_DEYATEL длиннее 200 знаков (' || char_length(r.rod_deyatel) || ').'
                WHEN char_length(r.url_company) > 150 THEN 'Значение поля URL_COMPANY длиннее 150 знаков (' || char_length(r.url_company) || ').'
                WHEN char_length(r.dop_inf) > 1000 THEN 'Значение поля DOP_INF длиннее 1000 знаков (' || char_length(r.dop_inf) || ').'
                WHEN char_length(r.inform_in_company) > 200 THEN 'Значение поля INFORM_IN_COMPANY длиннее 200 знаков (' || char_length(r.inform_in_company) || ').'
                WHEN char_length(r.country_company) > 100 THEN 'Значение поля COUNTRY_COMPANY длиннее 100 знаков (' || char_length(r.country_company) || ').'
                WHEN char_length(r.form_sobst_company) > 100 THEN 'Значение поля FORM_SOBST_COMPANY длиннее 100 знаков (' || char_length(r.form_sobst_company) || ').'
                WHEN char_length(r.fam_fiz) > 50 THEN 'Значение поля FAM_FIZ длиннее 50 знаков (' || char_length(r.fam_fiz) || ').'
                WHEN char_length(r.name_fiz) > 50 THEN 'Значение поля NAME_FIZ длиннее 50 знаков (' || char_length(r.name_fiz) || ').'
                WHEN char_length(r.otch_fiz) > 50 THEN 'Значение поля OTCH_FIZ длиннее 50 знаков (' || char_length(r.otch_fiz) || ').'
                WHEN char_length(r.fam_lat_fiz) > 50 THEN 'Значение поля FAM_LAT_FIZ длиннее 50 знаков (' || char_length(r.fam_lat_fiz) || ').'
                WHEN char_length(r.name_lat_fiz) > 50 THEN 'Значение поля NAME_LAT_FIZ длиннее 50 знаков (' || char_length(r.name_lat_fiz) || ').'
                WHEN char_length(r.mesto_rabot_fiz) > 50 THEN 'Значение поля MESTO_RABOT_FIZ длиннее 50 знаков (' || char_length(r.mesto_rabot_fiz) || ').'
                WHEN char_length(r.dolgnost_rabot_fiz) > 50 THEN 'Значение поля DOLGNOST_RABOT_FIZ длиннее 50 знаков (' || char_length(r.dolgnost_rabot_fiz) || ').'
                WHEN char_length(r.address_rabot_fiz) > 50 THEN 'Значение поля ADDRESS_RABOT_FIZ длиннее 50 знаков (' || char_length(r.address_rabot_fiz) || ').'
                WHEN char_length(r.telephone1) > 50 THEN 'Значение поля TELEPHONE1 длиннее 50 знаков (' || char_length(r.telephone1) || ').'
                WHEN char_length(r.telephone2) > 50 THEN 'Значение поля TELEPHONE2 длиннее 50 знаков (' || char_length(r.telephone2) || ').'
                WHEN char_length(r.telephone3) > 50 THEN 'Значение поля TELEPHONE3 длиннее 50 знаков (' || char_length(r.telephone3) || ').'
                WHEN char_length(r.telephone4) > 50 THEN 'Значение поля TELEPHONE4 длиннее 50 знаков (' || char_length(r.telephone4) || ').'
                WHEN char_length(r.telephone5) > 50 THEN 'Значение поля TELEPHONE5 длиннее 50 знаков (' || char_length(r.telephone5) || ').'
                WHEN char_length(r.email1) > 50 THEN 'Значение поля EMAIL1 длиннее 50 знаков (' || char_length(r.email1) || ').'
                WHEN char_length(r.email2) > 50 THEN 'Значение поля EMAIL2 длиннее 50 знаков (' || char_length(r.email2) || ').'
                WHEN char_length(r.email3) > 50 THEN 'Значение поля EMAIL3 длиннее 50 знаков (' || char_length(r.email3) || ').'
                WHEN char_length(r.email4) > 50 THEN 'Значение поля EMAIL4 длиннее 50 знаков (' || char_length(r.email4) || ').'
                WHEN char_length(r.email5) > 50 THEN 'Значение поля EMAIL5 длиннее 50 знаков (' || char_length(r.email5) || ').'
                WHEN char_length(r.contact_man_name_1) > 200 THEN 'Значение поля CONTACT_MAN_NAME_1 длиннее 200 знаков (' || char_length(r.contact_man_name_1) || ').'
                WHEN char_length(r.discription_contact_man_1) > 200 THEN 'Значение поля DISCRIPTION_CONTACT_MAN_1 длиннее 200 знаков (' || char_length(r.discription_contact_man_1) || ').'
                WHEN char_length(r.discription_contact_man2_1) > 200 THEN 'Значение поля DISCRIPTION_CONTACT_MAN2_1 длиннее 200 знаков (' || char_length(r.discription_contact_man2_1) || ').'
                WHEN char_length(r.contact_man_name_2) > 200 THEN 'Значение поля CONTACT_MAN_NAME_2 длиннее 200 знаков (' || char_length(r.contact_man_name_2) || ').'
                WHEN char_length(r.discription_contact_man_2) > 200 THEN 'Значение поля DISCRIPTION_CONTACT_MAN_2 длиннее 200 знаков (' || char_length(r.discription_contact_man_2) || ').'
                WHEN char_length(r.discription_contact_man2_2) > 200 THEN 'Значение поля DISCRIPTION_CONTACT_MAN2_2 длиннее 200 знаков (' || char_length(r.discription_contact_man2_2) || ').'
                WHEN char_length(r.contact_man_name_3) > 200 THEN 'Значение поля CONTACT_MAN_NAME_3 длиннее 200 знаков (' || char_length(r.contact_man_name_3) || ').'
                WHEN char_length(r.discription_contact_man_3) > 200 THEN 'Значение поля DISCRIPTION_CONTACT_MAN_3 длиннее 200 знаков (' || char_length(r.discription_contact_man_3) || ').'
                WHEN char_length(r.discription_contact_man2_3) > 200 THEN 'Значение поля DISCRIPTION_CONTACT_MAN2_3 длиннее 200 знаков (' || char_length(r.discription_contact_man2_3) || ').'
                WHEN char_length(r.contact_man_name_4) > 200 THEN 'Значение поля CONTACT_MAN_NAME_4 длиннее 200 знаков (' || char_length(r.contact_man_name_4) || ').'
                WHEN char_length(r.discription_contact_man_4) > 200 THEN 'Значение поля DISCRIPTION_CONTACT_MAN_4 длиннее 200 знаков (' || char_length(r.discription_contact_man_4) || ').'
                WHEN char_length(r.discription_contact_man2_4) > 200 THEN 'Значение поля DISCRIPTION_CONTACT_MAN2_4 длиннее 200 знаков (' || char_length(r.discription_contact_man2_4) || ').'
                WHEN char_length(r.contact_man_name_5) > 200 THEN 'Значение поля CONTACT_MAN_NAME_5 длиннее 200 знаков (' || char_length(r.contact_man_name_5) || ').'
                WHEN char_length(r.discription_contact_man_5) > 200 THEN 'Значение поля DISCRIPTION_CONTACT_MAN_5 длиннее 200 знаков (' || char_length(r.discription_contact_man_5) || ').'
                WHEN char_length(r.discription_contact_man2_5) > 200 THEN 'Значение поля DISCRIPTION_CONTACT_MAN2_5 длиннее 200 знаков (' || char_length(r.discription_contact_man2_5) || ').'
                WHEN char_length(r.add_field1_name) > 255 THEN 'Значение поля ADD_FIELD1_NAME длиннее 255 знаков (' || char_length(r.add_field1_name) || ').'
                WHEN char_length(r.add_field1_value) > 255 THEN 'Значение поля ADD_FIELD1_VALUE длиннее 255 знаков (' || char_length(r.add_field1_value) || ').'
                WHEN char_length(r.add_field2_name) > 255 THEN 'Значение поля ADD_FIELD2_NAME длиннее 255 знаков (' || char_length(r.add_field2_name) || ').'
                WHEN char_length(r.add_field2_value) > 255 THEN 'Значение поля ADD_FIELD2_VALUE длиннее 255 знаков (' || char_length(r.add_field2_value) || ').'
                WHEN char_length(r.add_field3_name) > 255 THEN 'Значение поля ADD_FIELD3_NAME длиннее 255 знаков (' || char_length(r.add_field3_name) || ').'
                WHEN char_length(r.add_field3_value) > 255 THEN 'Значение поля ADD_FIELD3_VALUE длиннее 255 знаков (' || char_length(r.add_field3_value) || ').'
                WHEN char_length(r.add_field4_name) > 255 THEN 'Значение поля ADD_FIELD4_NAME длиннее 255 знаков (' || char_length(r.add_field4_name) || ').'
                WHEN char_length(r.add_field4_value) > 255 THEN 'Значение поля ADD_FIELD4_VALUE длиннее 255 знаков (' || char_length(r.add_field4_value) || ').'
                WHEN char_length(r.add_field5_name) > 255 THEN 'Значение поля ADD_FIELD5_NAME длиннее 255 знаков (' || char_length(r.add_field5_name) || ').'
                WHEN char_length(r.add_field5_value) > 255 THEN 'Значение поля ADD_FIELD5_VALUE длиннее 255 знаков (' || char_length(r.add_field5_value) || ').'
                WHEN char_length(r.add_field6_name) > 255 THEN 'Значение поля ADD_FIELD6_NAME длиннее 255 знаков (' || char_length(r.add_field6_name) || ').'
                WHEN char_length(r.add_field6_value) > 255 THEN 'Значение поля ADD_FIELD6_VALUE длиннее 255 знаков (' || char_length(r.add_field6_value) || ').'
                WHEN char_length(r.add_field7_name) > 255 THEN 'Значение поля ADD_FIELD7_NAME длиннее 255 знаков (' || char_length(r.add_field7_name) || ').'
                WHEN char_length(r.add_field7_value) > 255 THEN 'Значение поля ADD_FIELD7_VALUE длиннее 255 знаков (' || char_length(r.add_field7_value) || ').'
                WHEN char_length(r.add_field8_name) > 255 THEN 'Значение поля ADD_FIELD8_NAME длиннее 255 знаков (' || char_length(r.add_field8_name) || ').'
                WHEN char_length(r.add_field8_value) > 255 THEN 'Значение поля ADD_FIELD8_VALUE длиннее 255 знаков (' || char_length(r.add_field8_value) || ').'
                WHEN char_length(r.add_field9_name) > 255 THEN 'Значение поля ADD_FIELD9_NAME длиннее 255 знаков (' || char_length(r.add_field9_name) || ').'
                WHEN char_length(r.add_field9_value) > 255 THEN 'Значение поля ADD_FIELD9_VALUE длиннее 255 знаков (' || char_length(r.add_field9_value) || ').'
                WHEN char_length(r.add_field10_name) > 255 THEN 'Значение поля ADD_FIELD10_NAME длиннее 255 знаков (' || char_length(r.add_field10_name) || ').'
                WHEN char_length(r.add_field10_value) > 255 THEN 'Значение поля ADD_FIELD10_VALUE длиннее 255 знаков (' || char_length(r.add_field10_value) || ').'
                WHEN char_length(r.add_address_company_1) > 255 THEN 'Значение поля ADD_ADDRESS_COMPANY_1 длиннее 255 знаков (' || char_length(r.add_address_company_1) || ').'
                WHEN char_length(r.add_address_company_2) > 255 THEN 'Значение поля ADD_ADDRESS_COMPANY_2 длиннее 255 знаков (' || char_length(r.add_address_company_2) || ').'
                WHEN char_length(r.add_address_company_3) > 255 THEN 'Значение поля ADD_ADDRESS_COMPANY_3 длиннее 255 знаков (' || char_length(r.add_address_company_3) || ').'
                WHEN char_length(r.add_address_company_4) > 255 THEN 'Значение поля ADD_ADDRESS_COMPANY_4 длиннее 255 знаков (' || char_length(r.add_address_company_4) || ').'
                WHEN char_length(r.add_address_company_5) > 255 THEN 'Значение поля ADD_ADDRESS_COMPANY_5 длиннее 255 знаков (' || char_length(r.add_address_company_5) || ').'
                WHEN char_length(r.prim_address_company_1) > 400 THEN 'Значение поля PRIM_ADDRESS_COMPANY_1 длиннее 400 знаков (' || char_length(r.prim_address_company_1) || ').'
                WHEN char_length(r.prim_address_company_2) > 400 THEN 'Значение поля PRIM_ADDRESS_COMPANY_2 длиннее 400 знаков (' || char_length(r.prim_address_company_2) || ').'
                WHEN char_length(r.prim_address_company_3) > 400 THEN 'Значение поля PRIM_ADDRESS_COMPANY_3 длиннее 400 знаков (' || char_length(r.prim_address_company_3) || ').'
                WHEN char_length(r.prim_address_company_4) > 400 THEN 'Значение поля PRIM_ADDRESS_COMPANY_4 длиннее 400 знаков (' || char_length(r.prim_address_company_4) || ').'
                WHEN char_length(r.prim_address_company_5) > 400 THEN 'Значение поля PRIM_ADDRESS_COMPANY_5 длиннее 400 знаков (' || char_length(r.prim_address_company_5) || ').'
                WHEN char_length(r.fio_requis_fiz) > 255 THEN 'Значение поля FIO_REQUIS_FIZ длиннее 255 знаков (' || char_length(r.fio_requis_fiz) || ').'
                WHEN char_length(r.addres_propis) > 255 THEN 'Значение поля ADDRES_PROPIS длиннее 255 знаков (' || char_length(r.addres_propis) || ').'
                WHEN char_length(r.inn_requis_fiz) > 50 THEN 'Значение поля INN_REQUIS_FIZ длиннее 50 знаков (' || char_length(r.inn_requis_fiz) || ').'
                WHEN char_length(r.rs_requis_fiz) > 50 THEN 'Значение поля RS_REQUIS_FIZ длиннее 50 знаков (' || char_length(r.rs_requis_fiz) || ').'
                WHEN char_length(r.ks_requis_fiz) > 50 THEN 'Значение поля KS_REQUIS_FIZ длиннее 50 знаков (' || char_length(r.ks_requis_fiz) || ').'
                WHEN char_length(r.bank_name_requis_fiz) > 255 THEN 'Значение поля BANK_NAME_REQUIS_FIZ длиннее 255 знаков (' || char_length(r.bank_name_requis_fiz) || ').'
                WHEN char_length(r.bik_bank) > 50 THEN 'Значение поля BIK_BANK длиннее 50 знаков (' || char_length(r.bik_bank) || ').'
                WHEN char_length(r.pasport_number) > 50 THEN 'Значение поля PASPORT_NUMBER длиннее 50 знаков (' || char_length(r.pasport_number) || ').'
                WHEN char_length(r.pasport_vidan_kem) > 255 THEN 'Значение поля PASPORT_VIDAN_KEM длиннее 255 знаков (' || char_length(r.pasport_vidan_kem) || ').'
                WHEN char_length(r.gorod_banka_fiz) > 200 THEN 'Значение поля GOROD_BANKA_FIZ длиннее 200 знаков (' || char_length(r.gorod_banka_fiz) || ').'
                WHEN char_length(r.adres_bank_fiz) > 200 THEN 'Значение поля ADRES_BANK_FIZ длиннее 200 знаков (' || char_length(r.adres_bank_fiz) || ').'
                WHEN char_length(r.seria_pasp_fiz) > 20 THEN 'Значение поля Seria_pasp_FIZ длиннее 20 знаков (' || char_length(r.seria_pasp_fiz) || ').'
                WHEN char_length(r.kpp) > 100 THEN 'Значение поля KPP длиннее 100 знаков (' || char_length(r.kpp) || ').'
                WHEN char_length(r.inn_banka_fiz) > 50 THEN 'Значение поля INN_BANKA_FIZ длиннее 50 знаков (' || char_length(r.inn_banka_fiz) || ').'
                WHEN char_length(r.grajdan_fiz) > 200 THEN 'Значение поля GRAJDAN_FIZ длиннее 200 знаков (' || char_length(r.grajdan_fiz) || ').'
                WHEN char_length(r.kod_podrazdelen_fiz) > 20 THEN 'Значение поля KOD_PODRAZDELEN_FIZ длиннее 20 знаков (' || char_length(r.kod_podrazdelen_fiz) || ').'
                WHEN char_length(r.full_name) > 255 THEN 'Значение поля FULL_NAME длиннее 255 знаков (' || char_length(r.full_name) || ').'
                WHEN char_length(r.kr_name) > 255 THEN 'Значение поля KR_NAME длиннее 255 знаков (' || char_length(r.kr_name) || ').'
                WHEN char_length(r.adres_yur) > 255 THEN 'Значение поля ADRES_YUR длиннее 255 знаков (' || char_length(r.adres_yur) || ').'
                WHEN char_length(r.adres_fact) > 255 THEN 'Значение поля ADRES_FACT длиннее 255 знаков (' || char_length(r.adres_fact) || ').'
                WHEN char_length(r.pocht_adr) > 255 THEN 'Значение поля POCHT_ADR длиннее 255 знаков (' || char_length(r.pocht_adr) || ').'
                WHEN char_length(r.inn) > 20 THEN 'Значение поля INN длиннее 20 знаков (' || char_length(r.inn) || ').'
                WHEN char_length(r.kpp2) > 20 THEN 'Значение поля KPP2 длиннее 20 знаков (' || char_length(r.kpp2) || ').'
                WHEN char_length(r.bank_name) > 255 THEN 'Значение поля BANK_NAME длиннее 255 знаков (' || char_length(r.bank_name) || ').'
                WHEN char_length(r.rs) > 100 THEN 'Значение поля RS длиннее 100 знаков (' || char_length(r.rs) || ').'
                WHEN char_length(r.ks) > 100 THEN 'Значение поля KS длиннее 100 знаков (' || char_length(r.ks) || ').'
                WHEN char_length(r.bik) > 100 THEN 'Значение поля BIK длиннее 100 знаков (' || char_length(r.bik) || ').'
                WHEN char_length(r.gorod_banka) > 200 THEN 'Значение поля GOROD_BANKA длиннее 200 знаков (' || char_length(r.gorod_banka) || ').'
                WHEN char_length(r.adres_bank) > 200 THEN 'Значение поля ADRES_BANK длиннее 200 знаков (' || char_length(r.adres_bank) || ').'
                WHEN char_length(r.inn_banka) > 50 THEN 'Значение поля INN_BANKA длиннее 50 знаков (' || char_length(r.inn_banka) || ').'
                WHEN char_length(r.dir_name) > 100 THEN 'Значение поля DIR_NAME длиннее 100 знаков (' || char_length(r.dir_name) || ').'
                WHEN char_length(r.dir_status) > 100 THEN 'Значение поля DIR_STATUS длиннее 100 знаков (' || char_length(r.dir_status) || ').'
                WHEN char_length(r.okpo) > 20 THEN 'Значение поля OKPO длиннее 20 знаков (' || char_length(r.okpo) || ').'
                WHEN char_length(r.ogrn_client) > 20 THEN 'Значение поля OGRN_CLIENT длиннее 20 знаков (' || char_length(r.ogrn_client) || ').'
                WHEN char_length(r.data_kem_ogrn) > 200 THEN 'Значение поля DATA_KEM_OGRN длиннее 200 знаков (' || char_length(r.data_kem_ogrn) || ').'
                WHEN char_length(r.okonh) > 20 THEN 'Значение поля OKONH длиннее 20 знаков (' || char_length(r.okonh) || ').'
                WHEN char_length(r.okato) > 100 THEN 'Значение поля OKATO длиннее 100 знаков (' || char_length(r.okato) || ').'
                WHEN char_length(r.okved) > 100 THEN 'Значение поля OKVED длиннее 100 знаков (' || char_length(r.okved) || ').'
                WHEN char_length(r.region) > 255 THEN 'Значение поля REGION длиннее 255 знаков (' || char_length(r.region) || ').'
                WHEN r.yur_fiz = 2 AND (coalesce(btrim(r.fam_fiz), '') = '' OR coalesce(btrim(r.name_fiz), '') = '') THEN 'Не указаны фамилия и/или имя физического лица.'
                WHEN coalesce(r.yur_fiz, 1) <> 2 AND coalesce(btrim(r.name), '') = '' THEN 'Не указано наименование контрагента.'
            END AS refusal, NULL::integer AS company_id
          FROM pg_temp.counterparty_import_rows r WHERE r.$q$ || range;
    EXECUTE $q$UPDATE pg_temp.counterparty_import_batch b SET company_id = s.id
                 FROM (SELECT o.row_no, nextval(pg_get_serial_sequence('dbo.company', 'id_company')::regclass) AS id
                         FROM (SELECT row_no FROM pg_temp.counterparty_import_batch WHERE refusal IS NULL
                                ORDER BY row_no) o) s
                WHERE s.row_no = b.row_no$q$;
    RETURN QUERY EXECUTE $q$SELECT row_no, refusal FROM pg_temp.counterparty_import_batch
                            WHERE refusal IS NOT NULL ORDER BY row_no$q$;
    EXECUTE $q$DELETE FROM pg_temp.counterparty_import_batch WHERE refusal IS NOT NULL$q$;

    EXECUTE $q$INSERT INTO dbo.COMPANY (ID_COMPANY, COMPANY_NAME, ADRES, CITY, ROD_DEYATEL, URL_COMPANY, DOP_INF,
                    INFORM_IN_COMPANY, COUNTRY_COMPANY, FORM_SOBST_COMPANY, FAM_FIZ, NAME_FIZ, OTCH_FIZ, FAM_LAT_FIZ,
                    NAME_LAT_FIZ, REGION, MESTO_RABOT_FIZ, DOLGNOST_RABOT_FIZ, ADDRESS_RABOT_FIZ, DR_COMPANY,
                    ID_MANAGER, ID_VID_COMPANY, ID_LIST_STATUS_COMPANY, ID_CATEGORY, YUR_FIZ, OKPO, INN,
                    MANAGER_NAME_CREATER_COMPANY, TRASH)
               SELECT b.company_id,
                      CASE WHEN b.yur_fiz = 2
                           THEN concat_ws(' ', btrim(b.fam_fiz), btrim(b.name_fiz), nullif(btrim(b.otch_fiz), ''))
                           ELSE b.name END,
                      b.adres, b.city, b.rod_deyatel, b.url_company, b.dop_inf, b.inform_in_company, b.country_company,
                      b.form_sobst_company, b.fam_fiz, b.name_fiz, b.otch_fiz, b.fam_lat_fiz, b.name_lat_fiz, b.region,
                      b.mesto_rabot_fiz, b.dolgnost_rabot_fiz, b.address_rabot_fiz, b.date_hapy, b.id_manager,
                      b.id_vid_company, b.id_list_status_company, b.id_category,
                      CASE WHEN b.yur_fiz = 2 THEN 2 ELSE 1 END, b.okpo, coalesce(b.inn, b.inn_requis_fiz), $1, 0
                 FROM pg_temp.counterparty_import_batch b ORDER BY b.row_no$q$ USING creator;

    -- contact persons with their keys, then their phones and e-mails (a phone or an
    -- e-mail without a person belongs to the counterparty; its first phone is the main one)
    EXECUTE $q$CREATE TEMPORARY TABLE counterparty_import_persons ON COMMIT DROP AS
        SELECT o.row_no, o.company_id, o.n, o.name, o.position, o.note,
               nextval(pg_get_serial_sequence('dbo.list_contact_man', 'id_contact_man')::regclass) AS id
          FROM (SELECT b.row_no, b.company_id, v.n, v.name, v.position, v.note
                  FROM pg_temp.counterparty_import_batch b
                 CROSS JOIN LATERAL (VALUES (1, b.contact_man_name_1, b.discription_contact_man_1, b.discription_contact_man2_1), (2, b.contact_man_name_2, b.discription_contact_man_2, b.discription_contact_man2_2), (3, b.contact_man_name_3, b.discription_contact_man_3, b.discription_contact_man2_3), (4, b.contact_man_name_4, b.discription_contact_man_4, b.discription_contact_man2_4), (5, b.contact_man_name_5, b.discription_contact_man_5, b.discription_contact_man2_5))
                       AS v(n, name, position, note)
                 WHERE coalesce(btrim(v.name), '') <> ''
                 ORDER BY b.row_no, v.n) o$q$;
    EXECUTE $q$INSERT INTO dbo.LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, DISCRIPTION_CONTACT_MAN,
                                                 DISCRIPTION_CONTACT_MAN2, TRASH)
               SELECT p.id, p.company_id, p.name, p.position, p.note, 0
                 FROM pg_temp.counterparty_import_persons p ORDER BY p.id$q$;
    EXECUTE $q$INSERT INTO dbo.LIST_TELEPHONES (ID_COMPANY, TELEPHONE, ID_CONTACT_MAN, ISMAIN)
               SELECT b.company_id, v.phone, p.id, row_number() OVER (PARTITION BY b.row_no ORDER BY v.n) = 1
                 FROM pg_temp.counterparty_import_batch b
                CROSS JOIN LATERAL (VALUES (1, b.telephone1), (2, b.telephone2), (3, b.telephone3), (4, b.telephone4), (5, b.telephone5)) AS v(n, phone)
                 LEFT JOIN pg_temp.counterparty_import_persons p ON p.row_no = b.row_no AND p.n = v.n
                WHERE coalesce(btrim(v.phone), '') <> ''
                ORDER BY b.row_no, v.n$q$;
    EXECUTE $q$INSERT INTO dbo.LIST_EMAIL_CLIENT (EMAIL, ID_COMPANY, ID_CONTACT_MAN)
               SELECT v.email, b.company_id, p.id
                 FROM pg_temp.counterparty_import_batch b
                CROSS JOIN LATERAL (VALUES (1, b.email1), (2, b.email2), (3, b.email3), (4, b.email4), (5, b.email5)) AS v(n, email)
                 LEFT JOIN pg_temp.counterparty_import_persons p ON p.row_no = b.row_no AND p.n = v.n
                WHERE coalesce(btrim(v.email), '') <> ''
                ORDER BY b.row_no, v.n$q$;
    EXECUTE $q$INSERT INTO dbo.LIST_ADD_ADDRESS_COMPANY (ID_COMPANY, ADD_ADDRESS_COMPANY, PRIM_ADDRESS_COMPANY,
                                                         ID_TIP_ADDRESS)
               SELECT b.company_id, v.address, v.note, nullif(v.type, 0)
                 FROM pg_temp.counterparty_import_batch b
                CROSS JOIN LATERAL (VALUES (1, b.add_address_company_1, b.prim_address_company_1, b.id_tip_address_1), (2, b.add_address_company_2, b.prim_address_company_2, b.id_tip_address_2), (3, b.add_address_company_3, b.prim_address_company_3, b.id_tip_address_3), (4, b.add_address_company_4, b.prim_address_company_4, b.id_tip_address_4), (5, b.add_address_company_5, b.prim_address_company_5, b.id_tip_address_5))
                      AS v(n, address, note, type)
                WHERE coalesce(btrim(v.address), '') <> ''
                ORDER BY b.row_no, v.n$q$;
    -- requisites: the legal form, then the private-person form
    EXECUTE $q$INSERT INTO dbo.LIST_REQUIS_COMPANY (ID_COMPANY, FULL_NAME, KR_NAME, ADRES_YUR, ADRES_FACT, POCHT_ADR, INN, KPP, BANK_NAME, RS, KS, BIK, GOROD_BANKA, ADRES_BANK, INN_BANKA, DIR_NAME, DIR_STATUS, OKPO, OGRN_CLIENT, DATA_KEM_OGRN, OKONH, OKATO, OKVED, USE_DEFAULT)
               SELECT b.company_id, b.full_name, b.kr_name, b.adres_yur, b.adres_fact, b.pocht_adr, b.inn, b.kpp2, b.bank_name, b.rs, b.ks, b.bik, b.gorod_banka, b.adres_bank, b.inn_banka, b.dir_name, b.dir_status, b.okpo, b.ogrn_client, b.data_kem_ogrn, b.okonh, b.okato, b.okved, 'True'
                 FROM pg_temp.counterparty_import_batch b
                WHERE b.full_name IS NOT NULL OR b.kr_name IS NOT NULL OR b.adres_yur IS NOT NULL OR b.adres_fact IS NOT NULL OR b.pocht_adr IS NOT NULL OR b.inn IS NOT NULL OR b.kpp2 IS NOT NULL OR b.bank_name IS NOT NULL OR b.rs IS NOT NULL OR b.ks IS NOT NULL OR b.bik IS NOT NULL OR b.gorod_banka IS NOT NULL OR b.adres_bank IS NOT NULL OR b.inn_banka IS NOT NULL OR b.dir_name IS NOT NULL OR b.dir_status IS NOT NULL OR b.okpo IS NOT NULL OR b.ogrn_client IS NOT NULL OR b.data_kem_ogrn IS NOT NULL OR b.okonh IS NOT NULL OR b.okato IS NOT NULL OR b.okved IS NOT NULL
                ORDER BY b.row_no$q$;
    EXECUTE $q$INSERT INTO dbo.LIST_REQUIS_FIZ (ID_COMPANY, FIO_REQUIS_FIZ, ADDRES_PROPIS, INN_REQUIS_FIZ, RS_REQUIS_FIZ, KS_REQUIS_FIZ, BANK_NAME_REQUIS_FIZ, BIK_BANK, PASPORT_NUMBER, PASPORT_VIDAN_KEM, GOROD_BANKA_FIZ, ADRES_BANK_FIZ, Seria_pasp_FIZ, KPP, INN_BANKA_FIZ, GRAJDAN_FIZ, KOD_PODRAZDELEN_FIZ, PASPORT_VIDAN_DATA, DATE_HAPY, USE_DEFAULT)
               SELECT b.company_id, b.fio_requis_fiz, b.addres_propis, b.inn_requis_fiz, b.rs_requis_fiz, b.ks_requis_fiz, b.bank_name_requis_fiz, b.bik_bank, b.pasport_number, b.pasport_vidan_kem, b.gorod_banka_fiz, b.adres_bank_fiz, b.seria_pasp_fiz, b.kpp, b.inn_banka_fiz, b.grajdan_fiz, b.kod_podrazdelen_fiz, b.pasport_vidan_data, b.date_hapy, 'True'
                 FROM pg_temp.counterparty_import_batch b
                WHERE b.fio_requis_fiz IS NOT NULL OR b.addres_propis IS NOT NULL OR b.inn_requis_fiz IS NOT NULL OR b.rs_requis_fiz IS NOT NULL OR b.ks_requis_fiz IS NOT NULL OR b.bank_name_requis_fiz IS NOT NULL OR b.bik_bank IS NOT NULL OR b.pasport_number IS NOT NULL OR b.pasport_vidan_kem IS NOT NULL OR b.gorod_banka_fiz IS NOT NULL OR b.adres_bank_fiz IS NOT NULL OR b.seria_pasp_fiz IS NOT NULL OR b.kpp IS NOT NULL OR b.inn_banka_fiz IS NOT NULL OR b.grajdan_fiz IS NOT NULL OR b.kod_podrazdelen_fiz IS NOT NULL OR b.pasport_vidan_data IS NOT NULL OR b.date_hapy IS NOT NULL
                ORDER BY b.row_no$q$;
    DROP TABLE pg_temp.counterparty_import_batch;
    DROP TABLE pg_temp.counterparty_import_persons;
END
$$;
