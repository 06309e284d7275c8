// The column state of the grid (position, visibility, width, grouping, sorting) and the
// header menu through which the user changes it.
#include "datagrid.h"

#include "gridmodel.h"
#include "gridparts.h"

#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

#include <algorithm>

int TDataGrid::columnPosition(int column) const
{
    return column >= 0 && column < m_state.size() ? m_view->header()->visualIndex(column) : -1;
}

void TDataGrid::setColumnPosition(int column, int position)
{
    if (column < 0 || column >= m_state.size())
        return;
    QHeaderView *header = m_view->header();
    header->moveSection(header->visualIndex(column), qBound(0, position, header->count() - 1));
    for (int c = 0; c < m_state.size(); ++c)
        m_state[c].position = header->visualIndex(c);
}

bool TDataGrid::columnVisible(int column) const
{
    return column >= 0 && column < m_state.size() && m_model->columns()[column].visible;
}

void TDataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_state.size())
        return;
    m_model->setColumnVisible(column, visible);
    applyColumnState();
}

int TDataGrid::columnWidth(int column) const
{
    return column >= 0 && column < m_state.size() ? m_state[column].width : -1;
}

void TDataGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_state.size() || width <= 0)
        return;
    m_state[column].width = width;
    applyColumnState();
}

int TDataGrid::columnGroupIndex(int column) const
{
    return column >= 0 && column < m_state.size() ? m_model->columns()[column].groupIndex : -1;
}

void TDataGrid::setColumnGroupIndex(int column, int groupIndex)
{
    m_model->setGroupIndex(column, groupIndex);
}

int TDataGrid::columnSortOrder(int column) const
{
    return column >= 0 && column < m_state.size() ? m_model->columns()[column].sortOrder : 0;
}

void TDataGrid::setColumnSortOrder(int column, int sortOrder)
{
    int nextIndex = 0;
    for (const TGridColumn &c : m_model->columns()) {
        if (c.sortOrder > 0)
            nextIndex = qMax(nextIndex, c.sortIndex + 1);
    }
    m_model->setSortOrder(column, sortOrder, nextIndex);
}

void TDataGrid::sortByColumn(int column, int sortOrder)
{
    m_model->clearSorting();
    m_model->setSortOrder(column, sortOrder, 0);
}

void TDataGrid::onSectionClicked(int column)
{
    sortByColumn(column, columnSortOrder(column) == 1 ? 2 : 1);
}

void TDataGrid::applyColumnState()
{
    m_applying = true;
    QHeaderView *header = m_view->header();
    // Place columns by position, lowest first, so earlier moves are not undone.
    QList<int> order;
    for (int c = 0; c < m_state.size(); ++c)
        order.append(c);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return m_state[a].position < m_state[b].position; });
    for (int target = 0; target < order.size() && target < header->count(); ++target)
        header->moveSection(header->visualIndex(order[target]), target);
    int shownWidth = 0;
    for (int c = 0; c < m_state.size() && c < header->count(); ++c) {
        const TGridColumn &declared = m_model->columns()[c];
        const bool hidden = !declared.visible || declared.groupIndex >= 0;
        header->setSectionHidden(c, hidden);
        shownWidth += hidden ? 0 : m_state[c].width;
        m_state[c].position = header->visualIndex(c);
    }
    // Fitted columns keep their proportions and fill the view; the stored widths stay as declared.
    const int available = m_view->viewport()->width();
    m_fitScale = m_fitWidth && shownWidth > 0 && available > 0 ? double(available) / shownWidth : 1.0;
    for (int c = 0; c < m_state.size() && c < header->count(); ++c)
        header->resizeSection(c, qMax(1, int(m_state[c].width * m_fitScale)));
    m_applying = false;
    m_footer->update();
}

void TDataGrid::setFitColumnsToWidth(bool on)
{
    m_fitWidth = on;
    m_view->header()->setSectionResizeMode(QHeaderView::Interactive);
    applyColumnState();
}

void TDataGrid::showHeaderMenu(const QPoint &pos)
{
    QHeaderView *header = m_view->header();
    const int column = header->logicalIndexAt(pos);
    QMenu menu(this);
    if (column >= 0) {
        menu.addAction(QStringLiteral("Oplopend sorteren"), this, [this, column] { sortByColumn(column, 1); });
        menu.addAction(QStringLiteral("Aflopend sorteren"), this, [this, column] { sortByColumn(column, 2); });
        menu.addAction(QStringLiteral("Sortering wissen"), this, [this, column] { setColumnSortOrder(column, 0); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Groeperen op deze kolom"), this, [this, column] {
            setColumnGroupIndex(column, int(m_model->groupedColumns().size()));
        });
    }
    if (!m_model->groupedColumns().isEmpty()) {
        menu.addAction(QStringLiteral("Groepering opheffen"), this, [this] {
            for (int c : m_model->groupedColumns())
                m_model->setGroupIndex(c, -1);
        });
    }
    QMenu *customize = menu.addMenu(customizeText());
    for (int c = 0; c < columnCount(); ++c) {
        QAction *toggle = customize->addAction(this->column(c).shownCaption());
        toggle->setCheckable(true);
        toggle->setChecked(columnVisible(c));
        connect(toggle, &QAction::toggled, this, [this, c](bool on) { setColumnVisible(c, on); });
    }
    menu.exec(header->mapToGlobal(pos));
}
