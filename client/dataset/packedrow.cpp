/*
 * Packs a row of typed values into a single QByteArray and reads it back. RowLayout fixes, for a
 * given field list, a null bitmap at the start followed by fixed slots: eight-byte ones for
 * doubles, date-times and pool references, then four-byte ones for integers and booleans. Texts
 * (as UTF-16) and blobs follow in a variable pool addressed by an offset and length stored in the
 * slot. RowWriter collects cell values, optionally seeded from an existing row by copyFrom, and
 * finish builds the bytes in the layout the readers expect.
 */
#include "packedrow.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// memcpy copies without assuming the row's data pointer is aligned for T.
template<typename T>
T load(const QByteArray &row, int offset)
{
    T value;
    std::memcpy(&value, row.constData() + offset, sizeof(T));
    return value;
}

template<typename T>
void store(char *data, int offset, T value)
{
    std::memcpy(data + offset, &value, sizeof(T));
}

struct PoolRef {
    quint32 offset;   // bytes from the start of the row
    quint32 length;   // characters for text, bytes for a blob
};

} // namespace

RowLayout::RowLayout(const QList<FieldDef> &fields)
    : m_fields(fields)
{
    // One bit per field, rounded up to whole eight-byte words, so 10 fields take 8 bytes and 65
    // take 16.
    const int bitmapBytes = ((int(fields.size()) + 63) / 64) * 8;
    int offset = bitmapBytes;
    // Eight-byte slots first, then the four-byte ones, so every slot stays aligned.
    m_slots.resize(fields.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < fields.size(); ++i) {
            const FieldType t = fields[i].type;
            // For fields Integer, String, Float: the bitmap takes 8 bytes, String's pool reference
            // sits at 8, Float at 16 and Integer at 24. The offset ends at 28, and fixedBytes
            // rounds it up to 32.
            const bool small = t == FieldType::Integer || t == FieldType::AutoInc || t == FieldType::Boolean;
            if (small != (pass == 1))
                continue;
            Slot kind = Slot::Int32;
            if (t == FieldType::Float || t == FieldType::DateTime)
                kind = Slot::Float64;
            else if (!small)
                kind = Slot::Pool;
            m_slots[i] = SlotInfo{kind, offset};
            offset += small ? 4 : 8;
        }
    }
    m_fixedBytes = (offset + 7) / 8 * 8;
}

bool RowLayout::isNull(const QByteArray &row, int field) const
{
    // Reads bit field%8 of byte field/8, so the row must be at least as long as the bitmap.
    const auto byte = static_cast<unsigned char>(row.constData()[field / 8]);
    return (byte >> (field % 8)) & 1;
}

qint32 RowLayout::int32(const QByteArray &row, int field) const
{
    return load<qint32>(row, m_slots[field].offset);
}

double RowLayout::float64(const QByteArray &row, int field) const
{
    return load<double>(row, m_slots[field].offset);
}

// Pool slots read as 0, and Int32 slots are widened to double.
double RowLayout::number(const QByteArray &row, int field) const
{
    switch (m_slots[field].kind) {
    case Slot::Int32: return int32(row, field);
    case Slot::Float64: return float64(row, field);
    case Slot::Pool: break;
    }
    return 0;
}

QStringView RowLayout::text(const QByteArray &row, int field) const
{
    if (m_slots[field].kind != Slot::Pool || isNull(row, field))
        return {};
    const auto ref = load<PoolRef>(row, m_slots[field].offset);
    // The view points into the row's own buffer, so it is valid only while that QByteArray lives
    // unchanged. Null and non-pool fields give an empty view.
    return QStringView(reinterpret_cast<const QChar *>(row.constData() + ref.offset), qsizetype(ref.length));
}

QByteArray RowLayout::blob(const QByteArray &row, int field) const
{
    if (m_slots[field].kind != Slot::Pool || isNull(row, field))
        return {};
    const auto ref = load<PoolRef>(row, m_slots[field].offset);
    return QByteArray(row.constData() + ref.offset, qsizetype(ref.length));
}

QVariant RowLayout::value(const QByteArray &row, int field) const
{
    if (isNull(row, field))
        return {};
    switch (m_fields[field].type) {
    case FieldType::Integer:
    case FieldType::AutoInc: return int32(row, field);
    // Booleans are stored as 0 or 1 in an Int32 slot and returned as bool.
    case FieldType::Boolean: return int32(row, field) != 0;
    case FieldType::Float:
    case FieldType::DateTime: return float64(row, field);
    case FieldType::String:
    case FieldType::Memo: return text(row, field).toString();
    case FieldType::Blob: return blob(row, field);
    }
    return {};
}

RowWriter::RowWriter(const RowLayout &layout)
    : m_layout(layout)
    , m_cells(layout.fieldCount())
{
}

void RowWriter::clear()
{
    for (Cell &c : m_cells)
        c = Cell{};
}

void RowWriter::setNull(int field)
{
    m_cells[field] = Cell{};
}

void RowWriter::setInt(int field, qint32 value)
{
    Cell &c = m_cells[field];
    c.null = false;
    c.i = value;
    c.d = value;
}

