#pragma once

#include <QString>
#include <QVariant>

// Display formats of grid columns and summaries, as the screens declare them:
// - number patterns with optional sections "positive;negative;zero": literal text, "0" and "#"
//   digit places, "," for thousands separators, "." for the decimal separator
//   ("€ ,0.00;-€ ,0.00", "0", "Aantal = 0", "GEMIDDELD = 0.00");
// - printf patterns "%5.2f", "%d", "%s";
// - date patterns "dd-mm-yyyy", "hh:nn" (mm is the month, nn the minute).
// Separators are the workstation's (QLocale()).
namespace DisplayFormat {

QString format(const QVariant &value, const QString &pattern);
QString formatNumber(double value, const QString &pattern);

// The pattern written as a spreadsheet number format; empty when it has no equivalent.
QString spreadsheetFormat(const QString &pattern);

bool isDatePattern(const QString &pattern);
bool isNumeric(const QVariant &value);

} // namespace DisplayFormat
