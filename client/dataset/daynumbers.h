#pragma once

#include "broadcastvalue.h"
#include "daynumber.h"

#include <QString>

#include <optional>

// Date-times of the dataset are the link's day numbers (protocol/daynumber.h).
namespace DayNumbers {

// A date as the process writes it, "dd-mm-yyyy" (or with "/"), optionally followed by a time
// "hh:mm" or "hh:mm:ss"; nothing when it is no valid date.
inline std::optional<double> parse(const QString &text)
{
    const std::optional<QDateTime> moment = BroadcastValue::parseDateTime(text);
    if (!moment)
        return std::nullopt;
    return DayNumber::fromDateTime(*moment);
}

} // namespace DayNumbers
