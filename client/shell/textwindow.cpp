/*
 * Builds a small modal window from a title panel, one read-only text field and a toolbar, with the
 * same minimise rule and title double-click as the standard screens. TfrmHelp fills it with help
 * text and a close command, and OpenHelp runs that window modally.
 */
#include "textwindow.h"

#include "screentoolbar.h"
#include "shellstyle.h"
#include "standardscreen.h"
#include "titlepanel.h"

#include <QTextEdit>
#include <QVBoxLayout>

TTextWindow::TTextWindow(const QString &title, const QString &textName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    ShellStyle::InstallArialSubstitute();
    setModal(true);
    m_title = new TTitlePanel(this);
    m_title->setCaption(title);
    setWindowTitle(title);
    connect(m_title, &TTitlePanel::doubleClicked, this, [this] { ToggleBorderlessMaximized(this); });
    m_text = new QTextEdit(this);
    m_text->setObjectName(textName);
    m_text->setReadOnly(true);
    m_text->setFont(ShellStyle::ArialFont(10));
    m_toolbar = new TScreenToolbar(this);
    auto *layout = new QVBoxLayout(this);
    // The one-pixel margin leaves room for the one-pixel border that the style sheet below draws.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_toolbar);
    setStyleSheet(QStringLiteral("TTextWindow { border: 1px solid #808080; }"));
    resize(640, 480);
}

void TTextWindow::changeEvent(QEvent *event)
{
    ApplyMinimizeRule(this, event);
    QDialog::changeEvent(event);
}

TfrmHelp::TfrmHelp(const QString &text, QWidget *parent)
    : TTextWindow(QStringLiteral("INFO"), QStringLiteral("reInfo"), parent)
    , reInfo(textField())
{
    setObjectName(QStringLiteral("frmHelp"));
    reInfo->setText(text);
    // F12 and Esc both close the window; the base window adds no command of its own.
    toolbar()->addCommand(this, QStringLiteral("acClose"), QStringLiteral("F12 : AFSLUITEN"),
                          {QKeySequence(Qt::Key_F12), QKeySequence(Qt::Key_Escape)}, [this] { close(); });
}

void OpenHelp(const QString &text)
{
    try {
        TfrmHelp help(text);
        help.exec();
    } catch (...) {
    }
}
