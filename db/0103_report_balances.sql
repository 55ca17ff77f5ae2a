-- The balance of an account at the end of a day, in roubles (CALC_ACCOUNT_BALANCE_RUR)
-- and in the account's currency (CALC_ACCOUNT_BALANCE_CUR): the opening balance set on
-- SALDO_DATE, plus the paid income, less the paid expense of the account after that
-- moment, through the end of the day. Payments in the recycle bin and payments not paid
-- (status other than 1) do not count; an account without an opening date counts all
-- its payments from zero.
CREATE OR REPLACE FUNCTION dbo.CALC_ACCOUNT_BALANCE(p_account integer, p_date date, p_in_currency boolean)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(CASE WHEN p_in_currency THEN a.SALDO_CUR ELSE a.SALDO_RUR END, 0) + coalesce((
        SELECT sum((CASE m.ID_NAPR WHEN 1 THEN 1 WHEN 2 THEN -1 ELSE 0 END)
                   * CASE WHEN p_in_currency THEN m.SUM_VALUTA ELSE m.SUM_RUB END)
        FROM dbo.LIST_MANYS m
        WHERE m.ID_LIST_SPR_LIST_SCHETS_MONY = a.ID_LIST_SPR_LIST_SCHETS_MONY
          AND m.ID_SUB_PRIZNAK_MANY = 1
          AND coalesce(m.TRASH, 0) = 0
          AND (a.SALDO_DATE IS NULL OR m.DATE_MANY > a.SALDO_DATE)
          AND m.DATE_MANY < p_date + 1), 0)
    FROM dbo.LIST_SPR_SCHETS_MONY a
    WHERE a.ID_LIST_SPR_LIST_SCHETS_MONY = p_account
$$;

CREATE OR REPLACE FUNCTION dbo.CALC_ACCOUNT_BALANCE_RUR(p_account integer, p_date date)
RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT dbo.CALC_ACCOUNT_BALANCE(p_account, p_date, false) $$;

CREATE OR REPLACE FUNCTION dbo.CALC_ACCOUNT_BALANCE_CUR(p_account integer, p_date date)
RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT dbo.CALC_ACCOUNT_BALANCE(p_account, p_date, true) $$;

-- The period reports pick documents by their date and payments by their day.
CREATE INDEX IF NOT EXISTS LIST_DOCUMENTS_DATA_DOC ON dbo.LIST_DOCUMENTS (DATA_DOC);
CREATE INDEX IF NOT EXISTS LIST_MANYS_DATE_MANY ON dbo.LIST_MANYS (DATE_MANY);
