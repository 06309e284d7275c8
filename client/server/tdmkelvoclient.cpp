/*
 * Runs the client's session. It owns the server link, the dataset registry and three timers, and
 * it turns link signals into ListenerSlot notifications. A login answer fills the session state,
 * starts the clock and trading timers and, when verified, the keep-alive timer and the start
 * message. Text broadcasts update the state through SessionState::applyBroadcast. Every request of
 * the datasets and screens goes through Request, which sends on the link and waits in waitForReply
 * while the event loop keeps turning.
 */
#include "tdmkelvoclient.h"

#include "datasetregistry.h"
#include "daynumber.h"
#include "ipv4address.h"
#include "locallog.h"
#include "message.h"
#include "providerdataset.h"
#include "resultcodec.h"
#include "serverlink.h"
#include "sessionclock.h"
#include "sessionsettings.h"
#include "storedprocdataset.h"
#include "vynini.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
// A clock tick every 5 s; the trading timer's first interval is 60 s, and tradeProgress shortens
// it later; a keep-alive every 5 s while connected.
constexpr int kClockTickMs = 5000;
constexpr int kTradeFirstMs = 60000;
constexpr int kKeepAliveMs = 5000;
// Coded message numbers sent to the server: 3 after a verified login and 100 as the keep-alive.
constexpr int kCodedStarted = 3;
constexpr int kCodedKeepAlive = 100;
}

