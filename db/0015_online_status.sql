-- Presence of users: every client marks its user online with a heartbeat and
-- offline when it disconnects; the users-online list reads MANAGERS.ONLINE.

-- Sets the presence of one user (1 online, 2 offline); returns the number of rows
-- changed (0 when there is no such user, e.g. nobody was logged in).
CREATE FUNCTION dbo.UPDATE_ONLINE_STATUS(ID_MANAGER integer, ONLINE integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    changed integer;
BEGIN
    UPDATE dbo.MANAGERS AS m
       SET ONLINE = UPDATE_ONLINE_STATUS.ONLINE
     WHERE m.ID_MANAGER = UPDATE_ONLINE_STATUS.ID_MANAGER;
    GET DIAGNOSTICS changed = ROW_COUNT;
    RETURN changed;
END
$$;
