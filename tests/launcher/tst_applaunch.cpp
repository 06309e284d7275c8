#include "frmapplaunch.h"
#include "launchchild.h"
#include "launchsettings.h"
#include "registrysettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Accepts every message box that opens and keeps its text, so a test never hangs on one.
class MessageBoxWatcher : public QObject
{
public:
    // Polls every 20 ms instead of waiting for a signal. A message box's exec runs its own event
    // loop, and this timer still fires inside it, so the box gets accepted and the test code after
    // the triggering call can go on.
    MessageBoxWatcher()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        m_timer.start();
    }
    // Texts of the accepted boxes, in the order they opened; the tests expect this to be either
    // empty or to hold exactly one entry.
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace

class TestAppLaunch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startsClientHidesAndComesBack_data();
    void startsClientHidesAndComesBack();
    void pathRegisteredByAnotherProcessIsFound();
    void missingClientDoesNothing();
    void unstartableClientShowsError();
    void credentialsLiveInTheWorkingFolder();
    void plainPasswordIsRead();
    void unwritableFolderRemembersNothing();
    void keys();

private:
    TfrmAppLaunch *openDialog(const QString &folder);
    void registerClient(const QString &valueName, const QString &path);
    void fill(TfrmAppLaunch *dialog, const QString &user, const QString &password, bool save);
    static void trigger(TfrmAppLaunch *dialog, const char *action);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmAppLaunch> m_dialog;
    QString m_record;
};

void TestAppLaunch::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_record = m_dir->filePath(QStringLiteral("record.txt"));
    // Set before the dialog starts a child, which inherits the environment and appends its run to
    // this file.
    qputenv("LAUNCHCHILD_RECORD", QFile::encodeName(m_record));
    // The child waits until this file exists (at most 20 s), which keeps the dialog hidden until a
    // test creates it. Tests that want the child to end at once set this variable empty.
    qputenv("LAUNCHCHILD_HOLD", QFile::encodeName(m_dir->filePath(QStringLiteral("release"))));
    // The rows whose child sits under opt/KELVO/... rely on the client being looked up under this
    // root when nothing is registered.
    qputenv("KELVO_INSTALL_ROOT", QFile::encodeName(m_dir->filePath(QStringLiteral("opt"))));
    // An empty value counts as nothing registered, so no path from an earlier test carries over.
    registerClient(QStringLiteral("TESSARO"), QString());
    registerClient(QStringLiteral("BRYNDAL"), QString());
}

void TestAppLaunch::cleanup()
{
    // The dialog goes first, before the folder holding its child and credentials file is removed.
    m_dialog.reset();
    // Moves the current directory out of the temporary folder before that folder is deleted, so
    // the next test never starts inside a removed folder.
    QDir::setCurrent(QDir::tempPath());
    // Only crashing rows set this. Without the reset, every later child would abort.
    qunsetenv("LAUNCHCHILD_CRASH");
    m_dir.reset();
}

// The current directory is set before the dialog is built, because
// credentialsLiveInTheWorkingFolder expects the dialog to load its fields from that folder's
// credentials file when it is created. Replacing m_dialog destroys any dialog opened earlier in
// the same test.
TfrmAppLaunch *TestAppLaunch::openDialog(const QString &folder)
{
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    m_dialog = std::make_unique<TfrmAppLaunch>();
    m_dialog->show();
    return m_dialog.get();
}

void TestAppLaunch::registerClient(const QString &valueName, const QString &path)
{
    WriteRegistryString(RegistryRoot::CurrentUser, kelvoRegistryKey(), valueName, path);
}

void TestAppLaunch::fill(TfrmAppLaunch *dialog, const QString &user, const QString &password, bool save)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("edUser"))->setText(user);
    dialog->findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(password);
    dialog->findChild<QCheckBox *>(QStringLiteral("cbSave"))->setChecked(save);
}

