/*
 * Holds the server's database connection under a unique Qt connection name, and does all reading
 * and writing through it. open sets up the connection, then migrate brings the schema to the
 * newest version by running numbered steps, each in its own transaction. The row methods check
 * every column name and value against the Schema tables and build parameterised SQL from the
 * schema's own names. Query results come back as CBOR arrays, converted by the column types the
 * caller declares.
 */
#include "storage.h"

#include <QCborValue>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <cmath>

namespace {

// Migration steps in order; step n brings the schema to version n + 1. A later schema change
// appends a step (ALTER TABLE ...) instead of editing an earlier one.
using Step = bool (*)(QSqlDatabase &, const SqlDialect &, QString *);

// Runs one statement without binds. On failure it writes the driver's message to error and returns
// false.
bool run(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

// Creates the tables and views the given schema version added.
bool createAddedIn(int version, QSqlDatabase &db, const SqlDialect &dialect, QString *error)
{
    // Tables are created before views, so a view added in the same version can refer to them.
    for (const TableDef &table : Schema::tables()) {
        if (table.since == version && !run(db, dialect.createTable(table), error))
            return false;
    }
    for (const ViewDef &view : Schema::views()) {
        if (view.since == version && !run(db, dialect.createView(view), error))
            return false;
    }
    return true;
}

bool createInitialSchema(QSqlDatabase &db, const SqlDialect &dialect, QString *error)
{
    if (!createAddedIn(1, db, dialect, error))
        return false;
    // The unique index on usrloginname means at most one user matches a login name, which is what
    // findLogin reads.
    return run(db, QStringLiteral("CREATE INDEX ix_supply_producer ON tblSupply (splproducerid)"), error)
        && run(db, QStringLiteral("CREATE INDEX ix_bids_producer ON tblBids (bidproducerid)"), error)
        && run(db, QStringLiteral("CREATE UNIQUE INDEX ix_users_login ON tblUsers (usrloginname)"), error);
}

// The data contract: the description views of transactions, box relations and supply
// requests, and the login record of spUpdateUserLogin.
bool addDataContractViews(QSqlDatabase &db, const SqlDialect &dialect, QString *error)
{
    // Everything tagged with schema version 2, plus the indexes for the lookups by supply and by
    // user.
    return createAddedIn(2, db, dialect, error)
        && run(db, QStringLiteral("CREATE INDEX ix_transactions_supply ON tblTransactions (trasupplyid)"), error)
        && run(db, QStringLiteral("CREATE INDEX ix_fust_user ON tblFustRelations (usfuserid)"), error);
}

// kSteps[0] takes an empty database to version 1 and kSteps[1] takes version 1 to 2. The array
// size is the version migrate aims for.
const Step kSteps[] = {createInitialSchema, addDataContractViews};

// Converts a message value to what the column stores; false when type or width do not fit.
bool toColumnValue(const ColumnDef &column, const QCborValue &value, QVariant *out, QString *error)
{
    // Null and undefined become SQL NULL for every column type.
    if (value.isNull() || value.isUndefined()) {
        *out = QVariant();
        return true;
    }
    switch (column.type) {
    case ColumnType::AutoIncrement:
    case ColumnType::Integer:
        // Integers must fit in 32 bits; 2147483648 is refused as the wrong type rather than cut.
        if (value.isInteger() && value.toInteger() >= INT32_MIN && value.toInteger() <= INT32_MAX) {
            *out = int(value.toInteger());
            return true;
        }
        break;
    case ColumnType::Boolean:
        // Booleans are stored as 1 or 0. An integer counts as true when it is non-zero, so 5 is
        // stored as 1.
        if (value.isBool() || value.isInteger()) {
            *out = (value.isBool() ? value.toBool() : value.toInteger() != 0) ? 1 : 0;
            return true;
        }
        break;
    case ColumnType::Float:
    case ColumnType::DateTime:
        // DateTime shares the float path, so a date as a day count such as 45000.5 is stored as a
        // double. NaN and infinities are refused, and integers are widened.
        if ((value.isDouble() && std::isfinite(value.toDouble())) || value.isInteger()) {
            *out = value.toDouble();
            return true;
        }
        break;
    case ColumnType::Text:
        if (value.isString()) {
            const QString text = value.toString();
            // The width counts QString units, so a text(32) column takes 32 and refuses 33 with a
            // message naming the column.
            if (text.size() > column.width) {
                *error = QStringLiteral("%1 is longer than %2 characters").arg(column.name).arg(column.width);
                return false;
            }
            *out = text;
            return true;
        }
        break;
    case ColumnType::Memo:
        // Memo text has no width limit.
        if (value.isString()) {
            *out = value.toString();
            return true;
        }
        break;
    case ColumnType::Blob:
        if (value.isByteArray()) {
            *out = value.toByteArray();
            return true;
        }
        break;
    }
    *error = QStringLiteral("%1 has a value of the wrong type").arg(column.name);
    return false;
}

} // namespace

// Each Storage gets its own connection name from a fresh UUID, so several instances in one process
// neither share nor replace each other's connection.
Storage::Storage(SqlDialect dialect)
    : m_dialect(dialect)
    , m_connection(QStringLiteral("storage-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Storage::~Storage()
{
    {
        // The handle lives in its own block so it is released before removeDatabase runs, as Qt
        // expects.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool Storage::open(const QString &database, QString *error)
{
    // Every later method looks the connection up by this name.
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.driverName(), m_connection);
    db.setDatabaseName(database);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    for (const QString &statement : m_dialect.sessionSetup()) {
        QSqlQuery q(db);
        q.exec(statement);   // tuning only; a refusal is not fatal
    }
    return true;
}

int Storage::schemaVersion() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // A missing table or row reads as version 0, the start of the migration chain.
    if (!q.exec(QStringLiteral("SELECT version FROM tblSchemaVersion")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool Storage::migrate(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    // On first run the version table is created holding 0, so an empty database runs every step.
    if (!db.tables().contains(QStringLiteral("tblSchemaVersion"), Qt::CaseInsensitive)) {
        if (!run(db, QStringLiteral("CREATE TABLE tblSchemaVersion (version INTEGER NOT NULL)"), error)
            || !run(db, QStringLiteral("INSERT INTO tblSchemaVersion (version) VALUES (0)"), error))
            return false;
    }
    const int target = int(std::size(kSteps));
    // Starting at the stored version skips the steps already done; a database at version 1 runs
    // only kSteps[1] and ends at 2.
    for (int version = schemaVersion(); version < target; ++version) {
        // Each step and its version bump are committed together or rolled back together.
        if (!db.transaction()) {
            *error = db.lastError().text();
            return false;
        }
        QSqlQuery bump(db);
        bump.prepare(QStringLiteral("UPDATE tblSchemaVersion SET version = ?"));
        bump.addBindValue(version + 1);
        if (!kSteps[version](db, m_dialect, error) || !bump.exec()) {
            // A failing step has already filled error, so an empty error means the bump itself
            // failed.
            if (error->isEmpty())
                *error = bump.lastError().text();
            db.rollback();
            return false;
        }
        if (!db.commit()) {
            *error = db.lastError().text();
            return false;
        }
    }
    return true;
}

std::optional<UserLogin> Storage::findLogin(const QString &loginName, QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral(
        "SELECT u.usrid, u.usrloginname, u.usrname, u.usrinitials, u.usrLevel, u.usraccounttype,"
        " a.auausertype, u.usractive, u.usrVervallen, u.usrmultilogin, a.auahash"
        " FROM tblUsers u LEFT JOIN tblUserAuth a ON a.auausrid = u.usrid"
        " WHERE u.usrloginname = ?"));
    q.addBindValue(loginName);
    if (!q.exec()) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    // An unknown login name gives nullopt with error untouched; only the error text tells it apart
    // from a failed query.
    if (!q.next())
        return std::nullopt;
    UserLogin user;
    user.id = q.value(0).toInt();
    user.loginName = q.value(1).toString();
    user.name = q.value(2).toString();
    user.initials = q.value(3).toString();
    user.level = q.value(4).toInt();
    user.accountType = q.value(5).toInt();
    user.userType = q.value(6).toInt();
    user.active = q.value(7).toInt() != 0;
    user.expired = q.value(8).toInt() != 0;
    user.multiLogin = q.value(9).toInt() != 0;
    // Without a tblUserAuth row, the LEFT JOIN yields nulls, so passwordHash is empty and userType
    // is 0.
    user.passwordHash = q.value(10).toString().toLatin1();
    return user;
}

bool Storage::setLogin(int userId, const QByteArray &passwordHash, int userType, QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // ON CONFLICT on auausrid replaces the hash and user type of an existing row instead of adding
    // a second one.
    q.prepare(QStringLiteral(
        "INSERT INTO tblUserAuth (auausrid, auahash, auausertype) VALUES (?, ?, ?)"
        " ON CONFLICT (auausrid) DO UPDATE SET auahash = excluded.auahash,"
        " auausertype = excluded.auausertype"));
    q.addBindValue(userId);
    q.addBindValue(QString::fromLatin1(passwordHash));
    q.addBindValue(userType);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

std::optional<QString> Storage::setting(const QString &name, QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT setvalue FROM tblSysSettings WHERE setname = ?"));
    q.addBindValue(name);
    if (!q.exec()) {
        // Unlike the other methods, error may be null here.
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    // A missing setting gives nullopt with error untouched.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool Storage::setSetting(const QString &name, const QString &value, QString *error)
{
    const TableDef *table = Schema::table(QStringLiteral("tblSysSettings"));
    // The limits come from the tblSysSettings definition, and an empty name is refused.
    if (name.isEmpty() || name.size() > table->column(QStringLiteral("setname"))->width
        || value.size() > table->column(QStringLiteral("setvalue"))->width) {
        *error = QStringLiteral("setting name or value too long");
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // A new setting is written with setvisueel 0. An existing one changes only its value, so its
    // setvisueel stays as it was.
    q.prepare(QStringLiteral(
        "INSERT INTO tblSysSettings (setname, setvalue, setvisueel) VALUES (?, ?, 0)"
        " ON CONFLICT (setname) DO UPDATE SET setvalue = excluded.setvalue"));
    q.addBindValue(name);
    q.addBindValue(value);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

std::optional<qint64> Storage::insertRow(const QString &tableName, const QCborMap &row, QString *error)
{
    const TableDef *table = Schema::table(tableName);
    if (!table) {
        *error = QStringLiteral("unknown table %1").arg(tableName);
        return std::nullopt;
    }
    QStringList names;
    QList<QVariant> values;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        // A key that is not a string finds no column and is reported as unknown.
        const ColumnDef *column = it.key().isString() ? table->column(it.key().toString()) : nullptr;
        if (!column) {
            *error = QStringLiteral("unknown column %1 in %2").arg(it.key().toString(), table->name);
            return std::nullopt;
        }
        QVariant value;
        if (!toColumnValue(*column, it.value(), &value, error))
            return std::nullopt;
        names << column->name;
        values << value;
    }
    // A row with no columns is refused, since no INSERT could be built from it.
    if (names.isEmpty()) {
        *error = QStringLiteral("empty row");
        return std::nullopt;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // Columns follow the map's order. A row with logtype and logdatum gives INSERT INTO tblLog
    // (logtype, logdatum) VALUES (?, ?), followed by the dialect's RETURNING text.
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                  .arg(table->name, names.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                       m_dialect.returningKey(table->key)));
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec()) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    // The key is found in this order: the row returned by the statement, then a key the caller set
    // in the row, then the driver's lastInsertId.
    if (q.next())
        return q.value(0).toLongLong();
    const int keyIndex = names.indexOf(table->key);
    if (keyIndex >= 0)
        return values[keyIndex].toLongLong();
    return q.lastInsertId().toLongLong();
}

qint64 Storage::countRows(const QString &tableName, QString *error)
{
    const TableDef *table = Schema::table(tableName);
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The table name comes from the schema. An unknown table or a failed query returns -1.
    if (!table || !q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table->name)) || !q.next()) {
        *error = table ? q.lastError().text() : QStringLiteral("unknown table");
        return -1;
    }
    return q.value(0).toLongLong();
}

qint64 Storage::registerSession(int userId, const QString &address, const QString &app,
                                const QString &appVersion, double start, QString *error)
{
    QCborMap row;
    row.insert(QStringLiteral("sesuserid"), userId);
    // The texts are cut to the column widths first, so an over-long address is shortened instead
    // of failing the insert.
    row.insert(QStringLiteral("sesaddress"), address.left(64));
    row.insert(QStringLiteral("sesapp"), app.left(100));
    row.insert(QStringLiteral("sesappversion"), appVersion.left(32));
    row.insert(QStringLiteral("sesstart"), start);
    // -1 marks a failed registration.
    return insertRow(QStringLiteral("tblSessions"), row, error).value_or(-1);
}

void Storage::removeSession(qint64 sessionId)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("DELETE FROM tblSessions WHERE sesid = ?"));
    q.addBindValue(sessionId);
    // A failure is ignored, and so is a key that matches no row.
    q.exec();
}

void Storage::clearSessions()
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // Removes every session row, whoever owns it.
    q.exec(QStringLiteral("DELETE FROM tblSessions"));
}

bool Storage::begin()
{
    // Transactions belong to the named connection, so begin, commit and rollback act on the same
    // state that every other method uses.
    return QSqlDatabase::database(m_connection).transaction();
}

bool Storage::commit()
{
    return QSqlDatabase::database(m_connection).commit();
}

void Storage::rollback()
{
    QSqlDatabase::database(m_connection).rollback();
}

namespace {

QCborValue toCbor(const ColumnDef &column, const QVariant &value)
{
    // NULL stays CBOR null for every column type.
    if (value.isNull())
        return QCborValue(QCborValue::Null);
    switch (column.type) {
    case ColumnType::AutoIncrement:
    case ColumnType::Integer:
        return value.toLongLong();
    case ColumnType::Boolean:
        // A stored boolean comes back as true for any non-zero value.
        return value.toLongLong() != 0;
    case ColumnType::Float:
    case ColumnType::DateTime:
        return value.toDouble();
    case ColumnType::Text:
    case ColumnType::Memo:
        return value.toString();
    case ColumnType::Blob:
        return value.toByteArray();
    }
    // Reached only for a type the switch does not list; it gives null.
    return QCborValue(QCborValue::Null);
}

// The checked name = value pairs of a row for one table.
bool columnValues(const TableDef &table, const QCborMap &row, QStringList *names, QVariantList *values, QString *error)
{
    // The checks are the same as in insertRow's loop: every key must be a string naming a column
    // of the table, with a value that fits it.
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        const ColumnDef *column = it.key().isString() ? table.column(it.key().toString()) : nullptr;
        if (!column) {
            *error = QStringLiteral("unknown column %1 in %2").arg(it.key().toString(), table.name);
            return false;
        }
        QVariant value;
        if (!toColumnValue(*column, it.value(), &value, error))
            return false;
        *names << column->name;
        *values << value;
    }
    return true;
}

} // namespace

bool Storage::updateRow(const QString &tableName, const QVariant &key, const QCborMap &row, QString *error)
{
    const TableDef *table = Schema::table(tableName);
    if (!table) {
        *error = QStringLiteral("unknown table %1").arg(tableName);
        return false;
    }
    QStringList names;
    QVariantList values;
    if (!columnValues(*table, row, &names, &values, error))
        return false;
    // An empty row updates nothing and succeeds, unlike insertRow, which refuses one.
    if (names.isEmpty())
        return true;
    QStringList assignments;
    for (const QString &name : std::as_const(names))
        assignments << name + QStringLiteral(" = ?");
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The key is bound last, after all the assigned values, to match the final placeholder.
    q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table->name, assignments.join(QStringLiteral(", ")), table->key));
    for (const QVariant &value : std::as_const(values))
        q.addBindValue(value);
    q.addBindValue(key);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    // Exactly one row must change; 0 means the key no longer matches a row.
    if (q.numRowsAffected() != 1) {
        *error = QStringLiteral("row %1 of %2 no longer exists").arg(key.toString(), table->name);
        return false;
    }
    return true;
}

