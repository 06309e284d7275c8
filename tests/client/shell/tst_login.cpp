/*
 * Tests logging in through the login dialog and LoginUser against a server process that
 * initTestCase starts once, along with the accounts every test logs in with. Each test makes its
 * own client through session(), pointed at that server's port and at an INI file in the temporary
 * folder, so the only login state tests share is on the server. Warnings and the dialog itself are
 * answered by handlers registered with OnNextModal before the event loop runs. cleanup cancels any
 * handler still waiting after each test.
 */
#include "aanmelden.h"
#include "apppaths.h"
#include "commandline.h"
#include "modaldriver.h"
#include "serverprocess.h"
#include "tdmkelvoclient.h"
#include "vynini.h"
#include "warningdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// Wraps a switch list as the program's command line; the empty default stands for a start without
// credentials.
CommandLine args(const QStringList &list = {})
{
    return CommandLine(list);
}

// Reads the next warning and closes it with OK.
void CaptureWarning(QString *text)
{
    // Waits up to 15000 ms for the modal. Anything other than a warning is recorded as "<no
    // warning>" and closed, so the test's wait ends and the text comparison fails instead of
    // hanging.
    OnNextModal([text](QWidget *w) {
        auto *warning = qobject_cast<TfrmWarningMessage *>(w);
        *text = warning ? warning->memWarning->toPlainText().trimmed() : QStringLiteral("<no warning>");
        if (warning)
            warning->confirm();
        else
            w->close();
    }, 15000);
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void commandLineLoginClosesOnSuccess();
    void refusals_data();
    void refusals();
    void rememberedLoginWrittenAndReadBack();
    void profileMappings_data();
    void profileMappings();
    void cancelEndsWithFalse();

private:
    // Defaults to an INI name that no test here writes, so a dialog made from it finds no
    // remembered login.
    std::unique_ptr<TdmKelvoClient> session(const QString &iniName = QStringLiteral("none.ini"));
    bool setSetting(const QString &name, const QString &value);

    // Shared by every test, together with the accounts initTestCase adds to it.
    ServerProcess m_server;
    QTemporaryDir m_dir;
};

void TestLogin::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SetExecutableFolder(m_dir.path());
    // On failure the server's own log is printed.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    // Comparing with profileMappings shows that the first number is the stored user type and the
    // third is the login level.
    QVERIFY(m_server.addUser(QStringLiteral("1001"), QStringLiteral("Tulp-1001"), 1, 4, 0) > 0);
    QVERIFY(m_server.addUser(QStringLiteral("2001"), QStringLiteral("Commissie-2001"), 1, 3, 2, true, true) > 0);
    QVERIFY(m_server.addUser(QStringLiteral("staff4"), QStringLiteral("pw4"), 4, 3, 4, true, true) > 0);
    QVERIFY(m_server.addUser(QStringLiteral("staff3"), QStringLiteral("pw3"), 4, 5, 3, true, true) > 0);
    // The false argument makes this the account that refusal row 3 expects to be blocked.
    QVERIFY(m_server.addUser(QStringLiteral("blocked"), QStringLiteral("pw"), 1, 4, 0, false) > 0);
    QVERIFY(m_server.addUser(QStringLiteral("damaged"), QStringLiteral("pw")) > 0);
    // Replacing the stored hash with a malformed one makes the correct password fail with the
    // general login error of refusal row 6 rather than a wrong-password message.
    QVERIFY(m_server.sql(QStringLiteral("UPDATE tblUserAuth SET auahash = '$argon2id$broken' WHERE auausrid = "
                                        "(SELECT usrid FROM tblUsers WHERE usrloginname = 'damaged')")));
}

void TestLogin::cleanup()
{
    // Runs after every test function and data row, so a handler left behind by a failed wait
    // cannot answer a modal in the next test.
    CancelPendingModals();
}

bool TestLogin::setSetting(const QString &name, const QString &value)
{
    // Sends the setSetting admin command with name and value in a CBOR map and returns whether the
    // server accepted it.
    QCborMap params;
    params.insert(QStringLiteral("name"), name);
    params.insert(QStringLiteral("value"), value);
    return m_server.admin(QStringLiteral("setSetting"), params);
}

std::unique_ptr<TdmKelvoClient> TestLogin::session(const QString &iniName)
{
    // The client has no parent; the returned unique_ptr owns it.
    auto client = std::make_unique<TdmKelvoClient>(nullptr, m_dir.filePath(iniName));
    client->setServerPort(m_server.port());
    return client;
}

