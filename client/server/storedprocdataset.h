#pragma once

#include "clientdataset.h"
#include "requester.h"

#include <QVariantMap>

// A stored procedure as a dataset: parameters by name with their at sign ("@UserID"), Open()
// runs it and holds its rows (read-only), in/out parameters come back with the procedure's
// values.
class StoredProcDataSet : public ClientDataSet
{
    Q_OBJECT
public:
    StoredProcDataSet(const QString &name, const QString &procedureName, Requester requester, QObject *parent = nullptr);

    QString name() const { return m_name; }
    QString procedureName() const { return m_procedureName; }

    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams() { m_params.clear(); }

    // Runs the procedure and opens its rows; false (dataset unchanged) when the request fails.
    bool Open();
    // Runs the procedure for its effect and its in/out values; rows are not kept.
    bool ExecProc();
    void Close() { close(); }

    QString requestError() const { return m_requestError; }

private:
    bool run(bool keepRows);

    QString m_name;
    QString m_procedureName;
    Requester m_requester;
    QVariantMap m_params;
    QString m_requestError;
};
