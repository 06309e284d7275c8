// The procedures that login, start-up loading and the main menu call.
#include "procedures.h"

#include "auctionserver.h"
#include "providerhub.h"
#include "storage.h"

#include <QDateTime>
#include <QStringList>

namespace {

using Kind = Procedures::Kind;
using Who = Procedures::Who;

// Joins the column names with commas, each with the prefix. Columns usrid and usrname with prefix
// "u." give "u.usrid, u.usrname".
QString columnList(const QList<ColumnDef> &columns, const QString &prefix = {})
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << prefix + c.name;
    return names.join(QStringLiteral(", "));
}

// The current local time as days since 1899-12-30, with the time of day as a fraction; it is used
// for the datetime values written in this file. For example, 1900-01-01 at 18:00 gives 2 +
// 64800000 / 86400000 = 2.75.
double nowDays()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

bool userDetails(ProcedureCall &call)
{
    qint64 userId = 0;
    // checkGrower must pass before any query runs.
    if (!call.intParam(QStringLiteral("@UserID"), &userId) || !call.checkGrower(userId))
        return false;
    // The full tblUsers definition is both the SELECT list and call.columns, so values and
    // declared types line up by position.
    call.columns = Schema::table(QStringLiteral("tblUsers"))->columns;
    return call.selectRows(QStringLiteral("SELECT %1 FROM tblUsers WHERE usrid = ?").arg(columnList(call.columns)), {userId});
}

bool updateUserLogin(ProcedureCall &call)
{
    qint64 userId = 0;
    if (!call.intParam(QStringLiteral("@UserID"), &userId))
        return false;
    // Only the user's own login, or an administrator, may be recorded. Staff rights alone are not
    // enough here, unlike in subNumbers.
    if (userId != call.rights.userId && !call.rights.administrator)
        return call.fail(QStringLiteral("a login is recorded only for the user's own session"));
    QCborMap row;
    row.insert(QStringLiteral("ulguserid"), userId);
    row.insert(QStringLiteral("ulgmoment"), nowDays());
    // Only success matters; the key of the new login row is discarded.
    return call.context.storage->insertRow(QStringLiteral("tblUserLogins"), row, &call.error).has_value();
}

bool subNumbers(ProcedureCall &call)
{
    qint64 userId = 0;
    if (!call.intParam(QStringLiteral("@UserID"), &userId))
        return false;
    // Staff may list the sub numbers of any user; others only their own.
    if (userId != call.rights.userId && !call.rights.staff)
        return call.fail(QStringLiteral("no rights on user %1").arg(userId));
    // The declared columns must match the SELECT below one for one, in order and type, because
    // Storage::select converts each value by its position.
    call.columns = Schema::parseColumns(
        "snrid auto; snruserid int; snrsubid int; usrname text(32); usrinitials text(20); usraddress text(32);"
        "usrhousenumber text(10); usrlocation text(32); usrpostcode text(10); usrtelnr text(32); usractive bool;"
        "snractive int; usrdeliveryaddress text(32); usrdeliverylocation text(32); usrdeliverypostcode text(10);"
        "usrdeliverytelnumber text(10); usrdeliverycountry text(2); snrenduserid int");
    // SUBSTR cuts the address to the 32 characters declared. The user details come from the end
    // user of each sub number, not from the owner in snruserid.
    return call.selectRows(
        QStringLiteral("SELECT s.snrid, s.snruserid, s.snrsubid, u.usrname, u.usrinitials, SUBSTR(u.usraddress, 1, 32),"
                       " u.usrhousenumber, u.usrlocation, u.usrpostcode, u.usrtelnr, u.usractive, s.snractive,"
                       " u.usrdeliveryaddress, u.usrdeliverylocation, u.usrdeliverypostcode, u.usrdeliverytelnumber,"
                       " u.usrdeliverycountry, s.snrenduserid"
                       " FROM tblSubNumbers s JOIN tblUsers u ON u.usrid = s.snrenduserid"
                       " WHERE s.snruserid = ? ORDER BY s.snrsubid"),
        {userId});
}

bool userConditions(ProcedureCall &call)
{
    qint64 userId = 0;
    if (!call.intParam(QStringLiteral("@UserID"), &userId) || !call.checkGrower(userId))
        return false;
    // The LEFT JOIN keeps a relation whose condition row is missing; its description comes back
    // null.
    call.columns = Schema::parseColumns("ucrid int; ucruserid int; ucrconditionid int; cnddescription text(70)");
    return call.selectRows(QStringLiteral("SELECT r.ucrid, r.ucruserid, r.ucrconditionid, c.cnddescription"
                                          " FROM tblUserConditionRelation r LEFT JOIN tblConditions c ON c.cndid = r.ucrconditionid"
                                          " WHERE r.ucruserid = ? ORDER BY r.ucrid"),
                           {userId});
}

