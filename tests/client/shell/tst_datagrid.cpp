/*
 * Checks the data grid widget against the shared lot fixture. It covers value formatting, binding
 * columns by field name, sorting, grouping with summary rows, footers, colour rules, selection,
 * incremental search, live source changes, fitting columns to the width and the group panel's drag
 * and drop. Most tests build a fresh grid through make(), drive it through its own calls or
 * through its tree view and header, then read back shownRows, shownColumns, footerText or the grid
 * model's display text. Expected strings depend on the Dutch default locale set in initTestCase,
 * and each test deletes its grid at the end.
 */
#include "datagrid.h"
#include "displayformat.h"
#include "gridfixture.h"
#include "gridmodel.h"

#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

class TestDataGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void displayFormats_data();
    void displayFormats();
    void columnsBindByFieldName();
    void sorting();
    void groupingWithSummaries();
    void footers();
    void colorRulesPaintInOrder();
    void selectionCountsDataRowsOnly();
    void incrementalSearch();
    void emptyListAndLiveSource();
    void columnsFitTheWidth();
    void groupPanelTakesAndReleasesColumns();

private:
    // Returned by make() so tests can unpack it with structured bindings: model is the source the
    // tests edit, grid is the widget under test.
    struct Fixture {
        QStandardItemModel *model;
        TDataGrid *grid;
    };
    Fixture make();
    // Lot ids of the shown data rows in shown order, so a grouped and an ungrouped list compare
    // the same way.
    QList<int> shownIds(const TDataGrid &grid);
};

void TestDataGrid::initTestCase()
{
    // Gives a comma decimal separator and a dot thousands separator, which every expected number
    // below relies on (1234.5 becomes "€ 1.234,50").
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
}

// Columns are set before the model is attached; the caller owns the returned grid and must delete
// it.
TestDataGrid::Fixture TestDataGrid::make()
{
    auto *grid = new TDataGrid;
    auto *model = MakeLotModel(grid);
    grid->setColumns(LotColumns());
    grid->setModel(model);
    return {model, grid};
}

QList<int> TestDataGrid::shownIds(const TDataGrid &grid)
{
    QList<int> ids;
    for (const TDataGrid::ShownRow &row : grid.shownRows()) {
        // Group header rows carry a negative sourceRow and are skipped.
        if (row.sourceRow >= 0)
            ids.append(grid.gridModel()->value(row.sourceRow, 0).toInt());
    }
    return ids;
}

void TestDataGrid::displayFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // The part before ';' formats positive values and the part after it formats negative ones;
    // with a single part, a negative value gets a leading minus, as the third row shows.
    const QString euro = QStringLiteral("\u20AC ,0.00;-\u20AC ,0.00");
    QTest::newRow("currency") << QVariant(1234.5) << euro << QStringLiteral("\u20AC 1.234,50");
    QTest::newRow("currency negative") << QVariant(-5.0) << euro << QStringLiteral("-\u20AC 5,00");
    QTest::newRow("currency one section negative") << QVariant(-5.0) << QStringLiteral("\u20AC ,0.00")
                                                   << QStringLiteral("-\u20AC 5,00");
    // A printf width pads 7,50 to five characters with a leading space, and a wider value (123,46)
    // is not cut; the decimal mark still follows the locale.
    QTest::newRow("printf leading space") << QVariant(7.5) << QStringLiteral("%5.2f") << QStringLiteral(" 7,50");
    QTest::newRow("printf wide") << QVariant(123.456) << QStringLiteral("%5.2f") << QStringLiteral("123,46");
    // Literal text around the digit placeholder is kept; the footer formats below use this.
    QTest::newRow("count literal") << QVariant(3) << QStringLiteral("Aantal = 0") << QStringLiteral("Aantal = 3");
    QTest::newRow("average literal") << QVariant(2.0 / 3) << QStringLiteral("GEMIDDELD = 0.00")
                                     << QStringLiteral("GEMIDDELD = 0,67");
    // "0" rounds 41.6 up to 42, and "0.##" drops trailing zeros, so 2.5 shows as "2,5".
    QTest::newRow("whole") << QVariant(41.6) << QStringLiteral("0") << QStringLiteral("42");
    QTest::newRow("optional decimals") << QVariant(2.5) << QStringLiteral("0.##") << QStringLiteral("2,5");
    // "mm" here is the month and "nn" the minutes; an empty format falls back to dd-mm-yyyy.
    QTest::newRow("date") << QVariant(QDate(2026, 3, 7)) << QStringLiteral("dd-mm-yyyy") << QStringLiteral("07-03-2026");
    QTest::newRow("date default") << QVariant(QDate(2026, 3, 7)) << QString() << QStringLiteral("07-03-2026");
    QTest::newRow("time minutes") << QVariant(QDateTime(QDate(2026, 3, 7), QTime(9, 5))) << QStringLiteral("hh:nn")
                                  << QStringLiteral("09:05");
    // A null value gives empty text whatever the format, and text under a number format passes
    // through unchanged.
    QTest::newRow("null") << QVariant() << euro << QString();
    QTest::newRow("text under number format") << QVariant(QStringLiteral("n.v.t.")) << QStringLiteral("0")
                                              << QStringLiteral("n.v.t.");
}

