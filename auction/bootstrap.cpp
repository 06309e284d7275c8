/*
 * Creates a first administrator when tblUsers is empty: the user row and its login are written in
 * one transaction, and both are rolled back on any failure. When users already exist nothing is
 * written.
 */
#include "bootstrap.h"

#include "storage.h"

#include <QCborMap>

bool Bootstrap::ensureAdministrator(Storage &storage, const QString &loginName, const QString &password,
                                    PasswordHash::Cost cost, QString *error)
{
    const qint64 users = storage.countRows(QStringLiteral("tblUsers"), error);
    // Existing users mean success; a negative count makes the function return false.
    if (users != 0)
        return users > 0;
    if (password.isEmpty()) {
        qWarning("no users yet and no administrator password configured (KELVO_ADMIN_PASSWORD)");
        // Without a password the server starts with no user at all and only logs a warning.
        return true;
    }
    QCborMap row;
    row.insert(QStringLiteral("usrloginname"), loginName);
    row.insert(QStringLiteral("usrname"), QStringLiteral("BEHEERDER"));
    row.insert(QStringLiteral("usrinitials"), QStringLiteral("BH"));
    row.insert(QStringLiteral("usractive"), true);
    row.insert(QStringLiteral("usrVervallen"), false);
    row.insert(QStringLiteral("usrmultilogin"), true);
    row.insert(QStringLiteral("usraccounttype"), 7);
    row.insert(QStringLiteral("usrLevel"), 2);
    if (!storage.begin()) {
        *error = QStringLiteral("cannot start a transaction");
        return false;
    }
    const auto id = storage.insertRow(QStringLiteral("tblUsers"), row, error);
    const QByteArray hash = id ? PasswordHash::hash(password, cost) : QByteArray();
    // User type 6 and account type 7 both count as staff in isStaff. If a step fails and leaves
    // the error empty, it is reported as a hashing failure.
    if (!id || hash.isEmpty() || !storage.setLogin(int(*id), hash, 6, error) || !storage.commit()) {
        storage.rollback();
        if (error->isEmpty())
            *error = QStringLiteral("password hashing failed");
        return false;
    }
    qInfo("created administrator %s", qPrintable(loginName));
    return true;
}
