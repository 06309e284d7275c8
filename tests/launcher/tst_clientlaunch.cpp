#include "clientlocation.h"
#include "clientprocess.h"
#include "launchchild.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestClientLaunch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void clientPath_data();
    void clientPath();
    void childSeesArgumentsAndFolder_data();
    void childSeesArgumentsAndFolder();
    void crashedChildEnds();
    void unstartableProgramFails();
    void childOutlivesTheLauncher();

private:
    QString startAndWait(ClientProcess &process, const QString &program, const QStringList &args);

    QTemporaryDir m_dir;
    QString m_record;
};

void TestClientLaunch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_record = m_dir.filePath(QStringLiteral("record.txt"));
    qputenv("LAUNCHCHILD_RECORD", QFile::encodeName(m_record));
}

void TestClientLaunch::clientPath_data()
{
    QTest::addColumn<bool>("buyer");
    QTest::addColumn<QString>("installRoot");
    QTest::addColumn<QString>("registered");
    QTest::addColumn<QString>("expected");
    QTest::newRow("grower, nothing registered")
        << false << QString() << QString() << QStringLiteral("/opt/KELVO/Tessaro/Tessaro");
    QTest::newRow("buyer, nothing registered")
        << true << QString() << QString() << QStringLiteral("/opt/KELVO/Bryndal/Bryndal");
    // A value of only blanks counts as nothing registered, so the default path under the given
    // root is used.
    QTest::newRow("blank registered value, other root")
        << false << QStringLiteral("/srv/apps") << QStringLiteral("  \t ")
        << QStringLiteral("/srv/apps/KELVO/Tessaro/Tessaro");
    // An empty root variable falls back to /opt, just like an absent one.
    QTest::newRow("empty root variable")
        << true << QStringLiteral("") << QString() << QStringLiteral("/opt/KELVO/Bryndal/Bryndal");
    // Once trimmed, a registered value wins over the install root.
    QTest::newRow("registered value is trimmed")
        << false << QStringLiteral("/srv/apps") << QStringLiteral("  /home/jan/Tessaro/Tessaro \n")
        << QStringLiteral("/home/jan/Tessaro/Tessaro");
}

void TestClientLaunch::clientPath()
{
    QFETCH(bool, buyer);
    QFETCH(QString, installRoot);
    QFETCH(QString, registered);
    QFETCH(QString, expected);
    // Starts empty instead of from the system environment, so the result does not depend on the
    // machine. A null root leaves the variable out; an empty one sets it to "".
    QProcessEnvironment env;
    if (!installRoot.isNull())
        env.insert(QStringLiteral("KELVO_INSTALL_ROOT"), installRoot);
    const LaunchClient client = buyer ? LaunchClient::Bryndal : LaunchClient::Tessaro;
    QCOMPARE(resolveClientPath(client, registered, env), expected);
    QCOMPARE(clientValueName(client), buyer ? QStringLiteral("BRYNDAL") : QStringLiteral("TESSARO"));
}

// Returns an empty string when the child started and ended within 20 s, otherwise the reason it
// did not.
QString TestClientLaunch::startAndWait(ClientProcess &process, const QString &program,
                                       const QStringList &args)
{
    // The spy is made before start, so an end that is signalled early is still counted.
    QSignalSpy ended(&process, &ClientProcess::ended);
    if (!process.start(program, args))
        return process.errorString();
    if (!ended.wait(20000))
        return QStringLiteral("child did not end");
    return {};
}

void TestClientLaunch::childSeesArgumentsAndFolder_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("JAN") << QStringLiteral("geheim");
    QTest::newRow("password with a blank stays whole")
        << QStringLiteral("JAN") << QStringLiteral("geheim woord");
    // If these reached a shell, touch would create a file named pwned in the child's working
    // folder; the check below makes sure none appears.
    QTest::newRow("shell characters are not run")
        << QStringLiteral("x\"; touch pwned; echo \"") << QStringLiteral("$(touch pwned) `touch pwned` 'a'");
    // Empty fields still give the two arguments "-user=" and "-pass=".
    QTest::newRow("empty fields") << QString() << QString();
    QTest::newRow("non-ascii") << QStringLiteral("J\u00F6ns") << QStringLiteral("\u20ACuro");
}

void TestClientLaunch::childSeesArgumentsAndFolder()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFile::remove(m_record);
    // The folder name holds a blank, so the working folder must reach the child whole.
    const QString program = LaunchChild::install(m_dir.filePath(QStringLiteral("client folder")),
                                                 QStringLiteral("Tessaro"));
    QVERIFY(!program.isEmpty());

    ClientProcess process;
    QCOMPARE(startAndWait(process, program, clientArguments(user, password)), QString());
    QVERIFY(!process.isRunning());

    const auto runs = LaunchChild::readRuns(m_record);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].arguments, QStringList({QStringLiteral("-user=") + user,
                                             QStringLiteral("-pass=") + password}));
    QCOMPARE(runs[0].workingFolder, QFileInfo(program).absolutePath());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("client folder/pwned"))));
}

void TestClientLaunch::crashedChildEnds()
{
    const QString program = LaunchChild::install(m_dir.path(), QStringLiteral("crash/Tessaro"));
    // Set before start because the child reads it when it starts. It is cleared before the second
    // run, so that run exits normally.
    qputenv("LAUNCHCHILD_CRASH", "1");
    ClientProcess process;
    const QString outcome = startAndWait(process, program, clientArguments({}, {}));
    qunsetenv("LAUNCHCHILD_CRASH");
    QCOMPARE(outcome, QString());
    // A crash still counts as an end: ended fired and the process is no longer running.
    QVERIFY(!process.isRunning());
    // Ready for the next child after a crash.
    QCOMPARE(startAndWait(process, program, clientArguments({}, {})), QString());
}

void TestClientLaunch::unstartableProgramFails()
{
    const QString program = m_dir.filePath(QStringLiteral("not-a-program"));
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("plain text\n");
    file.close();
    ClientProcess process;
    QSignalSpy ended(&process, &ClientProcess::ended);
    // start fails at once and returns false. The test expects an error text, no running process
    // and no ended signal.
    QVERIFY(!process.start(program, {}));
    QVERIFY(!process.errorString().isEmpty());
    QVERIFY(!process.isRunning());
    QCOMPARE(ended.size(), 0);
}

void TestClientLaunch::childOutlivesTheLauncher()
{
    QFile::remove(m_record);
    const QString release = m_dir.filePath(QStringLiteral("release"));
    const QString program = LaunchChild::install(m_dir.path(), QStringLiteral("held/Tessaro"));
    qputenv("LAUNCHCHILD_HOLD", QFile::encodeName(release));
    {
        // Destroyed at the closing brace while the child is still waiting for the release file.
        ClientProcess process;
        QVERIFY(process.start(program, clientArguments({}, {})));
        QTRY_COMPARE(LaunchChild::readRuns(m_record).size(), 1);
    }
    // The held child read this variable when it started, so clearing it does not free the child;
    // only the release file below does.
    qunsetenv("LAUNCHCHILD_HOLD");
    QFile flag(release);
    QVERIFY(flag.open(QIODevice::WriteOnly));
    flag.close();
    // Destroying the watcher did not kill the child: it went on and saw the release.
    const auto released = [this] {
        QFile record(m_record);
        return record.open(QIODevice::ReadOnly) && record.readAll().contains("released");
    };
    // Retries until the released child has appended "released" to the record.
    QTRY_VERIFY(released());
}

QTEST_GUILESS_MAIN(TestClientLaunch)
#include "tst_clientlaunch.moc"
