/*
 * Builds the filter texts of the user searches, applies them to a client dataset, and decides
 * whether a chosen user may be used for supply or transactions. Search text is upper-cased,
 * trimmed, wrapped in % signs and quoted. ApplyFilter compares the new text with the filter in
 * force and skips the change when they are equal.
 */
#include "userselectfilter.h"

#include "clientdataset.h"

QString QuotedFilterText(const QString &text)
{
    QString quoted = text;
    // For example, O'Brien becomes 'O''Brien', so the inner quote cannot end the literal early.
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString UserSearchFilter(const QString &name, const QString &clientNr)
{
    const QString namePart = u'%' + name.toUpper().trimmed() + u'%';
    const QString numberPart = u'%' + clientNr.toUpper().trimmed() + u'%';
    return QStringLiteral("(Upper(usrName) like ") + QuotedFilterText(namePart) + QStringLiteral(") ")
           + QStringLiteral(" and ") + QStringLiteral("(Upper(usrLoginName) like ") + QuotedFilterText(numberPart)
           + QStringLiteral(") ");
}

QString EndUserSearchFilter(const QString &text)
{
    const QString trimmed = text.toUpper().trimmed();
    if (trimmed.isEmpty())
        return {};
    return QStringLiteral("Upper(usrName) like ") + QuotedFilterText(u'%' + trimmed + u'%');
}

QString FilterInForce(const ClientDataSet *dataSet)
{
    return dataSet->filtered() ? dataSet->filter() : QString();
}

bool ApplyFilter(ClientDataSet *dataSet, const QString &filter)
{
    // An unchanged filter returns at once, without disabling controls or filtering again.
    if (filter == FilterInForce(dataSet))
        return true;
    // Controls are enabled again even when the text does not parse. Filtering is switched only
    // after a successful parse, and an empty filter switches it off.
    dataSet->disableControls();
    const bool parsed = dataSet->setFilter(filter);
    if (parsed)
        dataSet->setFiltered(!filter.isEmpty());
    dataSet->enableControls();
    return parsed;
}

UserChoiceRefusal CheckChosenUser(bool active, int level, int accountType, bool forSupply, bool forTransaction)
{
    if (!active)
        return UserChoiceRefusal::Blocked;
    // Supply is refused for type 0 below level 2 and for type 7 at any level. For example, type 0
    // at level 2 passes.
    if (forSupply && ((accountType == 0 && level < 2) || accountType == 7))
        return UserChoiceRefusal::NoSupply;
    if (forTransaction && (level == 0 || (level == 1 && (accountType == 4 || accountType == 5 || accountType == 7))))
        return UserChoiceRefusal::NoTransaction;
    return UserChoiceRefusal::None;
}

QString UserChoiceWarning(UserChoiceRefusal refusal)
{
    switch (refusal) {
    case UserChoiceRefusal::Blocked:
        return QStringLiteral("DE GEKOZEN GEBRUIKER IS GEBLOKKEERD!");
    case UserChoiceRefusal::NoSupply:
        return QStringLiteral("VOOR DE GEKOZEN GEBRUIKER KAN GEEN AANVOER WORDEN INGEGEVEN!");
    case UserChoiceRefusal::NoTransaction:
        return QStringLiteral("VOOR DE GEKOZEN GEBRUIKER KAN GEEN TRANSACTIE WORDEN AANGEMAAKT!");
    case UserChoiceRefusal::None:
        break;
    }
    return {};
}
