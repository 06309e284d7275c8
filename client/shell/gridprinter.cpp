/*
 * Prints a TDataGrid. ApplyPrintSettings gives the page a uniform margin equal to the smaller of
 * the header and footer distances, and geometry() insets the rest of marginMm inside that
 * printable area. RenderGrid paints an optional title, a column-head row and each shown row down
 * the page. It starts a new page whenever a row would cross the content bottom and repeats the
 * heads there. PreviewGrid applies the settings to a high-resolution printer and lets the preview
 * dialog call RenderGrid whenever it needs pages.
 */
#include "gridprinter.h"

#include "datagrid.h"
#include "displayformat.h"
#include "gridmodel.h"
#include "shellstyle.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

struct PageGeometry {
    QRectF content;   // where title, column heads and rows go
    QRectF paper;     // the whole sheet in device pixels
    double dotsPerMm = 1;
};

PageGeometry geometry(QPrinter &printer, const TGridPrintSettings &settings)
{
    PageGeometry g;
    // Printer dots per inch divided by 25.4 mm per inch; at 1200 dpi this is about 47.2 dots per
    // millimetre.
    g.dotsPerMm = printer.resolution() / 25.4;
    // The painter's origin is the printable area, which ApplyPrintSettings set at the header distance.
    const QRectF printable = printer.pageLayout().paintRectPixels(printer.resolution());
    g.paper = QRectF(QPointF(0, 0), printable.size());
    // Only the part of marginMm beyond the layout's edge is inset. With the defaults that is 12.7
    // − 6.35 = 6.35 mm, so content sits marginMm from the sheet edge. qMax keeps the inset at 0
    // when the margin is smaller than the edge.
    const double inset = qMax(0.0, settings.marginMm - qMin(settings.headerMm, settings.footerMm)) * g.dotsPerMm;
    g.content = g.paper.adjusted(inset, inset, -inset, -inset);
    return g;
}

} // namespace

void ApplyPrintSettings(QPrinter &printer, const TGridPrintSettings &settings)
{
    const double edge = qMin(settings.headerMm, settings.footerMm);
    printer.setPageLayout(QPageLayout(QPageSize(settings.paper), settings.orientation,
                                      QMarginsF(edge, edge, edge, edge), QPageLayout::Millimeter));
    if (!settings.documentName.isEmpty())
        printer.setDocName(settings.documentName);
}

