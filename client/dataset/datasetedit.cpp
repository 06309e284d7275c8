// Editing a ClientDataSet: the edit buffer, the change log and the rows the server sends back.
#include "clientdataset.h"

#include "daynumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The value as the field holds it (int, double, bool, QString, QByteArray), or an error text.
QVariant normalized(const FieldDef &def, const QVariant &value, QString *error)
{
    if (!value.isValid() || value.isNull())
        return {};
    bool ok = true;
    QVariant out;
    switch (def.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const qlonglong v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        ok = ok && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
        out = int(v);
        break;
    }
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::Bool)
            out = value.toBool();
        else
            out = value.toLongLong(&ok) != 0;
        break;
    case FieldType::Float: {
        const double v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        ok = ok && std::isfinite(v);
        out = v;
        break;
    }
    case FieldType::DateTime: {
        std::optional<double> day;
        if (value.typeId() == QMetaType::QDateTime)
            day = DayNumbers::fromDateTime(value.toDateTime());
        else if (value.typeId() == QMetaType::QDate)
            day = DayNumbers::fromDate(value.toDate());
        else if (value.typeId() == QMetaType::QString)
            day = DayNumbers::parse(value.toString());
        else if (const double v = value.toDouble(&ok); ok && std::isfinite(v))
            day = v;
        ok = day.has_value();
        out = day.value_or(0);
        break;
    }
    case FieldType::String:
    case FieldType::Memo:
        ok = value.canConvert<QString>();
        out = value.toString();
        if (ok && def.size > 0 && out.toString().size() > def.size) {
            *error = QStringLiteral("value of '%1' is longer than %2 characters").arg(def.name).arg(def.size);
            return {};
        }
        break;
    case FieldType::Blob:
        ok = value.canConvert<QByteArray>();
        out = value.toByteArray();
        break;
    }
    if (!ok) {
        *error = QStringLiteral("'%1' is not a valid value for '%2'").arg(value.toString(), def.name);
        return {};
    }
    return out;
}

} // namespace

QVariant ClientDataSet::buffered(int field) const
{
    return m_buffer.value(field);
}

bool ClientDataSet::insert()
{
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    if (m_state != State::Browse)
        return fail(QStringLiteral("dataset is already being edited"));
    m_insertAt = m_current >= 0 ? m_view[size_t(m_current)] : int(m_rows.size());
    m_buffer = QVariantList(m_layout.fieldCount());
    m_state = State::Insert;
    return true;
}

bool ClientDataSet::append()
{
    if (!insert())
        return false;
    m_insertAt = int(m_rows.size());
    return true;
}

bool ClientDataSet::edit()
{
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    if (m_state == State::Edit)
        return true;
    if (m_state != State::Browse)
        return fail(QStringLiteral("dataset is already being edited"));
    if (m_current < 0)
        return fail(QStringLiteral("no current row to edit"));
    m_editId = currentRowId();
    m_buffer = unpack(currentData());
    m_state = State::Edit;
    return true;
}

bool ClientDataSet::setValue(int field, const QVariant &value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        return fail(QStringLiteral("dataset is not in edit or insert state"));
    if (field < 0 || field >= m_layout.fieldCount())
        return fail(QStringLiteral("field %1 does not exist").arg(field));
    QString error;
    const QVariant v = normalized(fields()[field], value, &error);
    if (!error.isEmpty())
        return fail(error);
    m_buffer[field] = v;
    return true;
}

bool ClientDataSet::post()
{
    if (m_state == State::Browse)
        return true;
    if (m_state != State::Edit && m_state != State::Insert)
        return fail(QStringLiteral("dataset is not open"));
    QByteArray data;
    if (!packValues(m_buffer, &data))
        return false;
    if (m_state == State::Insert) {
        const int at = std::clamp(m_insertAt, 0, int(m_rows.size()));
        const quint32 id = m_nextId++;
        m_rows.insert(m_rows.begin() + at, Record{data, id, RowState::Inserted});
        m_log.push_back(LogEntry{id, RowChange::Kind::Insert, {}, 0});
        m_state = State::Browse;
        m_buffer.clear();
        storageInserted(at);
        rowUpdated(at);
        const int row = viewPositionOf(at);
        if (row >= 0) {
            setCurrent(row);
            m_eof = m_bof = false;
        }
        return true;
    }
    const int at = storageOf(m_editId);
    m_state = State::Browse;
    m_buffer.clear();
    if (at < 0)
        return fail(QStringLiteral("the edited row is gone"));
    Record &record = m_rows[size_t(at)];
    if (record.data == data)
        return true;
    if (record.state == RowState::Unchanged) {
        m_log.push_back(LogEntry{record.id, RowChange::Kind::Modify, record.data, 0});
        record.state = RowState::Modified;
    }
    record.data = data;
    rowUpdated(at);
    return true;
}

