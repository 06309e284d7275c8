/*
 * Formats and parses dates in one fixed day-month-year form with "-" separators, independent of
 * locale.
 */
#include "dates.h"

#include <QRegularExpression>

namespace Dates {

QString shortDateFormat()
{
    return QStringLiteral("dd-MM-yyyy");
}

QChar dateSeparator()
{
    return u'-';
}

QString DateToText(QDate date)
{
    return date.isValid() ? date.toString(shortDateFormat()) : QString();
}

QString DateTimeToText(const QDateTime &at)
{
    // An invalid date gives an empty date part, which leaves a leading blank before the time.
    return DateToText(at.date()) + u' ' + at.time().toString(QStringLiteral("hh:mm:ss"));
}

QDate TextToDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})-(\\d{1,2})-(\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    // Numbers that match the pattern but name no real day, such as "31-02-2026", yield an invalid
    // QDate.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

} // namespace Dates
