/*
 * Runs Qt Test cases against ClientDataSet. Each slot opens its own dataset from a Fixtures result
 * set, so no state passes between slots. The cases follow a dataset's life: loading rows, moving
 * the cursor, typed reads, index ordering, locate, edits with their change log, the outcome of an
 * apply, filtering, rows pushed by the server, suspended signals, and listeners that change the
 * dataset from inside a signal. locate and pushedRows are data-driven: QTest calls their _data
 * slots first and then runs each test once per named row.
 */
#include "datasetfixtures.h"

#include <QSignalSpy>
#include <QTest>

using namespace Fixtures;

// QTest runs each private slot as a test function in declaration order. A slot ending in _data
// supplies the table for the slot of the same name without that suffix.
class TestClientDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cursorWalk();
    void typedReadsAndNulls();
    void loadingRefusesBadRowsAndKeepsTheOldOnes();
    void indexOrdersEqualPrices();
    void indexFollowsEdits();
    void locate_data();
    void locate();
    void changeLogOfInsertEditDelete();
    void cancelAndBadValues();
    void applyOutcome();
    void cancelUpdatesRestoresTheServerRows();
    void postedRowLeavesTheFilter();
    void pushedRows_data();
    void pushedRows();
    void pushedRowNeverOverwritesLocalChanges();
    void suspendedDisplayUpdates();
    void storeStaysAlignedAfterRefusalsAndRewrites();
    void listenerMayChangeTheDataSet();
};

void TestClientDataSet::cursorWalk()
{
    ClientDataSet ds;
    QVERIFY(!ds.isActive());
    QVERIFY(ds.open(lots()));
    QCOMPARE(ds.recordCount(), 5);

    QList<int> walked;
    // The loop stops once next() steps past the last row and eof() turns true. The lookup by an
    // upper-case name shows that field names match regardless of case.
    for (ds.first(); !ds.eof(); ds.next())
        walked.append(ds.field(QStringLiteral("SPLID")).asInteger());
    QCOMPARE(walked, (QList<int>{1, 2, 3, 4, 5}));
    // recNo counts from zero, so index 4 is the fifth of five rows.
    QCOMPARE(ds.recNo(), 4);   // stays on the last row

    QList<int> back;
    // The backward walk mirrors the forward one: bof() turns true after prior() steps before the
    // first row.
    for (ds.last(); !ds.bof(); ds.prior())
        back.append(ds.field(QStringLiteral("splid")).asInteger());
    QCOMPARE(back, (QList<int>{5, 4, 3, 2, 1}));

    QVERIFY(ds.moveTo(3));
    QCOMPARE(ds.field(QStringLiteral("splid")).asInteger(), 4);
    // With five rows the valid indexes are 0 to 4, so 5 and -1 are refused. A refused move keeps
    // the cursor on index 3.
    QVERIFY(!ds.moveTo(5));
    QVERIFY(!ds.moveTo(-1));
    QCOMPARE(ds.recNo(), 3);

    // An empty dataset: at the end at once, no current row.
    QVERIFY(ds.open(lots().fields));
    ds.first();
    QVERIFY(ds.eof());
    // With no rows, recNo is -1 and a field of the absent current row reads as 0.
    QCOMPARE(ds.recNo(), -1);
    QCOMPARE(ds.field(QStringLiteral("splid")).asInteger(), 0);
}

