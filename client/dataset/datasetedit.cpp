// Editing a ClientDataSet: the edit buffer, the change log and the rows the server sends back.
#include "clientdataset.h"

#include <algorithm>

bool ClientDataSet::insert()
{
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    if (m_state != State::Browse)
        return fail(QStringLiteral("dataset is already being edited"));
    // The new row will go before the current row's storage position, or after every stored row
    // when there is no current row. The buffer starts as one invalid, that is null, QVariant per
    // field.
    m_insertAt = m_current >= 0 ? m_view[size_t(m_current)] : int(m_rows.size());
    m_buffer = QVariantList(m_store.fieldCount());
    m_state = State::Insert;
    return true;
}

bool ClientDataSet::append()
{
    if (!insert())
        return false;
    // append() differs from insert() only in the target: always the end of storage order, whatever
    // the cursor.
    m_insertAt = int(m_rows.size());
    return true;
}

bool ClientDataSet::edit()
{
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    // A second edit() keeps the buffer it already has.
    if (m_state == State::Edit)
        return true;
    if (m_state != State::Browse)
        return fail(QStringLiteral("dataset is already being edited"));
    if (m_current < 0)
        return fail(QStringLiteral("no current row to edit"));
    // The row is remembered by id, not by position. This lets post() find it even if server merges
    // moved or removed rows in the meantime.
    m_editId = currentRowId();
    m_buffer = m_store.row(currentSlot());
    m_state = State::Edit;
    return true;
}

bool ClientDataSet::setValue(int field, const QVariant &value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        return fail(QStringLiteral("dataset is not in edit or insert state"));
    if (field < 0 || field >= m_store.fieldCount())
        return fail(QStringLiteral("field %1 does not exist").arg(field));
    QString error;
    // Values are converted as they are set. A value that does not fit is refused here and leaves
    // the buffer unchanged.
    const QVariant v = ColumnStore::convert(fields()[field], value, &error);
    if (!error.isEmpty())
        return fail(error);
    m_buffer[field] = v;
    return true;
}

bool ClientDataSet::post()
{
    // Settle's destructor, at the outermost level, emits currentChanged once if the cursor moved
    // during this call.
    const Settle settle(this);
    if (m_state == State::Browse)
        return true;
    if (m_state != State::Edit && m_state != State::Insert)
        return fail(QStringLiteral("dataset is not open"));
    QString error;
    if (m_state == State::Insert) {
        const int slot = m_store.append(m_buffer, &error);
        if (slot < 0)
            return fail(error);
        // Rows may have been removed since insert() recorded the position. Clamping keeps the
        // insert within range.
        const int at = std::clamp(m_insertAt, 0, int(m_rows.size()));
        const quint32 id = m_nextId++;
        m_rows.insert(m_rows.begin() + at, Record{slot, id, RowState::Inserted});
        // An Insert entry has no original slot, so it logs -1.
        m_log.push_back(LogEntry{id, RowChange::Kind::Insert, -1, 0});
        m_state = State::Browse;
        m_buffer.clear();
        // The view's storage indices are shifted before rowUpdated() looks the row up. Otherwise
        // an entry still holding the new index would point at the wrong row.
        storageInserted(at);
        rowUpdated(at);
        // The position is -1 when the filter hides the new row. The cursor then stays where it
        // was.
        const int row = viewPositionOf(at);
        if (row >= 0) {
            setCurrent(row);
            m_eof = m_bof = false;
        }
        return true;
    }
    const int at = storageOf(m_editId);
    // The state returns to Browse before any check, so every failure below still ends the edit and
    // discards its values.
    const QVariantList values = m_buffer;
    m_state = State::Browse;
    m_buffer.clear();
    if (at < 0)
        return fail(QStringLiteral("the edited row is gone"));
    Record &record = m_rows[size_t(at)];
    // An unchanged row gets no log entry and no signal.
    if (m_store.row(record.slot) == values)
        return true;
    if (record.state == RowState::Unchanged) {
        // The server's version stays in its slot for the log; the edit gets a new one.
        const int slot = m_store.append(values, &error);
        if (slot < 0)
            return fail(error);
        // The log entry keeps the server's slot as the original. Later edits of a Modified row
        // overwrite its new slot in place, so that original stays untouched.
        m_log.push_back(LogEntry{record.id, RowChange::Kind::Modify, record.slot, 0});
        record.slot = slot;
        record.state = RowState::Modified;
    } else if (!m_store.assign(record.slot, values, &error)) {
        return fail(error);
    }
    rowUpdated(at);
    return true;
}

