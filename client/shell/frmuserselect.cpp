/*
 * A modal dialog for picking a user from an already loaded users dataset, and OpenUserSelect,
 * which runs it and checks the choice. Typing in the name or client-number field only shows an
 * Enter hint when the text would change the dataset's filter. The filter is applied on Enter or
 * when a field loses focus, and Enter with exactly one row left confirms that row. The grid's
 * focused row follows the dataset's current row, so after confirmation OpenUserSelect reads the
 * chosen user's fields straight from the dataset, then always clears the filter.
 */
#include "frmuserselect.h"

#include "clientdataset.h"
#include "datagrid.h"
#include "datasetgrid.h"
#include "inputbox.h"
#include "locallog.h"
#include "preparescreen.h"
#include "screentoolbar.h"
#include "shellstyle.h"
#include "userselectfilter.h"
#include "warningdialog.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

QList<TGridColumn> userColumns()
{
    return {GridColumn("usrloginname", "CLIENT NR"), GridColumn("usrname", "NAAM"),
            GridColumn("usrinitials", "INITIALEN"), GridColumn("usraddress", "ADRES"),
            GridColumn("usrlocation", "LOKATIE"), GridColumn("usrpostcode", "POSTCODE"),
            GridColumn("usrcountry", "LAND"), GridColumn("usrtelnr", "TELNR"), GridColumn("usrfax", "FAX"),
            GridColumn("usremail", "E-MAIL"), GridColumn("usrid", "NR", false),
            GridColumn("usrhousenumber", "HUISNR", false)};
}

bool isEnter(const QKeyEvent *key)
{
    // Accepts both the main Return key and the keypad Enter key.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

TfrmUserSelect::TfrmUserSelect(ClientDataSet *users, QWidget *parent)
    : TfrmEditStandard(parent)
    , m_users(users)
{
    setObjectName(QStringLiteral("frmUserSelect"));
    setTitle(QStringLiteral("SELECTEER GEBRUIKER"));
    acCancel()->setText(QStringLiteral("F12 : ANNULEREN"));

    auto *nameLabel = new QLabel(QStringLiteral("ZOEK OP &NAAM"), mainPanel());
    edName = new QLineEdit(mainPanel());
    edName->setObjectName(QStringLiteral("edName"));
    nameLabel->setBuddy(edName);
    auto *numberLabel = new QLabel(QStringLiteral("ZOEK OP &CLIENT NR"), mainPanel());
    edClientNr = new QLineEdit(mainPanel());
    edClientNr->setObjectName(QStringLiteral("edClientNr"));
    numberLabel->setBuddy(edClientNr);
    lblEnter = new QLabel(QStringLiteral("DRUK OP <ENTER> OM TE BEVESTIGEN"), mainPanel());
    lblEnter->setObjectName(QStringLiteral("lblEnter"));
    lblEnter->setTextFormat(Qt::PlainText);
    lblEnter->setFont(ShellStyle::ArialFont(10, true));
    lblEnter->hide();

    cxGrid = new TDataGrid(mainPanel());
    // Rows are keyed by usrid, and the incremental search of the grid runs on the login name.
    ShowDataSetInGrid(cxGrid, users, userColumns(), QStringLiteral("usrid"));
    cxGrid->setIncrementalSearchField(QStringLiteral("usrloginname"));
    cxGrid->setAlternatingRows(true, Qt::white, QColor(0xE6, 0xE6, 0xE6));
    cxGrid->setShowGroupPanel(false);
    cxGrid->setShowFooter(false);

    auto *fields = new QGridLayout;
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(edName, 0, 1);
    fields->addWidget(numberLabel, 1, 0);
    fields->addWidget(edClientNr, 1, 1);
    fields->addWidget(lblEnter, 0, 2, 2, 1);
    fields->setColumnStretch(2, 1);
    auto *layout = new QVBoxLayout(mainPanel());
    layout->addLayout(fields);
    layout->addWidget(cxGrid, 1);

    acSearch = toolbar()->addCommand(this, QStringLiteral("acSearch"), QStringLiteral("F3 : ZOEK OP GEBRUIKERNUMMER"),
                                     {QKeySequence(Qt::Key_F3)}, [this] { acSearchExecute(); });
    // Alt+N and Alt+C focus their field and select its text.
    for (QLineEdit *edit : {edName, edClientNr}) {
        auto *shortcut = new QShortcut(QKeySequence(edit == edName ? Qt::ALT | Qt::Key_N : Qt::ALT | Qt::Key_C), this);
        connect(shortcut, &QShortcut::activated, edit, [edit] {
            edit->setFocus(Qt::ShortcutFocusReason);
            edit->selectAll();
        });
        // textEdited fires only on user typing, not on setText, so text set from code does not
        // refresh the hint.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            RunGuarded(QStringLiteral("edNameChange"), [this] { edNameChange(); });
        });
    }
    connect(cxGrid, &TDataGrid::rowDoubleClicked, this, [this] { confirm(); });
    edName->setFocus();
}

QString TfrmUserSelect::SearchFilter() const
{
    return UserSearchFilter(edName->text(), edClientNr->text());
}

void TfrmUserSelect::showEvent(QShowEvent *event)
{
    TfrmEditStandard::showEvent(event);
    // Example: a 1920x1080 screen gives a 1820x980 dialog.
    if (const QScreen *screen = this->screen()) {
        const QSize size = screen->size();
        resize(size.width() - 100, size.height() - 100);
    }
    // Installed after PrepareScreen's Enter handling, so these run first.
    if (!m_keysInstalled) {
        m_keysInstalled = true;
        edName->installEventFilter(this);
        edClientNr->installEventFilter(this);
        cxGrid->view()->installEventFilter(this);
    }
    FocusCurrentRow(cxGrid, m_users);
    edName->setFocus();
}