void TestClientDataSet::typedReadsAndNulls()
{
    ClientDataSet ds;
    QVERIFY(ds.open(lots()));
    ds.first();   // lot 1: every field filled
    QCOMPARE(ds.field(QStringLiteral("cultivarname")).asString(), QStringLiteral("Tulipa Praestans"));
    QCOMPARE(ds.field(QStringLiteral("splsaleprice")).asFloat(), 12.5);
    // A Float field read as text turns 12.5 into "12.5".
    QCOMPARE(ds.field(QStringLiteral("splsaleprice")).asString(), QStringLiteral("12.5"));
    QCOMPARE(ds.field(QStringLiteral("splIsSelect")).asBoolean(), false);
    // A midnight date reads as dd-MM-yyyy with no time. A time of day adds hh:mm:ss, as lot 4
    // shows below.
    QCOMPARE(ds.field(QStringLiteral("splSellDate")).asString(), QStringLiteral("15-03-2026"));
    QCOMPARE(ds.field(QStringLiteral("splSellDate")).asQDateTime(), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    // asDateTime returns the day number itself, equal to the value Fixtures::day built for this
    // row.
    QCOMPARE(ds.field(QStringLiteral("splSellDate")).asDateTime(), day(15, 3, 2026));
    // An Integer field holds its value as a plain int.
    QCOMPARE(ds.field(QStringLiteral("splid")).value().typeId(), QMetaType::Int);

    QVERIFY(ds.moveTo(3));   // lot 4: null boolean and location, a time of day
    QVERIFY(ds.field(QStringLiteral("splIsSelect")).isNull());
    // A null reads as false, empty text or 0 through the typed getters. Only isNull tells it apart
    // from a stored false or zero.
    QCOMPARE(ds.field(QStringLiteral("splIsSelect")).asBoolean(), false);
    QCOMPARE(ds.field(QStringLiteral("splIsSelect")).asString(), QString());
    QCOMPARE(ds.field(QStringLiteral("spllocationid")).asInteger(), 0);
    QCOMPARE(ds.field(QStringLiteral("splSellDate")).asString(), QStringLiteral("16-03-2026 10:30:00"));

    QVERIFY(ds.moveTo(1));   // lot 2: a true boolean, null text and a zero price
    // A true Boolean reads as 1 through asInteger and as "True" through asString. An Integer field
    // converts to float and to text.
    QCOMPARE(ds.field(QStringLiteral("splIsSelect")).asInteger(), 1);
    QCOMPARE(ds.field(QStringLiteral("splIsSelect")).asString(), QStringLiteral("True"));
    QCOMPARE(ds.field(QStringLiteral("splStatus")).asFloat(), 2.0);
    QCOMPARE(ds.field(QStringLiteral("splStatus")).asString(), QStringLiteral("2"));
    QVERIFY(ds.field(QStringLiteral("splremark")).isNull());
    QCOMPARE(ds.field(QStringLiteral("splremark")).asString(), QString());
    // The price 0.0 is a stored zero, not a null.
    QVERIFY(!ds.field(QStringLiteral("splsaleprice")).isNull());
    QVERIFY(ds.moveTo(2));   // lot 3: empty text is not null, null float reads 0
    QVERIFY(!ds.field(QStringLiteral("splremark")).isNull());
    // A null Float reads as 0.0, and asking a Float field for a date-time gives an invalid
    // QDateTime.
    QCOMPARE(ds.field(QStringLiteral("splsaleprice")).asFloat(), 0.0);
    QVERIFY(!ds.field(QStringLiteral("splsaleprice")).asQDateTime().isValid());

    // A field that does not exist reads as null, refuses writes and says so.
    const DataField missing = ds.field(QStringLiteral("splnothing"));
    QVERIFY(!missing.isValid());
    QVERIFY(ds.lastError().contains(QStringLiteral("splnothing")));
    QCOMPARE(missing.asInteger(), 0);
    QCOMPARE(missing.asString(), QString());
    // edit() succeeds on lot 3, so the refusal below comes from the missing field and not from the
    // dataset's state. cancel then drops the empty edit.
    QVERIFY(ds.edit());
    QVERIFY(!ds.field(QStringLiteral("splnothing")).setValue(1));
    ds.cancel();
}

void TestClientDataSet::loadingRefusesBadRowsAndKeepsTheOldOnes()
{
    ClientDataSet ds;
    QVERIFY(ds.open(lots()));
    ResultSet bad = users();
    // Row 3's usrid becomes text that does not convert to Integer, so open fails and the error
    // names the field.
    bad.rows[2][0] = QStringLiteral("drie");
    QVERIFY(!ds.open(bad));
    QVERIFY(ds.lastError().contains(QStringLiteral("usrid")));
    bad = users();
    // A row one value short of the five fields is refused.
    bad.rows[1].removeLast();
    QVERIFY(!ds.open(bad));
    bad = users();
    // Field 3 is renamed so that it differs from field 1 only in letter case, and the load is
    // refused; this fits field names matching regardless of case.
    bad.fields[3].name = QStringLiteral("USRNAME");
    QVERIFY(!ds.open(bad));
    // A row source that fails part-way, as a malformed row in a reply does.
    const ResultSet good = users();
    // The callback gets a zero-based row index and fills either the values or an error. Failing at
    // index 3 aborts the whole load.
    QVERIFY(!ds.open(good.fields, good.rows.size(), [&](qsizetype r, QVariantList *values, QString *error) {
        if (r == 3) {
            *error = QStringLiteral("malformed");
            return false;
        }
        *values = good.rows[r];
        return true;
    }));
    // The message counts rows from one, so index 3 appears as row 4, followed by the callback's
    // error text.
    QCOMPARE(ds.lastError(), QStringLiteral("row 4: malformed"));
    // After every refused open, the lots dataset is still in place with its fields and its five
    // rows.
    QCOMPARE(ds.fields().first().name, QStringLiteral("splid"));
    QCOMPARE(shownIds(ds), (QList<int>{1, 2, 3, 4, 5}));

    // Rows streamed in one by one, as a large result arrives.
    QVERIFY(ds.open(users().fields));
    for (const QVariantList &row : users().rows)
        QVERIFY(ds.appendRow(row));
    QVERIFY(!ds.appendRow({1, 2}));
    QCOMPARE(shownIds(ds), (QList<int>{1, 2, 3, 4, 5}));
    // Appended rows count as loaded server rows, not as pending changes.
    QVERIFY(!ds.hasChanges());
}

void TestClientDataSet::indexOrdersEqualPrices()
{
    ClientDataSet ds;
    QVERIFY(ds.open(bids()));
    // The filter keeps bids 101, 102, 103, 105 and 106. bidactive is not checked, so inactive bids
    // 103 and 106 stay.
    QVERIFY(ds.setFilter(QStringLiteral("bidsupplyid = 12")));
    ds.setFiltered(true);
    // Worked order: price 20.0 holds 101 (amount 10), 105 (10) and 103 (20); price 25.0 holds 106
    // (3) and 102 (5). 101 precedes 105 because they tie on both keys and 101 was loaded first.
    QVERIFY(ds.setIndexFieldNames(QStringLiteral("bidprice;bidamount")));
    // Ascending by price, then amount; equal price and amount keep the load order.
    QCOMPARE(shownIds(ds), (QList<int>{101, 105, 103, 106, 102}));

    // The bid overview walks from the last to the first: price and amount descending.
    QList<int> walk;
    // prior() from the last row yields the same order reversed.
    for (ds.last(); !ds.bof(); ds.prior())
        walk.append(ds.field(QStringLiteral("bidid")).asInteger());
    QCOMPARE(walk, (QList<int>{102, 106, 103, 105, 101}));

    // An index naming an unknown field is refused as a whole, and the previous index stays in
    // force.
    QVERIFY(!ds.setIndexFieldNames(QStringLiteral("bidprice;bidnothing")));
    QCOMPARE(ds.indexFieldNames(), QStringLiteral("bidprice;bidamount"));
    QVERIFY(ds.setIndexFieldNames(QString()));   // cleared: load order again
    QCOMPARE(shownIds(ds), (QList<int>{101, 102, 103, 105, 106}));

    // Text index with a null first.
    QVERIFY(ds.setIndexFieldNames(QStringLiteral("bidreason;bidid")));
    // Every bid except 103 has a null reason. Nulls sort before text and bidid orders them 101,
    // 102, 105, 106, which puts 103 last.
    QCOMPARE(shownIds(ds), (QList<int>{101, 102, 105, 106, 103}));
}

void TestClientDataSet::indexFollowsEdits()
{
    ClientDataSet ds;
    QVERIFY(ds.open(bids()));
    QVERIFY(ds.setIndexFieldNames(QStringLiteral("bidprice;bidamount")));
    QVERIFY(ds.locate(QStringLiteral("bidid"), 101));
    QVERIFY(ds.edit());
    // Raising bid 101 to 40.0 puts it above the highest price, 30.0 of bid 104, so after post the
    // row moves to the end of the index.
    QVERIFY(ds.field(QStringLiteral("bidprice")).setValue(40.0));
    QVERIFY(ds.post());
    QCOMPARE(shownIds(ds).last(), 101);
    QCOMPARE(ds.field(QStringLiteral("bidid")).asInteger(), 101);   // the cursor moved with it
    QCOMPARE(ds.recNo(), ds.recordCount() - 1);

    // The appended bid, priced 1.0 and so below every other bid, lands first, and the cursor
    // follows it to index 0. Its amount stays null.
    QVERIFY(ds.append());
    QVERIFY(ds.field(QStringLiteral("bidid")).setValue(107));
    QVERIFY(ds.field(QStringLiteral("bidprice")).setValue(1.0));
    QVERIFY(ds.post());
    QCOMPARE(shownIds(ds).first(), 107);
    QCOMPARE(ds.recNo(), 0);
}

void TestClientDataSet::locate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expected");   // usrid of the row found; 0 when not found

    // Options travel through the table as int flags and are turned back into LocateOptions in
    // locate().
    const int ci = ClientDataSet::CaseInsensitive;
    const int partial = ClientDataSet::PartialKey;
    QTest::newRow("exact") << QStringLiteral("usrName") << QVariant(QStringLiteral("de Vries")) << 0 << 3;
    QTest::newRow("case differs") << QStringLiteral("usrName") << QVariant(QStringLiteral("DE VRIES")) << 0 << 0;
    QTest::newRow("case ignored") << QStringLiteral("usrName") << QVariant(QStringLiteral("DE VRIES")) << ci << 3;
    QTest::newRow("prefix without partial") << QStringLiteral("usrName") << QVariant(QStringLiteral("Jan")) << 0 << 0;
    // Users 1 and 5 both start with the key, and the first in row order wins.
    QTest::newRow("prefix, first in order") << QStringLiteral("usrName") << QVariant(QStringLiteral("Jan")) << partial << 1;
    // The longer key matches only user 5.
    QTest::newRow("longer prefix") << QStringLiteral("usrName") << QVariant(QStringLiteral("Jansen-")) << partial << 5;
    QTest::newRow("prefix and case") << QStringLiteral("usrName") << QVariant(QStringLiteral("o'neil")) << (partial | ci) << 2;
    // PartialKey matches from the start of the text, so a key found only inside a name fails.
    QTest::newRow("prefix is not contains") << QStringLiteral("usrName") << QVariant(QStringLiteral("Vries")) << (partial | ci) << 0;
    QTest::newRow("field name in any case") << QStringLiteral("USRLOGINNAME") << QVariant(QStringLiteral("2001")) << 0 << 3;
    // Logins are String fields, so the key is compared as text with no numeric reading, and no
    // login equals it.
    QTest::newRow("login number exactly") << QStringLiteral("usrLoginName") << QVariant(QStringLiteral("0012")) << 0 << 0;
    QTest::newRow("integer") << QStringLiteral("usrid") << QVariant(4) << 0 << 4;
    // A text key for an Integer field is converted first: "4" finds user 4, while text that does
    // not convert finds nothing.
    QTest::newRow("integer given as text") << QStringLiteral("usrid") << QVariant(QStringLiteral("4")) << 0 << 4;
    QTest::newRow("integer absent") << QStringLiteral("usrid") << QVariant(9) << 0 << 0;
    QTest::newRow("boolean") << QStringLiteral("usrVervallen") << QVariant(true) << 0 << 3;
    // An invalid QVariant searches for a null value and finds user 4, whose name is null.
    QTest::newRow("null") << QStringLiteral("usrName") << QVariant() << 0 << 4;
    QTest::newRow("missing field") << QStringLiteral("usrnothing") << QVariant(1) << 0 << 0;
    QTest::newRow("text for an integer") << QStringLiteral("usrid") << QVariant(QStringLiteral("vier")) << 0 << 0;
}

