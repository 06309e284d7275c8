#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class ClientDataSet;

// Shows a ClientDataSet's shown rows (filter and index applied) as a table, one column per
// field. The header gives each column's field name under FieldNameRole; cells give the typed
// value (date-times as QDateTime) under Qt::DisplayRole and Qt::EditRole, and the stored value
// (date-times as day numbers) under RawValueRole. Row changes arrive as fine-grained signals, so
// views keep their selection; while the dataset's display updates are suspended the model
// stays as it was last told.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int FieldNameRole = Qt::UserRole + 100;
    static constexpr int RawValueRole = Qt::UserRole + 101;

    explicit DataSetModel(QObject *parent = nullptr);

    void setDataSet(ClientDataSet *dataSet);
    ClientDataSet *dataSet() const { return m_dataSet; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void resetFromDataSet();
    void rowChanged(int row);

    QPointer<ClientDataSet> m_dataSet;
    int m_rows = 0;
    int m_columns = 0;
    bool m_moving = false;
};
