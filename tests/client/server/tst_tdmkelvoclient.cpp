/*
 * Exercises the session client against a real server process that initTestCase starts once and
 * seeds with users and settings through admin commands. Each test gets a fresh client from
 * loggedIn, whose manual clock runs two hours ahead of real time so that the client's measured
 * clock offset can be checked. The tests call the client's timer handlers directly instead of
 * waiting on its timers. They also push text broadcasts from the server and wait for the session
 * state to change. Callbacks are installed with set() on the client's event members and record
 * their arguments into locals that the checks read afterwards.
 */
#include "adminclient.h"
#include "daynumber.h"
#include "message.h"
#include "serverprocess.h"
#include "sessionclock.h"
#include "tdmkelvoclient.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Converts a local calendar date and time to the fractional day number DayNumber produces, so
// expected values can be compared directly with SessionState fields.
double day(int y, int m, int d, int h = 0, int min = 0)
{
    return DayNumber::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min)));
}

// Captures the arguments of one OnLoginResult call; the -1 defaults tell a login that never
// answered apart from a real result of 0.
struct LoginCall
{
    bool verified = false;
    int userType = -1;
    int result = -1;
    LoginValues values;
};

} // namespace

// All slots share one server with its seeded users and settings, so a row that changes a setting
// switches it back before its checks, and later rows and tests still see the initTestCase values.
class TestTdmKelvoClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void loginAnswers_data();
    void loginAnswers();
    void textBroadcasts();
    void tradingProgressIntervals();
    void keepAliveAndDroppedConnection();
    void requestsWaitForTheirReply();

private:
    // A session module on a clock two hours ahead of the server, logged in as user.
    std::unique_ptr<TdmKelvoClient> loggedIn(const QString &user, const QString &password, ServerProcess &server,
                                             LoginCall *call = nullptr);
    // Sends a setSetting admin command to the shared server and returns whether it was accepted.
    bool setSetting(const QString &name, const QString &value);

    // Started once in initTestCase; keepAliveAndDroppedConnection uses its own server instead
    // because it needs a short idle timeout and stops the server.
    ServerProcess m_server;
    // Every client in the run is given the same ini file path inside this directory.
    QTemporaryDir m_dir;
    // Replaced by each loggedIn call; tests move it forward or set it outright to control what the
    // client reads as the current time.
    std::shared_ptr<ManualClock> m_clock;
};

void TestTdmKelvoClient::initTestCase()
{
    // The server log is printed when start fails, since nothing else would show why.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QVERIFY(m_server.addUser(QStringLiteral("1001"), QStringLiteral("Tulp-1001"), 1, 4, 0) > 0);
    QVERIFY(m_server.addUser(QStringLiteral("2001"), QStringLiteral("Commissie-2001"), 4, 3, 4, true, true) > 0);
    // Seeded for the login rows: 'blocked' is expected to get result 3 and 'damaged' result 6.
    QVERIFY(m_server.addUser(QStringLiteral("blocked"), QStringLiteral("pw"), 1, 4, 0, false) > 0);
    QVERIFY(m_server.addUser(QStringLiteral("damaged"), QStringLiteral("pw")) > 0);
    // Replaces the stored hash of 'damaged' with an incomplete value, so its login fails during
    // verification rather than on a wrong password, which is what the login-error row expects.
    QVERIFY(m_server.sql(QStringLiteral("UPDATE tblUserAuth SET auahash = '$argon2id$broken' WHERE auausrid = "
                                        "(SELECT usrid FROM tblUsers WHERE usrloginname = 'damaged')")));
    // Every login check reads these values back: a 100-minute trading period, the helpdesk number,
    // the catalog date and the next match in server time.
    QVERIFY(setSetting(QStringLiteral("VerhandelPeriode"), QStringLiteral("100")));
    QVERIFY(setSetting(QStringLiteral("TelNrKelvo"), QStringLiteral("0252-410000")));
    QVERIFY(setSetting(QStringLiteral("CatalogDate"), QStringLiteral("20-03-2019")));
    QVERIFY(setSetting(QStringLiteral("NextMatch"), QStringLiteral("20-03-2019 10:30:00")));
}

