#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Text broadcasts are "COMMAND;value". The value formats are the client's process-wide ones:
// dates day-month-year with "-" or "/", times hours:minutes with optional seconds.
namespace BroadcastValue {

struct Parts
{
    QString command;
    QString value;
};

// Splits at the first ";"; without one the whole text is the command and the value is empty.
Parts split(const QString &text);

std::optional<QDate> parseDate(const QString &value);
// A date alone reads as midnight.
std::optional<QDateTime> parseDateTime(const QString &value);
std::optional<int> parseInteger(const QString &value);

} // namespace BroadcastValue
