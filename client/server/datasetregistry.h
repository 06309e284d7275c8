#pragma once

#include "requester.h"

#include <QCborMap>
#include <QHash>
#include <QObject>
#include <QString>

class ProviderDataSet;
class StoredProcDataSet;

// The datasets of the data contract, owned by the session module: the sixteen provider
// datasets by their names ("tblSupplyFilteredKweker") and the procedure datasets, each
// created on first use. Provider broadcasts reach the open datasets of their provider.
class DataSetRegistry : public QObject
{
    Q_OBJECT
public:
    DataSetRegistry(Requester requester, QObject *parent = nullptr);

    // nullptr for a name that is no provider dataset of the data contract.
    ProviderDataSet *provider(const QString &datasetName);
    StoredProcDataSet *storedProc(const QString &datasetName);
    static QString providerNameOf(const QString &datasetName);   // empty when unknown
    static QString procedureNameOf(const QString &datasetName);
    // The parameter and provider filter column of a grower-bound dataset; false for others.
    static bool growerBinding(const QString &datasetName, QString *param, QString *filterColumn);

    void dispatchBroadcast(const QCborMap &message);

private:
    Requester m_requester;
    QHash<QString, ProviderDataSet *> m_providers;     // by lower-case name
    QHash<QString, StoredProcDataSet *> m_procedures;
};
