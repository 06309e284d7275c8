/*
 * Runs one stored procedure through the injected requester. Parameters are kept in a map, encoded
 * to CBOR and sent as a procedure request, and the reply's fields and rows are decoded into a
 * result set. Open keeps those rows in the dataset, while ExecProc drops them. Both copy the
 * reply's output parameters back into the map.
 */
#include "storedprocdataset.h"

#include "message.h"
#include "resultcodec.h"

StoredProcDataSet::StoredProcDataSet(const QString &name, const QString &procedureName, Requester requester,
                                     QObject *parent)
    : ClientDataSet(parent)
    , m_name(name)
    , m_procedureName(procedureName)
    , m_requester(std::move(requester))
{
}

void StoredProcDataSet::setParam(const QString &name, const QVariant &value)
{
    // Names match case-insensitively, so "@userid" overwrites an existing "@UserID" entry, which
    // keeps its first spelling as the key.
    for (auto it = m_params.begin(); it != m_params.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    }
    m_params.insert(name, value);
}

QVariant StoredProcDataSet::param(const QString &name) const
{
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QVariant();
}

bool StoredProcDataSet::Open()
{
    return run(true);
}

bool StoredProcDataSet::ExecProc()
{
    return run(false);
}

bool StoredProcDataSet::run(bool keepRows)
{
    m_requestError.clear();
    QCborMap params;
    // Every stored parameter is sent, so parameters from an earlier run stay in place until
    // clearParams.
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        params.insert(it.key(), ResultCodec::toCbor(it.value()));
    QCborMap reply;
    if (!m_requester(Message::kOpProcedure, m_procedureName, params, &reply, &m_requestError))
        return false;
    ResultSet result;
    if (!ResultCodec::decode(reply.value(Message::kFields).toArray(), reply.value(Message::kRows).toArray(), &result,
                             &m_requestError))
        return false;
    // A failed request or decode has already returned, so the rows are only replaced from a fully
    // decoded reply; a failing open copies its error into requestError.
    if (keepRows && !open(result)) {
        m_requestError = lastError();
        return false;
    }
    const QCborMap out = reply.value(Message::kParams).toMap();
    for (auto it = out.constBegin(); it != out.constEnd(); ++it)
        setParam(it.key().toString(), ResultCodec::toVariant(it.value()));
    return true;
}