void ClientDataSet::cancel()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        m_state = State::Browse;
        m_buffer.clear();
        m_insertAt = -1;
    }
}

bool ClientDataSet::remove()
{
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    cancel();
    if (m_current < 0)
        return fail(QStringLiteral("no current row to delete"));
    const int at = m_view[size_t(m_current)];
    const Record record = m_rows[size_t(at)];
    if (record.state == RowState::Inserted) {
        dropLogEntry(record.id);
    } else if (LogEntry *entry = logEntry(record.id)) {
        entry->kind = RowChange::Kind::Delete;
        entry->position = at;
    } else {
        m_log.push_back(LogEntry{record.id, RowChange::Kind::Delete, record.data, at});
    }
    storageRemoved(at);
    return true;
}

ClientDataSet::LogEntry *ClientDataSet::logEntry(quint32 id)
{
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
            change.original = unpack(entry.original);
        if (entry.kind != RowChange::Kind::Delete) {
            const int at = storageOf(entry.id);
            if (at < 0)
                continue;
            change.current = unpack(m_rows[size_t(at)].data);
        }
        if (entry.kind == RowChange::Kind::Modify) {
            for (int f = 0; f < change.current.size(); ++f) {
                if (change.current[f] != change.original[f]
                    || change.current[f].isNull() != change.original[f].isNull())
                    change.changedFields.append(f);
            }
        }
        log.changes.append(change);
    }
    return log;
}

void ClientDataSet::mergeChangeLog()
{
    for (Record &record : m_rows)
        record.state = RowState::Unchanged;
    m_log.clear();
}

void ClientDataSet::cancelUpdates()
{
    cancel();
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
    rebuildView(true);
}

bool ClientDataSet::setServerValues(quint32 rowId, const QStringList &names, const QVariantList &values)
{
    if (names.size() != values.size())
        return fail(QStringLiteral("%1 names for %2 values").arg(names.size()).arg(values.size()));
    const int at = storageOf(rowId);
    if (at < 0)
        return fail(QStringLiteral("row %1 does not exist").arg(rowId));
    RowWriter writer(m_layout);
    writer.copyFrom(m_rows[size_t(at)].data);
    for (int i = 0; i < names.size(); ++i) {
        const int f = fieldIndex(names[i]);
        if (f < 0)
            continue;   // a column the dataset does not show
        if (!writer.setValue(f, values[i]))
            return fail(QStringLiteral("bad value for field '%1'").arg(names[i]));
    }
    m_rows[size_t(at)].data = writer.finish();
    rowUpdated(at);
    return true;
}

int ClientDataSet::findByKey(const QByteArray &row, const QList<int> &fieldsOfKey) const
{
    for (int f : fieldsOfKey) {
        if (m_layout.isNull(row, f))
            return -1;
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const QByteArray &data = m_rows[i].data;
        bool same = true;
        for (int f : fieldsOfKey) {
            if (m_layout.isNull(data, f)) {
                same = false;
            } else if (fields()[f].isText()) {
                same = m_layout.text(data, f) == m_layout.text(row, f);
            } else {
                same = m_layout.number(data, f) == m_layout.number(row, f);
            }
            if (!same)
                break;
        }
        if (same)
            return int(i);
    }
    return -1;
}

bool ClientDataSet::mergeServerRow(const QVariantList &values)
{
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    if (m_keyFields.isEmpty())
        return fail(QStringLiteral("dataset has no key fields"));
    QByteArray data;
    if (!packValues(values, &data))
        return false;
    const int at = findByKey(data, m_keyFields);
    if (at < 0) {
        m_rows.push_back(Record{data, m_nextId++, RowState::Unchanged});
        rowUpdated(int(m_rows.size()) - 1);
        return true;
    }
    Record &record = m_rows[size_t(at)];
    if (record.state != RowState::Unchanged || record.data == data)
        return true;
    record.data = data;
    rowUpdated(at);
    return true;
}

bool ClientDataSet::removeServerRow(const QVariantList &keyValues)
{
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    if (m_keyFields.isEmpty() || keyValues.size() != m_keyFields.size())
        return fail(QStringLiteral("%1 key values for %2 key fields").arg(keyValues.size()).arg(m_keyFields.size()));
    RowWriter writer(m_layout);
    for (int i = 0; i < m_keyFields.size(); ++i) {
        if (!writer.setValue(m_keyFields[i], keyValues[i]))
            return fail(QStringLiteral("bad key value for '%1'").arg(fields()[m_keyFields[i]].name));
    }
    const int at = findByKey(writer.finish(), m_keyFields);
    if (at < 0 || m_rows[size_t(at)].state != RowState::Unchanged)
        return true;
    storageRemoved(at);
    return true;
}
