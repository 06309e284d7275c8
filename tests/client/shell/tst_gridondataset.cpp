// The grid on the client dataset's model: the way every list screen will use it.
#include "clientdataset.h"
#include "datagrid.h"
#include "datasetmodel.h"
#include "gridmodel.h"

#include <QLocale>
#include <QTest>

class TestGridOnDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The Dutch locale gives the "€ 2,25" formatting checked below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands)); }
    // Declaration order matters here: the grid and then the model are destroyed before the dataset
    // they read.
    void showsFilteredSortedRows();
};

void TestGridOnDataSet::showsFilteredSortedRows()
{
    ClientDataSet lots;
    // The field names are camel case, while the grid columns below use other letter cases; binding
    // ignores case.
    QVERIFY(lots.open({{QStringLiteral("splId"), FieldType::Integer}, {QStringLiteral("cultivarName"), FieldType::String, 50},
                       {QStringLiteral("splBoxes"), FieldType::Integer}, {QStringLiteral("splSalePrice"), FieldType::Float}}));
    QVERIFY(lots.appendRow({3, QStringLiteral("Tulp"), 12, 1.5}));
    QVERIFY(lots.appendRow({1, QStringLiteral("Narcis"), 40, 0.0}));
    QVERIFY(lots.appendRow({2, QStringLiteral("Krokus"), 8, 2.25}));
    DataSetModel model;
    // The model reads the dataset, so it shows the dataset's current rows and updates when they
    // change.
    model.setDataSet(&lots);

    TDataGrid grid;
    TGridColumn boxes{QStringLiteral("splboxes"), QStringLiteral("AANTAL")};
    // Sum of boxes: 12 + 40 + 8 = 60.
    boxes.footer = {TSummaryKind::Sum, QStringLiteral("0")};
    TGridColumn price{QStringLiteral("splsaleprice"), QStringLiteral("PRIJS")};
    price.displayFormat = QStringLiteral("\u20AC ,0.00;-\u20AC ,0.00");
    grid.setColumns({TGridColumn{QStringLiteral("SPLID"), QStringLiteral("PARTIJ")}, boxes, price});
    grid.setModel(&model);
    grid.sortByColumn(0, 1);
    // Every shown row is a data row here, since nothing is grouped.
    auto ids = [&] {
        QList<int> shown;
        for (const auto &row : grid.shownRows())
            shown << grid.gridModel()->value(row.sourceRow, 0).toInt();
        return shown;
    };
    QCOMPARE(ids(), (QList<int>{1, 2, 3}));
    // Source row 2 is Krokus, and its 2.25 takes the column's euro format.
    QCOMPARE(grid.gridModel()->displayText(2, 2), QStringLiteral("\u20AC 2,25"));
    QCOMPARE(grid.footerText(1), QStringLiteral("60"));

    // The dataset's client-side filter decides the rows; the grid follows.
    QVERIFY(lots.setFilter(QStringLiteral("splBoxes < 20")));
    lots.setFiltered(true);
    QCOMPARE(ids(), (QList<int>{2, 3}));
    QCOMPARE(grid.footerText(1), QStringLiteral("20"));

    // A pushed row arrives through the model.
    QVERIFY(lots.appendRow({0, QStringLiteral("Iris"), 5, 0.75}));
    QCOMPARE(ids(), (QList<int>{0, 2, 3}));
}

QTEST_MAIN(TestGridOnDataSet)
#include "tst_gridondataset.moc"
