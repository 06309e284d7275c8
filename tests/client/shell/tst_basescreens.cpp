/*
 * Tests the shared screen classes as plain widgets: header texts, the next-match label slot,
 * sizing, the title panel, minimising, the PrepareScreen pass, and the help and log windows.
 * initTestCase sets the executable folder and the link's header texts once. After each test,
 * cleanup drops unanswered modal handlers and clears the next-match listener so that nothing
 * carries over. Modal dialogs are driven by OnNextModal, which is armed before the call that
 * blocks and acts from inside the dialog's own event loop.
 */
#include "editstandard.h"
#include "inputbox.h"
#include "apppaths.h"
#include "locallog.h"
#include "locallogviewer.h"
#include "mainformlink.h"
#include "modaldriver.h"
#include "panel.h"
#include "screentoolbar.h"
#include "preparescreen.h"
#include "standardscreen.h"
#include "textwindow.h"
#include "titlepanel.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

class TestBaseScreens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void headerCopiedFromMainForm();
    void nextMatchSlotTakenOverAndGivenBack();
    void nextMatchWithoutListener();
    void sizeToMonitor();
    void titleDoubleClickToggles();
    void titleDoubleClickInModalDialog();
    void titleDragMovesWindow();
    void minimiseGoesToTheApplication();
    void prepareScreen();
    void helpWindow();
    void localLogViewer();
    void failingCommandIsLogged();

private:
    QTemporaryDir m_dir;
};

void TestBaseScreens::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Sets the executable folder to the temporary directory before any screen is built.
    SetExecutableFolder(m_dir.path());
    TMainFormLink &link = TMainFormLink::instance();
    link.applicationText = QStringLiteral("Tessaro v9.1.0");
    link.userText = QStringLiteral("KWEKER 4711 - J. JANSEN");
    link.helpdeskNumber = QStringLiteral("0252-123456");
}

void TestBaseScreens::cleanup()
{
    CancelPendingModals();
    // Clearing the listener stops a later setNextMatchLine from calling a lambda that captured a
    // finished test's locals by reference.
    TMainFormLink::instance().setNextMatchListener({});
}

void TestBaseScreens::headerCopiedFromMainForm()
{
    // Built after initTestCase, so its header labels show the link's texts; the helpdesk label
    // adds the 'HELPDESK : ' prefix, and sizing to the monitor is on by default.
    TfrmStandard screen;
    QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("lblApplication"))->text(), QStringLiteral("Tessaro v9.1.0"));
    QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("lblUser"))->text(), QStringLiteral("KWEKER 4711 - J. JANSEN"));
    QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("lblHelpdesk"))->text(), QStringLiteral("HELPDESK : 0252-123456"));
    QCOMPARE(screen.acClose()->text(), QStringLiteral("F12 : AFSLUITEN"));
    QVERIFY(screen.SizeToMonitor());
}

void TestBaseScreens::nextMatchSlotTakenOverAndGivenBack()
{
    TMainFormLink &link = TMainFormLink::instance();
    int mainCalls = 0;
    // This main listener counts its calls, and it should be called only while no screen holds the
    // slot.
    link.setNextMatchListener([&] { ++mainCalls; });
    link.setNextMatchLine(QStringLiteral("VOLGENDE MATCH 10:00"));
    QCOMPARE(mainCalls, 1);
    {
        TfrmStandard outer;
        outer.show();
        QCOMPARE(outer.nextMatchLabel()->text(), QStringLiteral("VOLGENDE MATCH 10:00"));
        {
            // A screen created while a listener is set takes the slot over, and the newest one
            // receives the lines while the one before it keeps its old text; it receives them even
            // without being shown.
            TfrmStandard inner;
            link.setNextMatchLine(QStringLiteral("VOLGENDE MATCH 10:15"));
            QCOMPARE(inner.nextMatchLabel()->text(), QStringLiteral("VOLGENDE MATCH 10:15"));
            QCOMPARE(outer.nextMatchLabel()->text(), QStringLiteral("VOLGENDE MATCH 10:00"));
            inner.close();
        }
        // The inner screen gave the slot back to the outer one.
        link.setNextMatchLine(QStringLiteral("VOLGENDE MATCH 10:30"));
        QCOMPARE(outer.nextMatchLabel()->text(), QStringLiteral("VOLGENDE MATCH 10:30"));
        // Still 1: the main listener was not called while screens held the slot.
        QCOMPARE(mainCalls, 1);
        outer.close();
    }
    link.setNextMatchLine(QStringLiteral("VOLGENDE MATCH 11:00"));
    // Once the outer screen is gone, the main listener receives lines again.
    QCOMPARE(mainCalls, 2);
}

void TestBaseScreens::nextMatchWithoutListener()
{
    TMainFormLink &link = TMainFormLink::instance();
    link.setNextMatchLine(QStringLiteral("MATCH A"));
    TfrmStandard screen;
    // With no listener set there is nothing to take over, so the screen keeps the text it read
    // when created and ignores later lines.
    QVERIFY(!link.hasNextMatchListener());
    screen.show();
    link.setNextMatchLine(QStringLiteral("MATCH B"));
    QCOMPARE(screen.nextMatchLabel()->text(), QStringLiteral("MATCH A"));
}

