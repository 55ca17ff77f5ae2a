-- Administration of counterparties: merging duplicate cards, deleting a trashed
-- counterparty for good, hand-over to another user and its log, change of
-- department, holdings and curators.

-- ---------------------------------------------------------------------------
-- Merging: the rows of a source counterparty move to the target, kind by kind
-- ---------------------------------------------------------------------------

-- Moves the rows of ID_COMPANY_SOURCE to ID_COMPANY_TARGET for every kind whose flag
-- is set. The target keeps its own default requisites and its main phone: moved rows
-- lose those marks (a counterparty's persons' phones count among its numbers). The users that stand for the source follow it always. Nothing is
-- moved (and an error is raised) when either counterparty does not exist or both are
-- the same. Returns the number of rows moved.
CREATE FUNCTION dbo.MERGE_COMPANIES(ID_COMPANY_SOURCE integer, ID_COMPANY_TARGET integer,
    MERGE_CONTACT_MEN boolean, MERGE_CONTACT_INFO boolean, MERGE_REQUIZ boolean,
    MERGE_CURATOR boolean, MERGE_TASK boolean, MERGE_DEAL boolean, MERGE_PROJECT boolean,
    MERGE_FILES boolean, MERGE_MONEY boolean, MERGE_STOCK boolean, MERGE_MAIL boolean,
    MERGE_PHONECALL boolean, MERGE_COMMENTS boolean, MERGE_DOCS boolean)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    src integer := MERGE_COMPANIES.ID_COMPANY_SOURCE;
    dst integer := MERGE_COMPANIES.ID_COMPANY_TARGET;
    moved integer := 0;
    n integer;
    t text;
BEGIN
    IF src IS NULL OR dst IS NULL OR src = dst THEN
        RAISE EXCEPTION 'Карточка-источник и карточка-получатель должны быть разными контрагентами.';
    END IF;
    -- both rows are locked until the end of the caller's transaction
    PERFORM 1 FROM dbo.COMPANY c WHERE c.ID_COMPANY = src FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Контрагент с кодом % не найден.', src;
    END IF;
    PERFORM 1 FROM dbo.COMPANY c WHERE c.ID_COMPANY = dst FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Контрагент с кодом % не найден.', dst;
    END IF;

    IF MERGE_CONTACT_MEN THEN
        -- the persons' own channels go with them
        FOREACH t IN ARRAY ARRAY['LIST_TELEPHONES', 'LIST_EMAIL_CLIENT', 'LIST_SKYPE_NUMBERS',
                                 'LIST_ICQ_NUMBERS', 'LIST_ADD_COMMUNICATION'] LOOP
            EXECUTE format('UPDATE dbo.%s SET ID_COMPANY = $2%s WHERE ID_COMPANY = $1 AND ID_CONTACT_MAN > 0',
                           t, CASE WHEN t = 'LIST_TELEPHONES' THEN ', ISMAIN = false' ELSE '' END)
                USING src, dst;
            GET DIAGNOSTICS n = ROW_COUNT;
            moved := moved + n;
        END LOOP;
        UPDATE dbo.LIST_CONTACT_MAN SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_CONTACT_INFO THEN
        -- the counterparty's own channels and addresses
        FOREACH t IN ARRAY ARRAY['LIST_TELEPHONES', 'LIST_EMAIL_CLIENT', 'LIST_SKYPE_NUMBERS',
                                 'LIST_ICQ_NUMBERS', 'LIST_ADD_COMMUNICATION'] LOOP
            EXECUTE format('UPDATE dbo.%s SET ID_COMPANY = $2%s WHERE ID_COMPANY = $1 AND coalesce(ID_CONTACT_MAN, 0) <= 0',
                           t, CASE WHEN t = 'LIST_TELEPHONES' THEN ', ISMAIN = false' ELSE '' END)
                USING src, dst;
            GET DIAGNOSTICS n = ROW_COUNT;
            moved := moved + n;
        END LOOP;
        UPDATE dbo.LIST_ADD_ADDRESS_COMPANY SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
        UPDATE dbo.LIST_ADD_URL_ADDRESS_COMPANY SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_REQUIZ THEN
        FOREACH t IN ARRAY ARRAY['LIST_REQUIS_COMPANY', 'LIST_REQUIS_FIZ', 'LIST_SPR_OSNOV_DOC_COMPANY'] LOOP
            EXECUTE format('UPDATE dbo.%s SET ID_COMPANY = $2, USE_DEFAULT = CASE WHEN USE_DEFAULT = ''True'' '
                           'THEN ''False'' ELSE USE_DEFAULT END WHERE ID_COMPANY = $1', t)
                USING src, dst;
            GET DIAGNOSTICS n = ROW_COUNT;
            moved := moved + n;
        END LOOP;
    END IF;
    IF MERGE_CURATOR THEN
        UPDATE dbo.LIST_CURATOR_COMPANY SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_TASK THEN
        UPDATE dbo.LIST_CONTACT_COMPANY SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_DEAL THEN
        UPDATE dbo.LIST_DEAL SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_PROJECT THEN
        UPDATE dbo.LIST_PROJECT_COMPANY SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_FILES THEN
        UPDATE dbo.LIST_ATACH_DOCUMENTS SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_MONEY THEN
        UPDATE dbo.LIST_MANYS SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_STOCK THEN
        UPDATE dbo.LIST_STOCK_DOC SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
        UPDATE dbo.LIST_STOCK_DOC_TOVAR SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_MAIL THEN
        UPDATE dbo.LIST_MSOUTLOOK_MESSAGES SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_PHONECALL THEN
        UPDATE dbo.LIST_LOG_CALL SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_COMMENTS THEN
        UPDATE dbo.LIST_PRIM_COMPANY SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    IF MERGE_DOCS THEN
        UPDATE dbo.LIST_DOCUMENTS SET ID_COMPANY = dst WHERE ID_COMPANY = src;
        GET DIAGNOSTICS n = ROW_COUNT;
        moved := moved + n;
    END IF;
    -- a user standing for the source now stands for the target
    UPDATE dbo.MANAGERS SET ID_COMPANY = dst WHERE ID_COMPANY = src;
    RETURN moved;
