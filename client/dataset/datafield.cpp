/*
 * Reads and writes one field of a ClientDataSet by index: every read goes through the dataset's
 * value() and every write through its setValue(). Each getter checks isValid() first, so an index
 * outside the field list gives a null value, an empty name, size 0 and the String type. The as*
 * readers turn an invalid or null QVariant into empty text, 0 or false. Otherwise they convert
 * according to the field's type.
 */
#include "datafield.h"

#include "clientdataset.h"
#include "daynumbers.h"

#include <cmath>

bool DataField::isValid() const
{
    // The range is checked against the dataset's field list on each call, so a field index that is
    // no longer in range reads as invalid instead of indexing past the list.
    return m_dataSet && m_index >= 0 && m_index < m_dataSet->fields().size();
}

QString DataField::name() const
{
    return isValid() ? m_dataSet->fields()[m_index].name : QString();
}

FieldType DataField::type() const
{
    return isValid() ? m_dataSet->fields()[m_index].type : FieldType::String;
}

int DataField::size() const
{
    return isValid() ? m_dataSet->fields()[m_index].size : 0;
}

QVariant DataField::value() const
{
    return isValid() ? m_dataSet->value(m_index) : QVariant();
}

bool DataField::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString DataField::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (type()) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
        // With 15 significant digits, 0.1 prints as "0.1" instead of the 17-digit form of the
        // nearest double.
        return QString::number(v.toDouble(), 'g', 15);
    case FieldType::DateTime: {
        const QDateTime moment = DayNumber::toDateTime(v.toDouble());
        if (!moment.isValid())
            return {};
        // Only an exact midnight drops the time: day 45000.0 prints the date alone, while 45000.5
        // adds "12:00:00".
        if (moment.time() == QTime(0, 0))
            return moment.toString(QStringLiteral("dd-MM-yyyy"));
        return moment.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
    }
    case FieldType::Blob:
        // Latin-1 maps each byte to one character, so any byte sequence converts.
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

qint32 DataField::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    switch (type()) {
    case FieldType::Integer:
    case FieldType::AutoInc: return v.toInt();
    case FieldType::Boolean: return v.toBool() ? 1 : 0;
    case FieldType::Float:
    case FieldType::DateTime: {
        const double d = v.toDouble();
        // A magnitude of 2147483647 or more gives 0 instead of overflowing. Otherwise the value is
        // rounded half away from zero: 2.5 gives 3 and -2.5 gives -3.
        return std::fabs(d) < 2147483647.0 ? qint32(std::lround(d)) : 0;
    }
    case FieldType::String:
    case FieldType::Memo: {
        bool ok = false;
        // The trimmed text must be a whole integer: " 42 " gives 42, while "4.2" or "12abc" give
        // 0.
        const qint32 i = v.toString().trimmed().toInt(&ok);
        return ok ? i : 0;
    }
    case FieldType::Blob: break;
    }
    return 0;
}

double DataField::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    // Text is trimmed before parsing, so " 3.5 " reads as 3.5. Anything unparsable reads as 0.
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok ? d : 0;
}

bool DataField::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        // Text is true only for "true" in any letter case or for exactly "1", so "yes" and "2"
        // read as false. Non-text values are true when their number is nonzero.
        return t.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("1");
    }
    return v.toDouble() != 0;
}

double DataField::asDateTime() const
{
    // Text fields are parsed as dd-mm-yyyy dates with an optional time. Text that does not parse
    // gives day 0.
    if (type() == FieldType::String || type() == FieldType::Memo)
        return DayNumbers::parse(asString()).value_or(0);
    return asFloat();
}

QDateTime DataField::asQDateTime() const
{
    return isNull() ? QDateTime() : DayNumber::toDateTime(asDateTime());
}

bool DataField::setValue(const QVariant &value)
{
    if (!isValid())
        return false;   // the dataset's lastError() names the missing field
    return m_dataSet->setValue(m_index, value);
}

bool DataField::clear()
{
    return setValue(QVariant());
}
