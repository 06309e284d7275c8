#pragma once

#include "textwindow.h"

class QPrinter;

// The local log viewer: title "LOGGING", the log lines, "OPSLAAN" (Alt+S), "AFDRUKKEN" (Alt+P),
// "AFSLUITEN" (Esc).
class TfrmLocalLog : public TTextWindow
{
    Q_OBJECT
public:
    // Shows the given lines; by default the lines of the local log files, oldest first.
    explicit TfrmLocalLog(QWidget *parent = nullptr);
    TfrmLocalLog(const QStringList &lines, QWidget *parent);

    QStringList lines() const { return m_lines; }
    QTextEdit *reLogging;

    // The commands' work, without their dialogs.
    bool saveTo(const QString &fileName) const;
    bool printTo(QPrinter &printer) const;

    void acSaveExecute();
    void acPrintExecute();

private:
    QStringList m_lines;
};

// The lines of every local log file, in file number order.
QStringList ReadLocalLogLines();

void OpenLocalLog();
