/*
 * Connects a client dataset to a server provider through the requester. Open() sends the
 * parameters and provider filter, decodes the reply's columns and rows and fills the store.
 * applyUpdates() encodes each logged change, sends them in one request and writes server values
 * for inserted rows back before merging the log. mergeBroadcast() folds pushed rows and deletions
 * into the open rows, and every request failure lands in requestError().
 */
#include "providerdataset.h"

#include "message.h"
#include "resultcodec.h"

ProviderDataSet::ProviderDataSet(const QString &name, const QString &providerName, Requester requester, QObject *parent)
    : ClientDataSet(parent)
    , m_name(name)
    , m_providerName(providerName)
    , m_requester(std::move(requester))
{
}

bool ProviderDataSet::failRequest(const QString &error)
{
    m_requestError = error;
    return false;
}

bool ProviderDataSet::Open()
{
    // Cleared first so requestError() describes only this attempt.
    m_requestError.clear();
    QCborMap params;
    QCborMap values;
    // Each parameter goes under its name as a CBOR value, with null for an unset or null variant.
    for (auto it = m_params.all().cbegin(); it != m_params.all().cend(); ++it)
        values.insert(it.key(), ResultCodec::toCbor(it.value()));
    params.insert(Message::kParams, values);
    params.insert(Message::kFilter, m_providerFilter);
    QString error;
    QCborMap reply;
    if (!m_requester(Message::kOpProviderOpen, m_providerName, params, &reply, &error))
        return failRequest(error);
    QList<FieldDef> fields;
    if (!ResultCodec::decodeFields(reply.value(Message::kFields).toArray(), &fields, &error))
        return failRequest(error);
    setKeyFields(reply.value(Message::kKey).toString());
    // Rows go from the reply straight into the store, one reused buffer at a time.
    const QCborArray rows = reply.value(Message::kRows).toArray();
    reply = QCborMap();
    // The store asks for row r into a buffer sized to the columns; a row of the wrong width stops
    // the open with decodeRow()'s message.
    const bool opened = open(fields, rows.size(), [&rows](qsizetype r, QVariantList *values, QString *rowError) {
        return ResultCodec::decodeRow(rows.at(r), values, rowError);
    });
    if (!opened)
        return failRequest(lastError());
    return true;
}

void ProviderDataSet::Close()
{
    // The close request is sent only while open, and its outcome is ignored; the local rows are
    // closed in every case.
    if (isActive()) {
        QCborMap reply;
        QString error;
        m_requester(Message::kOpProviderClose, m_providerName, {}, &reply, &error);   // a dropped link stops pushes anyway
    }
    close();
}

QCborMap ProviderDataSet::encodeChange(const ChangeLog &log, const RowChange &change, bool withBlobs) const
{
    // Blobs go along only when withBlobs is set; original values never include them.
    auto include = [&](int f) { return withBlobs || log.fields[f].type != FieldType::Blob; };
    QCborMap item;
    QCborMap original;
    QCborMap values;
    // Modify and delete carry the original value of every non-blob field.
    if (change.kind != RowChange::Kind::Insert) {
        for (int f = 0; f < log.fields.size(); ++f) {
            if (log.fields[f].type != FieldType::Blob)
                original.insert(log.fields[f].name, ResultCodec::toCbor(change.original.value(f)));
        }
    }
    if (change.kind == RowChange::Kind::Insert) {
        item.insert(Message::kKind, QStringLiteral("insert"));
        for (int f = 0; f < log.fields.size(); ++f) {
            // An insert leaves null fields out.
            if (include(f) && !change.current.value(f).isNull())
                values.insert(log.fields[f].name, ResultCodec::toCbor(change.current.value(f)));
        }
    } else if (change.kind == RowChange::Kind::Modify) {
        item.insert(Message::kKind, QStringLiteral("modify"));
        // A modify sends only the changed fields, nulls included.
        for (int f : change.changedFields) {
            if (include(f))
                values.insert(log.fields[f].name, ResultCodec::toCbor(change.current.value(f)));
        }
    } else {
        item.insert(Message::kKind, QStringLiteral("delete"));
    }
    // Both maps are always present, empty where the kind has none; a delete, for example, sends
    // empty values.
    item.insert(Message::kOriginal, original);
    item.insert(Message::kValues, values);
    return item;
}

