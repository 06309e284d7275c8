/*
 * Tests the main menu form: which buttons each user type and login level may use, function-key
 * navigation between menu pages, the header and title texts, closing, forwarding of server trading
 * state, start-up and connection loss, and the newsletter and period selection dialogs.
 * initTestCase starts the shared server and replaces the screen openers in the MenuScreens
 * singleton with lambdas that append their names to m_opened. A test therefore reads which screen
 * a key asked for instead of opening it. Most tests give the form a profile made locally by
 * profile() and never log in; only the start-up test logs in, against its own server. cleanup
 * clears m_opened and cancels pending modal handlers after each test.
 */
#include "apppaths.h"
#include "commandline.h"
#include "frmmain.h"
#include "mainformlink.h"
#include "menuscreens.h"
#include "newsletter.h"
#include "periodselection.h"
#include "modaldriver.h"
#include "serverprocess.h"
#include "tdmkelvoclient.h"
#include "vynmenubutton.h"
#include "warningdialog.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// Builds a profile without the server: user and current producer are both 101, Level equals
// loginLevel with no mapping, and accountType fills both account type fields.
std::unique_ptr<TUser> profile(int userType, int loginLevel, int accountType = 4)
{
    auto user = std::make_unique<TUser>();
    user->UserId = user->CurrentProducerId = 101;
    user->UserType = userType;
    user->LoginLevel = loginLevel;
    user->Level = loginLevel;
    user->AccountType = user->LoginAccountType = accountType;
    user->Name = QStringLiteral("BAKKER & ZONEN");
    user->Initials = QStringLiteral("JB");
    return user;
}

// Walks positions 1 to kMenuPositions in order and joins the titles of enabled buttons with '|';
// enabled buttons without a title are skipped, so empty places add no empty field.
QString enabledTitles(TfrmMain &form, MenuPage page)
{
    QStringList titles;
    for (int position = 1; position <= kMenuPositions; ++position) {
        TVynMenuButton *b = form.button(page, position);
        if (b->EnabledForUser() && !b->CaptionTitle().isEmpty())
            titles << b->CaptionTitle();
    }
    return titles.join(QLatin1Char('|'));
}

} // namespace

class TestMainMenu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void rights_data();
    void rights();
    void functionKeys_data();
    void functionKeys();
    void headerLabels();
    void closeAsks();
    void tradingStateForwarded();
    void startupAndConnectionLoss();
    void newsletterDialog_data();
    void newsletterDialog();
    void periodSelection();

private:
    std::unique_ptr<TdmKelvoClient> session();

    ServerProcess m_server;
    QTemporaryDir m_dir;
    // Names of the openers called during the current test, in call order.
    QStringList m_opened;
};

void TestMainMenu::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SetExecutableFolder(m_dir.path());
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_server.addUser(QStringLiteral("1001"), QStringLiteral("Tulp-1001"), 1, 4, 0) > 0);
    // Every opener records its name, so a key shows which screen it opened.
    MenuScreens &s = MenuScreens::instance();
    // record takes a name and returns the opener; the name is a string literal, so the captured
    // pointer stays valid after initTestCase returns.
    auto record = [this](const char *name) { return [this, name] { m_opened << QString::fromLatin1(name); }; };
    s.OpenInsertSupply = record("OpenInsertSupply");
    s.OpenBidOverview = record("OpenBidOverview");
    // The supply request opener takes a flag; arg turns true into 1, giving "OpenSupplyRequest 1".
    s.OpenSupplyRequest = [this](bool answering) { m_opened << QStringLiteral("OpenSupplyRequest %1").arg(answering); };
    s.OpenSupplyOverview = record("OpenSupplyOverview");
    s.OpenLogboek = record("OpenLogboek");
    s.OpenVrachtbrief = record("OpenVrachtbrief");
    s.OpenSupplySold = record("OpenSupplySold");
}

