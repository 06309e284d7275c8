/*
 * Data-driven tests of the filter text that ClientDataSet::setFilter accepts. matches() opens a
 * fixture set picked by name and installs a filter. It then checks that the filter hides nothing
 * until setFiltered(true), and compares the ids shown. badFilterKeepsThePreviousOne() first puts a
 * working filter in force, then checks that each malformed text is rejected with a short message
 * and leaves the old filter, flag and rows unchanged. The last two tests cover how the cursor
 * moves when rows are hidden, switching the filter off and on, and a filter set before open() that
 * carries across close and reopen.
 */
#include "datasetfixtures.h"

#include <QTest>

using namespace Fixtures;

// The filter texts the screens write, each against rows that match and rows that do not.
class TestDataSetFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matches_data();
    void matches();
    void badFilterKeepsThePreviousOne_data();
    void badFilterKeepsThePreviousOne();
    void filterOnOffAndCursor();
    void filterSetBeforeOpening();
};

void TestDataSetFilter::matches_data()
{
    // Each row names a fixture set that byName resolves, the filter text, and the ids expected
    // once filtering is on, in the order shownIds returns them.
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("expected");

    const QString lots = QStringLiteral("lots");
    const QString users = QStringLiteral("users");
    const QString prices = QStringLiteral("prices");
    const QString bids = QStringLiteral("bids");

    // Supply list and bid overview: sale date filter, with and without a date.
    QTest::newRow("supply list on a date")
        << lots << QStringLiteral("((splTotalAmount > 0) or (splIsSelect = 1)) and splSellDate = '15-03-2026'") << QList<int>{1, 2};
    // Without the date term, lots 4 and 5 join 1 and 2. Lot 3 fails the amount-or-selected part
    // either way.
    QTest::newRow("supply list without date")
        << lots << QStringLiteral("((splTotalAmount > 0) or (splIsSelect = 1))") << QList<int>{1, 2, 4, 5};
    // A date with no time compares by day. Lot 4 carries 10:30 (see the next row), yet it matches
    // '16-03-2026' together with lot 5.
    QTest::newRow("bid overview on a date, any time of that day")
        << lots << QStringLiteral("splTotalAmount > 0 and splSellDate = '16-03-2026'") << QList<int>{4, 5};
    // Once a time is given, the comparison is exact, so lot 5, which lies on the same day, drops
    // out.
    QTest::newRow("date with a time compares exactly")
        << lots << QStringLiteral("splSellDate = '16-03-2026 10:30'") << QList<int>{4};
    QTest::newRow("date and time, later") << lots << QStringLiteral("splSellDate > '16-03-2026 00:00'") << QList<int>{4};
    QTest::newRow("date range") << lots << QStringLiteral("splSellDate >= '16-03-2026'") << QList<int>{4, 5};
    // Slashes are accepted as date separators as well as dashes.
    QTest::newRow("date before") << lots << QStringLiteral("splSellDate < '16/03/2026'") << QList<int>{1, 2, 3};
    QTest::newRow("after a day") << lots << QStringLiteral("splSellDate > '15-03-2026'") << QList<int>{4, 5};
    // The literal may stand on the left of the operator. Compared by day, all five lots fall on or
    // before the 16th, including lot 4 at 10:30.
    QTest::newRow("on or before a day") << lots << QStringLiteral("'16-03-2026' >= splSellDate") << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("other day") << lots << QStringLiteral("splSellDate <> '15-03-2026'") << QList<int>{4, 5};
    QTest::newRow("inactive supply") << lots << QStringLiteral("splTotalAmount > 0 and splStatus = 2") << QList<int>{4};
    // Blanks around the operator are optional and field names ignore case, as the next row shows
    // with spllocationid=7.
    QTest::newRow("location with blanks") << lots << QStringLiteral("splLocationid = 5") << QList<int>{1, 3};
    QTest::newRow("location without blanks") << lots << QStringLiteral("spllocationid=7") << QList<int>{2, 5};
    // A null boolean compares as false, so every lot except the selected lot 2 matches = 0.
    QTest::newRow("null boolean reads false") << lots << QStringLiteral("splIsSelect = 0") << QList<int>{1, 3, 4, 5};
    // A boolean field on its own is a condition, and the keyword True equals a set flag.
    QTest::newRow("boolean alone") << lots << QStringLiteral("splIsSelect") << QList<int>{2};
    QTest::newRow("boolean keyword") << lots << QStringLiteral("splIsSelect = True") << QList<int>{2};
    // Lots 2, 3 and 4 have status 2, which is the three rows filterOnOffAndCursor counts.
    QTest::newRow("not") << lots << QStringLiteral("not (splStatus = 2)") << QList<int>{1, 5};
    QTest::newRow("<> and >= with upper-case AND") << lots << QStringLiteral("splStatus <> 2 AND splTotalAmount >= 40") << QList<int>{1, 5};
    QTest::newRow("<=") << lots << QStringLiteral("splTotalAmount <= 40") << QList<int>{2, 3, 5};
    QTest::newRow("or of keys") << lots << QStringLiteral("splid = 3 or splid = 5") << QList<int>{3, 5};
    QTest::newRow("float") << lots << QStringLiteral("splsaleprice > 3.25") << QList<int>{1, 5};
    QTest::newRow("negative number") << lots << QStringLiteral("splsaleprice > -1") << QList<int>{1, 2, 3, 4, 5};
    // Upper on the field makes the match ignore case, while plain like in the next row is
    // case-sensitive and finds only lot 3.
    QTest::newRow("Upper like") << lots << QStringLiteral("Upper(cultivarname) like '%AP%'") << QList<int>{2, 3};
    QTest::newRow("like is case-sensitive") << lots << QStringLiteral("cultivarname like '%ap%'") << QList<int>{3};
    // A doubled quote inside a literal stands for one quote character.
    QTest::newRow("quote inside a pattern") << lots << QStringLiteral("splremark like '%O''Brien%'") << QList<int>{1};
    QTest::newRow("prefix pattern") << lots << QStringLiteral("splremark like '50%'") << QList<int>{4};
    QTest::newRow("suffix pattern") << lots << QStringLiteral("splremark like '%lot'") << QList<int>{1};
    // Matches only lot 4, the same lot the prefix pattern '50%' finds.
    QTest::newRow("pattern without %") << lots << QStringLiteral("splremark like '50% vroeg'") << QList<int>{4};
    // A lone % matches all five lots, including lot 2, whose remark is null per the is null row,
    // so null reads as empty text here.
    QTest::newRow("only % matches null as empty") << lots << QStringLiteral("splremark like '%'") << QList<int>{1, 2, 3, 4, 5};
    // not like keeps lot 2 as well: its null remark reads as empty and does not contain the
    // pattern.
    QTest::newRow("not like") << lots << QStringLiteral("splremark not like '%vroeg%'") << QList<int>{1, 2, 3, 5};
    // = '' matches the null remark of lot 2 and the empty remark of lot 3 alike.
    QTest::newRow("null equals empty text") << lots << QStringLiteral("splremark = ''") << QList<int>{2, 3};
    QTest::newRow("is null") << lots << QStringLiteral("splremark is null") << QList<int>{2};
    QTest::newRow("is not null") << lots << QStringLiteral("cultivarname is not null") << QList<int>{1, 2, 3, 4};
    // Comparing a text field with a number is accepted by setFilter but matches no row.
    QTest::newRow("text compared with a number") << lots << QStringLiteral("splremark = 12") << QList<int>{};

    // Users: the start filter and the user search of the selection dialogs.
    QTest::newRow("users start filter") << users << QStringLiteral("(usrVervallen = 0) and (usrActive = 1)") << QList<int>{1, 2, 5};
    // '%%' matches every row, and the doubled blank before and and the trailing blank are both
    // tolerated.
    QTest::newRow("user search, both fields empty")
        << users << QStringLiteral("(Upper(usrName) like '%%')  and (Upper(usrLoginName) like '%%') ") << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("user search, name with a quote")
        << users << QStringLiteral("(Upper(usrName) like '%O''NEIL%')  and (Upper(usrLoginName) like '%%') ") << QList<int>{2, 5};
    QTest::newRow("user search, name and number")
        << users << QStringLiteral("(Upper(usrName) like '%JANSEN%')  and (Upper(usrLoginName) like '%100%') ") << QList<int>{1};
    QTest::newRow("sub-user search") << users << QStringLiteral("Upper(usrName) like '%VRIES%'") << QList<int>{3};
    // Login names are text, so they are compared with a quoted literal.
    QTest::newRow("login number as text") << users << QStringLiteral("usrLoginName = '2001'") << QList<int>{3};

    // Period prices: pieces joined by " AND " with a leading blank, patterns in capitals.
    QTest::newRow("period prices, two fields")
        << prices << QStringLiteral(" UPPER(sexdescription) like '%TUL%' AND  UPPER(cltdescription) like '%AP%'") << QList<int>{1};
    QTest::newRow("period prices, quote in the text")
        << prices << QStringLiteral(" UPPER(cltdescription) like '%AP''PLE%'") << QList<int>{4};
    QTest::newRow("period prices, any case of the row")
        << prices << QStringLiteral(" UPPER(sexdescription) like '%TULP%'") << QList<int>{1, 2};
    QTest::newRow("period prices, null description")
        << prices << QStringLiteral(" UPPER(cnddescription) like '%I%'") << QList<int>{1, 2, 3};
    // Repeating the same or term changes nothing: each row is still shown once.
    QTest::newRow("size search, four cases joined by or")
        << prices << QStringLiteral("szedescription like '%5/6%' or szedescription like '%5/6%' or szedescription like '%5/6%' or szedescription like '%5/6%'")
        << QList<int>{4};
    // A function may also wrap the literal on the right-hand side.
    QTest::newRow("Lower of a literal") << prices << QStringLiteral("sexdescription = Lower('TULP')") << QList<int>{2};

    // Bids of one lot, and the bids an acceptance may take.
    QTest::newRow("bids of a lot") << bids << QStringLiteral("bidsupplyid = 12") << QList<int>{101, 102, 103, 105, 106};
    QTest::newRow("active bids of a lot") << bids << QStringLiteral("bidsupplyid = 12 and bidactive = 1") << QList<int>{101, 102, 105};
    // A field name may be enclosed in square brackets.
    QTest::newRow("field in brackets") << bids << QStringLiteral("[bidsupplyid]=13") << QList<int>{104};
    // This chain of 201 or terms parses, unlike the 100001-term chain in the bad-filter rows. Row
    // 104 appears once even though 200 terms match it.
    QTest::newRow("two hundred ors") << bids << QStringLiteral("bidid = 0").append(QStringLiteral(" or bidid = 104").repeated(200)) << QList<int>{104};
    // A filter of blanks only is accepted and shows every row.
    QTest::newRow("empty filter matches all") << bids << QStringLiteral("  ") << QList<int>{101, 102, 103, 104, 105, 106};
}

