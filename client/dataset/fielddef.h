#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Column types of the data contract. Date-times are day numbers (day 0 = 30-12-1899) with the
// time of day as fraction; integers are 32-bit.
enum class FieldType {
    String,     // text of at most `size` characters
    Integer,
    AutoInc,    // integer key given by the server
    Float,
    Boolean,
    DateTime,
    Memo,       // unbounded text
    Blob,       // bytes
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;   // characters, for String only; 0 means unbounded

    bool isText() const { return type == FieldType::String || type == FieldType::Memo; }
    bool isNumeric() const
    {
        return type == FieldType::Integer || type == FieldType::AutoInc || type == FieldType::Float
            || type == FieldType::Boolean || type == FieldType::DateTime;
    }
};

// A result set as the link delivers it: columns and rows of typed values. A value is a null
// QVariant, or an int/qint64, double, bool, QString or QByteArray; date-times are day numbers.
struct ResultSet
{
    QList<FieldDef> fields;
    QList<QVariantList> rows;
};