void TestMainMenu::cleanup()
{
    CancelPendingModals();
    // Cleared so one test's openers do not appear in the next test's result.
    m_opened.clear();
}

std::unique_ptr<TdmKelvoClient> TestMainMenu::session()
{
    // An unparented client on an INI that no test writes, at the shared server's port.
    auto client = std::make_unique<TdmKelvoClient>(nullptr, m_dir.filePath(QStringLiteral("none.ini")));
    client->setServerPort(m_server.port());
    return client;
}

void TestMainMenu::rights_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<int>("loginLevel");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("overviews");
    // The expected strings list enabled titles in position order; the staff list adds LOGISTIEK
    // OVERZICHTEN and LOGBOEK to the base list.
    const QString overviewsBase = QStringLiteral("EIGEN AANVOER OVERZICHT|INACTIEVE AANVOER OVERZICHT|LOGGING|INZIEN CATALOGUS|"
                                                 "DAGSTAAT VERKOOP|OPENSTAANDE VRAAG|PERIODEPRIJS PER SOORT|TERUG NAAR HOOFDMENU");
    const QString overviewsStaff = QStringLiteral("EIGEN AANVOER OVERZICHT|INACTIEVE AANVOER OVERZICHT|LOGISTIEK OVERZICHTEN|LOGGING|"
                                                  "INZIEN CATALOGUS|DAGSTAAT VERKOOP|OPENSTAANDE VRAAG|PERIODEPRIJS PER SOORT|LOGBOEK|"
                                                  "TERUG NAAR HOOFDMENU");
    const QString rest = QStringLiteral("NIEUWSBRIEF HEROPENEN|GEVRAAGD");
    // Type 3 gets AANVOER ZONDER HAL and the staff overviews but not BIEDINGEN INZIEN. Types 1 and
    // 5 with level 2 get the first three buttons without the hall one, type 5 with level 0 gets
    // none of them, and type 6 with level 1 gets everything.
    QTest::newRow("type 3 level 0: staff, no bids")
        << 3 << 0 << QStringLiteral("AANVOER INGEVEN|OVERZICHTEN|NIEUWSBRIEF HEROPENEN|GEVRAAGD|AANVOER ZONDER HAL|GEGEVENS OPNIEUW OPHALEN|AFSLUITEN")
        << overviewsStaff;
    QTest::newRow("type 1 level 2: all three, no hall")
        << 1 << 2 << QStringLiteral("AANVOER INGEVEN|BIEDINGEN INZIEN|OVERZICHTEN|") + rest + QStringLiteral("|GEGEVENS OPNIEUW OPHALEN|AFSLUITEN")
        << overviewsBase;
    QTest::newRow("type 1 level 0: grower")
        << 1 << 0 << QStringLiteral("AANVOER INGEVEN|BIEDINGEN INZIEN|OVERZICHTEN|") + rest + QStringLiteral("|GEGEVENS OPNIEUW OPHALEN|AFSLUITEN")
        << overviewsBase;
    QTest::newRow("type 5 level 0: none of the three")
        << 5 << 0 << rest + QStringLiteral("|GEGEVENS OPNIEUW OPHALEN|AFSLUITEN") << overviewsBase;
    QTest::newRow("type 5 level 2: the three by level")
        << 5 << 2 << QStringLiteral("AANVOER INGEVEN|BIEDINGEN INZIEN|OVERZICHTEN|") + rest + QStringLiteral("|GEGEVENS OPNIEUW OPHALEN|AFSLUITEN")
        << overviewsBase;
    QTest::newRow("type 6 level 1: everything")
        << 6 << 1 << QStringLiteral("AANVOER INGEVEN|BIEDINGEN INZIEN|OVERZICHTEN|") + rest + QStringLiteral("|AANVOER ZONDER HAL|GEGEVENS OPNIEUW OPHALEN|AFSLUITEN")
        << overviewsStaff;
}

