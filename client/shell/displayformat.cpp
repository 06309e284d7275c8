/*
 * Turns values into display text from the column patterns. format picks the route by pattern: an
 * empty pattern gives a default for the value's type, a leading "%" gives one printf-style
 * conversion, a pattern made only of date letters and separators gives a Qt date string, and
 * anything else goes to formatNumber. formatNumber picks one ";" section by sign and zero.
 * parseSection reduces that section to prefix, suffix and digit counts, and digits renders the
 * number with the locale's separators. spreadsheetFormat reuses the same parsing to rewrite a
 * pattern in spreadsheet syntax.
 */
#include "displayformat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace DisplayFormat {
namespace {

// One ";" section reduced to literal text around a number plus digit counts; hasDigits false means
// the section is only literal text.
struct NumberPattern {
    QString prefix;
    QString suffix;
    // Each "0" before the point; the integer part is padded with leading zeros up to this count,
    // while "#" there adds nothing.
    int minIntegerDigits = 0;
    // minDecimals counts the "0" places after the point, which are always shown; maxDecimals also
    // counts the "#" places, which are dropped when they would be trailing zeros.
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasDigits = false;
};

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

// The first and last "0"/"#" bound the number part, and the text outside it becomes prefix and
// suffix. Example "GEMIDDELD = 0.00": prefix "GEMIDDELD = ", suffix empty, minIntegerDigits 1,
// minDecimals 2, maxDecimals 2.
NumberPattern parseSection(const QString &section)
{
    NumberPattern p;
    int first = -1;
    int last = -1;
    for (int i = 0; i < section.size(); ++i) {
        if (isPlaceholder(section[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // Quote characters are stripped, so quoted literal text shows without its quotes.
    auto literal = [](const QString &text) {
        QString out = text;
        out.remove(u'"');
        out.remove(u'\'');
        return out;
    };
    if (first < 0) {
        p.prefix = literal(section);
        return p;
    }
    p.hasDigits = true;
    // Separators just before the first placeholder belong to the number (",0.00").
    int start = first;
    // Example ",0.00": start backs up to index 0, so the "," sets thousands instead of becoming
    // prefix text.
    while (start > 0 && (section[start - 1] == u',' || section[start - 1] == u'.'))
        --start;
    p.prefix = literal(section.left(start));
    p.suffix = literal(section.mid(last + 1));
    bool afterPoint = false;
    // Only the span from start to last is read; a "," anywhere in it turns grouping on, whatever
    // its position.
    for (int i = start; i <= last; ++i) {
        const QChar c = section[i];
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            p.thousands = true;
        } else if (c == u'0') {
            if (afterPoint) {
                ++p.minDecimals;
                ++p.maxDecimals;
            } else {
                ++p.minIntegerDigits;
            }
        } else if (c == u'#' && afterPoint) {
            ++p.maxDecimals;
        }
    }
    return p;
}

// Formats at maxDecimals, trims trailing zeros down to minDecimals, then fixes the integer part.
// Example "0.0#" with 3.5: "3.50" is trimmed to "3.5". Example "#.##": 0.25 gives ".25", and 0
// goes "0.00", then "0", then empty.
QString digits(double absValue, const NumberPattern &p)
{
    QLocale locale;
    // Group separators appear only when the pattern had a ",".
    locale.setNumberOptions(p.thousands ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString text = locale.toString(absValue, 'f', p.maxDecimals);
    const QString point = locale.decimalPoint();
    int pointAt = text.indexOf(point);
    if (pointAt >= 0) {
        int keep = text.size();
        while (keep > pointAt + 1 + p.minDecimals && text[keep - 1] == u'0')
            --keep;
        text.truncate(keep);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    // Searched again because the trimming may have removed the point.
    pointAt = text.indexOf(point);
    const int integerDigits = pointAt < 0 ? text.size() : pointAt;
    // With no "0" before the point, a lone leading zero is dropped and a bare "0" becomes empty.
    // Otherwise the integer part is padded, e.g. minIntegerDigits 3 turns "7" into "007".
    if (p.minIntegerDigits == 0 && text.startsWith(u'0') && integerDigits == 1 && pointAt >= 0)
        text.remove(0, 1);
    else if (p.minIntegerDigits == 0 && text == QStringLiteral("0"))
        text.clear();
    else if (integerDigits < p.minIntegerDigits)
        text.prepend(QString(p.minIntegerDigits - integerDigits, u'0'));
    return text;
}

// Only the first "%" conversion is replaced, and the text around it is kept; a pattern without one
// comes back unchanged. Precision defaults to 2 for the floating kinds. Only "n" adds group
// separators. Example "%5.2f" with 3.14159 gives " 3.14"; a "-" pads on the right instead.
QString formatPrintf(const QVariant &value, const QString &pattern)
{
    static const QRegularExpression spec(QStringLiteral("%(-?)(\\d*)(?:\\.(\\d+))?([dfsmn])"));
    const QRegularExpressionMatch m = spec.match(pattern);
    if (!m.hasMatch())
        return pattern;
    const bool left = !m.captured(1).isEmpty();
    const int width = m.captured(2).toInt();
    const int precision = m.captured(3).isEmpty() ? 2 : m.captured(3).toInt();
    const QChar kind = m.captured(4).at(0);
    QString body;
    if (kind == u's') {
        body = value.toString();
    } else if (kind == u'd') {
        body = QString::number(value.toLongLong());
    } else {
        QLocale locale;
        locale.setNumberOptions(kind == u'n' ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
        body = locale.toString(value.toDouble(), 'f', precision);
    }
    if (body.size() < width)
        body = left ? body.leftJustified(width) : body.rightJustified(width);
    return pattern.left(m.capturedStart()) + body + pattern.mid(m.capturedEnd());
}

// Translates runs of letters case-insensitively: m becomes M (month), n becomes m (minute),
// d/y/h/s are lowercased, and other runs are copied as written. Example "dd-mm-yyyy hh:nn" gives
// "dd-MM-yyyy hh:mm".
QString qtDatePattern(const QString &pattern)
{
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i].toLower();
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        const QString token(run, c);
        if (c == u'm')
            out += QString(run, u'M');
        else if (c == u'n')
            out += QString(run, u'm');
        else if (c == u'd' || c == u'y' || c == u'h' || c == u's')
            out += token;
        else
            out += pattern.mid(i, run);
        i += run - 1;
    }
    return out;
}

} // namespace

// Only integer and floating metatypes count; a Bool, or a string holding digits, gives false.
bool isNumeric(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// The whole pattern may use only d m y n h s and the separators ": / space . -". It must also
// contain a d or y of either case, or a lowercase "hh" or "nn", so "m" or "s" alone is not a date.
bool isDatePattern(const QString &pattern)
{
    static const QRegularExpression date(QStringLiteral("^[dmynhs:/ .-]+$"), QRegularExpression::CaseInsensitiveOption);
    return !pattern.isEmpty() && date.match(pattern).hasMatch() && pattern.contains(QRegularExpression(QStringLiteral("[dDyY]|hh|nn")));
}

// Non-finite values give empty text.
QString formatNumber(double value, const QString &pattern)
{
    if (!std::isfinite(value))
        return QString();
    const QStringList sections = pattern.split(u';');
    NumberPattern p;
    double shown = value;
    bool minus = false;
    // The negative section gets the absolute value and no automatic minus, because its own prefix
    // carries the sign text. Only the first section gets "-" added in front of its prefix.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        p = parseSection(sections[1]);
        shown = -value;
    } else if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty()) {
        p = parseSection(sections[2]);
    } else {
        p = parseSection(sections[0]);
        minus = value < 0;
        shown = std::fabs(value);
    }
    // A section without digit places shows just its text; for example, the zero section of
    // "0.00;-0.00;-" shows "-" for 0.
    if (!p.hasDigits)
        return p.prefix;
    QString text = digits(shown, p);
    // A value that rounds to zero shows no minus sign.
    if (minus && text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return u'-' + p.prefix + text + p.suffix;
    return p.prefix + text + p.suffix;
}

// Invalid or null values give empty text. The order of the checks matters: "%" is tested before
// the date test, and the date test before the number route.
QString format(const QVariant &value, const QString &pattern)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const int type = value.metaType().id();
    if (pattern.isEmpty()) {
        if (type == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("dd-MM-yyyy"));
        if (type == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
        if (type == QMetaType::Double || type == QMetaType::Float)
            return QLocale().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        if (type == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return value.toString();
    }
    if (pattern.startsWith(u'%'))
        return formatPrintf(value, pattern);
    if (isDatePattern(pattern)) {
        // A QDate is taken at the start of its day so date-only values accept the same patterns; a
        // value that converts to no valid moment falls back to its plain text.
        const QDateTime moment = type == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        return moment.isValid() ? moment.toString(qtDatePattern(pattern)) : value.toString();
    }
    // Strings that parse as numbers are formatted too; anything else shows as plain text.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    return formatNumber(number, pattern);
}

// Date patterns go through qtDatePattern with "M" lowercased again, e.g. "dd-mm-yyyy hh:nn"
// becomes "dd-mm-yyyy hh:mm". Printf patterns keep only their decimals: "%5.2f" gives "0.00", "%f"
// gives "0.00", and "%d" gives "0".
QString spreadsheetFormat(const QString &pattern)
{
    if (pattern.isEmpty())
        return QString();
    if (isDatePattern(pattern))
        return qtDatePattern(pattern).replace(QStringLiteral("M"), QStringLiteral("m"));
    if (pattern.startsWith(u'%')) {
        static const QRegularExpression precision(QStringLiteral("\\.(\\d+)f"));
        const auto m = precision.match(pattern);
        const int decimals = m.hasMatch() ? m.captured(1).toInt() : (pattern.contains(u'f') ? 2 : 0);
        return decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
    }
    QStringList out;
    for (const QString &section : pattern.split(u';')) {
        const NumberPattern p = parseSection(section);
        auto quoted = [](const QString &text) {
            // Literal text is wrapped in double quotes with inner quotes removed; empty text stays
            // empty.
            return text.isEmpty() ? QString() : u'"' + QString(text).replace(u'"', QString()) + u'"';
        };
        // Grouped integer parts collapse to "#,##0": minIntegerDigits 1 gives exactly that, while
        // 2 gives "#,##00", which is cut back.
        QString number = p.thousands ? QStringLiteral("#,##") : QString();
        number += QString(qMax(1, p.minIntegerDigits), u'0');
        if (p.thousands && number.size() > 5)
            number = QStringLiteral("#,##0");
        if (p.maxDecimals > 0)
            number += u'.' + QString(p.minDecimals, u'0') + QString(p.maxDecimals - p.minDecimals, u'#');
        out << quoted(p.prefix) + (p.hasDigits ? number : QString()) + quoted(p.suffix);
    }
    return out.join(u';');
}

} // namespace DisplayFormat
