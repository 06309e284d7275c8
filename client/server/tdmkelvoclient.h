#pragma once

#include "listenerslot.h"
#include "loginvalues.h"
#include "sessionstate.h"

#include <QCborMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class QWidget;
class ClientDataSet;
class DataSetRegistry;
class ProviderDataSet;
class ServerLink;
class StoredProcDataSet;
class SessionClock;
class SessionSettings;
class TVynIni;

// The session module: owns the one connection to the auction server and the session state,
// turns server events into notifications, keeps the connection alive and runs the requests of
// every screen. A facade over the link (ServerLink), the state (SessionState) and the local
// settings (SessionSettings).
class TdmKelvoClient : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 9000;
    static constexpr int kReplyWaitMs = 15000;

    // clock: where "now" comes from (nullptr: the system clock); iniPath: Tessaro.ini.
    explicit TdmKelvoClient(std::shared_ptr<SessionClock> clock = {}, const QString &iniPath = {},
                            QObject *parent = nullptr);
    ~TdmKelvoClient() override;

    // Operations.
    bool ConnectAstaClient(const QString &serverAddress, const QString &userName, const QString &password);
    void SetConnected(bool connected);
    void SaveLogin(bool autoSave, const QString &userName, const QString &password);
    // Runs one request and waits for its reply at most 15000 ms while the event loop turns.
    bool Request(QLatin1StringView op, const QString &name, const QCborMap &params, QCborMap *result,
                 QString *error);
    void UpdateUserLogin(int userId);

    // The datasets of the data contract, created on first use and owned here. Provider
    // datasets by their names ("tblSupplyFilteredKweker", "tblUsers", ...; nullptr for any
    // other name), procedure datasets by theirs ("spGetVersionInfo").
    ProviderDataSet *Provider(const QString &datasetName);
    StoredProcDataSet *StoredProc(const QString &datasetName);
    // Reopens a grower-bound dataset for a grower: display updates suspended, closed,
    // parameter and provider filter set, opened, display updates resumed. False with the
    // dataset's requestError() when the open failed.
    bool OpenForGrower(ProviderDataSet *dataSet, int growerId);
    // Send the dataset's change log; a failure is written to the local log and leaves the
    // dataset as it was, the result only tells whether it went through.
    bool ApplyUpdates(ProviderDataSet *dataSet);
    bool ApplyUpdatesWithBlobs(ProviderDataSet *dataSet);
    // The text column of the table row whose key field equals the key field of the dataset's
    // current row; empty on any failure.
    QString FetchTextColumn(ClientDataSet *dataSet, const QString &tableName, const QString &keyField,
                            const QString &textField);
    static void MaximizeScreen(QWidget *form);

    // Session state.
    QString ServerAddress() const;
    bool AutoSaveLogin() const;
    QString SavedUserName() const;
    QString SavedPassword() const;
    const SessionState &State() const { return m_state; }
    bool Connected() const { return m_state.Connected; }

    // Notifications: one listener each.
    ListenerSlot<bool, QString> OnConnectionState;
    ListenerSlot<bool, int, int, LoginValues> OnLoginResult;
    ListenerSlot<int, int, double, double> OnClockTick;
    ListenerSlot<int> OnServerModeChange;
    ListenerSlot<int, int, double, double> OnTradeProgress;
    ListenerSlot<double, double> OnNextMatch;
    ListenerSlot<QString> OnHelpdeskNumber;

    // The three timers and their handlers.
    QTimer *tmrTijd() const { return m_tmrTijd; }
    QTimer *tmrTijdVerhandel() const { return m_tmrTijdVerhandel; }
    QTimer *tmrCheckalive() const { return m_tmrCheckalive; }
    void tmrTijdTimer();
    void tmrTijdVerhandelTimer();
    void tmrCheckaliveTimer();

    // Wiring that other modules and tests provide.
    void setServerPort(quint16 port) { m_port = port; }
    void setMasterDataLoader(std::function<void()> loader) { m_loadMasterData = std::move(loader); }
    void setBeepHandler(std::function<void()> beep) { m_beep = std::move(beep); }
    bool lastConnectUsedAddress() const { return m_lastUsedAddress; }

private:
    void handleLoginAnswer(bool verified, const QCborMap &values);
    void handleTextBroadcast(const QString &text);
    void handleCodedMessage(int number, const QString &text);
    void handleConnectionState(bool active, const QString &status);
    void setServerMode(int mode);
    void setNextMatch(double serverMoment);

    std::shared_ptr<SessionClock> m_clock;
    std::unique_ptr<TVynIni> m_ini;
    std::unique_ptr<SessionSettings> m_settings;
    ServerLink *m_link;
    DataSetRegistry *m_dataSets;
    SessionState m_state;
    QTimer *m_tmrTijd;
    QTimer *m_tmrTijdVerhandel;
    QTimer *m_tmrCheckalive;
    quint16 m_port = kDefaultPort;
    bool m_lastUsedAddress = false;
    std::function<void()> m_loadMasterData;
    std::function<void()> m_beep;
};
