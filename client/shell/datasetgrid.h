#pragma once

#include "gridcolumn.h"

#include <QList>

class ClientDataSet;
class DataSetModel;
class TDataGrid;

// Shows a client dataset in a grid with the given columns: a DataSetModel (owned by the grid)
// over the dataset, rows identified by keyField, and the grid's focused row kept as the
// dataset's current row, so a caller reads the chosen row from the dataset.
DataSetModel *ShowDataSetInGrid(TDataGrid *grid, ClientDataSet *dataSet, const QList<TGridColumn> &columns,
                                const QString &keyField);
// Focuses the grid on the dataset's current row (when it has one).
void FocusCurrentRow(TDataGrid *grid, const ClientDataSet *dataSet);
// A column declared as data: caption, field, shown.
TGridColumn GridColumn(const char *field, const char *caption, bool visible = true);
