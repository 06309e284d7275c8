/*
 * Declares the database schema as compact text: tables with their columns, key and since number,
 * the master-data table names, and the SQL of the views that providers read. Each table's column
 * text is parsed into ColumnDef lists on the first call to Schema::tables. Views are kept as SQL
 * text with an optional since number. Lookups by table and column name ignore case and return
 * pointers into static lists, which stay valid for the program's life.
 */
#include "schema.h"

#include <QRegularExpression>

namespace {

// Compact declarations: "name type" pairs separated by ";", types auto, int, float, bool,
// datetime, text(n), memo, blob. The first column is the key unless a table names another.
struct TableSpec
{
    // The table name as Schema::table matches it, without regard to case.
    const char *name;
    // The column declarations in the compact form above, parsed by Schema::parseColumns.
    const char *columns;
    // nullptr makes the first declared column the key; no entry in kTables sets this.
    const char *key = nullptr;
    // Copied unchanged into TableDef; only tblUserLogins uses 2.
    int since = 1;
};

// The order here is the order of Schema::tables(). Every declaration must parse, since parseColumn
// asserts on malformed text, and none may be empty, because buildTables takes the first column as
// the key.
const TableSpec kTables[] = {
    {"tblUsers",
     "usrid auto; usrEdi int; usrloginname text(32); usrname text(32); usrinitials text(20);"
     "usraddress text(64); usrhousenumber text(10); usrlocation text(32); usrpostcode text(10);"
     "usrcountry text(2); usrbtw text(32); usrtelnr text(32); usrfax text(32); usremail text(100);"
     "usrthrustworthid int; usrsaleprice bool; usractive bool; usrdaytotal int; usrdaylimit int;"
     "usrdeliveryaddress text(32); usrdeliverylocation text(32); usrdeliverypostcode text(10);"
     "usrdeliverytelnumber text(10); usrdeliverycountry text(2); usrorganisationaddress text(32);"
     "usrorganisationlocation text(32); usrshowbidpercentage bool; usrshowaveragebidprice bool;"
     "usrbuyernumbervisible bool; usrcanaccept bool; usrstatus int; usrmultilogin bool;"
     "usraccounttype int; usrLevel int; usrIncasso bool; usrBankAccountNr text(12);"
     "usrBankUserName text(40); usrBankCity text(30); usrExportDeclaration bool;"
     "usrAgriDeclaration bool; usrElecPost text(40); usrBackOffice int; usrBKD text(32);"
     "usrNAKT text(32); usrVervoerderID int; usrPayWeekly bool; usrPolisNr text(30);"
     "usrAbonnement int; usrActiveFrom datetime; usrActiveUntil datetime; usrCompanyname text(50);"
     "usrInbetween text(10); usrNewAcounttype int; usrOtherDeliveryPlace bool;"
     "usrOverviewEmail bool; usrOverviewFax bool; usrKelvoBemiddeling bool; usrKelvoVeiling bool;"
     "usrDravikVeiling bool; usrGSM text(32); usrOvereenkomst bool; usrSendCatalogus bool;"
     "usrVervallen bool; usrTransactionNotify bool; usrBlindVeilen bool; usrIntermediair bool"},
    // Login data kept apart from the user record, so no user row ever carries a password hash.
    {"tblUserAuth", "auausrid int; auahash text(255); auausertype int"},
    {"tblSessions",
     "sesid auto; sesuserid int; sesaddress text(64); sesapp text(100); sesappversion text(32);"
     "sesstart datetime"},
    {"tblSysSettings", "setname text(50); setvalue text(150); setvisueel int"},
    {"tblSex", "sexid auto; sexdescription text(20); sexudb int; sexBackOffice int; sexactive bool; sexVervallen bool"},
    {"tblDivision", "dvsid auto; dvsdescription text(20); dvsudb int; dvsBackOffice int; dvsActive bool; dvsVervallen bool"},
    {"tblCultivars",
     "cltid auto; cltdescription text(50); cltudb int; cltudboriginal int; cltsexudb int;"
     "cltdivisionudb int; cltBackOffice int; cltActive bool; cltVervallen bool;"
     "cltTransactionKind int; cltKwekersRechtHouderID int; cltPhotoFile text(100)"},
    {"tblSize", "szeid auto; szedescription text(20); szeudb int; szeBackOffice int; szeActive bool"},
    {"tblCultivarSizes", "cszid auto; cszcultivarid int; cszsizeid int"},
    {"tblEmballage", "embid auto; embdescription text(20); embshort text(5); embudb int; embBackOffice int; embactive bool"},
    {"tblUnits", "untid auto; untdescription text(20); untshort text(5); untudb int; untBackOffice int; untActive bool"},
    {"tblCountry", "ctyid text(2); ctydescription text(20); ctyudb text(2); ctyBackOffice int; ctyActive bool"},
    {"tblConditions",
     "cndid auto; cnddescription text(70); cndudb int; cndBackOffice int; cndConditionActive bool;"
     "cndQualityActive bool; cndActive bool; cndAdditionalDescription text(70); cndVervallen bool"},
    {"tblBaskets", "bskid auto; bskname text(32); bskactive bool"},
    {"tblBasketConditions", "bkcid auto; bkcbasketid int; bkcconditionid int; bkcactive bool"},
    {"tblUserConditionRelation", "ucrid auto; ucruserid int; ucrconditionid int"},
    {"tblLocations",
     "locid auto; locdescription text(32); locaddress text(32); loclocation text(32);"
     "loctelnumber text(10); locemail text(32); locproducerid int; locminamount int;"
     "locbackoffice int; locstandaardveiling bool; locstandaardgroothandel bool"},
    {"tblSaleDates", "sldid auto; slddate datetime; sldmessage text(255); sldactive bool"},
    {"tblNewsletter", "nwlid auto; nwlmessage memo; nwlactive bool; nwldayofcreation datetime"},
    {"tblFustRelations", "usfid auto; usfuserid int; usffustid int; usfdefault bool"},
    {"tblSubNumbers", "snrid auto; snruserid int; snrsubid int; snractive int; snrenduserid int"},
    {"tblTransporters", "trpID auto; trpName text(64); trpPriority int; trpActive bool"},
    {"tblMinimumPrices", "mnpid auto; mnpsex int; mnpsize int; mnpprice float"},
    {"tblVersionInfo", "vnfid auto; vnfBuyer text(16); vnfSupplier text(16); vnfDownloadUrl text(150)"},
    {"tblSupply",
     "splid auto; splglobalid text(32); splproducerid int; splboxes int; splboxcontent int;"
     "spltotalamount int; splboxesoriginal int; splcondition text(32); splcultivar text(32);"
     "splunit text(32); splemballage text(32); splsex text(32); spldivision text(32);"
     "splsize text(32); splquality text(64); splstatus int; spltransactionprice float;"
     "spllocationid int; splselldate datetime; spldeliverdate datetime; spldatelogistics datetime;"
     "splhall int; splhalllocation text(32); splcatalognumber int; splauction bool;"
     "splremark text(50); splsaleprice float; splsendtokelvo bool; splstartdate datetime;"
     "splminamount int; splexpect bool; splBackOffice int; splOriginCountry text(2);"
     "splcertificaatnr text(32); sploogstjaar int; splLogistiekAantal int; splPhoto blob;"
     "splRest int; splbookedby int; splchangedby int; splBlind bool; splIsSelect bool;"
     "splIsConfirmed bool"},
    {"tblSupplyHistory",
     "SupplyHistoryId auto; shsupplyid int; shproducerid int; shboxes int; shboxcontent int;"
     "shrest int; shcultivarid int; shdate datetime"},
    {"tblSupplyPhotos", "pftID auto; pftSupplyID int; pftImage1 blob; pftImage2 blob; pftImage3 blob"},
    {"tblBids",
     "bidid auto; bidsupplyid int; bidproducerid int; biduserid int; bidamount int; bidprice float;"
     "bidifif bool; bidminamount int; bidactive int; biddeliveryaddress text(32);"
     "biddeliverypostcode text(32); biddeliverycity text(32); biddeliverytelnumber text(32);"
     "bidprefered bool; bidsendtokelvo bool; bidreason text(80); bidcommissionair int;"
     "bidififGroup int; bidNotify bool; bidDateTime datetime; bidRest int"},
    {"tblTransactions",
     "traid auto; trasupplyid int; trabidid int; trabuyerid int; traamount int; traprice float;"
     "trafromhome bool; trastatus int; traBackOffice int; traDate datetime; traPrintID int;"
     "traCorrectionVG bool; traPrintDateTime datetime; traFax bool; traRestAmount int; traBooked bool"},
    {"tblSupplyRequest",
     "srqid auto; srquserid int; srqcondition text(32); srqcultivar text(32); srqunit text(32);"
     "srqemballage text(32); srqsex text(32); srqdivision text(32); srqsize text(32);"
     "srqstatus int; srqrequestdate datetime; srqquality text(50); srqLastDeliveryDate datetime;"
     "srqPrice float; srqLocation text(128); srqFusten int; srqInhoud int;"
     "srqPriceSupplier float; srqLotnumber int; srqSupplierID int"},
    {"tblLog",
     "logid auto; logtype int; logactie int; logpartij int; loguserid int; logusermutid int;"
     "logomschrijving text(250); logdatum datetime; logselldate datetime"},
    {"tblUserLogins", "ulgid auto; ulguserid int; ulgmoment datetime", nullptr, 2},
};

// Schema::isMasterData checks names against this list without regard to case. tblUsers and the
// supply, bid and transaction tables are not in it.
const char *const kMasterData[] = {
    "tblSex", "tblDivision", "tblCultivars", "tblSize", "tblCultivarSizes", "tblEmballage",
    "tblUnits", "tblCountry", "tblConditions", "tblBaskets", "tblBasketConditions",
    "tblUserConditionRelation", "tblLocations", "tblSaleDates", "tblNewsletter",
    "tblFustRelations", "tblSubNumbers", "tblTransporters", "tblMinimumPrices", "tblVersionInfo",
};

// Parses one "name type" or "name text(n)" declaration; the name and type must be word characters,
// and a mismatch fails Q_ASSERT_X in debug builds. Example: " usrname text(32)" gives {usrname,
// Text, 32}, and "usrEdi int" gives {usrEdi, Integer, 0}.
ColumnDef parseColumn(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\w+)\\s+(\\w+)(?:\\((\\d+)\\))?\\s*$"));
    const auto m = re.match(text);
    Q_ASSERT_X(m.hasMatch(), "Schema", "malformed column declaration");
    const QString type = m.captured(2);
    // Integer with width 0 is the default. "int" and any type word not tested below end here.
    ColumnDef column{m.captured(1), ColumnType::Integer, 0};
    if (type == QLatin1String("auto"))
        column.type = ColumnType::AutoIncrement;
    else if (type == QLatin1String("float"))
        column.type = ColumnType::Float;
    else if (type == QLatin1String("bool"))
        column.type = ColumnType::Boolean;
    else if (type == QLatin1String("datetime"))
        column.type = ColumnType::DateTime;
    else if (type == QLatin1String("text"))
        column = {m.captured(1), ColumnType::Text, m.captured(3).toInt()};
    else if (type == QLatin1String("memo"))
        column.type = ColumnType::Memo;
    else if (type == QLatin1String("blob"))
        column.type = ColumnType::Blob;
    return column;
}