void ClientDataSet::cancel()
{
    // Cancelling writes nothing to the store; it only drops the buffer and the pending insert
    // position.
    if (m_state == State::Edit || m_state == State::Insert) {
        m_state = State::Browse;
        m_buffer.clear();
        m_insertAt = -1;
    }
}

bool ClientDataSet::remove()
{
    const Settle settle(this);
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    // Deleting during an insert just discards the unposted row.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    cancel();
    if (m_current < 0)
        return fail(QStringLiteral("no current row to delete"));
    const int at = m_view[size_t(m_current)];
    const Record record = m_rows[size_t(at)];
    // A row that was inserted locally loses its log entry entirely. A modified row's entry becomes
    // a Delete that keeps its original slot. The storage position is recorded so cancelUpdates()
    // can put the row back.
    if (record.state == RowState::Inserted) {
        dropLogEntry(record.id);
    } else if (LogEntry *entry = logEntry(record.id)) {
        entry->kind = RowChange::Kind::Delete;
        entry->position = at;
    } else {
        m_log.push_back(LogEntry{record.id, RowChange::Kind::Delete, record.slot, at});
    }
    // The row's slot stays in the store, because slots are only added; only its record leaves
    // m_rows.
    storageRemoved(at);
    return true;
}

ClientDataSet::LogEntry *ClientDataSet::logEntry(quint32 id)
{
    // Returns the first entry for the id, or null. post() and remove() add an entry only when the
    // row has none.
    for (LogEntry &entry : m_log) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

void ClientDataSet::dropLogEntry(quint32 id)
{
    std::erase_if(m_log, [id](const LogEntry &e) { return e.id == id; });
}

ChangeLog ClientDataSet::changeLog() const
{
    ChangeLog log;
    log.fields = fields();
    log.keyFields = m_keyFields;
    for (const LogEntry &entry : m_log) {
        RowChange change;
        change.kind = entry.kind;
        change.rowId = entry.id;
        if (entry.kind != RowChange::Kind::Insert)
            change.original = m_store.row(entry.original);
        if (entry.kind != RowChange::Kind::Delete) {
            const int at = storageOf(entry.id);
            if (at < 0)
                continue;
            change.current = m_store.row(m_rows[size_t(at)].slot);
        }
        if (entry.kind == RowChange::Kind::Modify) {
            // Fields are compared by QVariant equality: changing only field 2 of a row gives
            // changedFields = [2].
            for (int f = 0; f < change.current.size(); ++f) {
                if (change.current[f] != change.original[f])
                    change.changedFields.append(f);
            }
        }
        log.changes.append(change);
    }
    return log;
}

void ClientDataSet::mergeChangeLog()
{
    // Every change is taken as server state. The slots the log pointed to stay in the store but
    // are no longer referenced.
    for (Record &record : m_rows)
        record.state = RowState::Unchanged;
    m_log.clear();
}

void ClientDataSet::cancelUpdates()
{
    const Settle settle(this);
    cancel();
    // Walking newest first restores the earlier layout before each Delete reinserts. For example,
    // if a delete at position 2 was followed by an insert at 0, the insert is undone first, so
    // position 2 is correct again.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        const int at = storageOf(it->id);
        switch (it->kind) {
        case RowChange::Kind::Insert:
            if (at >= 0)
                m_rows.erase(m_rows.begin() + at);
            break;
        case RowChange::Kind::Modify:
            if (at >= 0)
                m_rows[size_t(at)] = Record{it->original, it->id, RowState::Unchanged};
            break;
        case RowChange::Kind::Delete: {
            const int back = std::clamp(it->position, 0, int(m_rows.size()));
            m_rows.insert(m_rows.begin() + back, Record{it->original, it->id, RowState::Unchanged});
            break;
        }
        }
    }
    m_log.clear();
    // rows were replaced wholesale, so the view is rebuilt. The cursor keeps its storage position
    // when that row is still shown.
    rebuildView(true);
}

