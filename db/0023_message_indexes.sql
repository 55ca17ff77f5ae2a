-- Internal messages are read by their recipient and their author within a period
-- (the messenger's lists), by their recipient's unread ones (the poll every 12
-- seconds), and with the states each one took (the history). Indexes for those
-- reads, so that a busy table does not slow every workstation's poll.

CREATE INDEX LIST_NOTEPAD_TXT_RECIPIENT_DATE ON dbo.LIST_NOTEPAD_TXT (ID_MANAGER, DATA_TXT);
CREATE INDEX LIST_NOTEPAD_TXT_AUTHOR_DATE ON dbo.LIST_NOTEPAD_TXT (ID_MANAGER_SEND, DATA_TXT);
CREATE INDEX LIST_NOTEPAD_TXT_NOT_READ ON dbo.LIST_NOTEPAD_TXT (ID_MANAGER)
    WHERE ID_PRIZNAK_NOTEPAD_MESSAGE IS DISTINCT FROM 1;
CREATE INDEX LIST_HISTORY_NOTEPAD_MESSAGE ON dbo.LIST_HISTORY_NOTEPAD (ID_NOTEPAD_TXT);