bool TestTdmKelvoClient::setSetting(const QString &name, const QString &value)
{
    QCborMap params;
    params.insert(QStringLiteral("name"), name);
    params.insert(QStringLiteral("value"), value);
    return m_server.admin(QStringLiteral("setSetting"), params);
}

std::unique_ptr<TdmKelvoClient> TestTdmKelvoClient::loggedIn(const QString &user, const QString &password,
                                                             ServerProcess &server, LoginCall *call)
{
    // The client's clock runs two hours ahead of real time, so the offset it measures against the
    // server should be about 2/24 of a day.
    m_clock = std::make_shared<ManualClock>(QDateTime::currentDateTime().addSecs(2 * 3600));
    auto client = std::make_unique<TdmKelvoClient>(m_clock, m_dir.filePath(QStringLiteral("Tessaro.ini")));
    client->setServerPort(server.port());
    // The flag is held in a shared_ptr so the copy captured by the stored callback stays valid
    // after this function returns, while the client still exists.
    auto answered = std::make_shared<bool>(false);
    // Installed before connecting so that an answer is seen even if it is delivered during the
    // connect call.
    client->OnLoginResult.set([answered, call](bool verified, int userType, int result, const LoginValues &values) {
        *answered = true;
        if (call)
            *call = LoginCall{verified, userType, result, values};
    });
    // Returns null when the connect fails or when no login answer comes within ten seconds; any
    // answer, including a refusal, returns the client.
    if (!client->ConnectAstaClient(QStringLiteral("127.0.0.1"), user, password))
        return nullptr;
    if (!QTest::qWaitFor([&] { return *answered; }, 10000))
        return nullptr;
    return client;
}

// Each row pairs a login with the result code and user type the client must report. The 'before'
// column sets up a condition: 'hold' keeps another session for the same user open, and 'off'
// switches the auction system off during the login.
void TestTdmKelvoClient::loginAnswers_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("userType");
    QTest::newRow("0 verified") << "1001" << "Tulp-1001" << "" << 0 << 1;
    QTest::newRow("1 unknown user") << "1000" << "Tulp-1001" << "" << 1 << 0;
    QTest::newRow("2 wrong password") << "1001" << "Tulp-1002" << "" << 2 << 0;
    QTest::newRow("3 blocked") << "blocked" << "pw" << "" << 3 << 0;
    QTest::newRow("4 already logged in") << "1001" << "Tulp-1001" << "hold" << 4 << 0;
    QTest::newRow("5 system inactive") << "1001" << "Tulp-1001" << "off" << 5 << 0;
    QTest::newRow("6 login error") << "damaged" << "pw" << "" << 6 << 0;
}

