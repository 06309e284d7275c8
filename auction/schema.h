#pragma once

#include <QList>
#include <QString>

// The database schema as data: every table with its columns, types and text widths, and the
// views that add descriptions. Storage turns it into SQL through the dialect; nothing else
// spells a CREATE statement.
enum class ColumnType { AutoIncrement, Integer, Float, Boolean, DateTime, Text, Memo, Blob };

struct ColumnDef
{
    QString name;
    ColumnType type = ColumnType::Integer;
    int width = 0;      // text(n); 0 for other types
};

struct TableDef
{
    QString name;
    QString key;        // primary key column
    QList<ColumnDef> columns;
    int since = 1;      // the schema version that added it

    const ColumnDef *column(const QString &name) const;   // without regard to case
};

struct ViewDef
{
    QString name;
    QString select;     // portable SELECT text, fixed here, never built from input
    int since = 1;      // the schema version that added it
};

namespace Schema {

const QList<TableDef> &tables();
const QList<ViewDef> &views();
const TableDef *table(const QString &name);               // without regard to case

// Columns from the compact "name type; ..." declaration (types auto, int, float, bool,
// datetime, text(n), memo, blob).
QList<ColumnDef> parseColumns(const char *declaration);

// The type's name on the link, as in the declarations: "auto", "int", "text", ...
QString typeName(ColumnType type);

// Tables the admin tool may fill as master data.
bool isMasterData(const QString &table);

} // namespace Schema
