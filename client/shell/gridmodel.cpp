/*
 * Presents a source item model as a tree of nodes kept in one list, where node 0 is the root and
 * each QModelIndex carries its node's position in that list as its internal id. rebuild()
 * recomputes everything from scratch: it binds grid columns to source sections by field name,
 * sorts the source rows by grouped then sorted columns, builds one level of group nodes per
 * grouped column down to data leaves, and computes the footer texts. Source signals that announce
 * a change emit sourceAboutToChange, signals that finish one rebuild at once, and value changes
 * only repaint and queue a single deferred rebuild. The setters for grouping and sort order
 * rebuild immediately, while clearSorting and setColumnVisible only change the column data.
 */
#include "gridmodel.h"

#include "displayformat.h"

#include <QTimer>

#include <algorithm>

// The root node exists from the start, so nodeOf() on an invalid index has a node to return before
// any rebuild.
TGridModel::TGridModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    m_nodes.append(Node{});
}

void TGridModel::setSourceModel(QAbstractItemModel *source)
{
    // Drops every connection from the previous source, so its signals no longer rebuild this
    // model.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        auto again = [this] { rebuild(); };
        auto before = [this] { Q_EMIT sourceAboutToChange(); };
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, before);
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, before);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, before);
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, before);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, before);
        connect(source, &QAbstractItemModel::modelReset, this, again);
        connect(source, &QAbstractItemModel::rowsInserted, this, again);
        connect(source, &QAbstractItemModel::rowsRemoved, this, again);
        connect(source, &QAbstractItemModel::rowsMoved, this, again);
        connect(source, &QAbstractItemModel::columnsInserted, this, again);
        connect(source, &QAbstractItemModel::columnsRemoved, this, again);
        connect(source, &QAbstractItemModel::layoutChanged, this, again);
        connect(source, &QAbstractItemModel::headerDataChanged, this, again);
        // Changed values keep every row where it is until the next rebuild; a burst of changes
        // (broadcasts) costs one rebuild once the event loop turns.
        connect(source, &QAbstractItemModel::dataChanged, this, [this] {
            // Repaints every top-level row at once so changed values show immediately, while rows
            // keep their places.
            if (!m_nodes.isEmpty() && !m_columns.isEmpty() && rowCount() > 0)
                Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, int(m_columns.size()) - 1));
            if (m_rebuildPending)
                return;
            m_rebuildPending = true;
            QTimer::singleShot(0, this, [this] {
                // rebuild() clears the pending flag, so if a rebuild ran in the meantime this
                // queued call does nothing.
                if (m_rebuildPending)
                    rebuild();
            });
        });
        connect(source, &QObject::destroyed, this, again);
    }
    rebuild();
}

void TGridModel::setColumns(const QList<TGridColumn> &columns)
{
    // The columns are swapped inside a reset, and rebuild() then binds them to the source again.
    beginResetModel();
    m_columns = columns;
    endResetModel();
    rebuild();
}

int TGridModel::columnOfField(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // Field names match without regard to case; the first match wins.
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Levels are renumbered densely from 0 after the move. Example: grouped [A, B, C] and
// setGroupIndex(A, 5): A is removed giving [B, C], inserted at qBound(0, 5, 2) = 2 giving [B, C,
// A], so the levels become B 0, C 1, A 2. A negative index only removes the column.
void TGridModel::setGroupIndex(int column, int groupIndex)
{
    if (column < 0 || column >= m_columns.size())
        return;
    QList<int> order = groupedColumns();
    order.removeAll(column);
    if (groupIndex >= 0)
        order.insert(qBound(0, groupIndex, int(order.size())), column);
    for (TGridColumn &c : m_columns)
        c.groupIndex = -1;
    for (int level = 0; level < order.size(); ++level)
        m_columns[order[level]].groupIndex = level;
    rebuild();
}

// Neither rebuilds nor signals; the caller must update the view.
void TGridModel::setColumnVisible(int column, bool visible)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].visible = visible;
}

void TGridModel::setSortOrder(int column, int sortOrder, int sortIndex)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // Orders are clamped to 0 (none), 1 (ascending) or 2 (descending).
    m_columns[column].sortOrder = qBound(0, sortOrder, 2);
    m_columns[column].sortIndex = sortIndex;
    rebuild();
}

// Keeps each sort index and does not rebuild, so a setSortOrder() call is expected to follow.
void TGridModel::clearSorting()
{
    for (TGridColumn &c : m_columns)
        c.sortOrder = 0;
}

QList<int> TGridModel::groupedColumns() const
{
    QList<int> grouped;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].groupIndex >= 0)
            grouped.append(i);
    }
    // Stable, so columns that share a group index keep their column order.
    std::stable_sort(grouped.begin(), grouped.end(),
                     [this](int a, int b) { return m_columns[a].groupIndex < m_columns[b].groupIndex; });
    return grouped;
}

