/*
 * Tests Dates conversion between QDate and day-month-year text joined with dashes. TextToDate
 * accepts one- or two-digit day and month, a four-digit year and surrounding blanks, and returns
 * an invalid QDate for any other form or for a date that does not exist. DateToText pads to two
 * digits and gives empty text for an invalid date.
 */
#include "dates.h"

#include <QTest>

class TestDates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textToDate_data();
    void textToDate();
    void dateToText();
};

void TestDates::textToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("full") << QStringLiteral("15-12-2026") << QDate(2026, 12, 15);
    QTest::newRow("single digits") << QStringLiteral("1-2-2026") << QDate(2026, 2, 1);
    QTest::newRow("blanks around") << QStringLiteral(" 01-02-2026 ") << QDate(2026, 2, 1);
    QTest::newRow("leap day") << QStringLiteral("29-02-2024") << QDate(2024, 2, 29);
    // 2026 is not a leap year, so the result is invalid rather than rolling over to March.
    QTest::newRow("no leap day") << QStringLiteral("29-02-2026") << QDate();
    QTest::newRow("month 13") << QStringLiteral("01-13-2026") << QDate();
    QTest::newRow("slashes") << QStringLiteral("15/12/2026") << QDate();
    // Two-digit years are refused rather than widened.
    QTest::newRow("two-digit year") << QStringLiteral("15-12-26") << QDate();
    QTest::newRow("iso order") << QStringLiteral("2026-12-15") << QDate();
    QTest::newRow("empty") << QString() << QDate();
    QTest::newRow("garbage") << QStringLiteral("vandaag") << QDate();
}

void TestDates::textToDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(Dates::TextToDate(text), date);
}

void TestDates::dateToText()
{
    QCOMPARE(Dates::DateToText(QDate(2026, 2, 1)), QStringLiteral("01-02-2026"));
    QCOMPARE(Dates::DateToText(QDate()), QString());
    // Time follows the date after a blank as hh:mm:ss, with zero padding.
    QCOMPARE(Dates::DateTimeToText(QDateTime(QDate(1899, 12, 30), QTime(7, 5, 9))),
             QStringLiteral("30-12-1899 07:05:09"));
    // Converting to text and back gives the same date.
    QCOMPARE(Dates::TextToDate(Dates::DateToText(QDate(2026, 12, 15))), QDate(2026, 12, 15));
}

QTEST_APPLESS_MAIN(TestDates)
#include "tst_dates.moc"