void TestBaseScreens::sizeToMonitor()
{
    // A screen sized to the monitor takes the full geometry of the first screen when shown,
    // whatever size it was given before.
    const QSize monitor = QGuiApplication::screens().first()->geometry().size();
    TfrmStandard sized;
    sized.resize(300, 200);
    sized.show();
    QCOMPARE(sized.size(), monitor);

    TfrmStandard free;
    free.setSizeToMonitor(false);
    free.resize(640, 400);
    free.show();
    QCOMPARE(free.size(), QSize(640, 400));
}

void TestBaseScreens::titleDoubleClickToggles()
{
    TfrmStandard screen;
    screen.setSizeToMonitor(false);
    screen.show();
    // The screen starts framed. A first double-click on the title makes it borderless and
    // maximised; a second brings back the frame with its system menu, minimise and maximise
    // buttons, at normal size.
    QVERIFY(!(screen.windowFlags() & Qt::FramelessWindowHint));
    QTest::mouseDClick(screen.titlePanel(), Qt::LeftButton);
    QVERIFY(screen.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(screen.isMaximized());
    QVERIFY(screen.isVisible());
    QTest::mouseDClick(screen.titlePanel(), Qt::LeftButton);
    const Qt::WindowFlags flags = screen.windowFlags();
    QVERIFY(!(flags & Qt::FramelessWindowHint));
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(!screen.isMaximized());
}

void TestBaseScreens::titleDoubleClickInModalDialog()
{
    bool stillOpen = false;
    bool maximised = false;
    // The handler is armed before exec, which blocks; it runs inside the dialog's own loop, and F2
    // then closes the dialog as confirmed.
    TfrmEditStandard dialog;
    OnNextModal([&](QWidget *w) {
        auto *edit = qobject_cast<TfrmEditStandard *>(w);
        QTest::mouseDClick(edit->titlePanel(), Qt::LeftButton);
        // Checked inside the handler: the double-click must neither close the dialog nor end its
        // modality.
        stillOpen = edit->isVisible() && QApplication::activeModalWidget() == edit;
        maximised = edit->isMaximized();
        PressKey(edit, Qt::Key_F2);
    });
    dialog.exec();
    QVERIFY(stillOpen);
    QVERIFY(!maximised);   // it was borderless, so it became sizeable
    QVERIFY(!(dialog.windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(dialog.Confirmed());
}

void TestBaseScreens::titleDragMovesWindow()
{
    TfrmInputBox dialog(QStringLiteral("titel"), QStringLiteral("label"), QString());
    dialog.move(100, 100);
    dialog.show();
    TTitlePanel *title = dialog.titlePanel();
    const QPoint start = dialog.pos();
    // Dragging from (20,10) to (45,40) in title coordinates moves the window by (25,30) and makes
    // it semi-transparent, 150/255 ≈ 0.59, until the button is released.
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    // The move event carries the left button in its button state, as during a real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(45, 40), title->mapToGlobal(QPointF(45, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    QCOMPARE(dialog.pos(), start + QPoint(25, 30));
    QCOMPARE(dialog.windowOpacity(), 150.0 / 255.0);
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, QPoint(45, 40));
    QCOMPARE(dialog.windowOpacity(), 1.0);
    QVERIFY(!title->dragging());
    // Another button ends a drag; a maximised window does not move.
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QTest::mousePress(title, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
    QVERIFY(!title->dragging());
    // Once the window is maximised, the same press and move leave its position unchanged.
    dialog.showMaximized();
    const QPoint maximisedAt = dialog.pos();
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QApplication::sendEvent(title, &move);
    QCOMPARE(dialog.pos(), maximisedAt);
}

void TestBaseScreens::minimiseGoesToTheApplication()
{
    // Minimising the screen also minimises this other shown top-level window, while maximising the
    // screen leaves it alone.
    QWidget mainWindow;
    mainWindow.show();
    TfrmStandard screen;
    screen.setSizeToMonitor(false);
    screen.show();
    screen.showMinimized();
    QVERIFY(mainWindow.isMinimized());
    QVERIFY(screen.isMinimized());
    mainWindow.showNormal();
    screen.showNormal();
    // Maximising is an ordinary window command.
    screen.showMaximized();
    QVERIFY(!mainWindow.isMinimized());
}

void TestBaseScreens::prepareScreen()
{
    QWidget form;
    auto *title = new TPanel(&form);
    // Both panels start in the same colour. PrepareScreen lightens it to DDDDFF on both, but only
    // the panel tagged 3 keeps a gradient.
    title->setColor(QColor(0xB7, 0xB7, 0xFF));
    auto *kept = new TPanel(&form);
    kept->setColor(QColor(0xB7, 0xB7, 0xFF));
    kept->setTag(3);
    auto *first = new QLineEdit(&form);
    auto *second = new QLineEdit(&form);
    auto *red = new QLineEdit(&form);
    // Marked before PrepareScreen so that its style uses red.
    SetRedFocusColor(red);
    auto *label = new QLabel(QStringLiteral("KWEKER"), &form);
    auto *layout = new QVBoxLayout(&form);
    for (QWidget *w : std::initializer_list<QWidget *>{title, kept, first, second, red, label})
        layout->addWidget(w);
    PrepareScreen(&form);
    QCOMPARE(title->color(), QColor(0xDD, 0xDD, 0xFF));
    QVERIFY(!title->gradient());
    QCOMPARE(kept->color(), QColor(0xDD, 0xDD, 0xFF));
    QVERIFY(kept->gradient());
    QVERIFY(first->styleSheet().contains(QStringLiteral("#ffff80")));
    QVERIFY(first->styleSheet().contains(QStringLiteral("#808080")));
    QVERIFY(red->styleSheet().contains(QStringLiteral("#ff0000")));
    // The pass also sets the label's font family.
    QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("Liberation Sans"));
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    first->setFocus();
    // After PrepareScreen, Return in an edit moves the focus to the next edit.
    QTest::keyClick(first, Qt::Key_Return);
    QVERIFY(second->hasFocus());
}

void TestBaseScreens::helpWindow()
{
    QString title;
    QString text;
    // The handler reads the help window and closes it with Esc; OpenHelp blocks until then, so the
    // captured texts are ready when it returns.
    OnNextModal([&](QWidget *w) {
        auto *help = qobject_cast<TfrmHelp *>(w);
        title = help->titlePanel()->caption();
        text = help->reInfo->toPlainText();
        PressKey(help, Qt::Key_Escape);
    });
    OpenHelp(QStringLiteral("<b>F3</b> : nieuw"));
    QCOMPARE(title, QStringLiteral("INFO"));
    // The markup is rendered, so the plain text no longer contains the bold tags.
    QCOMPARE(text, QStringLiteral("F3 : nieuw"));
}

void TestBaseScreens::localLogViewer()
{
    // Each entry appears in the viewer as a line made of a prefix ending in ' : ' followed by the
    // message.
    WriteLocalLog(QStringLiteral("OpenBidOverview Exception : eerste"));
    WriteLocalLog(QStringLiteral("RenewBids : tweede \u20AC"));
    TfrmLocalLog viewer;
    QCOMPARE(viewer.titlePanel()->caption(), QStringLiteral("LOGGING"));
    const QStringList lines = viewer.lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QStringLiteral(" : OpenBidOverview Exception : eerste")));
    QVERIFY(lines[1].endsWith(QStringLiteral(" : RenewBids : tweede \u20AC")));
    QVERIFY(viewer.reLogging->toPlainText().contains(QStringLiteral("tweede \u20AC")));

    const QString saved = m_dir.filePath(QStringLiteral("log.txt"));
    QVERIFY(viewer.saveTo(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The saved text ends with the euro sign as the single byte 0x80 followed by CRLF, and two
    // entries give exactly two CRLFs.
    QVERIFY(bytes.endsWith("tweede \x80\r\n"));
    QCOMPARE(bytes.count("\r\n"), 2);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir.filePath(QStringLiteral("log.pdf"));
    printer.setOutputFileName(pdf);
    QVERIFY(viewer.printTo(printer));
    QVERIFY(printer.docName().startsWith(QStringLiteral("LOGGING ") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
    QProcess text;
    // pdftotext has to be on the path; it writes the PDF's text to standard output ('-'), where
    // the first entry must appear.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("OpenBidOverview Exception : eerste")));

    // The keys: Alt+S saves through a dialog, Esc closes.
    OnNextModal([&](QWidget *w) {
        PressKey(w, Qt::Key_Escape);
    });
    viewer.show();
    // Alt+S opens the save dialog, which the handler closes with Esc; the Esc that follows then
    // closes the viewer.
    QTest::keyClick(&viewer, Qt::Key_S, Qt::AltModifier);
    PressKey(&viewer, Qt::Key_Escape);
    QVERIFY(!viewer.isVisible());
}

void TestBaseScreens::failingCommandIsLogged()
{
    TfrmStandard screen;
    screen.setSizeToMonitor(false);
    // The command's action throws. Pressing F4 must keep the screen open and add one log file
    // whose last line names the action as acSendExecute together with the exception text.
    screen.toolbar()->addCommand(&screen, QStringLiteral("acSend"), QStringLiteral("F4 : DEFINITIEF VERSTUREN"),
                                 {QKeySequence(Qt::Key_F4)}, [] { throw std::runtime_error("server weg"); });
    screen.show();
    // Counted before the key press because earlier tests may already have written log files.
    const int before = int(LocalLogFiles(LocalLogFolder()).size());
    PressKey(&screen, Qt::Key_F4);
    QVERIFY(screen.isVisible());
    const QStringList files = LocalLogFiles(LocalLogFolder());
    QCOMPARE(int(files.size()), before + 1);
    QFile log(files.last());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().trimmed().endsWith(" : acSendExecute Exception : server weg"));
}

QTEST_MAIN(TestBaseScreens)
#include "tst_basescreens.moc"