QList<TableDef> buildTables()
{
    QList<TableDef> tables;
    for (const TableSpec &spec : kTables) {
        TableDef table{QString::fromLatin1(spec.name), {}, Schema::parseColumns(spec.columns), spec.since};
        // With no key given, the first column becomes the key, so tblUserAuth is keyed by auausrid
        // and tblCountry by its text column ctyid. The key starts empty in the initializer and is
        // set here.
        table.key = spec.key ? QString::fromLatin1(spec.key) : table.columns.first().name;
        tables.append(table);
    }
    return tables;
}

// Descriptions are joined through the codes a lot keeps as decimal text: cultivar, class,
// packaging and size by id, crop kind and group by their udb numbers.
const char *const kSupplyView =
    "SELECT s.*, LENGTH(s.splPhoto) AS FotoGrootte, u.usrname AS Kweker,"
    " u.usrthrustworthid AS Betrouwbaarheid, cnd.cnddescription AS conditionname,"
    " clt.cltdescription AS cultivarname, sx.sexdescription AS sexname,"
    " loc.locdescription AS locationname, dvs.dvsdescription AS divisionname,"
    " sze.szedescription AS sizename, unt.untdescription AS unitname,"
    " emb.embdescription AS emballagename, u.usrname AS Kweker2,"
    " (SELECT COUNT(*) FROM tblBids b WHERE b.bidsupplyid = s.splid) AS TotalBids"
    " FROM tblSupply s"
    " LEFT JOIN tblUsers u ON u.usrid = s.splproducerid"
    " LEFT JOIN tblConditions cnd ON CAST(cnd.cndid AS TEXT) = s.splcondition"
    " LEFT JOIN tblCultivars clt ON CAST(clt.cltid AS TEXT) = s.splcultivar"
    " LEFT JOIN tblSex sx ON CAST(sx.sexudb AS TEXT) = s.splsex"
    " LEFT JOIN tblLocations loc ON loc.locid = s.spllocationid"
    " LEFT JOIN tblDivision dvs ON CAST(dvs.dvsudb AS TEXT) = s.spldivision"
    " LEFT JOIN tblSize sze ON CAST(sze.szeid AS TEXT) = s.splsize"
    " LEFT JOIN tblUnits unt ON CAST(unt.untid AS TEXT) = s.splunit"
    " LEFT JOIN tblEmballage emb ON CAST(emb.embid AS TEXT) = s.splemballage";

