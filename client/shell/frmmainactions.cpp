// The main form's start-up sequence, its listeners and the operations behind its own buttons.
#include "frmmain.h"

#include "aanmelden.h"
#include "apppaths.h"
#include "frmenduser.h"
#include "locallog.h"
#include "locallogviewer.h"
#include "mainformlink.h"
#include "menuscreens.h"
#include "newsletter.h"
#include "periodselection.h"
#include "preparescreen.h"
#include "startupdata.h"
#include "storedprocdataset.h"
#include "registrysettings.h"
#include "screentoolbar.h"
#include "tdmkelvoclient.h"
#include "vynmenubutton.h"
#include "warningdialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <exception>

namespace {

// Turns an exception's message from the local 8-bit encoding into the text written to the local
// log.
QString failureText(const std::exception &e)
{
    return QString::fromLocal8Bit(e.what());
}

// Runs an opener when its screen module has set it.
template <typename Opener, typename... Args>
void runOpener(const Opener &opener, Args &&...args)
{
    // A screen module that is not linked leaves its opener empty, so its button does nothing
    // instead of calling an empty std::function, which would throw std::bad_function_call.
    if (opener)
        opener(std::forward<Args>(args)...);
}

} // namespace

// Listeners and the default grower selection are set before the login. The result is false only
// for a cancelled login; a caught exception is only logged and still returns true, so the window
// is shown even after a failed start-up.
bool TfrmMain::FormCreate()
{
    try {
        PrepareScreen(this);
        WriteRegistryString(RegistryRoot::CurrentUser, kelvoRegistryKey(), QStringLiteral("TESSARO"),
                            QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
        const QString font = PathNextToExecutable(QStringLiteral("FRE3OF9X.TTF"));
        // True only when the font file exists next to the executable and Qt accepts it;
        // addApplicationFont returns -1 when it cannot load the file.
        LabelLayoutAvailable = QFile::exists(font) && QFontDatabase::addApplicationFont(font) >= 0;
        LoggingEnabled = m_commandLine.logEnabled();
        registerListeners();
        // The default is installed only when nothing was assigned before FormCreate, so a caller
        // can put its own selection in place first.
        if (!SelectEndUser) {
            SelectEndUser = [this](int userId) {
                StoredProcDataSet *subNrs = m_session->StoredProc(QStringLiteral("SpOverviewSubNrsByUserID"));
                // The reopen callback closes the procedure, drops any filter and reopens it with
                // the given id as @UserID, passing back whether Open succeeded; the cast relies on
                // the dataset it gets being subNrs.
                return ::SelectEndUser(subNrs, userId, [](ClientDataSet *dataSet, int id) {
                    auto *procedure = static_cast<StoredProcDataSet *>(dataSet);
                    procedure->Close();
                    procedure->setFiltered(false);
                    procedure->setParam(QStringLiteral("@UserID"), id);
                    return procedure->Open();
                });
            };
        }

        std::unique_ptr<TUser> user;
        // m_terminating marks the ending as deliberate, and quit is queued to the event loop
        // rather than called here.
        if (!LoginUser(m_session, m_commandLine, true, &user)) {
            m_terminating = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return false;
        }
        // A failure in any step below is logged as a login exception and skips the remaining
        // steps, but the window is still sized and the buttons are still laid out.
        try {
            m_user = std::move(user);
            MaxPhotoSize = 100000;
            ReloadStartupData();
            LoadUserValues(m_session, *m_user, true);
            UpdateHeaderLabels();
            ApplyMenuRights();
            ShowNewsletter();
            CheckForUpdate();
            m_session->UpdateUserLogin(m_user->CurrentProducerId);
        } catch (const std::exception &e) {
            WriteLocalLog(QStringLiteral("Login Exception : ") + failureText(e));
        }
        // The window takes the available area of its screen before layoutButtons arranges the
        // buttons for that size.
        if (const QScreen *screen = this->screen())
            resize(screen->availableSize());
        layoutButtons();
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("FormCreate : ") + failureText(e));
    }
    return true;
}

