/*
 * Runs the selection dialogs against a real server process loaded with demo data, logging in as
 * demo users through TdmKelvoClient. initTestCase starts the server once, with a temporary
 * directory as the executable folder. Each test then logs in, queues modal callbacks that may wait
 * up to 15 seconds, and calls the session overloads of SelectEndUser and OpenUserSelect. These
 * overloads use the session's stored-procedure and provider datasets instead of datasets built in
 * the test.
 */
#include "apppaths.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "frmenduser.h"
#include "frmuserselect.h"
#include "loginvalues.h"
#include "modaldriver.h"
#include "providerdataset.h"
#include "serverprocess.h"
#include "storedprocdataset.h"
#include "tdmkelvoclient.h"
#include "tuser.h"
#include "userselectsession.h"

#include <QLineEdit>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

// The selection dialogs on the session's datasets, against a real server with the demo data.
class TestUserSelectSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup() { CancelPendingModals(); }
    void selectEndUser_data();
    void selectEndUser();
    void userSearchOnTheUserList();

private:
    // Returns null if connecting fails or no login result arrives within 15 seconds. userId is set
    // to the UserID value on a verified login, -1 otherwise.
    std::unique_ptr<TdmKelvoClient> login(const QString &user, const QString &password, int *userId);

    ServerProcess m_server;
    QTemporaryDir m_dir;
};

void TestUserSelectSession::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SetExecutableFolder(m_dir.path());
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QString output;
    QVERIFY2(m_server.loadDemoData(&output), qPrintable(output));
}

std::unique_ptr<TdmKelvoClient> TestUserSelectSession::login(const QString &user, const QString &password, int *userId)
{
    auto client = std::make_unique<TdmKelvoClient>(nullptr, m_dir.filePath(u"none.ini"_qs));
    client->setServerPort(m_server.port());
    // A shared flag stays valid for the handler stored in the client even after an early return
    // from this method.
    auto answered = std::make_shared<bool>(false);
    client->OnLoginResult.set([answered, userId](bool verified, int, int, const LoginValues &values) {
        *answered = true;
        *userId = verified ? values.integer(u"UserID"_qs) : -1;
    });
    // Short-circuits, so there is no wait when the connection cannot be made.
    if (!client->ConnectAstaClient(u"127.0.0.1"_qs, user, password) || !QTest::qWaitFor([&] { return *answered; }, 15000))
        return nullptr;
    return client;
}

void TestUserSelectSession::selectEndUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("hasSubNumbers");
    QTest::newRow("commission agent, searching") << u"2001"_qs << u"Commissie-2001"_qs << u"zonne"_qs << true;
    QTest::newRow("grower without sub-numbers") << u"1001"_qs << u"Tulp-1001"_qs << QString() << false;
}

void TestUserSelectSession::selectEndUser()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, search);
    QFETCH(bool, hasSubNumbers);
    int userId = -1;
    auto session = login(user, password, &userId);
    QVERIFY(session);
    QVERIFY(userId > 0);
    int rows = -1;
    QString chosenName;
    QString warning;
    // One callback serves either outcome: the end-user dialog when sub-numbers exist, otherwise
    // the warning.
    OnNextModal([&](QWidget *window) {
        if (auto *dialog = qobject_cast<TfrmEndUser *>(window)) {
            StoredProcDataSet *subNrs = session->StoredProc(u"SpOverviewSubNrsByUserID"_qs);
            rows = subNrs->recordCount();
            QTest::keyClicks(dialog->edZoek, search);
            // Read after typing the search, so it is the name on the row that the search left
            // current.
            chosenName = subNrs->field(u"usrname"_qs).asString();
            PressKey(dialog, Qt::Key_F2);
        } else {
            warning = window->findChild<QTextEdit *>(u"memWarning"_qs)->toPlainText().trimmed();
            PressKey(window, Qt::Key_F2);
        }
    }, 15000);
    // On success this returns an id other than the logged-in user's; with no sub-numbers it
    // returns -1 after the warning.
    const int grower = SelectEndUser(session.get(), userId);
    if (hasSubNumbers) {
        QCOMPARE(rows, 3);
        QVERIFY2(chosenName.contains(u"Zonneveld"_qs, Qt::CaseInsensitive), qPrintable(chosenName));
        QVERIFY(grower > 0);
        QVERIFY(grower != userId);
        QVERIFY(warning.isEmpty());
    } else {
        QCOMPARE(grower, -1);
        QCOMPARE(warning, u"GEEN SUB-GEBRUIKERS GEVONDEN!"_qs);
    }
    QVERIFY(!session->StoredProc(u"SpOverviewSubNrsByUserID"_qs)->isActive());
}

void TestUserSelectSession::userSearchOnTheUserList()
{
    int userId = -1;
    auto session = login(u"3001"_qs, u"Logistiek-3001"_qs, &userId);
    QVERIFY(session);
    ClientDataSet *users = session->Provider(u"tblUsers"_qs);
    QVERIFY(users);
    QVERIFY(session->Provider(u"tblUsers"_qs)->Open());
    // The row count under the start filter, for comparison once the filter is off.
    const int activeOnly = users->recordCount();
    QVERIFY(activeOnly > 0);
    int found = -1;
    OnNextModal([&](QWidget *window) {
        auto *dialog = static_cast<TfrmUserSelect *>(window);
        QTest::keyClicks(dialog->edClientNr, u"1002"_qs);
        // If the number matches one row, Enter confirms it at once; otherwise F2 confirms the
        // focused row.
        QTest::keyClick(dialog->edClientNr, Qt::Key_Return);
        found = users->recordCount();
        if (dialog->isVisible())
            PressKey(dialog, Qt::Key_F2);
    }, 15000);
    // A refusal would show a warning; there must be none for a grower chosen for supply.
    QString warning;
    // Handles a warning if one appears. If none does, this callback stays queued and cleanup
    // cancels it.
    OnNextModal([&](QWidget *window) {
        if (auto *memo = window->findChild<QTextEdit *>(u"memWarning"_qs))
            warning = memo->toPlainText().trimmed();
        PressKey(window, Qt::Key_F2);
    }, 15000);
    std::unique_ptr<TUser> profile;
    int loaded = 0;
    // The profile is filled through the out parameter, and the load callback reports whether each
    // load is the first.
    const bool chosen = OpenUserSelect(session.get(), true, false, profile, false, [&](TUser &, bool firstLoad) {
        loaded += firstLoad ? 1 : 0;
        return true;
    });
    QCOMPARE(found, 1);
    QCOMPARE(warning, QString());
    QVERIFY(chosen);
    QVERIFY(profile);
    QVERIFY(profile->CurrentProducerId > 0);
    QCOMPARE(loaded, 1);
    // The filter is off from now on: the list shows every row it holds.
    QVERIFY(!users->filtered());
    // At least as many rows as before, since rows the start filter hid are now counted.
    QVERIFY(users->recordCount() >= activeOnly);
}

QTEST_MAIN(TestUserSelectSession)
#include "tst_userselectsession.moc"