void TestLogin::commandLineLoginClosesOnSuccess()
{
    auto client = session();
    std::unique_ptr<TUser> user;
    // With credentials on the command line the login needs no typing; the call returns true and
    // hands over the user profile.
    QVERIFY(LoginUser(client.get(), args({QStringLiteral("-user=1001"), QStringLiteral("-pass=Tulp-1001")}), true, &user));
    QVERIFY(user);
    QVERIFY(client->Connected());
    // For a grower, the current producer is the user itself.
    QCOMPARE(user->UserId, user->CurrentProducerId);
    QVERIFY(user->UserId > 0);
    QCOMPARE(user->UserType, 1);
    QCOMPARE(user->LoginLevel, 0);
    QVERIFY(!user->Intermediary);
}

void TestLogin::refusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The user code and password are case-sensitive, so Staff4 is unknown and tulp-1001 is a wrong
    // password. before is empty, "hold" for a second session already logged in as the same user,
    // or "off" to switch the auction system off on the server. An empty focus skips the focus
    // check.
    QTest::newRow("1 unknown, lower case") << "Staff4" << "pw4" << ""
        << "GEBRUIKER ONBEKEND!\nLET OP, DE GEBRUIKERSCODE IS HOOFDLETTERGEVOELIG!" << "edUser";
    QTest::newRow("2 wrong password") << "1001" << "tulp-1001" << ""
        << "WACHTWOORD INCORRECT!\nLET OP, HET WACHTWOORD IS HOOFDLETTERGEVOELIG!" << "edPassword";
    QTest::newRow("3 blocked") << "blocked" << "pw" << "" << "GEBRUIKER GEBLOKKEERD." << "edUser";
    QTest::newRow("4 already logged in") << "1001" << "Tulp-1001" << "hold" << "GEBRUIKER AL AANGEMELD." << "edUser";
    QTest::newRow("5 system inactive") << "1001" << "Tulp-1001" << "off" << "VEILSYSTEEM DRAVIK INACTIEF." << "";
    QTest::newRow("6 login error") << "damaged" << "pw" << "" << "FOUT BIJ HET AANMELDEN OP VEILSYSTEEM DRAVIK." << "";
}

// Credentials from the command line that are refused: the warning, and the dialog waits with
// the fields as they were.
void TestLogin::refusals()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, before);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // holder stays alive until the row ends, so the server still sees the first login when the
    // dialog tries the same user.
    std::unique_ptr<TdmKelvoClient> holder;
    if (before == QLatin1String("hold")) {
        holder = session();
        QVERIFY(LoginUser(holder.get(), args({QStringLiteral("-user=") + user, QStringLiteral("-pass=") + password}), false, nullptr));
    }
    if (before == QLatin1String("off"))
        QVERIFY(setSetting(QStringLiteral("AuctionSystemActive"), QStringLiteral("0")));

    auto client = session();
    // The switch names are written in different capitals here than elsewhere, so the dialog must
    // match them regardless of case.
    TfrmAanmelden dialog(client.get(), args({QStringLiteral("-USER=") + user, QStringLiteral("-Pass=") + password}), true);
    // Command-line credentials set the dialog to log in by itself.
    QVERIFY(dialog.AutoLogin());
    QString shown;
    dialog.show();
    // The handler is registered before qWaitFor runs the event loop, in which the login attempt
    // shows its warning.
    CaptureWarning(&shown);
    QVERIFY(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 15000));
    // The setting is restored before any comparison, because a failing QCOMPARE leaves the
    // function at once and would leave the system off for later tests.
    if (before == QLatin1String("off"))
        QVERIFY(setSetting(QStringLiteral("AuctionSystemActive"), QStringLiteral("1")));
    QCOMPARE(shown, message);
    // After a refusal the dialog stays open and not logged in, with its connect label hidden, both
    // fields unchanged and OK enabled for another try.
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.LoggedIn());
    QVERIFY(!dialog.lblConnect->isVisible());
    QCOMPARE(dialog.edUser->text(), user);
    QCOMPARE(dialog.edPassword->text(), password);
    if (!focus.isEmpty())
        QCOMPARE(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), focus);
    QVERIFY(dialog.acOK->isEnabled());
}

