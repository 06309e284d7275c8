/*
 * Tests the auction storage layer in three parts. The first checks the static Schema definitions:
 * key and column widths, column counts, and which tables count as master data. The second opens
 * and migrates the same SQLite file twice and expects schema version 2 and an empty supply table
 * both times. The third sends rows through insertRow and expects each one to be accepted or
 * refused by table name, column name, value type, width and range. m_dir lives as long as the test
 * object, so the database files stay on disk from one data row to the next.
 */
#include "schema.h"
#include "storage.h"

#include <QCborMap>
#include <QTemporaryDir>
#include <QtTest>

class TestStorage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void schemaCarriesTheRecordTypes();
    void migrateIsIdempotent();
    void insertChecksNamesTypesAndWidths_data();
    void insertChecksNamesTypesAndWidths();

private:
    QTemporaryDir m_dir;
};

void TestStorage::schemaCarriesTheRecordTypes()
{
    // The table is asked for in capitals here and in mixed case elsewhere, so the lookup is
    // expected to ignore case.
    const TableDef *supply = Schema::table(QStringLiteral("TBLSUPPLY"));
    QVERIFY(supply);
    QCOMPARE(supply->key, QStringLiteral("splid"));
    QCOMPARE(supply->column(QStringLiteral("splquality"))->width, 64);
    QCOMPARE(supply->column(QStringLiteral("splremark"))->width, 50);
    QCOMPARE(Schema::table(QStringLiteral("tblUsers"))->columns.size(), 66);   // the 64 of the record and the two of the details procedure
    // The user record's table is expected to hold no column by this name.
    QVERIFY(!Schema::table(QStringLiteral("tblUsers"))->column(QStringLiteral("auahash")));
    QCOMPARE(Schema::table(QStringLiteral("tblBids"))->columns.size(), 21);
    QVERIFY(Schema::isMasterData(QStringLiteral("tblCultivars")));
    QVERIFY(!Schema::isMasterData(QStringLiteral("tblUserAuth")));
}

void TestStorage::migrateIsIdempotent()
{
    const QString file = m_dir.filePath(QStringLiteral("m.db"));
    // The second run opens a file the first run already migrated, so migrate must accept an
    // up-to-date database without failing or adding rows.
    for (int run = 0; run < 2; ++run) {
        // A fresh Storage on each run means the second run sees only what was written to disk.
        Storage storage{SqlDialect(SqlDialect::Kind::SQLite)};
        QString error;
        // open must come before migrate; the && skips migrate when open fails, and error carries
        // the message QVERIFY2 prints.
        QVERIFY2(storage.open(file, &error) && storage.migrate(&error), qPrintable(error));
        QCOMPARE(storage.schemaVersion(), 2);
        QCOMPARE(storage.countRows(QStringLiteral("tblSupply"), &error), 0);
    }
}

void TestStorage::insertChecksNamesTypesAndWidths_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QCborMap>("row");
    QTest::addColumn<bool>("accepted");
    // Builds a QCborMap from name and value pairs so each data row can state its columns inline.
    auto row = [](std::initializer_list<std::pair<QString, QCborValue>> values) {
        QCborMap map;
        for (const auto &[k, v] : values)
            map.insert(k, v);
        return map;
    };
    // Twenty characters is accepted and twenty-one is refused on the next row, which pins the
    // column width at exactly 20.
    QTest::newRow("fits") << "tblSex" << row({{QStringLiteral("sexdescription"), QString(20, QLatin1Char('T'))}}) << true;
    QTest::newRow("one too wide") << "tblSex" << row({{QStringLiteral("sexdescription"), QString(21, QLatin1Char('T'))}}) << false;
    // The column name is given in capitals, so column lookup is expected to ignore case.
    QTest::newRow("column case ignored") << "tblSex" << row({{QStringLiteral("SEXUDB"), 3}}) << true;
    // A name that carries extra SQL text matches no column, so the whole row is refused.
    QTest::newRow("unknown column") << "tblSex" << row({{QStringLiteral("sexdescription; DROP TABLE tblSex"), 1}}) << false;
    QTest::newRow("unknown table") << "tblNope" << row({{QStringLiteral("x"), 1}}) << false;
    // Text that looks like a number is not converted; an integer column takes only an integer
    // value.
    QTest::newRow("text for an integer") << "tblSex" << row({{QStringLiteral("sexudb"), QStringLiteral("3")}}) << false;
    // 1 shifted left by 40 is 1099511627776, which is beyond the 32-bit range, so the column's
    // range is narrower than qint64.
    QTest::newRow("integer out of range") << "tblSex" << row({{QStringLiteral("sexudb"), qint64(1) << 40}}) << false;
    // A fractional number is accepted for a date column.
    QTest::newRow("day number for a date") << "tblSaleDates" << row({{QStringLiteral("slddate"), 46371.5}}) << true;
    // A row with no columns is refused.
    QTest::newRow("empty row") << "tblSex" << QCborMap() << false;
}

void TestStorage::insertChecksNamesTypesAndWidths()
{
    QFETCH(QString, table);
    QFETCH(QCborMap, row);
    QFETCH(bool, accepted);
    Storage storage{SqlDialect(SqlDialect::Kind::SQLite)};
    QString error;
    // Every data row reuses i.db, so accepted rows pile up; only each insert's own result is
    // checked.
    QVERIFY(storage.open(m_dir.filePath(QStringLiteral("i.db")), &error) && storage.migrate(&error));
    const auto key = storage.insertRow(table, row, &error);
    QCOMPARE(key.has_value(), accepted);
    // The error text must stay empty on success and be set on refusal, so callers can rely on
    // either the key or the text.
    QCOMPARE(error.isEmpty(), accepted);
}

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
