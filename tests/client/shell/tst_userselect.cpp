/*
 * Tests the user-selection helpers and dialogs on in-memory datasets, without a server. The
 * filter-string builders and the refusal check are compared against data tables. The dialogs are
 * driven by OnNextModal callbacks, which type text, press keys and record state while
 * OpenUserSelect, SelectEndUser or OpenEindGebruikers blocks on the modal. Each callback must be
 * queued before the call that opens its dialog. Queued callbacks are handled in order, so a
 * warning callback queued second answers the message shown after the first dialog.
 */
#include "clientdataset.h"
#include "datagrid.h"
#include "frmeindgebruikers.h"
#include "frmenduser.h"
#include "frmuserselect.h"
#include "modaldriver.h"
#include "userselectfilter.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

namespace {

// Every text column is a String field, 32 characters wide unless a size is given.
FieldDef textField(const char *name, int size = 32)
{
    return {QString::fromLatin1(name), FieldType::String, size};
}

// A small tblUsers: growers, a blocked user, a buyer, the administration, logistics.
void fillUsers(ClientDataSet &users)
{
    // appendRow takes values by position, so this column order must match the value order in row()
    // below.
    QVERIFY(users.open(QList<FieldDef>{
        {u"usrid"_qs, FieldType::AutoInc}, textField("usrloginname"), textField("usrname"),
        textField("usrinitials", 20), textField("usraddress", 64), textField("usrlocation"),
        textField("usrpostcode", 10), textField("usrcountry", 2), textField("usrtelnr"), textField("usrfax"),
        textField("usremail", 100), textField("usrhousenumber", 10), {u"usractive"_qs, FieldType::Boolean},
        {u"usrVervallen"_qs, FieldType::Boolean}, {u"usrLevel"_qs, FieldType::Integer},
        {u"usrNewAcounttype"_qs, FieldType::Integer}}));
    // Only id, login, name, active, level and account type differ per user; usrVervallen is false
    // for every row.
    auto row = [&](int id, const char *login, const char *name, bool active, int level, int accountType) {
        QVERIFY(users.appendRow({id, QString::fromLatin1(login), QString::fromLatin1(name), u"J."_qs, u"Dorpsstraat"_qs,
                                 u"Lisse"_qs, u"2161AA"_qs, u"NL"_qs, u"0252-123456"_qs, QVariant(), QVariant(),
                                 u"1"_qs, active, false, level, accountType}));
    };
    // Logins 0012, 12 and 123 share digits, so a substring search and an exact number lookup give
    // different rows; searchByClientNumber depends on this.
    row(1, "0012", "Jansen Bloembollen", true, 1, 4);
    row(2, "12", "O'Brien Bulbs", true, 1, 4);
    // The only inactive user; the start filter hides it, which leaves 6 of the 7 rows visible.
    row(3, "123", "Pieters", false, 1, 4);
    row(4, "500", "Koper BV", true, 0, 0);
    row(5, "700", "Beheer", true, 2, 7);
    row(6, "800", "100% Bloem", true, 1, 5);
    row(7, "900", "Grote Handel", true, 2, 0);
    // The start filter is on when the dialog opens; a search later replaces it, which can bring
    // the blocked row back into view.
    QVERIFY(users.setFilter(u"(usrVervallen = 0) and (usrActive = 1)"_qs));
    users.setFiltered(true);
}

// Always opens the dataset with its columns but adds rows only for user 20, so any other id yields
// an open, empty dataset. The three end-user ids are 31, 32, 33 in row order.
void fillSubNrs(ClientDataSet &subNrs, int userId)
{
    QVERIFY(subNrs.open(QList<FieldDef>{{u"snrid"_qs, FieldType::AutoInc}, {u"snruserid"_qs, FieldType::Integer},
                                        {u"snrsubid"_qs, FieldType::Integer}, textField("usrname"),
                                        textField("usrinitials", 20), textField("usraddress"),
                                        textField("usrhousenumber", 10), textField("usrlocation"),
                                        textField("usrtelnr"), {u"snrenduserid"_qs, FieldType::Integer}}));
    if (userId != 20)
        return;
    QVERIFY(subNrs.appendRow({1, 20, 1, u"Bakker"_qs, u"A."_qs, u"Laan"_qs, u"3"_qs, u"Hillegom"_qs, u"1"_qs, 31}));
    QVERIFY(subNrs.appendRow({2, 20, 2, u"De Vries"_qs, u"B."_qs, u"Weg"_qs, u"5"_qs, u"Sassenheim"_qs, u"2"_qs, 32}));
    QVERIFY(subNrs.appendRow({3, 20, 3, u"Visser"_qs, u"C."_qs, u"Pad"_qs, u"7"_qs, u"Noordwijk"_qs, u"3"_qs, 33}));
}

// Types into a field as a user would (textEdited fires).
void typeInto(QLineEdit *edit, const QString &text)
{
    // Selecting all and pressing Backspace clears the field through key events, so textEdited
    // fires even when the new text is empty.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Returns the trimmed text of the memWarning box, or an empty string if the dialog has none.
QString warningText(QWidget *dialog)
{
    auto *memo = dialog->findChild<QTextEdit *>(QStringLiteral("memWarning"));
    return memo ? memo->toPlainText().trimmed() : QString();
}

// Answers the next warning with F2 and keeps its text.
void expectWarning(QString *text)
{
    // Must be called before the code that shows the warning; the callback stores the text and then
    // dismisses the dialog with F2.
    OnNextModal([text](QWidget *dialog) {
        *text = warningText(dialog);
        PressKey(dialog, Qt::Key_F2);
    });
}

} // namespace

class TestUserSelect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Drops callbacks that a failed test left queued, so they cannot answer a dialog in the next
    // test.
    void cleanup() { CancelPendingModals(); }
    void searchFilterText_data();
    void searchFilterText();
    void chosenUserChecks_data();
    void chosenUserChecks();
    void searchAndChoose_data();
    void searchAndChoose();
    void emptySearchShowsEveryRowThenFilterIsOff();
    void enterHintAndSingleRowEnter();
    void searchByClientNumber_data();
    void searchByClientNumber();
    void selectEndUser_data();
    void selectEndUser();
    void eindGebruikers_data();
    void eindGebruikers();
};

