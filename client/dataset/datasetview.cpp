// The shown rows of a ClientDataSet: filtering, index order, cursor upkeep and signals.
#include "clientdataset.h"

#include <algorithm>

bool ClientDataSet::setFilter(const QString &text)
{
    const Settle settle(this);
    if (m_state == State::Edit || m_state == State::Insert)
        return fail(QStringLiteral("dataset is being edited"));
    if (!isActive()) {
        // Without fields the names cannot be checked yet; opening does it.
        m_filterText = text;
        return true;
    }
    FilterExpression compiled;
    QString error;
    // On failure both the old filter and the old text stay in effect.
    if (!compiled.compile(text, m_store, &error))
        return fail(QStringLiteral("filter: %1").arg(error));
    m_filterText = text;
    m_filter = std::move(compiled);
    // When filtering is off, the new filter is only stored for later.
    if (m_filtered && isActive())
        rebuildView(true);
    return true;
}

void ClientDataSet::setFiltered(bool on)
{
    const Settle settle(this);
    if (on == m_filtered)
        return;
    m_filtered = on;
    if (isActive())
        rebuildView(true);
}

bool ClientDataSet::setIndexFieldNames(const QString &names)
{
    const Settle settle(this);
    QList<int> fieldsOfIndex;
    // Names are split on ';' and trimmed, and empty parts are skipped. While closed, unknown names
    // pass this check, but m_indexFields is emptied and only the text is kept.
    for (const QString &part : names.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const int f = fieldIndex(name);
        if (f < 0 && isActive())
            return fail(QStringLiteral("field '%1' not found").arg(name));
        if (f >= 0 && fields()[f].type == FieldType::Blob)
            return fail(QStringLiteral("cannot order by blob field '%1'").arg(name));
        fieldsOfIndex.append(f);
    }
    m_indexText = names;
    m_indexFields = isActive() ? fieldsOfIndex : QList<int>();
    if (isActive())
        rebuildView(true);
    return true;
}

// Index order: nulls first, numbers by value, texts by character; equal rows keep load order.
bool ClientDataSet::lessInView(int a, int b) const
{
    const int x = m_rows[size_t(a)].slot;
    const int y = m_rows[size_t(b)].slot;
    for (int f : m_indexFields) {
        const bool nx = m_store.isNull(x, f);
        const bool ny = m_store.isNull(y, f);
        if (nx || ny) {
            if (nx != ny)
                return nx;
            continue;
        }
        int c = 0;
        if (fields()[f].isText()) {
            // QStringView comparison is by UTF-16 code unit and case-sensitive, so "B" sorts
            // before "a".
            c = m_store.text(x, f).compare(m_store.text(y, f));
        } else {
            const double dx = m_store.number(x, f);
            const double dy = m_store.number(y, f);
            c = dx < dy ? -1 : (dx > dy ? 1 : 0);
        }
        if (c != 0)
            return c < 0;
    }
    // Ties fall back to storage order. This makes the comparison strict and keeps equal keys in
    // load order even though std::sort is not stable.
    return a < b;
}

void ClientDataSet::rebuildView(bool keepCurrent)
{
    // The current row is remembered by its storage index, so it can be found again after sorting.
    const int before = m_current >= 0 && m_current < int(m_view.size()) ? m_view[size_t(m_current)] : -1;
    m_view.clear();
    m_view.reserve(m_rows.size());
    // A filter that matches everything skips the per-row test.
    const bool filtering = m_filtered && !m_filter.matchesAll();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!filtering || m_filter.matches(m_rows[i].slot))
            m_view.push_back(int(i));
    }
    if (!m_indexFields.isEmpty())
        std::sort(m_view.begin(), m_view.end(), [this](int a, int b) { return lessInView(a, b); });
    int row = m_view.empty() ? -1 : 0;
    if (keepCurrent && before >= 0) {
        const int kept = viewPositionOf(before);
        if (kept >= 0)
            row = kept;
    }
    m_current = -1;
    setCurrent(row);
    // bof holds on the first row or in an empty view; eof holds only when the view is empty.
    m_bof = row <= 0;
    m_eof = m_view.empty();
    notifyReset();
}

int ClientDataSet::viewPositionOf(int storage) const
{
    if (m_indexFields.isEmpty()) {
        // Without an index the shown rows keep load order: a binary search finds the row.
        const auto it = std::lower_bound(m_view.begin(), m_view.end(), storage);
        return it != m_view.end() && *it == storage ? int(it - m_view.begin()) : -1;
    }
    // Index order bears no relation to storage order, so a linear search is needed.
    const auto it = std::find(m_view.begin(), m_view.end(), storage);
    return it != m_view.end() ? int(it - m_view.begin()) : -1;
}

int ClientDataSet::sortedPosition(int storage) const
{
    // Assumes m_view is sorted by lessInView. Without an index that reduces to a < b, which is
    // plain load order.
    const auto it = std::lower_bound(m_view.begin(), m_view.end(), storage,
                                     [this](int a, int b) { return lessInView(a, b); });
    return int(it - m_view.begin());
}

void ClientDataSet::storageInserted(int storage)
{
    // Inserting at storage 3 turns view entries 3 and 5 into 4 and 6.
    for (int &s : m_view) {
        if (s >= storage)
            ++s;
    }
}

