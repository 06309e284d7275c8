/*
 * Tests the grid and dataset helpers: saving a grid's column layout to an INI file and loading it
 * back, the helpers that check, refresh, search and filter a dataset, focusing a grid, and
 * capitalizing a text. initTestCase must run first, because it makes the temporary folder the
 * executable folder before any helper is called. Grids come from makeGrid, and their model is
 * handed a QObject owner that lives on the test's stack. MemoryDataSet counts opens, closes and
 * display suspensions, so each test can check that the helpers pair every suspend with a resume.
 * Helper failures are checked through the newest log file, which lastLogLine reads.
 */
#include "datagrid.h"
#include "datasethelpers.h"
#include "gridfixture.h"
#include "apppaths.h"
#include "locallog.h"
#include "memorydataset.h"
#include "quantumgridlayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// Each private slot is one test; a *_data slot feeds rows to the test of the same name, which
// QTest runs once per row.
class TestLayoutHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void layoutSavedAndLoadedBack();
    void layoutWithMissingSectionsAndGarbage();
    void layoutErrors();
    void dataSetActiveAndRefresh();
    void locateRecord_data();
    void locateRecord();
    void dataSetFilter();
    void focusQuantumGrid();
    void capitalizeFirst_data();
    void capitalizeFirst();

private:
    QString lastLogLine();
    // Temporary folder for the whole run; layout files are written into it and it is deleted with
    // the test object.
    QTemporaryDir m_dir;
};

void TestLayoutHelpers::initTestCase()
{
    // A failed check in initTestCase skips every test, so an unusable folder stops the run before
    // any path is built from it.
    QVERIFY(m_dir.isValid());
    SetExecutableFolder(m_dir.path());
}

// Returns the whole content of the last file LocalLogFiles lists, trimmed, not just one line;
// callers use endsWith, so only the final line matters to them. It returns an empty string when
// there is no log file or the file cannot be opened, which makes those checks fail instead of
// crashing.
QString TestLayoutHelpers::lastLogLine()
{
    const QStringList files = LocalLogFiles(LocalLogFolder());
    if (files.isEmpty())
        return QString();
    QFile file(files.last());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll()).trimmed();
}

namespace {
// The caller takes ownership of the grid, while the model is made with owner, so owner must
// outlive the grid: each test declares owner before the unique_ptr, so the grid is destroyed
// first.
TDataGrid *makeGrid(QObject *owner)
{
    auto *grid = new TDataGrid;
    grid->setColumns(LotColumns());
    grid->setModel(MakeLotModel(owner));
    return grid;
}

// Decodes the file as Latin-1; an unreadable file gives an empty string, so every contains check
// on it fails.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}
} // namespace

