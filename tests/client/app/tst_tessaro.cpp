// The Tessaro program as a real process: a copy in a folder of its own, with its own config
// and runtime folders.
#include "registrysettings.h"
#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Runs a copy of the built client as a separate process. XDG_CONFIG_HOME and XDG_RUNTIME_DIR point
// into a temporary root, so its settings and lock file stay out of the user's own.
class TestTessaro : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void startWritesTheClientPath();
    void secondInstanceEndsSilently();
    void restartedInstanceWaitsForTheFirst();
    void lockOfACrashedInstanceIsTakenOver();

private:
    QString registeredPath() const;
    QProcess *startTessaro(const QStringList &arguments);
    void stopTessaro(QProcess *process);

    QTemporaryDir m_root;
    QString m_program;
    QString m_lockPath;
};

void TestTessaro::initTestCase()
{
    QVERIFY(m_root.isValid());
    // The built program is found through TESSARO_BIN_DIR.
    const QString built = qEnvironmentVariable("TESSARO_BIN_DIR") + QStringLiteral("/Tessaro");
    QVERIFY2(QFile::exists(built), qPrintable(built));
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("app"))));
    m_program = m_root.filePath(QStringLiteral("app/Tessaro"));
    // The copy in its own folder is the path the program is expected to register.
    QVERIFY(QFile::copy(built, m_program));

    const QString config = m_root.filePath(QStringLiteral("config"));
    const QString runtime = m_root.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(config));
    QVERIFY(QDir().mkpath(runtime));
    // The runtime folder is readable only by its owner, as an XDG runtime folder is expected to
    // be.
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The test reads the same settings and takes the same lock as the program.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    m_lockPath = QDir(runtime).filePath(QStringLiteral("Tessaro.lock"));
    // Confirms the guard's lock path resolves into the redirected runtime folder, so the test and
    // the program compete for one lock.
    QCOMPARE(SingleInstanceGuard::DefaultLockPath(), m_lockPath);
}

void TestTessaro::init()
{
    // Removes the settings file so that each test starts with no path registered.
    QFile::remove(m_root.filePath(QStringLiteral("config/KELVO/KELVO.conf")));
}

QString TestTessaro::registeredPath() const
{
    // The value the program writes on start-up, read back by the test through the same settings
    // call.
    return ReadRegistryString(RegistryRoot::CurrentUser, kelvoRegistryKey(), QStringLiteral("TESSARO"));
}

QProcess *TestTessaro::startTessaro(const QStringList &arguments)
{
    // Parented to the test object, so the QProcess object is deleted along with it.
    auto *process = new QProcess(this);
    process->setProgram(m_program);
    process->setArguments(arguments);
    // The working folder differs from the program's folder, so the registered path must come from
    // the executable's location.
    process->setWorkingDirectory(m_root.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the GUI start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->start();
    return process;
}

// The client stays on its login screen, waiting for input; the test ends it.
void TestTessaro::stopTessaro(QProcess *process)
{
    process->kill();
    QVERIFY(process->waitForFinished(5000));
}

void TestTessaro::startWritesTheClientPath()
{
    QProcess *tessaro = startTessaro({});
    // Polls for up to 15 seconds; a registered path shows that start-up got past the
    // single-instance check.
    QTRY_COMPARE_WITH_TIMEOUT(registeredPath(), m_program, 15000);
    QCOMPARE(tessaro->state(), QProcess::Running);
    // The lock file exists while the client runs.
    QVERIFY(QFile::exists(m_lockPath));
    stopTessaro(tessaro);
}

void TestTessaro::secondInstanceEndsSilently()
{
    // The test holds the lock itself and so plays the first instance.
    SingleInstanceGuard running(m_lockPath);
    QVERIFY(running.tryAcquire());
    QProcess *second = startTessaro({});
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // Ending silently means no output on either stream.
    QCOMPARE(second->readAllStandardOutput(), QByteArray());
    QCOMPARE(second->readAllStandardError(), QByteArray());
    // It ended before start-up: nothing was registered, and the first still holds the lock.
    QCOMPARE(registeredPath(), QString());
    QVERIFY(running.isHeld());
    QVERIFY(QFile::exists(m_lockPath));
}

void TestTessaro::restartedInstanceWaitsForTheFirst()
{
    auto running = std::make_unique<SingleInstanceGuard>(m_lockPath);
    QVERIFY(running->tryAcquire());
    // With -RESTART, the client waits for the lock instead of ending.
    QProcess *restarted = startTessaro({QStringLiteral("-user=JAN"), QStringLiteral("-RESTART")});
    QVERIFY(restarted->waitForStarted(5000));
    // Half a second later it must still be running with nothing registered, which shows it is
    // waiting.
    QTest::qWait(500);
    QCOMPARE(restarted->state(), QProcess::Running);
    QCOMPARE(registeredPath(), QString());
    // Destroying the guard releases the lock.
    running.reset(); // the first instance ends
    // Once the lock is free, the waiting client goes on and registers its path.
    QTRY_COMPARE_WITH_TIMEOUT(registeredPath(), m_program, 15000);
    QCOMPARE(restarted->state(), QProcess::Running);
    stopTessaro(restarted);
}


void TestTessaro::lockOfACrashedInstanceIsTakenOver()
{
    // The lock file a client leaves when it is killed: its process id is gone.
    QProcess gone;
    // A command that ends at once gives the id of a process that no longer runs.
    gone.start(QStringLiteral("true"), {});
    QVERIFY(gone.waitForStarted(5000));
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished(5000));
    QFile lock(m_lockPath);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Writes the lock in the same layout the client leaves: process id, program path and host
    // name, one per line.
    lock.write(QByteArray::number(deadPid) + '\n' + QFile::encodeName(m_program) + '\n'
               + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();

    QProcess *tessaro = startTessaro({});
    // The client treats the lock as stale, takes it over and starts normally.
    QTRY_COMPARE_WITH_TIMEOUT(registeredPath(), m_program, 15000);
    QCOMPARE(tessaro->state(), QProcess::Running);
    stopTessaro(tessaro);
}

QTEST_GUILESS_MAIN(TestTessaro)
#include "tst_tessaro.moc"
