#pragma once

#include "sqldialect.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QVariant>
#include <QString>

#include <optional>

// What the login needs of a user, read in one query.
struct UserLogin
{
    int id = 0;
    QString loginName;
    QString name;
    QString initials;
    int level = 0;
    int accountType = 0;
    int userType = 0;
    bool active = false;
    bool expired = false;       // usrVervallen
    bool multiLogin = false;
    QByteArray passwordHash;
};

// The server's database: the only code that speaks SQL. Every value is bound; table and column
// names come from the schema, never from a message.
class Storage
{
public:
    explicit Storage(SqlDialect dialect);
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    const SqlDialect &dialect() const { return m_dialect; }

    // For SQLite the database is a file name; it is created when missing.
    bool open(const QString &database, QString *error);
    // Brings the schema to the current version; a new database gets every table and view.
    bool migrate(QString *error);
    int schemaVersion() const;

    // Exact, case-sensitive match of the login name. No row: empty optional and no error.
    std::optional<UserLogin> findLogin(const QString &loginName, QString *error);
    bool setLogin(int userId, const QByteArray &passwordHash, int userType, QString *error);

    std::optional<QString> setting(const QString &name, QString *error = nullptr);
    bool setSetting(const QString &name, const QString &value, QString *error);

    // Inserts one row into a schema table after checking names, types and text widths.
    // Returns the key of the new row.
    std::optional<qint64> insertRow(const QString &table, const QCborMap &row, QString *error);
    qint64 countRows(const QString &table, QString *error);
    // Changes one row by its key after the same checks as insertRow; false when no row has it.
    bool updateRow(const QString &table, const QVariant &key, const QCborMap &values, QString *error);
    bool deleteRow(const QString &table, const QVariant &key, QString *error);
    // A schema table's row by key as CBOR values by column name; empty when missing.
    std::optional<QCborMap> readRow(const QString &table, const QVariant &key, QString *error);

    // Runs a statement built from schema names only, with every value bound. Rows come back
    // as CBOR values converted by `types` (one per selected column).
    std::optional<QCborArray> select(const QString &sql, const QVariantList &binds,
                                     const QList<ColumnDef> &types, QString *error);
    bool exec(const QString &sql, const QVariantList &binds, QString *error);

    qint64 registerSession(int userId, const QString &address, const QString &app,
                           const QString &appVersion, double start, QString *error);
    void removeSession(qint64 sessionId);
    void clearSessions();

    bool begin();
    bool commit();
    void rollback();

private:
    SqlDialect m_dialect;
    QString m_connection;
};
