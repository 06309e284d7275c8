#pragma once

#include <QColor>
#include <QDialog>

class QAction;
class TScreenToolbar;
class TTitlePanel;

// Base of the small modal dialogs: title panel, content panel pnlMain and a toolbar with
// "F2 : OK" (sets Confirmed and closes) and "F12 : ANNULEER" (F12, Esc; clears it and closes).
class TfrmEditStandard : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditStandard(QWidget *parent = nullptr);

    bool Confirmed() const { return m_confirmed; }

    void setTitle(const QString &title);
    QString title() const;

    TTitlePanel *titlePanel() const { return PNLTITLE; }
    QWidget *mainPanel() const { return pnlMain; }
    TScreenToolbar *toolbar() const { return m_toolbar; }
    QAction *acOK() const { return m_acOK; }
    QAction *acCancel() const { return m_acCancel; }

    // The thin frame around the borderless dialog.
    void setFrameColor(const QColor &color, int width = 1);

    // Confirms and closes; subclasses bind their grid's double click here.
    void confirm();
    void cancel();

protected:
    // Runs when OK is chosen; returning false keeps the dialog open.
    virtual bool acceptInput() { return true; }
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    TTitlePanel *PNLTITLE;
    QWidget *pnlMain;

private:
    TScreenToolbar *m_toolbar;
    QAction *m_acOK;
    QAction *m_acCancel;
    bool m_confirmed = false;
    QColor m_frameColor{0x80, 0x80, 0x80};
    int m_frameWidth = 1;
};
