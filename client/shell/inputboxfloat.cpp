/*
 * Asks for a number written and read in the workstation's locale. The spin buttons add or take 1,
 * and a typed point or comma becomes the locale's decimal separator. On OK, acceptInput compares
 * the edit with each enabled limit in whole cents. When the value falls outside, it warns, puts
 * the limit in the edit and keeps the dialog open. InputNumber rounds its inputs to two decimals
 * first and reads the edit back afterwards.
 */
#include "inputboxfloat.h"

#include "shellstyle.h"
#include "warningdialog.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

#include <cmath>

namespace {

// Returned by editValue for text that cannot be read; acceptInput compares against it.
constexpr double kUnreadable = -1;

// Compares on two decimals: value × 100 cut to a whole number. The product is nudged by far less
// than a cent first, so that a binary rounding error (2,51 × 100 = 250,999…) cannot cut off a
// whole cent, while 0,995 still cuts to 99.
double cents(double value)
{
    constexpr double kBinaryError = 1e-7;
    const double scaled = value * 100;
    return std::trunc(scaled + (scaled >= 0 ? kBinaryError : -kBinaryError));
}

QLocale workstationLocale()
{
    QLocale locale;
    // Written numbers carry no thousands separators, and typed ones make the text unreadable.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

QString GeneralNumberText(double value)
{
    // Writes the shortest digits that read back to the same double, in fixed notation, so 2.5 is
    // written with one decimal.
    return workstationLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

double ReadGeneralNumber(const QString &text, bool *ok)
{
    bool read = false;
    const double value = workstationLocale().toDouble(text.trimmed(), &read);
    if (ok)
        *ok = read && std::isfinite(value);
    return (read && std::isfinite(value)) ? value : 0;
}

double RoundTo2(double value)
{
    // 0.125 becomes 12.5, rounds to 13 and returns 0.13; −0.125 gives −0.13.
    return std::round(value * 100) / 100;
}

TfrmInputBoxFloat::TfrmInputBoxFloat(const QString &title, const QString &label, double value,
                                     const Limits &limits, QWidget *parent)
    : TfrmEditStandard(parent)
    , m_limits(limits)
{
    setObjectName(QStringLiteral("frmInputBoxFloat"));
    setTitle(title);
    setFrameColor(QColor(0xFF, 0x00, 0x00), 2);
    acOK()->setText(QStringLiteral("F2 : &OK"));
    acCancel()->setText(QStringLiteral("F12 : &CANCEL"));

    lblInput = new QLabel(label, mainPanel());
    lblInput->setObjectName(QStringLiteral("lblInput"));
    lblInput->setFont(ShellStyle::ArialFont(10, true));
    jveInput = new QLineEdit(GeneralNumberText(value), mainPanel());
    jveInput->setObjectName(QStringLiteral("jveInput"));
    jveInput->setFont(ShellStyle::ArialFont(10));
    jveInput->installEventFilter(this);
    connect(jveInput, &QLineEdit::returnPressed, this, [this] { acOK()->trigger(); });
    spValueUp = new QToolButton(mainPanel());
    spValueUp->setObjectName(QStringLiteral("spValueUp"));
    spValueUp->setArrowType(Qt::UpArrow);
    spValueDown = new QToolButton(mainPanel());
    spValueDown->setObjectName(QStringLiteral("spValueDown"));
    spValueDown->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {spValueUp, spValueDown}) {
        // The buttons never take focus, so clicking keeps typing in the edit; held down, they
        // repeat.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setFixedSize(20, 14);
    }
    connect(spValueUp, &QToolButton::clicked, this, [this] { step(1); });
    connect(spValueDown, &QToolButton::clicked, this, [this] { step(-1); });

    auto *grid = new QGridLayout(mainPanel());
    grid->setContentsMargins(12, 16, 30, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    // Label and edit span both rows so the two buttons stack beside the edit.
    grid->addWidget(lblInput, 0, 0, 2, 1);
    grid->addWidget(jveInput, 0, 1, 2, 1);
    grid->addWidget(spValueUp, 0, 2);
    grid->addWidget(spValueDown, 1, 2);
    grid->setColumnStretch(1, 1);
    resize(440, 150);
    jveInput->setFocus();
    jveInput->selectAll();
}

double TfrmInputBoxFloat::editValue() const
{
    bool ok = false;
    const double value = ReadGeneralNumber(jveInput->text(), &ok);
    return ok ? value : kUnreadable;
}

void TfrmInputBoxFloat::step(int delta)
{
    bool ok = false;
    const double value = ReadGeneralNumber(jveInput->text(), &ok);
    // Unreadable text steps from 0: "abc" with the up button becomes 1, and 2.5 with the down
    // button becomes 1.5.
    jveInput->setText(GeneralNumberText((ok ? value : 0) + delta));
}

bool TfrmInputBoxFloat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == jveInput && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Either separator key types the locale's decimal point, and the original key is
        // swallowed.
        if (key->text() == QStringLiteral(".") || key->text() == QStringLiteral(",")) {
            jveInput->insert(QLocale().decimalPoint());
            return true;
        }
    }
    return TfrmEditStandard::eventFilter(watched, event);
}

bool TfrmInputBoxFloat::acceptInput()
{
    struct Check {
        bool on;
        double limit;
        bool isMinimum;
    };
    // Minimum is checked before maximum. When neither check is on, the text is accepted unread,
    // even when unreadable.
    for (const Check &check : {Check{m_limits.checkMinimum, m_limits.minimum, true},
                               Check{m_limits.checkMaximum, m_limits.maximum, false}}) {
        if (!check.on)
            continue;
        const double value = editValue();
        if (value == kUnreadable) {
            ShowWarning(QStringLiteral("Ongeldige waarde ingegeven!"));
            return false;
        }
        // Comparing whole cents ignores anything past the second decimal: 10.004 against a maximum
        // of 10 gives 1000 against 1000 and passes.
        const bool outside = check.isMinimum ? cents(value) < cents(check.limit) : cents(value) > cents(check.limit);
        if (outside) {
            ShowWarning((check.isMinimum ? QStringLiteral("De minimum waarde is ingesteld op : ")
                                         : QStringLiteral("De maximum waarde is ingesteld op : "))
                        + GeneralNumberText(check.limit));
            // The limit replaces the text and the dialog stays open.
            jveInput->setText(GeneralNumberText(check.limit));
            return false;
        }
    }
    return true;
}

bool InputNumber(const QString &title, const QString &label, bool checkMinimum, double &value,
                 double minimum, double maximum, bool checkMaximum)
{
    try {
        const TfrmInputBoxFloat::Limits limits{checkMinimum, RoundTo2(minimum), checkMaximum, RoundTo2(maximum)};
        TfrmInputBoxFloat dialog(title, label, RoundTo2(value), limits);
        dialog.exec();
        value = dialog.editValue();
        // A confirmed negative or unreadable value still returns false.
        return dialog.Confirmed() && value >= 0;
    } catch (...) {
        return false;
    }
}
