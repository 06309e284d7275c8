/*
 * Classifies a server address by its text. Exactly three dots between groups of ASCII digits, each
 * group at most 255, make an address; a fourth dot sets only the beep flag; anything else is a
 * host name.
 */
#include "ipv4address.h"

#include <QStringList>

AddressKind ClassifyServerAddress(const QString &address)
{
    int dots = 0;
    for (const QChar c : address) {
        if (c == QLatin1Char('.')) {
            // This returns as soon as the fourth dot is seen, so "1.2.3.4.5" beeps without the
            // rest being checked.
            if (++dots == 4)
                return {false, true};
        } else if (!c.isDigit() || c.unicode() > 127) {
            return {};
        }
    }
    if (dots != 3 || address.startsWith(QLatin1Char('.')) || address.endsWith(QLatin1Char('.')))
        return {};
    const QStringList parts = address.split(QLatin1Char('.'));
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part.isEmpty() || (i < 3 && part.size() > 3))
            return {};
        // The last part may carry leading zeros; its value still has to be at most 255.
        qsizetype firstDigit = 0;
        while (firstDigit < part.size() - 1 && part[firstDigit] == QLatin1Char('0'))
            ++firstDigit;
        const QStringView significant = QStringView(part).mid(firstDigit);
        if (significant.size() > 3 || significant.toInt() > 255)
            return {};
        const int value = significant.toInt();
        if (part.startsWith(QLatin1Char('0')) && (i == 0 || value != 0))
            return {};
    }
    return {true, false};
}