END
$$;

-- ---------------------------------------------------------------------------
-- Deleting a counterparty for good
-- ---------------------------------------------------------------------------

-- Removes the rows left behind by counterparties that no longer exist: requisites,
-- contact persons, channels, addresses, curators, holding memberships, favourites.
CREATE FUNCTION dbo.DELETE_COMPANY_DATA()
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    removed integer := 0;
    n integer;
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['LIST_REQUIS_COMPANY', 'LIST_REQUIS_FIZ', 'LIST_SPR_OSNOV_DOC_COMPANY',
                             'LIST_TELEPHONES', 'LIST_EMAIL_CLIENT', 'LIST_SKYPE_NUMBERS', 'LIST_ICQ_NUMBERS',
                             'LIST_ADD_COMMUNICATION', 'LIST_ADD_ADDRESS_COMPANY', 'LIST_ADD_URL_ADDRESS_COMPANY',
                             'LIST_CONTACT_MAN', 'LIST_CURATOR_COMPANY', 'LIST_COMP_TO_HOLDING',
                             'LIST_FAVORITES_COMPANY'] LOOP
        EXECUTE format('DELETE FROM dbo.%s x WHERE x.ID_COMPANY IS NOT NULL AND NOT EXISTS '
                       '(SELECT 1 FROM dbo.COMPANY c WHERE c.ID_COMPANY = x.ID_COMPANY)', t);
        GET DIAGNOSTICS n = ROW_COUNT;
        removed := removed + n;
    END LOOP;
    RETURN removed;
END
$$;