void TestAppLaunch::trigger(TfrmAppLaunch *dialog, const char *action)
{
    dialog->findChild<QAction *>(QLatin1String(action))->trigger();
}

void TestAppLaunch::startsClientHidesAndComesBack_data()
{
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("installAs");   // relative to the temporary folder
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("crash");
    QTest::newRow("grower registered, exits")
        << QStringLiteral("TESSARO") << QStringLiteral("mijn client/Tessaro") << true << false;
    QTest::newRow("grower registered, crashes")
        << QStringLiteral("TESSARO") << QStringLiteral("mijn client/Tessaro") << true << true;
    QTest::newRow("buyer registered")
        << QStringLiteral("BRYNDAL") << QStringLiteral("koper/Bryndal") << true << false;
    QTest::newRow("grower at the default path")
        << QStringLiteral("TESSARO") << QStringLiteral("opt/KELVO/Tessaro/Tessaro") << false << false;
    QTest::newRow("buyer at the default path, crashes")
        << QStringLiteral("BRYNDAL") << QStringLiteral("opt/KELVO/Bryndal/Bryndal") << false << true;
}

void TestAppLaunch::startsClientHidesAndComesBack()
{
    QFETCH(QString, valueName);
    QFETCH(QString, installAs);
    QFETCH(bool, registered);
    QFETCH(bool, crash);
    const QString program = LaunchChild::install(m_dir->path(), installAs);
    QVERIFY(!program.isEmpty());
    if (registered)
        registerClient(valueName, QStringLiteral("  ") + program + QStringLiteral(" "));
    if (crash)
        qputenv("LAUNCHCHILD_CRASH", "1");

    MessageBoxWatcher boxes;
    // The dialog starts in a folder other than the program's, so the working-folder check below
    // proves the child runs in its own folder.
    TfrmAppLaunch *dialog = openDialog(m_dir->filePath(QStringLiteral("start")));
    fill(dialog, QStringLiteral("JAN"), QStringLiteral("geheim woord"), false);
    trigger(dialog, valueName == QStringLiteral("TESSARO") ? "acKweker" : "acKoper");

    // Hiding is expected at once, inside the trigger call.
    QVERIFY(dialog->isHidden());
    // The child starts asynchronously and its record appears only once it has run, so this retries
    // until the single run is there.
    QTRY_COMPARE(LaunchChild::readRuns(m_record).size(), 1);
    const auto run = LaunchChild::readRuns(m_record).first();
    QCOMPARE(run.arguments, QStringList({QStringLiteral("-user=JAN"), QStringLiteral("-pass=geheim woord")}));
    QCOMPARE(run.workingFolder, QFileInfo(program).absolutePath());
    // After 100 ms the child is still held by the missing release file, so the dialog must still
    // be hidden.
    QTest::qWait(100);
    QVERIFY(dialog->isHidden());

    // Creating the release file lets the child go on; in the crash rows it then aborts instead of
    // exiting.
    QFile release(m_dir->filePath(QStringLiteral("release")));
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.close();
    // The dialog comes back when the child ends, whether it exited or crashed, with the fields as
    // they were filled.
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edUser"))->text(), QStringLiteral("JAN"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edPassword"))->text(),
             QStringLiteral("geheim woord"));
    // A crashed child must not produce a message box either.
    QCOMPARE(boxes.texts, QStringList());

    // The same dialog starts a client again.
    trigger(dialog, valueName == QStringLiteral("TESSARO") ? "acKweker" : "acKoper");
    // The release file still exists, so this second child does not wait; the retry covers the
    // short hidden spell until it ends.
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(LaunchChild::readRuns(m_record).size(), 2);
}

