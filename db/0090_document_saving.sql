-- Saving a document: ADD_NEW_DOCUMENT stores a new header and returns its key,
-- UPDATE_DOCUMENT rewrites one. A number is unique among the documents of one type, one
-- calendar year of DATA_DOC and one set of own requisites that are outside the recycle bin; the
-- partial unique index below holds that for inserts and updates alike, so two users
-- saving the same number at once store one document.
-- The arguments share their names with the table's columns, so the bodies name them by
-- position.

-- The numeric part of a number is dbo.GET_NUMBERDOC (the stock documents' numbering
-- made it first: the first run of digits as text, '0' without one); the reminder reads
-- it as a numeric value, none for '0', so that '10' comes after '9'.
CREATE UNIQUE INDEX IF NOT EXISTS LIST_DOCUMENTS_NUMBER_UNIQUE
    ON dbo.LIST_DOCUMENTS (ID_TIP_DOC, (date_part('year', DATA_DOC)), ID_SPR_REQUIS, NUMBER_DOC)
    WHERE coalesce(TRASH, 0) = 0;

-- The number reminder reads the highest number of a type, year and requisites.
CREATE INDEX IF NOT EXISTS LIST_DOCUMENTS_NUMBER_REMINDER
    ON dbo.LIST_DOCUMENTS (ID_TIP_DOC, ID_SPR_REQUIS, (date_part('year', DATA_DOC)), (CAST(NULLIF(dbo.GET_NUMBERDOC(NUMBER_DOC::text), '0') AS numeric)) DESC NULLS LAST)
    WHERE coalesce(TRASH, 0) = 0;

