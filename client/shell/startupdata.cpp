/*
 * Loads, after login, the master tables and the grower's data through the session's named datasets
 * and stored procedures, reporting each step as a position out of a fixed total. The helpers turn
 * a failed open into a std::runtime_error that carries the dataset name and the request error, so
 * LoadStartupData stops at the first step that does not catch its own failure. The lookups below
 * read lists that this loading opened: tblUsers, tblSaleDates and the qualities procedure. Only
 * the qualities procedure is opened by its lookup when it is closed.
 */
#include "startupdata.h"

#include "locallog.h"
#include "progresswindow.h"
#include "providerdataset.h"
#include "storedprocdataset.h"
#include "tdmkelvoclient.h"
#include "tuser.h"
#include "warningdialog.h"

#include <QDir>

#include <stdexcept>

namespace {

// Thirteen announced steps plus the closing report at position 14.
constexpr int kStartupSteps = 14;

void throwIfFailed(bool ok, const QString &name, const QString &error)
{
    if (!ok)
        throw std::runtime_error((name + QStringLiteral(" : ") + error).toStdString());
}

ProviderDataSet *provider(TdmKelvoClient *session, const QString &name)
{
    ProviderDataSet *dataSet = session->Provider(name);
    if (!dataSet)
        throw std::runtime_error((QStringLiteral("no dataset ") + name).toStdString());
    return dataSet;
}

// Opens a shared list; one already open stays as it is.
void openShared(TdmKelvoClient *session, const QString &name)
{
    ProviderDataSet *dataSet = provider(session, name);
    if (!dataSet->isActive())
        throwIfFailed(dataSet->Open(), name, dataSet->requestError());
}

void openForGrower(TdmKelvoClient *session, const QString &name, int grower)
{
    ProviderDataSet *dataSet = provider(session, name);
    // Grower-filtered lists go through OpenForGrower on every call, whether or not they are
    // already open.
    throwIfFailed(session->OpenForGrower(dataSet, grower), name, dataSet->requestError());
}

void reopen(StoredProcDataSet *dataSet)
{
    // Closed first, so each call opens it anew with whatever parameters it holds.
    dataSet->Close();
    throwIfFailed(dataSet->Open(), dataSet->name(), dataSet->requestError());
}

} // namespace

void LoadEdiTables(TdmKelvoClient *session, const QString &folder)
{
    // Reported as position 0 of 11, before the table loop reports with its own total of 8.
    ShowProgress(11, 0, QStringLiteral("APPLICATIE WORDT OPGESTART..."));
    QDir().mkpath(folder);
    static const char *const tables[][2] = {
        {"tblCountry", "COUNTRY"}, {"tblCultivars", "CULTIVAR"}, {"tblDivision", "DIVISION"},
        {"tblEmballage", "EMBALLAGE"}, {"tblSex", "GEWAS"}, {"tblSize", "MAAT"}, {"tblUnits", "UNIT"},
    };
    // The seven tables take positions 2 to 8 of 8.
    int position = 2;
    for (const auto &table : tables) {
        ShowProgress(8, position++, QStringLiteral("INLADEN EDI BESTANDEN - ") + QLatin1String(table[1]));
        // A table that fails is left closed; the next one follows.
        if (ProviderDataSet *dataSet = session->Provider(QLatin1String(table[0]))) {
            dataSet->Close();
            dataSet->Open();
        }
    }
}

