-- The record checks answer as the lists show: one rule per scope for both.
--
-- The executor scope of a project holds the projects the user manages and those that
-- hold one of the user's tasks (as the project list's read filter has it); the check
-- passes the user, so the function can answer for that user. A counterparty has no
-- creator or executor scope in its list (its read filter ignores both), so neither
-- function names anyone for module 1.

CREATE OR REPLACE FUNCTION dbo.GET_USE_EDIT_TO_EXECUTER(ID_RECORD integer, ID_MODULE integer)
RETURNS integer
LANGUAGE plpgsql STABLE
AS $$
BEGIN
    RETURN CASE GET_USE_EDIT_TO_EXECUTER.ID_MODULE
        WHEN 2 THEN (SELECT t.ID_MANAGER FROM dbo.LIST_CONTACT_COMPANY AS t WHERE t.ID_CONTACT = GET_USE_EDIT_TO_EXECUTER.ID_RECORD)
        WHEN 3 THEN (SELECT t.ID_MANAGER_VED FROM dbo.LIST_PROJECT_COMPANY AS t WHERE t.ID_LIST_PROJECT_COMPANY = GET_USE_EDIT_TO_EXECUTER.ID_RECORD)
        WHEN 4 THEN (SELECT t.ID_MANAGER_EXE FROM dbo.LIST_DOCUMENTS AS t WHERE t.ID_DOC = GET_USE_EDIT_TO_EXECUTER.ID_RECORD)
        WHEN 5 THEN (SELECT t.ID_MANAGER FROM dbo.LIST_MANYS AS t WHERE t.ID_MANY = GET_USE_EDIT_TO_EXECUTER.ID_RECORD)
        WHEN 6 THEN (SELECT t.ID_MANAGER FROM dbo.LIST_STOCK_DOC AS t WHERE t.ID_LIST_STOCK_DOC = GET_USE_EDIT_TO_EXECUTER.ID_RECORD)
        WHEN 13 THEN (SELECT t.ID_MANAGER FROM dbo.LIST_MSOUTLOOK_MESSAGES AS t WHERE t.ID_LIST_MSOUTLOOK_MESSAGES = GET_USE_EDIT_TO_EXECUTER.ID_RECORD)
        WHEN 20 THEN (SELECT t.ID_MANAGER FROM dbo.LIST_DEAL AS t WHERE t.ID_DEAL = GET_USE_EDIT_TO_EXECUTER.ID_RECORD)
        ELSE NULL
    END;
END
$$;

-- The record's executor as the user's record check asks: the user himself when he is
-- in the record's executor scope (for a project also through one of its tasks), else
-- the record's responsible user or executor (NULL for a missing record).
CREATE FUNCTION dbo.GET_USE_EDIT_TO_EXECUTER(ID_RECORD integer, ID_MODULE integer, ID_MANAGER integer)
RETURNS integer
LANGUAGE sql STABLE
AS $$
    SELECT CASE
        WHEN $2 = 3 AND EXISTS (SELECT 1 FROM dbo.LIST_CONTACT_COMPANY AS t
                                 WHERE t.ID_LIST_PROJECT_COMPANY = $1 AND t.ID_MANAGER = $3)
            THEN $3
        ELSE dbo.GET_USE_EDIT_TO_EXECUTER($1, $2)
    END
$$;