void TestTdmKelvoClient::loginAnswers()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, before);
    QFETCH(int, result);
    QFETCH(int, userType);
    // The holder stays connected until the row ends, so for 'hold' the user is still logged in
    // when the client tries.
    AdminClient holder;
    if (before == QLatin1String("hold")) {
        QString error;
        QCborMap answer;
        QVERIFY(holder.connectTo(QStringLiteral("127.0.0.1"), m_server.port(), 5000, &error));
        QVERIFY(holder.login(user, password, &answer, &error) && answer.value(Message::kVerified).toBool());
    }
    if (before == QLatin1String("off"))
        QVERIFY(setSetting(QStringLiteral("AuctionSystemActive"), QStringLiteral("0")));

    LoginCall call;
    QString helpdesk;
    const auto client = loggedIn(user, password, m_server, &call);
    // Switched back on before any check can fail, so a failing row does not leave the shared
    // server inactive for later rows and tests.
    if (before == QLatin1String("off"))
        QVERIFY(setSetting(QStringLiteral("AuctionSystemActive"), QStringLiteral("1")));
    QVERIFY(client);
    QCOMPARE(call.result, result);
    // Only result 0 counts as verified and connected; every refusal still produces a login answer
    // and a client object, and refusals report user type 0.
    QCOMPARE(call.verified, result == 0);
    QCOMPARE(call.userType, userType);
    QCOMPARE(call.values.integer(QStringLiteral("LoginResult")), result);
    QCOMPARE(client->Connected(), result == 0);

    // The settings are expected in the state after every answer, refused logins included.
    const SessionState &state = client->State();
    QCOMPARE(state.TradePeriodMinutes, 100);
    QCOMPARE(state.HelpdeskNumber, QStringLiteral("0252-410000"));
    QCOMPARE(state.CatalogDate, day(2019, 3, 20));
    // The offset must be within 30 seconds of two hours: 2/24 ≈ 0.08333 day, with a tolerance of
    // 30/86400 ≈ 0.000347 day.
    QVERIFY(qAbs(state.ClockOffset - 2.0 / 24) < 30.0 / 86400);
    // The local next-match time is the server time shifted by the measured offset; the 1e-9-day
    // tolerance is under a tenth of a millisecond.
    QVERIFY(qAbs(state.NextMatchLocal - (day(2019, 3, 20, 10, 30) + state.ClockOffset)) < 1e-9);

    // The clock and trading timers run after any answer; the keep-alive only when verified.
    QVERIFY(client->tmrTijd()->isActive());
    QCOMPARE(client->tmrTijd()->interval(), 5000);
    QVERIFY(client->tmrTijdVerhandel()->isActive());
    QCOMPARE(client->tmrTijdVerhandel()->interval(), 60000);
    QCOMPARE(client->tmrCheckalive()->isActive(), result == 0);

    QList<double> ticks;
    // The first two arguments are only checked to sum to zero.
    client->OnClockTick.set([&](int a, int b, double nextMatch, double now) {
        QCOMPARE(a + b, 0);
        ticks << nextMatch << now;
    });
    // Calls the handler directly so that exactly one tick is recorded, without waiting for the
    // five-second timer.
    client->tmrTijdTimer();
    // The clock is not advanced, so nowDays returns the same instant the handler read during the
    // tick.
    QCOMPARE(ticks, (QList<double>{state.NextMatchLocal, m_clock->nowDays()}));
}