void TestDataSetFilter::matches()
{
    QFETCH(QString, set);
    QFETCH(QString, filter);
    QFETCH(QList<int>, expected);

    // Each data row gets a fresh dataset, so no filter carries over between rows.
    ClientDataSet ds;
    QVERIFY(ds.open(byName(set)));
    // setFilter returns false on bad text, and QVERIFY2 then prints lastError.
    QVERIFY2(ds.setFilter(filter), qPrintable(ds.lastError()));
    // shownIds and recordCount must agree both before and after filtering.
    QCOMPARE(shownIds(ds).size(), ds.recordCount());
    QCOMPARE(ds.recordCount(), byName(set).rows.size());   // not in force until switched on
    ds.setFiltered(true);
    QCOMPARE(shownIds(ds), expected);
}

// Every row must be rejected by setFilter. The deep rows nest parentheses, not and Upper 100000
// times, and the last row chains 100001 or terms, so length and depth are both bounded.
void TestDataSetFilter::badFilterKeepsThePreviousOne_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("missing operand") << QStringLiteral("splTotalAmount >");
    QTest::newRow("open parenthesis") << QStringLiteral("(splid = 1");
    QTest::newRow("extra parenthesis") << QStringLiteral("splid = 1)");
    QTest::newRow("unknown field") << QStringLiteral("splnothing = 1");
    // An impossible calendar date is rejected when the filter is set, not later during matching.
    QTest::newRow("impossible date") << QStringLiteral("splSellDate = '31-02-2026'");
    QTest::newRow("not a date") << QStringLiteral("splSellDate = 'morgen'");
    QTest::newRow("unterminated text") << QStringLiteral("splremark like 'abc");
    QTest::newRow("doubled operator") << QStringLiteral("splid = = 1");
    QTest::newRow("missing operator") << QStringLiteral("splid 1");
    QTest::newRow("keyword alone") << QStringLiteral("and");
    QTest::newRow("trailing or") << QStringLiteral("splid = 1 or");
    QTest::newRow("not a boolean") << QStringLiteral("splIsSelect = 'misschien'");
    QTest::newRow("unclosed function") << QStringLiteral("Upper(cultivarname like '%A%'");
    QTest::newRow("number glued to a name") << QStringLiteral("12a = 1");
    QTest::newRow("two decimal points") << QStringLiteral("splid = 1.2.3");
    QTest::newRow("lone !") << QStringLiteral("splid ! 1");
    // A non-boolean field alone is not a condition, unlike splIsSelect in the matches rows.
    QTest::newRow("integer as a condition") << QStringLiteral("splid");
    QTest::newRow("text as a condition") << QStringLiteral("'ja'");
    // The result of a comparison cannot itself be compared.
    QTest::newRow("condition compared") << QStringLiteral("(splid = 1) = 1");
    QTest::newRow("stray character") << QStringLiteral("splid = 1 ; drop");
    QTest::newRow("missing bracket") << QStringLiteral("[splid = 1");
    QTest::newRow("deep parentheses") << QString(100000, u'(') + QStringLiteral("splid = 1") + QString(100000, u')');
    QTest::newRow("deep not") << QStringLiteral("not ").repeated(100000) + QStringLiteral("splid = 1");
    QTest::newRow("deep Upper") << QStringLiteral("Upper(").repeated(100000) + QStringLiteral("cultivarname") + QString(100000, u')') + QStringLiteral(" = 'A'");
    QTest::newRow("long or chain") << QStringLiteral("splid = 1").append(QStringLiteral(" or splid = 1").repeated(100000));
}

