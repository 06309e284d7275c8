/*
 * Grower selection for a commission agent's user. SelectEndUser resets the sub-number list and
 * reopens it through the caller's opener. If the list has rows, it shows TfrmEndUser over it.
 * Typing in edZoek filters the list. F2, a double click or Enter in the grid confirms. The id is
 * read from the list's current row after exec, and the list is unfiltered and closed afterwards
 * whenever it was given, on failure as well.
 */
#include "frmenduser.h"

#include "clientdataset.h"
#include "datagrid.h"
#include "datasetgrid.h"
#include "locallog.h"
#include "preparescreen.h"
#include "screentoolbar.h"
#include "userselectfilter.h"
#include "warningdialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

TfrmEndUser::TfrmEndUser(ClientDataSet *subNrs, QWidget *parent)
    : TfrmStandard(parent)
    , m_subNrs(subNrs)
{
    setObjectName(QStringLiteral("frmEndUser"));
    setHeaderVisible(false);
    setSizeToMonitor(false);
    setTitle(QStringLiteral("SELECTEER GEBRUIKER"));

    auto *label = new QLabel(QStringLiteral("ZOEK OP NAAM"), clientPanel());
    edZoek = new QLineEdit(clientPanel());
    edZoek->setObjectName(QStringLiteral("edZoek"));
    cxGrid = new TDataGrid(clientPanel());
    ShowDataSetInGrid(cxGrid, subNrs,
                      {GridColumn("snrenduserid", "NR"), GridColumn("usrname", "NAAM"),
                       GridColumn("usraddress", "ADRES"), GridColumn("usrlocation", "PLAATS")},
                      QStringLiteral("snrid"));
    cxGrid->setShowGroupPanel(false);
    cxGrid->setShowFooter(false);

    auto *search = new QHBoxLayout;
    search->addWidget(label);
    search->addWidget(edZoek, 1);
    auto *layout = new QVBoxLayout(clientPanel());
    layout->addLayout(search);
    layout->addWidget(cxGrid, 1);

    acOK = toolbar()->addCommand(this, QStringLiteral("acOK"), QStringLiteral("F2 : OK"), {QKeySequence(Qt::Key_F2)},
                                 [this] { confirm(); });
    connect(edZoek, &QLineEdit::textChanged, this, [this] {
        RunGuarded(QStringLiteral("edZoekChange"), [this] { edZoekChange(); });
    });
    connect(cxGrid, &TDataGrid::rowDoubleClicked, this, [this] { confirm(); });
    // Watches the grid's view so Return and Enter confirm instead of reaching the view.
    cxGrid->view()->installEventFilter(this);
    resize(640, 480);
}

// No input check here: confirm always closes as confirmed.
void TfrmEndUser::confirm()
{
    m_confirmed = true;
    accept();
}

void TfrmEndUser::showEvent(QShowEvent *event)
{
    TfrmStandard::showEvent(event);
    FocusCurrentRow(cxGrid, m_subNrs);
    // Focus starts in the search box, so typing filters straight away.
    edZoek->setFocus();
}

void TfrmEndUser::edZoekChange()
{
    // A failed filter is only logged, and the dialog stays open.
    if (!ApplyFilter(m_subNrs, EndUserSearchFilter(edZoek->text())))
        WriteLocalLog(QStringLiteral("edZoekChange : ") + m_subNrs->lastError());
}

bool TfrmEndUser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            // Returning true consumes the key.
            return true;
        }
    }
    return TfrmStandard::eventFilter(watched, event);
}

int SelectEndUser(ClientDataSet *subNrs, int userId, const SubNrsOpener &open)
{
    int result = -1;
    try {
        // A missing list or an empty opener counts as failure and gives -1.
        if (!subNrs || !open)
            throw std::runtime_error("no sub-number list");
        // Closed and unfiltered before opening, so no earlier search hides rows.
        subNrs->close();
        subNrs->setFiltered(false);
        if (!open(subNrs, userId))
            throw std::runtime_error("SpOverviewSubNrsByUserID could not be opened");
        if (subNrs->isEmpty()) {
            ShowWarning(QStringLiteral("Geen sub-gebruikers gevonden!"));
        } else {
            TfrmEndUser dialog(subNrs);
            PrepareScreen(&dialog);
            dialog.exec();
            // Without a current record, for example when the search left no rows, the result stays
            // -1 even after a confirm.
            if (dialog.Confirmed() && subNrs->recNo() >= 0)
                result = subNrs->field(QStringLiteral("snrenduserid")).asInteger();
        }
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("SelectEndUser : ") + QString::fromLocal8Bit(e.what()));
        result = -1;
    }
    // Runs after both success and failure, so the list is left unfiltered and closed.
    if (subNrs) {
        subNrs->setFiltered(false);
        subNrs->close();
    }
    return result;
}