// The expected strings are compared exactly, including the double space before "and" and the
// trailing space. Input is trimmed, upper-cased and wrapped in %, and a single quote is doubled;
// empty input gives '%%', which matches every row.
void TestUserSelect::searchFilterText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("filter");
    QTest::newRow("capitals, trimmed") << u" jansen "_qs << u" 12"_qs
                                       << u"(Upper(usrName) like '%JANSEN%')  and (Upper(usrLoginName) like '%12%') "_qs;
    QTest::newRow("both empty") << QString() << QString()
                                << u"(Upper(usrName) like '%%')  and (Upper(usrLoginName) like '%%') "_qs;
    QTest::newRow("quote doubled") << u"o'brien"_qs << QString()
                                   << u"(Upper(usrName) like '%O''BRIEN%')  and (Upper(usrLoginName) like '%%') "_qs;
}

void TestUserSelect::searchFilterText()
{
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QString, filter);
    QCOMPARE(UserSearchFilter(name, number), filter);
    // These two checks do not depend on the row. Whitespace-only text gives an empty filter, and
    // the end-user filter has no outer parentheses.
    QCOMPARE(EndUserSearchFilter(u"  "_qs), QString());
    QCOMPARE(EndUserSearchFilter(u"d'Or"_qs), u"Upper(usrName) like '%D''OR%'"_qs);
}