void TestMainMenu::rights()
{
    QFETCH(int, userType);
    QFETCH(int, loginLevel);
    QFETCH(QString, main);
    QFETCH(QString, overviews);
    auto client = session();
    // The form is built with an empty command line and never logs in; setUser alone sets the
    // button rights.
    TfrmMain form(client.get(), CommandLine({}));
    form.setUser(profile(userType, loginLevel));
    QCOMPARE(enabledTitles(form, MenuPage::Main), main);
    QCOMPARE(enabledTitles(form, MenuPage::Overviews), overviews);
    // Empty main buttons are disabled, empty ones on the last page enabled; the transaction
    // overview is never enabled.
    QVERIFY(!form.button(MenuPage::Main, 9)->EnabledForUser());
    QVERIFY(form.button(MenuPage::More, 5)->EnabledForUser());
    QVERIFY(!form.button(MenuPage::Overviews, 2)->EnabledForUser());
}

void TestMainMenu::functionKeys_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<int>("loginLevel");
    QTest::addColumn<QString>("keys");       // keys pressed from the main page, "," between
    QTest::addColumn<QString>("opened");
    // page is the expected MenuPage after the keys, as an int: 0 main and 1 overviews; 2 follows
    // F4 on the overviews page, and 3 follows F11 on that page.
    QTest::addColumn<int>("page");
    // opened lists the opener names joined by commas and stays empty when no screen may open; F12
    // on page 3 goes straight back to page 0.
    QTest::newRow("F1 supply") << 1 << 0 << "F1" << "OpenInsertSupply" << 0;
    QTest::newRow("F2 bids") << 1 << 0 << "F2" << "OpenBidOverview" << 0;
    QTest::newRow("F2 bids refused to type 3") << 3 << 0 << "F2" << "" << 0;
    QTest::newRow("F5 on main acts untested") << 5 << 0 << "F5" << "OpenSupplyRequest 1" << 0;
    QTest::newRow("F6 without hall right does nothing") << 1 << 2 << "F6" << "" << 0;
    QTest::newRow("F3 to overviews, F1 own supply") << 1 << 0 << "F3,F1" << "OpenSupplyOverview" << 1;
    QTest::newRow("F2 on overviews does nothing") << 6 << 0 << "F3,F2" << "" << 1;
    QTest::newRow("F8 on overviews: requests") << 1 << 0 << "F3,F8" << "OpenSupplyRequest 1" << 1;
    QTest::newRow("F4 logistics refused to a grower") << 1 << 0 << "F3,F4" << "" << 1;
    QTest::newRow("F11 logbook for staff") << 3 << 0 << "F3,F11" << "OpenLogboek" << 1;
    QTest::newRow("Esc back to main") << 1 << 0 << "F3,Esc" << "" << 0;
    QTest::newRow("logistics F3 waybills") << 6 << 0 << "F3,F4,F3" << "OpenVrachtbrief" << 2;
    QTest::newRow("more overviews F1, F5 empty") << 6 << 0 << "F3,F4,F11,F5,F1" << "OpenSupplySold" << 3;
    QTest::newRow("F12 on more returns") << 6 << 0 << "F3,F4,F11,F12" << "" << 0;
}

void TestMainMenu::functionKeys()
{
    QFETCH(int, userType);
    QFETCH(int, loginLevel);
    QFETCH(QString, keys);
    QFETCH(QString, opened);
    QFETCH(int, page);
    auto client = session();
    TfrmMain form(client.get(), CommandLine({}));
    form.setUser(profile(userType, loginLevel));
    form.show();
    // Waits until the window is on screen so the key presses reach it.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const QString &key : keys.split(QLatin1Char(','))) {
        // "Esc" maps to Escape and "Fn" to Key_F1 + n - 1, which relies on Qt's function-key codes
        // being consecutive: "F11" gives Key_F1 + 10, which is Key_F11.
        const int code = key == QLatin1String("Esc") ? Qt::Key_Escape : Qt::Key_F1 + key.mid(1).toInt() - 1;
        PressKey(&form, code);
    }
    QCOMPARE(m_opened.join(QLatin1Char(',')), opened);
    QCOMPARE(int(form.currentPage()), page);
    // No key in these rows closes the form.
    QVERIFY(form.isVisible());
}