// A transaction with the grower of its lot and the lot's location description.
const char *const kTransactionView =
    "SELECT t.*, s.splproducerid AS producerid, loc.locdescription AS LOCATION"
    " FROM tblTransactions t"
    " LEFT JOIN tblSupply s ON s.splid = t.trasupplyid"
    " LEFT JOIN tblLocations loc ON loc.locid = s.spllocationid";

// Adds the emballage description as fustname after the relation's own columns, matching the extra
// column the box relations provider declares. Unlike the supply joins, this one compares integer
// ids directly.
const char *const kFustRelationView =
    "SELECT f.*, emb.embdescription AS fustname FROM tblFustRelations f"
    " LEFT JOIN tblEmballage emb ON emb.embid = f.usffustid";

// Adds four descriptions in the order that the supply-request provider declares its extra columns,
// joined through the request's text codes as the supply view does. Because the joins are LEFT
// JOINs, an unknown code leaves its description NULL instead of dropping the row.
const char *const kSupplyRequestView =
    "SELECT r.*, clt.cltdescription AS cltdescription, sx.sexdescription AS sexdescription,"
    " sze.szedescription AS szedescription, cnd.cnddescription AS cndDescription"
    " FROM tblSupplyRequest r"
    " LEFT JOIN tblCultivars clt ON CAST(clt.cltid AS TEXT) = r.srqcultivar"
    " LEFT JOIN tblSex sx ON CAST(sx.sexudb AS TEXT) = r.srqsex"
    " LEFT JOIN tblSize sze ON CAST(sze.szeid AS TEXT) = r.srqsize"
    " LEFT JOIN tblConditions cnd ON CAST(cnd.cndid AS TEXT) = r.srqcondition";

} // namespace

