#pragma once

#include "gridprinter.h"
#include "standardscreen.h"

class TDataGrid;

// Base of the list screens: a read-only grid with row selection, "F2 : AFDRUKKEN" (print
// preview of the grid) and "F3 : EXPORT EXCEL" (spreadsheet export with a save dialog).
class TfrmStandardOverview : public TfrmStandard
{
    Q_OBJECT
public:
    explicit TfrmStandardOverview(QWidget *parent = nullptr);

    TDataGrid *grid() const { return cxGrid; }
    TGridPrintSettings &printSettings() { return m_printSettings; }
    QAction *acPrint() const { return m_acPrint; }
    QAction *acExport() const { return m_acExport; }

    void acPrintExecute();
    void acExportExecute();

protected:
    // Asks where to export; empty when the user cancelled.
    virtual QString askExportFileName();

    TDataGrid *cxGrid;

private:
    TGridPrintSettings m_printSettings;
    QAction *m_acPrint;
    QAction *m_acExport;
};
