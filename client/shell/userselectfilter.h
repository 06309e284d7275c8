#pragma once

#include <QString>

class ClientDataSet;

// The filter texts of the user and grower searches, and the checks after a user was chosen.

// The text in single quotes with inner single quotes doubled, so that it stays one literal.
QString QuotedFilterText(const QString &text);
// "(Upper(usrName) like '%NAME%') " + " and " + "(Upper(usrLoginName) like '%NR%') ", from the
// two search fields in capitals and trimmed. A '%' typed by the user is part of the pattern.
QString UserSearchFilter(const QString &name, const QString &clientNr);
// "Upper(usrName) like '%TEXT%'", or empty when the trimmed text is empty (filter off).
QString EndUserSearchFilter(const QString &text);

// The filter a dataset has in force: its text while filtering is on, otherwise none.
QString FilterInForce(const ClientDataSet *dataSet);
// Replaces the dataset's filter (switching filtering on) when it differs from the one in force.
// False when the text does not parse; the previous filter then stays.
bool ApplyFilter(ClientDataSet *dataSet, const QString &filter);

// What may be done for the user chosen in the user search.
enum class UserChoiceRefusal { None, Blocked, NoSupply, NoTransaction };
UserChoiceRefusal CheckChosenUser(bool active, int level, int accountType, bool forSupply, bool forTransaction);
// The warning of a refusal; empty for None.
QString UserChoiceWarning(UserChoiceRefusal refusal);
