/*
 * Builds the grid from a grid model that wraps the source model and adds group rows, a tree view
 * with its own header and delegate, a group panel above and a summary footer below. Header signals
 * write the user's column widths and order into m_state, and applyColumnState puts them back after
 * each model rebuild. Before the source changes or the model resets, the focused row, its key
 * value and the closed groups are remembered, and afterRebuild restores them. m_applying marks the
 * changes afterRebuild makes itself, so the header and selection handlers ignore them.
 */
#include "datagrid.h"

#include "gridmodel.h"
#include "gridparts.h"
#include "shellstyle.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Shared by every grid in the process; the static setters below change the text for all of them at
// once.
QString g_groupByHint = QStringLiteral("Drag a column header here to group by that column");
QString g_customizeText = QStringLiteral("Customize...");
} // namespace

void TDataGrid::setGroupByHint(const QString &text) { g_groupByHint = text; }
QString TDataGrid::groupByHint() { return g_groupByHint; }
void TDataGrid::setCustomizeText(const QString &text) { g_customizeText = text; }
QString TDataGrid::customizeText() { return g_customizeText; }

TDataGrid::TDataGrid(QWidget *parent)
    : QFrame(parent)
    , m_model(new TGridModel(this))
{
    setObjectName(QStringLiteral("cxGrid"));
    setFrameShape(QFrame::StyledPanel);
    m_view = new TGridView(this);
    m_view->setObjectName(QStringLiteral("cxGridDBTableView1"));
    auto *header = new TGridHeader(m_view);
    m_view->setHeader(header);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new TGridDelegate(this));
    // No edit triggers keeps the grid read-only; single selection stays the default until
    // setMultiSelect switches it.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setItemsExpandable(true);
    m_view->setFont(ShellStyle::ArialFont(9));
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Highlight, ShellStyle::kSelectedRow);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    m_view->setPalette(palette);

    m_groupPanel = new TGroupPanel(this);
    m_footer = new TGridFooter(this, m_view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupPanel);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    m_footer->hide();

    connect(m_model, &TGridModel::rebuilt, this, &TDataGrid::afterRebuild);
    // Runs on both sourceAboutToChange and modelAboutToBeReset. The flag lets only the first of
    // them record, so a reset that follows a source change does not overwrite the row with a stale
    // one; afterRebuild clears the flag. The key value is stored only when a key field is set, so
    // the row can be found again even when its number changes.
    auto rememberFocus = [this] {
        if (m_focusRemembered)
            return;
        m_focusRemembered = true;
        m_focusBeforeReset = focusedSourceRow();
        m_focusKeyBeforeReset = m_focusBeforeReset >= 0 && !m_keyField.isEmpty()
                                    ? m_model->fieldValue(m_focusBeforeReset, m_keyField) : QVariant();
    };
    connect(m_model, &TGridModel::sourceAboutToChange, this, rememberFocus);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, rememberFocus);
    // Groups the user closed stay closed when the rows are read again.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_collapsedGroups.clear();
        // Every group row is checked, nested ones included, and its group key is stored rather
        // than its index, because indexes are invalid after a reset.
        forEachGroupRow([this](const QModelIndex &group) {
            if (!m_view->isExpanded(group))
                m_collapsedGroups.insert(m_model->groupKey(group));
        });
    });
    connect(header, &QHeaderView::sectionClicked, this, &TDataGrid::onSectionClicked);
    connect(header, &QHeaderView::customContextMenuRequested, this, &TDataGrid::showHeaderMenu);
    // Stored widths are unscaled: with m_fitScale 1.5, a section dragged to 150 pixels records
    // width 100. A size of 0, as when a section is hidden, is not stored, and nothing is stored
    // while m_applying is set.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_applying && column < m_state.size() && size > 0)
            m_state[column].width = qMax(1, int(size / m_fitScale));
        m_footer->update();
    });
    // After a drag, the visual index of every logical column is written again, because one move
    // shifts the positions of all the columns between its source and its target.
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_applying) {
            for (int c = 0; c < m_state.size(); ++c)
                m_state[c].position = m_view->header()->visualIndex(c);
        }
        m_footer->update();
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // Reports the focused row as a source row number. Changes made while afterRebuild restores
    // focus are not reported.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!m_applying)
            Q_EMIT focusedRowChanged(m_model->sourceRow(current));
    });
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        const int row = m_model->sourceRow(index);
        if (row >= 0)
            Q_EMIT rowDoubleClicked(row);
    });
}

