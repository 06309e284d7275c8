#pragma once

#include "panel.h"

#include <QPoint>

class QLabel;

// The coloured title panel of a screen or dialog: shows the caption, reports a double click
// and, when draggable, moves its window while the left button is held.
class TTitlePanel : public TPanel
{
    Q_OBJECT
public:
    explicit TTitlePanel(QWidget *parent = nullptr);

    QString caption() const;
    void setCaption(const QString &caption);

    bool draggable() const { return m_draggable; }
    void setDraggable(bool draggable) { m_draggable = draggable; }
    bool dragging() const { return m_dragging; }

Q_SIGNALS:
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void endDrag();

    QLabel *m_label;
    bool m_draggable = false;
    bool m_dragging = false;
    QPoint m_lastGlobal;
};

// Switches a window between sizeable (frame, system menu, minimise and maximise) and borderless
// maximised: the title double click of every screen.
void ToggleBorderlessMaximized(QWidget *window);
