#pragma once

#include "commandline.h"
#include "mainmenu.h"
#include "tuser.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QSystemTrayIcon;
class TdmKelvoClient;
class TUpdateNotice;
class TUpdater;
class TVynMenuButton;

// The main menu: four pages of function-key buttons, the header, the next-match line in the
// caption, and the hub through which the session's notifications reach the open screens. Runs
// the start-up after login, watches the connection and restarts the client when it drops.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    TfrmMain(TdmKelvoClient *session, const CommandLine &commandLine, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The creation sequence: login, start-up loading, header, rights. False when the login was
    // cancelled (the application is to end).
    bool FormCreate();

    // State.
    TUser *User() const { return m_user.get(); }
    void setUser(std::unique_ptr<TUser> user);
    bool LoggingEnabled = false;
    bool LabelLayoutAvailable = false;
    int MaxPhotoSize = 0;
    int BoxRelationCount = 0;
    bool WasConnected = false;
    int TradingState = 0;         // 2 while the trading period runs
    double TradeEnd = 0;
    QString NextMatchLine;
    bool SetupStarted = false;

    // Listener slots for the screens (a screen keeps the listener it replaces and puts it back).
    std::function<void()> OnTradingState;
    std::function<void(double)> OnTradeEnd;

    // Keys and pages.
    MenuPage currentPage() const;
    void showPage(MenuPage page);
    // Fn on the current page (Esc is F12).
    void pressFunctionKey(int n);
    TVynMenuButton *button(MenuPage page, int position) const;

    // Header labels, menu rights, next-match caption.
    void UpdateHeaderLabels();
    void ApplyMenuRights();
    void ShowNextMatch(double nextMatchLocal);

    // Notifications of the session.
    void HandleConnectionState(bool active, const QString &status);
    void HandleServerMode(int mode);
    void HandleTradeProgress(double tradeEnd);

    // The operations behind the buttons that belong to the menu itself.
    void ShowNewsletter();
    void ShowSupplyWithoutHall();
    void ShowDaySales();
    void ShowLogging();
    void SelectGrower();
    void ReloadStartupData();
    // The update check of the start-up: the notice when the server names a newer version.
    void CheckForUpdate();
    TUpdateNotice *updateNotice() const { return m_updateNotice; }
    TUpdater *updater() const { return m_updater; }

    // The grower selection for commission agents: the chosen grower's id, 0 or less for none.
    std::function<int(int userId)> SelectEndUser;

    // What a drop of the connection runs after its warning (RestartApplication by default).
    void setRestartHandler(std::function<void()> restart) { m_restart = std::move(restart); }
    // True once the application is ending without asking (restart, cancelled login).
    bool terminating() const { return m_terminating; }

    QLabel *lblApplication;
    QLabel *lblUser;
    QPushButton *btnEndUser;
    QLabel *lblHelpdesk;
    QLabel *lblUpdate;
    QProgressBar *pbDownload;
    QStackedWidget *pcKweker;
    QSystemTrayIcon *trayIcon = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildTitle();
    void buildPages();
    void bindActions();
    void bindKeys();
    void layoutButtons();
    void registerListeners();
    void createTrayIcon();
    void createUpdater();

    TdmKelvoClient *m_session;
    CommandLine m_commandLine;
    std::unique_ptr<TUser> m_user;
    std::array<std::array<TVynMenuButton *, kMenuPositions>, kMenuPageCount> m_buttons{};
    std::function<void()> m_restart;
    TUpdateNotice *m_updateNotice = nullptr;
    TUpdater *m_updater = nullptr;
    bool m_terminating = false;
    bool m_closeConfirmed = false;
};
