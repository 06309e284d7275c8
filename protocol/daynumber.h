#pragma once

#include <QDateTime>

// Date-times on the link and in the session state are day numbers: whole days since
// 30 December 1899 plus the time of day as a fraction, read as wall-clock time.
namespace DayNumber {

double fromDateTime(const QDateTime &moment);
QDateTime toDateTime(double days);     // local time; an out-of-range value gives an invalid result

} // namespace DayNumber
