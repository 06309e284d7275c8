#pragma once

#include <QCborValue>
#include <QSet>
#include <QString>

// What a session opened a provider with: the provider filter (column = value) and the growers
// whose rows it may receive. Rows pushed later pass both.
struct ProviderRegistration
{
    QString filterColumn;       // a column of the provider's rows; empty: no filter
    QCborValue filterValue;
    bool allGrowers = false;    // staff, or a provider whose rows belong to no grower
    QSet<qint64> growers;
};