void TestMainMenu::headerLabels()
{
    auto client = session();
    TfrmMain form(client.get(), CommandLine({}));
    // Before setUser the user label is empty and the end-user button is hidden.
    QVERIFY(form.lblUser->text().isEmpty());
    QVERIFY(!form.btnEndUser->isVisibleTo(&form));
    // With user type 1, level 2 and account type 3, the label shows the initials and then the name
    // after the prefix, the tooltip names the account kind, and the end-user button appears.
    form.setUser(profile(1, 2, 3));
    QCOMPARE(form.lblUser->text(), QStringLiteral("GEBRUIKER : JB BAKKER & ZONEN"));
    QCOMPARE(form.lblUser->toolTip(), QStringLiteral("Koper commissionair & kweker"));
    QVERIFY(form.btnEndUser->isVisibleTo(&form));
    // The link singleton must hold the same text as the label.
    QCOMPARE(TMainFormLink::instance().userText, form.lblUser->text());
    // With level 0 and account type 4, the end-user button is hidden again.
    form.setUser(profile(1, 0, 4));
    QVERIFY(!form.btnEndUser->isVisibleTo(&form));
    form.ShowNextMatch(46101.5);   // 20-03-2026 12:00
    QCOMPARE(form.windowTitle(), QStringLiteral("EERST VOLGENDE MATCH : 20-03-2026 12:00:00"));
    // The link singleton builds the same line as the window title.
    QCOMPARE(TMainFormLink::instance().nextMatchLine(), form.windowTitle());

    // A grower who is no commission agent is told so.
    QString shown;
    // The handler assumes the modal is a warning and closes it with Escape.
    OnNextModal([&shown](QWidget *w) {
        shown = qobject_cast<TfrmWarningMessage *>(w)->memWarning->toPlainText().trimmed();
        PressKey(w, Qt::Key_Escape);
    });
    form.SelectGrower();
    QCOMPARE(shown, QStringLiteral("HUIDIG PROFIEL IS NIET ALS COMMISSIONAIR GEDEFINIEERD!"));
}

