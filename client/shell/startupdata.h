#pragma once

#include <QDate>
#include <QString>

#include <functional>

class TdmKelvoClient;
struct TUser;

// The reference data and the grower's data the client loads after login, and the lookups
// screens share. Every step is announced in the shared progress window.

// The master data, at every verified login: countries, cultivars, groups, packaging, crop
// kinds, sizes, units. The folder (the executable's folder + "edi") is created; a table that
// fails to open is skipped.
void LoadEdiTables(TdmKelvoClient *session, const QString &folder);

// The grower's lots, box relations, bids and transactions and the shared lists, with a
// keep-alive before each step. Throws on a failure of a step that does not catch its own.
// Returns the box-relation count. `progress` shows each step (ShowProgress by default).
using ProgressReporter = std::function<void(int total, int position, const QString &caption)>;
int LoadStartupData(TdmKelvoClient *session, const TUser &user, const ProgressReporter &progress = {});

// Fills the profile from the user row of CurrentProducerId; false when the list is not open,
// the row is missing or reading fails.
bool LoadUserValues(TdmKelvoClient *session, TUser &user, bool firstLoad);

// Whether the date is a sale day; a day with a row in the sale dates gives its message and
// active flag.
bool CheckSellDate(TdmKelvoClient *session, const QDate &date, QString *message);

// The class descriptions of an id list ("3;7;12;"), each preceded by a line break.
QString ConditionTexts(TdmKelvoClient *session, const QString &idList);
QString ConditionText(TdmKelvoClient *session, int id);
