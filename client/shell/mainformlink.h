#pragma once

#include <QString>

#include <functional>

// What the base screens read from the main form: its header texts, the next-match line and its
// single next-match listener slot. The main form fills it; screens take the slot over while
// they are open and give it back when they close.
class TMainFormLink
{
public:
    using Listener = std::function<void()>;

    static TMainFormLink &instance();

    QString applicationText;   // file description + " v" + file version
    QString userText;
    QString helpdeskNumber;

    QString nextMatchLine() const { return m_nextMatchLine; }
    // Stores the line and tells the current listener.
    void setNextMatchLine(const QString &line);

    bool hasNextMatchListener() const { return bool(m_listener); }
    Listener nextMatchListener() const { return m_listener; }
    // Replaces the listener; returns the one it replaced.
    Listener setNextMatchListener(Listener listener);

private:
    TMainFormLink() = default;
    QString m_nextMatchLine = QStringLiteral("-");
    Listener m_listener;
};