// The rows pin these outcomes of CheckChosenUser: an inactive user is Blocked whatever the
// purpose. For supply, account type 4 passes at level 1, account type 0 fails at level 1 but
// passes at level 2, and account type 7 fails. For a transaction, level 0 fails, level 1 passes
// only with account type 2, and level 2 passes. When both purposes are asked, the supply refusal
// is returned.
void TestUserSelect::chosenUserChecks_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("forSupply");
    QTest::addColumn<bool>("forTransaction");
    QTest::addColumn<int>("refusal");
    const int none = int(UserChoiceRefusal::None);
    const int blocked = int(UserChoiceRefusal::Blocked);
    const int noSupply = int(UserChoiceRefusal::NoSupply);
    const int noTransaction = int(UserChoiceRefusal::NoTransaction);
    QTest::newRow("blocked, even without a purpose") << false << 2 << 4 << false << false << blocked;
    QTest::newRow("grower for supply") << true << 1 << 4 << true << false << none;
    QTest::newRow("buyer level 1 for supply") << true << 1 << 0 << true << false << noSupply;
    QTest::newRow("buyer level 2 for supply") << true << 2 << 0 << true << false << none;
    QTest::newRow("administration for supply") << true << 4 << 7 << true << false << noSupply;
    QTest::newRow("level 0 for transaction") << true << 0 << 2 << false << true << noTransaction;
    QTest::newRow("level 1 grower for transaction") << true << 1 << 4 << false << true << noTransaction;
    QTest::newRow("level 1 logistics for transaction") << true << 1 << 5 << false << true << noTransaction;
    QTest::newRow("level 1 buyer-grower for transaction") << true << 1 << 2 << false << true << none;
    QTest::newRow("level 2 grower for transaction") << true << 2 << 4 << false << true << none;
    QTest::newRow("supply refusal comes before transaction") << true << 0 << 0 << true << true << noSupply;
}

void TestUserSelect::chosenUserChecks()
{
    QFETCH(bool, active);
    QFETCH(int, level);
    QFETCH(int, accountType);
    QFETCH(bool, forSupply);
    QFETCH(bool, forTransaction);
    QFETCH(int, refusal);
    // The enum is cast to int so that it has the same type as the int data column.
    QCOMPARE(int(CheckChosenUser(active, level, accountType, forSupply, forTransaction)), refusal);
}

// A result of false with a chosen id of -1 means the user was found but refused; an empty warning
// means no warning dialog is expected.
void TestUserSelect::searchAndChoose_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("forSupply");
    QTest::addColumn<bool>("forTransaction");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("chosenId");
    QTest::addColumn<QString>("warning");
    // The doubled quote matches "O'Brien Bulbs" literally, giving id 2.
    QTest::newRow("name with a quote, literally") << u"o'brien"_qs << QString() << true << false << true << 2 << QString();
    // Only login 123 contains "123". The search filter replaces the start filter, so the inactive
    // user is found and then refused as blocked.
    QTest::newRow("blocked user for a waybill") << QString() << u"123"_qs << true << false << false << -1
                                                << u"DE GEKOZEN GEBRUIKER IS GEBLOKKEERD!"_qs;
    // "KOPER" matches only user 4, which has level 0 and account type 0, so it is refused for
    // supply.
    QTest::newRow("buyer for supply") << u"koper"_qs << QString() << true << false << false << -1
                                      << u"VOOR DE GEKOZEN GEBRUIKER KAN GEEN AANVOER WORDEN INGEGEVEN!"_qs;
    QTest::newRow("administration for supply") << QString() << u"700"_qs << true << false << false << -1
                                               << u"VOOR DE GEKOZEN GEBRUIKER KAN GEEN AANVOER WORDEN INGEGEVEN!"_qs;
    // Login 800 is user 6, with level 1 and account type 5, so it is refused for a transaction.
    QTest::newRow("logistics for a transaction") << QString() << u"800"_qs << false << true << false << -1
                                                 << u"VOOR DE GEKOZEN GEBRUIKER KAN GEEN TRANSACTIE WORDEN AANGEMAAKT!"_qs;
    // Both conditions match only user 7; at level 2, account type 0 is accepted for supply.
    QTest::newRow("level 2 buyer for supply") << u"grote"_qs << u"900"_qs << true << false << true << 7 << QString();
    // Login 800 limits the result to user 6, and with no purpose asked nothing is refused.
    QTest::newRow("percent sign stays inside the name condition") << u"100%"_qs << u"800"_qs << false << false
                                                                  << true << 6 << QString();
}

