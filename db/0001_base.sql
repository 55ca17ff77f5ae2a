-- Base of the database: extensions, the dbo schema and the record of applied files.
--
-- 0 means none in key columns; such columns carry no foreign-key constraint.
--
-- The database itself is created by tavrindesk-db (UTF-8, locale C.UTF-8), which
-- also puts dbo and public on the database's search path, so that dbo.X and X
-- both name the same object. Every file here runs in its own transaction.

-- case-insensitive text for every text column
CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public;
-- crypt()/gen_salt() for the users' password hashes
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;

CREATE SCHEMA IF NOT EXISTS dbo;

-- one row per applied file of db/, written by tavrindesk-db
CREATE TABLE IF NOT EXISTS dbo.SCHEMA_MIGRATIONS (
    FILE_NAME  citext PRIMARY KEY,
    APPLIED_AT timestamp NOT NULL DEFAULT localtimestamp,
    CHECKSUM   text NOT NULL
);
