/*
 * Formats time-zone labels and asks the database function for a city's offset.
 */
#include "Geography.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include <cstdlib>

QString TimeZoneLabel(int Offset, const QString& Name)
{
    // The sign is written apart from the padded absolute value: 3 gives "+03", -5 gives "-05". The
    // name goes in last, so a "%1" inside it is not replaced.
    return QStringLiteral("(UTC%1%2:00) %3")
        .arg(Offset >= 0 ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(std::abs(Offset), 2, 10, QLatin1Char('0'))
        .arg(Name);
}

std::optional<int> CityTimeZoneOffset(const QString& City)
{
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(QStringLiteral("SELECT dbo.COMPANY_TIMEZONE_OFFSET(:CITY) AS TIMEZONE_OFFSET"));
    q.paramByName(QStringLiteral("CITY")).setValue(City);
    q.open();
    const ado::Field f = q.fieldByName(QStringLiteral("TIMEZONE_OFFSET"));
    // NULL must stay distinct from 0, which is a real offset.
    if (f.isNull())
        return std::nullopt;
    return f.asInteger();
}