void TestDataSetFilter::badFilterKeepsThePreviousOne()
{
    QFETCH(QString, filter);
    ClientDataSet ds;
    QVERIFY(ds.open(lots()));
    // A working filter is put in force first, so the test can check that nothing changes after the
    // rejection.
    QVERIFY(ds.setFilter(QStringLiteral("splid = 3")));
    ds.setFiltered(true);

    QVERIFY(!ds.setFilter(filter));
    QVERIFY(!ds.lastError().isEmpty());
    // The message stays under 200 characters even when the input runs to 100000 characters.
    QVERIFY(ds.lastError().size() < 200);
    // The old text, the filtered flag and the shown rows all survive the rejected call.
    QCOMPARE(ds.filter(), QStringLiteral("splid = 3"));
    QVERIFY(ds.filtered());
    QCOMPARE(shownIds(ds), QList<int>{3});
}

void TestDataSetFilter::filterOnOffAndCursor()
{
    ClientDataSet ds;
    QVERIFY(ds.open(lots()));
    // moveTo takes a zero-based row, so 2 is the third row.
    QVERIFY(ds.moveTo(2));   // lot 3
    QVERIFY(ds.setFilter(QStringLiteral("splStatus = 2")));
    ds.setFiltered(true);
    // Lots 2, 3 and 4 remain, and the cursor stays on lot 3 because that row is still visible.
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(ds.field(QStringLiteral("splid")).asInteger(), 3);   // still on its row

    // While filtering is on, a new filter applies at once. With the current row hidden, the cursor
    // goes to the first visible row.
    QVERIFY(ds.setFilter(QStringLiteral("splStatus = 0")));         // the row is hidden: first row
    QCOMPARE(ds.recNo(), 0);
    QCOMPARE(ds.field(QStringLiteral("splid")).asInteger(), 1);

    // Switching off keeps the text, switching on again applies it.
    ds.setFiltered(false);
    // Switching off shows all five rows again while filter() keeps the text.
    QCOMPARE(ds.recordCount(), 5);
    QCOMPARE(ds.filter(), QStringLiteral("splStatus = 0"));
    ds.setFiltered(true);
    QCOMPARE(shownIds(ds), QList<int>{1});

    // Nothing matches: an empty list with the end flag set.
    QVERIFY(ds.setFilter(QStringLiteral("splid > 99")));
    // With no match, recNo is -1 and eof is set.
    QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(ds.recNo(), -1);
    QVERIFY(ds.eof());
}

// The users list carries its start filter from before the first open, across reopening.
void TestDataSetFilter::filterSetBeforeOpening()
{
    ClientDataSet ds;
    // A filter can be set and switched on before any open, with no fields yet to check it against.
    QVERIFY(ds.setFilter(QStringLiteral("(usrVervallen = 0) and (usrActive = 1)")));
    ds.setFiltered(true);
    QVERIFY(ds.open(users()));
    QCOMPARE(shownIds(ds), (QList<int>{1, 2, 5}));
    // close keeps the filter text and flag, so the reopen applies them again.
    ds.close();
    QVERIFY(ds.open(users()));
    QCOMPARE(shownIds(ds), (QList<int>{1, 2, 5}));

    // A filter naming a field the rows do not have stops the open, and says why.
    ds.close();
    // open fails when the filter names a field the new rows lack. The error names that field and
    // the dataset stays inactive.
    QVERIFY(!ds.open(lots()));
    QVERIFY(ds.lastError().contains(QStringLiteral("usrVervallen")));
    QVERIFY(!ds.isActive());
}

// The tests run as a console application without a GUI.
QTEST_GUILESS_MAIN(TestDataSetFilter)
#include "tst_datasetfilter.moc"
