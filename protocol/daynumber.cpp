/*
 * Converts between QDateTime and the day-number double, with the fraction being milliseconds since
 * midnight divided by 86400000.
 */
#include "daynumber.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
constexpr double kMaxDays = 3000000.0;   // far beyond year 9999, well inside qint64
}

double DayNumber::fromDateTime(const QDateTime &moment)
{
    if (!moment.isValid())
        return 0;
    // An invalid moment gives 0, the same as midnight at the epoch; 1.5 reads as noon on the day
    // after the epoch.
    return double(kEpoch.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime DayNumber::toDateTime(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays)
        return {};
    const double whole = std::floor(days);
    // Rounding can reach 86400000, which is handled as midnight of the next day.
    const int ms = int(std::llround((days - whole) * kMsPerDay));
    // floor keeps negatives correct: -0.25 gives the day before the epoch at 18:00.
    QDate date = kEpoch.addDays(qint64(whole));
    if (ms >= 86400000)
        return QDateTime(date.addDays(1), QTime(0, 0));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}