void TGridModel::bindColumns()
{
    // Every grid column starts unbound; one the source lacks stays at -1.
    m_sourceColumn.fill(-1, m_columns.size());
    if (!m_source)
        return;
    const int count = m_source->columnCount();
    for (int section = 0; section < count; ++section) {
        QString name = m_source->headerData(section, Qt::Horizontal, FieldNameRole).toString();
        if (name.isEmpty())
            name = m_source->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        // Each grid column takes the first source section whose name matches; sections with no
        // name never match, and several grid columns may share one section.
        for (int c = 0; c < m_columns.size(); ++c) {
            if (m_sourceColumn[c] < 0 && !name.isEmpty() && m_columns[c].field.compare(name, Qt::CaseInsensitive) == 0)
                m_sourceColumn[c] = section;
        }
    }
}

void TGridModel::rebuild()
{
    // Cleared first so that a deferred rebuild queued by dataChanged becomes a no-op.
    m_rebuildPending = false;
    beginResetModel();
    bindColumns();
    m_nodes.clear();
    m_nodes.append(Node{});
    const int rows = m_source ? m_source->rowCount() : 0;
    m_allRows.resize(rows);
    for (int r = 0; r < rows; ++r)
        m_allRows[r] = r;

    // Grouped columns sort first (descending when that column's order says so), then the sorted
    // columns by their sort index; equal rows keep the dataset's order.
    struct Key {
        int column;
        bool descending;
    };
    QList<Key> keys;
    // Grouped columns come first so rows with equal group values end up adjacent, which
    // buildLevel() relies on to form groups.
    for (int c : groupedColumns())
        keys.append({c, m_columns[c].sortOrder == 2});
    QList<int> sorted;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].sortOrder > 0 && m_columns[c].groupIndex < 0)
            sorted.append(c);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](int a, int b) { return m_columns[a].sortIndex < m_columns[b].sortIndex; });
    for (int c : sorted)
        keys.append({c, m_columns[c].sortOrder == 2});
    if (!keys.isEmpty()) {
        // Each key value is read once per row, not once per comparison.
        QList<QVariant> cache(qsizetype(rows) * keys.size());
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < keys.size(); ++k)
                cache[qsizetype(r) * keys.size() + k] = value(r, keys[k].column);
        }
        std::stable_sort(m_allRows.begin(), m_allRows.end(), [&](int a, int b) {
            for (int k = 0; k < keys.size(); ++k) {
                // The first key that differs decides; descending keys flip the comparison, and
                // full ties return false so stable_sort keeps source order.
                const int order = CompareGridValues(cache[qsizetype(a) * keys.size() + k], cache[qsizetype(b) * keys.size() + k]);
                if (order != 0)
                    return keys[k].descending ? order > 0 : order < 0;
            }
            return false;
        });
    }
    // Reset before the leaves are built, since buildLevel() fills it as each data row gets its
    // node.
    m_nodeOfSourceRow.fill(-1, rows);
    buildLevel(0, m_allRows, 0);
    m_footerTexts.clear();
    for (int c = 0; c < m_columns.size(); ++c)
        m_footerTexts.append(summaryText(c, m_columns[c].footer, m_allRows));
    endResetModel();
    Q_EMIT rebuilt();
}

// Nodes are referred to by list position, not by reference, because each append may move the
// list's storage.
void TGridModel::buildLevel(int parentNode, const QList<int> &rows, int level)
{
    const QList<int> grouped = groupedColumns();
    // Past the last grouped column the rows become leaf nodes in the order given; each node's row
    // is its position among its parent's children.
    if (level >= grouped.size()) {
        for (int r : rows) {
            Node node;
            node.parent = parentNode;
            node.row = int(m_nodes[parentNode].children.size());
            node.sourceRow = r;
            m_nodes.append(node);
            const int id = int(m_nodes.size()) - 1;
            m_nodes[parentNode].children.append(id);
            m_nodeOfSourceRow[r] = id;
        }
        return;
    }
    const int column = grouped[level];
    int start = 0;
    while (start < rows.size()) {
        const QVariant groupValue = value(rows[start], column);
        int end = start + 1;
        // A group is a run of consecutive rows that compare equal to its first row, which only
        // works because rebuild() sorted by the grouped columns first.
        while (end < rows.size() && CompareGridValues(value(rows[end], column), groupValue) == 0)
            ++end;
        Node node;
        node.parent = parentNode;
        node.row = int(m_nodes[parentNode].children.size());
        node.groupColumn = column;
        node.groupValue = groupValue;
        m_nodes.append(node);
        const int id = int(m_nodes.size()) - 1;
        m_nodes[parentNode].children.append(id);
        const QList<int> groupRows = rows.mid(start, end - start);
        buildLevel(id, groupRows, level + 1);
        const TGridColumn &grouped = m_columns[column];
        // The group text is built after its children exist, e.g. caption, " : ", the formatted
        // value, then each non-empty group summary in parentheses.
        QString text = grouped.shownCaption() + QStringLiteral(" : ") + DisplayFormat::format(groupValue, grouped.displayFormat);
        for (int c = 0; c < m_columns.size(); ++c) {
            const QString summary = summaryText(c, m_columns[c].groupSummary, groupRows);
            if (!summary.isEmpty())
                text += QStringLiteral(" (") + summary + u')';
        }
        m_nodes[id].text = text;
        start = end;
    }
}

