#pragma once

#include "fielddef.h"

#include <QByteArray>
#include <QList>
#include <QStringView>

// A row packed into one implicitly shared buffer: a null bitmap, one fixed slot per field
// (4 bytes for integers and booleans, 8 for floats, date-times and the text references) and a
// pool of UTF-16 text and blob bytes. One allocation per row, no QVariant per cell.
class RowLayout
{
public:
    RowLayout() = default;
    explicit RowLayout(const QList<FieldDef> &fields);

    int fieldCount() const { return int(m_slots.size()); }
    const QList<FieldDef> &fields() const { return m_fields; }

    bool isNull(const QByteArray &row, int field) const;
    qint32 int32(const QByteArray &row, int field) const;
    double float64(const QByteArray &row, int field) const;
    // Integer, boolean, float and date-time fields as a number; 0 when null.
    double number(const QByteArray &row, int field) const;
    QStringView text(const QByteArray &row, int field) const;
    QByteArray blob(const QByteArray &row, int field) const;
    // The typed value: null QVariant, int, double, bool, QString or QByteArray.
    QVariant value(const QByteArray &row, int field) const;

private:
    friend class RowWriter;
    enum class Slot : quint8 { Int32, Float64, Pool };
    struct SlotInfo {
        Slot kind;
        int offset;
    };
    QList<FieldDef> m_fields;
    QList<SlotInfo> m_slots;
    int m_fixedBytes = 0;   // bitmap and slots; the pool starts here
};

// Builds packed rows for one layout. Values are set per field, then finish() gives the row.
class RowWriter
{
public:
    explicit RowWriter(const RowLayout &layout);

    void clear();   // every field null
    void setNull(int field);
    void setInt(int field, qint32 value);
    void setDouble(int field, double value);
    void setText(int field, QStringView value);
    void setBlob(int field, const QByteArray &value);
    // Converts to the field's type; false (and the field left null) when it cannot.
    bool setValue(int field, const QVariant &value);
    void copyFrom(const QByteArray &row);
    QByteArray finish() const;

private:
    struct Cell {
        bool null = true;
        qint32 i = 0;
        double d = 0;
        QString s;
        QByteArray b;
    };
    const RowLayout &m_layout;
    QList<Cell> m_cells;
};
