#pragma once

#include "schema.h"

#include <QString>

// What differs between the SQL of SQLite and PostgreSQL, in one place. Everything else the
// server writes is portable SQL with bound parameters.
class SqlDialect
{
public:
    enum class Kind { SQLite, PostgreSQL };

    explicit SqlDialect(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString driverName() const;
    QString columnType(const ColumnDef &column, bool isKey) const;
    QString createTable(const TableDef &table) const;
    QString createView(const ViewDef &view) const;
    // Appended to an INSERT so the statement yields the new key as its one row (empty when the
    // driver reports it through lastInsertId instead).
    QString returningKey(const QString &keyColumn) const;
    // Statements run once per connection (journal mode, foreign keys, ...).
    QStringList sessionSetup() const;

private:
    Kind m_kind;
};