void TestDataGrid::displayFormats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // The formatter is static and needs no grid.
    QCOMPARE(DisplayFormat::format(value, format), expected);
}

void TestDataGrid::columnsBindByFieldName()
{
    auto [model, grid] = make();
    // Field names match without regard to case; an unknown field stays empty.
    QList<TGridColumn> columns = LotColumns();
    // An upper-case field name still binds, and the appended unknown field gives empty text.
    columns[0].field = QStringLiteral("SPLID");
    columns.append(TGridColumn{QStringLiteral("nosuchfield"), QStringLiteral("X")});
    grid->setColumns(columns);
    QCOMPARE(grid->gridModel()->displayText(0, 0), QStringLiteral("104"));
    // displayText takes the declared column index, so column 4 applies that column's euro format
    // to source row 1.
    QCOMPARE(grid->gridModel()->displayText(1, 4), QStringLiteral("\u20AC 125,50"));
    QCOMPARE(grid->gridModel()->displayText(0, 7), QString());
    // Hidden columns are not shown; the others in declared order.
    QCOMPARE(grid->shownColumns(), (QList<int>{0, 1, 2, 3, 4, 6, 7}));
    QCOMPARE(grid->gridModel()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("splauction"));
    delete grid;
}

void TestDataGrid::sorting()
{
    auto [model, grid] = make();
    // With no sort key the rows appear in source model order.
    QCOMPARE(shownIds(*grid), (QList<int>{104, 101, 103, 102, 105}));   // dataset order
    // The second argument is the direction: 1 ascending, 2 descending, 0 unsorted, as the
    // columnSortOrder checks below show.
    grid->sortByColumn(0, 1);
    QCOMPARE(shownIds(*grid), (QList<int>{101, 102, 103, 104, 105}));
    // Text sorts without regard to case.
    grid->sortByColumn(1, 1);
    QCOMPARE(shownIds(*grid), (QList<int>{102, 105, 101, 103, 104}));
    // A header click toggles the direction.
    grid->view()->header()->sectionClicked(3);
    QCOMPARE(shownIds(*grid), (QList<int>{101, 102, 104, 105, 103}));
    grid->view()->header()->sectionClicked(3);
    QCOMPARE(shownIds(*grid), (QList<int>{103, 105, 104, 102, 101}));
    QCOMPARE(grid->columnSortOrder(3), 2);
    // A header click replaces the earlier sort key, so column 1 is no longer sorted.
    QCOMPARE(grid->columnSortOrder(1), 0);
    // Two keys: date, then price descending; equal keys keep the dataset order.
    grid->sortByColumn(6, 1);
    // sortByColumn resets the keys to one, while setColumnSortOrder adds a second key after it.
    grid->setColumnSortOrder(4, 2);
    QCOMPARE(shownIds(*grid), (QList<int>{104, 102, 103, 101, 105}));
    delete grid;
}

