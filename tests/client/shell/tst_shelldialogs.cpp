/*
 * Drives the shell's modal dialogs through their keyboard shortcuts under a Dutch locale. Each
 * test queues a handler with OnNextModal before calling the blocking helper. The handler copies
 * the dialog's widgets into captured locals and closes the dialog with PressKey, and the test
 * compares those locals once the helper returns. Data rows pair a key or a typed value with the
 * expected return value and the value written back to the caller. cleanup drops any handler a test
 * left queued, so it cannot answer a later test's dialog.
 */
#include "editstandard.h"
#include "inputbox.h"
#include "inputboxfloat.h"
#include "modaldriver.h"
#include "progresswindow.h"
#include "titlepanel.h"
#include "warningdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

class TestShellDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Handlers queued but never consumed are cancelled here, so a leftover cannot close the next
    // test's dialog.
    void cleanup() { CancelPendingModals(); }
    void showWarning_data();
    void showWarning();
    void showHelpText();
    void inputNumber_data();
    void inputNumber();
    void inputNumberSpinButtons();
    void inputText_data();
    void inputText();
    void showProgressSharesOneWindow();
    void editStandardKeys_data();
    void editStandardKeys();
};

void TestShellDialogs::initTestCase()
{
    // With the Dutch default locale, numbers are formatted and parsed with a decimal comma, which
    // is why rows type "0,995" and expect "2,5".
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
}

void TestShellDialogs::showWarning_data()
{
    // ask selects the question form of the warning, key closes it, and expected is ShowWarning's
    // return; F2 confirms either form, while Esc never confirms.
    QTest::addColumn<bool>("ask");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("expected");
    QTest::newRow("F2 confirms") << false << int(Qt::Key_F2) << true;
    QTest::newRow("Enter confirms a question") << true << int(Qt::Key_Return) << true;
    QTest::newRow("F12 cancels a question") << true << int(Qt::Key_F12) << false;
    QTest::newRow("Esc cancels a question") << true << int(Qt::Key_Escape) << false;
    QTest::newRow("Esc on a plain warning") << false << int(Qt::Key_Escape) << false;
}

void TestShellDialogs::showWarning()
{
    QFETCH(bool, ask);
    QFETCH(int, key);
    QFETCH(bool, expected);
    QString memo;
    QString title;
    bool cancelShown = false;
    bool warningIcon = false;
    bool helpIcon = false;
    // The handler runs while the dialog is shown modally and must read everything before PressKey,
    // because that key closes the dialog and lets ShowWarning return.
    OnNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TfrmWarningMessage *>(w);
        QVERIFY(dialog);
        memo = dialog->memWarning->toPlainText();
        title = dialog->title();
        cancelShown = !dialog->findChild<QToolButton *>(QStringLiteral("btnCancel"))->isHidden();
        warningIcon = !dialog->imgWarning->isHidden();
        helpIcon = !dialog->imgHelp->isHidden();
        PressKey(dialog, key);
    });
    QCOMPARE(ShowWarning(QStringLiteral("partij 12 is nog niet verstuurd"), ask), expected);
    // The message is upper-cased and prefixed with a newline, e.g. "partij 12 ..." becomes
    // "\nPARTIJ 12 ...", and the title is fixed whatever the message.
    QCOMPARE(memo, QStringLiteral("\nPARTIJ 12 IS NOG NIET VERSTUURD"));
    QCOMPARE(title, QStringLiteral("LET OP!"));
    // Only the question form shows the cancel button and the help icon; the plain warning shows
    // the warning icon instead.
    QCOMPARE(cancelShown, ask);
    QCOMPARE(warningIcon, !ask);
    QCOMPARE(helpIcon, ask);
}

void TestShellDialogs::showHelpText()
{
    QString title;
    bool helpIcon = false;
    // warningIcon starts true so the final check fails if the handler never ran.
    bool warningIcon = true;
    OnNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TfrmWarningMessage *>(w);
        QVERIFY(dialog);
        title = dialog->title();
        helpIcon = !dialog->imgHelp->isHidden();
        warningIcon = !dialog->imgWarning->isHidden();
        PressKey(dialog, Qt::Key_F2);
    });
    // ShowHelpText uses the same window class with the title HELP and the help icon in place of
    // the warning icon; F2 makes it return true.
    QVERIFY(ShowHelpText(QStringLiteral("uitleg")));
    QCOMPARE(title, QStringLiteral("HELP"));
    QVERIFY(helpIcon);
    QVERIFY(!warningIcon);
}