bool Storage::deleteRow(const QString &tableName, const QVariant &key, QString *error)
{
    const TableDef *table = Schema::table(tableName);
    if (!table) {
        *error = QStringLiteral("unknown table %1").arg(tableName);
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table->name, table->key));
    q.addBindValue(key);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    // Exactly one row must go; 0 means the row was already deleted or never existed.
    if (q.numRowsAffected() != 1) {
        *error = QStringLiteral("row %1 of %2 no longer exists").arg(key.toString(), table->name);
        return false;
    }
    return true;
}

std::optional<QCborMap> Storage::readRow(const QString &tableName, const QVariant &key, QString *error)
{
    const TableDef *table = Schema::table(tableName);
    if (!table) {
        *error = QStringLiteral("unknown table %1").arg(tableName);
        return std::nullopt;
    }
    QStringList names;
    for (const ColumnDef &c : table->columns)
        names << c.name;
    // Reads every column in schema order and names the values back by position. A missing row
    // gives nullopt with error untouched.
    const auto rows = select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(names.join(QStringLiteral(", ")), table->name, table->key),
                             {key}, table->columns, error);
    if (!rows || rows->isEmpty())
        return std::nullopt;
    const QCborArray values = rows->first().toArray();
    QCborMap row;
    for (qsizetype i = 0; i < table->columns.size(); ++i)
        row.insert(table->columns[i].name, values.at(i));
    return row;
}

std::optional<QCborArray> Storage::select(const QString &sql, const QVariantList &binds,
                                          const QList<ColumnDef> &types, QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // Each row is read once in order, so the query need not keep earlier rows.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    for (const QVariant &value : binds)
        q.addBindValue(value);
    if (!q.exec()) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    QCborArray rows;
    // Only as many values as types are read. The SELECT must list its columns in the same order,
    // and any extra result columns are ignored.
    const int columns = int(types.size());
    while (q.next()) {
        QCborArray row;
        for (int i = 0; i < columns; ++i)
            row.append(toCbor(types[i], q.value(i)));
        rows.append(row);
    }
    return rows;
}

// Runs a statement that returns no rows, with the same prepare-and-bind steps as select.
bool Storage::exec(const QString &sql, const QVariantList &binds, QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariant &value : binds)
        q.addBindValue(value);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}