void TestDataGrid::groupingWithSummaries()
{
    auto [model, grid] = make();
    grid->sortByColumn(0, 1);
    // Level 0 makes column 2 the outermost group. Group rows are ordered by value, and rows inside
    // a group keep the id sort. The number in parentheses is the group's sum of column 3 boxes: 8
    // + 25 + 42 = 75, matching footerText(3).
    grid->setColumnGroupIndex(2, 0);
    const QList<TDataGrid::ShownRow> rows = grid->shownRows();
    QStringList texts;
    for (const auto &row : rows)
        texts << (row.sourceRow < 0 ? row.groupText : QString::number(grid->gridModel()->value(row.sourceRow, 0).toInt()));
    QCOMPARE(texts, (QStringList{QStringLiteral("GROEP : KROKUS (8)"), QStringLiteral("102"),
                                 QStringLiteral("GROEP : NARCIS (25)"), QStringLiteral("101"), QStringLiteral("105"),
                                 QStringLiteral("GROEP : TULP (42)"), QStringLiteral("103"), QStringLiteral("104")}));
    // Data rows under one group level have level 1.
    QCOMPARE(rows[1].level, 1);
    // The grouped column leaves the view while grouped.
    QVERIFY(!grid->shownColumns().contains(2));
    // Two levels: group, then sale date.
    grid->setColumnGroupIndex(6, 1);
    QCOMPARE(grid->gridModel()->groupedColumns(), (QList<int>{2, 6}));
    // The second level nests under KROKUS; the date group holds the same single lot, hence (8).
    QCOMPARE(grid->shownRows()[1].groupText, QStringLiteral("DATUM : 14-12-2026 (8)"));
    // Collapsed groups hide their rows from what is shown.
    grid->view()->collapse(grid->gridModel()->index(0, 0));
    QCOMPARE(grid->shownRows()[1].groupText, QStringLiteral("GROEP : NARCIS (25)"));
    // A changed row re-reads the list; the closed group stays closed, its summary follows.
    model->item(3, 3)->setData(9, Qt::EditRole);
    QTRY_COMPARE(grid->shownRows()[0].groupText, QStringLiteral("GROEP : KROKUS (9)"));
    QCOMPARE(grid->shownRows()[1].groupText, QStringLiteral("GROEP : NARCIS (25)"));
    // Ungrouping restores the flat sorted list and the column.
    grid->setColumnGroupIndex(2, -1);
    grid->setColumnGroupIndex(6, -1);
    QCOMPARE(shownIds(*grid), (QList<int>{101, 102, 103, 104, 105}));
    QVERIFY(grid->shownColumns().contains(2));
    delete grid;
}

void TestDataGrid::footers()
{
    auto [model, grid] = make();
    // Column 0 counts rows, column 3 sums with format "0", and column 4 averages prices (292,00 ×
    // 5 lots). Column 1 has no footer and gives empty text.
    QCOMPARE(grid->footerText(0), QStringLiteral("Aantal = 5"));
    QCOMPARE(grid->footerText(3), QStringLiteral("75"));
    QCOMPARE(grid->footerText(4), QStringLiteral("GEMIDDELD = 292,00"));
    QCOMPARE(grid->footerText(1), QString());
    // Summaries follow the data.
    model->removeRow(2);
    QCOMPARE(grid->footerText(0), QStringLiteral("Aantal = 4"));
    QCOMPARE(grid->footerText(3), QStringLiteral("45"));
    // A null value is not counted and not averaged.
    model->item(0, 4)->setData(QVariant(), Qt::EditRole);
    QTRY_COMPARE(grid->footerText(4), QStringLiteral("GEMIDDELD = 75,16"));
    delete grid;
}

