// A sample list screen on the shared framework, for looking at it: run it under a display,
// optionally with --grab FILE to save a picture of the screen and quit.
#include "datagrid.h"
#include "mainformlink.h"
#include "preparescreen.h"
#include "standardoverview.h"

#include <QApplication>
#include <QDate>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTimer>

namespace {

// Builds ten fixed lots in a nine-column model whose header labels are the field names the grid
// columns use. Values are stored under EditRole, and the model is owned by parent.
QStandardItemModel *sampleLots(QObject *parent)
{
    struct Lot {
        int id;
        const char *cultivar;
        const char *group;
        const char *size;
        int boxes;
        int rest;
        double price;
        int auction;
        int select;
    };
    // The lots cover every branch of the colour rule: selected lots, priced auction lots, priced
    // and unpriced non-auction lots, unpriced auction lots that stay uncoloured, and lots with a
    // positive rest.
    const Lot lots[] = {
        {20101, "Apeldoorn", "TULP", "12/+", 24, 0, 0.0, 1, 0},
        {20102, "Angelique", "TULP", "11/12", 12, 150, 142.5, 1, 0},
        {20103, "Tete a Tete", "NARCIS", "10/12", 40, 0, 0.0, 0, 0},
        {20104, "Flower Record", "KROKUS", "9/10", 8, 0, 64.0, 0, 0},
        {20105, "Carlton", "NARCIS", "14/16", 30, 0, 88.75, 0, 1},
        {20106, "Queen of Night", "TULP", "12/+", 16, 75, 0.0, 1, 0},
        {20107, "Jan Bos", "HYACINT", "16/17", 20, 0, 215.0, 0, 0},
        {20108, "Pink Impression", "TULP", "11/12", 36, 0, 101.25, 1, 0},
        {20109, "Ice Follies", "NARCIS", "12/14", 18, 0, 0.0, 0, 0},
        {20110, "Delft Blue", "HYACINT", "15/16", 10, 40, 189.0, 0, 1},
    };
    auto *model = new QStandardItemModel(0, 9, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("splid"), QStringLiteral("cultivarname"), QStringLiteral("sexname"),
                                      QStringLiteral("sizename"), QStringLiteral("splboxes"), QStringLiteral("splRest"),
                                      QStringLiteral("splsaleprice"), QStringLiteral("splauction"), QStringLiteral("splIsSelect")});
    for (const Lot &lot : lots) {
        QList<QStandardItem *> row;
        // Values follow the order of the header labels, so each item lands under its own field
        // name.
        for (const QVariant &v : {QVariant(lot.id), QVariant(QString::fromLatin1(lot.cultivar)), QVariant(QString::fromLatin1(lot.group)),
                                  QVariant(QString::fromLatin1(lot.size)), QVariant(lot.boxes), QVariant(lot.rest),
                                  QVariant(lot.price), QVariant(lot.auction), QVariant(lot.select)}) {
            auto *item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            row << item;
        }
        model->appendRow(row);
    }
    return model;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The Dutch locale sets the separators used when numbers and dates are formatted.
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    // The header texts go on the shared link before the screen is constructed.
    TMainFormLink &link = TMainFormLink::instance();
    link.applicationText = QStringLiteral("Tessaro v9.1.0");
    link.userText = QStringLiteral("KWEKER 4711 - J. JANSEN");
    link.helpdeskNumber = QStringLiteral("0252-123456");
    link.setNextMatchLine(QStringLiteral("VOLGENDE MATCH : 15-12-2026 10:30"));