// Each row must leave exactly one row visible. Enter on one row confirms it at once. Otherwise
// Enter moves focus to the grid and a second Enter confirms the row there.
void TestUserSelect::searchAndChoose()
{
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(bool, forSupply);
    QFETCH(bool, forTransaction);
    QFETCH(bool, result);
    QFETCH(int, chosenId);
    QFETCH(QString, warning);

    ClientDataSet users;
    fillUsers(users);
    // The sentinel -1 fails the check if the dialog callback never ran.
    int rowsFound = -1;
    // This starts true so the path where Enter closes the dialog at once needs no grid check.
    bool gridFocused = true;
    QString title;
    OnNextModal([&](QWidget *window) {
        auto *dialog = static_cast<TfrmUserSelect *>(window);
        title = dialog->title();
        typeInto(dialog->edName, name);
        typeInto(dialog->edClientNr, number);
        // Leaving the name field applied its search; one row left is confirmed by Enter at
        // once, otherwise Enter applies the search and moves to the grid.
        rowsFound = users.recordCount();
        QTest::keyClick(dialog->edClientNr, Qt::Key_Return);
        if (dialog->isVisible()) {
            rowsFound = users.recordCount();
            gridFocused = dialog->focusWidget() == dialog->cxGrid->view();
            QTest::keyClick(dialog->cxGrid->view(), Qt::Key_Return);   // confirms the focused row
        }
    });
    QString shown;
    // Queued after the dialog callback, so it answers the warning shown once the selection dialog
    // has closed.
    if (!warning.isEmpty())
        expectWarning(&shown);
    int chosen = -1;
    // The id callback runs only for an accepted user, so chosen stays -1 in the refused rows.
    QCOMPARE(OpenUserSelect(&users, forSupply, forTransaction, [&](int id) { chosen = id; }), result);
    QCOMPARE(title, u"SELECTEER GEBRUIKER"_qs);
    QCOMPARE(rowsFound, 1);
    QVERIFY(gridFocused);
    QCOMPARE(chosen, chosenId);
    QCOMPARE(shown, warning);
    // Whether the user is accepted or refused, the filter is cleared and switched off on return.
    QVERIFY(!users.filtered());
    QVERIFY(users.filter().isEmpty());
}

// Before the dialog, 6 rows are visible. An empty search applies UserSearchFilter on two empty
// strings, which matches all 7 rows, including the inactive one. Escape then cancels, so
// OpenUserSelect returns false.
void TestUserSelect::emptySearchShowsEveryRowThenFilterIsOff()
{
    ClientDataSet users;
    fillUsers(users);
    QCOMPARE(users.recordCount(), 6);   // the start filter hides the blocked user
    int rows = -1;
    QString filter;
    OnNextModal([&](QWidget *window) {
        auto *dialog = qobject_cast<TfrmUserSelect *>(window);
        QTest::keyClick(dialog->edName, Qt::Key_Return);
        rows = users.recordCount();
        filter = users.filter();
        QVERIFY(dialog->acOK()->isEnabled());
        PressKey(dialog, Qt::Key_Escape);
    });
    QVERIFY(!OpenUserSelect(&users, true, false, {}));
    QCOMPARE(filter, UserSearchFilter(QString(), QString()));
    QCOMPARE(rows, 7);
    QVERIFY(!users.filtered());
    QCOMPARE(users.recordCount(), 7);
}

