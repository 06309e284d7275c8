/*
 * Reads typed values out of a login answer map, turning anything of the wrong type or range into 0
 * or empty.
 */
#include "loginvalues.h"

#include <cmath>
#include <limits>

int LoginValues::integer(const QString &name) const
{
    const QCborValue value = m_values.value(name);
    // Only a CBOR integer inside int range counts; a double or a larger integer reads as 0.
    if (value.isInteger() && value.toInteger() >= std::numeric_limits<int>::min()
        && value.toInteger() <= std::numeric_limits<int>::max())
        return int(value.toInteger());
    return 0;
}

double LoginValues::dateTime(const QString &name) const
{
    const QCborValue value = m_values.value(name);
    // NaN and infinities read as 0, and an integer is taken as a date-time number too.
    if (value.isDouble() && std::isfinite(value.toDouble()))
        return value.toDouble();
    if (value.isInteger())
        return double(value.toInteger());
    return 0;
}

QString LoginValues::text(const QString &name) const
{
    const QCborValue value = m_values.value(name);
    return value.isString() ? value.toString() : QString();
}
