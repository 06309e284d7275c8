#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

class QPrinter;
class QWidget;
class TDataGrid;

// How a grid is put on paper: the overview screens' page set-up unless a screen changes it.
struct TGridPrintSettings {
    QPageSize::PageSizeId paper = QPageSize::Letter;
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    double marginMm = 12.7;
    double headerMm = 6.35;   // page header and footer, from the paper's edge
    double footerMm = 6.35;
    QString reportTitle;      // Arial 16 bold above the grid on the first page; may hold line breaks
    QString documentName;     // the print job's title
};

void ApplyPrintSettings(QPrinter &printer, const TGridPrintSettings &settings);

// Paints the grid as shown (visible columns in their order, the rows of expanded groups, the
// cell colours) fitted to the page width, over as many pages as it takes. Returns the pages.
int RenderGrid(const TDataGrid &grid, QPrinter &printer, const TGridPrintSettings &settings);

// The print preview from which the user prints.
void PreviewGrid(const TDataGrid &grid, const TGridPrintSettings &settings, QWidget *parent = nullptr);
