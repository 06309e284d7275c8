/*
 * Turns the clock's now() into a day number for the session state.
 */
#include "sessionclock.h"

#include "daynumber.h"

double SessionClock::nowDays() const
{
    return DayNumber::fromDateTime(now());
}
