#pragma once

#include "fielddef.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <vector>

// The values of a dataset, stored by column: one array per field (32-bit integers and
// booleans, doubles for floats and day numbers, text as references into one character pool
// per column) and a null flag per cell. A row is a slot number; slots are only added, so a
// row's slot stays valid until the store is cleared. Filters and index order read one or two
// arrays front to back instead of visiting every row's buffer.
class ColumnStore
{
public:
    ColumnStore() = default;
    explicit ColumnStore(const QList<FieldDef> &fields);

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int slotCount() const { return m_slots; }

    // The value as the field holds it: a null QVariant, int, double, bool, QString or
    // QByteArray; an empty `error` means it fits. Texts longer than the field's size, numbers
    // out of range and dates that do not exist are refused.
    static QVariant convert(const FieldDef &field, const QVariant &value, QString *error);

    // A new slot holding the values (aligned with fields()); -1 with an error when one does
    // not fit, and nothing is added.
    int append(const QVariantList &values, QString *error);
    // Overwrites a slot; nothing changes when a value does not fit.
    bool assign(int slot, const QVariantList &values, QString *error);
    bool assignValue(int slot, int field, const QVariant &value, QString *error);
    void reserve(int slots);
    void reserveText(int field, qsizetype characters);
    void squeeze();   // gives back the spare room of the text pools after a load

    bool isNull(int slot, int field) const { return m_columns[size_t(field)].nulls[size_t(slot)]; }
    // Integer, boolean, float and date-time fields as a number; 0 when null or text.
    double number(int slot, int field) const;
    QStringView text(int slot, int field) const;   // empty when null or not text
    QVariant value(int slot, int field) const;
    QVariantList row(int slot) const;
    bool sameRow(int a, int b) const;
    qsizetype bytes() const;

private:
    enum class Kind : quint8 { Int, Double, Text, Blob };
    struct TextRef {
        quint32 offset;
        quint32 length;
    };
    struct Column {
        Kind kind = Kind::Int;
        std::vector<quint8> nulls;
        std::vector<qint32> ints;
        std::vector<double> doubles;
        std::vector<TextRef> refs;
        std::vector<char16_t> chars;
        size_t liveChars = 0;   // characters still referenced
        std::vector<QByteArray> blobs;
    };
    void put(int slot, int field, const QVariant &converted);   // slot may be one past the end
    void compactText(Column &column);
    void dropLast(int fieldCount);

    QList<FieldDef> m_fields;
    std::vector<Column> m_columns;
    int m_slots = 0;
};

inline double ColumnStore::number(int slot, int field) const
{
    const Column &c = m_columns[size_t(field)];
    switch (c.kind) {
    case Kind::Int: return c.ints[size_t(slot)];
    case Kind::Double: return c.doubles[size_t(slot)];
    default: return 0;
    }
}

inline QStringView ColumnStore::text(int slot, int field) const
{
    const Column &c = m_columns[size_t(field)];
    if (c.kind != Kind::Text)
        return {};
    const TextRef r = c.refs[size_t(slot)];
    return QStringView(c.chars.data() + r.offset, qsizetype(r.length));
}