void TestDataGrid::colorRulesPaintInOrder()
{
    auto [model, grid] = make();
    const QColor auctionPrice(254, 224, 18);
    const QColor remainder(108, 108, 255);
    // With alternating rows on, a cell with no rule gets a base colour chosen by the odd-row flag.
    grid->setAlternatingRows(true);
    // Row rule: auction lots with a price; then a cell rule that paints over it.
    grid->addColorRule([&](const TGridRecord &record, const QString &, bool selected, TCellStyle &style) {
        if (record.value(QStringLiteral("SPLAUCTION")).toInt() == 1 && record.value(QStringLiteral("splsaleprice")).toDouble() > 0) {
            style.background = selected ? auctionPrice.darker(120) : auctionPrice;
            style.text = Qt::black;
        }
    });
    grid->addColorRule([&](const TGridRecord &record, const QString &field, bool, TCellStyle &style) {
        // field is compared exactly, so this rule matches only when the column's field name is the
        // lower-case string.
        if (field == QStringLiteral("splboxes") && record.value(field).toInt() > 10) {
            style.background = remainder;
            style.text = Qt::white;
            style.bold = true;
        }
    });
    // Row 4 (lot 105): auction with price, 20 boxes.
    QCOMPARE(grid->cellStyle(4, 1, false, false).background, auctionPrice);
    QCOMPARE(grid->cellStyle(4, 1, true, false).background, auctionPrice.darker(120));
    // Column 3 is the boxes column, where the second rule paints over the first.
    const TCellStyle boxes = grid->cellStyle(4, 3, false, false);
    QCOMPARE(boxes.background, remainder);
    QCOMPARE(boxes.text, QColor(Qt::white));
    QVERIFY(boxes.bold);
    // Row 1 (lot 101): no rule applies, alternating colours remain.
    QCOMPARE(grid->cellStyle(1, 1, false, true).background, QColor(0xE6, 0xE6, 0xE6));
    QCOMPARE(grid->cellStyle(1, 1, false, false).background, QColor(Qt::white));
    QVERIFY(!grid->cellStyle(1, 1, true, true).background.isValid());
    // Painting the grid with these rules must not fail.
    grid->resize(800, 300);
    // grab() paints the whole widget, so the rules run through the real paint path too.
    QVERIFY(!grid->grab().isNull());
    delete grid;
}

void TestDataGrid::selectionCountsDataRowsOnly()
{
    auto [model, grid] = make();
    grid->setMultiSelect(true);
    // Grouping adds header rows that selectAll also selects; selectedSourceRows must still return
    // only the five data rows.
    grid->setColumnGroupIndex(2, 0);
    grid->view()->selectAll();
    QList<int> rows = grid->selectedSourceRows();
    // The order of the returned rows is not relied on, so they are sorted before comparing.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, (QList<int>{0, 1, 2, 3, 4}));
    // True means the source row was found among the shown rows and focused.
    QVERIFY(grid->setFocusedSourceRow(3));
    QCOMPARE(grid->focusedSourceRow(), 3);
    delete grid;
}

void TestDataGrid::incrementalSearch()
{
    auto [model, grid] = make();
    // Sorting by id makes the shown order 101..105, and the search picks the first match in that
    // order.
    grid->sortByColumn(0, 1);
    grid->setIncrementalSearchField(QStringLiteral("cultivarname"));
    // The widget must be shown and the view focused for the key events to reach the search.
    grid->show();
    grid->view()->setFocus();
    // "na" is a case-insensitive prefix match; source row 1 is lot 101.
    QTest::keyClicks(grid->view(), QStringLiteral("na"));
    QCOMPARE(grid->focusedSourceRow(), 1);   // Narcis Tete a Tete, first in shown order
    // Typed keys build up a buffer, so the search text is now "narcis c".
    QTest::keyClicks(grid->view(), QStringLiteral("rcis c"));
    QCOMPARE(grid->focusedSourceRow(), 4);   // Narcis Carlton
    QTest::keyClicks(grid->view(), QStringLiteral("x"));   // no match: stays
    QCOMPARE(grid->focusedSourceRow(), 4);
    // After a navigation key the buffer is emptied, so "TULIPA AN" starts a new search that finds
    // source row 2 (lot 103).
    QTest::keyClick(grid->view(), Qt::Key_Down);   // navigation ends the search
    QTest::keyClicks(grid->view(), QStringLiteral("TULIPA AN"));
    QCOMPARE(grid->focusedSourceRow(), 2);
    delete grid;
}

