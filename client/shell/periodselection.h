#pragma once

#include "editstandard.h"

#include <QDate>

class QDateEdit;

// The period dialog "SELECTEER PERIODE": "DATUM VAN" and "DATUM TOT", both today at start, with
// today / this week / this month buttons and a day back or forward beside each field.
class TfrmPeriodSelection : public TfrmEditStandard
{
    Q_OBJECT
public:
    explicit TfrmPeriodSelection(const QDate &today = QDate::currentDate(), QWidget *parent = nullptr);

    QDateEdit *edFrom;
    QDateEdit *edTo;

    void setToday();
    void setThisWeek();
    void setThisMonth();

protected:
    bool acceptInput() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDate m_today;
};

// The Monday on or before the day (Sunday is the last day of its week).
QDate StartOfWeek(const QDate &day);

// True when confirmed; then from and to hold the period.
bool OpenPeriodSelection(QDate *from, QDate *to);
