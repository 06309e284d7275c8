#pragma once

#include <QColor>
#include <QFrame>

#include <functional>

// A large menu button: a white box with the function key at the left, the title beside it.
// A left click runs its action when it is enabled for the user; the right button does nothing
// but report the click.
class TVynMenuButton : public QFrame
{
    Q_OBJECT
public:
    explicit TVynMenuButton(QWidget *parent = nullptr);

    std::function<void()> ActionMenuButton;
    // sender, menu value, right click
    std::function<void(TVynMenuButton *, int, bool)> OnMenubuttonClick;

    QString CaptionShortCut() const { return m_shortCut; }
    void setCaptionShortCut(const QString &text);
    QString CaptionTitle() const { return m_title; }
    void setCaptionTitle(const QString &text);
    bool EnabledForUser() const { return m_enabledForUser; }
    void setEnabledForUser(bool enabled);
    bool HighLighted() const { return m_highLighted; }
    void setHighLighted(bool on);
    int MenuValue = 0;
    int UserRight = 0;
    bool AdministrationFunction = false;

    QColor BorderSelectionColor{0x93, 0x93, 0xFF};
    QColor BorderDeselectColor{0xFA, 0xFA, 0xF8};
    QColor borderColor() const { return m_border; }
    void setBorderColor(const QColor &color);
    // The hover border: selection colour when usable, red over a disabled or empty button.
    void showHoverBorder();
    void showDeselectBorder() { setBorderColor(BorderDeselectColor); }

    // Runs the action when enabled for the user and it has one; true when it ran.
    bool execute();

    QSize sizeHint() const override { return {420, 56}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_shortCut;
    QString m_title;
    bool m_enabledForUser = true;
    bool m_highLighted = false;
    QColor m_border{0xF7, 0xF6, 0xF5};
};
