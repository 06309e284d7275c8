#pragma once

#include "schema.h"

#include <QList>
#include <QString>

// Who may apply changes through a provider.
enum class ApplyRight {
    None,           // read-only
    Growers,        // rows of growers the session may use (staff: all)
    Administrator,  // master data and users: the admin's work, never a grower's
};

// A provider of the data contract, declared as data: the rows it reads (a view or table with
// the columns in order), its parameter, the provider filter the client may register with,
// and the table and key an apply writes to.
struct ProviderDef
{
    QString name;             // as the client names it, "dmKelvo.ap..."
    QString source;           // view or table the rows come from
    QString table;            // the table an apply writes and whose changes are pushed
    QList<ColumnDef> columns; // every column of a row, in order; the table's key among them
    QString paramName;        // "producerid", "userid" or empty
    QString paramColumn;      // the column the parameter selects on
    QString filterName;       // the column name the client's provider filter uses
    QString filterColumn;     // the row column that name stands for
    QString growerColumn;     // whose row it is; empty: everybody may read it
    QString writeGrowerColumn;// the grower an apply must have rights on; empty: growerColumn
    bool registered = true;   // rows are pushed to sessions that opened it
    ApplyRight apply = ApplyRight::None;

    const TableDef *tableDef() const { return Schema::table(table); }
    int columnIndex(const QString &name) const;   // without regard to case; -1 when missing
    QString key() const { return tableDef()->key; }
};

namespace Providers {
const QList<ProviderDef> &all();
const ProviderDef *find(const QString &name);   // without regard to case
}
