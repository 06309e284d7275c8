/*
 * Builds the fixed list of providers once and serves lookups into it. masterData makes a provider
 * that reads a whole table with no parameter, filter or grower column. growerBound makes one that
 * reads a view or table and uses one column as parameter, filter and grower column. build adjusts
 * a few of these afterwards. Providers::all keeps the result in a function-local static, so the
 * pointers that find and the route lambdas hand out stay valid.
 */
#include "providers.h"

namespace {

// The description columns the views add to their table's columns.
const char *const kSupplyExtra =
    "FotoGrootte int; Kweker text(32); Betrouwbaarheid int; conditionname text(70);"
    "cultivarname text(50); sexname text(20); locationname text(32); divisionname text(20);"
    "sizename text(20); unitname text(20); emballagename text(20); Kweker2 text(64); TotalBids int";

// A provider's row is the table's columns in schema order followed by the extra declared columns.
// This matches views that select the table's columns first and then add their own. The table must
// exist in the schema, because the looked-up definition is used without a null check.
QList<ColumnDef> columnsOf(const char *table, const char *extra = nullptr)
{
    QList<ColumnDef> columns = Schema::table(QString::fromLatin1(table))->columns;
    if (extra)
        columns += Schema::parseColumns(extra);
    return columns;
}

ProviderDef masterData(const char *name, const char *table, ApplyRight apply)
{
    ProviderDef p;
    // Every name gets the "dmKelvo." prefix the client uses; lookups ignore case.
    p.name = QStringLiteral("dmKelvo.") + QString::fromLatin1(name);
    p.source = p.table = QString::fromLatin1(table);
    p.columns = columnsOf(table);
    p.apply = apply;
    return p;
}

ProviderDef growerBound(const char *name, const char *source, const char *table, const char *extra,
                        const char *param, const char *column, const char *filterName, ApplyRight apply)
{
    ProviderDef p;
    p.name = QStringLiteral("dmKelvo.") + QString::fromLatin1(name);
    p.source = QString::fromLatin1(source);
    p.table = QString::fromLatin1(table);
    p.columns = columnsOf(table, extra);
    p.paramName = QString::fromLatin1(param);
    // One column is the parameter, filter and grower column at once; only the client-facing
    // filterName may differ from it.
    p.paramColumn = p.filterColumn = p.growerColumn = QString::fromLatin1(column);
    p.filterName = QString::fromLatin1(filterName);
    p.apply = apply;
    return p;
}

QList<ProviderDef> build()
{
    QList<ProviderDef> list;
    list << growerBound("apSupplyFilteredKweker", "VWSUPPLY", "tblSupply", kSupplyExtra, "producerid",
                        "splproducerid", "splproducerid", ApplyRight::Growers);
    list << growerBound("apBidsFilteredKweker", "tblBids", "tblBids", nullptr, "producerid", "bidproducerid",
                        "bidproducerid", ApplyRight::Growers);
    // The rows come from a view that adds producerid from the lot, and the "userid" parameter
    // selects on that producerid. Because the provider is not registered, openProvider stores no
    // registration for it.
    ProviderDef transactions = growerBound("apTransactionsFilteredKweker", "VWTRANSACTIONS", "tblTransactions",
                                           "producerid int; LOCATION text(32)", "userid", "producerid",
                                           "producerid", ApplyRight::None);
    transactions.registered = false;
    list << transactions;
    // The client filters box relations by "fusProducerID"; the rows call that grower usfuserid.
    list << growerBound("apUserFustRelationsFiltered", "VWFUSTRELATIONS", "tblFustRelations", "fustname text(50)",
                        "producerid", "usfuserid", "fusProducerID", ApplyRight::Growers);
    // A buyer's requests: every grower may read them and answer with his own supplier id.
    ProviderDef requests = growerBound("apSupplyRequestUser", "VWSUPPLYREQUEST", "tblSupplyRequest",
                                       "cltdescription text(50); sexdescription text(20); szedescription text(20);"
                                       "cndDescription text(70)",
                                       "userid", "srquserid", "srquserid", ApplyRight::Growers);
    // With growerColumn cleared, openProvider lets every session read requests, while the
    // parameter still selects on srquserid. writeGrowerColumn moves the apply rights check to
    // srqSupplierID.
    requests.growerColumn.clear();
    requests.writeGrowerColumn = QStringLiteral("srqSupplierID");
    list << requests;
    // Users: staff see everyone, others themselves and the growers they represent.
    ProviderDef users = masterData("apUsers", "tblUsers", ApplyRight::Administrator);
    // usrid acts as the grower column, so openProvider limits non-staff reads of users to the ids
    // in rights->growers.
    users.growerColumn = QStringLiteral("usrid");
    list << users;
    list << masterData("apLocations", "tblLocations", ApplyRight::Administrator);
    list << masterData("apSaleDates", "tblSaleDates", ApplyRight::Administrator);
    list << masterData("apNewsletter", "tblNewsletter", ApplyRight::Administrator);
    list << masterData("apCultivars", "tblCultivars", ApplyRight::None);
    list << masterData("apSex", "tblSex", ApplyRight::None);
    list << masterData("apDivision", "tblDivision", ApplyRight::None);
    list << masterData("apSize", "tblSize", ApplyRight::None);
    list << masterData("apUnits", "tblUnits", ApplyRight::None);
    list << masterData("apEmballage", "tblEmballage", ApplyRight::Administrator);
    list << masterData("apCountry", "tblCountry", ApplyRight::Administrator);
    return list;
}

} // namespace

// Linear scan without regard to case; the first match wins.
int ProviderDef::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const QList<ProviderDef> &Providers::all()
{
    // Built on the first call. C++ makes the initialisation of a local static thread-safe.
    static const QList<ProviderDef> list = build();
    return list;
}

const ProviderDef *Providers::find(const QString &name)
{
    for (const ProviderDef &p : all()) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}
