/*
 * A modal message window built on TfrmEditStandard, and the two functions that show it. The
 * constructor picks the title by kind, binds OK to F2, Return and Enter, and puts the upper-cased
 * message into a read-only memo with every paragraph centred. It shows either the warning icon or
 * the question icon, and it hides the cancel button unless the kind is Question. runMessage
 * creates the dialog on the stack, runs exec and returns Confirmed().
 */
#include "warningdialog.h"

#include "screentoolbar.h"
#include "shellstyle.h"
#include "titlepanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>

#include <exception>

namespace {

QLabel *iconLabel(QWidget *parent, QStyle::StandardPixmap which, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // The icon comes from the current style at 48 by 48 and sits at the top of its column.
    label->setPixmap(parent->style()->standardIcon(which).pixmap(48, 48));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

bool runMessage(const QString &message, TfrmWarningMessage::Kind kind)
{
    try {
        TfrmWarningMessage dialog(message, kind);
        dialog.exec();
        return dialog.Confirmed();
    } catch (...) {
        return false;
    }
}

} // namespace

TfrmWarningMessage::TfrmWarningMessage(const QString &message, Kind kind, QWidget *parent)
    : TfrmEditStandard(parent)
{
    setObjectName(QStringLiteral("frmWarningMessage"));
    // Question and Warning both get the "LET OP!" title.
    setTitle(kind == Kind::Help ? QStringLiteral("HELP") : QStringLiteral("LET OP!"));
    titlePanel()->setDraggable(true);
    acOK()->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});

    memWarning = new QTextEdit(mainPanel());
    memWarning->setObjectName(QStringLiteral("memWarning"));
    memWarning->setReadOnly(true);
    memWarning->setFrameShape(QFrame::NoFrame);
    memWarning->setFont(ShellStyle::ArialFont(11, true));
    memWarning->setFocusPolicy(Qt::NoFocus);
    QString text = message.toUpper();
    // Carriage-return and line-feed pairs become single newlines before the text is set.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The leading newline leaves an empty first line above the message.
    memWarning->setPlainText(QStringLiteral("\n") + text);
    QTextCursor all(memWarning->document());
    // The whole document is selected so that the alignment is merged into every paragraph, not
    // only the first.
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);

    imgWarning = iconLabel(mainPanel(), QStyle::SP_MessageBoxWarning, QStringLiteral("imgWarning"));
    imgHelp = iconLabel(mainPanel(), QStyle::SP_MessageBoxQuestion, QStringLiteral("imgHelp"));
    imgWarning->setVisible(kind == Kind::Warning);
    // Help and Question both show the question icon.
    imgHelp->setVisible(kind != Kind::Warning);
    // The cancel button is shown only for a question; its keys still cancel.
    if (auto *cancelButton = toolbar()->findChild<QToolButton *>(QStringLiteral("btnCancel")))
        cancelButton->setVisible(kind == Kind::Question);

    auto *layout = new QHBoxLayout(mainPanel());
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(imgWarning);
    layout->addWidget(imgHelp);
    // Stretch 1 gives all spare width to the memo, so the icons keep their own size.
    layout->addWidget(memWarning, 1);
    resize(520, 240);
}

bool ShowWarning(const QString &message, bool ask)
{
    return runMessage(message, ask ? TfrmWarningMessage::Kind::Question : TfrmWarningMessage::Kind::Warning);
}

bool ShowHelpText(const QString &message)
{
    return runMessage(message, TfrmWarningMessage::Kind::Help);
}
