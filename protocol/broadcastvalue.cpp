/*
 * Parses the parts of a text broadcast. split cuts the command from the value, and each parse
 * function trims its input and returns nullopt for anything that does not match fully. This lets
 * callers tell a missing or bad value apart from zero.
 */
#include "broadcastvalue.h"

#include <QRegularExpression>

BroadcastValue::Parts BroadcastValue::split(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char(';'));
    if (at < 0)
        return {text, QString()};
    // Only the first semicolon splits, so "A;b;c" gives command "A" and value "b;c".
    return {text.left(at), text.mid(at + 1)};
}

std::optional<QDate> BroadcastValue::parseDate(const QString &value)
{
    QString text = value.trimmed();
    // Slashes become dashes, so one pattern covers both separators; day and month take one or two
    // digits, the year exactly four.
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})-(\\d{1,2})-(\\d{4})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The captures are day, month and year, reordered into QDate's year, month, day; day 31 in
    // month 4 fails isValid.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> BroadcastValue::parseDateTime(const QString &value)
{
    const QString text = value.trimmed();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    // Only the text before the first space is read as the date.
    const auto date = parseDate(space < 0 ? text : text.left(space));
    if (!date)
        return std::nullopt;
    if (space < 0)
        return QDateTime(*date, QTime(0, 0));
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    // Seconds are optional, so "7:5" gives 07:05:00; hour 24 fails isValid below.
    const auto m = re.match(text.mid(space + 1).trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(),
                     m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(*date, time);
}

std::optional<int> BroadcastValue::parseInteger(const QString &value)
{
    bool ok = false;
    // toInt fails on inner spaces, decimals and values outside int.
    const int number = value.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}