void TestAppLaunch::pathRegisteredByAnotherProcessIsFound()
{
    // Empty, so the child does not wait and the dialog returns as soon as the child has run.
    qputenv("LAUNCHCHILD_HOLD", "");
    TfrmAppLaunch *dialog = openDialog(m_dir->path());
    // No registered path and no child under the default root exist yet, so no child runs and no
    // record is written.
    trigger(dialog, "acKweker");   // nothing registered yet
    QVERIFY(!QFile::exists(m_record));

    // The client registers itself from its own process, as it does at every start.
    const QString program = LaunchChild::install(m_dir->path(), QStringLiteral("elders/Tessaro"));
    // Runs this test binary again in its helper mode. The helper inherits XDG_CONFIG_HOME, so it
    // writes to the same settings as this process. The dialog was opened before this write, and
    // the test expects it to find the new path on the next trigger.
    QCOMPARE(QProcess::execute(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--register-client"), QStringLiteral("TESSARO"), program}),
             0);
    trigger(dialog, "acKweker");
    QTRY_COMPARE(LaunchChild::readRuns(m_record).size(), 1);
    QCOMPARE(LaunchChild::readRuns(m_record).first().workingFolder, QFileInfo(program).absolutePath());
    QTRY_VERIFY(dialog->isVisible());
}

void TestAppLaunch::missingClientDoesNothing()
{
    // The registered path names a file that does not exist.
    registerClient(QStringLiteral("TESSARO"), m_dir->filePath(QStringLiteral("weg/Tessaro")));
    MessageBoxWatcher boxes;
    TfrmAppLaunch *dialog = openDialog(m_dir->path());
    fill(dialog, QStringLiteral("JAN"), QStringLiteral("x"), false);
    trigger(dialog, "acKweker");
    trigger(dialog, "acKoper");   // nothing registered, nothing at the default path
    // Gives any child or message box time to appear before the checks.
    QTest::qWait(100);
    QVERIFY(dialog->isVisible());
    QVERIFY(!QFile::exists(m_record));
    QCOMPARE(boxes.texts, QStringList());
}

// A plain text file registered as the client: it exists, so a start is attempted, but it cannot
// run.
void TestAppLaunch::unstartableClientShowsError()
{
    const QString program = m_dir->filePath(QStringLiteral("Tessaro"));
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("no program\n");
    file.close();
    registerClient(QStringLiteral("TESSARO"), program);

    MessageBoxWatcher boxes;
    TfrmAppLaunch *dialog = openDialog(m_dir->path());
    trigger(dialog, "acKweker");
    // The test expects the box to open and be accepted during the trigger call, so its text is
    // already caught here without waiting.
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Fout opgetreden : ")), qPrintable(boxes.texts[0]));
    // "Fout opgetreden : " is 18 characters long, so a longer text carries an error description
    // after the prefix.
    QVERIFY(boxes.texts[0].size() > 18);
    QVERIFY(dialog->isVisible());
}

void TestAppLaunch::credentialsLiveInTheWorkingFolder()
{
    const QString folderA = m_dir->filePath(QStringLiteral("a"));
    const QString folderB = m_dir->filePath(QStringLiteral("b"));
    // Blanks, '=', ';', '#' and a non-ASCII character all need care in an ini file, so the round
    // trip below checks that the password survives them.
    const QString password = QStringLiteral("ge heim=\u20AC;#");

    TfrmAppLaunch *dialog = openDialog(folderA);
    fill(dialog, QStringLiteral("Jan de Vries"), password, true);
    trigger(dialog, "acKweker");   // saving happens even when no client is found
    QFile ini(QDir(folderA).filePath(QStringLiteral("KelvoLaunch.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    QVERIFY2(stored.contains("NAME=Jan de Vries"), stored.constData());
    // The password must not appear in the file as plain text.
    QVERIFY2(!stored.contains("ge heim"), stored.constData());

    // The second folder has no credentials file of its own, so the fields start empty and the save
    // box starts unticked.
    dialog = openDialog(folderB);
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edUser"))->text(), QString());
    QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("cbSave"))->isChecked());
    // Unticked: nothing is written here, and folder A keeps its values.
    fill(dialog, QStringLiteral("Piet"), QStringLiteral("anders"), false);
    trigger(dialog, "acKweker");
    QVERIFY(!QFile::exists(QDir(folderB).filePath(QStringLiteral("KelvoLaunch.ini"))));

    // Back in folder A, the values saved there, password included, must read back exactly.
    dialog = openDialog(folderA);
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edUser"))->text(), QStringLiteral("Jan de Vries"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edPassword"))->text(), password);
}