void TestTdmKelvoClient::textBroadcasts()
{
    // Logs in as the second seeded user, as tradingProgressIntervals also does.
    const auto client = loggedIn(QStringLiteral("2001"), QStringLiteral("Commissie-2001"), m_server);
    QVERIFY(client && client->Connected());
    const SessionState &state = client->State();
    QList<int> modes;
    QList<std::pair<double, double>> matches;
    // Mode changes are recorded so the later checks can show that ignored broadcasts fired no
    // callback.
    client->OnServerModeChange.set([&](int mode) { modes << mode; });
    client->OnNextMatch.set([&](double server, double local) { matches.append({server, local}); });

    // Broadcasts arrive asynchronously, so QTRY_COMPARE spins the event loop until the state
    // changes. CATALOG is sent with slashes and NEXTCATALOG with dashes, and both parse to the
    // expected day.
    QVERIFY(m_server.broadcast(QStringLiteral("CATALOG;21/03/2019")));
    QTRY_COMPARE(state.CatalogDate, day(2019, 3, 21));
    QVERIFY(m_server.broadcast(QStringLiteral("NEXTCATALOG;22-03-2019")));
    QTRY_COMPARE(state.NextCatalogDate, day(2019, 3, 22));
    QVERIFY(m_server.broadcast(QStringLiteral("NEXTMATCH;21/03/2019 14:30:00")));
    // OnNextMatch fires once for each accepted NEXTMATCH, passing the server time and the local
    // time; with the two-hour clock, 14:30 on the server becomes about 16:30 locally.
    QTRY_COMPARE(matches.size(), 1);
    QCOMPARE(state.NextMatchServer, day(2019, 3, 21, 14, 30));
    QCOMPARE(state.NextMatchLocal, day(2019, 3, 21, 14, 30) + state.ClockOffset);
    QCOMPARE(matches[0], std::make_pair(state.NextMatchServer, state.NextMatchLocal));

    // Broadcasts without ";", with an unknown command or a value that does not parse change
    // nothing; the valid one after them shows they were all handled.
    for (const QString &text : {QStringLiteral("APPMODE"), QStringLiteral("FOO;3"), QStringLiteral("MATCH;1"),
                                QStringLiteral("APPMODE;x"), QStringLiteral("CATALOG;32/03/2019"),
                                QStringLiteral("NEXTMATCH;gisteren")})
        QVERIFY(m_server.broadcast(text));
    QVERIFY(m_server.broadcast(QStringLiteral("NEXTCATALOG;23-03-2019")));
    QTRY_COMPARE(state.NextCatalogDate, day(2019, 3, 23));
    QCOMPARE(state.CatalogDate, day(2019, 3, 21));
    QCOMPARE(state.NextMatchServer, day(2019, 3, 21, 14, 30));
    // 'APPMODE;x' does not parse, so no mode callback fired.
    QVERIFY(modes.isEmpty());

    // APPMODE 3 starts a period of VerhandelPeriode minutes on receipt, a second 3 restarts it,
    // 2 ends the running state without touching start and end.
    const double first = m_clock->nowDays();
    QVERIFY(m_server.broadcast(QStringLiteral("APPMODE;3")));
    QTRY_COMPARE(modes, QList<int>{3});
    QCOMPARE(state.TradeStart, first);
    // A 100-minute period as a fraction of a day is 100/1440 ≈ 0.0694 after the start.
    QCOMPARE(state.TradeEnd, first + 100 / 1440.0);
    // Ten minutes later, a second mode 3 moves both start and end to the new time.
    m_clock->advanceSeconds(600);
    const double second = m_clock->nowDays();
    QVERIFY(m_server.broadcast(QStringLiteral("APPMODE;3")));
    QTRY_COMPARE(modes, (QList<int>{3, 3}));
    QCOMPARE(state.TradeStart, second);
    QCOMPARE(state.TradeEnd, second + 100 / 1440.0);
    m_clock->advanceSeconds(600);
    QVERIFY(m_server.broadcast(QStringLiteral("APPMODE;2")));
    QTRY_COMPARE(modes, (QList<int>{3, 3, 2}));
    // Mode 2 is stored, while start and end keep the values from the second period.
    QCOMPARE(state.ServerMode, 2);
    QCOMPARE(state.TradeStart, second);
    QCOMPARE(state.TradeEnd, second + 100 / 1440.0);
}

void TestTdmKelvoClient::tradingProgressIntervals()
{
    const auto client = loggedIn(QStringLiteral("2001"), QStringLiteral("Commissie-2001"), m_server);
    QVERIFY(client);
    QList<int> percents;
    // Each progress callback reports a maximum of 100 and the trade end currently held in the
    // state.
    client->OnTradeProgress.set([&](int percent, int max, double end, double) {
        QCOMPARE(max, 100);
        QCOMPARE(end, client->State().TradeEnd);
        percents << percent;
    });
    QVERIFY(m_server.broadcast(QStringLiteral("APPMODE;3")));
    // APPMODE 3 sets TradeStart to the clock's current time, which is read next as the start of
    // the period.
    QTRY_COMPARE(client->State().ServerMode, 3);
    const QDateTime start = m_clock->now();
    // Pairs of elapsed minutes and the timer interval expected afterwards: at 0, 30, 50 and 80
    // percent the interval shortens from 5000 ms to 2000 ms as the end nears.
    const QList<std::pair<int, int>> steps{{0, 5000}, {30, 4000}, {50, 3000}, {80, 2000}};
    for (const auto &[minutes, interval] : steps) {
        m_clock->set(start.addSecs(minutes * 60));   // the period is 100 minutes: minutes = percent
        // Called directly, so each step is exactly one recomputation at the time just set.
        client->tmrTijdVerhandelTimer();
        QCOMPARE(percents.last(), minutes);
        QVERIFY(client->tmrTijdVerhandel()->isActive());
        QCOMPARE(client->tmrTijdVerhandel()->interval(), interval);
    }
    // At 100 minutes the period is over: progress reports 100 and the timer stops.
    m_clock->set(start.addSecs(100 * 60));
    client->tmrTijdVerhandelTimer();
    QCOMPARE(percents.last(), 100);
    QVERIFY(!client->tmrTijdVerhandel()->isActive());
    QVERIFY(m_server.broadcast(QStringLiteral("APPMODE;2")));
    QTRY_COMPARE(client->State().ServerMode, 2);
}