void RowWriter::setDouble(int field, double value)
{
    Cell &c = m_cells[field];
    c.null = false;
    c.d = value;
}

void RowWriter::setText(int field, QStringView value)
{
    Cell &c = m_cells[field];
    c.null = false;
    c.s = value.toString();
}

void RowWriter::setBlob(int field, const QByteArray &value)
{
    Cell &c = m_cells[field];
    c.null = false;
    c.b = value;
}

bool RowWriter::setValue(int field, const QVariant &value)
{
    // An invalid or null variant clears the field and counts as success.
    if (!value.isValid() || value.isNull()) {
        setNull(field);
        return true;
    }
    bool ok = true;
    switch (m_layout.m_fields[field].type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const qlonglong v = value.toLongLong(&ok);
        // Values outside 32 bits are refused, so 3000000000 leaves the field null and returns
        // false.
        ok = ok && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
        if (ok)
            setInt(field, qint32(v));
        break;
    }
    case FieldType::Boolean:
        // Values that are not bool must convert to an integer, and any nonzero integer becomes 1.
        if (value.typeId() == QMetaType::Bool)
            setInt(field, value.toBool() ? 1 : 0);
        else {
            const qlonglong v = value.toLongLong(&ok);
            if (ok)
                setInt(field, v != 0 ? 1 : 0);
        }
        break;
    case FieldType::Float:
    case FieldType::DateTime: {
        const double v = value.toDouble(&ok);
        // NaN and infinities are refused.
        ok = ok && std::isfinite(v);
        if (ok)
            setDouble(field, v);
        break;
    }
    case FieldType::String:
    case FieldType::Memo:
        ok = value.canConvert<QString>();
        if (ok)
            setText(field, value.toString());
        break;
    case FieldType::Blob:
        ok = value.canConvert<QByteArray>();
        if (ok)
            setBlob(field, value.toByteArray());
        break;
    }
    // A refused value leaves the field null rather than keeping its earlier value.
    if (!ok)
        setNull(field);
    return ok;
}

// The row must use this writer's layout. Texts and blobs are copied out of the row, because the
// readers only view it.
void RowWriter::copyFrom(const QByteArray &row)
{
    for (int f = 0; f < m_cells.size(); ++f) {
        if (m_layout.isNull(row, f)) {
            setNull(f);
            continue;
        }
        switch (m_layout.m_slots[f].kind) {
        case RowLayout::Slot::Int32: setInt(f, m_layout.int32(row, f)); break;
        case RowLayout::Slot::Float64: setDouble(f, m_layout.float64(row, f)); break;
        case RowLayout::Slot::Pool:
            if (m_layout.m_fields[f].type == FieldType::Blob)
                setBlob(f, m_layout.blob(row, f));
            else
                setText(f, m_layout.text(row, f));
            break;
        }
    }
}

QByteArray RowWriter::finish() const
{
    qsizetype size = m_layout.m_fixedBytes;
    // Each text takes two bytes per character and each blob its byte count. For example, a fixed
    // part of 32 bytes, the text "abc" (6 bytes) and a 5-byte blob give 43 bytes.
    for (const Cell &c : m_cells)
        size += c.s.size() * 2;
    for (const Cell &c : m_cells)
        size += c.b.size();
    QByteArray row(size, Qt::Uninitialized);
    char *data = row.data();
    // Zeroing the fixed part clears the bitmap and leaves unused slots and null pool references at
    // zero.
    std::memset(data, 0, size_t(m_layout.m_fixedBytes));
    qsizetype pool = m_layout.m_fixedBytes;
    auto put = [&](int f, const void *bytes, qsizetype byteCount, qsizetype length) {
        store(data, m_layout.m_slots[f].offset, PoolRef{quint32(pool), quint32(length)});
        if (byteCount > 0)
            std::memcpy(data + pool, bytes, size_t(byteCount));
        pool += byteCount;
    };
    // Texts before blobs keeps every text at an even offset.
    for (int pass = 0; pass < 2; ++pass) {
        for (int f = 0; f < m_cells.size(); ++f) {
            const Cell &c = m_cells[f];
            const bool isBlob = m_layout.m_fields[f].type == FieldType::Blob;
            // Null cells and non-pool fields get no pool space, so their slot stays zeroed.
            if (c.null || m_layout.m_slots[f].kind != RowLayout::Slot::Pool || isBlob != (pass == 1))
                continue;
            if (isBlob)
                put(f, c.b.constData(), c.b.size(), c.b.size());
            else
                put(f, c.s.constData(), c.s.size() * 2, c.s.size());
        }
    }
    for (int f = 0; f < m_cells.size(); ++f) {
        const Cell &c = m_cells[f];
        if (c.null) {
            // Sets the null bit; the slot keeps the zero written above.
            data[f / 8] = char(static_cast<unsigned char>(data[f / 8]) | (1u << (f % 8)));
            continue;
        }
        switch (m_layout.m_slots[f].kind) {
        case RowLayout::Slot::Int32: store(data, m_layout.m_slots[f].offset, c.i); break;
        case RowLayout::Slot::Float64: store(data, m_layout.m_slots[f].offset, c.d); break;
        case RowLayout::Slot::Pool: break;
        }
    }
    return row;
}
