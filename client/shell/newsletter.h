#pragma once

#include "textwindow.h"

class QAction;

// The newsletter window: a long text read-only on a white page, "&AFDRUKKEN", a close command
// (Esc, Enter) and optionally "F12 : ANNULEER".
class TfrmNewsletter : public TTextWindow
{
    Q_OBJECT
public:
    TfrmNewsletter(const QString &text, const QString &title, bool withCancel, QWidget *parent = nullptr);

    QTextEdit *reNewsletter;
    QAction *acClose;
    QAction *acCancel;
    QAction *acPrint;

    bool Result() const { return m_result; }
    void acPrintExecute();

private:
    bool m_result = false;
};

// Shows the text; without a title the window is titled "NIEUWSBRIEF". A text of blanks shows
// nothing. True when closed with the close command.
bool OpenNewsletter(const QString &text, const QString &title = QString(), bool withCancel = false);
