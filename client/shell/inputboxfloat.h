#pragma once

#include "editstandard.h"

class QLabel;
class QLineEdit;
class QToolButton;

// Number input dialog with spin buttons and a red frame; checks a minimum and/or a maximum
// on two decimals before it lets OK close it.
class TfrmInputBoxFloat : public TfrmEditStandard
{
    Q_OBJECT
public:
    struct Limits {
        bool checkMinimum = false;
        double minimum = 0;
        bool checkMaximum = false;
        double maximum = 0;
    };

    TfrmInputBoxFloat(const QString &title, const QString &label, double value, const Limits &limits,
                      QWidget *parent = nullptr);

    // The edit read as a number; unreadable text reads as -1.
    double editValue() const;

    QLabel *lblInput;
    QLineEdit *jveInput;
    QToolButton *spValueUp;
    QToolButton *spValueDown;

protected:
    bool acceptInput() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int delta);

    Limits m_limits;
};

// Asks for a number. `value` is updated from the edit whatever the choice (-1 when unreadable);
// true when confirmed and the value is 0 or more.
bool InputNumber(const QString &title, const QString &label, bool checkMinimum, double &value,
                 double minimum, double maximum, bool checkMaximum);

// Numbers as the workstation writes them in the shortest general form, and read back;
// shared by the number dialogs.
QString GeneralNumberText(double value);
double ReadGeneralNumber(const QString &text, bool *ok);
// Rounds to two decimals, halves away from zero.
double RoundTo2(double value);
