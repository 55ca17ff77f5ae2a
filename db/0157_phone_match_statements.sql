-- The softphone's number match is its own two statements again (each works the caller's
-- key out once in a sub-select, so that a kept statement plans alike for every number):
-- the two functions that held them are no longer called.
DROP FUNCTION IF EXISTS dbo.COMPANIES_BY_PHONE(text);
DROP FUNCTION IF EXISTS dbo.CONTACTS_BY_PHONE(text, integer);