void ClientDataSet::storageRemoved(int storage)
{
    // The row is hidden while the storage indices still match, and only then are the later ones
    // shifted down.
    const int row = viewPositionOf(storage);
    if (row >= 0)
        hideRow(row);
    m_rows.erase(m_rows.begin() + storage);
    for (int &s : m_view) {
        if (s > storage)
            --s;
    }
}

// Takes a shown row out; the cursor stays on its record, or moves to the row that took the
// removed one's place.
void ClientDataSet::hideRow(int row)
{
    // Removing row 2 while the cursor is on row 4 moves the cursor to 3. Removing the current last
    // row of five moves it to the new last row, 3.
    notifyAboutToRemove(row);
    m_view.erase(m_view.begin() + row);
    notifyRemoved(row);
    if (m_view.empty()) {
        m_eof = m_bof = true;
        setCurrent(-1);
    } else if (row < m_current) {
        --m_current;
    } else if (row == m_current) {
        m_current = -1;
        setCurrent(std::min(row, int(m_view.size()) - 1));
    }
}

// A row's values changed, or it was added: show, hide or move it as filter and index say.
void ClientDataSet::rowUpdated(int storage)
{
    const int row = viewPositionOf(storage);
    // m_filtered is checked alone; a filter that matches all rows still passes matches().
    const bool shown = !m_filtered || m_filter.matches(m_rows[size_t(storage)].slot);
    if (row >= 0 && !shown) {
        hideRow(row);
        return;
    }
    if (row < 0 && !shown)
        return;
    if (row < 0) {
        const int to = sortedPosition(storage);
        notifyAboutToInsert(to);
        m_view.insert(m_view.begin() + to, storage);
        // The cursor follows its record past the inserted row.
        if (m_current >= to)
            ++m_current;
        notifyInserted(to);
        if (m_current < 0) {
            setCurrent(0);
            m_eof = m_bof = false;
        }
        return;
    }
    // Where the row belongs among the others; the view stays whole for the signals.
    m_view.erase(m_view.begin() + row);
    const int to = sortedPosition(storage);
    m_view.insert(m_view.begin() + row, storage);
    if (to == row) {
        notifyChanged(row);
        return;
    }
    // Qt's destination counts rows before the move, so a move down passes to + 1. Moving row 1 to
    // 3 announces 4. With the cursor on row 2, it then shifts to 1.
    notifyAboutToMove(row, to > row ? to + 1 : to);
    m_view.erase(m_view.begin() + row);
    m_view.insert(m_view.begin() + to, storage);
    // Keep the cursor on the same record.
    if (m_current == row)
        m_current = to;
    else if (row < m_current && to >= m_current)
        --m_current;
    else if (row > m_current && to <= m_current)
        ++m_current;
    notifyMoved();
    notifyChanged(to);
}

void ClientDataSet::setCurrent(int row)
{
    // An empty view clamps to -1, meaning no current row.
    if (row >= int(m_view.size()))
        row = int(m_view.size()) - 1;
    if (row == m_current)
        return;
    m_current = row;
    // While controls are disabled, a move only marks the dataset dirty. enableControls() later
    // replays it as a reset followed by currentChanged.
    if (m_disabled == 0)
        m_currentMoved = true;
    else
        m_dirty = true;
}

ClientDataSet::Settle::~Settle()
{
    ClientDataSet *ds = m_dataSet;
    // Only the outermost Settle emits, and only once, however many moves happened inside.
    if (--ds->m_settleDepth > 0 || !ds->m_currentMoved)
        return;
    ds->m_currentMoved = false;
    if (ds->m_disabled == 0)
        Q_EMIT ds->currentChanged(ds->m_current);
}

void ClientDataSet::disableControls()
{
    ++m_disabled;
}

void ClientDataSet::enableControls()
{
    if (m_disabled == 0)
        return;
    // Disables nest as a count; an enable without a matching disable is ignored.
    if (--m_disabled == 0 && m_dirty) {
        m_dirty = false;
        Q_EMIT reset();
        Q_EMIT currentChanged(m_current);
    }
}

void ClientDataSet::notifyReset()
{
    if (m_disabled > 0)
        m_dirty = true;
    else
        Q_EMIT reset();
}

void ClientDataSet::notifyAboutToInsert(int row)
{
    // "About to" signals are dropped while disabled, and their completions only set m_dirty. A
    // model therefore sees no begin without an end, just one reset at the end.
    if (m_disabled == 0)
        Q_EMIT aboutToInsertRow(row);
}

void ClientDataSet::notifyInserted(int row)
{
    if (m_disabled > 0)
        m_dirty = true;
    else
        Q_EMIT rowInserted(row);
}

void ClientDataSet::notifyAboutToRemove(int row)
{
    if (m_disabled == 0)
        Q_EMIT aboutToRemoveRow(row);
}

void ClientDataSet::notifyRemoved(int row)
{
    if (m_disabled > 0)
        m_dirty = true;
    else
        Q_EMIT rowRemoved(row);
}

void ClientDataSet::notifyAboutToMove(int from, int to)
{
    if (m_disabled == 0)
        Q_EMIT aboutToMoveRow(from, to);
}

void ClientDataSet::notifyMoved()
{
    if (m_disabled > 0)
        m_dirty = true;
    else
        Q_EMIT rowMoved();
}

void ClientDataSet::notifyChanged(int row)
{
    if (m_disabled > 0)
        m_dirty = true;
    else
        Q_EMIT rowChanged(row);
}