bool ProviderDataSet::applyUpdates(bool withBlobs)
{
    m_requestError.clear();
    if (!isActive())
        return failRequest(QStringLiteral("%1 is not open").arg(m_name));
    // A row still being edited is posted first so it enters the change log; if posting fails,
    // nothing is sent.
    if (state() != State::Browse && !post())
        return failRequest(lastError());
    const ChangeLog log = changeLog();
    if (log.isEmpty())
        return true;
    QCborArray changes;
    for (const RowChange &change : log.changes)
        changes.append(encodeChange(log, change, withBlobs));
    QCborMap params;
    params.insert(Message::kChanges, changes);
    params.insert(Message::kWithBlobs, withBlobs);
    QCborMap reply;
    QString error;
    // A refused apply returns before mergeChangeLog(), so the same log can be sent again.
    if (!m_requester(Message::kOpApply, m_providerName, params, &reply, &error))
        return failRequest(error);
    // Server values go in place without marking rows changed; screens see one update.
    disableControls();
    const QCborArray results = reply.value(Message::kResults).toArray();
    QStringList keyNames;
    for (int f : log.keyFields)
        keyNames << log.fields[f].name;
    QStringList allNames;
    for (const FieldDef &field : log.fields)
        allNames << field.name;
    // Results pair with changes by position; only inserts use theirs, and extra entries on either
    // side are ignored.
    for (qsizetype i = 0; i < log.changes.size() && i < results.size(); ++i) {
        const RowChange &change = log.changes[i];
        if (change.kind != RowChange::Kind::Insert)
            continue;
        const QCborMap item = results.at(i).toMap();
        const QCborArray row = item.value(Message::kRow).toArray();
        // A whole row is taken only when it has one value per field; otherwise a single-field key
        // is set, and a compound key gets nothing.
        if (m_rereadInserted && row.size() == allNames.size()) {
            QVariantList values;
            for (const QCborValue &v : row)
                values << ResultCodec::toVariant(v);
            setServerValues(change.rowId, allNames, values);
        } else if (keyNames.size() == 1) {
            setServerValues(change.rowId, keyNames, {ResultCodec::toVariant(item.value(Message::kKey))});
        }
    }
    mergeChangeLog();
    enableControls();
    return true;
}

void ProviderDataSet::mergeBroadcast(const QCborMap &message)
{
    if (!isActive())
        return;
    // Columns by name, so a server that sends more or in another order still fits.
    const QCborArray names = message.value(Message::kFields).toArray();
    // For example, pushed names "b", "x", "a" against local fields a and b put "b" at 1 and "a" at
    // 0; "x" has no local field and is skipped, and local fields not sent stay null.
    QList<int> target;
    for (const QCborValue &name : names)
        target << fieldIndex(name.toString());
    const int width = int(fields().size());
    for (const QCborValue &row : message.value(Message::kRows).toArray()) {
        const QCborArray values = row.toArray();
        QVariantList aligned(width);
        for (qsizetype i = 0; i < values.size() && i < target.size(); ++i) {
            if (target[i] >= 0)
                aligned[target[i]] = ResultCodec::toVariant(values.at(i));
        }
        mergeServerRow(aligned);
    }
    // Deletes arrive as arrays of key values, one per removed row.
    for (const QCborValue &key : message.value(Message::kDeletes).toArray()) {
        QVariantList keyValues;
        for (const QCborValue &v : key.toArray())
            keyValues << ResultCodec::toVariant(v);
        removeServerRow(keyValues);
    }
}