bool versionInfo(ProcedureCall &call)
{
    // Only the newest row by vnfid counts; an empty table gives no rows.
    call.columns = Schema::parseColumns("vnfBuyer text(16); vnfSupplier text(16)");
    return call.selectRows(QStringLiteral("SELECT vnfBuyer, vnfSupplier FROM tblVersionInfo ORDER BY vnfid DESC LIMIT 1"), {});
}

bool downloadLocation(ProcedureCall &call)
{
    call.columns = Schema::parseColumns("Url text(150)");
    // The value is returned under the column name Url.
    return call.selectRows(QStringLiteral("SELECT vnfDownloadUrl FROM tblVersionInfo ORDER BY vnfid DESC LIMIT 1"), {});
}

// The value of a system setting, as a row and as the in/out parameter @aValue; a setting that
// does not exist keeps the value the caller sent.
bool sysSettingValue(ProcedureCall &call)
{
    QString name;
    QString value;
    // Each parameter is read with its own width limit, 50 for the name and 150 for the value.
    if (!call.textParam(QStringLiteral("@aName"), &name, 50) || !call.textParam(QStringLiteral("@aValue"), &value, 150))
        return false;
    call.columns = Schema::parseColumns("SETTINGVALUE text(150)");
    if (!call.selectRows(QStringLiteral("SELECT setvalue FROM tblSysSettings WHERE setname = ?"), {name}))
        return false;
    // The first row wins. With no row, value keeps what the caller sent, so an @aValue of "7" for
    // an unknown name comes back as "7".
    if (!call.rows.isEmpty())
        value = call.rows.first().toArray().at(0).toString();
    call.outParams.insert(QStringLiteral("@aValue"), value);
    return true;
}

bool activeConditions(ProcedureCall &call)
{
    call.columns = Schema::parseColumns("cndid int; cnddescription text(70); cndAdditionalDescription text(70)");
    return call.selectRows(QStringLiteral("SELECT cndid, cnddescription, cndAdditionalDescription FROM tblConditions"
                                          " WHERE cndConditionActive = 1 AND cndActive = 1"
                                          " AND (cndVervallen IS NULL OR cndVervallen = 0) ORDER BY cndid"),
                           {});
}

bool activeQualities(ProcedureCall &call)
{
    qint64 userId = 0;
    // The user id is optional. When it is absent or null, userId stays 0 and no grower check runs.
    // When it is present, it must be an integer and pass checkGrower.
    const QCborValue given = call.param(QStringLiteral("@UserID"));
    if (!given.isUndefined() && !given.isNull() && (!call.intParam(QStringLiteral("@UserID"), &userId) || !call.checkGrower(userId)))
        return false;
    call.columns = Schema::table(QStringLiteral("tblConditions"))->columns;
    // The list is built before UserCondition is appended, so it names only table columns; the
    // subquery supplies the last value.
    const QString columns = columnList(call.columns, QStringLiteral("c."));
    call.columns += Schema::parseColumns("UserCondition int");
    // UserCondition counts the relations between each condition and the user, so it is 0 when none
    // exist.
    return call.selectRows(QStringLiteral("SELECT %1, (SELECT COUNT(*) FROM tblUserConditionRelation r"
                                          " WHERE r.ucrconditionid = c.cndid AND r.ucruserid = ?) AS UserCondition"
                                          " FROM tblConditions c WHERE c.cndQualityActive = 1 AND c.cndActive = 1"
                                          " ORDER BY c.cndid").arg(columns),
                           {userId});
}

// The catalogue: lots sent to the auction, with their descriptions.
bool standardCatalog(ProcedureCall &call)
{
    // The declared columns must follow the VWSUPPLY SELECT list in order; PARTIJ carries splid and
    // KWEKER carries Kweker2.
    call.columns = Schema::parseColumns(
        "PARTIJ auto; CULTIVAR text(50); GROEP text(20); GEWAS text(22); KLASSE text(70); FUST text(20);"
        "KWALITEIT text(64); OPMERKING text(80); AANTAL int; INH int; RESTKRAT int; TOTAAL int; PRIJS float;"
        "KWEKER text(64); VERKOOPDATUM datetime; LOCATIE text(32); MAAT text(20); SPLAUCTION bool;"
        "SPLSALEPRICE float; splIsSelect bool");
    return call.selectRows(QStringLiteral(
        "SELECT splid, cultivarname, divisionname, sexname, conditionname, emballagename, splquality, splremark,"
        " splboxes, splboxcontent, splRest, spltotalamount, spltransactionprice, Kweker2, splselldate, locationname,"
        " sizename, splauction, splsaleprice, splIsSelect FROM VWSUPPLY WHERE splsendtokelvo = 1 ORDER BY splid"), {});
}