TDataGrid::~TDataGrid() = default;

void TDataGrid::setModel(QAbstractItemModel *model)
{
    m_model->setSourceModel(model);
}

QAbstractItemModel *TDataGrid::model() const
{
    return m_model->sourceModel();
}

QTreeView *TDataGrid::view() const
{
    return m_view;
}

// Resets the remembered layout to the declaration order and the declared widths, so column c gets
// position c.
void TDataGrid::setColumns(const QList<TGridColumn> &columns)
{
    m_state.clear();
    for (int c = 0; c < columns.size(); ++c)
        m_state.append(ColumnState{c, columns[c].width});
    m_model->setColumns(columns);
}

int TDataGrid::columnCount() const { return int(m_model->columns().size()); }
const TGridColumn &TDataGrid::column(int index) const { return m_model->columns().at(index); }
int TDataGrid::columnOfField(const QString &field) const { return m_model->columnOfField(field); }

void TDataGrid::addColorRule(const TColorRule &rule)
{
    m_rules.append(rule);
    m_view->viewport()->update();
}

void TDataGrid::setAlternatingRows(bool on, const QColor &even, const QColor &odd)
{
    m_alternating = on;
    m_evenColor = even;
    m_oddColor = odd;
    m_view->viewport()->update();
}

void TDataGrid::setEmptyText(const QString &text)
{
    m_emptyText = text;
    m_view->viewport()->update();
}

void TDataGrid::setMultiSelect(bool on)
{
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TDataGrid::setIncrementalSearchField(const QString &field)
{
    m_searchField = field;
    m_searchText.clear();
}

void TDataGrid::setShowGroupPanel(bool on)
{
    m_groupPanel->setVisible(on);
}

void TDataGrid::setShowFooter(bool on)
{
    m_showFooter = on;
    afterRebuild();
}

void TDataGrid::setBorderless()
{
    setFrameShape(QFrame::NoFrame);
    m_view->setFrameShape(QFrame::NoFrame);
}

// Alternating colours apply only to unselected rows. Each colour rule then runs in the order it
// was added, on the same style object, so a later rule can override an earlier one. A column
// outside the range gets only the background.
TCellStyle TDataGrid::cellStyle(int sourceRow, int column, bool selected, bool alternate) const
{
    TCellStyle style;
    if (m_alternating && !selected)
        style.background = alternate ? m_oddColor : m_evenColor;
    if (column < 0 || column >= columnCount())
        return style;
    const TGridRecord record(m_model, sourceRow);
    for (const TColorRule &rule : m_rules)
        rule(record, m_model->columns()[column].field, selected, style);
    return style;
}

QString TDataGrid::footerText(int column) const
{
    return m_model->footerText(column);
}

// With a key remembered, the focused row is searched for again by that key using
// CompareGridValues, and the first match wins; if no row has the key, no row is focused. Without a
// key, the old row number is reused as it stands. Example: key 42 at row 3, before a reload that
// deletes row 1, is found at row 2.
void TDataGrid::afterRebuild()
{
    int focused = m_focusBeforeReset;
    if (m_focusKeyBeforeReset.isValid() && m_model->sourceModel()) {
        focused = -1;
        for (int r = 0; r < m_model->sourceModel()->rowCount() && focused < 0; ++r) {
            if (CompareGridValues(m_model->fieldValue(r, m_keyField), m_focusKeyBeforeReset) == 0)
                focused = r;
        }
    }
    m_focusBeforeReset = -1;
    m_focusKeyBeforeReset.clear();
    m_focusRemembered = false;
    applyColumnState();
    // Set after applyColumnState, so the expanding, collapsing and focus changes below neither
    // record column state nor emit focusedRowChanged.
    m_applying = true;
    const bool grouped = !m_model->groupedColumns().isEmpty();
    m_view->setRootIsDecorated(grouped);
    // All groups are opened first, and only those remembered as closed are collapsed again, so a
    // group that is new after the reload starts open.
    m_view->expandAll();
    forEachGroupRow([this](const QModelIndex &group) {
        m_view->setFirstColumnSpanned(group.row(), group.parent(), true);
        if (m_collapsedGroups.contains(m_model->groupKey(group)))
            m_view->collapse(group);
    });
    // The sort indicator goes to the non-grouped sorted column with the lowest sortIndex. With A
    // (sortIndex 1) and B (sortIndex 0) both sorted, B gets it, and sortOrder 2 shows it
    // descending. When no column qualifies, -1 removes the indicator.
    int sortColumn = -1;
    for (int c = 0; c < columnCount(); ++c) {
        const TGridColumn &col = column(c);
        if (col.sortOrder > 0 && col.groupIndex < 0 && (sortColumn < 0 || col.sortIndex < column(sortColumn).sortIndex))
            sortColumn = c;
    }
    m_view->header()->setSortIndicator(sortColumn, sortColumn >= 0 && column(sortColumn).sortOrder == 2
                                                       ? Qt::DescendingOrder : Qt::AscendingOrder);
    bool anyFooter = false;
    for (const TGridColumn &c : m_model->columns())
        anyFooter = anyFooter || c.footer.kind != TSummaryKind::None;
    // The footer shows only when it is enabled and at least one column declares a summary.
    m_footer->setVisible(m_showFooter && anyFooter);
    if (focused >= 0)
        setFocusedSourceRow(focused);
    m_applying = false;
    m_groupPanel->update();
    m_footer->update();
}

// Walks the model with an explicit stack and visits every group row, whatever its expanded state,
// parents before their children. Data rows are neither visited nor descended into.
void TDataGrid::forEachGroupRow(const std::function<void(const QModelIndex &)> &visit) const
{
    QList<QModelIndex> stack{QModelIndex()};
    while (!stack.isEmpty()) {
        const QModelIndex parent = stack.takeLast();
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex child = m_model->index(r, 0, parent);
            if (m_model->isGroupRow(child)) {
                visit(child);
                stack.append(child);
            }
        }
    }
}