int LoadStartupData(TdmKelvoClient *session, const TUser &user, const ProgressReporter &progress)
{
    // An empty reporter falls back to ShowProgress, so callers may pass {}.
    const ProgressReporter show = progress ? progress : ProgressReporter(ShowProgress);
    const int grower = user.CurrentProducerId;
    int step = 0;
    // Each step first calls the keep-alive timer handler, then reports the next position, counting
    // from 1.
    auto announce = [session, &step, &show](const QString &caption) {
        session->tmrCheckaliveTimer();   // the keep-alive message
        show(kStartupSteps, ++step, caption);
    };
    announce(QStringLiteral("INLADEN AANVOER"));
    openForGrower(session, QStringLiteral("tblSupplyFilteredKweker"), grower);
    announce(QStringLiteral("INLADEN FUSTEN"));
    openForGrower(session, QStringLiteral("tblFustRelationsFiltered"), grower);
    // Read after the open succeeded, so it counts the grower's filtered rows; this count is the
    // return value.
    const int boxRelations = provider(session, QStringLiteral("tblFustRelationsFiltered"))->recordCount();
    announce(QStringLiteral("INLADEN LOCATIES"));
    openShared(session, QStringLiteral("tblLocations"));
    announce(QStringLiteral("INLADEN NIEUWSBRIEF"));
    openShared(session, QStringLiteral("tblNewsletter"));
    announce(QStringLiteral("INLADEN VERKOOPDAGEN"));
    openShared(session, QStringLiteral("tblSaleDates"));
    announce(QStringLiteral("INLADEN GEBRUIKERS"));
    openShared(session, QStringLiteral("tblUsers"));
    announce(QStringLiteral("INLADEN BIEDINGEN"));
    openForGrower(session, QStringLiteral("tblBidsFilteredKweker"), grower);
    announce(QStringLiteral("INLADEN TRANSACTIES"));
    // Only this step may fail without stopping the load: any std::exception from it is swallowed.
    try {
        openForGrower(session, QStringLiteral("tblTransactionsFilteredKweker"), grower);
    } catch (const std::exception &) {
        // The transactions are not needed to work; the list stays empty.
    }
    announce(QStringLiteral("INLADEN KLASSEN"));
    reopen(session->StoredProc(QStringLiteral("SpOverviewActiveConditions")));
    announce(QStringLiteral("INLADEN CONDITITIES"));
    // With the @UserID it was last given (the quality selection sets it).
    reopen(session->StoredProc(QStringLiteral("SpOverviewActiveQualities")));
    announce(QStringLiteral("INLADEN CATALOOG"));
    session->StoredProc(QStringLiteral("SpOverviewStandardCatalog"))->Close();
    announce(QStringLiteral("CULTIVAR SELECTIE VOORBEREIDEN"));
    // The cultivar selection dialog takes the rows over when its module is present.
    announce(QStringLiteral("INLADEN EINDGEBRUIKERS"));
    // Sub-numbers are loaded only for levels 2 and 4, and a failed open shows a warning instead of
    // throwing.
    if (user.Level == 2 || user.Level == 4) {
        StoredProcDataSet *subNrs = session->StoredProc(QStringLiteral("SpOverviewSubNrsByUserID"));
        subNrs->setParam(QStringLiteral("@UserID"), grower);
        subNrs->disableControls();
        subNrs->Close();
        const bool opened = subNrs->Open();
        subNrs->enableControls();
        if (!opened)
            ShowWarning(subNrs->requestError());
    }
    show(kStartupSteps, kStartupSteps, QString());
    return boxRelations;
}

