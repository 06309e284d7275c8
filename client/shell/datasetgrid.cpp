/*
 * Wires a client dataset to a grid: the model is parented to the grid, and the grid's focus drives
 * the dataset's current row.
 */
#include "datasetgrid.h"

#include "clientdataset.h"
#include "datagrid.h"
#include "datasetmodel.h"

DataSetModel *ShowDataSetInGrid(TDataGrid *grid, ClientDataSet *dataSet, const QList<TGridColumn> &columns,
                                const QString &keyField)
{
    auto *model = new DataSetModel(grid);
    model->setDataSet(dataSet);
    grid->setModel(model);
    grid->setColumns(columns);
    grid->setKeyField(keyField);
    // Negative rows, and the row that is already current, are ignored, so the dataset is never
    // moved needlessly.
    QObject::connect(grid, &TDataGrid::focusedRowChanged, grid, [dataSet](int row) {
        if (row >= 0 && row != dataSet->recNo())
            dataSet->moveTo(row);
    });
    return model;
}

void FocusCurrentRow(TDataGrid *grid, const ClientDataSet *dataSet)
{
    // A negative recNo means there is no current row, and the focus is left alone.
    if (dataSet->recNo() >= 0)
        grid->setFocusedSourceRow(dataSet->recNo());
}

TGridColumn GridColumn(const char *field, const char *caption, bool visible)
{
    TGridColumn column;
    column.field = QString::fromLatin1(field);
    column.caption = QString::fromLatin1(caption);
    column.visible = visible;
    return column;
}