// Empty parts between semicolons are skipped, so a trailing ";" is allowed.
QList<ColumnDef> Schema::parseColumns(const char *declaration)
{
    QList<ColumnDef> columns;
    for (const QString &part : QString::fromLatin1(declaration).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        columns.append(parseColumn(part));
    return columns;
}

// The inverse of the type words that parseColumn reads, except that Text comes back without its
// width. The final return is reached only for a value outside the enum.
QString Schema::typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::AutoIncrement: return QStringLiteral("auto");
    case ColumnType::Integer: return QStringLiteral("int");
    case ColumnType::Float: return QStringLiteral("float");
    case ColumnType::Boolean: return QStringLiteral("bool");
    case ColumnType::DateTime: return QStringLiteral("datetime");
    case ColumnType::Text: return QStringLiteral("text");
    case ColumnType::Memo: return QStringLiteral("memo");
    case ColumnType::Blob: return QStringLiteral("blob");
    }
    return QString();
}

// Case-insensitive, and the first match wins. nullptr for an unknown name is what lets fetchText
// refuse unknown field names.
const ColumnDef *TableDef::column(const QString &name) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const QList<TableDef> &Schema::tables()
{
    // Parsed once, on the first call; the pointers that table() and column() return point into
    // this list.
    static const QList<TableDef> tables = buildTables();
    return tables;
}

const QList<ViewDef> &Schema::views()
{
    // Each view has its name, its SQL text and, where given, since number 2. VWSUPPLY leaves that
    // number at ViewDef's default.
    static const QList<ViewDef> views{
        {QStringLiteral("VWSUPPLY"), QString::fromLatin1(kSupplyView)},
        {QStringLiteral("VWTRANSACTIONS"), QString::fromLatin1(kTransactionView), 2},
        {QStringLiteral("VWFUSTRELATIONS"), QString::fromLatin1(kFustRelationView), 2},
        {QStringLiteral("VWSUPPLYREQUEST"), QString::fromLatin1(kSupplyRequestView), 2},
    };
    return views;
}

// Linear scan without regard to case, so "TBLSUPPLY" finds tblSupply. It returns nullptr for an
// unknown name. columnsOf and ProviderDef::key() use the result directly, so every provider table
// must appear in kTables.
const TableDef *Schema::table(const QString &name)
{
    for (const TableDef &t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Case-insensitive membership in kMasterData; any other name, tblUsers included, gives false.
bool Schema::isMasterData(const QString &table)
{
    for (const char *name : kMasterData) {
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