void TestLayoutHelpers::layoutSavedAndLoadedBack()
{
    QObject owner;
    std::unique_ptr<TDataGrid> grid(makeGrid(&owner));
    grid->setColumnPosition(4, 0);            // PRIJS first
    grid->setColumnVisible(6, false);         // DATUM hidden
    grid->setColumnWidth(1, 240);
    grid->sortByColumn(3, 2);                 // AANTAL descending
    grid->setColumnGroupIndex(2, 0);          // grouped by GROEP
    const QString file = m_dir.filePath(QStringLiteral("LAYOUT_VRAAG.INI"));
    TVynQuantumgridLayout layout;
    layout.TableView = grid.get();
    QList<QPair<int, int>> reports;
    // Every progress report is recorded as a (position, last) pair, so the exact sequence can be
    // compared after saving and after loading.
    layout.OnProcess = [&](int position, int last) { reports.append({position, last}); };
    QStringList errors;
    layout.OnErrorMessage = [&](const QString &message) { errors << message; };
    layout.SaveLayout(file);
    QVERIFY(errors.isEmpty());
    // Saving reports only twice, unlike loading below, which reports eight times.
    QCOMPARE(reports, (QList<QPair<int, int>>{{7, 6}, {0, 0}}));
    const QString text = readFile(file);
    // Each column gets a section named after its field, with INDEX, VISIBLE, GROUP, SORTORDER and
    // WIDTH in that order and CRLF line ends. Moving column 4 to position 0 gives it INDEX=0 and
    // pushes columns 0 to 3 one place right, which is why the sorted column 3 appears below as
    // INDEX=4 with SORTORDER=2 and column 2 as INDEX=3; on failure the whole file is printed.
    QVERIFY2(text.contains(QStringLiteral("[splsaleprice]\r\nINDEX=0\r\nVISIBLE=1\r\nGROUP=-1\r\nSORTORDER=0\r\nWIDTH=100")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("[splboxes]\r\nINDEX=4\r\nVISIBLE=1\r\nGROUP=-1\r\nSORTORDER=2\r\nWIDTH=100")));
    QVERIFY(text.contains(QStringLiteral("[sexname]\r\nINDEX=3\r\nVISIBLE=1\r\nGROUP=0\r\nSORTORDER=0")));
    // The hidden column still stores its INDEX, so loading can restore its place while keeping it
    // hidden.
    QVERIFY(text.contains(QStringLiteral("[splselldate]\r\nINDEX=6\r\nVISIBLE=0")));

    // A fresh grid takes the whole layout back.
    std::unique_ptr<TDataGrid> fresh(makeGrid(&owner));
    // The same layout object is pointed at the new grid; its callbacks still append to reports and
    // errors.
    layout.TableView = fresh.get();
    reports.clear();
    layout.LoadLayout(file);
    QVERIFY(errors.isEmpty());
    // Every column must match in position, visibility, width, group and sort order, and the list
    // of shown columns must match as a whole.
    for (int c = 0; c < grid->columnCount(); ++c) {
        QCOMPARE(fresh->columnPosition(c), grid->columnPosition(c));
        QCOMPARE(fresh->columnVisible(c), grid->columnVisible(c));
        QCOMPARE(fresh->columnWidth(c), grid->columnWidth(c));
        QCOMPARE(fresh->columnGroupIndex(c), grid->columnGroupIndex(c));
        QCOMPARE(fresh->columnSortOrder(c), grid->columnSortOrder(c));
    }
    QCOMPARE(fresh->shownColumns(), grid->shownColumns());
    // Loading gives eight reports, starting with (0, 6), where 6 is the last column index, and
    // ending with (0, 0).
    QCOMPARE(reports.size(), 8);
    QCOMPARE(reports.last(), (QPair<int, int>{0, 0}));
    QCOMPARE(reports.first(), (QPair<int, int>{0, 6}));
}

