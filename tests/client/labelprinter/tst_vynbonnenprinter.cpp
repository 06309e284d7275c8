/*
 * Tests TVynBonnenPrinter::PrintLabel against CupsdFixture, a CUPS daemon shared by all tests of
 * the class. initTestCase adds a TICKETPRINTER queue and a CLOSED queue set to reject jobs. Each
 * test counts the spooled jobs first and reads only the newer ones through newJobs. The tests
 * check the job's queue, title, raw format and exact bytes. They also check the OnPrinterFound
 * signal, the PrinterFound state and the return value when the queue is unknown or refuses the
 * job.
 */
#include "cupsdfixture.h"
#include "expectedlabels.h"
#include "ticketprinter.h"
#include "vynbonnenprinter.h"

#include <QSignalSpy>
#include <QTest>

class TestVynBonnenPrinter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void eachLabelIsOneRawJobTitledTest();
    void missingPrinterSendsNothing();
    void longHostileTextIsOneJob();
    void refusedJobIsNotPrinted();

private:
    static bool print(TVynBonnenPrinter &printer, const LabelValues &v);
    // The fixture's job list spans all tests, so jobs are taken from the index counted before
    // printing.
    QList<SpooledJob> newJobs(qsizetype before) { return m_cupsd.jobs().mid(before); }

    CupsdFixture m_cupsd;
};

// Passes the ten LabelValues fields to PrintLabel in its parameter order.
bool TestVynBonnenPrinter::print(TVynBonnenPrinter &printer, const LabelValues &v)
{
    return printer.PrintLabel(v.lotNumber, v.certificateNumber, v.cultivar, v.size,
                              v.growerNumber, v.name, v.address, v.boxContent, v.crop,
                              v.bkdNumber);
}

void TestVynBonnenPrinter::initTestCase()
{
    QVERIFY2(m_cupsd.start(), qPrintable(m_cupsd.errorString()));
    QVERIFY2(m_cupsd.addQueue(QStringLiteral("TICKETPRINTER")), qPrintable(m_cupsd.errorString()));
    QVERIFY2(m_cupsd.addQueue(QStringLiteral("CLOSED")), qPrintable(m_cupsd.errorString()));
    // CLOSED exists but rejects jobs, which refusedJobIsNotPrinted relies on.
    QVERIFY2(m_cupsd.rejectJobs(QStringLiteral("CLOSED")), qPrintable(m_cupsd.errorString()));
}

void TestVynBonnenPrinter::eachLabelIsOneRawJobTitledTest()
{
    TVynBonnenPrinter printer;
    ConfigureTicketPrinter(printer);
    QSignalSpy found(&printer, &TVynBonnenPrinter::OnPrinterFound);
    const auto before = m_cupsd.jobs().size();

    LabelValues endOfLot = fullValues();
    endOfLot.lotNumber.clear();
    QVERIFY(print(printer, fullValues()));
    QVERIFY(print(printer, endOfLot));
    // A typed text with all other arguments empty gives the short label.
    QVERIFY(printer.PrintLabel(QStringLiteral("HANDLABEL"), {}, {}, {}, {}, {}, {}, {}, {}, {}));
    QVERIFY(printer.PrinterFound());

    // OnPrinterFound fires once per PrintLabel call and carries the printer itself.
    QCOMPARE(found.size(), 3);
    QCOMPARE(found.first().first().value<TVynBonnenPrinter *>(), &printer);

    const QList<SpooledJob> jobs = newJobs(before);
    const QList<QByteArray> expected = {kFullLabel123, kEndOfLotLabel, kShortLabel};
    QCOMPARE(jobs.size(), expected.size());
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        QCOMPARE(jobs[i].printer, QStringLiteral("TICKETPRINTER"));
        // Each label is its own raw CUPS job titled TEST whose data equals the composed stream
        // byte for byte.
        QCOMPARE(jobs[i].title, QStringLiteral("TEST"));
        QCOMPARE(jobs[i].format, QStringLiteral("application/vnd.cups-raw"));
        QCOMPARE(jobs[i].data, expected[i]);
    }
}

void TestVynBonnenPrinter::missingPrinterSendsNothing()
{
    TVynBonnenPrinter printer;
    ConfigureTicketPrinter(printer);
    QSignalSpy found(&printer, &TVynBonnenPrinter::OnPrinterFound);
    bool foundWhenFired = true;
    connect(&printer, &TVynBonnenPrinter::OnPrinterFound, this,
            [&](TVynBonnenPrinter *sender) { foundWhenFired = sender->PrinterFound(); });
    QVERIFY(print(printer, fullValues()));
    QVERIFY(foundWhenFired);
    const auto before = m_cupsd.jobs().size();

    // A queue name that is not installed makes PrintLabel fail and clears PrinterFound. The signal
    // still fires, and no job is spooled.
    printer.setPrinterName(QStringLiteral("NOTINSTALLED"));
    QVERIFY(!print(printer, fullValues()));
    QVERIFY(!printer.PrinterFound());
    QVERIFY(!foundWhenFired);
    QCOMPARE(found.size(), 2);
    QCOMPARE(m_cupsd.jobs().size(), before);
}

void TestVynBonnenPrinter::longHostileTextIsOneJob()
{
    TVynBonnenPrinter printer;
    ConfigureTicketPrinter(printer);
    LabelValues values = fullValues();
    values.name = QStringLiteral("Bakker|}\u4E2D\U0001F337").repeated(50000);
    const auto before = m_cupsd.jobs().size();

    QVERIFY(print(printer, values));
    const QList<SpooledJob> jobs = newJobs(before);
    // The whole text of over half a million characters goes out as a single job.
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].data, edited(kFullLabel123, {{"B=Zo\xEB Bakker, J.|}",
                                                   "B=" + QByteArray("Bakker|}???").repeated(50000) + "|}"}}));
}

void TestVynBonnenPrinter::refusedJobIsNotPrinted()
{
    TVynBonnenPrinter printer;
    ConfigureTicketPrinter(printer);
    // The queue exists, so PrinterFound is true, but the refused job makes PrintLabel return
    // false.
    printer.setPrinterName(QStringLiteral("CLOSED"));
    QVERIFY(!print(printer, fullValues()));
    QVERIFY(printer.PrinterFound());
}

// The tests run as a console application without a GUI.
QTEST_GUILESS_MAIN(TestVynBonnenPrinter)
#include "tst_vynbonnenprinter.moc"