void TestAppLaunch::plainPasswordIsRead()
{
    // A credentials file written by hand, with CRLF line endings and the password in plain text;
    // the dialog is expected to show it as is.
    QFile ini(m_dir->filePath(QStringLiteral("KelvoLaunch.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[USER]\r\nNAME=piet\r\nPASSWORD=oud wachtwoord\r\n");
    ini.close();
    TfrmAppLaunch *dialog = openDialog(m_dir->path());
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edUser"))->text(), QStringLiteral("piet"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edPassword"))->text(),
             QStringLiteral("oud wachtwoord"));
}

void TestAppLaunch::unwritableFolderRemembersNothing()
{
    QString folder = m_dir->filePath(QStringLiteral("readonly"));
    QDir().mkpath(folder);
    // The owner may only read and enter the folder, so creating the credentials file in it fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(folder).isWritable())
        folder = QStringLiteral("/proc");   // root writes anywhere else
    const QString program = LaunchChild::install(m_dir->path(), QStringLiteral("client/Tessaro"));
    registerClient(QStringLiteral("TESSARO"), program);
    // The child ends at once, so the dialog comes back without a release file.
    qputenv("LAUNCHCHILD_HOLD", "");

    MessageBoxWatcher boxes;
    TfrmAppLaunch *dialog = openDialog(folder);
    fill(dialog, QStringLiteral("JAN"), QStringLiteral("geheim"), true);
    trigger(dialog, "acKweker");
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(LaunchChild::readRuns(m_record).size(), 1);
    // Saving failed without any message box, and the client still started.
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("KelvoLaunch.ini"))));
    QCOMPARE(boxes.texts, QStringList());
    // Gives write permission back before cleanup removes the temporary folder.
    QFile::setPermissions(m_dir->filePath(QStringLiteral("readonly")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestAppLaunch::keys()
{
    const QString program = LaunchChild::install(m_dir->path(), QStringLiteral("client/Tessaro"));
    registerClient(QStringLiteral("TESSARO"), program);
    TfrmAppLaunch *dialog = openDialog(m_dir->path());
    // Key clicks go to the focus widget of the active window, so the dialog must be active before
    // focus is set.
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("edUser"));
    auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("edPassword"));
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), password);
    // Enter starts nothing: only the buttons do.
    QTest::keyClick(password, Qt::Key_Return);
    QTest::qWait(50);
    QVERIFY(dialog->isVisible());
    QVERIFY(!QFile::exists(m_record));

    QSignalSpy finished(dialog, &QDialog::finished);
    QTest::keyClick(password, Qt::Key_Escape);
    // Escape must close the dialog through finished, exactly once.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!dialog->isVisible());
}

int main(int argc, char *argv[])
{
    // Settings and the secret key go to a private folder, never the user's own.
    // Helper mode: register a client path from a separate process, as the client does.
    if (argc == 4 && qstrcmp(argv[1], "--register-client") == 0) {
        // A plain QCoreApplication is enough, since the helper only writes a setting; exit code 0
        // tells the calling test that the write succeeded.
        QCoreApplication app(argc, argv);
        return WriteRegistryString(RegistryRoot::CurrentUser, kelvoRegistryKey(),
                                   QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))
            ? 0 : 1;
    }
    QTemporaryDir config;
    // Set before QApplication exists. config lives until qExec returns, so the folder stays in
    // place for every test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    TestAppLaunch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_applaunch.moc"