void TestTdmKelvoClient::keepAliveAndDroppedConnection()
{
    // Its own server started with --idle-timeout 2, so a session that stays silent for two seconds
    // is dropped; the shared server is left alone.
    ServerProcess server;
    QVERIFY(server.start({QStringLiteral("--idle-timeout"), QStringLiteral("2")}));
    QVERIFY(server.addUser(QStringLiteral("1001"), QStringLiteral("Tulp-1001")) > 0);
    const auto client = loggedIn(QStringLiteral("1001"), QStringLiteral("Tulp-1001"), server);
    QVERIFY(client && client->Connected());
    QList<std::pair<bool, QString>> states;
    // Records every connection state change; none is expected while the keep-alives run.
    client->OnConnectionState.set([&](bool active, const QString &status) { states.append({active, status}); });

    // Keep-alives every 300 ms hold the session past the server's idle limit of two seconds.
    for (int i = 0; i < 10; ++i) {
        // Called directly every 300 ms: ten calls span about three seconds, longer than the idle
        // limit.
        client->tmrCheckaliveTimer();
        QVERIFY(client->tmrCheckalive()->isActive());
        QTest::qWait(300);
    }
    QVERIFY(states.isEmpty());
    QVERIFY(client->Connected());

    // Stopping the server drops the connection.
    server.stop();
    // Exactly one change is reported, it is inactive, and the keep-alive timer stops together with
    // the connection.
    QTRY_COMPARE(states.size(), 1);
    QCOMPARE(states[0].first, false);
    QVERIFY(!client->Connected());
    QVERIFY(!client->tmrCheckalive()->isActive());
}

void TestTdmKelvoClient::requestsWaitForTheirReply()
{
    // Logs in with the server's admin account so that the admin broadcast command is accepted.
    const auto client = loggedIn(QStringLiteral("admin"), m_server.adminPassword(), m_server);
    QVERIFY(client && client->Connected());
    QCborMap params;
    params.insert(QStringLiteral("text"), QStringLiteral("MATCH;1"));
    QCborMap result;
    QString error;
    // Request returns only after the reply has come: on true the result map is filled, on false
    // error holds the server's text.
    QVERIFY2(client->Request(Message::kOpAdmin, QStringLiteral("broadcast"), params, &result, &error), qPrintable(error));
    // At least one receiver is expected, since this client is itself logged in.
    QVERIFY(result.value(QStringLiteral("receivers")).toInteger() >= 1);
    // An unknown procedure makes the request fail, and the error text names the procedure.
    QVERIFY(!client->Request(Message::kOpProcedure, QStringLiteral("spNoSuchThing"), {}, &result, &error));
    QVERIFY(error.contains(QLatin1String("spNoSuchThing")));
    QVERIFY(client->Connected());   // a failed request keeps the session
}

QTEST_MAIN(TestTdmKelvoClient)
#include "tst_tdmkelvoclient.moc"
