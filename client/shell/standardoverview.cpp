/*
 * Builds the list screen on the standard screen. The grid fills the client panel edge to edge, and
 * F2 and F3 become toolbar commands. F2 opens a print preview with the screen's print settings. F3
 * exports the grid to a spreadsheet after a save dialog and, for an existing file, an overwrite
 * question.
 */
#include "standardoverview.h"

#include "datagrid.h"
#include "gridexport.h"
#include "locallog.h"
#include "screentoolbar.h"
#include "warningdialog.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QVBoxLayout>

TfrmStandardOverview::TfrmStandardOverview(QWidget *parent)
    : TfrmStandard(parent)
{
    copyHeaderFromMainForm();
    cxGrid = new TDataGrid(clientPanel());
    auto *layout = new QVBoxLayout(clientPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid);
    m_acPrint = toolbar()->addCommand(this, QStringLiteral("acPrint"), QStringLiteral("F2 : AFDRUKKEN"),
                                      {QKeySequence(Qt::Key_F2)}, [this] { acPrintExecute(); });
    m_acExport = toolbar()->addCommand(this, QStringLiteral("acExport"), QStringLiteral("F3 : EXPORT EXCEL"),
                                       {QKeySequence(Qt::Key_F3)}, [this] { acExportExecute(); });
}

void TfrmStandardOverview::acPrintExecute()
{
    PreviewGrid(*cxGrid, m_printSettings, this);
}

QString TfrmStandardOverview::askExportFileName()
{
    QFileDialog dialog(this, QStringLiteral("Opslaan als"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Excel bestanden (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // The overwrite question is ours, in the client's words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // Gives the first selected path, or an empty string when none is selected.
    return dialog.selectedFiles().value(0);
}

void TfrmStandardOverview::acExportExecute()
{
    const QString fileName = askExportFileName();
    // A cancelled dialog gives an empty name; a path naming a directory is dropped as well.
    if (fileName.isEmpty() || QFileInfo(fileName).isDir())
        return;
    // An existing file is written only when ShowWarning returns true; a new file skips the
    // question.
    if (QFileInfo::exists(fileName)
        && !ShowWarning(QStringLiteral("Bestaand bestand overschrijven?\r\n\r\n") + fileName, true))
        return;
    QString error;
    // A failed export is only written to the local log with the exporter's error text, and the
    // user sees no message here.
    if (!ExportGridToSpreadsheet(*cxGrid, fileName, &error))
        WriteLocalLog(QStringLiteral("acExportExecute : ") + error);
}