void TestUserSelect::enterHintAndSingleRowEnter()
{
    ClientDataSet users;
    fillUsers(users);
    int chosen = -1;
    OnNextModal([&](QWidget *window) {
        auto *dialog = qobject_cast<TfrmUserSelect *>(window);
        // The Enter hint is hidden while the name field is empty and shown once it holds text.
        QVERIFY(!dialog->lblEnter->isVisibleTo(dialog));
        typeInto(dialog->edName, u"o'"_qs);
        QVERIFY(dialog->lblEnter->isVisibleTo(dialog));
        typeInto(dialog->edName, QString());
        QVERIFY(!dialog->lblEnter->isVisibleTo(dialog));
        // A search that finds nothing: F2 is disabled, the injected text stays a literal.
        typeInto(dialog->edName, u"' or usrName like '"_qs);
        dialog->edClientNr->setFocus();   // leaving the field applies the filter
        QCOMPARE(users.recordCount(), 0);
        QVERIFY(!dialog->acOK()->isEnabled());
        // With zero rows after the search, acOK is disabled and the hint is hidden even though the
        // field holds text.
        QVERIFY(!dialog->lblEnter->isVisibleTo(dialog));
        typeInto(dialog->edName, u"brien"_qs);
        dialog->edClientNr->setFocus();
        // "BRIEN" matches only user 2, so the Enter below confirms it without the grid.
        QCOMPARE(users.recordCount(), 1);
        QVERIFY(dialog->acOK()->isEnabled());
        QTest::keyClick(dialog->edClientNr, Qt::Key_Return);   // one row: confirmed at once
    });
    QVERIFY(OpenUserSelect(&users, true, false, [&](int id) { chosen = id; }));
    QCOMPARE(chosen, 2);
}

// The lookup compares the typed number with the whole login text. "0012" finds 0012, and "12"
// finds login 12, not 0012 or 123. Non-numeric, negative or unknown input gives a warning and
// leaves the current row on 0012.
void TestUserSelect::searchByClientNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("currentLogin");
    QTest::newRow("not a number") << u"12a"_qs << u"GEEN GELDIG KOPER NR INGEGEVEN!"_qs << u"0012"_qs;
    QTest::newRow("negative") << u"-1"_qs << u"GEEN GELDIG KOPER NR INGEGEVEN!"_qs << u"0012"_qs;
    QTest::newRow("leading zeros match exactly") << u"0012"_qs << QString() << u"0012"_qs;
    QTest::newRow("exact, not a prefix") << u"12"_qs << QString() << u"12"_qs;
    QTest::newRow("unknown") << u"4711"_qs << u"GEBRUIKER 4711 KON NIET WORDEN GEVONDEN!"_qs << u"0012"_qs;
}

void TestUserSelect::searchByClientNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(QString, currentLogin);
    ClientDataSet users;
    fillUsers(users);
    // The cursor starts on 0012, so a failed lookup can be seen as the row not moving.
    users.first();
    QString shown;
    QString current;
    bool gridFocused = false;
    OnNextModal([&](QWidget *window) {
        auto *dialog = qobject_cast<TfrmUserSelect *>(window);
        // Queued inside the outer callback so that it handles the number input opened by acSearch;
        // the warning callback queued inside it answers the message that follows the input.
        OnNextModal([&](QWidget *input) {
            QCOMPARE(input->findChild<QLabel *>(QStringLiteral("lblInput"))->text(), u"KWEKER NR : "_qs);
            auto *edit = input->findChild<QLineEdit *>(QStringLiteral("edInput"));
            edit->setText(typed);
            if (!warning.isEmpty())
                expectWarning(&shown);
            PressKey(input, Qt::Key_F2);
        });
        dialog->acSearch->trigger();
        current = users.field(QStringLiteral("usrloginname")).asString();
        // The grid gets focus after the lookup, whether or not it found a row.
        gridFocused = dialog->focusWidget() == dialog->cxGrid->view();
        // F12 closes the selection; the return value of OpenUserSelect is not checked here.
        PressKey(dialog, Qt::Key_F12);
    });
    OpenUserSelect(&users, false, false, {});
    QCOMPARE(shown, warning);
    QCOMPARE(current, currentLogin);
    QVERIFY(gridFocused);
}