const TGridModel::Node *TGridModel::nodeOf(const QModelIndex &index) const
{
    // Invalid or foreign indexes mean the root; an id past the end, as from an index kept across a
    // rebuild that shrank the tree, yields null.
    if (!index.isValid() || index.model() != this)
        return &m_nodes[0];
    const quintptr id = index.internalId();
    return id < quintptr(m_nodes.size()) ? &m_nodes[int(id)] : nullptr;
}

bool TGridModel::isGroupRow(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    // The root also has no source row; checking index.isValid() keeps it from counting as a group
    // row.
    return index.isValid() && node && node->sourceRow < 0;
}

int TGridModel::sourceRow(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return index.isValid() && node ? node->sourceRow : -1;
}

int TGridModel::groupLevel(const QModelIndex &index) const
{
    int level = 0;
    // Counts ancestors, so a top-level row is level 0.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++level;
    return level;
}

QModelIndex TGridModel::indexOfSourceRow(int sourceRow, int column) const
{
    // Out-of-range source rows give an invalid index instead of reading past the list.
    if (sourceRow < 0 || sourceRow >= m_nodeOfSourceRow.size() || m_nodeOfSourceRow[sourceRow] < 0)
        return QModelIndex();
    const int id = m_nodeOfSourceRow[sourceRow];
    return createIndex(m_nodes[id].row, column, quintptr(id));
}

QList<int> TGridModel::sourceRowsUnder(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return {};
    if (node->sourceRow >= 0)
        return {node->sourceRow};
    // The root stands for every data row in shown order.
    if (!index.isValid())
        return m_allRows;
    QList<int> rows;
    QList<int> stack{int(index.internalId())};
    while (!stack.isEmpty()) {
        const Node &n = m_nodes[stack.takeLast()];
        if (n.sourceRow >= 0)
            rows.append(n.sourceRow);
        // Children are pushed in reverse so they are popped first-to-last, giving the data rows in
        // shown order.
        for (auto it = n.children.crbegin(); it != n.children.crend(); ++it)
            stack.append(*it);
    }
    return rows;
}

QString TGridModel::groupText(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return index.isValid() && node && node->sourceRow < 0 ? node->text : QString();
}

QString TGridModel::groupKey(const QModelIndex &index) const
{
    QString key;
    // Walks up to the top level, prepending "column=value" and a 0x1F separator per level, e.g.
    // "2=North\x1f5=7\x1f" for a second-level group. A data row anywhere on the path yields an
    // empty key.
    for (QModelIndex i = index; i.isValid(); i = i.parent()) {
        const Node *node = nodeOf(i);
        if (!node || node->sourceRow >= 0)
            return QString();
        key.prepend(QString::number(node->groupColumn) + u'=' + node->groupValue.toString() + u'\x1f');
    }
    return key;
}

QModelIndex TGridModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    if (!node || row < 0 || row >= node->children.size() || column < 0 || column >= m_columns.size())
        return QModelIndex();
    // The internal id is the child's node id, which nodeOf() resolves.
    return createIndex(row, column, quintptr(node->children[row]));
}

QModelIndex TGridModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    // A parent id of 0 is the root and -1 means the node is the root itself; both map to the
    // invalid index, as Qt expects for top-level rows.
    if (!child.isValid() || !node || node->parent <= 0)
        return QModelIndex();
    return createIndex(m_nodes[node->parent].row, 0, quintptr(node->parent));
}

int TGridModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, following Qt's tree convention.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Node *node = nodeOf(parent);
    return node ? int(node->children.size()) : 0;
}

int TGridModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

QVariant TGridModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!index.isValid() || !node)
        return QVariant();
    // Group rows answer only the display role, with their caption and summaries text.
    if (node->sourceRow < 0) {
        if (role == Qt::DisplayRole)
            return groupText(index);
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(node->sourceRow, index.column());
    case RawValueRole:
    case Qt::EditRole:
        return value(node->sourceRow, index.column());
    case Qt::TextAlignmentRole:
        // Numbers are right-aligned and everything else is left-aligned.
        return DisplayFormat::isNumeric(value(node->sourceRow, index.column()))
                   ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns[section].shownCaption();
    if (role == FieldNameRole)
        return m_columns[section].field;
    return QVariant();
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells can be selected but never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