bool LoadUserValues(TdmKelvoClient *session, TUser &user, bool firstLoad)
{
    try {
        ProviderDataSet *users = provider(session, QStringLiteral("tblUsers"));
        // A closed user list or a missing row gives false without touching the profile.
        if (!users->isActive() || !users->locate(QStringLiteral("usrID"), user.CurrentProducerId))
            return false;
        auto text = [users](const char *name) { return users->field(QLatin1String(name)).asString(); };
        user.Name = text("usrName");
        user.Initials = text("usrInitials");
        // Built as the address, a space, the house number, a comma and a space, and then the
        // location.
        user.AddressLine = text("usrAddress") + QLatin1Char(' ') + text("usrhouseNumber") + QStringLiteral(", ") + text("usrlocation");
        user.Email = text("usrEmail");
        user.Location = text("usrlocation");
        user.Phone = text("usrTelNr");
        user.CanAccept = users->field(QStringLiteral("usrCanAccept")).asBoolean();
        user.ShowAverageBidPrice = users->field(QStringLiteral("usrshowaveragebidprice")).asBoolean();
        user.DeliveryAddress = text("usrDeliveryAddress");
        user.DeliveryLocation = text("usrDeliveryLocation");
        user.DeliveryPostcode = text("usrDeliveryPostCode");
        user.DeliveryPhone = text("usrDeliveryTelNumber");
        user.AccountType = users->field(QStringLiteral("usrNewAcounttype")).asInteger();
        user.Level = users->field(QStringLiteral("usrLevel")).asInteger();
        // LoginAccountType follows AccountType only on the first load, so a later reload keeps the
        // account type of the login.
        if (firstLoad)
            user.LoginAccountType = user.AccountType;
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("LoadUserValues : ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
    // This runs outside the try, so the details lookup cannot make the result false. BlindAuction
    // keeps its previous value when the procedure fails to open or returns no row.
    StoredProcDataSet *details = session->StoredProc(QStringLiteral("spGetUserDetails"));
    details->Close();
    details->setParam(QStringLiteral("@UserID"), user.CurrentProducerId);
    if (details->Open() && details->recordCount() > 0)
        user.BlindAuction = details->field(QStringLiteral("usrBlindVeilen")).asBoolean();
    details->Close();
    return true;
}

bool CheckSellDate(TdmKelvoClient *session, const QDate &date, QString *message)
{
    // Saturday and Sunday (dayOfWeek 6 and 7) are never sale days, and the message is then left as
    // it was.
    if (date.dayOfWeek() >= 6)
        return false;
    message->clear();
    ProviderDataSet *dates = session->Provider(QStringLiteral("tblSaleDates"));
    if (!dates || !dates->isActive()) {
        WriteLocalLog(QStringLiteral("CheckSellDate : tblSaleDates is not open"));
        return false;
    }
    for (dates->first(); !dates->eof(); dates->next()) {
        // Both sides are day numbers counted from the same base day. The int cast keeps only the
        // whole-day part of the stored value, so a row matches on the calendar day alone.
        if (int(dates->field(QStringLiteral("sldDate")).asDateTime()) == int(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay())) {
            *message = dates->field(QStringLiteral("sldMessage")).asString();
            return dates->field(QStringLiteral("sldActive")).asBoolean();
        }
    }
    // A weekday with no row in the list counts as a sale day, with an empty message.
    return true;
}

QString ConditionText(TdmKelvoClient *session, int id)
{
    if (id == -1)
        return {};
    StoredProcDataSet *qualities = session->StoredProc(QStringLiteral("SpOverviewActiveQualities"));
    // The qualities procedure is opened here if it is closed; a failed open or an unknown id gives
    // an empty text.
    if (!qualities->isActive() && !qualities->Open())
        return {};
    if (!qualities->locate(QStringLiteral("cndID"), id))
        return {};
    return qualities->field(QStringLiteral("cndDescription")).asString();
}

QString ConditionTexts(TdmKelvoClient *session, const QString &idList)
{
    QString result;
    QStringList parts = idList.split(QLatin1Char(';'));
    // For "3;7;12;" the split gives "3", "7", "12" and an empty part, which is dropped. For "3;7"
    // the "7" is dropped instead, and an empty list gives nothing.
    parts.removeLast();   // text after the last ";" is ignored
    for (const QString &part : parts) {
        bool ok = false;
        const int id = part.toInt(&ok);
        // A part that is not a number is looked up as -1 and so adds nothing; blank descriptions
        // are skipped too.
        const QString text = ConditionText(session, ok ? id : -1).trimmed();
        if (!text.isEmpty())
            result += QStringLiteral("\r\n") + text;
    }
    return result;
}
