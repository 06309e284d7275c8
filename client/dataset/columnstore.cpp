/*
 * Holds rows column by column. Each field gets one Column whose kind (Int, Double, Text or Blob)
 * follows from the field type, with a null flag per slot beside the values, and a slot number
 * indexes the same position in every column. Every value passes through convert before put writes
 * it, so a column holds only its own kind. The texts of a column share one char16_t pool addressed
 * by offset and length; overwriting a text appends the new characters and leaves the old ones
 * until compactText rebuilds the pool. append converts and writes field by field and rolls back
 * with dropLast on an error, while assign converts the whole row first and then writes it.
 */
#include "columnstore.h"

#include "daynumbers.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

bool isIntegral(FieldType t)
{
    // Booleans are kept as 0 or 1 in the Int column beside integers.
    return t == FieldType::Integer || t == FieldType::AutoInc || t == FieldType::Boolean;
}

// Gives a 32-bit integer or nothing. A double must be whole, so 3.0 gives 3 while 3.5 fails;
// strings are trimmed and parsed; anything outside the qint32 range, e.g. 3000000000, fails.
std::optional<qint32> toInt32(const QVariant &value)
{
    bool ok = false;
    qlonglong v = 0;
    switch (value.typeId()) {
    case QMetaType::Int: return value.toInt();
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (d != std::trunc(d))
            return std::nullopt;
        v = qlonglong(d);
        ok = std::isfinite(d) && std::fabs(d) < 9.0e18;
        break;
    }
    case QMetaType::QString: v = value.toString().trimmed().toLongLong(&ok); break;
    default: v = value.toLongLong(&ok); break;
    }
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(v);
}

