/*
 * Loads, navigates and searches the dataset's rows. Opening checks the field names, the filter
 * text and the index and key names against the new fields. install then swaps in a filled
 * ColumnStore, gives each slot a Record with a fresh id, and rebuilds the shown view. A shown row
 * is reached through m_view, which holds positions in m_rows, whose records hold slots in the
 * store; slotAt chains the two. Public calls that may move the cursor hold a Settle for their
 * whole run, and failures go through fail so a call can end with its result.
 */
#include "clientdataset.h"

namespace {

// Splits a ';'-separated list into trimmed names and drops empty ones: " a; ;b " gives ["a", "b"].
QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &name : names.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

} // namespace

ClientDataSet::ClientDataSet(QObject *parent)
    : QObject(parent)
{
}

ClientDataSet::~ClientDataSet() = default;

// Stores the message for lastError() and returns false, so a failing call can end with return
// fail(...).
bool ClientDataSet::fail(const QString &message)
{
    m_error = message;
    return false;
}

// New fields must be unique and hold the filter's, the index's and the key's names.
bool ClientDataSet::checkNames(const QList<FieldDef> &fields, QList<int> *indexFields, QList<int> *keyFields)
{
    // Names are compared without regard to case, so 'Price' and 'price' count as the same field
    // twice.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.isEmpty())
            return fail(QStringLiteral("field %1 has no name").arg(i + 1));
        for (int j = 0; j < i; ++j) {
            if (fields[j].name.compare(fields[i].name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("field '%1' appears twice").arg(fields[i].name));
        }
    }
    FilterExpression filter;
    QString error;
    // An empty store built from the new fields is enough to compile the filter against them, so a
    // filter that does not fit is caught before any row is loaded.
    const ColumnStore probe(fields);
    if (!filter.compile(m_filterText, probe, &error))
        return fail(QStringLiteral("filter: %1").arg(error));
    // Turns a name list into field indexes in list order. At the first unknown name it fails,
    // leaving `out` with only the indexes resolved so far.
    auto resolve = [&](const QString &names, QList<int> *out) {
        out->clear();
        for (const QString &name : splitNames(names)) {
            int index = -1;
            for (int i = 0; i < fields.size(); ++i) {
                if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                    index = i;
            }
            if (index < 0)
                return fail(QStringLiteral("field '%1' not found").arg(name));
            out->append(index);
        }
        return true;
    };
    // The key names are resolved only when every index name resolved, since && stops at the first
    // failure.
    return resolve(m_indexText, indexFields) && resolve(m_keyText, keyFields);
}

void ClientDataSet::install(ColumnStore store, const QList<int> &indexFields, const QList<int> &keyFields)
{
    m_store = std::move(store);
    // The result is not checked here because checkNames has already compiled the same text against
    // the same fields.
    m_filter.compile(m_filterText, m_store, nullptr);   // checked by checkNames
    m_indexFields = indexFields;
    m_keyFields = keyFields;
    // Clears rows, view, log, buffer and cursor, and puts the dataset in Browse before the new
    // records are made.
    dropRows(State::Browse);
    m_rows.reserve(size_t(m_store.slotCount()));
    // m_nextId is not reset on open, so ids keep counting up and an id handed out before this open
    // does not name a new row.
    for (int slot = 0; slot < m_store.slotCount(); ++slot)
        m_rows.push_back(Record{slot, m_nextId++, RowState::Unchanged});
    // Builds the shown order fresh from the filter and index, without keeping the old cursor
    // position.
    rebuildView(false);
}

void ClientDataSet::dropRows(State state)
{
    // The store is left for the caller to replace; only the row bookkeeping and the cursor are
    // dropped.
    m_rows.clear();
    m_view.clear();
    m_log.clear();
    m_buffer.clear();
    m_insertAt = -1;
    m_state = state;
    m_current = -1;
    m_eof = m_bof = true;
}

bool ClientDataSet::open(const QList<FieldDef> &fields)
{
    const Settle settle(this);
    QList<int> indexFields;
    QList<int> keyFields;
    if (!checkNames(fields, &indexFields, &keyFields))
        return false;
    install(ColumnStore(fields), indexFields, keyFields);
    return true;
}

