/*
 * Converts between dates and day numbers: the whole part counts days from kDayZero and the
 * fraction is the time of day over 86,400,000 ms. For example, 0.25 is 06:00 on day zero. parse()
 * reads "dd-mm-yyyy" text with separators -, / or . and an optional time.
 */
#include "daynumbers.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

} // namespace

namespace DayNumbers {

double fromDate(QDate date)
{
    return double(kDayZero.daysTo(date));
}

double fromDateTime(const QDateTime &moment)
{
    return fromDate(moment.date()) + moment.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime toDateTime(double days)
{
    // Non-finite values and anything beyond ±3,000,000 days give an invalid QDateTime.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return {};
    // floor() keeps the fraction positive for negative values: -0.25 is day -1 at 18:00.
    const double whole = std::floor(days);
    const int ms = int(std::lround((days - whole) * kMsPerDay));
    QDate date = kDayZero.addDays(qint64(whole));
    // Rounding can reach a full day, for example with a fraction of 0.9999999999. That becomes the
    // next day's midnight.
    if (ms >= 86400000)
        return QDateTime(date.addDays(1), QTime(0, 0));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

std::optional<double> parse(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\d{1,2})[-/.](\\d{1,2})[-/.](\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    // The captures are day, month, year in that order, so "31-02-2024" is refused as an invalid
    // date.
    const QDate date(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        time = QTime(m.capturedView(4).toInt(), m.capturedView(5).toInt(),
                     m.hasCaptured(6) ? m.capturedView(6).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return fromDate(date) + time.msecsSinceStartOfDay() / kMsPerDay;
}

} // namespace DayNumbers