void TestShellDialogs::inputNumber_data()
{
    // For example, 0,995 with minimum 1 shows the minimum warning, the edit is reset to 1, and F2
    // then returns true with 1.0.
    QTest::addColumn<bool>("checkMin");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<bool>("checkMax");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");       // shown on the first OK, empty when none
    QTest::addColumn<QString>("editAfterOk");   // the edit after that warning
    QTest::addColumn<int>("finishKey");         // pressed after the warning, or as the only key
    QTest::addColumn<bool>("result");
    QTest::addColumn<double>("value");

    QTest::newRow("0,995 below minimum 1.00")
        << true << 1.0 << false << 0.0 << QStringLiteral("0,995")
        << QStringLiteral("\nDE MINIMUM WAARDE IS INGESTELD OP : 1") << QStringLiteral("1")
        << int(Qt::Key_F2) << true << 1.0;
    // -1 is refused with the invalid-value warning even though only the maximum is checked; the
    // edit keeps -1, and F12 returns false with number still set to -1.
    QTest::newRow("-1 refused with only the maximum checked")
        << false << 0.0 << true << 100.0 << QStringLiteral("-1")
        << QStringLiteral("\nONGELDIGE WAARDE INGEGEVEN!") << QStringLiteral("-1")
        << int(Qt::Key_F12) << false << -1.0;
    QTest::newRow("letters read as invalid")
        << true << 0.0 << false << 0.0 << QStringLiteral("abc")
        << QStringLiteral("\nONGELDIGE WAARDE INGEGEVEN!") << QStringLiteral("abc")
        << int(Qt::Key_F12) << false << -1.0;
    QTest::newRow("above maximum 2,50")
        << false << 0.0 << true << 2.5 << QStringLiteral("2,51")
        << QStringLiteral("\nDE MAXIMUM WAARDE IS INGESTELD OP : 2,5") << QStringLiteral("2,5")
        << int(Qt::Key_F12) << false << 2.5;
    QTest::newRow("third decimal does not exceed the maximum")
        << false << 0.0 << true << 10.0 << QStringLiteral("10,004")
        << QString() << QString() << int(Qt::Key_F2) << true << 10.004;
    // Cancelling with F12 returns false, but the parsed edit value 7.5 is still written back.
    QTest::newRow("cancel still reads the edit")
        << true << 1.0 << true << 10.0 << QStringLiteral("7,5")
        << QString() << QString() << int(Qt::Key_F12) << false << 7.5;
    QTest::newRow("Enter in the edit confirms")
        << true << 1.0 << true << 10.0 << QStringLiteral("3")
        << QString() << QString() << int(Qt::Key_Return) << true << 3.0;
    // 1e307 parses and is clamped: the warning names 1000, the edit is set to 1000, and F2 returns
    // 1000.
    QTest::newRow("huge number against a maximum")
        << false << 0.0 << true << 1000.0 << QStringLiteral("1e307")
        << QStringLiteral("\nDE MAXIMUM WAARDE IS INGESTELD OP : 1000") << QStringLiteral("1000")
        << int(Qt::Key_F2) << true << 1000.0;
    QTest::newRow("negative without checks is not a result")
        << false << 0.0 << false << 0.0 << QStringLiteral("-2")
        << QString() << QString() << int(Qt::Key_F2) << false << -2.0;
}

void TestShellDialogs::inputNumber()
{
    QFETCH(bool, checkMin);
    QFETCH(double, minimum);
    QFETCH(bool, checkMax);
    QFETCH(double, maximum);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(QString, editAfterOk);
    QFETCH(int, finishKey);
    QFETCH(bool, result);
    QFETCH(double, value);

    QString shownWarning;
    QString editAfter;
    bool stayedOpen = false;
    OnNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TfrmInputBoxFloat *>(w);
        QVERIFY(dialog);
        dialog->jveInput->setText(typed);
        if (!warning.isEmpty()) {
            // Queued before the first F2 because that press opens the warning modally, so the
            // warning's handler must already be waiting; it records the memo and closes the
            // warning with F2.
            OnNextModal([&](QWidget *warningWindow) {
                shownWarning = qobject_cast<TfrmWarningMessage *>(warningWindow)->memWarning->toPlainText();
                PressKey(warningWindow, Qt::Key_F2);
            });
            PressKey(dialog, Qt::Key_F2);
            // After the warning, the dialog must still be open, with the edit corrected to the
            // limit or left as typed.
            stayedOpen = dialog->isVisible();
            editAfter = dialog->jveInput->text();
            // Focus goes back to the input dialog after the warning window held it, so the
            // finishing key reaches the dialog.
            dialog->activateWindow();
            QApplication::setActiveWindow(dialog);
        }
        // With no warning this is the only key, and F2, Enter or F12 closes the dialog directly.
        PressKey(dialog, finishKey);
    });
    // Starts at 5, a value no row expects, so every row shows that InputNumber wrote number.
    double number = 5;
    QCOMPARE(InputNumber(QStringLiteral("PRIJS"), QStringLiteral("Prijs :"), checkMin, number, minimum, maximum, checkMax),
             result);
    QCOMPARE(number, value);
    if (!warning.isEmpty()) {
        QCOMPARE(shownWarning, warning);
        QVERIFY(stayedOpen);
        QCOMPARE(editAfter, editAfterOk);
    }
}

