-- What the activities report counts per counterparty and what the connections report
-- reads per user and day. Every interval runs from its start up to, not including, its
-- end; a type id that is NULL matches nothing.

-- Tasks of a type of the counterparty planned in the interval, outside the bin.
CREATE FUNCTION dbo.GET_COUNT_CONTACT_BY_VID(ID_COMPANY integer, ID_VID_CONTACT integer,
                                             DATE_START timestamp, DATE_END timestamp)
RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT count(*)::integer
      FROM dbo.LIST_CONTACT_COMPANY c
     WHERE c.ID_COMPANY = $1 AND c.ID_VID_CONTACT = $2
       AND c.DATA_CONTACT >= $3 AND c.DATA_CONTACT < $4
       AND coalesce(c.TRASH, 0) = 0
$$;

-- Documents of a type of the counterparty dated in the interval, outside the bin.
CREATE FUNCTION dbo.GET_COUNT_DOC_BY_TYPE(ID_COMPANY integer, ID_TIP_DOC integer,
                                          DATE_START timestamp, DATE_END timestamp)
RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT count(*)::integer
      FROM dbo.LIST_DOCUMENTS d
     WHERE d.ID_COMPANY = $1 AND d.ID_TIP_DOC = $2
       AND d.DATA_DOC >= $3 AND d.DATA_DOC < $4
       AND coalesce(d.TRASH, 0) = 0
$$;

-- The sum of those documents; 0 without any.
CREATE FUNCTION dbo.GET_SUM_DOC_BY_TYPE(ID_COMPANY integer, ID_TIP_DOC integer,
                                        DATE_START timestamp, DATE_END timestamp)
RETURNS numeric
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT coalesce(sum(d.SUMMA), 0)
      FROM dbo.LIST_DOCUMENTS d
     WHERE d.ID_COMPANY = $1 AND d.ID_TIP_DOC = $2
       AND d.DATA_DOC >= $3 AND d.DATA_DOC < $4
       AND coalesce(d.TRASH, 0) = 0
$$;

-- What the counterparty paid in the interval: its incoming payments outside the bin,
-- in the base currency; 0 without any.
CREATE FUNCTION dbo.GET_SUM_PAYED_FOR_COMPANY(ID_COMPANY integer, DATE_START timestamp, DATE_END timestamp)
RETURNS numeric
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT coalesce(sum(m.SUM_RUB), 0)
      FROM dbo.LIST_MANYS m
     WHERE m.ID_COMPANY = $1 AND m.ID_NAPR = 1
       AND m.DATE_MANY >= $2 AND m.DATE_MANY < $3
       AND coalesce(m.TRASH, 0) = 0
$$;

-- The first log-in of a user (or of the unknown connections, NULL) on a day.
CREATE FUNCTION dbo.GET_MIN_DAY_COUNTRY(ID_MANAGER integer, D integer, M integer, Y integer)
RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT min(l.DATE_IN)
      FROM dbo.LIST_COUNTRY l
     WHERE l.ID_MANAGER IS NOT DISTINCT FROM $1
       AND l.DATE_IN >= make_date($4, $3, $2) AND l.DATE_IN < make_date($4, $3, $2) + 1
$$;

-- The last log-out of the connections begun that day; NULL while one of them is open,
-- since the day has no last log-out yet.
CREATE FUNCTION dbo.GET_MAX_DAY_COUNTRY(ID_MANAGER integer, D integer, M integer, Y integer)
RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT CASE WHEN bool_or(l.DATE_OUT IS NULL) THEN NULL ELSE max(l.DATE_OUT) END
      FROM dbo.LIST_COUNTRY l
     WHERE l.ID_MANAGER IS NOT DISTINCT FROM $1
       AND l.DATE_IN >= make_date($4, $3, $2) AND l.DATE_IN < make_date($4, $3, $2) + 1
$$;
