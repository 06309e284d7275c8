/*
 * Builds the common full-screen frame (header, title panel, toolbar with close, client panel) and
 * keeps it in step with the main form through TMainFormLink. The header texts are copied, and
 * while the screen lives it takes over the main form's next-match listener, handing the replaced
 * one back once, from done() or the destructor. Every show resizes the window to the first monitor
 * unless that is switched off, and minimising the window is widened to all top-level windows.
 */
#include "standardscreen.h"

#include "datagrid.h"
#include "panel.h"
#include "screentoolbar.h"
#include "shellstyle.h"
#include "titlepanel.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {
// Used by showEvent only when Qt reports no screen at all.
const QSize kFallbackMonitor(1024, 768);
}

void MinimizeApplication()
{
    // Guards against re-entry: if minimising a window comes back here through that window's change
    // event, the nested call returns at once.
    static bool busy = false;
    if (busy)
        return;
    busy = true;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        // Hidden windows and those already minimised are skipped.
        if (w->isVisible() && !w->isMinimized())
            w->showMinimized();
    }
    busy = false;
}

bool ApplyMinimizeRule(QWidget *window, QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange)
        return false;
    auto *change = static_cast<QWindowStateChangeEvent *>(event);
    // Acts only on the transition into the minimised state; a change that leaves the window
    // unminimised, or one that starts from minimised, is ignored.
    if (!window->isMinimized() || (change->oldState() & Qt::WindowMinimized))
        return false;
    MinimizeApplication();
    return true;
}

TfrmStandard::TfrmStandard(QWidget *parent)
    : QDialog(parent)
{
    ShellStyle::InstallArialSubstitute();
    // These texts are set through the grid class, not on one grid of this screen.
    TDataGrid::setGroupByHint(QStringLiteral("Sleep de kolommen naar hier om te groeperen"));
    TDataGrid::setCustomizeText(QStringLiteral("Aanpassen"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);

    pnlHeader = new TPanel(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setGradient(false);
    pnlHeader->setTag(1);
    lblApplication = new QLabel(pnlHeader);
    lblApplication->setObjectName(QStringLiteral("lblApplication"));
    lblUser = new QLabel(pnlHeader);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblHelpdesk = new QLabel(pnlHeader);
    lblHelpdesk->setObjectName(QStringLiteral("lblHelpdesk"));
    lblStandardNextMatchInfo = new QLabel(QStringLiteral("-"), pnlHeader);
    lblStandardNextMatchInfo->setObjectName(QStringLiteral("lblStandardNextMatchInfo"));
    auto *logo = new QLabel(QStringLiteral("DRAVIK"), pnlHeader);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setFont(ShellStyle::ArialFont(18, true));
    logo->setStyleSheet(QStringLiteral("color: #2E3192;"));
    for (QLabel *label : {lblApplication, lblUser, lblHelpdesk, lblStandardNextMatchInfo})
        label->setFont(ShellStyle::ArialFont(9, label == lblStandardNextMatchInfo));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(lblApplication);
    texts->addWidget(lblUser);
    auto *right = new QVBoxLayout;
    right->setSpacing(1);
    right->addWidget(lblHelpdesk);
    right->addWidget(lblStandardNextMatchInfo);
    auto *header = new QHBoxLayout(pnlHeader);
    header->setContentsMargins(8, 4, 8, 4);
    // The two text columns share the width equally, and the logo keeps its natural size.
    header->addLayout(texts, 1);
    header->addLayout(right, 1);
    header->addWidget(logo);

    PNLTITLE = new TTitlePanel(this);
    // A double-click on the title switches between a borderless maximised window and a framed
    // normal one.
    connect(PNLTITLE, &TTitlePanel::doubleClicked, this, [this] { ToggleBorderlessMaximized(this); });

    m_toolbar = new TScreenToolbar(this);
    m_acClose = m_toolbar->addCommand(this, QStringLiteral("acClose"), QStringLiteral("F12 : AFSLUITEN"),
                                      {QKeySequence(Qt::Key_F12), QKeySequence(Qt::Key_Escape)},
                                      [this] { close(); });
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("pnlClient"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlHeader);
    layout->addWidget(PNLTITLE);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_client, 1);

    TMainFormLink &link = TMainFormLink::instance();
    copyHeaderFromMainForm();
    lblHelpdesk->setText(QStringLiteral("HELPDESK : ") + link.helpdeskNumber);
    // The listener is replaced only when the main form has one; the listener it replaces is kept
    // so giveBackNextMatchSlot can restore it.
    if (link.hasNextMatchListener()) {
        m_replacedListener = link.setNextMatchListener(
            [this] { lblStandardNextMatchInfo->setText(TMainFormLink::instance().nextMatchLine()); });
        m_holdsNextMatchSlot = true;
    }
}

TfrmStandard::~TfrmStandard()
{
    giveBackNextMatchSlot();
}

void TfrmStandard::copyHeaderFromMainForm()
{
    const TMainFormLink &link = TMainFormLink::instance();
    lblApplication->setText(link.applicationText);
    lblUser->setText(link.userText);
}

void TfrmStandard::setTitle(const QString &title)
{
    PNLTITLE->setCaption(title);
    setWindowTitle(title);
}

QString TfrmStandard::title() const
{
    return PNLTITLE->caption();
}

void TfrmStandard::setHeaderVisible(bool visible)
{
    pnlHeader->setVisible(visible);
}

void TfrmStandard::done(int result)
{
    giveBackNextMatchSlot();
    QDialog::done(result);
}

void TfrmStandard::giveBackNextMatchSlot()
{
    // The flag makes the restore happen once, whichever of done() and the destructor runs first.
    if (!m_holdsNextMatchSlot)
        return;
    m_holdsNextMatchSlot = false;
    TMainFormLink::instance().setNextMatchListener(std::move(m_replacedListener));
}

void TfrmStandard::showEvent(QShowEvent *event)
{
    if (m_sizeToMonitor && !isMaximized() && !isFullScreen()) {
        const QScreen *monitor = QGuiApplication::primaryScreen();
        const auto screens = QGuiApplication::screens();
        // The first screen in the list wins over the primary screen whenever the list is not
        // empty.
        if (!screens.isEmpty())
            monitor = screens.first();
        resize(monitor ? monitor->geometry().size() : kFallbackMonitor);
    }
    // Refreshed on every show, so the label is current even without a listener update.
    lblStandardNextMatchInfo->setText(TMainFormLink::instance().nextMatchLine());
    QDialog::showEvent(event);
}

void TfrmStandard::changeEvent(QEvent *event)
{
    ApplyMinimizeRule(this, event);
    QDialog::changeEvent(event);
}