void TestLogin::rememberedLoginWrittenAndReadBack()
{
    // The INI holds only the server section, so the dialog starts with no remembered user.
    const QString ini = m_dir.filePath(QStringLiteral("Tessaro.ini"));
    {
        // The inner scope closes the file before the dialog reads it.
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[SERVER]\r\nipaddress=127.0.0.1\r\n");
    }
    {
        // Leaving this scope destroys the dialog and its client before the INI is read back below.
        auto client = session(QStringLiteral("Tessaro.ini"));
        TfrmAanmelden dialog(client.get(), args(), true);
        // There are no command-line credentials and none stored, so the dialog waits for input;
        // the third constructor argument true enables the save box.
        QVERIFY(!dialog.AutoLogin());
        QVERIFY(dialog.cbAutoSave->isEnabled());
        QVERIFY(!dialog.cbAutoSave->isChecked());
        QVERIFY(dialog.edUser->text().isEmpty());
        dialog.edUser->setText(QStringLiteral("2001"));
        dialog.edPassword->setText(QStringLiteral("Commissie-2001"));
        dialog.cbAutoSave->setChecked(true);
        dialog.show();
        dialog.acOK->trigger();
        // OK starts the login, and the wait runs the event loop until it completes.
        QVERIFY(QTest::qWaitFor([&] { return dialog.LoggedIn(); }, 15000));
    }
    TVynIni file;
    file.setFileName(ini);
    file.setSection(QStringLiteral("USERINFO"));
    // A login with the box ticked stores autosave, the user code and the password, the password
    // not in its typed form.
    QVERIFY(file.ReadBool(QStringLiteral("autosave")));
    QCOMPARE(file.ReadString(QStringLiteral("username")), QStringLiteral("2001"));
    const QString stored = file.ReadString(QStringLiteral("password"));
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(QStringLiteral("Commissie")));   // never in the clear

    // The next start fills both fields and ticks the box; saving not allowed leaves it off.
    auto client = session(QStringLiteral("Tessaro.ini"));
    {
        // With saving not allowed, the box stays disabled and unchecked even though autosave is
        // stored.
        TfrmAanmelden noSave(client.get(), args(), false);
        QVERIFY(!noSave.cbAutoSave->isEnabled());
        QVERIFY(!noSave.cbAutoSave->isChecked());
    }
    // A dialog that may save fills both fields from the INI, the password back in readable form,
    // and ticks the box.
    TfrmAanmelden next(client.get(), args(), true);
    QCOMPARE(next.edUser->text(), QStringLiteral("2001"));
    QCOMPARE(next.edPassword->text(), QStringLiteral("Commissie-2001"));
    QVERIFY(next.cbAutoSave->isChecked());

    // A login with the box cleared empties both and switches autosave off.
    next.cbAutoSave->setChecked(false);
    next.show();
    next.acOK->trigger();
    QVERIFY(QTest::qWaitFor([&] { return next.LoggedIn(); }, 15000));
    // The same TVynIni object is read again and must see the values the second login cleared.
    QVERIFY(!file.ReadBool(QStringLiteral("autosave")));
    QVERIFY(file.ReadString(QStringLiteral("username")).isEmpty());
    QVERIFY(file.ReadString(QStringLiteral("password")).isEmpty());
    // Removes the INI so its stored settings cannot reach a later test.
    QFile::remove(ini);
}

void TestLogin::profileMappings_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("userType");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("loginLevel");
    // Mapping from the stored values: type 4 becomes 1, login level 4 gives Level 2 and login
    // level 3 gives Level 1, while 0 and 2 stay as they are; LoginLevel keeps the stored value.
    QTest::newRow("level 0 grower") << "1001" << "Tulp-1001" << 1 << 0 << 0;
    QTest::newRow("level 2 agent") << "2001" << "Commissie-2001" << 1 << 2 << 2;
    QTest::newRow("level 4 becomes 2, type 4 becomes 1") << "staff4" << "pw4" << 1 << 2 << 4;
    QTest::newRow("level 3 becomes 1, type 4 becomes 1") << "staff3" << "pw3" << 1 << 1 << 3;
}

void TestLogin::profileMappings()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, userType);
    QFETCH(int, level);
    QFETCH(int, loginLevel);
    auto client = session();
    std::unique_ptr<TUser> profile;
    QVERIFY(LoginUser(client.get(), args({QStringLiteral("-user=") + user, QStringLiteral("-pass=") + password}), true, &profile));
    QVERIFY(profile);
    QCOMPARE(profile->UserType, userType);
    QCOMPARE(profile->Level, level);
    QCOMPARE(profile->LoginLevel, loginLevel);
    // The profile name comes back all in capitals.
    QCOMPARE(profile->Name, profile->Name.toUpper());
}

void TestLogin::cancelEndsWithFalse()
{
    auto client = session();
    // Escape closes the login dialog without logging in.
    OnNextModal([](QWidget *w) { PressKey(w, Qt::Key_Escape); });
    std::unique_ptr<TUser> profile;
    // A cancelled login returns false, leaves the profile empty and leaves the client unconnected.
    QVERIFY(!LoginUser(client.get(), args(), true, &profile));
    QVERIFY(!profile);
    QVERIFY(!client->Connected());
}

// QTEST_MAIN builds the application object and runs every slot; the moc include serves the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