void TfrmMain::registerListeners()
{
    // Each handler holds a QPointer, so a notification that arrives after the form is destroyed
    // does nothing instead of touching freed memory.
    QPointer<TfrmMain> self(this);
    // Only the local time of the next match is used, from the next-match notice as well as from
    // each clock tick.
    m_session->OnNextMatch.set([self](double, double local) {
        if (self)
            self->ShowNextMatch(local);
    });
    m_session->OnClockTick.set([self](int, int, double nextMatchLocal, double) {
        if (self)
            self->ShowNextMatch(nextMatchLocal);
    });
    m_session->OnHelpdeskNumber.set([self](const QString &number) {
        if (!self)
            return;
        self->lblHelpdesk->setText(QStringLiteral("HELPDESK : ") + number);
        // Kept in the shared link as well, so other screens can read the helpdesk number.
        TMainFormLink::instance().helpdeskNumber = number;
    });
    m_session->OnServerModeChange.set([self](int mode) {
        if (self)
            self->HandleServerMode(mode);
    });
    m_session->OnTradeProgress.set([self](int, int, double tradeEnd, double) {
        if (self)
            self->HandleTradeProgress(tradeEnd);
    });
    m_session->OnConnectionState.set([self](bool active, const QString &status) {
        if (self)
            self->HandleConnectionState(active, status);
    });
}

void TfrmMain::bindActions()
{
    MenuScreens &screens = MenuScreens::instance();
    // Openers are read when a button is pressed, not when it is bound, so an opener a screen
    // module sets later still takes effect.
    auto bind = [this](MenuPage page, int position, std::function<void()> action) {
        button(page, position)->ActionMenuButton = std::move(action);
    };
    using P = MenuPage;
    // The position is the function key on that page: Main F3 leads to Overviews, Overviews F4 to
    // Logistics, Logistics F11 to More.
    bind(P::Main, 1, [&screens] { runOpener(screens.OpenInsertSupply); });
    bind(P::Main, 2, [&screens] { runOpener(screens.OpenBidOverview); });
    bind(P::Main, 3, [this] { showPage(P::Overviews); });
    bind(P::Main, 4, [this] { ShowNewsletter(); });
    bind(P::Main, 5, [&screens] { runOpener(screens.OpenSupplyRequest, true); });
    bind(P::Main, 6, [this] { ShowSupplyWithoutHall(); });
    bind(P::Main, 7, [this] { ReloadStartupData(); });
    // F12 on the main page closes the window, which goes through closeEvent.
    bind(P::Main, 12, [this] { close(); });
    bind(P::Overviews, 1, [&screens] { runOpener(screens.OpenSupplyOverview); });
    bind(P::Overviews, 3, [&screens] { runOpener(screens.OpenSupplyInActive); });
    bind(P::Overviews, 4, [this] { showPage(P::Logistics); });
    bind(P::Overviews, 5, [this] { ShowLogging(); });
    bind(P::Overviews, 6, [&screens] { runOpener(screens.OpenCatalogus); });
    bind(P::Overviews, 7, [this] { ShowDaySales(); });
    bind(P::Overviews, 8, [&screens] { runOpener(screens.OpenSupplyRequest, true); });
    bind(P::Overviews, 10, [&screens] { runOpener(screens.OpenPeriodePrijsPerSoort); });
    bind(P::Overviews, 11, [&screens] { runOpener(screens.OpenLogboek); });
    bind(P::Logistics, 1, [&screens] { runOpener(screens.OpenSupplyNoHall); });
    bind(P::Logistics, 2, [&screens] { runOpener(screens.OpenHallLocationScan); });
    bind(P::Logistics, 3, [&screens] { runOpener(screens.OpenVrachtbrief); });
    bind(P::Logistics, 4, [&screens] { runOpener(screens.OpenVrachtbriefAfboeken); });
    bind(P::Logistics, 5, [&screens] { runOpener(screens.OpenHallOverview); });
    bind(P::Logistics, 6, [&screens] { runOpener(screens.OpenInsertSupply); });
    bind(P::Logistics, 7, [&screens] { runOpener(screens.OpenSupplySoldInfo); });
    bind(P::Logistics, 8, [&screens] { runOpener(screens.OpenSupplyDump); });
    bind(P::Logistics, 9, [&screens] { runOpener(screens.OpenSupplyReturnToProducer); });
    bind(P::Logistics, 10, [&screens] { runOpener(screens.OpenPlanningKelvo, QDate::currentDate()); });
    bind(P::Logistics, 11, [this] { showPage(P::More); });
    bind(P::More, 1, [&screens] { runOpener(screens.OpenSupplySold); });
    bind(P::More, 2, [&screens] { runOpener(screens.OpenSupplyPerDay); });
    bind(P::More, 3, [&screens] { runOpener(screens.OpenVrachtbrievenOverzicht); });
    // F12 on every sub-page returns straight to the main page.
    for (P page : {P::Overviews, P::Logistics, P::More})
        bind(page, 12, [this] { showPage(P::Main); });
}