void TfrmUserSelect::edNameChange()
{
    const QString filter = SearchFilter();
    const bool anyText = !edName->text().trimmed().isEmpty() || !edClientNr->text().trimmed().isEmpty();
    // The hint appears only when a field holds non-blank text and the resulting filter differs
    // from the one in force, so clearing both fields hides it.
    lblEnter->setVisible(filter != FilterInForce(m_users) && anyText);
}

void TfrmUserSelect::applySearch()
{
    const QString filter = SearchFilter();
    // The filter is applied only when it differs; a failure is logged with the dataset's last
    // error.
    if (filter != FilterInForce(m_users) && !ApplyFilter(m_users, filter))
        WriteLocalLog(QStringLiteral("edNameChange Exception : ") + m_users->lastError());
    lblEnter->hide();
    // OK stays enabled when no filter is in force or the filter leaves rows; a filter that matches
    // nothing disables it.
    acOK()->setEnabled(!m_users->filtered() || m_users->recordCount() > 0);
}

bool TfrmUserSelect::edNameKeyDown(QKeyEvent *event)
{
    // Any modifier except the keypad one leaves the key unhandled, so Shift+Enter passes on, while
    // keypad Enter still counts.
    if (!isEnter(event) || (event->modifiers() & ~Qt::KeypadModifier))
        return false;
    // With exactly one row in the current list, Enter confirms it at once, without applying new
    // text first.
    if (m_users->recordCount() == 1) {
        confirm();
        return true;
    }
    const bool anyText = !edName->text().trimmed().isEmpty() || !edClientNr->text().trimmed().isEmpty();
    if (SearchFilter() != FilterInForce(m_users) && anyText)
        applySearch();
    // Every handled Enter ends in the grid, with the first data row focused and selected when
    // there is one.
    focusGrid();
    return true;
}

void TfrmUserSelect::focusGrid()
{
    cxGrid->view()->setFocus(Qt::OtherFocusReason);
    if (cxGrid->focusFirstDataRow())
        cxGrid->selectFocusedRow();
}

void TfrmUserSelect::acSearchExecute()
{
    QString text;
    if (!InputText(QStringLiteral("GEEF KWEKER NUMMER"), QStringLiteral("KWEKER NR : "), text))
        return;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool isNumber = false;
    // Only digits that also fit in an int count as a number: "0042" passes, while "12a" or an
    // oversized value gives the warning.
    if (digits.match(text).hasMatch())
        text.toInt(&isNumber);
    if (!isNumber) {
        ShowWarning(QStringLiteral("Geen geldig koper nr ingegeven!"));
    } else if (!m_users->locate(QStringLiteral("usrLoginName"), text)) {
        ShowWarning(QStringLiteral("Gebruiker ") + text + QStringLiteral(" kon niet worden gevonden!"));
    } else {
        FocusCurrentRow(cxGrid, m_users);
    }
    // Focus goes to the grid in every case, including after a warning.
    cxGrid->view()->setFocus(Qt::OtherFocusReason);
}

bool TfrmUserSelect::eventFilter(QObject *watched, QEvent *event)
{
    const bool isField = watched == edName || watched == edClientNr;
    // Leaving a search field applies its filter.
    if (isField && event->type() == QEvent::FocusOut) {
        RunGuarded(QStringLiteral("edNameChange"), [this] { applySearch(); });
    } else if (isField && event->type() == QEvent::KeyPress) {
        bool handled = false;
        RunGuarded(QStringLiteral("edNameKeyDown"),
                   [&] { handled = edNameKeyDown(static_cast<QKeyEvent *>(event)); });
        // A handled Enter is swallowed; other keys go on to the base class's filter.
        if (handled)
            return true;
    } else if (watched == cxGrid->view() && event->type() == QEvent::KeyPress
               && isEnter(static_cast<QKeyEvent *>(event))) {
        // Enter in the grid confirms the focused row and never reaches the grid itself.
        RunGuarded(QStringLiteral("cxGridSelectUserDBTableView1KeyDown"), [this] { confirm(); });
        return true;
    }
    return TfrmEditStandard::eventFilter(watched, event);
}

bool OpenUserSelect(ClientDataSet *users, bool forSupply, bool forTransaction,
                    const std::function<void(int userId)> &onChosen)
{
    bool result = false;
    try {
        if (!users || !users->isActive())
            throw std::runtime_error("tblUsers is not open");
        if (!users->isEmpty())
            users->first();
        {
            TfrmUserSelect dialog(users);
            PrepareScreen(&dialog);
            dialog.exec();
            if (dialog.Confirmed()) {
                // A negative recNo means there is no current row: the checks then see an inactive
                // user with level and account type 0.
                const bool onRow = users->recNo() >= 0;
                const bool active = onRow && users->field(QStringLiteral("usrActive")).asBoolean();
                const int level = onRow ? users->field(QStringLiteral("usrLevel")).asInteger() : 0;
                const int accountType = onRow ? users->field(QStringLiteral("usrNewAcounttype")).asInteger() : 0;
                const UserChoiceRefusal refusal = CheckChosenUser(active, level, accountType, forSupply, forTransaction);
                if (refusal != UserChoiceRefusal::None) {
                    ShowWarning(UserChoiceWarning(refusal));
                } else {
                    result = true;
                    if (onChosen)
                        onChosen(users->field(QStringLiteral("usrID")).asInteger());
                }
            }
        }
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("OpenUserSelect Exception : ") + QString::fromLocal8Bit(e.what()));
        result = false;
    }
    // From now on the list shows every row it holds.
    if (users) {
        users->setFiltered(false);
        users->setFilter(QString());
    }
    return result;
}
