/*
 * Shows a screen's title and lets the user drag the top-level window by it while the left button
 * is held, dimming the window during the drag. It also reports a left double-click, so the window
 * can be toggled between borderless maximised and framed normal.
 */
#include "titlepanel.h"

#include "shellstyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {
constexpr qreal kDragOpacity = 150.0 / 255.0;
}

TTitlePanel::TTitlePanel(QWidget *parent)
    : TPanel(parent)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("PNLTITLE"));
    setColor(ShellStyle::kTitlePanel);
    setMinimumHeight(34);
    m_label->setFont(ShellStyle::ArialFont(14, true));
    m_label->setAlignment(Qt::AlignCenter);
    // The label lets mouse events through, so the panel also receives presses made on the text.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(m_label);
}

QString TTitlePanel::caption() const
{
    return m_label->text();
}

void TTitlePanel::setCaption(const QString &caption)
{
    m_label->setText(caption);
}

void TTitlePanel::mousePressEvent(QMouseEvent *event)
{
    if (!m_draggable || event->button() != Qt::LeftButton) {
        endDrag();
        TPanel::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_lastGlobal = event->globalPosition().toPoint();
}

void TTitlePanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // The drag ends when the left button is no longer down or when any other button joins it.
    if (!(event->buttons() & Qt::LeftButton) || (event->buttons() & ~Qt::LeftButton)) {
        endDrag();
        return;
    }
    QWidget *w = window();
    const QPoint global = event->globalPosition().toPoint();
    const QPoint delta = global - m_lastGlobal;
    // The last position advances even while the window is maximised, so a stale offset cannot jump
    // the window when it moves again.
    m_lastGlobal = global;
    if (w->isMaximized())
        return;
    w->setWindowOpacity(kDragOpacity);
    w->move(w->pos() + delta);
}

void TTitlePanel::mouseReleaseEvent(QMouseEvent *event)
{
    endDrag();
    TPanel::mouseReleaseEvent(event);
}

void TTitlePanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    endDrag();
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}

void TTitlePanel::endDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    window()->setWindowOpacity(1.0);
}

void ToggleBorderlessMaximized(QWidget *window)
{
    Qt::WindowFlags flags = window->windowFlags();
    const bool sizeable = !(flags & Qt::FramelessWindowHint);
    // The frameless flag serves as the state: a window that starts frameless, like TTextWindow,
    // gets its frame and normal size on the first toggle.
    if (sizeable) {
        flags |= Qt::FramelessWindowHint;
        flags &= ~(Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
        // setWindowFlags hides a visible window, so the show call that follows brings it back.
        window->setWindowFlags(flags);
        window->showMaximized();
    } else {
        flags &= ~Qt::FramelessWindowHint;
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
        window->setWindowFlags(flags);
        window->showNormal();
    }
}
