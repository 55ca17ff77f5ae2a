#pragma once
// Time zones as the lists show them, and a counterparty's offset from its city.
#include <QString>
#include <optional>

// "(UTC+03:00) Name": the sign ("+" from 0 up), the hours as two digits, ":00) ", the name
QString TimeZoneLabel(int Offset, const QString& Name);
// the time-zone offset (whole hours) of the city whose name equals City, both trimmed,
// in any case; none when there is no such city or its zone is not set. Errors reach the
// caller.
std::optional<int> CityTimeZoneOffset(const QString& City);
