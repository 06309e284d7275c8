/*
 * Exposes a ClientDataSet's shown rows as a flat table and keeps its own row and column counts.
 * Those counts are updated only inside the begin/end pairs the dataset's signals trigger, so views
 * always see counts that match the notifications. A reset, or the dataset's destruction, re-reads
 * both counts. Cell values are read through valueAt() on demand.
 */
#include "datasetmodel.h"

#include "clientdataset.h"
#include "daynumbers.h"

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void DataSetModel::setDataSet(ClientDataSet *dataSet)
{
    // Drops every connection from the previous dataset to this model before switching.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &ClientDataSet::reset, this, &DataSetModel::resetFromDataSet);
        connect(dataSet, &ClientDataSet::aboutToInsertRow, this, [this](int row) {
            beginInsertRows(QModelIndex(), row, row);
        });
        connect(dataSet, &ClientDataSet::rowInserted, this, [this] {
            // The count rises between begin and end, so rowCount() reports the new row only once
            // the insert is announced as done.
            ++m_rows;
            endInsertRows();
        });
        connect(dataSet, &ClientDataSet::aboutToRemoveRow, this, [this](int row) {
            beginRemoveRows(QModelIndex(), row, row);
        });
        connect(dataSet, &ClientDataSet::rowRemoved, this, [this] {
            --m_rows;
            endRemoveRows();
        });
        connect(dataSet, &ClientDataSet::aboutToMoveRow, this, [this](int from, int to) {
            // beginMoveRows() refuses moves Qt considers no-ops, such as to the row's own
            // position. endMoveRows() must then be skipped, so the result is remembered.
            m_moving = beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
        });
        connect(dataSet, &ClientDataSet::rowMoved, this, [this] {
            if (m_moving)
                endMoveRows();
            m_moving = false;
        });
        connect(dataSet, &ClientDataSet::rowChanged, this, &DataSetModel::rowChanged);
        connect(dataSet, &QObject::destroyed, this, &DataSetModel::resetFromDataSet);
    }
    resetFromDataSet();
}

void DataSetModel::resetFromDataSet()
{
    beginResetModel();
    m_rows = m_dataSet ? m_dataSet->recordCount() : 0;
    // A dataset that is not active shows no columns, whatever its field list holds.
    m_columns = m_dataSet && m_dataSet->isActive() ? int(m_dataSet->fields().size()) : 0;
    endResetModel();
}

void DataSetModel::rowChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // The column is checked against the dataset's current fields, because they may differ from the
    // model's count until the next reset.
    if (!m_dataSet || !index.isValid() || index.column() >= m_dataSet->fields().size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != RawValueRole)
        return {};
    const QVariant value = m_dataSet->valueAt(index.row(), index.column());
    // Only the display and edit roles convert day numbers; RawValueRole returns the stored double.
    if (role != RawValueRole && value.isValid()
        && m_dataSet->fields()[index.column()].type == FieldType::DateTime)
        return DayNumber::toDateTime(value.toDouble());
    return value;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_dataSet || section < 0 || section >= m_dataSet->fields().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == FieldNameRole)
        return m_dataSet->fields()[section].name;
    return {};
}
