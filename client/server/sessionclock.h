#pragma once

#include <QDateTime>

// Where the session module reads "now". Tests hand in a clock they move by hand.
class SessionClock
{
public:
    virtual ~SessionClock() = default;
    virtual QDateTime now() const = 0;
    double nowDays() const;   // day number, as the session state keeps its moments
};

class SystemClock : public SessionClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class ManualClock : public SessionClock
{
public:
    explicit ManualClock(const QDateTime &start) : m_now(start) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &moment) { m_now = moment; }
    void advanceSeconds(double seconds) { m_now = m_now.addMSecs(qint64(seconds * 1000)); }

private:
    QDateTime m_now;
};
