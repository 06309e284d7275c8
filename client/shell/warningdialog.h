#pragma once

#include "editstandard.h"

class QLabel;
class QTextEdit;

// The warning (or help) message window: title "LET OP!" or "HELP", a centred read-only memo,
// an icon; "F2 : OK" (F2, Enter) and "F12 : ANNULEER" (F12, Esc).
class TfrmWarningMessage : public TfrmEditStandard
{
    Q_OBJECT
public:
    enum class Kind { Warning, Question, Help };

    TfrmWarningMessage(const QString &message, Kind kind, QWidget *parent = nullptr);

    QTextEdit *memWarning;
    QLabel *imgWarning;
    QLabel *imgHelp;
};

// Shows the message in capitals; with `ask` the user may cancel. True when OK was chosen.
bool ShowWarning(const QString &message, bool ask = false);
// The same window titled "HELP" with only the help icon, no question.
bool ShowHelpText(const QString &message);
