/*
 * Grower picker over an already open sub-number list. OpenEindGebruikers checks that the list is
 * open, locates the current grower in it and runs the dialog modally. On confirm the chosen row
 * stays current in the list. done re-locates the remembered grower whenever the dialog closes
 * unconfirmed. Failures are logged and give false.
 */
#include "frmeindgebruikers.h"

#include "clientdataset.h"
#include "datagrid.h"
#include "datasetgrid.h"
#include "locallog.h"
#include "preparescreen.h"

#include <QAction>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {
// An empty list skips the search; both callers ignore the result.
bool locateProducer(ClientDataSet *subNrs, int producerId)
{
    return !subNrs->isEmpty() && subNrs->locate(QStringLiteral("snrendUserID"), producerId);
}
} // namespace

TfrmEindGebruikers::TfrmEindGebruikers(ClientDataSet *subNrs, int currentProducerId, QWidget *parent)
    : TfrmEditStandard(parent)
    , m_subNrs(subNrs)
    , m_producerId(currentProducerId)
{
    setObjectName(QStringLiteral("frmEindGebruikers"));
    setTitle(QStringLiteral("SELECTEER EINDGEBRUIKER"));
    // These replace the base texts and keys, so F1, Return and Enter confirm, and F2 no longer
    // does.
    acOK()->setText(QStringLiteral("F1 : OK"));
    acOK()->setShortcuts({QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    acCancel()->setText(QStringLiteral("F12 : ANNULEREN"));

    cxGrid = new TDataGrid(mainPanel());
    ShowDataSetInGrid(cxGrid, subNrs,
                      {GridColumn("snrsubid", "SUB"), GridColumn("usrname", "NAAM"), GridColumn("usrinitials", "INIT"),
                       GridColumn("usraddress", "ADRES"), GridColumn("usrhousenumber", "NR"),
                       GridColumn("usrlocation", "LOCATIE"), GridColumn("usrtelnr", "TELNR")},
                      QStringLiteral("snrid"));
    cxGrid->setShowGroupPanel(false);
    cxGrid->setShowFooter(false);
    connect(cxGrid, &TDataGrid::rowDoubleClicked, this, [this] { confirm(); });
    auto *layout = new QVBoxLayout(mainPanel());
    layout->addWidget(cxGrid);
    resize(720, 480);
}

void TfrmEindGebruikers::showEvent(QShowEvent *event)
{
    TfrmEditStandard::showEvent(event);
    // Positions the grid on the row that OpenEindGebruikers located before exec.
    FocusCurrentRow(cxGrid, m_subNrs);
    cxGrid->setFocus();
}

void TfrmEindGebruikers::done(int result)
{
    // accept(), reject() and closing the window all end here; without confirmation the list goes
    // back to the grower that was current at the start.
    if (!Confirmed())
        locateProducer(m_subNrs, m_producerId);
    TfrmEditStandard::done(result);
}

bool OpenEindGebruikers(ClientDataSet *subNrs, int currentProducerId)
{
    try {
        // Throwing sends the failure to the catch, which logs it and returns false.
        if (!subNrs || !subNrs->isActive())
            throw std::runtime_error("SpOverviewSubNrsByUserID is not open");
        locateProducer(subNrs, currentProducerId);
        TfrmEindGebruikers dialog(subNrs, currentProducerId);
        PrepareScreen(&dialog);
        dialog.exec();
        return dialog.Confirmed();
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("OpenEindGebruikers : ") + QString::fromLocal8Bit(e.what()));
    }
    return false;
}
