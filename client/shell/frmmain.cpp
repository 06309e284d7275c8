/*
 * Main menu window with a header of application and user texts, a title bar with update
 * indicators, and a stack of menu pages of TVynMenuButton laid out in two columns. There is one
 * function-key action per button position, F1 onward, plus Esc on F12. Each action goes through
 * pressFunctionKey to the current page's button at that position, subject to its right for the
 * user. setUser replaces the user and refreshes header texts and rights. Closing asks for
 * confirmation unless terminating or already confirmed, then quits.
 */
#include "frmmain.h"

#include "aanmelden.h"
#include "apprestart.h"
#include "apppaths.h"
#include "daynumber.h"
#include "locallog.h"
#include "mainformlink.h"
#include "panel.h"
#include "preparescreen.h"
#include "registrysettings.h"
#include "screentoolbar.h"
#include "shellstyle.h"
#include "tdmkelvoclient.h"
#include "titlepanel.h"
#include "vynmenubutton.h"
#include "warningdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>


namespace {

constexpr int kButtonGap = 20;
constexpr int kColumnGap = 10;

} // namespace

TfrmMain::TfrmMain(TdmKelvoClient *session, const CommandLine &commandLine, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_commandLine(commandLine)
    , m_restart([] { RestartApplication(); })
{
    ShellStyle::InstallArialSubstitute();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("TESSARO"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildTitle());
    pcKweker = new QStackedWidget(central);
    pcKweker->setObjectName(QStringLiteral("pcKweker"));
    layout->addWidget(pcKweker, 1);
    setCentralWidget(central);
    buildPages();
    bindActions();
    bindKeys();
    createTrayIcon();
    createUpdater();
    // Runs last: it needs the header labels, and ApplyMenuRights uses every button without a null
    // test, so buildPages must come first.
    UpdateHeaderLabels();
    ApplyMenuRights();
}

TfrmMain::~TfrmMain()
{
    // Clears the session's callbacks before the window goes away.
    m_session->OnConnectionState.clear();
    m_session->OnNextMatch.clear();
    m_session->OnClockTick.clear();
    m_session->OnHelpdeskNumber.clear();
    m_session->OnServerModeChange.clear();
    m_session->OnTradeProgress.clear();
}

QWidget *TfrmMain::buildHeader()
{
    auto *header = new TPanel(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    header->setGradient(false);
    header->setTag(1);
    header->setFixedHeight(64);
    lblApplication = new QLabel(header);
    lblApplication->setObjectName(QStringLiteral("lblApplication"));
    lblUser = new QLabel(header);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblUser->setTextFormat(Qt::PlainText);
    btnEndUser = new QPushButton(QStringLiteral("- selecteer kweker"), header);
    btnEndUser->setObjectName(QStringLiteral("btnEndUser"));
    btnEndUser->setFlat(true);
    btnEndUser->setCursor(Qt::PointingHandCursor);
    btnEndUser->setFocusPolicy(Qt::NoFocus);
    // Hidden until UpdateHeaderLabels shows it for a commission agent.
    btnEndUser->hide();
    connect(btnEndUser, &QPushButton::clicked, this, [this] { SelectGrower(); });
    lblHelpdesk = new QLabel(header);
    lblHelpdesk->setObjectName(QStringLiteral("lblHelpdesk"));
    auto *logo = new QLabel(QStringLiteral("DRAVIK"), header);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setFont(ShellStyle::ArialFont(18, true));
    logo->setStyleSheet(QStringLiteral("color: #2E3192;"));
    for (QLabel *label : {lblApplication, lblUser, lblHelpdesk})
        label->setFont(ShellStyle::ArialFont(10, true));
    btnEndUser->setFont(ShellStyle::ArialFont(10, true));

    auto *userLine = new QHBoxLayout;
    userLine->setSpacing(10);
    userLine->addWidget(lblUser);
    userLine->addWidget(btnEndUser);
    userLine->addStretch(1);
    auto *texts = new QVBoxLayout;
    texts->addWidget(lblApplication);
    texts->addLayout(userLine);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 4, 12, 4);
    row->addLayout(texts, 1);
    row->addWidget(lblHelpdesk);
    row->addSpacing(20);
    row->addWidget(logo);
    return header;
}

QWidget *TfrmMain::buildTitle()
{
    auto *title = new TTitlePanel(this);
    title->setObjectName(QStringLiteral("pnlTitle"));
    title->setCaption(QStringLiteral("HOOFDMENU"));
    title->setColor(ShellStyle::kTitlePanel);
    lblUpdate = new QLabel(title);
    lblUpdate->setObjectName(QStringLiteral("lblUpdate"));
    QFont font = ShellStyle::ArialFont(10, true);
    font.setUnderline(true);
    lblUpdate->setFont(font);
    lblUpdate->setStyleSheet(QStringLiteral("color: navy;"));
    lblUpdate->setCursor(Qt::PointingHandCursor);
    lblUpdate->hide();
    pbDownload = new QProgressBar(title);
    pbDownload->setObjectName(QStringLiteral("pbDownload"));
    pbDownload->setFixedWidth(200);
    pbDownload->hide();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 12, 0);
    row->addStretch(1);
    row->addWidget(lblUpdate);
    row->addWidget(pbDownload);
    // Joins the title panel's own box layout, where the stretch pushes the update label and
    // progress bar to the right.
    if (auto *box = qobject_cast<QBoxLayout *>(title->layout()))
        box->addLayout(row);
    else
        row->setParent(title);
    return title;
}