void TestClientDataSet::locate()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, options);
    QFETCH(int, expected);

    ClientDataSet ds;
    QVERIFY(ds.open(users()));
    // Every case starts from index 1 (user 2), so a failed search can be checked to leave the
    // cursor in place.
    QVERIFY(ds.moveTo(1));
    const bool found = ds.locate(field, value, ClientDataSet::LocateOptions(options));
    QCOMPARE(found, expected != 0);
    if (found) {
        QCOMPARE(ds.field(QStringLiteral("usrid")).asInteger(), expected);
    } else {
        QVERIFY(!ds.lastError().isEmpty());
        QCOMPARE(ds.recNo(), 1);   // the cursor stays where it was
    }
}

void TestClientDataSet::changeLogOfInsertEditDelete()
{
    ClientDataSet ds;
    QVERIFY(ds.open(lots()));
    // Makes splid the key. The log reports it as the field index list {0}, and keyOf reads it from
    // each change.
    QVERIFY(ds.setKeyFields(QStringLiteral("splid")));

    // Edit lot 2, insert a new lot, delete lot 4, edit then delete lot 5, insert then delete.
    QVERIFY(ds.locate(QStringLiteral("splid"), 2));
    QVERIFY(ds.edit());
    QVERIFY(ds.field(QStringLiteral("splremark")).setValue(QStringLiteral("nieuw")));
    QVERIFY(ds.field(QStringLiteral("splTotalAmount")).setValue(10));
    // The edit touches the remark (field 7) and the amount (field 1); changedFields lists them in
    // field order as {1, 7}.
    QVERIFY(ds.post());

    QVERIFY(ds.append());
    QCOMPARE(ds.state(), ClientDataSet::State::Insert);
    QVERIFY(ds.field(QStringLiteral("splTotalAmount")).setValue(60));
    // Date text in dd-MM-yyyy is parsed into a day number. splid is left null.
    QVERIFY(ds.field(QStringLiteral("splSellDate")).setValue(QStringLiteral("17-03-2026")));
    QVERIFY(ds.post());
    QCOMPARE(ds.recordCount(), 6);
    // currentRowId identifies the new row in the log, since the row has no key value yet.
    const quint32 newRow = ds.currentRowId();

    QVERIFY(ds.locate(QStringLiteral("splid"), 4));
    QVERIFY(ds.remove());
    QCOMPARE(ds.field(QStringLiteral("splid")).asInteger(), 5);   // the next row takes its place

    QVERIFY(ds.edit());
    QVERIFY(ds.field(QStringLiteral("splStatus")).setValue(8));
    QVERIFY(ds.post());
    // Lot 5 is edited, posted and then removed. The log keeps a single Delete that carries the
    // loaded values, such as status 1.
    QVERIFY(ds.remove());

    QVERIFY(ds.insert());
    QVERIFY(ds.field(QStringLiteral("splid")).setValue(99));
    QVERIFY(ds.post());
    // A row inserted and removed before any apply leaves no entry. Four changes remain: the modify
    // of lot 2, the insert, and the deletes of lots 4 and 5.
    QVERIFY(ds.remove());

    QCOMPARE(ds.changeCount(), 4);
    const ChangeLog log = ds.changeLog();
    QCOMPARE(log.keyFields, QList<int>{0});
    QCOMPARE(log.changes.size(), 4);

    const RowChange &modify = log.changes[0];
    QCOMPARE(modify.kind, RowChange::Kind::Modify);
    QCOMPARE(modify.original.value(7), QVariant());                      // remark was null
    QCOMPARE(modify.current.value(7), QVariant(QStringLiteral("nieuw")));
    QCOMPARE(modify.original.value(1), QVariant(0));
    QCOMPARE(modify.current.value(1), QVariant(10));
    QCOMPARE(modify.changedFields, (QList<int>{1, 7}));
    // keyOf takes the key from the change's values, giving {2} for lot 2.
    QCOMPARE(log.keyOf(modify), QVariantList{2});

    const RowChange &inserted = log.changes[1];
    QCOMPARE(inserted.kind, RowChange::Kind::Insert);
    QCOMPARE(inserted.rowId, newRow);
    QVERIFY(inserted.original.isEmpty());
    QCOMPARE(inserted.current.value(0), QVariant());   // the key comes from the server
    QCOMPARE(inserted.current.value(1), QVariant(60));
    QCOMPARE(inserted.current.value(3), QVariant(day(17, 3, 2026)));

    QCOMPARE(log.changes[2].kind, RowChange::Kind::Delete);
    QCOMPARE(log.keyOf(log.changes[2]), QVariantList{4});
    // A row edited and then deleted is sent as the delete of the row the server knows.
    QCOMPARE(log.changes[3].kind, RowChange::Kind::Delete);
    QCOMPARE(log.changes[3].original.value(4), QVariant(1));
    QCOMPARE(log.keyOf(log.changes[3]), QVariantList{5});
}

