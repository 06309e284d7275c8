/*
 * Prints and exports a list screen built on the standard overview. Printing renders the grid to
 * PDF through RenderGrid, and pdftotext turns the result back into text. Exports go through the
 * screen's export action to xlsx, read back by a Python openpyxl script. OnNextModal callbacks
 * answer the dialogs the screens open, and cleanup cancels any callback left unused. The
 * executable folder points at a temporary directory before any test runs.
 */
#include "datagrid.h"
#include "gridfixture.h"
#include "gridprinter.h"
#include "apppaths.h"
#include "locallog.h"
#include "modaldriver.h"
#include "standardoverview.h"
#include "warningdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QJsonDocument>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

namespace {

// A list screen as later screens declare one: columns, a grouping or sort, a colour rule.
class SampleOverview : public TfrmStandardOverview
{
public:
    SampleOverview()
    {
        setTitle(QStringLiteral("AANVOER OVERZICHT"));
        grid()->setColumns(LotColumns());
        grid()->setModel(MakeLotModel(this));
        grid()->sortByColumn(0, 1);
        printSettings().reportTitle = QStringLiteral("AANVOER OVERZICHT");
    }
    // When set, replaces the file dialog so the export runs unattended; when empty, the base
    // dialog is used.
    QString nextExportName;

protected:
    QString askExportFileName() override
    {
        return nextExportName.isEmpty() ? TfrmStandardOverview::askExportFileName() : nextExportName;
    }
};

// -layout keeps each printed row on one text line with its columns in order, and "-" sends the
// text to stdout. After a 30 second timeout the result is empty, so the contains checks fail.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The sheet's rows as openpyxl reads them, cells as text ("" for empty).
QList<QStringList> readSheet(const QString &path)
{
    // bool is excluded from the number branch because Python treats it as an int. Dates and
    // numbers carry their Excel number format after '|'.
    const QString script = QStringLiteral(
        "import json,sys,openpyxl\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "out=[]\n"
        "for row in ws.iter_rows():\n"
        "  cells=[]\n"
        "  for c in row:\n"
        "    v=c.value\n"
        "    if v is None: cells.append('')\n"
        "    elif hasattr(v,'strftime'): cells.append(v.strftime('%d-%m-%Y')+'|'+c.number_format)\n"
        "    elif isinstance(v,(int,float)) and not isinstance(v,bool): cells.append(repr(float(v))+'|'+c.number_format)\n"
        "    else: cells.append(str(v))\n"
        "  out.append(cells)\n"
        "print(json.dumps(out))\n");
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // On failure, stderr is logged and an empty list returned, so the size checks fail.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        return {};
    }
    QList<QStringList> rows;
    const QJsonArray array = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    for (const QJsonValue &row : array) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        // Trailing empty cells are trimmed, so a group row compares as a one-element list.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows << cells;
    }
    return rows;
}

} // namespace

class TestGridOutput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Drops a modal handler that did not fire, so it cannot answer a dialog in the next test.
    void cleanup() { CancelPendingModals(); }
    void printRendersShownGrid();
    void printSpreadsOverPages();
    void printPreviewOpens();
    void exportHoldsShownRowsAndColumns();
    void exportAsksBeforeOverwriting_data();
    void exportAsksBeforeOverwriting();
    void exportToUnwritableFolder();
    void exportThroughSaveDialog();

private:
    QTemporaryDir m_dir;
};

void TestGridOutput::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    QVERIFY(m_dir.isValid());
    SetExecutableFolder(m_dir.path());
}