void TfrmMain::buildPages()
{
    // The stack index of each page equals its MenuPage value, since showPage and currentPage
    // convert directly between them.
    for (int page = 0; page < kMenuPageCount; ++page) {
        auto *widget = new QWidget(pcKweker);
        widget->setObjectName(QStringLiteral("tsPage%1").arg(page));
        widget->setMouseTracking(true);
        // Mouse tracking delivers moves without a pressed button to eventFilter, which clears the
        // hover borders.
        widget->installEventFilter(this);
        for (int position = 1; position <= kMenuPositions; ++position) {
            auto *button = new TVynMenuButton(widget);
            button->setObjectName(QStringLiteral("mb%1_F%2").arg(page).arg(position));
            button->setCaptionShortCut(QStringLiteral("F%1").arg(position));
            button->setCaptionTitle(MenuTitle(MenuPage(page), position));
            button->MenuValue = position;
            // Buttons are stored as m_buttons[page][position - 1]; MenuValue keeps the 1-based
            // position.
            m_buttons[page][position - 1] = button;
        }
        pcKweker->addWidget(widget);
    }
}

TVynMenuButton *TfrmMain::button(MenuPage page, int position) const
{
    // Positions outside 1..kMenuPositions give nullptr; the page is not range-checked.
    if (position < 1 || position > kMenuPositions)
        return nullptr;
    return m_buttons[int(page)][position - 1];
}

MenuPage TfrmMain::currentPage() const
{
    return MenuPage(pcKweker->currentIndex());
}

void TfrmMain::showPage(MenuPage page)
{
    pcKweker->setCurrentIndex(int(page));
    layoutButtons();
}

void TfrmMain::pressFunctionKey(int n)
{
    TVynMenuButton *target = button(currentPage(), n);
    if (!target)
        return;
    // On the main page F5, F6 and F7 act without the enabled test.
    const bool untested = currentPage() == MenuPage::Main && n >= 5 && n <= 7;
    // A button the user has no right to ignores its key.
    if (!untested && !target->EnabledForUser())
        return;
    // A button with no action does nothing; otherwise the action runs under a name such as
    // "acF3Execute" for F3.
    if (target->ActionMenuButton)
        RunGuarded(QStringLiteral("acF%1Execute").arg(n), target->ActionMenuButton);
}

void TfrmMain::bindKeys()
{
    for (int n = 1; n <= kMenuPositions; ++n) {
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("acF%1").arg(n));
        // The Qt function-key codes are consecutive, so n = 3 gives F3.
        QList<QKeySequence> keys{QKeySequence(Qt::Key_F1 + n - 1)};
        if (n == 12)
            keys.append(QKeySequence(Qt::Key_Escape));
        action->setShortcuts(keys);
        // The keys work anywhere in the main window, not only in the focused widget.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, n] { pressFunctionKey(n); });
        addAction(action);
    }
}