// A null clock falls back to the system clock and an empty iniPath to the settings' default path.
// Members are built in declaration order, so m_ini exists before m_settings receives its pointer.
TdmKelvoClient::TdmKelvoClient(std::shared_ptr<SessionClock> clock, const QString &iniPath, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
    , m_ini(std::make_unique<TVynIni>())
    , m_settings(std::make_unique<SessionSettings>(m_ini.get(), iniPath.isEmpty() ? SessionSettings::DefaultIniPath() : iniPath))
    , m_link(new ServerLink(this))
    , m_dataSets(new DataSetRegistry(
          [this](QLatin1StringView op, const QString &name, const QCborMap &params, QCborMap *result, QString *error) {
              // Registry requests are routed through Request, so every dataset shares the one link
              // and the same reply timeout.
              return Request(op, name, params, result, error);
          },
          this))
    , m_tmrTijd(new QTimer(this))
    , m_tmrTijdVerhandel(new QTimer(this))
    , m_tmrCheckalive(new QTimer(this))
{
    // The executable's description and version go with the login.
    if (!QCoreApplication::applicationVersion().isEmpty())
        m_link->setApplication(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
    m_tmrTijd->setInterval(kClockTickMs);
    m_tmrTijdVerhandel->setInterval(kTradeFirstMs);
    m_tmrCheckalive->setInterval(kKeepAliveMs);
    connect(m_tmrTijd, &QTimer::timeout, this, &TdmKelvoClient::tmrTijdTimer);
    connect(m_tmrTijdVerhandel, &QTimer::timeout, this, &TdmKelvoClient::tmrTijdVerhandelTimer);
    connect(m_tmrCheckalive, &QTimer::timeout, this, &TdmKelvoClient::tmrCheckaliveTimer);
    connect(m_link, &ServerLink::loginAnswer, this, &TdmKelvoClient::handleLoginAnswer);
    connect(m_link, &ServerLink::textBroadcast, this, &TdmKelvoClient::handleTextBroadcast);
    connect(m_link, &ServerLink::codedMessage, this, &TdmKelvoClient::handleCodedMessage);
    connect(m_link, &ServerLink::connectionState, this, &TdmKelvoClient::handleConnectionState);
    connect(m_link, &ServerLink::providerBroadcast, m_dataSets, &DataSetRegistry::dispatchBroadcast);
    // The default beep sounds only in a widget application, so a core-only application such as a
    // test stays silent; setBeepHandler replaces it.
    m_beep = [] {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::beep();
    };
    // Starting disconnected also keeps the keep-alive timer stopped until a verified login.
    SetConnected(false);
    // Reads the local settings so the server address and the saved login are there before the
    // login dialog asks for them.
    m_settings->Read();
}

TdmKelvoClient::~TdmKelvoClient() = default;

QString TdmKelvoClient::ServerAddress() const { return m_settings->ServerAddress(); }
bool TdmKelvoClient::AutoSaveLogin() const { return m_settings->AutoSaveLogin(); }
QString TdmKelvoClient::SavedUserName() const { return m_settings->SavedUserName(); }
QString TdmKelvoClient::SavedPassword() const { return m_settings->SavedPassword(); }

// True only means the connection attempt has started; the login result arrives later through
// OnLoginResult. Only an exception from classification or open gives false, and it is written to
// the local log.
bool TdmKelvoClient::ConnectAstaClient(const QString &serverAddress, const QString &userName, const QString &password)
{
    try {
        const AddressKind kind = ClassifyServerAddress(serverAddress);
        // The classification decides whether the text is used as an address or resolved as a host
        // name, and whether to beep.
        if (kind.beep && m_beep)
            m_beep();
        m_lastUsedAddress = kind.isAddress;
        m_link->open(serverAddress, kind.isAddress, m_port, userName, password);
        return true;
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("ConnectAstaClient Exception : ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// The keep-alive timer runs exactly while the state says connected.
void TdmKelvoClient::SetConnected(bool connected)
{
    m_state.Connected = connected;
    if (connected)
        m_tmrCheckalive->start();
    else
        m_tmrCheckalive->stop();
}

void TdmKelvoClient::SaveLogin(bool autoSave, const QString &userName, const QString &password)
{
    m_settings->SaveLogin(autoSave, userName, password);
}

bool TdmKelvoClient::Request(QLatin1StringView op, const QString &name, const QCborMap &params, QCborMap *result,
                             QString *error)
{
    const qint64 id = m_link->sendRequest(op, name, params);
    // sendRequest gives -1 without a connection, which is reported at once without waiting.
    if (id < 0) {
        *error = QStringLiteral("Not connected");
        return false;
    }
    // Any outcome other than a reply (a server error, a timeout or a dropped connection) gives
    // false.
    return m_link->waitForReply(id, kReplyWaitMs, result, error) == ServerLink::Wait::Reply;
}

void TdmKelvoClient::UpdateUserLogin(int userId)
{
    QCborMap params;
    params.insert(QStringLiteral("@UserID"), userId);
    QCborMap result;
    QString error;
    // The result and error of this call are ignored.
    Request(Message::kOpProcedure, QStringLiteral("spUpdateUserLogin"), params, &result, &error);
}

ProviderDataSet *TdmKelvoClient::Provider(const QString &datasetName)
{
    return m_dataSets->provider(datasetName);
}

StoredProcDataSet *TdmKelvoClient::StoredProc(const QString &datasetName)
{
    return m_dataSets->storedProc(datasetName);
}

bool TdmKelvoClient::OpenForGrower(ProviderDataSet *dataSet, int growerId)
{
    QString param;
    QString filterColumn;
    // Only datasets the registry binds to a grower are reopened; growerBinding supplies the
    // parameter name and the filter column, so a column C with grower 12 gives the filter "C=12".
    if (!dataSet || !DataSetRegistry::growerBinding(dataSet->name(), &param, &filterColumn))
        return false;
    // Display updates stay suspended while the dataset is closed and reopened, and they are
    // resumed whether or not the open worked.
    dataSet->disableControls();
    dataSet->Close();
    dataSet->clearParams();
    dataSet->setParam(param, growerId);
    dataSet->setProviderFilter(filterColumn + QLatin1Char('=') + QString::number(growerId));
    const bool opened = dataSet->Open();
    dataSet->enableControls();
    return opened;
}

bool TdmKelvoClient::ApplyUpdates(ProviderDataSet *dataSet)
{
    if (!dataSet)
        return false;
    // false sends the change log without blobs; ApplyUpdatesWithBlobs passes true.
    if (dataSet->applyUpdates(false))
        return true;
    WriteLocalLog(QStringLiteral("ApplyUpdates ") + dataSet->name() + QStringLiteral(" : ") + dataSet->requestError());
    return false;
}

bool TdmKelvoClient::ApplyUpdatesWithBlobs(ProviderDataSet *dataSet)
{
    if (!dataSet)
        return false;
    if (dataSet->applyUpdates(true))
        return true;
    WriteLocalLog(QStringLiteral("ApplyUpdatesWithBlobs ") + dataSet->name() + QStringLiteral(" : ") + dataSet->requestError());
    return false;
}

QString TdmKelvoClient::FetchTextColumn(ClientDataSet *dataSet, const QString &tableName, const QString &keyField,
                                        const QString &textField)
{
    // Needs an open dataset on a row and an existing key field; otherwise no request is made and
    // the text is empty.
    if (!dataSet || !dataSet->isActive() || dataSet->recNo() < 0)
        return QString();
    const int field = dataSet->fieldIndex(keyField);
    if (field < 0)
        return QString();
    QCborMap params;
    params.insert(QStringLiteral("table"), tableName);
    params.insert(QStringLiteral("keyField"), keyField);
    params.insert(QStringLiteral("textField"), textField);
    // The key is the value of the key field in the current row, encoded as CBOR.
    params.insert(Message::kKey, ResultCodec::toCbor(dataSet->value(field)));
    QCborMap result;
    QString error;
    if (!Request(Message::kOpFetchText, QStringLiteral("fetchText"), params, &result, &error))
        return QString();
    return result.value(Message::kText).toString();
}

void TdmKelvoClient::MaximizeScreen(QWidget *form)
{
    if (!form)
        return;
    const QScreen *screen = form->screen();
    // Moved to the origin and sized to its screen first, then marked maximized and brought to the
    // front with focus.
    form->move(0, 0);
    if (screen)
        form->resize(screen->size());
    form->setWindowState(form->windowState() | Qt::WindowMaximized);
    form->raise();
    form->activateWindow();
}

// The order matters. "now" is read first, so the clock offset is measured at the answer. The
// master data loads before OnLoginResult is notified. The next match is read before the offset is
// set but applied after it, so NextMatchLocal uses the fresh offset.
void TdmKelvoClient::handleLoginAnswer(bool verified, const QCborMap &map)
{
    const LoginValues values(map);
    const double now = m_clock->nowDays();
    SetConnected(verified);
    if (verified && m_loadMasterData)
        m_loadMasterData();
    m_state.TradePeriodMinutes = values.integer(QStringLiteral("VerhandelPeriode"));
    const double nextMatch = values.dateTime(QStringLiteral("NextMatch"));
    // For example, local 45000.50 minus server 45000.49 gives an offset of 0.01 days, meaning the
    // local clock runs 14.4 minutes ahead.
    m_state.ClockOffset = now - values.dateTime(QStringLiteral("ServerTime"));
    OnLoginResult.notify(verified, values.integer(QStringLiteral("UserType")),
                         values.integer(QStringLiteral("LoginResult")), values);
    m_state.CatalogDate = values.dateTime(QStringLiteral("CatalogDate"));
    // Mode 3 starts the trading period from the present moment; the mode is notified to
    // OnServerModeChange.
    setServerMode(values.integer(QStringLiteral("ServerMode")));
    setNextMatch(nextMatch);
    m_state.NextCatalogDate = values.dateTime(QStringLiteral("NextCatalogDate"));
    m_state.HelpdeskNumber = values.text(QStringLiteral("TelNrKelvo"));
    OnHelpdeskNumber.notify(m_state.HelpdeskNumber);
    // Both also after a refused login.
    m_tmrTijd->start(kClockTickMs);
    // The trading timer restarts at 60 s on each login, which undoes any interval that
    // tradeProgress shortened.
    m_tmrTijdVerhandel->start(kTradeFirstMs);
    if (verified)
        m_link->sendCoded(kCodedStarted, QString());
}

void TdmKelvoClient::setServerMode(int mode)
{
    m_state.setServerMode(mode, m_clock->nowDays());
    OnServerModeChange.notify(mode);
}

void TdmKelvoClient::setNextMatch(double serverMoment)
{
    m_state.setNextMatch(serverMoment);
    OnNextMatch.notify(m_state.NextMatchServer, m_state.NextMatchLocal);
}

void TdmKelvoClient::handleTextBroadcast(const QString &text)
{
    // applyBroadcast updates the state; only mode and next-match changes reach listeners here.
    switch (m_state.applyBroadcast(text, m_clock->nowDays())) {
    case SessionState::Change::ServerMode:
        OnServerModeChange.notify(m_state.ServerMode);
        break;
    case SessionState::Change::NextMatch:
        OnNextMatch.notify(m_state.NextMatchServer, m_state.NextMatchLocal);
        break;
    default:
        break;   // catalogue dates are read by the screens when they open
    }
}

void TdmKelvoClient::handleCodedMessage(int number, const QString &text)
{
    // Number 2 ("T;" + integer + ";" + integer) and every other number have no effect.
    Q_UNUSED(number);
    Q_UNUSED(text);
}

void TdmKelvoClient::handleConnectionState(bool active, const QString &status)
{
    // Losing the link clears Connected and stops the keep-alive, while becoming active leaves
    // Connected alone until a verified login answer.
    OnConnectionState.notify(active, status);
    if (!active)
        SetConnected(false);
}

void TdmKelvoClient::tmrTijdTimer()
{
    // Passes 0 and 0 as the first two values, then the local next match and now, both as day
    // numbers.
    OnClockTick.notify(0, 0, m_state.NextMatchLocal, m_clock->nowDays());
}

void TdmKelvoClient::tmrTijdVerhandelTimer()
{
    // Progress is reported only while mode 3 runs and a listener is set; otherwise the tick does
    // nothing and the interval stays.
    if (m_state.ServerMode != 3 || !OnTradeProgress.isSet())
        return;
    const double now = m_clock->nowDays();
    const SessionState::TradeTick tick = m_state.tradeProgress(now);
    if (!tick.computed)
        return;   // a period without length: skip, keep the interval
    // Reaching 100% or lying before the start stops the timer; otherwise the next interval follows
    // the percentage, so 60% gives 3000 ms.
    if (tick.stopTimer)
        m_tmrTijdVerhandel->stop();
    else
        m_tmrTijdVerhandel->setInterval(tick.intervalMs);
    // Reported as a percent out of 100, with the local end moment and now.
    OnTradeProgress.notify(tick.percent, 100, m_state.TradeEnd, now);
}

void TdmKelvoClient::tmrCheckaliveTimer()
{
    // Stopped and restarted around the send, so the next keep-alive comes a full interval after
    // this one was sent.
    m_tmrCheckalive->stop();
    m_link->sendCoded(kCodedKeepAlive, QString());
    m_tmrCheckalive->start();
}
