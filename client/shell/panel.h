#pragma once

#include <QColor>
#include <QFrame>

// A coloured panel. Designs paint it with a gradient; PrepareScreen switches panels with tag 0
// to the flat style and recolours the title colour.
class TPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    bool gradient() const { return m_gradient; }
    void setGradient(bool gradient);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color{Qt::white};
    bool m_gradient = true;
    int m_tag = 0;
};