int RenderGrid(const TDataGrid &grid, QPrinter &printer, const TGridPrintSettings &settings)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const PageGeometry page = geometry(printer, settings);
    const QList<int> columns = grid.shownColumns();
    const QList<TDataGrid::ShownRow> rows = grid.shownRows();
    const TGridModel *model = grid.gridModel();

    // Columns keep their proportions and fill the page width.
    double totalWidth = 0;
    for (int c : columns)
        totalWidth += qMax(1, grid.columnWidth(c));
    // Each column counts as at least 1. For widths 100 and 300 on 2000 dots of content the scale
    // is 5, giving columns of 500 and 1500.
    const double scale = totalWidth > 0 ? page.content.width() / totalWidth : 1;

    const QFont titleFont = ShellStyle::ArialFont(16, true);
    const QFont cellFont = ShellStyle::ArialFont(8);
    QFont headFont = ShellStyle::ArialFont(8, true);
    painter.setFont(cellFont);
    const double rowHeight = painter.fontMetrics().height() * 1.5;
    const double pad = 1.0 * page.dotsPerMm;
    int pageNumber = 1;
    double y = page.content.top();

    // The page number is set against the bottom right of the sheet, not of the content rectangle,
    // so it sits in the band below the content when there is one.
    auto drawFooter = [&] {
        painter.setFont(cellFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(page.paper.left(), page.paper.bottom() - rowHeight, page.paper.width(), rowHeight),
                         Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Pagina %1").arg(pageNumber));
    };
    // Draws one grey head cell per column at the current y, then moves y down a row and restores
    // the cell font for the rows that follow.
    auto drawColumnHeads = [&] {
        painter.setFont(headFont);
        double x = page.content.left();
        for (int c : columns) {
            const double w = qMax(1, grid.columnWidth(c)) * scale;
            const QRectF cell(x, y, w, rowHeight);
            painter.fillRect(cell, QColor(0xE0, 0xE0, 0xE0));
            painter.setPen(QColor(0x90, 0x90, 0x90));
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(grid.column(c).shownCaption(), Qt::ElideRight, int(cell.width() - 2 * pad)));
            x += w;
        }
        y += rowHeight;
        painter.setFont(cellFont);
    };

    if (!settings.reportTitle.isEmpty()) {
        painter.setFont(titleFont);
        const QRectF bounds = painter.boundingRect(page.content, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                                                   settings.reportTitle);
        painter.drawText(page.content, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, settings.reportTitle);
        // The title is drawn only here, so only the first page carries it; half a row of space
        // separates it from the heads.
        y += bounds.height() + rowHeight / 2;
    }
    drawColumnHeads();
    for (int i = 0; i < rows.size(); ++i) {
        // Checked before each row is drawn: a row that would cross the content bottom goes to a
        // new page, after the current page gets its number and before the heads are repeated.
        if (y + rowHeight > page.content.bottom()) {
            drawFooter();
            printer.newPage();
            ++pageNumber;
            y = page.content.top();
            drawColumnHeads();
        }
        const TDataGrid::ShownRow &row = rows[i];
        // A negative source row marks a group row, painted as a band with its text indented 4 mm
        // per level.
        if (row.sourceRow < 0) {
            const QRectF band(page.content.left(), y, page.content.width(), rowHeight);
            painter.fillRect(band, QColor(0xF0, 0xF0, 0xF0));
            painter.setFont(headFont);
            painter.setPen(Qt::black);
            painter.drawText(band.adjusted(pad + row.level * 4 * page.dotsPerMm, 0, -pad, 0),
                             Qt::AlignVCenter | Qt::AlignLeft, row.groupText);
            painter.setFont(cellFont);
        } else {
            double x = page.content.left();
            for (int c : columns) {
                const double w = qMax(1, grid.columnWidth(c)) * scale;
                const QRectF cell(x, y, w, rowHeight);
                const TCellStyle style = grid.cellStyle(row.sourceRow, c, false, false);
                // White and unset backgrounds are skipped so the paper stays unpainted.
                if (style.background.isValid() && style.background != QColor(Qt::white))
                    painter.fillRect(cell, style.background);
                painter.setPen(QColor(0xC0, 0xC0, 0xC0));
                painter.drawLine(cell.bottomLeft(), cell.bottomRight());
                QFont font = cellFont;
                font.setBold(style.bold);
                painter.setFont(font);
                painter.setPen(style.text.isValid() ? style.text : QColor(Qt::black));
                // Alignment follows the raw value, not the formatted text, so numbers sit right
                // however they are formatted.
                const bool numeric = DisplayFormat::isNumeric(model->value(row.sourceRow, c));
                const QString text = painter.fontMetrics().elidedText(model->displayText(row.sourceRow, c), Qt::ElideRight,
                                                                      int(cell.width() - 2 * pad));
                painter.drawText(cell.adjusted(pad, 0, -pad, 0),
                                 Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft), text);
                x += w;
            }
        }
        y += rowHeight;
    }
    drawFooter();
    painter.end();
    // The page counter is the number of pages painted; an empty grid still yields one page with
    // heads and a number.
    return pageNumber;
}

void PreviewGrid(const TDataGrid &grid, const TGridPrintSettings &settings, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSettings(printer, settings);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(settings.documentName.isEmpty() ? settings.reportTitle : settings.documentName);
    // The lambda holds references to grid and settings, which stay alive because exec() blocks
    // until the dialog closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&grid, &settings](QPrinter *target) { RenderGrid(grid, *target, settings); });
    preview.exec();
}
