#pragma once

#include <QDialog>

class QTextEdit;
class TScreenToolbar;
class TTitlePanel;

// A borderless modal window with a title panel, one read-only rich text field and a toolbar:
// the help window and the local log viewer.
class TTextWindow : public QDialog
{
    Q_OBJECT
public:
    TTextWindow(const QString &title, const QString &textName, QWidget *parent = nullptr);

    TTitlePanel *titlePanel() const { return m_title; }
    TScreenToolbar *toolbar() const { return m_toolbar; }

protected:
    void changeEvent(QEvent *event) override;
    QTextEdit *textField() const { return m_text; }

private:
    TTitlePanel *m_title;
    QTextEdit *m_text;
    TScreenToolbar *m_toolbar;
};

// The help window: title "INFO", read-only rich text, "F12 : AFSLUITEN" (F12, Esc).
class TfrmHelp : public TTextWindow
{
    Q_OBJECT
public:
    explicit TfrmHelp(const QString &text, QWidget *parent = nullptr);
    QTextEdit *reInfo;
};

// Shows the help text modally.
void OpenHelp(const QString &text);
