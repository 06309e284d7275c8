/*
 * Checks the Cp1252 conversions. Each table row pairs a Unicode string with its single-byte form,
 * and the pair must convert both ways and count as encodable. Characters outside the code page
 * must become question marks and make canEncode false.
 */
#include "cp1252.h"

#include <QTest>

class TestCp1252 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void unmappableBecomesQuestionMark();
};

void TestCp1252::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("Tulp 12/14") << QByteArray("Tulp 12/14");
    QTest::newRow("euro") << QStringLiteral("\u20AC 1,00") << QByteArray("\x80 1,00");
    QTest::newRow("bullet and dashes") << QStringLiteral("\u2022\u2013\u2014") << QByteArray("\x95\x96\x97");
    QTest::newRow("latin-1 range") << QStringLiteral("caf\u00E9 \u00EB") << QByteArray("caf\xE9 \xEB");
    QTest::newRow("quotes") << QStringLiteral("\u201Cja\u201D") << QByteArray("\x93ja\x94");
    // Byte 0x81 has no assigned character in the code page, yet it must still survive the round
    // trip as U+0081 rather than being dropped.
    QTest::newRow("undefined byte 0x81") << QStringLiteral("\u0081") << QByteArray("\x81");
}

void TestCp1252::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Cp1252::encode(text), bytes);
    QCOMPARE(Cp1252::decode(bytes), text);
    QVERIFY(Cp1252::canEncode(text));
}

void TestCp1252::unmappableBecomesQuestionMark()
{
    const QString text = QStringLiteral("a\u4E2Db\U0001F337");
    // The character beyond U+FFFF is two UTF-16 units and yields two question marks, so five units
    // in give five bytes out.
    QCOMPARE(Cp1252::encode(text), QByteArray("a?b??"));
    QVERIFY(!Cp1252::canEncode(text));
}

QTEST_APPLESS_MAIN(TestCp1252)
#include "tst_cp1252.moc"