void TestClientDataSet::cancelAndBadValues()
{
    ClientDataSet ds;
    QVERIFY(ds.open(lots()));
    QVERIFY(!ds.setValue(0, 5));   // not editing
    QVERIFY(ds.moveTo(0));
    QVERIFY(ds.edit());
    QVERIFY(ds.field(QStringLiteral("splremark")).setValue(QStringLiteral("anders")));
    QCOMPARE(ds.field(QStringLiteral("splremark")).asString(), QStringLiteral("anders"));   // the buffer
    ds.cancel();
    QCOMPARE(ds.field(QStringLiteral("splremark")).asString(), QStringLiteral("O'Brien's lot"));
    // cancel discards the buffer, so the row shows its loaded remark and nothing is logged.
    QVERIFY(!ds.hasChanges());

    // An insert cancelled before post adds no row, and the count stays at 5.
    QVERIFY(ds.insert());
    ds.cancel();
    QCOMPARE(ds.recordCount(), 5);
    QVERIFY(!ds.hasChanges());

    // Values the field cannot hold are refused and leave the buffer as it was.
    QVERIFY(ds.edit());
    // The remark field is 50 wide: 51 characters are refused with an error that mentions the
    // limit, while 50 fit.
    QVERIFY(!ds.field(QStringLiteral("splremark")).setValue(QString(51, u'x')));
    QVERIFY(ds.lastError().contains(QStringLiteral("50")));
    QVERIFY(ds.field(QStringLiteral("splremark")).setValue(QString(50, u'x')));
    QVERIFY(!ds.field(QStringLiteral("splTotalAmount")).setValue(QStringLiteral("12a")));
    // 1 << 40 is 1099511627776, beyond the 2147483647 an int can hold, so the Integer field
    // refuses it.
    QVERIFY(!ds.field(QStringLiteral("splTotalAmount")).setValue(qint64(1) << 40));
    // 30 February does not exist, and NaN is refused as a Float.
    QVERIFY(!ds.field(QStringLiteral("splSellDate")).setValue(QStringLiteral("30-02-2026")));
    QVERIFY(!ds.field(QStringLiteral("splsaleprice")).setValue(qQNaN()));
    // After these refusals, the amount still reads its loaded 100.
    QCOMPARE(ds.field(QStringLiteral("splTotalAmount")).asInteger(), 100);
    QVERIFY(ds.field(QStringLiteral("splSellDate")).setValue(QDate(2026, 4, 1)));
    QVERIFY(ds.post());
    QCOMPARE(ds.field(QStringLiteral("splSellDate")).asString(), QStringLiteral("01-04-2026"));
    // The posted change lists the date (field 3) and the remark (field 7). Refused writes add no
    // field.
    QCOMPARE(ds.changeLog().changes.first().changedFields, (QList<int>{3, 7}));

    // Posting an unchanged row logs nothing.
    QVERIFY(ds.moveTo(1));
    QVERIFY(ds.edit());
    QVERIFY(ds.post());
    // The later edit of lot 2 changed no value, so the count stays at 1.
    QCOMPARE(ds.changeCount(), 1);
}

