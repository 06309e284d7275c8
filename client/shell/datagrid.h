#pragma once

#include "gridcolumn.h"

#include <QFrame>
#include <QList>
#include <QSet>

#include <functional>

class QAbstractItemModel;
class QModelIndex;
class QTreeView;
class TGridFooter;
class TGridModel;
class TGridView;
class TGroupPanel;

// The one data grid of the client: a read-only table over any dataset model with declared
// columns (caption, field, visibility, width, display format), sorting, grouping with a group
// panel, footer and group summaries, colour rules, multi-row selection, incremental search,
// alternating row colours and an empty-list text.
class TDataGrid : public QFrame
{
    Q_OBJECT
public:
    explicit TDataGrid(QWidget *parent = nullptr);
    ~TDataGrid() override;

    // Texts of every grid, set once by the base screens.
    static void setGroupByHint(const QString &text);
    static QString groupByHint();
    static void setCustomizeText(const QString &text);
    static QString customizeText();

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;
    void setColumns(const QList<TGridColumn> &columns);
    int columnCount() const;
    const TGridColumn &column(int index) const;
    int columnOfField(const QString &field) const;
    TGridModel *gridModel() const { return m_model; }
    QTreeView *view() const;

    // Column state, as the layout file keeps it.
    int columnPosition(int column) const;
    void setColumnPosition(int column, int position);
    bool columnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    int columnGroupIndex(int column) const;
    void setColumnGroupIndex(int column, int groupIndex);
    int columnSortOrder(int column) const;   // 0 none, 1 ascending, 2 descending
    void setColumnSortOrder(int column, int sortOrder);
    // Sorts by this one column only (a header click).
    void sortByColumn(int column, int sortOrder);

    void addColorRule(const TColorRule &rule);
    void setAlternatingRows(bool on, const QColor &even = Qt::white, const QColor &odd = QColor(0xE6, 0xE6, 0xE6));
    void setEmptyText(const QString &text);
    QString emptyText() const { return m_emptyText; }
    void setMultiSelect(bool on);
    void setIncrementalSearchField(const QString &field);
    QString incrementalSearchField() const { return m_searchField; }
    void setShowGroupPanel(bool on);
    void setShowFooter(bool on);
    void setBorderless();
    // Column widths fit the window, keeping their proportions.
    void setFitColumnsToWidth(bool on);
    // The field that identifies a row; the focused row is found again by it after a reload.
    void setKeyField(const QString &field) { m_keyField = field; }

    // Rows by their dataset row number.
    int focusedSourceRow() const;
    bool setFocusedSourceRow(int sourceRow);
    bool focusFirstDataRow();
    void selectFocusedRow();
    QList<int> selectedSourceRows() const;   // data rows only, group rows do not count

    TCellStyle cellStyle(int sourceRow, int column, bool selected, bool alternate) const;
    QString footerText(int column) const;

    // What is shown, in order: the visible columns, and the rows of expanded groups.
    struct ShownRow {
        int sourceRow = -1;   // -1 for a group row
        int level = 0;
        QString groupText;
    };
    QList<int> shownColumns() const;
    QList<ShownRow> shownRows() const;

Q_SIGNALS:
    void focusedRowChanged(int sourceRow);
    void rowDoubleClicked(int sourceRow);

private:
    friend class TGridView;
    friend class TGroupPanel;
    void afterRebuild();
    void applyColumnState();
    void onSectionClicked(int column);
    void showHeaderMenu(const QPoint &pos);
    bool incrementalSearch(const QString &text);
    void forEachGroupRow(const std::function<void(const QModelIndex &)> &visit) const;

    struct ColumnState {
        int position = 0;
        int width = 100;
    };

    TGridModel *m_model;
    TGridView *m_view;
    TGroupPanel *m_groupPanel;
    TGridFooter *m_footer;
    QList<ColumnState> m_state;
    QList<TColorRule> m_rules;
    bool m_alternating = false;
    QColor m_evenColor{Qt::white};
    QColor m_oddColor{0xE6, 0xE6, 0xE6};
    QString m_emptyText;
    QString m_searchField;
    QString m_searchText;
    QString m_keyField;
    bool m_focusRemembered = false;
    int m_focusBeforeReset = -1;
    QVariant m_focusKeyBeforeReset;
    QSet<QString> m_collapsedGroups;
    bool m_applying = false;
    bool m_showFooter = true;
    bool m_fitWidth = false;
    double m_fitScale = 1.0;
};
