/*
 * Paints a frame filled with one colour, either flat or as a vertical gradient from a slightly
 * lighter to a slightly darker shade, then lets QFrame draw its border on top.
 */
#include "panel.h"

#include <QLinearGradient>
#include <QPainter>

TPanel::TPanel(QWidget *parent)
    : QFrame(parent)
{
    setAutoFillBackground(false);
}

void TPanel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TPanel::setGradient(bool gradient)
{
    m_gradient = gradient;
    update();
}

void TPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_gradient) {
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, m_color.lighter(115));
        fill.setColorAt(1, m_color.darker(108));
        painter.fillRect(rect(), fill);
    } else {
        painter.fillRect(rect(), m_color);
    }
    // The painter is ended before QFrame paints, which opens its own painter on the same widget.
    painter.end();
    QFrame::paintEvent(event);
}