int TDataGrid::focusedSourceRow() const
{
    return m_model->sourceRow(m_view->currentIndex());
}

// False when the grid model gives no index for the row; the focus is then left as it was.
bool TDataGrid::setFocusedSourceRow(int sourceRow)
{
    const QModelIndex index = m_model->indexOfSourceRow(sourceRow);
    if (!index.isValid())
        return false;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
    return true;
}

// Takes the first data row in display order, which skips group rows and the rows of collapsed
// groups; false when no data row is shown.
bool TDataGrid::focusFirstDataRow()
{
    const QList<ShownRow> rows = shownRows();
    for (const ShownRow &row : rows) {
        if (row.sourceRow >= 0)
            return setFocusedSourceRow(row.sourceRow);
    }
    return false;
}

void TDataGrid::selectFocusedRow()
{
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_view->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Uses column 0 of each selected row, so each row counts once; rows with a negative source number
// are dropped.
QList<int> TDataGrid::selectedSourceRows() const
{
    QList<int> rows;
    const QModelIndexList selected = m_view->selectionModel()->selectedRows(0);
    for (const QModelIndex &index : selected) {
        const int row = m_model->sourceRow(index);
        if (row >= 0)
            rows.append(row);
    }
    return rows;
}

// Lists logical column numbers in visual order, so the user's moves are followed, and leaves out
// hidden sections.
QList<int> TDataGrid::shownColumns() const
{
    QList<int> columns;
    const QHeaderView *header = m_view->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

// A recursive walk that mirrors the screen: a group row is listed at its nesting level and its
// children one level deeper, but the children are listed only when the group is expanded.
QList<TDataGrid::ShownRow> TDataGrid::shownRows() const
{
    QList<ShownRow> rows;
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int level) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex child = m_model->index(r, 0, parent);
            if (m_model->isGroupRow(child)) {
                rows.append(ShownRow{-1, level, m_model->groupText(child)});
                if (m_view->isExpanded(child))
                    walk(child, level + 1);
            } else {
                rows.append(ShownRow{m_model->sourceRow(child), level, QString()});
            }
        }
    };
    walk(QModelIndex(), 0);
    return rows;
}

// Matches the search column's display text by a case-insensitive prefix, in display order, so "ab"
// finds "Abel"; rows in collapsed groups are not searched. When the field is not a column or
// nothing matches, it returns false and changes nothing. On a hit, the text is kept and the
// matching cell becomes current.
bool TDataGrid::incrementalSearch(const QString &text)
{
    const int column = columnOfField(m_searchField);
    if (column < 0)
        return false;
    for (const ShownRow &row : shownRows()) {
        if (row.sourceRow >= 0 && m_model->displayText(row.sourceRow, column).startsWith(text, Qt::CaseInsensitive)) {
            m_searchText = text;
            m_view->setCurrentIndex(m_model->indexOfSourceRow(row.sourceRow, column));
            return true;
        }
    }
    return false;
}