void TfrmMain::HandleConnectionState(bool active, const QString &status)
{
    Q_UNUSED(status);
    // A drop counts only when the previous report was active, the session still calls itself
    // connected, this report is inactive and nothing is ending yet. For example, reports true then
    // false give a drop, while false then false do not, because WasConnected is already false.
    const bool lost = WasConnected && m_session->Connected() && !active && !m_terminating;
    WasConnected = active;
    if (!lost)
        return;
    // Set before the warning, so a second report while it is shown restarts nothing.
    m_terminating = true;
    QPointer<TfrmMain> self(this);
    // Shown once the link's handler has returned.
    QTimer::singleShot(0, this, [self] {
        ShowWarning(QStringLiteral("LET OP : DE CONNECTIE MET DRAVIK IS VERBROKEN.\r\n"
                                   "MOGELIJK IS UW INTERNET VERBINDING VERBROKEN.\r\n"
                                   "U WORDT VERZOCHT DE MODULE TE HERSTARTEN."));
        if (self && self->m_restart)
            self->m_restart();
    });
}

void TfrmMain::HandleServerMode(int mode)
{
    // Every mode-3 report sets state 2 and notifies. Any other mode notifies once, as it ends
    // state 2. Example: modes 3, 1, 1 notify twice, then the third report returns silently.
    if (mode == 3) {
        TradingState = 2;
    } else if (TradingState == 2) {
        TradingState = 0;
    } else {
        return;
    }
    if (OnTradingState)
        OnTradingState();
}

void TfrmMain::HandleTradeProgress(double tradeEnd)
{
    // Stored before the listener runs, so a screen that reads TradeEnd from the form sees the new
    // value.
    TradeEnd = tradeEnd;
    if (OnTradeEnd)
        OnTradeEnd(tradeEnd);
}

void TfrmMain::ShowSupplyWithoutHall()
{
    // Only user types 3 and 6 get this list; others, or no user, return silently.
    if (!m_user || (m_user->UserType != 3 && m_user->UserType != 6))
        return;
    try {
        StoredProcDataSet *lots = m_session->StoredProc(QStringLiteral("spSupplyIdNoHall"));
        lots->Close();
        // A procedure that fails to open ends the operation without a message.
        if (!lots->Open())
            return;
        if (lots->recordCount() == 0) {
            ShowWarning(QStringLiteral("GEEN AANVOER ZONDER HAL LOCATIE GEVONDEN"), true);
            return;
        }
        QString lines;
        // One line per lot: the lot id, the grower's login name and the grower's name, shown in
        // the newsletter window under its own title.
        for (lots->first(); !lots->eof(); lots->next()) {
            lines += QStringLiteral("PARTIJ NR : ") + lots->field(QStringLiteral("splID")).asString()
                     + QStringLiteral(", KWEKER NR : ") + lots->field(QStringLiteral("usrLoginName")).asString()
                     + QStringLiteral(" , NAAM : ") + lots->field(QStringLiteral("usrName")).asString()
                     + QStringLiteral("\r\n");
        }
        lots->Close();
        OpenNewsletter(lines, QStringLiteral("PARTIJEN ZONDER HAL"));
    } catch (...) {
        // Failures are ignored here.
    }
}

void TfrmMain::ShowDaySales()
{
    try {
        QDate from;
        QDate to;
        // The transaction list opens only when the period dialog is confirmed and a user is logged
        // in, for the current producer and the chosen dates.
        if (OpenPeriodSelection(&from, &to) && m_user)
            runOpener(MenuScreens::instance().OpenTransactionListProducer, m_user->CurrentProducerId, from, to);
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("TransactionList : ") + failureText(e));
    }
}

void TfrmMain::ShowLogging()
{
    try {
        if (!LoggingEnabled) {
            ShowWarning(QStringLiteral("De logging is niet actief!\r\n\r\nOm de logging te activeren dient u de parameter "
                                       "\"log\" aan de snelkoppeling van de tessaro toe te voegen"));
            return;
        }
        // The viewer opens only when the F5 button of the Overviews page is enabled for this user.
        if (button(MenuPage::Overviews, 5)->EnabledForUser())
            OpenLocalLog();
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("acF5Execute : ") + failureText(e));
    }
}

void TfrmMain::SelectGrower()
{
    try {
        if (!m_user || !IsCommissionAgent(*m_user)) {
            ShowWarning(QStringLiteral("Huidig profiel is niet als commissionair gedefinieerd!"), true);
            return;
        }
        if (!SelectEndUser)
            return;
        // A result of 0 or less means no grower was chosen, and nothing changes.
        const int producer = SelectEndUser(m_user->UserId);
        if (producer <= 0)
            return;
        m_user->CurrentProducerId = producer;
        // Start-up data is reloaded for the new producer before its user values and the header,
        // now with false as LoadUserValues' flag, unlike at login.
        ReloadStartupData();
        LoadUserValues(m_session, *m_user, false);
        UpdateHeaderLabels();
    } catch (...) {
        // Failures are ignored here.
    }
}
