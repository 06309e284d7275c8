#pragma once

#include "fielddef.h"

#include <QCborArray>
#include <QCborValue>
#include <QVariant>

// Turns the link's columns and rows into the dataset's types and back. Columns travel as
// [name, type, width] with the type names "auto", "int", "float", "bool", "datetime", "text",
// "memo" and "blob"; rows as arrays in column order.
namespace ResultCodec {

bool decodeFields(const QCborArray &columns, QList<FieldDef> *fields, QString *error);
QVariant toVariant(const QCborValue &value);
QCborValue toCbor(const QVariant &value);
// One row into `values`, which must be sized to the columns.
bool decodeRow(const QCborValue &row, QVariantList *values, QString *error);
// A result set from a reply's "fields" and "rows".
bool decode(const QCborArray &columns, const QCborArray &rows, ResultSet *result, QString *error);

} // namespace ResultCodec