void TestMainMenu::closeAsks()
{
    auto client = session();
    TfrmMain form(client.get(), CommandLine({}));
    form.setUser(profile(1, 0));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString asked;
    OnNextModal([&asked](QWidget *w) {
        asked = qobject_cast<TfrmWarningMessage *>(w)->memWarning->toPlainText().trimmed();
        PressKey(w, Qt::Key_F12);   // cancel: stays open
    });
    // F12 on the form asks whether to close.
    PressKey(&form, Qt::Key_F12);
    QCOMPARE(asked, QStringLiteral("BENT U ZEKER DAT U DE TESSARO WILT AFSLUITEN?"));
    QVERIFY(form.isVisible());
    // Escape on the form asks the same question, and this time F2 confirms it.
    OnNextModal([](QWidget *w) { PressKey(w, Qt::Key_F2); });
    PressKey(&form, Qt::Key_Escape);
    // The close takes effect through the event loop, so the test waits up to 5 s; the user is
    // cleared afterwards.
    QVERIFY(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
    QVERIFY(!form.User());
}

void TestMainMenu::tradingStateForwarded()
{
    auto client = session();
    TfrmMain form(client.get(), CommandLine({}));
    int calls = 0;
    double end = 0;
    form.OnTradingState = [&calls] { ++calls; };
    form.OnTradeEnd = [&end](double e) { end = e; };
    // Mode 1 does not count as a trading-state change, so OnTradingState is not called.
    form.HandleServerMode(1);
    QCOMPARE(calls, 0);
    // Mode 3 sets TradingState to 2 and mode 2 sets it back to 0, each calling OnTradingState
    // once.
    form.HandleServerMode(3);
    QCOMPARE(form.TradingState, 2);
    form.HandleServerMode(2);
    QCOMPARE(form.TradingState, 0);
    QCOMPARE(calls, 2);
    // The trade end value is stored in TradeEnd and passed to OnTradeEnd unchanged.
    form.HandleTradeProgress(46101.75);
    QCOMPARE(end, 46101.75);
    QCOMPARE(form.TradeEnd, 46101.75);
}

// Start-up by the command line, then two drops: one warning, one restart.
void TestMainMenu::startupAndConnectionLoss()
{
    // This test runs a server of its own, so stopping it leaves m_server running for the other
    // tests.
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.log()));
    QVERIFY(server.addUser(QStringLiteral("1001"), QStringLiteral("Tulp-1001"), 1, 4, 0) > 0);
    auto client = std::make_unique<TdmKelvoClient>(nullptr, m_dir.filePath(QStringLiteral("none.ini")));
    client->setServerPort(server.port());
    // Credentials on the command line let FormCreate log in without a dialog.
    TfrmMain form(client.get(), CommandLine({QStringLiteral("-user=1001"), QStringLiteral("-pass=Tulp-1001")}));
    int restarts = 0;
    // Counts restarts instead of restarting the program.
    form.setRestartHandler([&restarts] { ++restarts; });
    QVERIFY(form.FormCreate());
    QVERIFY(form.User());
    QCOMPARE(form.User()->UserType, 1);
    QVERIFY(client->Connected());
    QVERIFY(!form.LoggingEnabled);
    form.show();
    // The connection may already be up before the wait starts, so being connected counts too;
    // WasConnected is then set by hand, so the drop below meets a form that had a connection.
    QVERIFY(QTest::qWaitFor([&] { return form.WasConnected; }, 5000) || client->Connected());
    form.WasConnected = true;

    int warnings = 0;
    QString shown;
    // Runs while the first warning is open: it reports a second drop, which must not show another
    // warning, then confirms with F2.
    OnNextModal([&](QWidget *w) {
        ++warnings;
        shown = qobject_cast<TfrmWarningMessage *>(w)->memWarning->toPlainText().trimmed();
        form.HandleConnectionState(false, QStringLiteral("again"));   // a second drop while it shows
        PressKey(w, Qt::Key_F2);
    });
    // Stopping the server drops the connection and brings up the warning; confirming it calls the
    // restart handler.
    server.stop();
    QVERIFY(QTest::qWaitFor([&] { return restarts > 0; }, 10000));
    // A drop after the restart, followed by a short wait, must add neither a warning nor a
    // restart.
    form.HandleConnectionState(false, QStringLiteral("later"));
    QTest::qWait(200);
    QCOMPARE(warnings, 1);
    QCOMPARE(restarts, 1);
    QCOMPARE(shown, QStringLiteral("LET OP : DE CONNECTIE MET DRAVIK IS VERBROKEN.\nMOGELIJK IS UW INTERNET VERBINDING "
                                   "VERBROKEN.\nU WORDT VERZOCHT DE MODULE TE HERSTARTEN."));
    // After the restart the form is left terminating.
    QVERIFY(form.terminating());
}

