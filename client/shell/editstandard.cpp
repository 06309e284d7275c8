/*
 * Base of a frameless modal dialog with a title panel, the pnlMain content panel and a toolbar
 * stacked vertically. OK is bound to F2, and cancel to F12 and Esc. confirm asks the virtual
 * acceptInput first and only then sets the confirmed flag and accepts; cancel clears the flag and
 * rejects. setFrameColor and paintEvent draw a thin frame inside the layout margins.
 */
#include "editstandard.h"

#include "screentoolbar.h"
#include "shellstyle.h"
#include "standardscreen.h"
#include "titlepanel.h"

#include <QAction>
#include <QPainter>
#include <QVBoxLayout>

TfrmEditStandard::TfrmEditStandard(QWidget *parent)
    : QDialog(parent)
{
    ShellStyle::InstallArialSubstitute();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);

    PNLTITLE = new TTitlePanel(this);
    // The dialog has no window border, so a double click on the title panel toggles maximizing.
    connect(PNLTITLE, &TTitlePanel::doubleClicked, this, [this] { ToggleBorderlessMaximized(this); });
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    m_toolbar = new TScreenToolbar(this);
    m_acOK = m_toolbar->addCommand(this, QStringLiteral("acOK"), QStringLiteral("F2 : OK"),
                                   {QKeySequence(Qt::Key_F2)}, [this] { confirm(); });
    m_acCancel = m_toolbar->addCommand(this, QStringLiteral("acCancel"), QStringLiteral("F12 : ANNULEER"),
                                       {QKeySequence(Qt::Key_F12), QKeySequence(Qt::Key_Escape)},
                                       [this] { cancel(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(PNLTITLE);
    layout->addWidget(pnlMain, 1);
    layout->addWidget(m_toolbar);
}

void TfrmEditStandard::setFrameColor(const QColor &color, int width)
{
    m_frameColor = color;
    m_frameWidth = qMax(1, width);
    // The margins equal the frame width so child widgets never cover the painted frame.
    layout()->setContentsMargins(m_frameWidth, m_frameWidth, m_frameWidth, m_frameWidth);
    update();
}

void TfrmEditStandard::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    QPen pen(m_frameColor, m_frameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The pen stroke is centred on the rectangle, so it is inset by half the width, plus one more
    // pixel on the right and bottom for odd widths. Width 3 gives an inset of 1 on the left and
    // top and 2 on the right and bottom.
    const int inset = m_frameWidth / 2;
    painter.drawRect(rect().adjusted(inset, inset, -inset - (m_frameWidth % 2), -inset - (m_frameWidth % 2)));
}

void TfrmEditStandard::setTitle(const QString &title)
{
    PNLTITLE->setCaption(title);
    setWindowTitle(title);
}

QString TfrmEditStandard::title() const
{
    return PNLTITLE->caption();
}

void TfrmEditStandard::confirm()
{
    if (!acceptInput())
        return;
    // Set before accept() so a done() override, such as TfrmEindGebruikers's, already sees the
    // confirmation.
    m_confirmed = true;
    accept();
}

void TfrmEditStandard::cancel()
{
    m_confirmed = false;
    reject();
}

void TfrmEditStandard::changeEvent(QEvent *event)
{
    ApplyMinimizeRule(this, event);
    QDialog::changeEvent(event);
}