void TestGridOutput::printRendersShownGrid()
{
    SampleOverview screen;
    TDataGrid *grid = screen.grid();
    grid->setColumnGroupIndex(2, 0);
    grid->setColumnPosition(4, 1);   // PRIJS moved next to PARTIJ
    QPrinter printer(QPrinter::HighResolution);
    // The screen's default settings give Letter paper in landscape, as checked next.
    ApplyPrintSettings(printer, screen.printSettings());
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir.filePath(QStringLiteral("grid.pdf"));
    printer.setOutputFileName(pdf);
    // RenderGrid returns the page count: five lots and three group rows fit on one page.
    QCOMPARE(RenderGrid(*grid, printer, screen.printSettings()), 1);

    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("AANVOER OVERZICHT")), qPrintable(text));
    const QStringList lines = text.split(u'\n');
    auto lineOf = [&](const QString &needle) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(needle))
                return i;
        }
        return -1;
    };
    // Column heads in the shown order; the hidden and the grouped column are not printed.
    const QString heads = lines.value(lineOf(QStringLiteral("PARTIJ")));
    QVERIFY2(heads.indexOf(QStringLiteral("PARTIJ")) < heads.indexOf(QStringLiteral("PRIJS"))
                 && heads.indexOf(QStringLiteral("PRIJS")) < heads.indexOf(QStringLiteral("CULTIVAR")),
             qPrintable(heads));
    // The grouped column's head and the hidden column (splauction) are both missing from the
    // print.
    QVERIFY(!heads.contains(QStringLiteral("GROEP")));
    QVERIFY(!text.contains(QStringLiteral("splauction")));
    // Group rows then their lots, in sort order.
    QVERIFY(lineOf(QStringLiteral("GROEP : KROKUS (8)")) < lineOf(QStringLiteral("Crocus Flower Record")));
    QVERIFY(lineOf(QStringLiteral("GROEP : NARCIS (25)")) < lineOf(QStringLiteral("Tete a Tete")));
    QVERIFY(lineOf(QStringLiteral("Tete a Tete")) < lineOf(QStringLiteral("Narcis Carlton")));
    QVERIFY(lineOf(QStringLiteral("Narcis Carlton")) < lineOf(QStringLiteral("GROEP : TULP (42)")));
    QVERIFY(text.contains(QStringLiteral("\u20AC 1.234,50")));
    QVERIFY(text.contains(QStringLiteral("15-12-2026")));
    QVERIFY(text.contains(QStringLiteral("Pagina 1")));
}

void TestGridOutput::printSpreadsOverPages()
{
    TDataGrid grid;
    auto *model = new QStandardItemModel(0, 2, &grid);
    model->setHorizontalHeaderLabels({QStringLiteral("nr"), QStringLiteral("naam")});
    for (int i = 1; i <= 150; ++i)
        model->appendRow({new QStandardItem(QString::number(i)), new QStandardItem(QStringLiteral("Regel %1").arg(i))});
    grid.setColumns({TGridColumn{QStringLiteral("nr"), QStringLiteral("NR")}, TGridColumn{QStringLiteral("naam"), QStringLiteral("NAAM")}});
    grid.setModel(model);
    TGridPrintSettings settings;
    settings.paper = QPageSize::A4;
    settings.orientation = QPageLayout::Portrait;
    // A multi-line title with CRLF breaks; a later line of it must still be printed.
    settings.reportTitle = QStringLiteral("OVERZICHT VERKOPEN DRAVIK\r\n\r\nJan, J.\r\n");
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSettings(printer, settings);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
    printer.setOutputFileName(pdf);
    const int pages = RenderGrid(grid, printer, settings);
    QVERIFY(pages >= 2);
    const QString text = pdfText(pdf);
    // Counting NAAM works because it appears only in the column heads, once per page.
    QCOMPARE(text.count(QStringLiteral("NAAM")), pages);   // column heads on every page
    QVERIFY(text.contains(QStringLiteral("Regel 150")));
    QVERIFY(text.contains(QStringLiteral("Pagina %1").arg(pages)));
    QVERIFY(text.contains(QStringLiteral("Jan, J.")));
}

void TestGridOutput::printPreviewOpens()
{
    SampleOverview screen;
    bool previewShown = false;
    // The callback gets the next modal widget; closing it lets the modal call return.
    OnNextModal([&](QWidget *w) {
        previewShown = qobject_cast<QPrintPreviewDialog *>(w) != nullptr;
        w->close();
    });
    screen.show();
    // F2 is the screen's print preview key.
    PressKey(&screen, Qt::Key_F2);
    QVERIFY(previewShown);
}