void TestLayoutHelpers::layoutWithMissingSectionsAndGarbage()
{
    QObject owner;
    std::unique_ptr<TDataGrid> grid(makeGrid(&owner));
    const QString file = m_dir.filePath(QStringLiteral("garbage.ini"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The boxes section has an upper-case name and values that do not parse or are out of range;
    // cultivarname is complete but has a huge width; one line has no equals sign; and splid sets
    // only WIDTH.
    out.write("[SPLBOXES]\r\nINDEX=zes\r\nVISIBLE=ja\r\nGROUP=17\r\nSORTORDER=9\r\nWIDTH=-5\r\n"
              "[cultivarname]\r\nINDEX=0\r\nVISIBLE=1\r\nGROUP=-1\r\nSORTORDER=1\r\nWIDTH=99999\r\n"
              "garbage line without equals\r\n[splid]\r\nWIDTH=150\r\n");
    out.close();
    TVynQuantumgridLayout layout;
    layout.TableView = grid.get();
    QStringList errors;
    layout.OnErrorMessage = [&](const QString &message) { errors << message; };
    layout.LoadLayout(file);
    // The unreadable values and lines are ignored silently: none of them reaches OnErrorMessage.
    QVERIFY(errors.isEmpty());
    // Garbage keeps the column as it was.
    const int boxes = 3;
    QCOMPARE(grid->columnVisible(boxes), true);
    QCOMPARE(grid->columnWidth(boxes), 100);
    QCOMPARE(grid->columnGroupIndex(boxes), -1);
    QCOMPARE(grid->columnSortOrder(boxes), 0);
    // Good values apply; an absurd width is capped.
    QCOMPARE(grid->columnPosition(1), 0);
    QCOMPARE(grid->columnSortOrder(1), 1);
    QCOMPARE(grid->columnWidth(1), 4000);
    // A partial section changes only its keys; columns without a section stay.
    QCOMPARE(grid->columnWidth(0), 150);
    QCOMPARE(grid->columnVisible(0), true);
    QCOMPARE(grid->columnVisible(6), true);
    // Column 5 is expected hidden, the state it had before loading, since none of the three
    // sections names it.
    QCOMPARE(grid->columnVisible(5), false);
    // A missing file changes nothing.
    layout.LoadLayout(m_dir.filePath(QStringLiteral("bestaat-niet.ini")));
    QCOMPARE(grid->columnWidth(0), 150);
}

void TestLayoutHelpers::layoutErrors()
{
    QObject owner;
    std::unique_ptr<TDataGrid> grid(makeGrid(&owner));
    TVynQuantumgridLayout layout;
    layout.TableView = grid.get();
    QStringList errors;
    layout.OnErrorMessage = [&](const QString &message) { errors << message; };
    // A plain file is created here so that a path using it as a folder cannot be written.
    const QString blocker = m_dir.filePath(QStringLiteral("een-bestand"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Saving below a file must fail with exactly one message carrying the "SaveLayout : " prefix.
    layout.SaveLayout(blocker + QStringLiteral("/layout.ini"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("SaveLayout : ")), qPrintable(errors[0]));
    // A folder where the file should be cannot be read as a layout.
    layout.LoadLayout(m_dir.path());
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors[1].startsWith(QStringLiteral("LoadLayout : ")), qPrintable(errors[1]));
}

void TestLayoutHelpers::dataSetActiveAndRefresh()
{
    MemoryDataSet data;
    // DataSetActive needs a dataset that exists, is open and has at least one row; the rows are
    // set after open, so the check reads them at call time.
    QVERIFY(!DataSetActive(nullptr));
    QVERIFY(!DataSetActive(&data));
    data.open();
    QVERIFY(!DataSetActive(&data));   // open but empty
    data.rows = {{{QStringLiteral("id"), 1}}};
    QVERIFY(DataSetActive(&data));

    // The refresh closes and reopens the dataset inside one level of suspended display updates:
    // one close, and two opens counting the open above.
    QVERIFY(RefreshDataSet(&data));
    QCOMPARE(data.closes, 1);
    QCOMPARE(data.opens, 2);
    QCOMPARE(data.suspendDepth, 0);
    QCOMPARE(data.maxSuspendDepth, 1);

    // With failOpen set, the reopen fails; the helper must answer false, resume display updates
    // and log " : RefreshDataSet : " followed by the dataset's message.
    data.failOpen = true;
    QVERIFY(!RefreshDataSet(&data));
    QCOMPARE(data.suspendDepth, 0);   // display updates resumed after the failure
    QVERIFY(lastLogLine().endsWith(QStringLiteral(" : RefreshDataSet : verbinding verbroken")));
}

void TestLayoutHelpers::locateRecord_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("row");
    // The rows hold codes 9, 123 and 12 in that order, and the current row is 0. Searching for 12
    // with option 0 matches 123 as a prefix at row 1 before reaching the exact 12 at row 2.
    QTest::newRow("prefix 12 finds 123") << QStringLiteral("code") << QVariant(QStringLiteral("12")) << 0 << true << 1;
    // The field name is given in capitals as well, and option 0 still finds tulp at row 2.
    QTest::newRow("case ignored with option 0") << QStringLiteral("NAAM") << QVariant(QStringLiteral("TULP")) << 0 << true << 2;
    // With option 1 the case must match, so TULP finds nothing and the current row stays 0.
    QTest::newRow("case kept otherwise") << QStringLiteral("naam") << QVariant(QStringLiteral("TULP")) << 1 << false << 0;
    QTest::newRow("current row matches at once") << QStringLiteral("code") << QVariant(QStringLiteral("9")) << 0 << true << 0;
    QTest::newRow("number against the current row") << QStringLiteral("nr") << QVariant(7) << 0 << true << 0;
    // A miss leaves the current row where it was, at 0.
    QTest::newRow("absent") << QStringLiteral("code") << QVariant(QStringLiteral("5")) << 0 << false << 0;
}

void TestLayoutHelpers::locateRecord()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, option);
    QFETCH(bool, found);
    QFETCH(int, row);
    MemoryDataSet data;
    data.rows = {{{QStringLiteral("code"), QStringLiteral("9")}, {QStringLiteral("naam"), QStringLiteral("narcis")}, {QStringLiteral("nr"), 7}},
                 {{QStringLiteral("code"), QStringLiteral("123")}, {QStringLiteral("naam"), QStringLiteral("krokus")}, {QStringLiteral("nr"), 8}},
                 {{QStringLiteral("code"), QStringLiteral("12")}, {QStringLiteral("naam"), QStringLiteral("tulp")}, {QStringLiteral("nr"), 9}}};
    // A dataset that is not open is refused before any search.
    QVERIFY(!LocateRecord(&data, field, value, option));   // not open
    data.open();
    QCOMPARE(LocateRecord(&data, field, value, option), found);
    QCOMPARE(data.current, row);
    // Whether or not the record is found, every suspend of display updates must have been resumed.
    QCOMPARE(data.suspendDepth, 0);
}

