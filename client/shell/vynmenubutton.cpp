/*
 * A framed menu button that paints itself and turns mouse releases into a report and an action.
 * Every setter stores its value and calls update(), so paintEvent redraws from the members alone.
 * Entering and leaving swap the border colour through setBorderColor. A release inside the button
 * first goes to OnMenubuttonClick with MenuValue and the right-button flag; only a left click then
 * runs execute, which does nothing when the button is disabled for the user or has no action.
 */
#include "vynmenubutton.h"

#include "locallog.h"
#include "screentoolbar.h"
#include "shellstyle.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kKeyBoxWidth = 37;
constexpr int kBorderWidth = 2;
const QColor kFlatColor{0x53, 0x53, 0x53};
const QColor kHighlight{0xF5, 0xD5, 0x63};
}

TVynMenuButton::TVynMenuButton(QWidget *parent)
    : QFrame(parent)
{
    ShellStyle::InstallArialSubstitute();
    setMouseTracking(true);
    setFont(ShellStyle::ArialFont(10, true));
    // Starts at the 420 by 56 size hint until a layout resizes it.
    resize(sizeHint());
}

void TVynMenuButton::setCaptionShortCut(const QString &text)
{
    m_shortCut = text;
    update();
}

void TVynMenuButton::setCaptionTitle(const QString &text)
{
    m_title = text;
    update();
}

void TVynMenuButton::setEnabledForUser(bool enabled)
{
    m_enabledForUser = enabled;
    update();
}

void TVynMenuButton::setHighLighted(bool on)
{
    m_highLighted = on;
    update();
}

void TVynMenuButton::setBorderColor(const QColor &color)
{
    m_border = color;
    update();
}

void TVynMenuButton::showHoverBorder()
{
    // For example, an enabled button with an empty title still gets the red border, because both
    // conditions must hold for the selection colour.
    setBorderColor(m_enabledForUser && !m_title.isEmpty() ? BorderSelectionColor : QColor(Qt::red));
}

bool TVynMenuButton::execute()
{
    // Returns false without calling anything, so a disabled button with an action never runs it.
    if (!m_enabledForUser || !ActionMenuButton)
        return false;
    ActionMenuButton();
    return true;
}

void TVynMenuButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect outer = rect();
    p.fillRect(outer, m_border);
    const QRect inner = outer.adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
    p.fillRect(inner, kFlatColor);
    // For the 420 by 56 hint, inner runs from x 2 to 417, so keyBox spans x 3 to 39 and is 50
    // high.
    const QRect keyBox(inner.left() + 1, inner.top() + 1, kKeyBoxWidth, inner.height() - 2);
    // With keyBox.right() at 39, titleBox starts at 41 and is 417 - 39 - 2 = 376 wide, ending at
    // 416, one pixel inside the inner area.
    const QRect titleBox(keyBox.right() + 2, inner.top() + 1, inner.right() - keyBox.right() - 2, inner.height() - 2);
    p.fillRect(keyBox, Qt::white);
    p.fillRect(titleBox, m_highLighted ? kHighlight : palette().color(QPalette::Button));
    p.setFont(font());
    // Disabled text is still drawn, only in gray.
    p.setPen(m_enabledForUser ? QColor(Qt::black) : QColor(Qt::gray));
    p.drawText(keyBox, Qt::AlignCenter, m_shortCut);
    p.drawText(titleBox.adjusted(10, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, m_title);
}

void TVynMenuButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the button is dropped, so pressing and then dragging off cancels the
    // click.
    if (!rect().contains(event->position().toPoint()))
        return;
    const bool right = event->button() == Qt::RightButton;
    if (event->button() != Qt::LeftButton && !right)
        return;
    // The callback fires before the action and for both buttons.
    if (OnMenubuttonClick)
        OnMenubuttonClick(this, MenuValue, right);
    // The result of execute is dropped here; a disabled button just does nothing after the report.
    if (!right)
        RunGuarded(QStringLiteral("MenuButtonClick"), [this] { execute(); });
}

void TVynMenuButton::enterEvent(QEnterEvent *event)
{
    showHoverBorder();
    QFrame::enterEvent(event);
}

void TVynMenuButton::leaveEvent(QEvent *event)
{
    showDeselectBorder();
    QFrame::leaveEvent(event);
}