// User 21 gets no sub-numbers from fillSubNrs, so only the warning appears and the key is unused.
// "vis" matches only Visser, id 33. A quote matches nothing, so F2 returns -1. Enter in the grid
// takes the first row, 31.
void TestUserSelect::selectEndUser_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no sub-numbers") << 21 << QString() << 0 << -1 << u"GEEN SUB-GEBRUIKERS GEVONDEN!"_qs;
    QTest::newRow("search and F2") << 20 << u"vis"_qs << int(Qt::Key_F2) << 33 << QString();
    QTest::newRow("search with a quote finds nothing") << 20 << u"'"_qs << int(Qt::Key_F2) << -1 << QString();
    QTest::newRow("first row with Enter in the grid") << 20 << QString() << int(Qt::Key_Return) << 31 << QString();
    QTest::newRow("cancelled") << 20 << QString() << int(Qt::Key_Escape) << -1 << QString();
}

void TestUserSelect::selectEndUser()
{
    QFETCH(int, userId);
    QFETCH(QString, search);
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(QString, warning);
    ClientDataSet subNrs;
    int openedFor = -1;
    // SelectEndUser calls this to fill the dataset for the given user; true reports that opening
    // worked.
    auto open = [&](ClientDataSet *dataSet, int id) {
        openedFor = id;
        fillSubNrs(*dataSet, id);
        return true;
    };
    QString shown;
    // When a warning is expected, no end-user dialog appears, so only the warning callback is
    // queued.
    if (!warning.isEmpty()) {
        expectWarning(&shown);
    } else {
        OnNextModal([&](QWidget *window) {
            auto *dialog = qobject_cast<TfrmEndUser *>(window);
            QVERIFY(dialog);
            if (!search.isEmpty())
                typeInto(dialog->edZoek, search);
            if (key == Qt::Key_Return) {
                dialog->cxGrid->view()->setFocus();
                QTest::keyClick(dialog->cxGrid->view(), Qt::Key_Return);
            } else {
                PressKey(dialog, key);
            }
        });
    }
    QCOMPARE(SelectEndUser(&subNrs, userId, open), result);
    QCOMPARE(openedFor, userId);
    QCOMPARE(shown, warning);
    // The dataset is closed on return in every case.
    QVERIFY(!subNrs.isActive());
}

// OpenEindGebruikers places the cursor on current before the dialog shows. The callback then moves
// one row down. Escape and F12 put the cursor back on current and return false. Enter and F1 keep
// the next row (31→32, 32→33) and return true.
void TestUserSelect::eindGebruikers_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("chosen");
    QTest::newRow("moved, then cancelled: back to the grower") << 32 << int(Qt::Key_Escape) << false << 32;
    QTest::newRow("moved, then F12") << 31 << int(Qt::Key_F12) << false << 31;
    QTest::newRow("moved, then Enter") << 32 << int(Qt::Key_Return) << true << 33;
    QTest::newRow("moved, then F1") << 31 << int(Qt::Key_F1) << true << 32;
}

void TestUserSelect::eindGebruikers()
{
    QFETCH(int, current);
    QFETCH(int, key);
    QFETCH(bool, confirmed);
    QFETCH(int, chosen);
    ClientDataSet subNrs;
    fillSubNrs(subNrs, 20);
    // The cursor starts on the last row, 33, so shownOn proves the dialog located current before
    // it showed.
    subNrs.last();
    int shownOn = -1;
    OnNextModal([&](QWidget *window) {
        auto *dialog = qobject_cast<TfrmEindGebruikers *>(window);
        QVERIFY(dialog);
        shownOn = subNrs.field(QStringLiteral("snrenduserid")).asInteger();
        dialog->cxGrid->view()->setFocus();
        QTest::keyClick(dialog->cxGrid->view(), Qt::Key_Down);
        PressKey(dialog, key);
    });
    QCOMPARE(OpenEindGebruikers(&subNrs, current), confirmed);
    QCOMPARE(shownOn, current);
    QCOMPARE(subNrs.field(QStringLiteral("snrenduserid")).asInteger(), chosen);
}

QTEST_MAIN(TestUserSelect)
#include "tst_userselect.moc"
