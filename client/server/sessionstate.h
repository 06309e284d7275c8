#pragma once

#include <QString>

// The session state the server hands out at login and keeps current through broadcasts.
// Moments are day numbers; TradeStart, TradeEnd and NextMatchLocal are on the local clock,
// NextMatchServer on the server's.
struct SessionState
{
    bool Connected = false;
    QString HelpdeskNumber;
    double ClockOffset = 0;           // local clock minus server clock, in days
    int TradePeriodMinutes = 0;
    double TradeStart = 0;
    double TradeEnd = 0;
    double NextMatchServer = 0;
    double NextMatchLocal = 0;
    double CatalogDate = 0;
    double NextCatalogDate = 0;
    int ServerMode = 0;               // 3: the trading period runs

    // Stores the mode; mode 3 (re)starts the trading period from now.
    void setServerMode(int mode, double now);
    void setNextMatch(double serverMoment);

    struct TradeTick
    {
        bool computed = false;    // false: the period has no length; skip the tick
        int percent = 0;
        bool stopTimer = false;
        int intervalMs = 0;       // the next interval while the timer runs on
    };
    TradeTick tradeProgress(double now) const;

    // What a text broadcast changed, so the module knows whom to tell.
    enum class Change { Nothing, ServerMode, NextMatch, CatalogDate, NextCatalogDate };
    Change applyBroadcast(const QString &text, double now);
};
