/*
 * Implements the period dialog. Two date fields start at the given today, each with minus and plus
 * buttons that step one day, and three quick buttons fill a range ending today. A double click on
 * the end field copies the start date into it through an event filter. acceptInput refuses invalid
 * dates or an end before the start with a warning, and OpenPeriodSelection runs the dialog modally
 * and writes the dates out only when it was confirmed.
 */
#include "periodselection.h"

#include "locallog.h"
#include "preparescreen.h"
#include "warningdialog.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <exception>

QDate StartOfWeek(const QDate &day)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Sunday the 14th steps back 6 days to
    // Monday the 8th, while a Monday stays itself.
    return day.addDays(1 - day.dayOfWeek());
}

TfrmPeriodSelection::TfrmPeriodSelection(const QDate &today, QWidget *parent)
    : TfrmEditStandard(parent)
    , m_today(today)
{
    setObjectName(QStringLiteral("frmPeriodSelection"));
    setTitle(QStringLiteral("SELECTEER PERIODE"));
    acCancel()->setText(QStringLiteral("F12 : ANNULEREN"));
    auto makeEdit = [this](const QString &name) {
        // Both fields start at m_today rather than the system date, so the caller decides the
        // dialog's day.
        auto *edit = new QDateEdit(m_today, mainPanel());
        edit->setObjectName(name);
        edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        edit->setCalendarPopup(true);
        return edit;
    };
    edFrom = makeEdit(QStringLiteral("edFrom"));
    edTo = makeEdit(QStringLiteral("edTo"));
    // A double click on the end field copies the start date.
    edTo->installEventFilter(this);
    // The filter also goes on the date edit's child widgets, because mouse events land on those
    // children rather than on the QDateEdit itself.
    const auto children = edTo->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);

    auto *grid = new QGridLayout(mainPanel());
    grid->setContentsMargins(16, 12, 16, 12);
    auto addStep = [this, grid](QDateEdit *edit, int row, const QString &caption) {
        grid->addWidget(new QLabel(caption, mainPanel()), row, 0);
        grid->addWidget(edit, row, 1);
        auto *back = new QPushButton(QStringLiteral("-"), mainPanel());
        auto *forward = new QPushButton(QStringLiteral("+"), mainPanel());
        back->setObjectName(edit->objectName() + QStringLiteral("Back"));
        forward->setObjectName(edit->objectName() + QStringLiteral("Forward"));
        for (QPushButton *b : {back, forward}) {
            b->setFixedWidth(28);
            // Without focus, clicking these buttons leaves the keyboard in the date field.
            b->setFocusPolicy(Qt::NoFocus);
        }
        // The edit is the connection's context, so the step stops working once the edit is
        // destroyed.
        connect(back, &QPushButton::clicked, edit, [edit] { edit->setDate(edit->date().addDays(-1)); });
        connect(forward, &QPushButton::clicked, edit, [edit] { edit->setDate(edit->date().addDays(1)); });
        grid->addWidget(back, row, 2);
        grid->addWidget(forward, row, 3);
    };
    addStep(edFrom, 0, QStringLiteral("DATUM VAN"));
    addStep(edTo, 1, QStringLiteral("DATUM TOT"));
    auto *buttons = new QHBoxLayout;
    // Caption and member pairs; each quick button sets the start date and ends the range at
    // m_today.
    const std::pair<QString, void (TfrmPeriodSelection::*)()> quick[] = {
        {QStringLiteral("Vandaag"), &TfrmPeriodSelection::setToday},
        {QStringLiteral("Deze week"), &TfrmPeriodSelection::setThisWeek},
        {QStringLiteral("Deze maand"), &TfrmPeriodSelection::setThisMonth},
    };
    for (const auto &[caption, slot] : quick) {
        auto *b = new QPushButton(caption, mainPanel());
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 2, 0, 1, 4);
    resize(460, 220);
}

void TfrmPeriodSelection::setToday()
{
    edFrom->setDate(m_today);
    edTo->setDate(m_today);
}

void TfrmPeriodSelection::setThisWeek()
{
    edFrom->setDate(StartOfWeek(m_today));
    edTo->setDate(m_today);
}

void TfrmPeriodSelection::setThisMonth()
{
    // Day 1 of today's month: with today the 20th, the range runs from the 1st to the 20th.
    edFrom->setDate(QDate(m_today.year(), m_today.month(), 1));
    edTo->setDate(m_today);
}

bool TfrmPeriodSelection::acceptInput()
{
    // Invalid dates are rejected first, before the order check below compares them.
    if (!edFrom->date().isValid() || !edTo->date().isValid()) {
        ShowWarning(QStringLiteral("GEEN GELDIGE DATA GEKOZEN!"));
        return false;
    }
    // Equal dates pass, so a one-day period is accepted.
    if (edTo->date() < edFrom->date()) {
        ShowWarning(QStringLiteral("DE \"DATUM VAN\" MAG NIET NA \"DATUM TOT\" WORDEN INGESTELD!\r\n"
                                   "(dubbelklik op \"datum tot\" zal de waarde van \"datum van\" overnemen)"));
        return false;
    }
    return true;
}

bool TfrmPeriodSelection::eventFilter(QObject *watched, QEvent *event)
{
    // Matches the end field or any widget inside it; other objects and events go to the base class
    // filter.
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == edTo || (watched->isWidgetType() && edTo->isAncestorOf(static_cast<QWidget *>(watched))))) {
        edTo->setDate(edFrom->date());
        // Returning true consumes the double click, so the inner widget never receives it.
        return true;
    }
    return TfrmEditStandard::eventFilter(watched, event);
}

bool OpenPeriodSelection(QDate *from, QDate *to)
{
    try {
        // Uses the default today, the system date at the moment of the call.
        TfrmPeriodSelection dialog;
        PrepareScreen(&dialog);
        dialog.exec();
        // The outputs are left untouched unless the dialog was confirmed.
        if (!dialog.Confirmed())
            return false;
        *from = dialog.edFrom->date();
        *to = dialog.edTo->date();
        return true;
    } catch (const std::exception &e) {
        // A standard exception is logged locally and reported as not confirmed.
        WriteLocalLog(QStringLiteral("OpenPeriodSelection : ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}
