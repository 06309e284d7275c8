/*
 * Tests RawPrinter against a CUPS daemon fixture that initTestCase starts once, with two queues:
 * "kelvo" accepts jobs and "closed" is set to reject them. The fixture keeps one growing list of
 * spooled jobs for the whole run, so each test counts that list before acting and looks only at
 * what was added. The cases check that data reaches the spooler byte for byte as a raw job, in
 * submission order. They also check that names which do not match a queue fail at open and send
 * nothing, that empty data is not sent, that a refused job is reported with job id 0, and that an
 * unreachable server makes open fail.
 */
#include "cupsdfixture.h"
#include "rawprinter.h"

#include <QTest>

#include <cups/cups.h>

class TestRawPrinter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void piecesArriveUnchangedInOrder();
    void missingPrinterSendsNothing_data();
    void missingPrinterSendsNothing();
    void emptyPieceIsNotSent();
    void refusedJobIsReported();
    void unreachableServer();

private:
    CupsdFixture m_cupsd;
};

void TestRawPrinter::initTestCase()
{
    // Queues can only be added once the daemon runs, and "closed" must reject jobs before
    // refusedJobIsReported runs.
    QVERIFY2(m_cupsd.start(), qPrintable(m_cupsd.errorString()));
    QVERIFY2(m_cupsd.addQueue(QStringLiteral("kelvo")), qPrintable(m_cupsd.errorString()));
    QVERIFY2(m_cupsd.addQueue(QStringLiteral("closed")), qPrintable(m_cupsd.errorString()));
    QVERIFY2(m_cupsd.rejectJobs(QStringLiteral("closed")), qPrintable(m_cupsd.errorString()));
}

void TestRawPrinter::piecesArriveUnchangedInOrder()
{
    // All 256 byte values, including NUL, CR, LF and form feed, so any translated or dropped byte
    // shows up in the comparison.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    QByteArray large(300 * 1024, 'x');  // more than one write
    // Distinct first and last bytes make a copy that is cut short or shifted by a byte differ from
    // the original.
    large[0] = '{';
    large[large.size() - 1] = '}';
    const QList<QByteArray> pieces = {QByteArray("  HAL    PARTIJ\r\n"), everyByte,
                                      QByteArray("  \f"), large};

    // The job list is shared across tests, so only the jobs after this count belong to this test.
    const auto before = m_cupsd.jobs().size();
    RawPrinter printer(QStringLiteral("kelvo"));
    QVERIFY2(printer.open(), qPrintable(printer.errorString()));
    for (const QByteArray &piece : pieces) {
        QVERIFY2(printer.printJob(QStringLiteral("VRACHTBRIEF"), piece),
                 qPrintable(printer.errorString()));
        // A successful printJob must leave a positive id from the spooler in lastJobId.
        QVERIFY(printer.lastJobId() > 0);
    }
    printer.close();

    const QList<SpooledJob> jobs = m_cupsd.jobs().mid(before);
    // Jobs are compared by index, which also proves the spooler received the pieces in the order
    // they were sent.
    QCOMPARE(jobs.size(), pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QCOMPARE(jobs[i].printer, QStringLiteral("kelvo"));
        QCOMPARE(jobs[i].title, QStringLiteral("VRACHTBRIEF"));
        // The raw MIME type tells CUPS to pass the bytes to the queue without running any filter.
        QCOMPARE(jobs[i].format, QStringLiteral("application/vnd.cups-raw"));
        QCOMPARE(jobs[i].data, pieces[i]);
    }
}

void TestRawPrinter::missingPrinterSendsNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("not installed") << QStringLiteral("TICKETPRINTER");
    // A null name must fail rather than print on whatever queue CUPS would pick by default.
    QTest::newRow("empty, never the default printer") << QString();
    QTest::newRow("path") << QStringLiteral("../kelvo");
    QTest::newRow("space") << QStringLiteral("kelvo 2");
    QTest::newRow("instance") << QStringLiteral("kelvo/2");
    QTest::newRow("too long") << QString(128, u'k');
}

void TestRawPrinter::missingPrinterSendsNothing()
{
    QFETCH(QString, name);
    const auto before = m_cupsd.jobs().size();
    RawPrinter printer(name);
    QVERIFY(!printer.open());
    QVERIFY(!printer.isOpen());
    QVERIFY(!printer.errorString().isEmpty());
    // After a failed open, printJob still returns false, and the unchanged job count confirms
    // nothing reached the spooler.
    QVERIFY(!printer.printJob(QStringLiteral("TEST"), "data"));
    QCOMPARE(m_cupsd.jobs().size(), before);
}

void TestRawPrinter::emptyPieceIsNotSent()
{
    const auto before = m_cupsd.jobs().size();
    RawPrinter printer(QStringLiteral("kelvo"));
    QVERIFY(printer.open());
    // A null QByteArray is refused before any job is created, so the spooler count stays the same.
    QVERIFY(!printer.printJob(QStringLiteral("TEST"), QByteArray()));
    QCOMPARE(m_cupsd.jobs().size(), before);
}

void TestRawPrinter::refusedJobIsReported()
{
    RawPrinter printer(QStringLiteral("closed"));
    QVERIFY(printer.open());
    // Open succeeds because the queue exists; only the job submission is refused by the rejecting
    // queue.
    QVERIFY(!printer.printJob(QStringLiteral("TEST"), "{C|}\r\n"));
    QVERIFY(!printer.errorString().isEmpty());
    // A refused job must not leave an id behind, so lastJobId reads 0.
    QCOMPARE(printer.lastJobId(), 0);
    for (const SpooledJob &job : m_cupsd.jobs())
        QVERIFY(job.printer != QStringLiteral("closed"));
}

void TestRawPrinter::unreachableServer()
{
    // cupsSetServer changes the server for every later CUPS call in the process, so the real
    // socket is restored before any QVERIFY can return early and strand later tests.
    cupsSetServer("/nonexistent/tessaro/cups.sock");
    RawPrinter printer(QStringLiteral("kelvo"));
    const bool opened = printer.open();
    cupsSetServer(m_cupsd.socketPath().toUtf8().constData());
    QVERIFY(!opened);
    QVERIFY(!printer.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(TestRawPrinter)
#include "tst_rawprinter.moc"
