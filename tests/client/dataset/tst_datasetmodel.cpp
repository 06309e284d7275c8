/*
 * Tests DataSetModel, a Qt item model that shows a ClientDataSet's rows and fields. A
 * QAbstractItemModelTester watches the model in each test, so any inconsistent change fails the
 * test. The tests cover header and value roles, and a model that empties when its dataset is
 * deleted or closed. They also check that filtering, sort order, edits and server-pushed rows
 * arrive as row moves, inserts and removes rather than resets, so selections survive.
 * disableControls holds the model unchanged until enableControls, which ends the pause with one
 * reset.
 */
#include "datasetfixtures.h"
#include "datasetmodel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

using namespace Fixtures;

class TestDataSetModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void columnsAndValues();
    void followsFilterAndIndex();
    void selectionSurvivesPushedRows();
    void suspendedUpdatesHoldTheModel();
};

void TestDataSetModel::columnsAndValues()
{
    ClientDataSet ds;
    DataSetModel model;
    // The tester is attached before setDataSet, so it checks every change that follows.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSet(&ds);
    // An attached but unopened dataset gives no columns.
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(ds.open(lots()));
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 9);
    QCOMPARE(model.headerData(1, Qt::Horizontal, DataSetModel::FieldNameRole).toString(), QStringLiteral("splTotalAmount"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("splTotalAmount"));

    // The display role gives typed values: an integer, a bool, a string and a double.
    QCOMPARE(model.data(model.index(0, 1)), QVariant(100));
    QCOMPARE(model.data(model.index(0, 2), Qt::EditRole), QVariant(false));
    QCOMPARE(model.data(model.index(0, 6)), QVariant(QStringLiteral("Tulipa Praestans")));
    QCOMPARE(model.data(model.index(0, 8)), QVariant(12.5));
    // The date column displays as a QDateTime, while RawValueRole returns the fixture's own value
    // built by day().
    QCOMPARE(model.data(model.index(3, 3)), QVariant(QDateTime(QDate(2026, 3, 16), QTime(10, 30))));
    QCOMPARE(model.data(model.index(3, 3), DataSetModel::RawValueRole), QVariant(day(16, 3, 2026, 10, 30)));
    // A null field gives an invalid QVariant.
    QVERIFY(!model.data(model.index(1, 7)).isValid());   // null
    QVERIFY(!model.data(model.index(0, 1), Qt::BackgroundRole).isValid());

    // A dataset that goes away leaves an empty model, not a dangling one.
    auto *owned = new ClientDataSet;
    QVERIFY(owned->open(users()));
    model.setDataSet(owned);
    QCOMPARE(model.rowCount(), 5);
    delete owned;
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.data(model.index(0, 0)).isValid());
}

void TestDataSetModel::followsFilterAndIndex()
{
    ClientDataSet ds;
    QVERIFY(ds.open(bids()));
    DataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSet(&ds);
    QVERIFY(ds.setFilter(QStringLiteral("bidsupplyid = 12")));
    ds.setFiltered(true);
    // Index fields are separated by a semicolon: rows sort by bidprice, then by bidamount.
    QVERIFY(ds.setIndexFieldNames(QStringLiteral("bidprice;bidamount")));
    QCOMPARE(model.rowCount(), 5);
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.data(model.index(row, 0)).toInt());
    QCOMPARE(ids, (QList<int>{101, 105, 103, 106, 102}));

    // An edit that moves a row is one move, not a reset.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QVERIFY(ds.locate(QStringLiteral("bidid"), 102));
    QVERIFY(ds.edit());
    // A price of 1.0 sorts bid 102 to the top, as checked below.
    QVERIFY(ds.field(QStringLiteral("bidprice")).setValue(1.0));
    QVERIFY(ds.post());
    QCOMPARE(resets.size(), 0);
    // The edit is reported as exactly one rowsMoved and no modelReset.
    QCOMPARE(moves.size(), 1);
    QCOMPARE(model.data(model.index(0, 0)).toInt(), 102);

    // remove deletes the current row, which is still bid 102 after post, leaving four rows.
    QVERIFY(ds.remove());
    QCOMPARE(model.rowCount(), 4);
    // close empties the model of both rows and columns.
    ds.close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
}