void TestGridOutput::exportHoldsShownRowsAndColumns()
{
    SampleOverview screen;
    TDataGrid *grid = screen.grid();
    // AANTAL moves to the front, CULTIVAR is hidden, and the lots are sorted by boxes, descending.
    grid->setColumnPosition(3, 0);   // AANTAL first
    grid->setColumnVisible(1, false);
    grid->sortByColumn(3, 2);
    screen.nextExportName = m_dir.filePath(QStringLiteral("lots.xlsx"));
    screen.acExportExecute();
    const QList<QStringList> rows = readSheet(screen.nextExportName);
    // One heads row plus five lots; the hidden columns 1 and 5 are absent.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0], (QStringList{QStringLiteral("AANTAL"), QStringLiteral("PARTIJ"), QStringLiteral("GROEP"),
                                   QStringLiteral("PRIJS"), QStringLiteral("DATUM")}));
    // The grid's euro display format becomes an Excel number format with the literals quoted;
    // plain columns export as General.
    const QString euroFormat = QStringLiteral("\"\u20AC \"#,##0.00;\"-\u20AC \"#,##0.00");
    // Lot 103 has the most boxes (30) and lot 101 the fewest (5).
    QCOMPARE(rows[1], (QStringList{QStringLiteral("30.0|General"), QStringLiteral("103.0|General"), QStringLiteral("TULP"),
                                   QStringLiteral("1234.5|") + euroFormat, QStringLiteral("15-12-2026|dd-mm-yyyy")}));
    QCOMPARE(rows[5].value(0), QStringLiteral("5.0|General"));
    QCOMPARE(rows[5].value(1), QStringLiteral("101.0|General"));

    // Grouped: the group rows come along as shown.
    grid->setColumnGroupIndex(2, 0);
    screen.nextExportName = m_dir.filePath(QStringLiteral("grouped.xlsx"));
    screen.acExportExecute();
    const QList<QStringList> grouped = readSheet(screen.nextExportName);
    // One heads row, three group rows and five lots; group rows fill only the first cell.
    QCOMPARE(grouped.size(), 9);
    QCOMPARE(grouped[1], QStringList{QStringLiteral("GROEP : KROKUS (8)")});
    QCOMPARE(grouped[2].value(1), QStringLiteral("102.0|General"));
    QCOMPARE(grouped[3], QStringList{QStringLiteral("GROEP : NARCIS (25)")});
}

void TestGridOutput::exportAsksBeforeOverwriting_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    // In the warning dialog, F2 confirms and Escape cancels.
    QTest::newRow("OK overwrites") << int(Qt::Key_F2) << true;
    QTest::newRow("cancel keeps the file") << int(Qt::Key_Escape) << false;
}

void TestGridOutput::exportAsksBeforeOverwriting()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    SampleOverview screen;
    const QString path = m_dir.filePath(QStringLiteral("bestaand.xlsx"));
    {
        // Known content lets the test tell afterwards whether the file was replaced.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("oud");
    }
    screen.nextExportName = path;
    QString question;
    OnNextModal([&](QWidget *w) {
        // The question is the caption between blank lines, followed by the path in upper case.
        question = qobject_cast<TfrmWarningMessage *>(w)->memWarning->toPlainText();
        PressKey(w, answer);
    });
    screen.acExportExecute();
    QCOMPARE(question, QStringLiteral("\nBESTAAND BESTAND OVERSCHRIJVEN?\n\n") + path.toUpper());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll() != QByteArray("oud"), replaced);
    if (replaced)
        QCOMPARE(readSheet(path).size(), 6);
}

void TestGridOutput::exportToUnwritableFolder()
{
    SampleOverview screen;
    // A plain file stands where the export folder should be, so nothing can be written under it.
    const QString blocker = m_dir.filePath(QStringLiteral("geen-map"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    screen.nextExportName = blocker + QStringLiteral("/export.xlsx");
    // The failed export must add exactly one local log file that holds the error.
    const int logsBefore = int(LocalLogFiles(LocalLogFolder()).size());
    screen.acExportExecute();   // no crash, no question, nothing written
    QVERIFY(!QFile::exists(screen.nextExportName));
    const QStringList logs = LocalLogFiles(LocalLogFolder());
    QCOMPARE(int(logs.size()), logsBefore + 1);
    QFile log(logs.last());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("acExportExecute : cannot write in"));
}

void TestGridOutput::exportThroughSaveDialog()
{
    // Without the test override, askExportFileName opens a QFileDialog.
    TfrmStandardOverview screen;
    screen.grid()->setColumns(LotColumns());
    screen.grid()->setModel(MakeLotModel(&screen));
    const QString path = m_dir.filePath(QStringLiteral("gekozen"));
    QString filter;
    OnNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            qWarning("not a file dialog: %s", w->metaObject()->className());
            w->close();
            return;
        }
        filter = dialog->nameFilters().join(u';');
        // fileNameEdit is the object name of the file dialog's name field; accept is invoked as a
        // slot.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    screen.show();
    // F3 is the screen's export key.
    PressKey(&screen, Qt::Key_F3);
    QCOMPARE(filter, QStringLiteral("Excel bestanden (*.xlsx)"));
    // The chosen name had no extension, so the export adds ".xlsx".
    QCOMPARE(readSheet(path + QStringLiteral(".xlsx")).size(), 6);
}

QTEST_MAIN(TestGridOutput)
#include "tst_gridoutput.moc"
