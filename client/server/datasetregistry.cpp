/*
 * Maps dataset names of the data contract to server names and keeps one dataset object per name.
 * Fixed tables give each provider dataset its server provider, list the procedures whose server
 * name differs, and give each grower-bound dataset its parameter and filter column; every lookup
 * ignores case. provider() and storedProc() create a dataset on first request, parent it to the
 * registry and cache it under the lower-case name, so later calls in any spelling return the same
 * object. dispatchBroadcast() hands a pushed message to each cached provider dataset whose server
 * provider matches.
 */
#include "datasetregistry.h"

#include "message.h"
#include "providerdataset.h"
#include "storedprocdataset.h"

namespace {

// Pairs a dataset name with its name on the server; lookup() returns the first match in table
// order.
struct NamePair
{
    const char *dataset;
    const char *server;
};

const NamePair kProviders[] = {
    {"tblSupplyFilteredKweker", "dmKelvo.apSupplyFilteredKweker"},
    {"tblBidsFilteredKweker", "dmKelvo.apBidsFilteredKweker"},
    {"tblTransactionsFilteredKweker", "dmKelvo.apTransactionsFilteredKweker"},
    {"tblFustRelationsFiltered", "dmKelvo.apUserFustRelationsFiltered"},
    {"tblSupplyRequestUser", "dmKelvo.apSupplyRequestUser"},
    {"tblUsers", "dmKelvo.apUsers"},
    {"tblLocations", "dmKelvo.apLocations"},
    {"tblSaleDates", "dmKelvo.apSaleDates"},
    {"tblNewsletter", "dmKelvo.apNewsletter"},
    {"tblCultivars", "dmKelvo.apCultivars"},
    {"tblSex", "dmKelvo.apSex"},
    {"tblDivision", "dmKelvo.apDivision"},
    {"tblSize", "dmKelvo.apSize"},
    {"tblUnits", "dmKelvo.apUnits"},
    {"tblEmballage", "dmKelvo.apEmballage"},
    {"tblCountry", "dmKelvo.apCountry"},
};

// Datasets whose procedure has another name on the server.
const NamePair kProcedureNames[] = {
    {"SpDeleteSupply", "SpDeleteSuppy"},
    {"adsGetBiedPercentage", "spGetBiedPercentage"},
    {"asdGemiddeldePeriodePrijs", "spAverageSalePriceBlockPeriode"},
    {"spGetLogboek", "spGetLogBoek"},
    {"spGetVrachtbriefProducerTotal", "spGetVrachtbriefProducerTotaal"},
};

// One grower-bound dataset with the parameter name and provider filter column that growerBinding()
// hands out.
struct GrowerBinding
{
    const char *dataset;
    const char *param;
    const char *filterColumn;
};
const GrowerBinding kGrowerBindings[] = {
    {"tblSupplyFilteredKweker", "producerid", "splproducerid"},
    {"tblFustRelationsFiltered", "producerid", "fusProducerID"},
    {"tblBidsFilteredKweker", "producerid", "bidproducerid"},
    {"tblTransactionsFilteredKweker", "userid", "producerid"},
};

// The user list starts with only active users that have not expired.
const char *const kUsersStartFilter = "(usrVervallen = 0) and (usrActive = 1)";

// Linear scan over [begin, end) that ignores case, so "TBLUSERS" yields "dmKelvo.apUsers"; an
// empty string means no entry matched.
QString lookup(const NamePair *begin, const NamePair *end, const QString &name)
{
    for (const NamePair *p = begin; p != end; ++p) {
        if (name.compare(QLatin1String(p->dataset), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(p->server);
    }
    return QString();
}

} // namespace

DataSetRegistry::DataSetRegistry(Requester requester, QObject *parent)
    : QObject(parent)
    , m_requester(std::move(requester))
{
}

QString DataSetRegistry::providerNameOf(const QString &datasetName)
{
    return lookup(std::begin(kProviders), std::end(kProviders), datasetName);
}

QString DataSetRegistry::procedureNameOf(const QString &datasetName)
{
    const QString other = lookup(std::begin(kProcedureNames), std::end(kProcedureNames), datasetName);
    // A listed name is swapped, as "spGetLogboek" becomes "spGetLogBoek"; any unlisted name comes
    // back unchanged as its own procedure name.
    return other.isEmpty() ? datasetName : other;
}

bool DataSetRegistry::growerBinding(const QString &datasetName, QString *param, QString *filterColumn)
{
    // On no match the outputs are left untouched; on a match both pointers are written, so they
    // must be valid.
    for (const GrowerBinding &b : kGrowerBindings) {
        if (datasetName.compare(QLatin1String(b.dataset), Qt::CaseInsensitive) == 0) {
            *param = QString::fromLatin1(b.param);
            *filterColumn = QString::fromLatin1(b.filterColumn);
            return true;
        }
    }
    return false;
}

ProviderDataSet *DataSetRegistry::provider(const QString &datasetName)
{
    const QString key = datasetName.toLower();
    // The cache is checked before the table, so a dataset once made is returned for every spelling
    // of its name.
    if (ProviderDataSet *existing = m_providers.value(key))
        return existing;
    const QString server = providerNameOf(datasetName);
    // Unknown names create nothing and are not cached, so each such call repeats the lookup.
    if (server.isEmpty())
        return nullptr;
    // The dataset keeps the spelling of the table of names.
    QString name;
    for (const NamePair &p : kProviders) {
        if (datasetName.compare(QLatin1String(p.dataset), Qt::CaseInsensitive) == 0)
            name = QString::fromLatin1(p.dataset);
    }
    // The registry is the parent, so it owns every dataset it creates.
    auto *dataSet = new ProviderDataSet(name, server, m_requester, this);
    // Only the supply list is set to read inserted rows back whole after an apply.
    if (name == QLatin1String("tblSupplyFilteredKweker"))
        dataSet->setRereadInserted(true);
    if (name == QLatin1String("tblUsers")) {
        dataSet->setFilter(QString::fromLatin1(kUsersStartFilter));
        dataSet->setFiltered(true);
    }
    m_providers.insert(key, dataSet);
    return dataSet;
}

StoredProcDataSet *DataSetRegistry::storedProc(const QString &datasetName)
{
    const QString key = datasetName.toLower();
    if (StoredProcDataSet *existing = m_procedures.value(key))
        return existing;
    // The blank check comes after the cache lookup; an empty or whitespace-only name gives nullptr
    // and nothing is cached.
    if (datasetName.trimmed().isEmpty())
        return nullptr;
    // The dataset keeps the name as first asked for, and procedureNameOf() supplies the server
    // procedure.
    auto *dataSet = new StoredProcDataSet(datasetName, procedureNameOf(datasetName), m_requester, this);
    m_procedures.insert(key, dataSet);
    return dataSet;
}

void DataSetRegistry::dispatchBroadcast(const QCborMap &message)
{
    const QString provider = message.value(Message::kProvider).toString();
    // Provider names are compared without case; a dataset that is not open ignores the message
    // inside mergeBroadcast().
    for (ProviderDataSet *dataSet : std::as_const(m_providers)) {
        if (dataSet->providerName().compare(provider, Qt::CaseInsensitive) == 0)
            dataSet->mergeBroadcast(message);
    }
}
