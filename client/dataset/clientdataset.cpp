#include "clientdataset.h"

#include "daynumbers.h"

namespace {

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

bool ClientDataSet::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool ClientDataSet::open(const QList<FieldDef> &fields)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.isEmpty())
            return fail(QStringLiteral("field %1 has no name").arg(i + 1));
        for (int j = 0; j < i; ++j) {
            if (fields[j].name.compare(fields[i].name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("field '%1' appears twice").arg(fields[i].name));
        }
    }
    RowLayout layout(fields);
    FilterExpression filter;
    QString error;
    if (!filter.compile(m_filterText, layout, &error))
        return fail(QStringLiteral("filter: %1").arg(error));
    // Index and key names must exist in the new fields.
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
    QList<int> indexFields;
    QList<int> keyFields;
    if (!resolve(m_indexText, &indexFields) || !resolve(m_keyText, &keyFields))
        return false;

    m_layout = std::move(layout);
    m_filter = std::move(filter);
    m_filter.compile(m_filterText, m_layout, nullptr);   // bind to the layout kept
    m_indexFields = indexFields;
    m_keyFields = keyFields;
    m_rows.clear();
    m_view.clear();
    m_log.clear();
    m_buffer.clear();
    m_insertAt = -1;
    m_state = State::Browse;
    m_current = -1;
    m_eof = m_bof = true;
    notifyReset();
    return true;
}

bool ClientDataSet::open(const ResultSet &result)
{
    // Pack first, so that a bad row leaves the dataset as it was.
    RowLayout layout(result.fields);
    RowWriter writer(layout);
    std::vector<Record> rows;
    rows.reserve(size_t(result.rows.size()));
    for (qsizetype r = 0; r < result.rows.size(); ++r) {
        const QVariantList &values = result.rows[r];
        if (values.size() != result.fields.size())
            return fail(QStringLiteral("row %1 has %2 values for %3 fields").arg(r + 1).arg(values.size()).arg(result.fields.size()));
        writer.clear();
        for (int f = 0; f < values.size(); ++f) {
            if (!writer.setValue(f, values[f]))
                return fail(QStringLiteral("row %1: bad value for field '%2'").arg(r + 1).arg(result.fields[f].name));
        }
        rows.push_back(Record{writer.finish(), 0, RowState::Unchanged});
    }
    const bool wasDisabled = controlsDisabled();
    disableControls();
    if (!open(result.fields)) {
        enableControls();
        return false;
    }
    for (Record &record : rows)
        record.id = m_nextId++;
    m_rows = std::move(rows);
    rebuildView(false);
    enableControls();
    if (wasDisabled)
        m_dirty = true;
    return true;
}

bool ClientDataSet::appendRow(const QVariantList &values)
{
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    if (m_state != State::Browse)
        return fail(QStringLiteral("dataset is being edited"));
    QByteArray row;
    if (!packValues(values, &row))
        return false;
    m_rows.push_back(Record{row, m_nextId++, RowState::Unchanged});
    rowUpdated(int(m_rows.size()) - 1);
    return true;
}

