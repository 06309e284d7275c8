/*
 * Tests the local log. Each WriteLocalLog call writes one new file, "Logging N.txt", in the
 * LOGGING folder under the executable folder set by SetExecutableFolder, with N the lowest number
 * not yet taken. Each file holds one CRLF-ended line: a dd-mm-yyyy hh:mm:ss stamp, " : " and the
 * message. init gives each test a fresh temporary folder and points the executable folder into it.
 * cleanup sets it back to empty, which falls back to the folder of the real executable.
 */
#include "apppaths.h"
#include "locallog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString logName(int n)
{
    return QStringLiteral("Logging %1.txt").arg(n);
}

} // namespace

class TestLocalLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void oneNumberedFilePerEntry();
    void entryLine_data();
    void entryLine();
    void onlyExactNamesTakeANumber();
    void unwritableFolderLosesTheEntryQuietly();
    void defaultFolderIsNextToTheExecutable();

private:
    // Held by pointer so each init replaces, and so deletes, the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void TestLocalLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The folder is created by the first entry, parents included.
    SetExecutableFolder(m_dir->filePath(QStringLiteral("opt/tessaro")));
    // The log folder name is LOGGING in capitals, under the executable folder.
    m_folder = m_dir->filePath(QStringLiteral("opt/tessaro/LOGGING"));
}

void TestLocalLog::cleanup()
{
    SetExecutableFolder(QString());
}

void TestLocalLog::oneNumberedFilePerEntry()
{
    for (int i = 1; i <= 10; ++i)
        WriteLocalLog(QStringLiteral("entry %1").arg(i));
    QStringList expected;
    for (int i = 1; i <= 10; ++i) {
        const QString path = QDir(m_folder).filePath(logName(i));
        expected.append(path);
        const QByteArray bytes = readAll(path);
        // Exactly one line per file.
        QCOMPARE(bytes.count("\r\n"), 1);
        QVERIFY2(bytes.endsWith(QStringLiteral(" : entry %1\r\n").arg(i).toLatin1()), bytes.constData());
    }
    // Numeric order: 10 comes after 9.
    QCOMPARE(LocalLogFiles(m_folder), expected);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 10);

    // Removing file 2 leaves a gap, and the next entry fills it before any higher number is used.
    QVERIFY(QFile::remove(QDir(m_folder).filePath(logName(2))));
    WriteLocalLog(QStringLiteral("refill"));
    QVERIFY(readAll(QDir(m_folder).filePath(logName(2))).endsWith(" : refill\r\n"));
    WriteLocalLog(QStringLiteral("next"));
    // With 1 to 10 taken again, the next entry goes to 11.
    QVERIFY(readAll(QDir(m_folder).filePath(logName(11))).endsWith(" : next\r\n"));
    // Files are never appended to.
    QCOMPARE(readAll(QDir(m_folder).filePath(logName(1))).count("\r\n"), 1);
}

void TestLocalLog::entryLine_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("operation and error")
        << QStringLiteral("OpenBidOverview Exception : geen verbinding")
        << QByteArray(" : OpenBidOverview Exception : geen verbinding\r\n");
    // The message is written as Windows-1252, so the euro sign becomes the single byte 0x80.
    QTest::newRow("cp1252 text") << QString::fromUtf8("prijs € 1,50") << QByteArray(" : prijs \x80 1,50\r\n");
    // CRLF and a lone LF each become one blank, so the entry stays on one line.
    QTest::newRow("line breaks stay one line") << QStringLiteral("a\r\nb\nc") << QByteArray(" : a b c\r\n");
    // An empty message still gets the " : " separator and the line end.
    QTest::newRow("empty message") << QString() << QByteArray(" : \r\n");
}

void TestLocalLog::entryLine()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, tail);
    WriteLocalLog(message);
    const QByteArray bytes = readAll(QDir(m_folder).filePath(logName(1)));
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    // Everything before the expected tail must be the stamp alone; the ^ and $ anchors reject
    // extra text.
    const QByteArray head = bytes.left(bytes.size() - tail.size());
    QVERIFY2(stamp.match(QString::fromLatin1(head)).hasMatch(), bytes.constData());
    QCOMPARE(bytes.right(tail.size()), tail);
}

void TestLocalLog::onlyExactNamesTakeANumber()
{
    QVERIFY(QDir().mkpath(m_folder));
    // A leading zero, another case or an extra suffix does not take a number; only "Logging 2.txt"
    // matches exactly and blocks 2.
    for (const char *name : {"Logging 01.txt", "logging 1.txt", "Logging 1.txt.bak", "Logging 2.txt"}) {
        QFile file(QDir(m_folder).filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    WriteLocalLog(QStringLiteral("eerste"));
    WriteLocalLog(QStringLiteral("tweede"));
    QVERIFY(readAll(QDir(m_folder).filePath(logName(1))).endsWith(" : eerste\r\n"));
    // The existing file 2 is left as it was, still empty.
    QVERIFY(readAll(QDir(m_folder).filePath(logName(2))).isEmpty());
    QVERIFY(readAll(QDir(m_folder).filePath(logName(3))).endsWith(" : tweede\r\n"));
}

void TestLocalLog::unwritableFolderLosesTheEntryQuietly()
{
    // A file where the folder should be: the folder cannot be made.
    const QString blocker = m_dir->filePath(QStringLiteral("blocked"));
    // A plain file at this path keeps the LOGGING folder under it from being created.
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SetExecutableFolder(blocker);
    WriteLocalLog(QStringLiteral("verloren"));
    // The failed write leaves the blocking file in place and raises no error.
    QVERIFY(QFileInfo(blocker).isFile());

    // The lost entry does not linger in the buffer.
    SetExecutableFolder(m_dir->filePath(QStringLiteral("opt/tessaro")));
    WriteLocalLog(QStringLiteral("daarna"));
    const QByteArray bytes = readAll(QDir(m_folder).filePath(logName(1)));
    // Only the new entry is written, so the lost one was dropped rather than carried over.
    QCOMPARE(bytes.count("\r\n"), 1);
    QVERIFY(bytes.endsWith(" : daarna\r\n"));
}

void TestLocalLog::defaultFolderIsNextToTheExecutable()
{
    SetExecutableFolder(QString());
    // An empty executable folder falls back to the folder of the running executable.
    QCOMPARE(LocalLogFolder(), QCoreApplication::applicationDirPath() + QStringLiteral("/LOGGING"));
}

QTEST_GUILESS_MAIN(TestLocalLog)
#include "tst_locallog.moc"
