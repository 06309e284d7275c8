/*
 * Converts between the link's CBOR columns and rows and the dataset's field definitions and
 * variants. decodeFields() maps type names through a fixed table, decodeRow() fills a buffer sized
 * to the columns, and decode() chains both into a result set. toVariant() and toCbor() convert
 * single values.
 */
#include "resultcodec.h"

namespace {
struct TypeName
{
    const char *name;
    FieldType type;
};
const TypeName kTypes[] = {
    {"auto", FieldType::AutoInc}, {"int", FieldType::Integer}, {"float", FieldType::Float},
    {"bool", FieldType::Boolean}, {"datetime", FieldType::DateTime}, {"text", FieldType::String},
    {"memo", FieldType::Memo}, {"blob", FieldType::Blob},
};
}

bool ResultCodec::decodeFields(const QCborArray &columns, QList<FieldDef> *fields, QString *error)
{
    fields->clear();
    for (const QCborValue &column : columns) {
        const QCborArray parts = column.toArray();
        // A column that is not an array, or is too short, reads as an empty name or type and fails
        // below.
        const QString name = parts.at(0).toString();
        const QString type = parts.at(1).toString();
        const auto known = std::find_if(std::begin(kTypes), std::end(kTypes),
                                        [&](const TypeName &t) { return type == QLatin1String(t.name); });
        if (name.isEmpty() || known == std::end(kTypes)) {
            *error = QStringLiteral("the server sent a column without name or with an unknown type");
            // fields keeps the columns decoded before the bad one.
            return false;
        }
        FieldDef field{name, known->type, 0};
        // Only text columns take a width; every other type has size 0.
        if (field.type == FieldType::String)
            field.size = int(parts.at(2).toInteger());
        fields->append(field);
    }
    return true;
}

QVariant ResultCodec::toVariant(const QCborValue &value)
{
    switch (value.type()) {
    case QCborValue::Integer: {
        const qint64 v = value.toInteger();
        // Integers that fit 32 bits become int and larger ones qint64, so 5000000000 stays 64-bit.
        return (v >= INT32_MIN && v <= INT32_MAX) ? QVariant(int(v)) : QVariant(v);
    }
    case QCborValue::Double:
        return value.toDouble();
    case QCborValue::True:
    case QCborValue::False:
        return value.toBool();
    case QCborValue::String:
        return value.toString();
    case QCborValue::ByteArray:
        return value.toByteArray();
    // Null, undefined and every other CBOR type become an invalid variant.
    default:
        return QVariant();
    }
}

QCborValue ResultCodec::toCbor(const QVariant &value)
{
    // Null and invalid variants both travel as CBOR null.
    if (value.isNull() || !value.isValid())
        return QCborValue(QCborValue::Null);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    // These integer types widen to a 64-bit CBOR integer; any type not listed, dates among them,
    // goes through QCborValue::fromVariant().
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QString:
        return value.toString();
    default:
        return QCborValue::fromVariant(value);
    }
}

bool ResultCodec::decodeRow(const QCborValue &row, QVariantList *values, QString *error)
{
    const QCborArray cells = row.toArray();
    // A row that is not an array reads as empty, so it fails against any non-zero column count; 3
    // cells for 4 columns gives "a row of 3 values for 4 columns".
    if (cells.size() != values->size()) {
        *error = QStringLiteral("the server sent a row of %1 values for %2 columns").arg(cells.size()).arg(values->size());
        return false;
    }
    for (qsizetype i = 0; i < cells.size(); ++i)
        (*values)[i] = toVariant(cells.at(i));
    return true;
}

bool ResultCodec::decode(const QCborArray &columns, const QCborArray &rows, ResultSet *result, QString *error)
{
    if (!decodeFields(columns, &result->fields, error))
        return false;
    result->rows.clear();
    result->rows.reserve(rows.size());
    for (const QCborValue &row : rows) {
        QVariantList values(result->fields.size());
        // The first bad row stops decoding, and rows holds the ones before it.
        if (!decodeRow(row, &values, error))
            return false;
        result->rows.append(values);
    }
    return true;
}