// What an apply does with the dataset: a refused apply changes nothing, an accepted one hands
// the new keys back and merges the log.
void TestClientDataSet::applyOutcome()
{
    ClientDataSet ds;
    QVERIFY(ds.open(lots()));
    QVERIFY(ds.setKeyFields(QStringLiteral("splid")));
    // One insert with amount 75 and one edit of lot 1 make the two pending changes.
    QVERIFY(ds.append());
    QVERIFY(ds.field(QStringLiteral("splTotalAmount")).setValue(75));
    QVERIFY(ds.post());
    QVERIFY(ds.moveTo(0));
    QVERIFY(ds.edit());
    QVERIFY(ds.field(QStringLiteral("splStatus")).setValue(1));
    QVERIFY(ds.post());

    // Refused: the caller only read the log. Rows and log stay for another try.
    const ChangeLog sent = ds.changeLog();
    QCOMPARE(sent.changes.size(), 2);
    QCOMPARE(ds.changeLog().changes.size(), 2);
    // Taking the log twice gives the same content, so reading the log does not consume it.
    QCOMPARE(ds.changeLog().changes[1].current, sent.changes[1].current);
    QCOMPARE(ds.recordCount(), 6);
    QCOMPARE(ds.field(QStringLiteral("splStatus")).asInteger(), 1);

    // Accepted: the new key comes back, the log is merged, nothing is pending.
    const quint32 inserted = sent.changes[0].rowId;
    // Names and values must pair up, so one name with two values is refused.
    QVERIFY(!ds.setServerValues(inserted, {QStringLiteral("splid")}, {1, 2}));
    // A row id the dataset does not know is refused.
    QVERIFY(!ds.setServerValues(9999, {QStringLiteral("splid")}, {6}));
    // A name with no column is passed over while the other pairs are written, and the call still
    // succeeds.
    QVERIFY(ds.setServerValues(inserted, {QStringLiteral("splid"), QStringLiteral("Kweker"), QStringLiteral("cultivarname")},
                               {6, QStringLiteral("not a column here"), QStringLiteral("Narcis")}));
    // Merging makes the current values the new originals and empties the log.
    ds.mergeChangeLog();
    QVERIFY(!ds.hasChanges());
    // The server key 6 written by setServerValues is what locate now finds.
    QVERIFY(ds.locate(QStringLiteral("splid"), 6));
    QCOMPARE(ds.field(QStringLiteral("cultivarname")).asString(), QStringLiteral("Narcis"));
    QCOMPARE(ds.field(QStringLiteral("splTotalAmount")).asInteger(), 75);

    // The merged rows are plain server rows again: a new edit starts from their values.
    QVERIFY(ds.edit());
    QVERIFY(ds.field(QStringLiteral("splTotalAmount")).setValue(80));
    QVERIFY(ds.post());
    QCOMPARE(ds.changeLog().changes.first().kind, RowChange::Kind::Modify);
    QCOMPARE(ds.changeLog().changes.first().original.value(1), QVariant(75));
}

