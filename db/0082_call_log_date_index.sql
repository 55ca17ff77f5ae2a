-- The call log report reads the calls of a period by their date.
CREATE INDEX IF NOT EXISTS LIST_LOG_CALL_DATE ON dbo.LIST_LOG_CALL (DATE_CAL);