    TfrmStandardOverview screen;
    screen.setTitle(QStringLiteral("AANVOER OVERZICHT"));
    TDataGrid *grid = screen.grid();
    QList<TGridColumn> columns;
    TGridColumn id{QStringLiteral("splid"), QStringLiteral("PARTIJNR")};
    // sortOrder 1 makes the lot number the sort key; its footer is a count summary.
    id.sortOrder = 1;
    id.footer = {TSummaryKind::Count, QStringLiteral("Aantal = 0")};
    TGridColumn boxes{QStringLiteral("splboxes"), QStringLiteral("AANTAL")};
    boxes.footer = {TSummaryKind::Sum, QStringLiteral("0")};
    TGridColumn rest{QStringLiteral("splRest"), QStringLiteral("RESTKRAT")};
    TGridColumn price{QStringLiteral("splsaleprice"), QStringLiteral("PRIJS")};
    // A format with separate positive and negative sections, both carrying the euro sign.
    price.displayFormat = QStringLiteral("\u20AC ,0.00;-\u20AC ,0.00");
    price.footer = {TSummaryKind::Average, QStringLiteral("\u20AC ,0.00")};
    // Hidden columns for the two flags the colour rule reads.
    TGridColumn auction{QStringLiteral("splauction"), QString()};
    auction.visible = false;
    TGridColumn select{QStringLiteral("splIsSelect"), QString()};
    select.visible = false;
    columns << id << TGridColumn{QStringLiteral("cultivarname"), QStringLiteral("CULTIVAR"), true, 200}
            << TGridColumn{QStringLiteral("sexname"), QStringLiteral("GROEP")}
            << TGridColumn{QStringLiteral("sizename"), QStringLiteral("MAAT")} << boxes << rest << price << auction << select;
    grid->setColumns(columns);
    grid->setModel(sampleLots(&screen));
    // Both alternating colours are white, so row colours come only from the colour rule.
    grid->setAlternatingRows(true, Qt::white, Qt::white);
    // The branches are tried in order and the first match sets the background: selected, then
    // priced auction, then priced non-auction, then unpriced non-auction. Lot 20102 (auction,
    // 142.5) gets 254,224,18, while unpriced auction lots such as 20101 keep the default.
    grid->addColorRule([](const TGridRecord &r, const QString &field, bool selected, TCellStyle &style) {
        const bool auctionLot = r.value(QStringLiteral("splauction")).toInt() == 1;
        const bool priced = r.value(QStringLiteral("splsaleprice")).toDouble() > 0;
        if (r.value(QStringLiteral("splIsSelect")).toInt() == 1)
            style.background = QColor(240, 179, 247);
        else if (auctionLot && priced)
            style.background = QColor(254, 224, 18);
        else if (!auctionLot && priced)
            style.background = QColor(210, 255, 166);
        else if (!auctionLot)
            style.background = QColor(210, 210, 255);
        // The current row is darkened by a factor of 125, which leaves 80% of the brightness; if
        // no rule coloured it, it takes a light blue instead.
        if (selected)
            style.background = style.background.isValid() ? style.background.darker(125) : QColor(136, 196, 255);
        // Applied last, so a positive rest overrides both the rule colour and the selection
        // colour, but only in that one cell.
        if (field == QStringLiteral("splRest") && r.value(field).toInt() > 0) {
            style.background = QColor(108, 108, 255);
            style.text = Qt::white;
        }
    });
    grid->setEmptyText(QStringLiteral("Geen partij informatie weer te geven"));
    grid->setFitColumnsToWidth(true);
    if (app.arguments().contains(QStringLiteral("--group")))
        grid->setColumnGroupIndex(2, 0);
    // A fixed 1024x600 size instead of filling the monitor, so pictures saved with --grab always
    // have the same size.
    screen.setSizeToMonitor(false);
    screen.resize(1024, 600);
    PrepareScreen(&screen);
    screen.show();
    // Focus is set after show(), on source row index 3.
    grid->setFocusedSourceRow(3);

    // indexOf must be above 0 because index 0 is the program itself, and a file name must follow
    // the option.
    const int pdfAt = int(app.arguments().indexOf(QStringLiteral("--pdf")));
    if (pdfAt > 0 && pdfAt + 1 < app.arguments().size()) {
        // The PDF is rendered immediately, before the event loop starts.
        QPrinter printer(QPrinter::HighResolution);
        screen.printSettings().reportTitle = QStringLiteral("AANVOER OVERZICHT");
        ApplyPrintSettings(printer, screen.printSettings());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(app.arguments().at(pdfAt + 1));
        RenderGrid(*grid, printer, screen.printSettings());
    }
    const int grabAt = int(app.arguments().indexOf(QStringLiteral("--grab")));
    if (grabAt > 0 && grabAt + 1 < app.arguments().size()) {
        const QString file = app.arguments().at(grabAt + 1);
        // Waits half a second so the shown window is laid out and painted before the grab. The
        // file name is copied into the lambda because the local goes out of scope before the timer
        // fires.
        QTimer::singleShot(500, &app, [&screen, file] {
            screen.grab().save(file);
            QApplication::quit();
        });
    }
    return app.exec();
}