void TestClientDataSet::cancelUpdatesRestoresTheServerRows()
{
    ClientDataSet ds;
    QVERIFY(ds.open(lots()));
    QVERIFY(ds.moveTo(1));
    QVERIFY(ds.edit());
    QVERIFY(ds.field(QStringLiteral("splStatus")).setValue(5));
    QVERIFY(ds.post());
    QVERIFY(ds.moveTo(2));
    QVERIFY(ds.remove());
    QVERIFY(ds.append());
    QVERIFY(ds.field(QStringLiteral("splid")).setValue(77));
    QVERIFY(ds.post());

    // cancelUpdates undoes the edit of lot 2, brings back lot 3 and drops appended row 77 in one
    // step, leaving no pending change.
    ds.cancelUpdates();
    QVERIFY(!ds.hasChanges());
    QCOMPARE(shownIds(ds), (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY(ds.locate(QStringLiteral("splid"), 2));
    // Lot 2's status returns from 5 to its loaded 2.
    QCOMPARE(ds.field(QStringLiteral("splStatus")).asInteger(), 2);
}

void TestClientDataSet::postedRowLeavesTheFilter()
{
    ClientDataSet ds;
    QVERIFY(ds.open(lots()));
    // Only lot 4 matches: lots 2 and 3 have amount 0, and lots 1 and 5 have status 0 and 1.
    QVERIFY(ds.setFilter(QStringLiteral("splTotalAmount > 0 and splStatus = 2")));
    ds.setFiltered(true);
    QCOMPARE(shownIds(ds), QList<int>{4});
    QVERIFY(ds.edit());
    QVERIFY(ds.field(QStringLiteral("splStatus")).setValue(5));
    // Posting status 5 moves lot 4 out of the filter. No row is shown and the cursor sits at the
    // end, yet the edit stays logged.
    QVERIFY(ds.post());
    QCOMPARE(ds.recordCount(), 0);
    QVERIFY(ds.eof());
    QCOMPARE(ds.changeCount(), 1);
    // With filtering off, the row shows again with its posted value.
    ds.setFiltered(false);
    QVERIFY(ds.locate(QStringLiteral("splid"), 4));
    QCOMPARE(ds.field(QStringLiteral("splStatus")).asInteger(), 5);
}

void TestClientDataSet::pushedRows_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QVariantList>("pushed");       // a whole row, or a key alone for a removal
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<int>("current");               // usrid under the cursor afterwards

    // Builds a five-value user row with login 1000 + id, which matches the fixture's logins for
    // users 1 and 2.
    const auto user = [](int id, const QString &name, bool expired, bool active) {
        return QVariantList{id, name, QString::number(1000 + id), expired, active};
    };
    // The start filter shows users 1, 2 and 5, because user 3 is expired and user 4 inactive.
    const QString start = QStringLiteral("(usrVervallen = 0) and (usrActive = 1)");
    // The cursor starts on user 2 each time.
    QTest::newRow("replace in place") << QString() << user(2, QStringLiteral("O'Neil BV"), false, true)
                                      << QList<int>{1, 2, 3, 4, 5} << 2;
    QTest::newRow("insert at the end") << QString() << user(8, QStringLiteral("Bakker"), false, true)
                                       << QList<int>{1, 2, 3, 4, 5, 8} << 2;
    // A pushed key alone removes that row. Removing user 2, the current row, moves the cursor to
    // the next row, user 3. An unknown key changes nothing.
    QTest::newRow("remove another row") << QString() << QVariantList{1} << QList<int>{2, 3, 4, 5} << 2;
    QTest::newRow("remove the current row") << QString() << QVariantList{2} << QList<int>{1, 3, 4, 5} << 3;
    QTest::newRow("remove an unknown key") << QString() << QVariantList{42} << QList<int>{1, 2, 3, 4, 5} << 2;
    QTest::newRow("expired user leaves the start filter") << start << user(1, QStringLiteral("Jansen"), true, true)
                                                          << QList<int>{2, 5} << 2;
    // When user 2 expires it leaves the filter, and the cursor moves to the next shown row, user
    // 5.
    QTest::newRow("current user expires") << start << user(2, QStringLiteral("O'Neil"), true, true)
                                          << QList<int>{1, 5} << 5;
    // User 9 is stored but stays hidden. Reactivated user 4 appears at its load position, between
    // users 2 and 5.
    QTest::newRow("new user outside the filter stays hidden") << start << user(9, QStringLiteral("Oud"), true, false)
                                                              << QList<int>{1, 2, 5} << 2;
    QTest::newRow("reactivated user appears") << start << user(4, QStringLiteral("Terug"), false, true)
                                              << QList<int>{1, 2, 4, 5} << 2;
}

void TestClientDataSet::pushedRows()
{
    QFETCH(QString, filter);
    QFETCH(QVariantList, pushed);
    QFETCH(QList<int>, shown);
    QFETCH(int, current);

    ClientDataSet ds;
    QVERIFY(ds.open(users()));
    QVERIFY(ds.setKeyFields(QStringLiteral("usrid")));
    QVERIFY(ds.setFilter(filter));
    // setFilter is checked even with the empty text that the unfiltered cases pass.
    ds.setFiltered(!filter.isEmpty());
    QVERIFY(ds.locate(QStringLiteral("usrid"), 2));

    // A single value is a key alone for removeServerRow; a whole row goes to mergeServerRow.
    // lastError is printed on failure.
    if (pushed.size() == 1)
        QVERIFY2(ds.removeServerRow(pushed), qPrintable(ds.lastError()));
    else
        QVERIFY2(ds.mergeServerRow(pushed), qPrintable(ds.lastError()));
    QCOMPARE(shownIds(ds), shown);
    QCOMPARE(ds.field(QStringLiteral("usrid")).asInteger(), current);
    QVERIFY(!ds.hasChanges());   // pushed rows are the server's, not changes of this client
    // With filtering off, even a hidden pushed row can be found, and it must carry the pushed
    // name.
    if (pushed.size() > 1) {
        ds.setFiltered(false);
        QVERIFY(ds.locate(QStringLiteral("usrid"), pushed[0]));
        QCOMPARE(ds.field(QStringLiteral("usrName")).asString(), pushed[1].toString());
    }
}

void TestClientDataSet::pushedRowNeverOverwritesLocalChanges()
{
    ClientDataSet ds;
    QVERIFY(ds.open(users()));
    // Without key fields a pushed row cannot be matched and is refused. Once a key is set, a
    // two-value row and a two-value key are refused for their length.
    QVERIFY(!ds.mergeServerRow(users().rows[0]));   // no key: refused
    QVERIFY(ds.setKeyFields(QStringLiteral("usrid")));
    QVERIFY(!ds.mergeServerRow({1, 2}));
    QVERIFY(!ds.removeServerRow({1, 2}));

    QVERIFY(ds.moveTo(0));
    QVERIFY(ds.edit());
    QVERIFY(ds.field(QStringLiteral("usrName")).setValue(QStringLiteral("Jansen & Zn")));
    QVERIFY(ds.post());
    // User 1 has a posted local edit. The merge and the removal both report success yet leave the
    // row and the log alone, and the log's original keeps the loaded name.
    QVERIFY(ds.mergeServerRow({1, QStringLiteral("Jansen BV"), QStringLiteral("1001"), false, true}));
    QVERIFY(ds.removeServerRow({1}));
    QCOMPARE(ds.field(QStringLiteral("usrName")).asString(), QStringLiteral("Jansen & Zn"));
    QCOMPARE(ds.changeLog().changes.first().original.value(1), QVariant(QStringLiteral("Jansen")));
}

void TestClientDataSet::suspendedDisplayUpdates()
{
    ClientDataSet ds;
    QVERIFY(ds.open(users()));
    QVERIFY(ds.setKeyFields(QStringLiteral("usrid")));
    QSignalSpy resets(&ds, &ClientDataSet::reset);
    QSignalSpy inserted(&ds, &ClientDataSet::rowInserted);
    QSignalSpy changed(&ds, &ClientDataSet::rowChanged);
    QSignalSpy moved(&ds, &ClientDataSet::currentChanged);

    // Calls nest: two disables need two enables, and the first enable emits nothing.
    ds.disableControls();
    ds.disableControls();
    QVERIFY(ds.mergeServerRow({8, QStringLiteral("Bakker"), QStringLiteral("1008"), false, true}));
    QVERIFY(ds.setFilter(QStringLiteral("usrActive = 1")));
    ds.setFiltered(true);
    ds.last();
    ds.enableControls();
    QCOMPARE(resets.size() + inserted.size() + changed.size() + moved.size(), 0);
    ds.enableControls();
    // The outer enable reports the merge, the filter change and the move as one reset and one
    // currentChanged, with no per-row signals.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(inserted.size() + changed.size(), 0);
    QCOMPARE(moved.size(), 1);
    ds.enableControls();   // one too many does nothing
    QCOMPARE(resets.size(), 1);

    // Suspended without any change: nothing at all when resumed.
    ds.disableControls();
    ds.enableControls();
    QCOMPARE(resets.size(), 1);

    // Resumed, single changes are signalled one by one again.
    QVERIFY(ds.mergeServerRow({9, QStringLiteral("Visser"), QStringLiteral("1009"), false, true}));
    QCOMPARE(inserted.size(), 1);
    // The filter usrActive = 1 is still on and user 9 is active, so the new row is shown last.
    // rowInserted carries its index, recordCount - 1.
    QCOMPARE(inserted.first().first().toInt(), ds.recordCount() - 1);
}

void TestClientDataSet::storeStaysAlignedAfterRefusalsAndRewrites()
{
    ClientDataSet ds;
    QVERIFY(ds.open(users()));
    QVERIFY(ds.setKeyFields(QStringLiteral("usrid")));
    // A row refused at its last value leaves no half row behind.
    QVERIFY(!ds.appendRow({6, QStringLiteral("Half"), QStringLiteral("1006"), false, QStringLiteral("misschien")}));
    // Row 6 was refused on its Boolean value, so row 7 lands at index 5 with its own values.
    QVERIFY(ds.appendRow({7, QStringLiteral("Heel"), QStringLiteral("1007"), false, true}));
    QCOMPARE(shownIds(ds), (QList<int>{1, 2, 3, 4, 5, 7}));
    QCOMPARE(ds.valueAt(5, 1), QVariant(QStringLiteral("Heel")));

    // Rewriting texts over and over reclaims the old characters without mixing values up.
    for (int round = 0; round < 3000; ++round) {
        // Round r rewrites user 1 + r % 5, so each of users 1 to 5 is rewritten in 600 rounds.
        const int id = 1 + round % 5;
        QVERIFY(ds.mergeServerRow({id, QStringLiteral("Naam %1 ronde %2").arg(id).arg(round), QString::number(round), false, true}));
    }
    for (int row = 0; row < 5; ++row) {
        const int id = ds.valueAt(row, 0).toInt();
        // Since 2995 % 5 is 0, the last round for each user is 2995 + id - 1; for example, user 3
        // ends with round 2997.
        const int lastRound = 2995 + id - 1;
        QCOMPARE(ds.valueAt(row, 1), QVariant(QStringLiteral("Naam %1 ronde %2").arg(id).arg(lastRound)));
        QCOMPARE(ds.valueAt(row, 2), QVariant(QString::number(lastRound)));
    }
    QCOMPARE(ds.valueAt(5, 1), QVariant(QStringLiteral("Heel")));
    // rowBytes bounds the store: 3000 rewrites of two texts each must not push it past 64 KiB.
    QVERIFY(ds.rowBytes() < 64 * 1024);
}

// A screen reacting to a moved cursor may filter or reload the same dataset at once.
void TestClientDataSet::listenerMayChangeTheDataSet()
{
    ClientDataSet ds;
    QVERIFY(ds.open(users()));
    QVERIFY(ds.setKeyFields(QStringLiteral("usrid")));
    QVERIFY(ds.locate(QStringLiteral("usrid"), 2));
    QList<int> seen;
    // The lambda runs inside currentChanged and captures ds and seen by reference. Passing ds as
    // the context object ends the connection when the dataset is destroyed.
    connect(&ds, &ClientDataSet::currentChanged, &ds, [&](int row) {
        seen.append(ds.valueAt(row, 0).toInt());
        // The filter is set on the first call only. Every call re-enables filtering and merges
        // user 9, which replaces the row after the first call.
        if (seen.size() == 1)
            QVERIFY(ds.setFilter(QStringLiteral("usrActive = 1")));
        ds.setFiltered(true);
        QVERIFY(ds.mergeServerRow({9, QStringLiteral("Visser"), QStringLiteral("1009"), false, true}));
    });
    // Removing the current user 2 moves the cursor to user 3 and emits currentChanged, so the
    // filter and the merge run inside the removal.
    QVERIFY(ds.removeServerRow({2}));
    QCOMPARE(seen.first(), 3);
    // User 4 is inactive and hidden, user 9 appears last, and the cursor stays on user 3.
    QCOMPARE(shownIds(ds), (QList<int>{1, 3, 5, 9}));
    QCOMPARE(ds.field(QStringLiteral("usrid")).asInteger(), 3);
    // remove() deletes user 3 locally while the listener is still connected.
    QVERIFY(ds.remove());
    QCOMPARE(shownIds(ds), (QList<int>{1, 5, 9}));
}

// Creates a QCoreApplication with no GUI and runs every test slot. The moc include follows because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