std::optional<double> toDouble(const QVariant &value)
{
    bool ok = false;
    // Strings are trimmed first, so " 2.5 " gives 2.5; infinities, NaN and unparsable text give
    // nothing.
    const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace

ColumnStore::ColumnStore(const QList<FieldDef> &fields)
    : m_fields(fields)
    , m_columns(size_t(fields.size()))
{
    for (int f = 0; f < fields.size(); ++f) {
        const FieldType t = fields[f].type;
        Column &c = m_columns[size_t(f)];
        // Float and DateTime share the Double kind, and String, Memo and any other type fall to
        // Text.
        if (isIntegral(t))
            c.kind = Kind::Int;
        else if (t == FieldType::Float || t == FieldType::DateTime)
            c.kind = Kind::Double;
        else if (t == FieldType::Blob)
            c.kind = Kind::Blob;
        else
            c.kind = Kind::Text;
    }
}

QVariant ColumnStore::convert(const FieldDef &field, const QVariant &value, QString *error)
{
    // `error` is cleared first and is the only sign of failure, since null and failure both return
    // an invalid QVariant. Callers therefore test error->isEmpty(), not the result.
    error->clear();
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    // The types the link delivers need no conversion.
    if ((type == QMetaType::Int && (field.type == FieldType::Integer || field.type == FieldType::AutoInc))
        || (type == QMetaType::Double && field.type == FieldType::Float && std::isfinite(value.toDouble()))
        || (type == QMetaType::Bool && field.type == FieldType::Boolean)
        || (type == QMetaType::QByteArray && field.type == FieldType::Blob))
        return value;
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (const auto v = toInt32(value))
            return *v;
        break;
    case FieldType::Boolean:
        // Accepts a bool, "true" or "false" in any case after trimming, or an integer where
        // nonzero is true: " TRUE " gives true and "0" gives false.
        if (type == QMetaType::Bool)
            return value.toBool();
        if (type == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            if (t.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (t.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0)
                return false;
        }
        if (const auto v = toInt32(value))
            return *v != 0;
        break;
    case FieldType::Float:
        if (const auto v = toDouble(value))
            return *v;
        break;
    case FieldType::DateTime: {
        // Dates and date-times become day numbers, with a date counted from its start of day.
        // Strings go through DayNumbers::parse, and anything else is read as a day number
        // directly.
        std::optional<double> day;
        if (type == QMetaType::QDateTime)
            day = value.toDateTime().isValid() ? std::optional(DayNumber::fromDateTime(value.toDateTime())) : std::nullopt;
        else if (type == QMetaType::QDate)
            day = value.toDate().isValid() ? std::optional(DayNumber::fromDateTime(value.toDate().startOfDay())) : std::nullopt;
        else if (type == QMetaType::QString)
            day = DayNumbers::parse(value.toString());
        else
            day = toDouble(value);
        if (day)
            return *day;
        break;
    }
    case FieldType::String:
    case FieldType::Memo:
        if (type == QMetaType::QString || value.canConvert<QString>()) {
            QString text = value.toString();
            // A text longer than a positive size is an error, not cut short; size 0 means no
            // limit.
            if (field.size > 0 && text.size() > field.size) {
                *error = QStringLiteral("value of '%1' is longer than %2 characters").arg(field.name).arg(field.size);
                return {};
            }
            return text;
        }
        break;
    case FieldType::Blob:
        if (value.canConvert<QByteArray>())
            return value.toByteArray();
        break;
    }
    *error = QStringLiteral("'%1' is not a valid value for '%2'").arg(value.toString(), field.name);
    return {};
}

void ColumnStore::reserve(int slots)
{
    // Reserves only the vector the column's kind uses, plus the null flags. Text characters are
    // reserved apart, through reserveText.
    for (Column &c : m_columns) {
        c.nulls.reserve(size_t(slots));
        switch (c.kind) {
        case Kind::Int: c.ints.reserve(size_t(slots)); break;
        case Kind::Double: c.doubles.reserve(size_t(slots)); break;
        case Kind::Text: c.refs.reserve(size_t(slots)); break;
        case Kind::Blob: c.blobs.reserve(size_t(slots)); break;
        }
    }
}

void ColumnStore::reserveText(int field, qsizetype characters)
{
    Column &c = m_columns[size_t(field)];
    // Grows the pool by `characters` beyond what it already holds; other kinds ignore the call.
    if (c.kind == Kind::Text)
        c.chars.reserve(c.chars.size() + size_t(characters));
}

void ColumnStore::squeeze()
{
    for (Column &c : m_columns) {
        if (c.kind == Kind::Text)
            c.chars.shrink_to_fit();
    }
}

void ColumnStore::put(int slot, int field, const QVariant &v)
{
    Column &c = m_columns[size_t(field)];
    const size_t s = size_t(slot);
    // A slot equal to the column's size appends and a smaller one overwrites, so new slots must be
    // written in order, as append does at m_slots.
    const bool adding = s == c.nulls.size();
    const bool null = !v.isValid();
    if (adding)
        c.nulls.push_back(null);
    else
        c.nulls[s] = null;
    switch (c.kind) {
    case Kind::Int: {
        // A null cell still takes its slot, holding 0, an empty text or an empty array.
        const qint32 i = null ? 0 : (v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toInt());
        adding ? c.ints.push_back(i) : void(c.ints[s] = i);
        break;
    }
    case Kind::Double: {
        const double d = null ? 0 : v.toDouble();
        adding ? c.doubles.push_back(d) : void(c.doubles[s] = d);
        break;
    }
    case Kind::Text: {
        // New text always goes to the pool's end. A null text gets length 0 at the current end.
        TextRef ref{quint32(c.chars.size()), 0};
        if (!null) {
            const QString text = v.toString();
            const auto *chars = reinterpret_cast<const char16_t *>(text.constData());
            ref.length = quint32(text.size());
            c.chars.insert(c.chars.end(), chars, chars + text.size());
        }
        c.liveChars += ref.length;
        if (adding) {
            c.refs.push_back(ref);
        } else {
            // On an overwrite the old text leaves the live count, but its characters stay in the
            // pool until compactText runs.
            c.liveChars -= c.refs[s].length;
            c.refs[s] = ref;
            compactText(c);
        }
        break;
    }
    case Kind::Blob:
        adding ? c.blobs.push_back(null ? QByteArray() : v.toByteArray()) : void(c.blobs[s] = null ? QByteArray() : v.toByteArray());
        break;
    }
}

// Overwritten texts leave their characters behind; rebuild the pool once half of it is waste.
void ColumnStore::compactText(Column &c)
{
    const size_t live = c.liveChars;
    if (c.chars.size() < 4096 || c.chars.size() < 2 * live)
        return;
    std::vector<char16_t> chars;
    chars.reserve(live);
    // Copies each slot's text in slot order, so offsets end up ascending and the pool holds live
    // characters only.
    for (TextRef &r : c.refs) {
        const quint32 offset = quint32(chars.size());
        chars.insert(chars.end(), c.chars.begin() + r.offset, c.chars.begin() + r.offset + r.length);
        r.offset = offset;
    }
    c.chars = std::move(chars);
}

int ColumnStore::append(const QVariantList &values, QString *error)
{
    if (values.size() != m_fields.size()) {
        *error = QStringLiteral("%1 values for %2 fields").arg(values.size()).arg(m_fields.size());
        return -1;
    }
    // A failure in field f takes back the f cells already written, so the slot count and every
    // column stay as they were.
    for (int f = 0; f < values.size(); ++f) {
        const QVariant converted = convert(m_fields[f], values[f], error);
        if (!error->isEmpty()) {
            dropLast(f);
            return -1;
        }
        put(m_slots, f, converted);
    }
    // Returns the old count as the new slot's number, e.g. 0 for the first row.
    return m_slots++;
}

// Takes back the cells of a slot being appended, in the fields before `fieldCount`.
void ColumnStore::dropLast(int fieldCount)
{
    // Relies on the cells being the last in each column, as during append. A text's offset is
    // where the pool ended before that text, so resizing to it removes exactly its characters.
    for (int f = 0; f < fieldCount; ++f) {
        Column &c = m_columns[size_t(f)];
        c.nulls.pop_back();
        switch (c.kind) {
        case Kind::Int: c.ints.pop_back(); break;
        case Kind::Double: c.doubles.pop_back(); break;
        case Kind::Text:
            c.liveChars -= c.refs.back().length;
            c.chars.resize(c.refs.back().offset);
            c.refs.pop_back();
            break;
        case Kind::Blob: c.blobs.pop_back(); break;
        }
    }
}

bool ColumnStore::assign(int slot, const QVariantList &values, QString *error)
{
    if (values.size() != m_fields.size()) {
        *error = QStringLiteral("%1 values for %2 fields").arg(values.size()).arg(m_fields.size());
        return false;
    }
    // Converts every value before writing any, so a bad value leaves the slot untouched.
    QVariantList converted(values.size());
    for (int f = 0; f < values.size(); ++f) {
        converted[f] = convert(m_fields[f], values[f], error);
        if (!error->isEmpty())
            return false;
    }
    for (int f = 0; f < values.size(); ++f)
        put(slot, f, converted[f]);
    return true;
}

bool ColumnStore::assignValue(int slot, int field, const QVariant &value, QString *error)
{
    const QVariant converted = convert(m_fields[field], value, error);
    if (!error->isEmpty())
        return false;
    put(slot, field, converted);
    return true;
}

QVariant ColumnStore::value(int slot, int field) const
{
    const Column &c = m_columns[size_t(field)];
    if (c.nulls[size_t(slot)])
        return {};
    // Reads by field type, not column kind, so a Boolean comes back as a bool from its stored 0 or
    // 1.
    switch (m_fields[field].type) {
    case FieldType::Integer:
    case FieldType::AutoInc: return c.ints[size_t(slot)];
    case FieldType::Boolean: return c.ints[size_t(slot)] != 0;
    case FieldType::Float:
    case FieldType::DateTime: return c.doubles[size_t(slot)];
    case FieldType::String:
    case FieldType::Memo: return text(slot, field).toString();
    case FieldType::Blob: return c.blobs[size_t(slot)];
    }
    return {};
}

QVariantList ColumnStore::row(int slot) const
{
    QVariantList values;
    values.reserve(fieldCount());
    for (int f = 0; f < fieldCount(); ++f)
        values.append(value(slot, f));
    return values;
}

bool ColumnStore::sameRow(int a, int b) const
{
    for (int f = 0; f < fieldCount(); ++f) {
        const Column &c = m_columns[size_t(f)];
        // Null cells match each other whatever filler they store. Texts compare by characters, not
        // by their place in the pool.
        if (c.nulls[size_t(a)] != c.nulls[size_t(b)])
            return false;
        if (c.nulls[size_t(a)])
            continue;
        switch (c.kind) {
        case Kind::Int: if (c.ints[size_t(a)] != c.ints[size_t(b)]) return false; break;
        case Kind::Double: if (c.doubles[size_t(a)] != c.doubles[size_t(b)]) return false; break;
        case Kind::Text: if (text(a, f) != text(b, f)) return false; break;
        case Kind::Blob: if (c.blobs[size_t(a)] != c.blobs[size_t(b)]) return false; break;
        }
    }
    return true;
}

qsizetype ColumnStore::bytes() const
{
    qsizetype total = 0;
    for (const Column &c : m_columns) {
        // Counts capacities, so reserved but unused space is included, plus each blob's own
        // buffer.
        total += qsizetype(c.nulls.capacity() + c.ints.capacity() * 4 + c.doubles.capacity() * 8
                           + c.refs.capacity() * sizeof(TextRef) + c.chars.capacity() * 2
                           + c.blobs.capacity() * sizeof(QByteArray));
        for (const QByteArray &b : c.blobs)
            total += b.capacity();
    }
    return total;
}