void TestShellDialogs::inputNumberSpinButtons()
{
    // The dialog is built directly without exec, so the spin buttons and the edit can be driven
    // synchronously; 2.5 shows as "2,5" under the Dutch locale.
    TfrmInputBoxFloat dialog(QStringLiteral("AANTAL"), QStringLiteral("Aantal :"), 2.5, {});
    QCOMPARE(dialog.jveInput->text(), QStringLiteral("2,5"));
    // Each spin click steps by one, so 2,5 up gives 3,5.
    dialog.spValueUp->click();
    QCOMPARE(dialog.jveInput->text(), QStringLiteral("3,5"));
    dialog.jveInput->setText(QStringLiteral("xyz"));
    // With unreadable text in the edit, a down click leaves -1.
    dialog.spValueDown->click();
    QCOMPARE(dialog.jveInput->text(), QStringLiteral("-1"));
    // A typed point enters the workstation's decimal separator.
    dialog.jveInput->setText(QStringLiteral("4"));
    QTest::keyClicks(dialog.jveInput, QStringLiteral(".25"));
    QCOMPARE(dialog.jveInput->text(), QStringLiteral("4,25"));
}

void TestShellDialogs::inputText_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("result");
    QTest::newRow("OK") << int(Qt::Key_F2) << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    // Esc returns false, yet the edited text is still written back trimmed.
    QTest::newRow("cancel still returns the text") << int(Qt::Key_Escape) << false;
}

void TestShellDialogs::inputText()
{
    QFETCH(int, key);
    QFETCH(bool, result);
    QString title;
    QString label;
    QString initial;
    OnNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TfrmInputBox *>(w);
        QVERIFY(dialog);
        title = dialog->title();
        label = dialog->lblInput->text();
        initial = dialog->edInput->text();
        // The surrounding spaces show that InputText trims the result: "  4711  " comes back as
        // "4711".
        dialog->edInput->setText(QStringLiteral("  4711  "));
        PressKey(dialog, key);
    });
    QString text = QStringLiteral("12");
    QCOMPARE(InputText(QStringLiteral("geef kweker nummer"), QStringLiteral("KWEKER NR : "), text), result);
    // The title is the prompt upper-cased, the label passes through unchanged, and the edit starts
    // with the caller's text.
    QCOMPARE(title, QStringLiteral("GEEF KWEKER NUMMER"));
    QCOMPARE(label, QStringLiteral("KWEKER NR : "));
    QCOMPARE(initial, QStringLiteral("12"));
    QCOMPARE(text, QStringLiteral("4711"));
}

void TestShellDialogs::showProgressSharesOneWindow()
{
    // Arguments are total, position and caption; 3 of 10 opens a visible window whose percentage
    // text is hidden.
    ShowProgress(10, 3, QStringLiteral("Partijen laden"));
    QPointer<TfrmProgress> first = CurrentProgressWindow();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->pnlTitle->caption(), QStringLiteral("Partijen laden"));
    QCOMPARE(first->progressBar->maximum(), 10);
    QCOMPARE(first->progressBar->value(), 3);
    QVERIFY(!first->progressBar->isTextVisible());

    ShowProgress(20, 1, QStringLiteral("Biedingen laden"));   // a new total continues in the same window
    QCOMPARE(CurrentProgressWindow(), first.data());
    QCOMPARE(first->progressBar->maximum(), 20);

    // A position equal to the total, 14 of 14, closes and deletes the window, so the QPointer
    // turns null and no current window remains.
    ShowProgress(14, 14, QStringLiteral("klaar"));
    QVERIFY(!first);
    QVERIFY(!CurrentProgressWindow());

    // A later call opens a fresh window, and a position past the total, 5 of 1, closes it as well.
    ShowProgress(1, 0, QStringLiteral("opnieuw"));
    QVERIFY(CurrentProgressWindow());
    QVERIFY(CurrentProgressWindow()->isVisible());
    ShowProgress(1, 5, QString());
    QVERIFY(!CurrentProgressWindow());
}

void TestShellDialogs::editStandardKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("F2") << int(Qt::Key_F2) << true;
    QTest::newRow("F12") << int(Qt::Key_F12) << false;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
}

void TestShellDialogs::editStandardKeys()
{
    QFETCH(int, key);
    QFETCH(bool, confirmed);
    TfrmEditStandard dialog;
    // The dialog starts unconfirmed; only F2 sets Confirmed, while F12 and Esc close it with
    // Confirmed left false.
    QVERIFY(!dialog.Confirmed());
    // Queued before exec, which blocks until the handler's key closes the dialog.
    OnNextModal([&](QWidget *w) { PressKey(w, key); });
    dialog.exec();
    QCOMPARE(dialog.Confirmed(), confirmed);
}

QTEST_MAIN(TestShellDialogs)
#include "tst_shelldialogs.moc"
