-- Version of the database, compared by the client with its own at log-in:
-- VERSION_NUMB is the client's version without its last component, times ten.
CREATE TABLE dbo.LIST_VERSION (
    VERSION_NUMB     integer,
    VERSION_NUBB_STR citext
);

INSERT INTO dbo.LIST_VERSION (VERSION_NUMB, VERSION_NUBB_STR) VALUES (810, '8.1.0');
