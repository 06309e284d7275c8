#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

// Date-times of the dataset are day numbers: whole days since 30 December 1899 plus the time
// of day as a fraction, read as wall-clock time.
namespace DayNumbers {

double fromDateTime(const QDateTime &moment);
double fromDate(QDate date);
QDateTime toDateTime(double days);   // local time; invalid when out of range
// A literal as filters write it: "dd-mm-yyyy" (also with "/" or "."), optionally followed by a
// time "hh:mm" or "hh:mm:ss".
std::optional<double> parse(QStringView text);

} // namespace DayNumbers
