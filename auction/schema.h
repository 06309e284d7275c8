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

    const ColumnDef *column(const QString &name) const;   // without regard to case
};

struct ViewDef
{
    QString name;
    QString select;     // portable SELECT text, fixed here, never built from input
};

namespace Schema {

const QList<TableDef> &tables();
const QList<ViewDef> &views();
const TableDef *table(const QString &name);               // without regard to case

// Tables the admin tool may fill as master data.
bool isMasterData(const QString &table);

} // namespace Schema