void TfrmMain::layoutButtons()
{
    // Positions 1-6 form a left column that ends 10 pixels left of the middle, and 7 onward a
    // right column 10 pixels right of it. Each row is at row * (h + 20) + 20; with h = 40,
    // positions 1 and 7 sit at y 80 and position 6 at 380.
    const int half = width() / 2;
    for (const auto &page : m_buttons) {
        for (int i = 0; i < kMenuPositions; ++i) {
            TVynMenuButton *b = page[i];
            if (!b)
                continue;
            const int position = i + 1;
            const int h = b->height();
            if (position <= 6)
                b->move(half - kColumnGap - b->width(), position * (h + kButtonGap) + kButtonGap);
            else
                b->move(half + kColumnGap, (position - 6) * (h + kButtonGap) + kButtonGap);
        }
    }
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The column positions depend on half the window width, so every resize lays the buttons out
    // again.
    layoutButtons();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Over the page background every button of the page loses its hover border.
    if (event->type() == QEvent::MouseMove && watched == pcKweker->currentWidget()) {
        for (TVynMenuButton *b : m_buttons[pcKweker->currentIndex()])
            b->showDeselectBorder();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Takes ownership; a null user empties the user line, hides the grower button and computes the
// rights for no user.
void TfrmMain::setUser(std::unique_ptr<TUser> user)
{
    m_user = std::move(user);
    UpdateHeaderLabels();
    ApplyMenuRights();
}

void TfrmMain::UpdateHeaderLabels()
{
    const QString application = ApplicationCaption();
    lblApplication->setText(application);
    // Plain text: an "&" in a name shows as typed.
    const QString user = m_user ? QStringLiteral("GEBRUIKER : ") + (m_user->Initials + QLatin1Char(' ') + m_user->Name).trimmed()
                                : QString();
    lblUser->setText(user);
    lblUser->setToolTip(m_user ? AccountTypeName(m_user->AccountType) : QString());
    btnEndUser->setVisible(m_user && IsCommissionAgent(*m_user));
    // The header texts are mirrored into the shared TMainFormLink instance.
    TMainFormLink &link = TMainFormLink::instance();
    link.applicationText = application;
    link.userText = user;
}

void TfrmMain::ApplyMenuRights()
{
    for (int page = 0; page < kMenuPageCount; ++page) {
        for (int position = 1; position <= kMenuPositions; ++position)
            button(MenuPage(page), position)->setEnabledForUser(MenuButtonEnabled(MenuPage(page), position, m_user.get()));
    }
}

void TfrmMain::ShowNextMatch(double nextMatchLocal)
{
    // Converts the day number through DayNumber; the line becomes the window title and is also
    // handed to TMainFormLink.
    const QDateTime moment = DayNumber::toDateTime(nextMatchLocal);
    NextMatchLine = QStringLiteral("EERST VOLGENDE MATCH : ") + moment.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
    setWindowTitle(NextMatchLine);
    TMainFormLink::instance().setNextMatchLine(NextMatchLine);
}

void TfrmMain::createTrayIcon()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    trayIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
    trayIcon->setToolTip(QStringLiteral("DRAVIK BLOEMBOLLEN VEILING\nTESSARO"));
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this] {
        // showNormal first restores a minimized or hidden window, and the window is then maximized
        // and brought to the front.
        showNormal();
        showMaximized();
        raise();
        activateWindow();
    });
    trayIcon->show();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Asks only when not terminating and not yet confirmed; answering no ignores the close.
    if (!m_terminating && !m_closeConfirmed
        && !ShowWarning(QStringLiteral("BENT U ZEKER DAT U DE TESSARO WILT AFSLUITEN?"), true)) {
        event->ignore();
        return;
    }
    // Marked confirmed so any later close event passes without asking again.
    m_closeConfirmed = true;
    m_user.reset();
    if (trayIcon)
        trayIcon->hide();
    event->accept();
    // The quit is queued, so it runs only after this close event has been accepted.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
