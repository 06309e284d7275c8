#pragma once

#include "clientdataset.h"
#include "requester.h"

#include <QCborMap>
#include <QVariantMap>

// A dataset bound to a server provider ("dmKelvo.apSupplyFilteredKweker"): parameters and the
// provider filter are set by name before Open(), which reads the rows and registers the
// session for the rows the server pushes; applyUpdates() sends the change log.
class ProviderDataSet : public ClientDataSet
{
    Q_OBJECT
public:
    ProviderDataSet(const QString &name, const QString &providerName, Requester requester, QObject *parent = nullptr);

    QString name() const { return m_name; }
    QString providerName() const { return m_providerName; }

    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams() { m_params.clear(); }
    // "column=value": the server pushes only rows where the column has that value.
    void setProviderFilter(const QString &text) { m_providerFilter = text; }
    QString providerFilter() const { return m_providerFilter; }
    // The supply list reads an inserted row back whole (descriptions, counts) after an apply;
    // other datasets take only the new key.
    void setRereadInserted(bool on) { m_rereadInserted = on; }

    // Reads the rows; on failure the dataset stays as it was and requestError() says why.
    bool Open();
    // Closes the rows and stops the pushed rows.
    void Close();
    // Sends the change log in one apply; inserted rows get their keys (or the whole row). A
    // refused apply leaves rows and change log as they were.
    bool applyUpdates(bool withBlobs);
    // A provider broadcast for this provider: rows replaced or added, rows removed.
    void mergeBroadcast(const QCborMap &message);

    QString requestError() const { return m_requestError; }

private:
    bool failRequest(const QString &error);
    QCborMap encodeChange(const ChangeLog &log, const RowChange &change, bool withBlobs) const;

    QString m_name;
    QString m_providerName;
    Requester m_requester;
    QVariantMap m_params;
    QString m_providerFilter;
    bool m_rereadInserted = false;
    QString m_requestError;
};
