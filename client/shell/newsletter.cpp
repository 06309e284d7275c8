/*
 * Builds the newsletter dialog on a text window. The text goes into its text field, and three
 * toolbar commands print it, close it with a true result, or cancel it with a false one.
 * OpenNewsletter skips blank texts, runs the dialog modally after PrepareScreen and returns its
 * result, logging and returning false when a standard exception is thrown.
 */
#include "newsletter.h"

#include "dates.h"
#include "locallog.h"
#include "preparescreen.h"
#include "screentoolbar.h"

#include <QAction>
#include <QDate>
#include <QPrinter>
#include <QTextEdit>
#include <QToolButton>

#include <exception>

TfrmNewsletter::TfrmNewsletter(const QString &text, const QString &title, bool withCancel, QWidget *parent)
    : TTextWindow(title.isEmpty() ? QStringLiteral("NIEUWSBRIEF") : title, QStringLiteral("reNewsletter"), parent)
    , reNewsletter(textField())
{
    setObjectName(QStringLiteral("frmNewsletter"));
    reNewsletter->setPlainText(text);
    acPrint = toolbar()->addCommand(this, QStringLiteral("acPrint"), QStringLiteral("&AFDRUKKEN"),
                                    {QKeySequence(Qt::ALT | Qt::Key_A)}, [this] { acPrintExecute(); });
    // With no title the close caption leads back to the main menu. With a title it reads OK when a
    // cancel command is offered, and AFSLUITEN when not.
    QString closeCaption = QStringLiteral("&VERDER NAAR HOOFDMENU");
    if (!title.isEmpty())
        closeCaption = withCancel ? QStringLiteral("OK") : QStringLiteral("AFSLUITEN");
    acClose = toolbar()->addCommand(this, QStringLiteral("acClose"), closeCaption,
                                    {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                                    [this] {
                                        // m_result is set before accept so that Result reads true
                                        // once exec returns.
                                        m_result = true;
                                        accept();
                                    });
    acCancel = toolbar()->addCommand(this, QStringLiteral("acCancel"), QStringLiteral("F12 : ANNULEER"),
                                     {QKeySequence(Qt::Key_F12)}, [this] {
                                         m_result = false;
                                         reject();
                                     });
    // The cancel command is always created; hiding and disabling it when not wanted also stops its
    // F12 shortcut from firing.
    acCancel->setVisible(withCancel);
    acCancel->setEnabled(withCancel);
    // A toolbar button named btnCancel, if the toolbar has one, is hidden separately from the
    // action.
    if (auto *cancelButton = toolbar()->findChild<QToolButton *>(QStringLiteral("btnCancel")))
        cancelButton->setVisible(withCancel);
    resize(760, 560);
}

void TfrmNewsletter::acPrintExecute()
{
    QPrinter printer;
    // The print job name carries today's date as formatted by Dates::DateToText.
    printer.setDocName(QStringLiteral("NIEUWSBRIEF ") + Dates::DateToText(QDate::currentDate()));
    reNewsletter->document()->print(&printer);
}

bool OpenNewsletter(const QString &text, const QString &title, bool withCancel)
{
    // A text of only whitespace returns false without ever creating a window.
    if (text.trimmed().isEmpty())
        return false;
    try {
        TfrmNewsletter dialog(text, title, withCancel);
        PrepareScreen(&dialog);
        // The text stands on a white page, focused or not.
        dialog.reNewsletter->setStyleSheet(QStringLiteral("QTextEdit { background: white; border: 1px solid #808080; }"));
        dialog.exec();
        return dialog.Result();
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("OpenNewsletter : ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}