void TestLayoutHelpers::dataSetFilter()
{
    MemoryDataSet data;
    data.rows = {{{QStringLiteral("naam"), QStringLiteral("narcis")}}, {{QStringLiteral("naam"), QStringLiteral("tulp")}}};
    data.open();
    // The arguments after the text say whether to filter and whether to force; the first call
    // keeps only tulp and suspends the display once.
    QVERIFY(DataSetFilter(&data, QStringLiteral("naam=t"), true, false));
    QVERIFY(data.filtered);
    QCOMPARE(data.recordCount(), 1);
    QCOMPARE(data.maxSuspendDepth, 1);
    // The same filter again is left alone unless forced.
    data.maxSuspendDepth = 0;
    QVERIFY(DataSetFilter(&data, QStringLiteral("naam=t"), true, false));
    QCOMPARE(data.maxSuspendDepth, 0);
    QVERIFY(DataSetFilter(&data, QStringLiteral("naam=t"), true, true));
    QCOMPARE(data.maxSuspendDepth, 1);
    // Switching off keeps the text but no longer filters.
    QVERIFY(DataSetFilter(&data, QStringLiteral("naam=t"), false, true));
    QVERIFY(!data.filtered);
    QCOMPARE(data.recordCount(), 2);
    // A filter the dataset refuses is logged and answered false; display resumed.
    QVERIFY(!DataSetFilter(&data, QStringLiteral("Upper(naam) like"), true, false));
    QCOMPARE(data.suspendDepth, 0);
    // The log line carries the filter text and the dataset's message after the " : DataSetFilter
    // exception : FILTER = " prefix.
    QVERIFY(lastLogLine().endsWith(QStringLiteral(" : DataSetFilter exception : FILTER = Upper(naam) like : ongeldig filter")));
}

void TestLayoutHelpers::focusQuantumGrid()
{
    QObject owner;
    std::unique_ptr<TDataGrid> grid(makeGrid(&owner));
    // The grid is sorted on column 0 and grouped on column 2, so the first data row in view is not
    // the first source row.
    grid->sortByColumn(0, 1);
    grid->setColumnGroupIndex(2, 0);
    // The window is shown and made active because a widget only gets keyboard focus inside the
    // active window.
    grid->show();
    grid->activateWindow();
    QApplication::setActiveWindow(grid.get());
    FocusQuantumGrid(grid.get(), true, true);
    QVERIFY(grid->view()->hasFocus());
    QCOMPARE(grid->focusedSourceRow(), 3);   // first data row under the first group (KROKUS)
    QCOMPARE(grid->selectedSourceRows(), QList<int>{3});
    // A null grid must only write a log line; section(" : ", 1) drops the line's leading field and
    // keeps the rest.
    FocusQuantumGrid(nullptr, true, true);
    QCOMPARE(lastLogLine().section(QStringLiteral(" : "), 1), QStringLiteral("FocusQuantumGrid : no grid"));
}

void TestLayoutHelpers::capitalizeFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("capitals") << QStringLiteral("TULP APELDOORN") << QStringLiteral("Tulp apeldoorn");
    QTest::newRow("lower") << QStringLiteral("narcis") << QStringLiteral("Narcis");
    // Non-ASCII letters are changed too: the first to upper case, the rest to lower case.
    QTest::newRow("accent") << QStringLiteral("\u00E9\u00C9N") << QStringLiteral("\u00C9\u00E9n");
    // An empty text stays empty.
    QTest::newRow("empty") << QString() << QString();
}

void TestLayoutHelpers::capitalizeFirst()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CapitalizeFirst(text), expected);
}

// QTEST_MAIN builds the application object and runs every slot in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLayoutHelpers)
#include "tst_layouthelpers.moc"