bool ClientDataSet::open(const ResultSet &result)
{
    // Adapts a ResultSet to the bulk loader: each row is copied into the reused buffer, and
    // conversion errors come from the store.
    return open(result.fields, result.rows.size(), [&](qsizetype r, QVariantList *values, QString *) {
        *values = result.rows[r];
        return true;
    });
}

bool ClientDataSet::open(const QList<FieldDef> &fields, qsizetype rowCount, const RowSource &rowAt)
{
    const Settle settle(this);
    QList<int> indexFields;
    QList<int> keyFields;
    if (!checkNames(fields, &indexFields, &keyFields))
        return false;
    // Fill a new store first, so that a bad row leaves the dataset as it was.
    ColumnStore store(fields);
    store.reserve(int(rowCount));
    // One buffer, sized to the fields, is reused for every row; rowAt overwrites it.
    QVariantList values(fields.size());
    QString error;
    for (qsizetype r = 0; r < rowCount; ++r) {
        // A row that rowAt refuses or the store cannot convert stops the load with a 1-based
        // number, e.g. "row 3: ..." for r = 2. The half-filled store is discarded, and the dataset
        // keeps its old rows.
        if (!rowAt(r, &values, &error) || store.append(values, &error) < 0)
            return fail(QStringLiteral("row %1: %2").arg(r + 1).arg(error));
    }
    // Gives back unused capacity in the text pools once every row is in.
    store.squeeze();
    install(std::move(store), indexFields, keyFields);
    return true;
}

bool ClientDataSet::appendRow(const QVariantList &values)
{
    const Settle settle(this);
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    if (m_state != State::Browse)
        return fail(QStringLiteral("dataset is being edited"));
    QString error;
    const int slot = m_store.append(values, &error);
    if (slot < 0)
        return fail(error);
    // The row goes in as Unchanged with no log entry, so an apply never sends it.
    m_rows.push_back(Record{slot, m_nextId++, RowState::Unchanged});
    // Takes the new row's position in m_rows, not a shown position.
    rowUpdated(int(m_rows.size()) - 1);
    return true;
}

void ClientDataSet::close()
{
    const Settle settle(this);
    // The store is emptied before the filter is compiled with no text, so the filter no longer
    // refers to the closed fields. m_filterText is kept, and the next open compiles it again.
    m_store = ColumnStore();
    dropRows(State::Inactive);
    m_filter.compile(QString(), m_store, nullptr);
    notifyReset();
}

