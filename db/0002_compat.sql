-- Functions under the names the client's SQL texts use, with the meaning those
-- texts expect. Date parts are passed as text ('ss', 'mi', ...), in any case.

-- isnull(a, b): a unless it is NULL, else b; any pair of compatible types
-- (text/citext, integer, bigint, numeric, mixed integer/numeric, timestamp, date, boolean)
CREATE FUNCTION dbo.isnull(value anycompatible, replacement anycompatible)
RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT coalesce(value, replacement) $$;

-- getdate(): the server's local date and time (session time zone) at the start of the statement
CREATE FUNCTION dbo.getdate()
RETURNS timestamp without time zone
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT statement_timestamp()::timestamp without time zone $$;

-- datediff(part, a, b): number of part boundaries crossed from a to b (negative when b < a);
-- seconds are counted on whole-second boundaries, fractions are never rounded
CREATE FUNCTION dbo.datediff(part text, startdate timestamp, enddate timestamp)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
BEGIN
    CASE lower(part)
    WHEN 'yy', 'year' THEN
        RETURN extract(year FROM enddate) - extract(year FROM startdate);
    WHEN 'mm', 'month' THEN
        RETURN (extract(year FROM enddate) * 12 + extract(month FROM enddate))
             - (extract(year FROM startdate) * 12 + extract(month FROM startdate));
    WHEN 'dd', 'day' THEN
        RETURN enddate::date - startdate::date;
    WHEN 'hh', 'hour' THEN
        RETURN (extract(epoch FROM date_trunc('hour', enddate))
              - extract(epoch FROM date_trunc('hour', startdate))) / 3600;
    WHEN 'mi', 'minute' THEN
        RETURN (extract(epoch FROM date_trunc('minute', enddate))
              - extract(epoch FROM date_trunc('minute', startdate))) / 60;
    WHEN 'ss', 'second' THEN
        RETURN extract(epoch FROM date_trunc('second', enddate))
             - extract(epoch FROM date_trunc('second', startdate));
    ELSE
        RAISE EXCEPTION 'datediff: unknown date part "%"', part USING ERRCODE = 'invalid_parameter_value';
    END CASE;
END
$$;

-- dateadd(part, n, ts): ts moved by n parts; a month or year step ends on the last
-- day of the month when the day does not exist there
CREATE FUNCTION dbo.dateadd(part text, amount integer, ts timestamp)
RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
BEGIN
    CASE lower(part)
    WHEN 'yy', 'year'   THEN RETURN ts + make_interval(years => amount);
    WHEN 'mm', 'month'  THEN RETURN ts + make_interval(months => amount);
    WHEN 'dd', 'day'    THEN RETURN ts + make_interval(days => amount);
    WHEN 'hh', 'hour'   THEN RETURN ts + make_interval(hours => amount);
    WHEN 'mi', 'minute' THEN RETURN ts + make_interval(mins => amount);
    WHEN 'ss', 'second' THEN RETURN ts + make_interval(secs => amount);
    ELSE
        RAISE EXCEPTION 'dateadd: unknown date part "%"', part USING ERRCODE = 'invalid_parameter_value';
    END CASE;
END
$$;

-- len(s): number of characters without trailing blanks
CREATE FUNCTION dbo.len(s text)
RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT length(rtrim(s, ' ')) $$;
