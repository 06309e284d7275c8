/*
 * Tests the pure label composition against the byte-exact labels in expectedlabels.h. ComposeLabel
 * turns a BonnenLayout and LabelValues into the printer stream, and ChooseLabelKind picks full,
 * end-of-lot or short. The layout comes from a TVynBonnenPrinter set up by ConfigureTicketPrinter,
 * and single test rows override coordinates or values. Expected variants are the base labels
 * changed by edited(), which yields a marker no stream equals when an edit does not apply exactly
 * once.
 */
#include "expectedlabels.h"
#include "labelstream.h"
#include "ticketprinter.h"
#include "vynbonnenprinter.h"

#include <QTest>

class TestLabelStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fullLabel_data();
    void fullLabel();
    void kindFollowsEmptyArguments_data();
    void kindFollowsEmptyArguments();
    void defaultsAtConstruction();

private:
    static BonnenLayout supplyLayout();
};

// Builds a fresh configured printer on each call and returns a copy of its layout, so a test can
// change it freely.
BonnenLayout TestLabelStream::supplyLayout()
{
    TVynBonnenPrinter printer;
    ConfigureTicketPrinter(printer);
    return printer.Layout();
}

void TestLabelStream::fullLabel_data()
{
    QTest::addColumn<QString>("lot");
    QTest::addColumn<QString>("cultivar");
    QTest::addColumn<int>("barcodeX");
    QTest::addColumn<int>("titleY");
    QTest::addColumn<QByteArray>("expected");

    const QString lot = QStringLiteral("123");
    const QString cultivar = QStringLiteral("Tulipa Praestans");
    QTest::newRow("worked example, lot 123") << lot << cultivar << 50 << 30 << kFullLabel123;
    // The lot number is zero-padded to four characters in the barcode only: 7 becomes 0007, while
    // the large text shows 7.
    QTest::newRow("lot 7 padded in the barcode only")
        << QStringLiteral("7") << cultivar << 50 << 30
        << edited(kFullLabel123, {{"=0123|}", "=0007|}"}, {"B=123|}", "B=7|}"}});
    // Five digits exceed the width and are written in full, not cut.
    QTest::newRow("lot 12345 unchanged")
        << QStringLiteral("12345") << cultivar << 50 << 30
        << edited(kFullLabel123, {{"=0123|}", "=12345|}"}, {"B=123|}", "B=12345|}"}});
    // Padding counts characters, not digits: A1 becomes 00A1.
    QTest::newRow("lot text padded by characters")
        << QStringLiteral("A1") << cultivar << 50 << 30
        << edited(kFullLabel123, {{"=0123|}", "=00A1|}"}, {"B=123|}", "B=A1|}"}});
    // Coordinates are written with at least four digits, so 5 becomes 0005 and 12000 stays 12000.
    QTest::newRow("coordinate 5")
        << lot << cultivar << 5 << 30 << edited(kFullLabel123, {{"{XB01;0050,", "{XB01;0005,"}});
    QTest::newRow("coordinate 12000")
        << lot << cultivar << 50 << 12000
        << edited(kFullLabel123, {{"{PC000;0050,0030,", "{PC000;0050,12000,"}});
    // Values are not escaped: a command end inside the text goes into the stream unchanged.
    QTest::newRow("command end inside a text is sent as it is")
        << lot << QStringLiteral("Tulp|}{C|}") << 50 << 30
        << edited(kFullLabel123, {{"B=Tulipa Praestans|}", "B=Tulp|}{C|}|}"}});
    // Text is encoded as cp1252, so the euro sign becomes 0x80 and é becomes 0xE9. The CJK
    // character has no mapping and becomes ?.
    QTest::newRow("cp1252 text, unmappable characters become ?")
        << lot << QStringLiteral("\u20AC Tulp \u4E2D\u00E9") << 50 << 30
        << edited(kFullLabel123, {{"B=Tulipa Praestans|}", "B=\x80 Tulp ?\xE9|}"}});
    // Blanks are not trimmed. The five-character lot " 123 " needs no padding.
    QTest::newRow("blanks are kept")
        << QStringLiteral(" 123 ") << QStringLiteral("  Tulp  ") << 50 << 30
        << edited(kFullLabel123, {{"=0123|}", "= 123 |}"}, {"B=123|}", "B= 123 |}"},
                                  {"B=Tulipa Praestans|}", "B=  Tulp  |}"}});
}

