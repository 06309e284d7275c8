#pragma once

#include "editstandard.h"

class QLabel;
class QLineEdit;

// Text input dialog: title in capitals, label lblInput, edit edInput.
class TfrmInputBox : public TfrmEditStandard
{
    Q_OBJECT
public:
    TfrmInputBox(const QString &title, const QString &label, const QString &text, QWidget *parent = nullptr);

    QLabel *lblInput;
    QLineEdit *edInput;
};

// Asks for a text. `text` becomes the edit's trimmed text whatever the choice; true on OK.
bool InputText(const QString &title, const QString &label, QString &text);