bool ClientDataSet::setServerValues(quint32 rowId, const QStringList &names, const QVariantList &values)
{
    const Settle settle(this);
    if (names.size() != values.size())
        return fail(QStringLiteral("%1 names for %2 values").arg(names.size()).arg(values.size()));
    const int at = storageOf(rowId);
    if (at < 0)
        return fail(QStringLiteral("row %1 does not exist").arg(rowId));
    // The update is not logged and the row keeps its state. Values pass through the store's
    // conversion in assign().
    QVariantList row = m_store.row(m_rows[size_t(at)].slot);
    for (int i = 0; i < names.size(); ++i) {
        const int f = fieldIndex(names[i]);
        if (f >= 0)   // columns the dataset does not have are left out
            row[f] = values[i];
    }
    QString error;
    if (!m_store.assign(m_rows[size_t(at)].slot, row, &error))
        return fail(error);
    rowUpdated(at);
    return true;
}

int ClientDataSet::findByKey(const QVariantList &key) const
{
    // The key as the columns hold it, read once; then one tight pass over the key columns.
    QList<double> numbers;
    QStringList texts;
    for (int k = 0; k < m_keyFields.size(); ++k) {
        // A missing or invalid key part matches nothing. Each part is converted once to a number
        // and to text. A key of 7 therefore matches an integer 7 or a float 7.0, but never a null
        // cell. The result is a storage index, not a view row.
        if (!key.value(k).isValid())
            return -1;
        numbers.append(key[k].toDouble());
        texts.append(key[k].toString());
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int slot = m_rows[i].slot;
        bool same = true;
        for (int k = 0; k < m_keyFields.size() && same; ++k) {
            const int f = m_keyFields[k];
            if (m_store.isNull(slot, f))
                same = false;
            else if (fields()[f].isText())
                same = m_store.text(slot, f) == texts[k];
            else
                same = m_store.number(slot, f) == numbers[k];
        }
        if (same)
            return int(i);
    }
    return -1;
}

bool ClientDataSet::mergeServerRow(const QVariantList &values)
{
    const Settle settle(this);
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    if (m_keyFields.isEmpty())
        return fail(QStringLiteral("dataset has no key fields"));
    if (values.size() != m_store.fieldCount())
        return fail(QStringLiteral("%1 values for %2 fields").arg(values.size()).arg(m_store.fieldCount()));
    // The whole row is converted before anything changes, so one bad value refuses the whole row.
    QVariantList converted(values.size());
    QString error;
    for (int f = 0; f < values.size(); ++f) {
        converted[f] = ColumnStore::convert(fields()[f], values[f], &error);
        if (!error.isEmpty())
            return fail(error);
    }
    QVariantList key;
    for (int f : m_keyFields)
        key.append(converted[f]);
    const int at = findByKey(key);
    if (at < 0) {
        // An unknown key becomes a new Unchanged row at the end of storage, with no log entry.
        const int slot = m_store.append(converted, &error);
        m_rows.push_back(Record{slot, m_nextId++, RowState::Unchanged});
        rowUpdated(int(m_rows.size()) - 1);
        return true;
    }
    const Record &record = m_rows[size_t(at)];
    // Rows with local changes keep their local values. A row identical to the server's causes no
    // signal.
    if (record.state != RowState::Unchanged || m_store.row(record.slot) == converted)
        return true;
    m_store.assign(record.slot, converted, &error);
    rowUpdated(at);
    return true;
}

bool ClientDataSet::removeServerRow(const QVariantList &keyValues)
{
    const Settle settle(this);
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    if (m_keyFields.isEmpty() || keyValues.size() != m_keyFields.size())
        return fail(QStringLiteral("%1 key values for %2 key fields").arg(keyValues.size()).arg(m_keyFields.size()));
    QVariantList key;
    QString error;
    for (int k = 0; k < m_keyFields.size(); ++k) {
        key.append(ColumnStore::convert(fields()[m_keyFields[k]], keyValues[k], &error));
        if (!error.isEmpty())
            return fail(QStringLiteral("bad key value: %1").arg(error));
    }
    const int at = findByKey(key);
    // An unknown key, or a row with local changes, is left alone and still counts as success.
    if (at < 0 || m_rows[size_t(at)].state != RowState::Unchanged)
        return true;
    storageRemoved(at);
    return true;
}