void TestDataGrid::emptyListAndLiveSource()
{
    auto [model, grid] = make();
    grid->setEmptyText(QStringLiteral("Geen partij informatie weer te geven"));
    // Source row 2 is lot 103.
    grid->setFocusedSourceRow(2);
    // A broadcast-like change keeps the focused row.
    // A burst of changed values is one rebuild, after which the order follows the values.
    grid->sortByColumn(3, 1);
    QSignalSpy rebuilds(grid->gridModel(), &TGridModel::rebuilt);
    // Ten edits in a row: the display text follows each edit at once, but the list is rebuilt
    // once, later, from the event loop.
    for (int boxes = 90; boxes <= 99; ++boxes)
        model->item(0, 3)->setData(boxes, Qt::EditRole);
    QCOMPARE(grid->gridModel()->displayText(0, 3), QStringLiteral("99"));   // shown at once
    QTRY_COMPARE(rebuilds.count(), 1);
    // Row 0 is lot 104, and at 99 boxes it sorts last.
    QCOMPARE(shownIds(*grid).last(), 104);
    QCOMPARE(grid->focusedSourceRow(), 2);
    // Lot 104 had 12 boxes (75 − 30 − 20 − 8 − 5 = 12), so the new total is 63 + 99 = 162.
    QCOMPARE(grid->footerText(3), QStringLiteral("162"));
    // With a key field the focus follows the lot when rows before it go.
    grid->setKeyField(QStringLiteral("splid"));
    model->removeRow(0);
    QCOMPARE(grid->focusedSourceRow(), 1);
    QCOMPARE(grid->gridModel()->value(1, 0).toInt(), 103);
    // An empty source still counts (0), gives no average, and clears the focus to −1.
    model->removeRows(0, model->rowCount());
    QCOMPARE(grid->shownRows().size(), 0);
    QCOMPARE(grid->footerText(0), QStringLiteral("Aantal = 0"));
    QCOMPARE(grid->footerText(4), QString());   // no average of nothing
    QCOMPARE(grid->focusedSourceRow(), -1);
    grid->resize(600, 200);
    QVERIFY(!grid->grab().isNull());
    // The dataset going away leaves an empty grid.
    model->appendRow(new QStandardItem(QStringLiteral("1")));
    // The grid must cope with its model being destroyed and show no rows afterwards.
    delete model;
    QCOMPARE(grid->shownRows().size(), 0);
    QVERIFY(!grid->grab().isNull());
    delete grid;
}

void TestDataGrid::columnsFitTheWidth()
{
    auto [model, grid] = make();
    grid->setFitColumnsToWidth(true);
    grid->resize(1600, 300);
    grid->show();
    QHeaderView *header = grid->view()->header();
    int total = 0;
    for (int c : grid->shownColumns())
        total += header->sectionSize(c);
    // The shown sections fill the viewport width, allowing up to one pixel of rounding per column.
    QVERIFY(qAbs(total - grid->view()->viewport()->width()) <= grid->shownColumns().size());
    // Proportions hold (CULTIVAR was declared 180 against 100), the stored widths stay.
    QVERIFY(qAbs(header->sectionSize(1) * 100 - header->sectionSize(0) * 180) <= 180 * 2);
    QCOMPARE(grid->columnWidth(1), 180);
    delete grid;
}

void TestDataGrid::groupPanelTakesAndReleasesColumns()
{
    auto [model, grid] = make();
    grid->resize(800, 300);
    grid->show();
    // The group panel is found by its object name.
    QWidget *panel = grid->findChild<QWidget *>(QStringLiteral("grpGroupBox"));
    QVERIFY(panel);
    // A column header dropped on the panel groups by it.
    auto *mime = new QMimeData;
    // The drag payload carries the column index as text; column 2 is the group column.
    mime->setData(QStringLiteral("application/x-tessaro-grid-column"), QByteArray("2"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enter);
    // Accepting the enter event is what lets a real drag go on to the drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &drop);
    QCOMPARE(grid->columnGroupIndex(2), 0);
    // Garbage in the drag is ignored.
    mime->setData(QStringLiteral("application/x-tessaro-grid-column"), QByteArray("99"));
    QDropEvent bad(QPointF(10, 10), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &bad);
    QCOMPARE(grid->gridModel()->groupedColumns(), QList<int>{2});
    // Clicking the grouped column on the panel ungroups it.
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(12, panel->height() / 2));
    QCOMPARE(grid->columnGroupIndex(2), -1);
    // The events were built on the stack and only borrow the mime data, so the test deletes it.
    delete mime;
    delete grid;
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