void ClientDataSet::close()
{
    m_rows.clear();
    m_view.clear();
    m_log.clear();
    m_buffer.clear();
    m_insertAt = -1;
    m_state = State::Inactive;
    m_current = -1;
    m_eof = m_bof = true;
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
    setCurrent(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
}

void ClientDataSet::last()
{
    setCurrent(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void ClientDataSet::next()
{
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
    if (row < 0 || row >= int(m_view.size()))
        return 0;
    return m_rows[size_t(m_view[size_t(row)])].id;
}

int ClientDataSet::storageOf(quint32 id) const
{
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
    qsizetype bytes = qsizetype(m_rows.capacity() * sizeof(Record) + m_view.capacity() * sizeof(int));
    for (const Record &r : m_rows)
        bytes += r.data.capacity() + 16;   // and the buffer's header
    return bytes;
}

QByteArray ClientDataSet::currentData() const
{
    if (m_current < 0 || m_current >= int(m_view.size()))
        return {};
    return m_rows[size_t(m_view[size_t(m_current)])].data;
}

QVariant ClientDataSet::value(int field) const
{
    if (field < 0 || field >= m_layout.fieldCount())
        return {};
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(field);
    return valueAt(m_current, field);
}

QVariant ClientDataSet::valueAt(int row, int field) const
{
    if (row < 0 || row >= int(m_view.size()) || field < 0 || field >= m_layout.fieldCount())
        return {};
    return m_layout.value(m_rows[size_t(m_view[size_t(row)])].data, field);
}

bool ClientDataSet::isNullAt(int row, int field) const
{
    if (row < 0 || row >= int(m_view.size()) || field < 0 || field >= m_layout.fieldCount())
        return true;
    return m_layout.isNull(m_rows[size_t(m_view[size_t(row)])].data, field);
}

bool ClientDataSet::packValues(const QVariantList &values, QByteArray *row)
{
    if (values.size() != m_layout.fieldCount())
        return fail(QStringLiteral("%1 values for %2 fields").arg(values.size()).arg(m_layout.fieldCount()));
    RowWriter writer(m_layout);
    for (int f = 0; f < values.size(); ++f) {
        if (!writer.setValue(f, values[f]))
            return fail(QStringLiteral("bad value for field '%1'").arg(fields()[f].name));
    }
    *row = writer.finish();
    return true;
}

QVariantList ClientDataSet::unpack(const QByteArray &row) const
{
    QVariantList values;
    values.reserve(m_layout.fieldCount());
    for (int f = 0; f < m_layout.fieldCount(); ++f)
        values.append(m_layout.value(row, f));
    return values;
}

bool ClientDataSet::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    if (!isActive())
        return fail(QStringLiteral("dataset is not open"));
    const int f = fieldIndex(fieldName);
    if (f < 0)
        return fail(QStringLiteral("field '%1' not found").arg(fieldName));
    const FieldDef &def = fields()[f];
    const bool wanted = value.isValid() && !value.isNull();
    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString text;
    double number = 0;
    if (wanted && def.isText()) {
        text = value.toString();
    } else if (wanted && def.type == FieldType::DateTime) {
        std::optional<double> day;
        if (value.typeId() == QMetaType::QDateTime)
            day = DayNumbers::fromDateTime(value.toDateTime());
        else if (value.typeId() == QMetaType::QDate)
            day = DayNumbers::fromDate(value.toDate());
        else if (value.typeId() == QMetaType::QString)
            day = DayNumbers::parse(value.toString());
        else if (bool ok = false; (number = value.toDouble(&ok)), ok)
            day = number;
        if (!day)
            return fail(QStringLiteral("'%1' is not a date").arg(value.toString()));
        number = *day;
    } else if (wanted && def.type == FieldType::Blob) {
        return fail(QStringLiteral("cannot locate on blob field '%1'").arg(def.name));
    } else if (wanted) {
        bool ok = false;
        number = value.typeId() == QMetaType::Bool ? (value.toBool() ? 1 : 0) : value.toString().trimmed().toDouble(&ok);
        if (value.typeId() != QMetaType::Bool && !ok)
            return fail(QStringLiteral("'%1' is not a number").arg(value.toString()));
        if (def.type == FieldType::Boolean)
            number = number != 0 ? 1 : 0;
    }
    for (size_t row = 0; row < m_view.size(); ++row) {
        const QByteArray &data = m_rows[size_t(m_view[row])].data;
        bool hit = false;
        if (!wanted)
            hit = m_layout.isNull(data, f);
        else if (m_layout.isNull(data, f))
            hit = false;
        else if (def.isText()) {
            const QStringView cell = m_layout.text(data, f);
            hit = options.testFlag(PartialKey) ? cell.startsWith(text, cs) : cell.compare(text, cs) == 0;
        } else
            hit = m_layout.number(data, f) == number;
        if (hit) {
            setCurrent(int(row));
            m_eof = m_bof = false;
            return true;
        }
    }
    return fail(QStringLiteral("no row with %1 = '%2'").arg(def.name, value.toString()));
}