void TestDataSetModel::selectionSurvivesPushedRows()
{
    ClientDataSet ds;
    QVERIFY(ds.open(users()));
    // With usrid as key, a pushed row with an existing id replaces that row instead of adding one.
    QVERIFY(ds.setKeyFields(QStringLiteral("usrid")));
    // Rows sort by login name as text.
    QVERIFY(ds.setIndexFieldNames(QStringLiteral("usrLoginName")));
    DataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSet(&ds);
    QItemSelectionModel selection(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    auto selectedIds = [&] {
        QList<int> ids;
        for (const QModelIndex &index : selection.selectedRows())
            ids.append(model.data(index.siblingAtColumn(0)).toInt());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // locate moves the dataset cursor, and recNo is then the model row, so the model's row order
    // follows the dataset's.
    auto select = [&](int id) {
        QVERIFY(ds.locate(QStringLiteral("usrid"), id));
        selection.select(model.index(ds.recNo(), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    select(2);
    select(3);
    QCOMPARE(selectedIds(), (QList<int>{2, 3}));
    // The current index is set to the cursor's row, which is user 3 after the last select.
    selection.setCurrentIndex(model.index(ds.rowOfId(ds.currentRowId()), 0), QItemSelectionModel::NoUpdate);

    // A new row sorted in before the selection, a replaced row moving past it, a removed row.
    QVERIFY(ds.mergeServerRow({7, QStringLiteral("Aalders"), QStringLiteral("0999"), false, true}));
    // The new login 2500 moves row 2 to a new place in the order.
    QVERIFY(ds.mergeServerRow({2, QStringLiteral("O'Neil BV"), QStringLiteral("2500"), false, true}));
    QVERIFY(ds.mergeServerRow({3, QStringLiteral("de Vries & Co"), QStringLiteral("2001"), true, true}));
    // Removing user 1 shifts the rows that follow it.
    QVERIFY(ds.removeServerRow({1}));
    // With no reset, the selection and the current index survive the inserts, moves and removes as
    // persistent indexes.
    QCOMPARE(resets.size(), 0);
    QCOMPARE(selectedIds(), (QList<int>{2, 3}));
    QCOMPARE(model.data(selection.currentIndex().siblingAtColumn(0)).toInt(), 3);
    QCOMPARE(model.data(selection.currentIndex().siblingAtColumn(1)).toString(), QStringLiteral("de Vries & Co"));
    // The dataset cursor stays on user 3 through the same changes.
    QCOMPARE(ds.field(QStringLiteral("usrid")).asInteger(), 3);   // the dataset's cursor too

    // Removing a selected row drops only that row from the selection.
    QVERIFY(ds.removeServerRow({2}));
    QCOMPARE(selectedIds(), QList<int>{3});
}

void TestDataSetModel::suspendedUpdatesHoldTheModel()
{
    ClientDataSet ds;
    QVERIFY(ds.open(users()));
    QVERIFY(ds.setKeyFields(QStringLiteral("usrid")));
    DataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSet(&ds);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

    // The reload pattern: suspend, close, open with new rows, resume.
    ds.disableControls();
    ds.close();
    // The model still reports the five old rows, and their data reads as invalid.
    QCOMPARE(model.rowCount(), 5);
    QVERIFY(!model.data(model.index(0, 0)).isValid());   // stale rows read as empty, never crash
    QVERIFY(ds.open(users()));
    QVERIFY(ds.mergeServerRow({8, QStringLiteral("Bakker"), QStringLiteral("1008"), false, true}));
    QCOMPARE(model.rowCount(), 5);
    // The merged row produces no insert signal while updates are held.
    QCOMPARE(resets.size() + inserts.size(), 0);
    ds.enableControls();
    // enableControls emits one reset, after which the model shows six rows with Bakker in the last
    // row.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.data(model.index(5, 1)).toString(), QStringLiteral("Bakker"));
}

// The tests run as a console application without a GUI.
QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
