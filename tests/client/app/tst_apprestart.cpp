/*
 * Tests how the client restarts itself. RestartArgumentText joins the arguments with single blanks
 * and appends -RESTART, while RestartArguments appends -RESTART to the list unchanged. The
 * end-to-end case starts the restartprobe helper, which restarts itself, and the restarted copy
 * writes its working folder and arguments to a file named by RESTART_PROBE_OUT. The test then
 * reads that file back.
 */
#include "apprestart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestAppRestart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void argumentText_data();
    void argumentText();
    void restartStartsTheSameProgramAgain();
};

void TestAppRestart::argumentText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    // With no arguments, the text is -RESTART alone, with no leading blank.
    QTest::newRow("no arguments") << QStringList() << QStringLiteral("-RESTART");
    QTest::newRow("launcher credentials")
        << QStringList{QStringLiteral("-user=JAN"), QStringLiteral("-pass=geheim")}
        << QStringLiteral("-user=JAN -pass=geheim -RESTART");
    QTest::newRow("order kept, log and check switches")
        << QStringList{QStringLiteral("log"), QStringLiteral("-pass=x"), QStringLiteral("-user=y"), QStringLiteral("NOINPUTCHECK")}
        << QStringLiteral("log -pass=x -user=y NOINPUTCHECK -RESTART");
    // An existing -RESTART is kept and a second one is added.
    QTest::newRow("restart of a restart")
        << QStringList{QStringLiteral("-user=JAN"), QStringLiteral("-RESTART")}
        << QStringLiteral("-user=JAN -RESTART -RESTART");
    // An empty argument still takes its place before the joining blank, and nothing is quoted.
    QTest::newRow("empty argument keeps its blank") << QStringList{QString()} << QStringLiteral(" -RESTART");
}

void TestAppRestart::argumentText()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    QCOMPARE(RestartArgumentText(arguments), text);
    // The list form is always the input in the same order with one -RESTART appended.
    QCOMPARE(RestartArguments(arguments), arguments + QStringList{QStringLiteral("-RESTART")});
}

void TestAppRestart::restartStartsTheSameProgramAgain()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString outPath = dir.filePath(QStringLiteral("restarted.txt"));
    // The probe is expected to be built next to the test executable.
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/restartprobe");
    // The password holds a blank, so the run checks that it comes back as one argument rather than
    // being split.
    const QStringList arguments{QStringLiteral("-user=JAN"), QStringLiteral("-pass=ge heim"), QStringLiteral("log")};

    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RESTART_PROBE_OUT"), outPath);
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(dir.path()); // the restart must not inherit this folder
    first.start(probe, arguments);
    // The first process must end normally with code 0. The restarted copy runs on its own, so its
    // output is polled for.
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);

    // The probe writes with QSaveFile, so the file appears only once it is complete.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(outPath), 10000);
    QFile out(outPath);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(out.readAll()).split(u'\n');
    // The restarted copy is expected to run in the folder of the executable, not in the first
    // process's working folder.
    QCOMPARE(lines.value(0), QCoreApplication::applicationDirPath());
    QCOMPARE(lines.mid(1), RestartArguments(arguments));
}

QTEST_GUILESS_MAIN(TestAppRestart)
#include "tst_apprestart.moc"