-- A new document's header.
--    1 ID_COMPANY  2 ID_TIP_DOC  3 ID_PRIZNZK_DOC  4 NUMBER_DOC  5 DATA_DOC  6 DATE_CLOSING
--    7 NDS_DIRECTION  8 PRIM_DOC  9 ID_SPR_REQUIS  10 ID_VALUTA  11 ID_CONTACT_MAN  12 SUMMA
--   13 ID_PRIZNAK_INCLUDE_TOVAR  14 ID_REQUIS_COMPANY  15 ID_DOC_OSNOV  16 ID_LIST_REQUIS_FIZ
--   17 SUM_PROPIS  18 NA_OSNOV_COMPANY  19 NA_OSNOV_CLIENT  20 ID_MANAGER  21 ID_MANAGER_EXE
--   22 ID_LIST_PROJECT_COMPANY  23 ID_DEAL
CREATE OR REPLACE FUNCTION dbo.ADD_NEW_DOCUMENT(
    ID_COMPANY               integer,
    ID_TIP_DOC               integer,
    ID_PRIZNZK_DOC           integer,
    NUMBER_DOC               citext,
    DATA_DOC                 timestamp,
    DATE_CLOSING             timestamp DEFAULT NULL,
    NDS_DIRECTION            boolean DEFAULT false,
    PRIM_DOC                 citext DEFAULT NULL,
    ID_SPR_REQUIS            integer DEFAULT NULL,
    ID_VALUTA                integer DEFAULT NULL,
    ID_CONTACT_MAN           integer DEFAULT 0,
    SUMMA                    numeric DEFAULT NULL,
    ID_PRIZNAK_INCLUDE_TOVAR integer DEFAULT NULL,
    ID_REQUIS_COMPANY        integer DEFAULT NULL,
    ID_DOC_OSNOV             integer DEFAULT NULL,
    ID_LIST_REQUIS_FIZ       integer DEFAULT NULL,
    SUM_PROPIS               citext DEFAULT NULL,
    NA_OSNOV_COMPANY         citext DEFAULT NULL,
    NA_OSNOV_CLIENT          citext DEFAULT NULL,
    ID_MANAGER               integer DEFAULT NULL,
    ID_MANAGER_EXE           integer DEFAULT NULL,
    ID_LIST_PROJECT_COMPANY  integer DEFAULT NULL,
    ID_DEAL                  integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    new_id integer;
BEGIN
    INSERT INTO dbo.LIST_DOCUMENTS (
        ID_COMPANY, ID_TIP_DOC, ID_PRIZNZK_DOC, NUMBER_DOC, DATA_DOC, DATE_CLOSING, NDS_DIRECTION, PRIM_DOC,
        ID_SPR_REQUIS, ID_VALUTA, ID_CONTACT_MAN, SUMMA, ID_PRIZNAK_INCLUDE_TOVAR, ID_REQUIS_COMPANY, ID_DOC_OSNOV,
        ID_LIST_REQUIS_FIZ, SUM_PROPIS, NA_OSNOV_COMPANY, NA_OSNOV_CLIENT, ID_MANAGER, ID_MANAGER_EXE,
        ID_LIST_PROJECT_COMPANY, ID_DEAL, TRASH)
    VALUES ($1, $2, $3, $4, $5, $6, coalesce($7, false), $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19,
            $20, $21, CASE WHEN $22 >= 1 THEN $22 END, CASE WHEN $23 >= 1 THEN $23 END, 0)
    RETURNING LIST_DOCUMENTS.ID_DOC INTO new_id;
    RETURN new_id;
END
$$;

-- An existing document's header rewritten; a NULL deal keeps the deal it has (a card
-- opened without its deal must not unlink it).
--    1 ID_DOC, then 2..23 as ADD_NEW_DOCUMENT's 1..19, 21..23 (no ID_MANAGER)
CREATE OR REPLACE FUNCTION dbo.UPDATE_DOCUMENT(
    ID_DOC                   integer,
    ID_COMPANY               integer,
    ID_TIP_DOC               integer,
    ID_PRIZNZK_DOC           integer,
    NUMBER_DOC               citext,
    DATA_DOC                 timestamp,
    DATE_CLOSING             timestamp DEFAULT NULL,
    NDS_DIRECTION            boolean DEFAULT false,
    PRIM_DOC                 citext DEFAULT NULL,
    ID_SPR_REQUIS            integer DEFAULT NULL,
    ID_VALUTA                integer DEFAULT NULL,
    ID_CONTACT_MAN           integer DEFAULT 0,
    SUMMA                    numeric DEFAULT NULL,
    ID_PRIZNAK_INCLUDE_TOVAR integer DEFAULT 1,
    ID_REQUIS_COMPANY        integer DEFAULT NULL,
    ID_DOC_OSNOV             integer DEFAULT NULL,
    ID_LIST_REQUIS_FIZ       integer DEFAULT NULL,
    SUM_PROPIS               citext DEFAULT NULL,
    NA_OSNOV_COMPANY         citext DEFAULT NULL,
    NA_OSNOV_CLIENT          citext DEFAULT NULL,
    ID_MANAGER_EXE           integer DEFAULT NULL,
    ID_LIST_PROJECT_COMPANY  integer DEFAULT NULL,
    ID_DEAL                  integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE dbo.LIST_DOCUMENTS d SET
        ID_COMPANY = $2, ID_TIP_DOC = $3, ID_PRIZNZK_DOC = $4, NUMBER_DOC = $5, DATA_DOC = $6, DATE_CLOSING = $7,
        NDS_DIRECTION = coalesce($8, false), PRIM_DOC = $9, ID_SPR_REQUIS = $10, ID_VALUTA = $11,
        ID_CONTACT_MAN = $12, SUMMA = $13, ID_PRIZNAK_INCLUDE_TOVAR = coalesce($14, 1), ID_REQUIS_COMPANY = $15,
        ID_DOC_OSNOV = $16, ID_LIST_REQUIS_FIZ = $17, SUM_PROPIS = $18, NA_OSNOV_COMPANY = $19,
        NA_OSNOV_CLIENT = $20, ID_MANAGER_EXE = $21, ID_LIST_PROJECT_COMPANY = CASE WHEN $22 >= 1 THEN $22 END,
        ID_DEAL = CASE WHEN $23 >= 1 THEN $23 ELSE d.ID_DEAL END
    WHERE d.ID_DOC = $1;
    RETURN $1;
END
$$;
