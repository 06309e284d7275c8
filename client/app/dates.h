#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The process-wide date format: dates are shown and parsed as "dd-mm-yyyy" everywhere in the
// client, whatever the workstation's locale says.
namespace Dates {

QString shortDateFormat(); // "dd-MM-yyyy" in Qt's notation
QChar dateSeparator();     // '-'

QString DateToText(QDate date);              // empty for an invalid date
QString DateTimeToText(const QDateTime &at); // "dd-mm-yyyy hh:mm:ss"
// Accepts one or two digits for day and month and four for the year ("1-2-2026" too);
// anything else gives an invalid date.
QDate TextToDate(const QString &text);

} // namespace Dates
