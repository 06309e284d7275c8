/*
 * Keeps the session's moments current: the server mode with its trading period, the next match on
 * both clocks and the two catalogue dates. applyBroadcast splits a text broadcast into command and
 * value, parses the value, then calls setServerMode or setNextMatch or stores a date, and returns
 * which field changed. tradeProgress turns the running trading period into a percentage and the
 * next timer interval.
 */
#include "sessionstate.h"

#include "broadcastvalue.h"
#include "daynumber.h"

#include <cmath>

void SessionState::setServerMode(int mode, double now)
{
    ServerMode = mode;
    if (mode == 3) {
        TradeStart = now;
        // Dividing by 1440 turns minutes into days, so 30 minutes ends the period 0.0208 days
        // after now; any other mode leaves TradeStart and TradeEnd as they were.
        TradeEnd = now + TradePeriodMinutes / 1440.0;
    }
}

void SessionState::setNextMatch(double serverMoment)
{
    NextMatchServer = serverMoment;
    // ClockOffset is local minus server, so adding it moves the server moment onto the local
    // clock.
    NextMatchLocal = serverMoment + ClockOffset;
}

SessionState::TradeTick SessionState::tradeProgress(double now) const
{
    TradeTick tick;
    const double onePercent = (TradeEnd - TradeStart) / 100;
    // A zero or non-finite span, such as both moments still 0 before any mode 3, leaves computed
    // false.
    if (onePercent == 0 || !std::isfinite(onePercent))
        return tick;
    const double ratio = (now - TradeStart) / onePercent;
    // Ratios beyond ±1e9 are refused so the conversion to int below cannot overflow.
    if (!std::isfinite(ratio) || std::fabs(ratio) > 1e9)
        return tick;
    // Half-way values round to the even neighbour.
    int percent = int(std::nearbyint(ratio));
    tick.computed = true;
    if (percent >= 100) {
        tick.stopTimer = true;
        percent = 100;
    } else if (percent >= 0) {
        // The interval drops a second per quarter: 0–24% gives 5000 ms, 25–49% 4000, 50–74% 3000
        // and 75–99% 2000.
        tick.intervalMs = 5000 - (percent / 25) * 1000;
    } else {
        // Before the start, a negative percent also stops the timer and is reported as 0.
        tick.stopTimer = true;
        percent = 0;
    }
    tick.percent = percent;
    return tick;
}

SessionState::Change SessionState::applyBroadcast(const QString &text, double now)
{
    const BroadcastValue::Parts parts = BroadcastValue::split(text);
    if (parts.command == QLatin1String("CATALOG") || parts.command == QLatin1String("NEXTCATALOG")) {
        const auto date = BroadcastValue::parseDate(parts.value);
        if (!date)
            return Change::Nothing;
        // Catalogue dates are stored as the day number of their midnight.
        const double day = DayNumber::fromDateTime(QDateTime(*date, QTime(0, 0)));
        if (parts.command == QLatin1String("CATALOG")) {
            CatalogDate = day;
            return Change::CatalogDate;
        }
        NextCatalogDate = day;
        return Change::NextCatalogDate;
    }
    if (parts.command == QLatin1String("APPMODE")) {
        const auto mode = BroadcastValue::parseInteger(parts.value);
        if (!mode)
            return Change::Nothing;
        setServerMode(*mode, now);
        return Change::ServerMode;
    }
    if (parts.command == QLatin1String("NEXTMATCH")) {
        const auto moment = BroadcastValue::parseDateTime(parts.value);
        if (!moment)
            return Change::Nothing;
        setNextMatch(DayNumber::fromDateTime(*moment));
        return Change::NextMatch;
    }
    return Change::Nothing;   // "MATCH" and unknown commands change nothing here
}