int ClientDataSet::fieldIndex(const QString &name) const
{
    const QList<FieldDef> &all = fields();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

DataField ClientDataSet::field(const QString &name)
{
    // An unknown name still yields a DataField, with index -1, and sets lastError without the call
    // failing.
    const int index = fieldIndex(name);
    if (index < 0)
        m_error = QStringLiteral("field '%1' not found").arg(name);
    return DataField(this, index);
}

bool ClientDataSet::setKeyFields(const QString &names)
{
    QList<int> keys;
    for (const QString &name : splitNames(names)) {
        const int index = fieldIndex(name);
        // On an open dataset an unknown name fails and changes nothing. On a closed one names go
        // unchecked and m_keyFields is emptied; the next open resolves them from m_keyText.
        if (isActive() && index < 0)
            return fail(QStringLiteral("field '%1' not found").arg(name));
        keys.append(index);
    }
    m_keyText = names;
    m_keyFields = isActive() ? keys : QList<int>();
    return true;
}

void ClientDataSet::first()
{
    const Settle settle(this);
    // On an empty view the cursor goes to -1 with both eof and bof set; otherwise it goes to row 0
    // with bof set.
    setCurrent(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
}

void ClientDataSet::last()
{
    const Settle settle(this);
    // On an empty view the size minus one gives -1, and both flags end up set.
    setCurrent(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void ClientDataSet::next()
{
    const Settle settle(this);
    // At the last row the cursor stays put and only eof is set; an actual move clears both flags.
    if (m_current + 1 < int(m_view.size())) {
        setCurrent(m_current + 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void ClientDataSet::prior()
{
    const Settle settle(this);
    // At row 0, or with no row at all, the cursor stays and only bof is set.
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

bool ClientDataSet::moveTo(int row)
{
    const Settle settle(this);
    // `row` is a shown position; one outside the view fails and leaves the cursor alone.
    if (row < 0 || row >= int(m_view.size()))
        return fail(QStringLiteral("row %1 does not exist").arg(row));
    setCurrent(row);
    m_eof = m_bof = false;
    return true;
}

quint32 ClientDataSet::currentRowId() const
{
    return rowIdAt(m_current);
}

quint32 ClientDataSet::rowIdAt(int row) const
{
    // Out-of-range positions give 0, which is never an id here since ids are counted from 1.
    if (row < 0 || row >= int(m_view.size()))
        return 0;
    return m_rows[size_t(m_view[size_t(row)])].id;
}

int ClientDataSet::storageOf(quint32 id) const
{
    // Linear scan of m_rows in load order; -1 when no record has the id.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return int(i);
    }
    return -1;
}

int ClientDataSet::rowOfId(quint32 rowId) const
{
    const int storage = storageOf(rowId);
    return storage < 0 ? -1 : viewPositionOf(storage);
}

qsizetype ClientDataSet::rowBytes() const
{
    // Counts the capacity, not the size, of the record and view vectors on top of the store's own
    // bytes.
    return m_store.bytes() + qsizetype(m_rows.capacity() * sizeof(Record) + m_view.capacity() * sizeof(int));
}

int ClientDataSet::currentSlot() const
{
    if (m_current < 0 || m_current >= int(m_view.size()))
        return -1;
    return slotAt(m_current);
}

QVariant ClientDataSet::value(int field) const
{
    if (field < 0 || field >= m_store.fieldCount())
        return {};
    // While editing or inserting, the value comes from the buffer and the cursor is ignored.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(field);
    return valueAt(m_current, field);
}

QVariant ClientDataSet::valueAt(int row, int field) const
{
    if (row < 0 || row >= int(m_view.size()) || field < 0 || field >= m_store.fieldCount())
        return {};
    return m_store.value(slotAt(row), field);
}

bool ClientDataSet::isNullAt(int row, int field) const
{
    if (row < 0 || row >= int(m_view.size()) || field < 0 || field >= m_store.fieldCount())
        return true;
    return m_store.isNull(slotAt(row), field);
}

bool ClientDataSet::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    const Settle settle(this);
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    const int f = fieldIndex(fieldName);
    if (f < 0)
        return fail(QStringLiteral("field '%1' not found").arg(fieldName));
    const FieldDef &def = fields()[f];
    if (def.type == FieldType::Blob)
        return fail(QStringLiteral("cannot locate on blob field '%1'").arg(def.name));
    // The value as the field holds it; a text is not cut to the field's size for a prefix.
    FieldDef loose = def;
    // With size 0, convert does not reject a text longer than the field, so a long search text
    // finds nothing instead of failing.
    loose.size = 0;
    QString error;
    const QVariant wanted = ColumnStore::convert(loose, value, &error);
    if (!error.isEmpty())
        return fail(error);
    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString text = def.isText() ? wanted.toString() : QString();
    // Non-text fields compare by their stored number, so locating on a DateTime needs a value that
    // convert turns into a day number.
    const double number = def.isText() || !wanted.isValid() ? 0 : wanted.toDouble();
    // Scans the shown rows in view order, so the first hit is the first row in the current filter
    // and index order.
    for (size_t row = 0; row < m_view.size(); ++row) {
        const int slot = slotAt(int(row));
        bool hit = false;
        // A null search value matches only null cells, and a non-null one never matches a null
        // cell.
        if (!wanted.isValid())
            hit = m_store.isNull(slot, f);
        else if (m_store.isNull(slot, f))
            hit = false;
        else if (def.isText()) {
            const QStringView cell = m_store.text(slot, f);
            // PartialKey and CaseInsensitive affect only text fields.
            hit = options.testFlag(PartialKey) ? cell.startsWith(text, cs) : cell.compare(text, cs) == 0;
        } else
            hit = m_store.number(slot, f) == number;
        if (hit) {
            setCurrent(int(row));
            m_eof = m_bof = false;
            return true;
        }
    }
    // When nothing matches, the cursor stays where it was.
    return fail(QStringLiteral("no row with %1 = '%2'").arg(def.name, value.toString()));
}