-- Deletes a counterparty that is in the recycle bin for good, with its tasks, stock
-- documents and their lines, projects and their property values, and payments; then
-- the data left behind. A counterparty not in the bin (restored meanwhile) keeps
-- everything. Returns the number of counterparty rows deleted (0 or 1).
CREATE FUNCTION dbo.PURGE_TRASH_COMPANY(ID_ROW integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    purge_id integer := PURGE_TRASH_COMPANY.ID_ROW;
    n integer;
BEGIN
    DELETE FROM dbo.LIST_CONTACT_COMPANY
     WHERE ID_COMPANY IN (SELECT c.ID_COMPANY FROM dbo.COMPANY c WHERE c.TRASH = 1 AND c.ID_COMPANY = purge_id);
    DELETE FROM dbo.LIST_STOCK_DOC_TOVAR l
     USING dbo.LIST_STOCK_DOC d
     WHERE l.ID_LIST_STOCK_DOC = d.ID_LIST_STOCK_DOC
       AND d.ID_COMPANY IN (SELECT c.ID_COMPANY FROM dbo.COMPANY c WHERE c.TRASH = 1 AND c.ID_COMPANY = purge_id);
    DELETE FROM dbo.LIST_STOCK_DOC
     WHERE ID_COMPANY IN (SELECT c.ID_COMPANY FROM dbo.COMPANY c WHERE c.TRASH = 1 AND c.ID_COMPANY = purge_id);
    DELETE FROM dbo.LIST_PROPERTIES_PROGECT_COMPANY v
     USING dbo.LIST_PROJECT_COMPANY p, dbo.COMPANY c
     WHERE v.ID_LIST_PROJECT_COMPANY = p.ID_LIST_PROJECT_COMPANY
       AND p.ID_COMPANY = c.ID_COMPANY AND c.TRASH = 1 AND c.ID_COMPANY = purge_id;
    DELETE FROM dbo.LIST_PROJECT_COMPANY
     WHERE ID_COMPANY IN (SELECT c.ID_COMPANY FROM dbo.COMPANY c WHERE c.TRASH = 1 AND c.ID_COMPANY = purge_id);
    DELETE FROM dbo.LIST_MANYS
     WHERE ID_COMPANY IN (SELECT c.ID_COMPANY FROM dbo.COMPANY c WHERE c.TRASH = 1 AND c.ID_COMPANY = purge_id);
    DELETE FROM dbo.COMPANY WHERE TRASH = 1 AND ID_COMPANY = purge_id;
    GET DIAGNOSTICS n = ROW_COUNT;
    PERFORM dbo.DELETE_COMPANY_DATA();
    RETURN n;
END
$$;

-- ---------------------------------------------------------------------------
-- Hand-over to another user and its log
-- ---------------------------------------------------------------------------

-- The log as the hand-over writes it: the receiver and the local date of the hand-over.
ALTER TABLE dbo.DRIVE_COMPANY RENAME COLUMN ID_MANAGER_RECIPIENT TO ID_MANAGER_RECEIVER;
ALTER TABLE dbo.DRIVE_COMPANY RENAME COLUMN DATE_DRIVE TO DATA_SEND;
ALTER TABLE dbo.DRIVE_COMPANY ALTER COLUMN DATA_SEND SET DEFAULT CAST(localtimestamp AS date);
CREATE INDEX IF NOT EXISTS DRIVE_COMPANY_DATA_SEND ON dbo.DRIVE_COMPANY (DATA_SEND);

-- the names of the sending and the receiving user of each hand-over
CREATE VIEW dbo.MANAGER_SENDER AS
SELECT d.ID_DRIVE_COMPANY, m.MANAGER_NAME
  FROM dbo.DRIVE_COMPANY d
  JOIN dbo.MANAGERS m ON m.ID_MANAGER = d.ID_MANAGER_SENDER;

CREATE VIEW dbo.MANAGER_RECEIVER AS
SELECT d.ID_DRIVE_COMPANY, m.MANAGER_NAME
  FROM dbo.DRIVE_COMPANY d
  JOIN dbo.MANAGERS m ON m.ID_MANAGER = d.ID_MANAGER_RECEIVER;

-- Makes ID_MANAGER responsible for the counterparty and moves it to his department.
-- A counterparty that no longer exists is an error: nothing is handed over.
CREATE FUNCTION dbo.SEND_COMPANY(ID_COMPANY integer, ID_MANAGER integer, id_group_company integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE dbo.COMPANY c
       SET ID_MANAGER = SEND_COMPANY.ID_MANAGER,
           id_group_company = SEND_COMPANY.id_group_company
     WHERE c.ID_COMPANY = SEND_COMPANY.ID_COMPANY;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Контрагент с кодом % не найден.', SEND_COMPANY.ID_COMPANY;
    END IF;
    RETURN 1;
END
$$;

-- Moves a counterparty to a department.
CREATE FUNCTION dbo.UPDATE_COMPANY_GROUP(ID_COMPANY integer, id_group_company integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    n integer;
BEGIN
    UPDATE dbo.COMPANY c
       SET id_group_company = UPDATE_COMPANY_GROUP.id_group_company
     WHERE c.ID_COMPANY = UPDATE_COMPANY_GROUP.ID_COMPANY;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- ---------------------------------------------------------------------------
-- Holdings and curators
-- ---------------------------------------------------------------------------

-- One membership per counterparty: memberships stored twice before keep their latest row.
DELETE FROM dbo.LIST_COMP_TO_HOLDING x
 USING dbo.LIST_COMP_TO_HOLDING k
 WHERE x.ID_COMPANY = k.ID_COMPANY AND x.ID_LIST_COMP_TO_HOLDING < k.ID_LIST_COMP_TO_HOLDING;
CREATE UNIQUE INDEX LIST_COMP_TO_HOLDING_COMPANY ON dbo.LIST_COMP_TO_HOLDING (ID_COMPANY);
CREATE INDEX IF NOT EXISTS LIST_COMP_TO_HOLDING_HOLDING ON dbo.LIST_COMP_TO_HOLDING (ID_LIST_HOLDING);

-- A holding with members is not deleted.
CREATE FUNCTION dbo.LIST_HOLDING_BEFORE_DELETE()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.LIST_COMP_TO_HOLDING m WHERE m.ID_LIST_HOLDING = OLD.ID_LIST_HOLDING) THEN
        RAISE EXCEPTION 'В составе холдинга есть клиенты.';
    END IF;
    RETURN OLD;
END
$$;
CREATE TRIGGER LIST_HOLDING_BEFORE_DELETE BEFORE DELETE ON dbo.LIST_HOLDING
    FOR EACH ROW EXECUTE FUNCTION dbo.LIST_HOLDING_BEFORE_DELETE();

-- Texts longer than their columns are refused with a clear message.
CREATE FUNCTION dbo.LIST_HOLDING_CHECK_TEXTS()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    IF length(NEW.HOLDING_NAME) > 255 THEN
        RAISE EXCEPTION 'Наименование холдинга длиннее 255 символов.';
    END IF;
    IF length(NEW.HOLDING_PRIM) > 400 THEN
        RAISE EXCEPTION 'Примечание холдинга длиннее 400 символов.';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER LIST_HOLDING_CHECK_TEXTS BEFORE INSERT OR UPDATE ON dbo.LIST_HOLDING
    FOR EACH ROW EXECUTE FUNCTION dbo.LIST_HOLDING_CHECK_TEXTS();

CREATE FUNCTION dbo.LIST_CURATOR_COMPANY_CHECK_TEXTS()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    IF length(NEW.PRIM_CURATOR) > 255 THEN
        RAISE EXCEPTION 'Примечание к куратору длиннее 255 символов.';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER LIST_CURATOR_COMPANY_CHECK_TEXTS BEFORE INSERT OR UPDATE ON dbo.LIST_CURATOR_COMPANY
    FOR EACH ROW EXECUTE FUNCTION dbo.LIST_CURATOR_COMPANY_CHECK_TEXTS();