void TestMainMenu::newsletterDialog_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("closeCaption");
    QTest::addColumn<bool>("result");
    // An empty title shows the default newsletter title and caption; a title changes the close
    // caption to AFSLUITEN, or to OK when cancel is offered. F12 closes with false only when
    // cancel is offered; otherwise it does nothing and the handler closes the dialog with Escape,
    // which gives true.
    QTest::newRow("newsletter, Esc") << "" << false << int(Qt::Key_Escape) << "NIEUWSBRIEF" << "&VERDER NAAR HOOFDMENU" << true;
    QTest::newRow("titled, Enter") << "PARTIJEN ZONDER HAL" << false << int(Qt::Key_Return) << "PARTIJEN ZONDER HAL" << "AFSLUITEN" << true;
    QTest::newRow("titled with cancel, F12") << "VRAAG" << true << int(Qt::Key_F12) << "VRAAG" << "OK" << false;
    QTest::newRow("without cancel F12 does nothing") << "" << false << int(Qt::Key_F12) << "NIEUWSBRIEF" << "&VERDER NAAR HOOFDMENU" << true;
}

void TestMainMenu::newsletterDialog()
{
    QFETCH(QString, title);
    QFETCH(bool, withCancel);
    QFETCH(int, key);
    QFETCH(QString, shownTitle);
    QFETCH(QString, closeCaption);
    QFETCH(bool, result);
    QString seenTitle;
    QString seenCaption;
    QString seenText;
    // key is copied into the handler, and the rest is captured by reference so the test can read
    // what the dialog showed.
    OnNextModal([&, key](QWidget *w) {
        auto *dialog = qobject_cast<TfrmNewsletter *>(w);
        seenTitle = dialog->windowTitle();
        seenCaption = dialog->acClose->text();
        seenText = dialog->reNewsletter->toPlainText();
        PressKey(w, key);
        if (w->isVisible())
            PressKey(w, Qt::Key_Escape);   // a key that did nothing leaves the dialog open
    });
    // CRLF in the text shows as a single line break, and the ampersand stays literal.
    QCOMPARE(OpenNewsletter(QStringLiteral("Welkom & tot ziens\r\nregel 2"), title, withCancel), result);
    QCOMPARE(seenTitle, shownTitle);
    QCOMPARE(seenCaption, closeCaption);
    QCOMPARE(seenText, QStringLiteral("Welkom & tot ziens\nregel 2"));
    // A text of blanks shows nothing.
    QVERIFY(!OpenNewsletter(QStringLiteral("  \r\n "), title, withCancel));
}

void TestMainMenu::periodSelection()
{
    QCOMPARE(StartOfWeek(QDate(2026, 12, 20)), QDate(2026, 12, 14));   // Sunday: Monday six days earlier
    QCOMPARE(StartOfWeek(QDate(2026, 12, 14)), QDate(2026, 12, 14));
    // The dialog is given a reference day; setThisMonth runs from the first of that day's month up
    // to the day, and setThisWeek from the Monday of its week.
    TfrmPeriodSelection dialog(QDate(2026, 12, 17));
    dialog.setThisMonth();
    QCOMPARE(dialog.edFrom->date(), QDate(2026, 12, 1));
    QCOMPARE(dialog.edTo->date(), QDate(2026, 12, 17));
    dialog.setThisWeek();
    QCOMPARE(dialog.edFrom->date(), QDate(2026, 12, 14));
    // An end before the start is refused with the message, equal dates are accepted.
    dialog.edTo->setDate(QDate(2026, 12, 13));
    QString shown;
    OnNextModal([&shown](QWidget *w) {
        shown = qobject_cast<TfrmWarningMessage *>(w)->memWarning->toPlainText().trimmed();
        PressKey(w, Qt::Key_F2);
    });
    dialog.show();
    // OK with the end before the start shows the warning, which F2 closes, and the dialog is not
    // confirmed.
    dialog.acOK()->trigger();
    QVERIFY(shown.startsWith(QStringLiteral("DE \"DATUM VAN\" MAG NIET NA \"DATUM TOT\" WORDEN INGESTELD!")));
    QVERIFY(!dialog.Confirmed());
    // setToday gives equal start and end, which OK accepts.
    dialog.setToday();
    dialog.acOK()->trigger();
    QVERIFY(dialog.Confirmed());
}

// QTEST_MAIN builds the application object and runs every slot; the moc include serves the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