bool supplyIdNoHall(ProcedureCall &call)
{
    call.columns = Schema::parseColumns("splID auto; usrName text(64); usrLoginName text(32)");
    // Only lots sent on whose hall location is null or empty are listed. The LEFT JOIN keeps lots
    // whose producer is missing, with null names.
    return call.selectRows(QStringLiteral("SELECT s.splid, u.usrname, u.usrloginname FROM tblSupply s"
                                          " LEFT JOIN tblUsers u ON u.usrid = s.splproducerid"
                                          " WHERE s.splsendtokelvo = 1 AND (s.splhalllocation IS NULL OR s.splhalllocation = '')"
                                          " ORDER BY s.splid"),
                           {});
}

// A log book entry, written for a grower the session may use and always in the name of the
// session's own user.
bool insertLog(ProcedureCall &call)
{
    qint64 type = 0, action = 0, lot = 0, user = 0, changedBy = 0;
    QString text;
    if (!call.intParam(QStringLiteral("@logtype"), &type) || !call.intParam(QStringLiteral("@logactie"), &action)
        || !call.intParam(QStringLiteral("@logpartij"), &lot) || !call.intParam(QStringLiteral("@loguserid"), &user)
        || !call.intParam(QStringLiteral("@logusermutid"), &changedBy) || !call.textParam(QStringLiteral("@logomschrijving"), &text, 250)
        || !call.checkGrower(user))
        return false;
    // The writer must be the session's own user, even for an administrator. The grower in
    // @loguserid is checked separately by checkGrower above.
    if (changedBy != call.rights.userId)
        return call.fail(QStringLiteral("a log entry is written in the name of the session's user"));
    // A lot that does not exist gives an empty result, not a failure, and the entry is then
    // written without logselldate.
    const auto selldate = call.context.storage->select(QStringLiteral("SELECT splselldate FROM tblSupply WHERE splid = ?"), {lot},
                                                       {ColumnDef{QStringLiteral("d"), ColumnType::DateTime, 0}}, &call.error);
    if (!selldate)
        return false;
    QCborMap row;
    row.insert(QStringLiteral("logtype"), type);
    row.insert(QStringLiteral("logactie"), action);
    row.insert(QStringLiteral("logpartij"), lot);
    row.insert(QStringLiteral("loguserid"), user);
    row.insert(QStringLiteral("logusermutid"), changedBy);
    row.insert(QStringLiteral("logomschrijving"), text);
    row.insert(QStringLiteral("logdatum"), nowDays());
    if (!selldate->isEmpty())
        row.insert(QStringLiteral("logselldate"), selldate->first().toArray().at(0));
    // insertRow checks every key and value against the tblLog definition before anything is
    // written.
    return call.context.storage->insertRow(QStringLiteral("tblLog"), row, &call.error).has_value();
}

} // namespace

// Registers each procedure under the name clients call, with whether it reads or writes and who
// may call it. Only spSupplyIdNoHall is limited to staff; the others are open to any user, so
// their per-user checks live inside the functions.
void Procedures::registerStartupProcedures(RequestRouter &router)
{
    add(router, QStringLiteral("spGetUserDetails"), Kind::Reads, Who::AnyUser, userDetails);
    add(router, QStringLiteral("spUpdateUserLogin"), Kind::Writes, Who::AnyUser, updateUserLogin);
    add(router, QStringLiteral("SpOverviewSubNrsByUserID"), Kind::Reads, Who::AnyUser, subNumbers);
    add(router, QStringLiteral("SpOverviewUserConditionRelation"), Kind::Reads, Who::AnyUser, userConditions);
    add(router, QStringLiteral("spGetVersionInfo"), Kind::Reads, Who::AnyUser, versionInfo);
    add(router, QStringLiteral("spGetProducerDownloadLocation"), Kind::Reads, Who::AnyUser, downloadLocation);
    add(router, QStringLiteral("spGetSysSettingValue"), Kind::Reads, Who::AnyUser, sysSettingValue);
    add(router, QStringLiteral("SpOverviewActiveConditions"), Kind::Reads, Who::AnyUser, activeConditions);
    add(router, QStringLiteral("SpOverviewActiveQualities"), Kind::Reads, Who::AnyUser, activeQualities);
    add(router, QStringLiteral("SpOverviewStandardCatalog"), Kind::Reads, Who::AnyUser, standardCatalog);
    add(router, QStringLiteral("spSupplyIdNoHall"), Kind::Reads, Who::Staff, supplyIdNoHall);
    add(router, QStringLiteral("spInsertLog"), Kind::Writes, Who::AnyUser, insertLog);
}
