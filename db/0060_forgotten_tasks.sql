-- The tasks page asks whether any task not marked final ended before the period: the
-- tasks of each mark that is not final are found by their end, without reading the
-- others.
CREATE INDEX IF NOT EXISTS LIST_CONTACT_COMPANY_MARK_FINAL
    ON dbo.LIST_CONTACT_COMPANY (ID_PRIZNAK_CONTACT, DATA_CONTACT_FINAL);
