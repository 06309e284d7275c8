#pragma once

#include "gridcolumn.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>

// The grid's view of a dataset model: the declared columns over the source rows, sorted by the
// columns' sort orders and grouped into a tree by the grouped columns. Any Qt item model can be
// the source; its columns are found by field name (FieldNameRole, else the display header).
class TGridModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int FieldNameRole = Qt::UserRole + 100;  // header role giving a field name
    static constexpr int RawValueRole = Qt::UserRole + 101;   // the unformatted value of a cell

    explicit TGridModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    void setColumns(const QList<TGridColumn> &columns);
    const QList<TGridColumn> &columns() const { return m_columns; }
    int columnOfField(const QString &field) const;
    void setGroupIndex(int column, int groupIndex);
    // Visibility is the view's business; the rows stay as they are.
    void setColumnVisible(int column, bool visible);
    void setSortOrder(int column, int sortOrder, int sortIndex = 0);
    void clearSorting();
    // Grid columns by group level.
    QList<int> groupedColumns() const;

    // Re-reads the source: sorting, grouping and summaries.
    void rebuild();

    bool isGroupRow(const QModelIndex &index) const;
    int sourceRow(const QModelIndex &index) const;          // -1 for a group row
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    QList<int> sourceRowsUnder(const QModelIndex &index) const;  // every data row beneath, in order
    int groupLevel(const QModelIndex &index) const;
    // Names a group row by its grouped columns and values, so it can be found after a rebuild.
    QString groupKey(const QModelIndex &index) const;

    QVariant value(int sourceRow, int column) const;
    QVariant fieldValue(int sourceRow, const QString &field) const;
    QString displayText(int sourceRow, int column) const;
    QString groupText(const QModelIndex &index) const;
    QVariant summaryValue(int column, TSummaryKind kind, const QList<int> &rows) const;
    QString summaryText(int column, const TGridSummary &summary, const QList<int> &rows) const;
    QString footerText(int column) const;
    int dataRowCount() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // Before the source's rows change, while the old rows can still be read.
    void sourceAboutToChange();
    void rebuilt();

private:
    struct Node {
        int parent = -1;
        int row = 0;
        int sourceRow = -1;     // data row; -1 for a group
        int groupColumn = -1;
        QVariant groupValue;
        QString text;           // group rows: caption, value and summaries
        QList<int> children;    // node ids
    };

    void bindColumns();
    void buildLevel(int parentNode, const QList<int> &rows, int level);
    const Node *nodeOf(const QModelIndex &index) const;

    QPointer<QAbstractItemModel> m_source;
    QList<TGridColumn> m_columns;
    QList<int> m_sourceColumn;   // per grid column, -1 when the field is absent
    QList<Node> m_nodes;         // node 0 is the root
    QList<int> m_nodeOfSourceRow;
    QList<int> m_allRows;        // data rows in shown order
    QStringList m_footerTexts;   // per column, computed at each rebuild
    bool m_rebuildPending = false;
};

// Orders two cell values: empty first, numbers and dates by value, text without regard to case.
int CompareGridValues(const QVariant &a, const QVariant &b);
