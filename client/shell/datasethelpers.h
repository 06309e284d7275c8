#pragma once

#include <QString>
#include <QVariant>

class AbstractDataSet;
class TDataGrid;

// The dataset helpers every screen uses. None lets a failure through: each writes its
// local-log line and answers false.

// Focuses the grid when it can take the focus; optionally moves to the first data row and
// selects the focused row.
void FocusQuantumGrid(TDataGrid *grid, bool goToFirst, bool selectFocused);
// True when the dataset exists, is open and has at least one row.
bool DataSetActive(const AbstractDataSet *dataset);
// Closes the dataset when open and opens it again.
bool RefreshDataSet(AbstractDataSet *dataset);
// Finds a row by a field's value (prefix match; option 0 ignores case); true at once when the
// current row already holds the value.
bool LocateRecord(AbstractDataSet *dataset, const QString &field, const QVariant &value, int option);
// Sets the client-side filter when forced or when it differs from the current one.
bool DataSetFilter(AbstractDataSet *dataset, const QString &filter, bool on, bool force);
// Lower case with the first character in capitals.
QString CapitalizeFirst(const QString &text);