void TestLabelStream::fullLabel()
{
    QFETCH(QString, lot);
    QFETCH(QString, cultivar);
    QFETCH(int, barcodeX);
    QFETCH(int, titleY);
    QFETCH(QByteArray, expected);

    BonnenLayout layout = supplyLayout();
    layout.BarcodeX = barcodeX;
    layout.TitleY = titleY;
    LabelValues values = fullValues();
    values.lotNumber = lot;
    values.cultivar = cultivar;
    // Every row here has all four deciding values set, so the kind is Full.
    QCOMPARE(ChooseLabelKind(values), LabelKind::Full);
    QCOMPARE(ComposeLabel(layout, values), expected);
}

void TestLabelStream::kindFollowsEmptyArguments_data()
{
    QTest::addColumn<QString>("lot");
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("cultivar");
    QTest::addColumn<QString>("grower");
    QTest::addColumn<QByteArray>("expected");

    const QString none;
    const LabelValues v = fullValues();
    QTest::newRow("all given: full") << v.lotNumber << v.certificateNumber << v.cultivar
                                     << v.growerNumber << kFullLabel123;
    // An empty lot number with any other deciding value gives the end-of-lot label.
    QTest::newRow("no lot number: end of lot")
        << none << v.certificateNumber << v.cultivar << v.growerNumber << kEndOfLotLabel;
    QTest::newRow("only the cultivar, no lot number: end of lot")
        << none << none << v.cultivar << none << kEndOfLotLabel;
    // A lot number with the cultivar or the grower gives a full label. Missing values print as
    // empty, and the fixed "Cert.Nr. " prefix stays.
    QTest::newRow("only the cultivar: full")
        << v.lotNumber << none << v.cultivar << none
        << edited(kFullLabel123, {{"Cert.Nr. A123456|}", "Cert.Nr. |}"}, {"B=4711|}", "B=|}"}});
    QTest::newRow("only the grower: full")
        << v.lotNumber << none << none << v.growerNumber
        << edited(kFullLabel123, {{"Cert.Nr. A123456|}", "Cert.Nr. |}"},
                                  {"B=Tulipa Praestans|}", "B=|}"}});
    // A lot number with certificate, cultivar and grower all empty gives the short label with the
    // lot number as its large text. Size, name and the other values of fullValues are left out.
    QTest::newRow("typed text: short, other values ignored")
        << QStringLiteral("HANDLABEL") << none << none << none << kShortLabel;
    // All four empty gives a short label with an empty large text, not an end-of-lot label.
    QTest::newRow("nothing: short with an empty large text")
        << none << none << none << none << edited(kShortLabel, {{"B=HANDLABEL|}", "B=|}"}});
}

void TestLabelStream::kindFollowsEmptyArguments()
{
    QFETCH(QString, lot);
    QFETCH(QString, certificate);
    QFETCH(QString, cultivar);
    QFETCH(QString, grower);
    QFETCH(QByteArray, expected);

    LabelValues values = fullValues();
    values.lotNumber = lot;
    values.certificateNumber = certificate;
    values.cultivar = cultivar;
    values.growerNumber = grower;
    QCOMPARE(ComposeLabel(supplyLayout(), values), expected);
}

// Without ConfigureTicketPrinter, the layout holds zero coordinates, so the stream below shows
// 0000 everywhere. The lot "X" alone selects the short label.
void TestLabelStream::defaultsAtConstruction()
{
    const TVynBonnenPrinter printer;
    QCOMPARE(printer.PrinterType(), TPrinterType::ptTecSx4);
    QCOMPARE(printer.PrinterName(), QString());
    QVERIFY(!printer.PrinterFound());
    QCOMPARE(printer.StreepText(), QString(27, u'_'));
    QCOMPARE(printer.TitleText(), QStringLiteral("---- DRAVIK  BLOEMBOLLENVEILING ----"));
    QCOMPARE(printer.CertificaatNrText(), QString());
    QCOMPARE(printer.LabelVasteTekstText(), QString());

    LabelValues values;
    values.lotNumber = QStringLiteral("X");
    QCOMPARE(ComposeLabel(printer.Layout(), values),
             QByteArray("<xpml><page></xpml>{D0000,0000,0000|}\r\n"
                        "<xpml></page></xpml><xpml><page></xpml>{C|}\r\n"
                        "{PC000;0000,0000,1,1,A,00,B=---- DRAVIK  BLOEMBOLLENVEILING ----|}\r\n"
                        "{PC000;0000,0000,3,3,A,00,B=X|}\r\n"
                        "{XS;I,0001,0002C6001|}\r\n"
                        "<xpml></page></xpml><xpml><end/></xpml>\r\n"));
}

// The tests run as a console application without a GUI.
QTEST_GUILESS_MAIN(TestLabelStream)
#include "tst_labelstream.moc"
