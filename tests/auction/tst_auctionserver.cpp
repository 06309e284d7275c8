/*
 * Drives the auction server as a separate process over TCP on the local host. initTestCase starts
 * the shared server, creates the test users, damages one password hash and sets the auction
 * settings that the login checks expect. Tests that need other options (idle timeout, hash cost,
 * an empty database) start their own ServerProcess. Tests that change shared state, such as the
 * server mode or whether the system is active, restore it, so later tests on the shared server
 * still see the values set at start.
 */
#include "adminclient.h"
#include "daynumber.h"
#include "frame.h"
#include "linklimits.h"
#include "message.h"
#include "serverprocess.h"

#include <QCborArray>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtEndian>
#include <QtTest>

namespace {

const QString kHost = QStringLiteral("127.0.0.1");

// Builds a frame header by hand: a 4-byte big-endian length, then a flags byte, then the payload.
// The length need not match the payload, so a test can claim a size it never sends.
QByteArray rawFrame(quint32 length, quint8 flags, const QByteArray &payload)
{
    QByteArray frame(5, Qt::Uninitialized);
    qToBigEndian<quint32>(length, frame.data());
    frame[4] = char(flags);
    return frame + payload;
}

QByteArray frameOf(const QCborMap &message)
{
    return Frame::encode(message);
}

QCborMap loginMessage(const QString &user, const QString &password)
{
    return Message::login(QStringLiteral("tst"), QStringLiteral("1"), user, password);
}

// Waits for the next message that is not a broadcast.
bool nextAnswer(AdminClient &client, QCborMap *message, int timeoutMs = 5000)
{
    while (client.receive(message, timeoutMs)) {
        const MessageKind *kind = Message::kindOf(*message);
        if (!kind || kind->type != MessageType::TextBroadcast)
            return true;
    }
    return false;
}

} // namespace

class TestAuctionServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void loginResults_data();
    void loginResults();
    void loginAlreadyLoggedInAndSystemInactive();
    void malformedFramesCloseOnlyThatConnection_data();
    void malformedFramesCloseOnlyThatConnection();
    void requestErrorsKeepTheConnection();
    void broadcastsReachLoggedInSessionsOnly();
    void idleSessionsAreClosed();
    void demoDataLoadsOnceWithTheReadmeAccounts();
    void passwordChecksDoNotHoldUpOtherSessions();

private:
    // Logs in on a fresh connection; the client stays connected for the caller.
    QCborMap login(AdminClient &client, const QString &user, const QString &password);

    ServerProcess m_server;
};

void TestAuctionServer::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    // The other test functions rely on these users: "blocked" for login result 3, "single" for a
    // refused second session, "multi" for sessions that may run side by side.
    QVERIFY(m_server.addUser(QStringLiteral("1001"), QStringLiteral("Tulp-1001"), 1, 4, 3) > 0);
    QVERIFY(m_server.addUser(QStringLiteral("blocked"), QStringLiteral("pw-blocked"), 1, 4, 0, false) > 0);
    QVERIFY(m_server.addUser(QStringLiteral("damaged"), QStringLiteral("pw-damaged")) > 0);
    QVERIFY(m_server.addUser(QStringLiteral("single"), QStringLiteral("pw-single")) > 0);
    QVERIFY(m_server.addUser(QStringLiteral("multi"), QStringLiteral("pw-multi"), 3, 5, 0, true, true) > 0);
    // Replaces the stored hash with text that cannot be checked, which the login of "damaged"
    // reports as result 6.
    QVERIFY(m_server.sql(QStringLiteral("UPDATE tblUserAuth SET auahash = 'not a hash' WHERE auausrid = "
                                        "(SELECT usrid FROM tblUsers WHERE usrloginname = 'damaged')")));
    // These values come back in every login answer. The dates are sent as day-month-year text and
    // are compared later as day numbers.
    for (const auto &[name, value] : {std::pair{"VerhandelPeriode", "30"}, {"TelNrKelvo", "0252-410000"},
                                      {"CatalogDate", "21-03-2019"}, {"NextCatalogDate", "22-03-2019"},
                                      {"NextMatch", "22-03-2019 10:30:00"}, {"ServerMode", "2"}}) {
        QCborMap params;
        params.insert(QStringLiteral("name"), QString::fromLatin1(name));
        params.insert(QStringLiteral("value"), QString::fromLatin1(value));
        QVERIFY(m_server.admin(QStringLiteral("setSetting"), params));
    }
}

// On failure the warning is the only trace, and the answer stays empty, so the caller's
// comparisons fail instead.
QCborMap TestAuctionServer::login(AdminClient &client, const QString &user, const QString &password)
{
    QString error;
    QCborMap answer;
    if (!client.connectTo(kHost, m_server.port(), 5000, &error) || !client.login(user, password, &answer, &error))
        qWarning("login failed: %s", qPrintable(error));
    return answer;
}

void TestAuctionServer::loginResults_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::newRow("0 success") << "1001" << "Tulp-1001" << 0;
    QTest::newRow("1 unknown user") << "9999" << "Tulp-1001" << 1;
    // Expected to be unknown because the name does not match any stored user in that exact case.
    QTest::newRow("1 user name is case-sensitive") << "admin2" << "x" << 1;
    QTest::newRow("2 wrong password") << "1001" << "tulp-1001" << 2;
    // An empty password is a wrong password, result 2, whereas a login message with no password
    // field at all closes the connection (see malformedFramesCloseOnlyThatConnection_data).
    QTest::newRow("2 empty password") << "1001" << "" << 2;
    QTest::newRow("3 blocked") << "blocked" << "pw-blocked" << 3;
    QTest::newRow("6 damaged password record") << "damaged" << "pw-damaged" << 6;
}

void TestAuctionServer::loginResults()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, result);
    AdminClient client;
    const QCborMap answer = login(client, user, password);
    const QCborMap values = answer.value(Message::kValues).toMap();
    // The default of -1 keeps a missing LoginResult apart from a real 0.
    QCOMPARE(values.value(QStringLiteral("LoginResult")).toInteger(-1), result);
    QCOMPARE(answer.value(Message::kVerified).toBool(), result == 0);

    // The auction's values come with every answer; the user's only with a verified one.
    QCOMPARE(values.value(QStringLiteral("VerhandelPeriode")).toInteger(), 30);
    QCOMPARE(values.value(QStringLiteral("TelNrKelvo")).toString(), QStringLiteral("0252-410000"));
    QCOMPARE(values.value(QStringLiteral("ServerMode")).toInteger(), 2);
    // Each date is checked against DayNumber at local midnight or at the given time, matching the
    // text set in initTestCase.
    QCOMPARE(values.value(QStringLiteral("CatalogDate")).toDouble(), DayNumber::fromDateTime(QDateTime(QDate(2019, 3, 21), QTime(0, 0))));
    QCOMPARE(values.value(QStringLiteral("NextCatalogDate")).toDouble(), DayNumber::fromDateTime(QDateTime(QDate(2019, 3, 22), QTime(0, 0))));
    QCOMPARE(values.value(QStringLiteral("NextMatch")).toDouble(), DayNumber::fromDateTime(QDateTime(QDate(2019, 3, 22), QTime(10, 30))));
    // Day numbers count days, so 60.0 / 86400 allows one minute between server and test clock.
    QVERIFY(qAbs(values.value(QStringLiteral("ServerTime")).toDouble() - DayNumber::fromDateTime(QDateTime::currentDateTime())) < 60.0 / 86400);
    if (result == 0) {
        QVERIFY(values.value(QStringLiteral("UserID")).toInteger() > 0);
        QCOMPARE(values.value(QStringLiteral("UserName")).toString(), QStringLiteral("USER 1001"));
        QCOMPARE(values.value(QStringLiteral("UserInitials")).toString(), QStringLiteral("10"));
        QCOMPARE(values.value(QStringLiteral("UserLevel")).toInteger(), 3);
        QCOMPARE(values.value(QStringLiteral("UserType")).toInteger(), 1);
    } else {
        // The default of -1 makes sure a refused login sends UserID as 0 rather than leaving it
        // out.
        QCOMPARE(values.value(QStringLiteral("UserID")).toInteger(-1), 0);
        QCOMPARE(values.value(QStringLiteral("UserName")).toString(), QString());
        // A refused login leaves the connection open for another attempt.
        QString error;
        QCborMap again;
        QVERIFY(client.login(QStringLiteral("1001"), QStringLiteral("Tulp-1001"), &again, &error));
        QVERIFY(again.value(Message::kVerified).toBool());
    }
}

void TestAuctionServer::loginAlreadyLoggedInAndSystemInactive()
{
    AdminClient first;
    QCOMPARE(login(first, QStringLiteral("single"), QStringLiteral("pw-single")).value(Message::kValues).toMap().value(QStringLiteral("LoginResult")).toInteger(), 0);
    AdminClient second;
    // "single" already has a session, so a second one is refused with result 4, while "multi"
    // below gets 0 twice.
    QCOMPARE(login(second, QStringLiteral("single"), QStringLiteral("pw-single")).value(Message::kValues).toMap().value(QStringLiteral("LoginResult")).toInteger(), 4);
    AdminClient multiA, multiB;
    QCOMPARE(login(multiA, QStringLiteral("multi"), QStringLiteral("pw-multi")).value(Message::kValues).toMap().value(QStringLiteral("LoginResult")).toInteger(), 0);
    QCOMPARE(login(multiB, QStringLiteral("multi"), QStringLiteral("pw-multi")).value(Message::kValues).toMap().value(QStringLiteral("LoginResult")).toInteger(), 0);

    // Once the first session is gone the user may log in again.
    first.close();
    const auto freshLogin = [this] {
        AdminClient client;
        return login(client, QStringLiteral("single"), QStringLiteral("pw-single")).value(Message::kValues).toMap().value(QStringLiteral("LoginResult")).toInteger();
    };
    // The server notices the closed connection only after some time, so the login is retried until
    // it succeeds or five seconds pass.
    QTRY_COMPARE_WITH_TIMEOUT(freshLogin(), 0, 5000);

    QCborMap params;
    params.insert(QStringLiteral("name"), QStringLiteral("AuctionSystemActive"));
    params.insert(QStringLiteral("value"), QStringLiteral("0"));
    QVERIFY(m_server.admin(QStringLiteral("setSetting"), params));   // the administrator still gets in
    AdminClient grower;
    // A grower login while the system is inactive gives result 5.
    QCOMPARE(login(grower, QStringLiteral("1001"), QStringLiteral("Tulp-1001")).value(Message::kValues).toMap().value(QStringLiteral("LoginResult")).toInteger(), 5);
    // Sets the system active again, so later tests on the shared server can log in.
    params.insert(QStringLiteral("value"), QStringLiteral("1"));
    QVERIFY(m_server.admin(QStringLiteral("setSetting"), params));
}

void TestAuctionServer::malformedFramesCloseOnlyThatConnection_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    // Turns the LinkError into an int for the data column, which is compared with the answer's
    // code field.
    const auto code = [](LinkError e) { return int(e); };
    QCborMap unknown;
    unknown.insert(Message::kType, QStringLiteral("shutdown"));
    QCborMap oldLogin = loginMessage(QStringLiteral("1001"), QStringLiteral("Tulp-1001"));
    // Protocol 0 counts as an old version and is answered with BadVersion.
    oldLogin.insert(Message::kProtocol, 0);
    QCborMap loginWithoutPassword = loginMessage(QStringLiteral("1001"), {});
    // Removes the password field itself, unlike the empty password in loginResults, which is only
    // a wrong password.
    loginWithoutPassword.remove(Message::kPassword);
    QCborMap badRequest = Message::request(1, Message::kOpProcedure, QStringLiteral("x"), {});
    // A text id where a number is expected makes the request malformed.
    badRequest.insert(Message::kId, QStringLiteral("one"));

    // The header alone exceeds the limit before login, so no payload is sent.
    QTest::newRow("over the login cap") << false << rawFrame(LinkLimits::kMaxPayloadBeforeLogin + 1, 0, {}) << code(LinkError::FrameTooLarge);
    QTest::newRow("huge length") << false << rawFrame(0xFFFFFFFFu, 0, {}) << code(LinkError::FrameTooLarge);
    // Seen as a signed 32-bit number this length is negative. It must still be refused as too
    // large.
    QTest::newRow("negative length") << false << rawFrame(0x80000001u, 0, {}) << code(LinkError::FrameTooLarge);
    // After login the higher limit applies, so only a length just above it is refused.
    QTest::newRow("over the cap after login") << true << rawFrame(LinkLimits::kMaxPayloadAfterLogin + 1, 0, {}) << code(LinkError::FrameTooLarge);
    QTest::newRow("bad CBOR") << false << rawFrame(3, 0, "\xFF\xFE\xFD") << code(LinkError::BadFrame);
    QTest::newRow("bad CBOR after login") << true << rawFrame(2, 0, "\xBF\x61") << code(LinkError::BadFrame);
    QTest::newRow("not a map") << false << rawFrame(1, 0, "\x05") << code(LinkError::BadFrame);
    QTest::newRow("unknown flags") << false << rawFrame(1, 0x80, "\xA0") << code(LinkError::BadFrame);
    // Sets the Compressed flag over bytes that do not decompress.
    QTest::newRow("bad compression") << false << rawFrame(4, Frame::Compressed, "nope") << code(LinkError::BadFrame);
    QTest::newRow("unknown message") << false << frameOf(unknown) << code(LinkError::UnknownMessage);
    QTest::newRow("unknown message after login") << true << frameOf(unknown) << code(LinkError::UnknownMessage);
    QTest::newRow("request before login") << false << frameOf(Message::request(1, Message::kOpAdmin, QStringLiteral("broadcast"), {})) << code(LinkError::NotLoggedIn);
    QTest::newRow("keep-alive before login") << false << frameOf(Message::coded(100, {})) << code(LinkError::NotLoggedIn);
    // A text broadcast is a message type that only the server sends.
    QTest::newRow("server message from a client") << false << frameOf(Message::textBroadcast(QStringLiteral("APPMODE;3"))) << code(LinkError::NotAllowed);
    QTest::newRow("old protocol version") << false << frameOf(oldLogin) << code(LinkError::BadVersion);
    QTest::newRow("login without password") << false << frameOf(loginWithoutPassword) << code(LinkError::BadMessage);
    // A login sent on a session that is already logged in is refused with NotAllowed.
    QTest::newRow("second login") << true << frameOf(loginMessage(QStringLiteral("1001"), QStringLiteral("Tulp-1001"))) << code(LinkError::NotAllowed);
    QTest::newRow("request with a text id") << true << frameOf(badRequest) << code(LinkError::BadMessage);
    QTest::newRow("coded without number") << true << frameOf(Message::make(MessageType::Coded)) << code(LinkError::BadMessage);
}

void TestAuctionServer::malformedFramesCloseOnlyThatConnection()
{
    QFETCH(bool, loggedIn);
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);

    AdminClient bystander;   // a logged-in session that must be served on
    // Keeps a second logged-in session open, to show the server still serves it after the bad
    // frame.
    QVERIFY(login(bystander, QStringLiteral("multi"), QStringLiteral("pw-multi")).value(Message::kVerified).toBool());

    AdminClient client;
    QString error;
    // Rows marked loggedIn send their bytes after a login, since the size limits and allowed
    // messages differ before and after it.
    if (loggedIn)
        QVERIFY(login(client, QStringLiteral("multi"), QStringLiteral("pw-multi")).value(Message::kVerified).toBool());
    else
        QVERIFY(client.connectTo(kHost, m_server.port(), 5000, &error));
    QVERIFY(client.sendRaw(bytes));
    QCborMap answer;
    QVERIFY(nextAnswer(client, &answer));
    QCOMPARE(Message::kindOf(answer)->type, MessageType::Error);
    QCOMPARE(answer.value(Message::kCode).toInteger(), code);
    // The server sends the error and then closes, so nothing more arrives within three seconds.
    QVERIFY(!client.receive(&answer, 3000));    // closed after the error
    QVERIFY(!client.isConnected());

    QVERIFY(bystander.sendRaw(frameOf(Message::coded(3, {}))));
    QVERIFY(nextAnswer(bystander, &answer));
    // The bystander's coded 3 is still answered with coded 2, and the server process keeps
    // running.
    QCOMPARE(answer.value(Message::kNumber).toInteger(), 2);
    QVERIFY(m_server.isRunning());
}

void TestAuctionServer::requestErrorsKeepTheConnection()
{
    AdminClient client;
    QVERIFY(login(client, QStringLiteral("1001"), QStringLiteral("Tulp-1001")).value(Message::kVerified).toBool());
    QString error;
    QCborMap result;
    // An unknown procedure fails the call, and the error text names the procedure.
    QVERIFY(!client.call(Message::kOpProcedure, QStringLiteral("spNoSuchProcedure"), {}, &result, &error));
    QVERIFY2(error.contains(QLatin1String("spNoSuchProcedure")), qPrintable(error));
    // An admin call from a non-administrator fails, but the session stays open.
    QVERIFY(!client.call(Message::kOpAdmin, QStringLiteral("broadcast"), {}, &result, &error));
    QCOMPARE(error, QStringLiteral("administrator rights required"));

    // Still served: coded message 3 is answered with the server's coded message 2.
    QVERIFY(client.sendRaw(frameOf(Message::coded(3, {}))));
    QCborMap answer;
    QVERIFY(nextAnswer(client, &answer));
    QCOMPARE(answer.value(Message::kNumber).toInteger(), 2);
    // The coded 2 answer carries text of the form T;digits;digits.
    QVERIFY(QRegularExpression(QStringLiteral("^T;\\d+;\\d+$")).match(answer.value(Message::kText).toString()).hasMatch());
}

void TestAuctionServer::broadcastsReachLoggedInSessionsOnly()
{
    AdminClient listener;
    QVERIFY(login(listener, QStringLiteral("multi"), QStringLiteral("pw-multi")).value(Message::kVerified).toBool());
    AdminClient anonymous;
    QString error;
    QVERIFY(anonymous.connectTo(kHost, m_server.port(), 5000, &error));

    // The last text has a non-numeric mode and must still be passed on as it is.
    for (const QString &text : {QStringLiteral("MATCH;1"), QStringLiteral("CATALOG;21/03/2019"),
                                QStringLiteral("NEXTCATALOG;22-03-2019"), QStringLiteral("APPMODE;3"),
                                QStringLiteral("NEXTMATCH;21/03/2019 14:30:00"), QStringLiteral("APPMODE;x")}) {
        QVERIFY(m_server.broadcast(text));
        QCborMap message;
        // Each broadcast reaches the listener in the order sent and with its exact text.
        QVERIFY(listener.receive(&message, 5000));
        QCOMPARE(Message::kindOf(message)->type, MessageType::TextBroadcast);
        QCOMPARE(message.value(Message::kText).toString(), text);
    }
    QCborMap message;
    // A connection that never logged in gets no broadcast within 300 ms.
    QVERIFY(!anonymous.receive(&message, 300));

    // What was broadcast is what a later login starts from; "APPMODE;x" changed nothing.
    AdminClient later;
    const QCborMap values = login(later, QStringLiteral("multi"), QStringLiteral("pw-multi")).value(Message::kValues).toMap();
    // Mode 3 from "APPMODE;3" is kept because "APPMODE;x" was ignored. The NEXTMATCH date given
    // with slashes comes back as a day number.
    QCOMPARE(values.value(QStringLiteral("ServerMode")).toInteger(), 3);
    QCOMPARE(values.value(QStringLiteral("NextMatch")).toDouble(), DayNumber::fromDateTime(QDateTime(QDate(2019, 3, 21), QTime(14, 30))));
    // Puts the server mode back to the 2 set in initTestCase for the other tests.
    QVERIFY(m_server.broadcast(QStringLiteral("APPMODE;2")));
}

void TestAuctionServer::idleSessionsAreClosed()
{
    ServerProcess server;
    // A separate server with a short idle timeout, so the shared server's sessions are not
    // affected.
    QVERIFY2(server.start({QStringLiteral("--idle-timeout"), QStringLiteral("1")}), qPrintable(server.log()));
    QVERIFY(server.addUser(QStringLiteral("g"), QStringLiteral("pw")) > 0);
    QVERIFY(server.addUser(QStringLiteral("h"), QStringLiteral("pw")) > 0);
    AdminClient quiet, alive;
    QString error;
    QCborMap answer;
    QVERIFY(quiet.connectTo(kHost, server.port(), 5000, &error) && quiet.login(QStringLiteral("g"), QStringLiteral("pw"), &answer, &error));
    QVERIFY(alive.connectTo(kHost, server.port(), 5000, &error) && alive.login(QStringLiteral("h"), QStringLiteral("pw"), &answer, &error));
    QElapsedTimer elapsed;
    elapsed.start();
    // For 2.5 s "alive" sends coded message 100 every 150 ms while "quiet" sends nothing, so only
    // "quiet" passes the timeout.
    while (elapsed.elapsed() < 2500) {
        QVERIFY(alive.sendRaw(frameOf(Message::coded(100, {}))));
        QTest::qWait(150);
    }
    // The IdleTimeout error should already be waiting, so a 100 ms wait is enough.
    QVERIFY(nextAnswer(quiet, &answer, 100));
    QCOMPARE(answer.value(Message::kCode).toInteger(), int(LinkError::IdleTimeout));
    // The server closes the idle session after the error.
    QVERIFY(!quiet.receive(&answer, 2000));
    QVERIFY(alive.isConnected());
    // The session that kept sending gets no error and stays connected.
    QVERIFY(!alive.receive(&answer, 100));   // nothing for the one that kept alive
    QVERIFY(alive.isConnected());
}

void TestAuctionServer::demoDataLoadsOnceWithTheReadmeAccounts()
{
    ServerProcess server;
    QVERIFY(server.start());
    // Runs the admin tool from the build folder against this server, with the admin password
    // passed in the environment. It returns the tool's exit code, or -1 when the tool crashes or
    // runs longer than 60 s.
    const auto loadDemo = [&] {
        QProcess admin;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELVO_ADMIN_PASSWORD"), server.adminPassword());
        admin.setProcessEnvironment(env);
        admin.start(qEnvironmentVariable("TESSARO_BIN_DIR") + QStringLiteral("/kelvo-admin"),
                    {QStringLiteral("--port"), QString::number(server.port()), QStringLiteral("load-demo"),
                     qEnvironmentVariable("TESSARO_SOURCE_DIR") + QStringLiteral("/auction/demo/demo-data.json")});
        return admin.waitForFinished(60000) && admin.exitStatus() == QProcess::NormalExit ? admin.exitCode() : -1;
    };
    QCOMPARE(loadDemo(), 0);
    // The second run exits with 1, because the demo data is loaded only into a new database.
    QCOMPARE(loadDemo(), 1);   // only into a new database

    struct Account { const char *user; const char *password; int result; int userType; int level; };
    // Each entry holds the login, the expected LoginResult, the user type and the user level. The
    // blocked account expects type 0 and level 0, since a refused login carries no user values.
    const Account accounts[] = {
        {"1001", "Tulp-1001", 0, 1, 0}, {"2001", "Commissie-2001", 0, 4, 4}, {"3001", "Logistiek-3001", 0, 3, 0},
        {"6001", "Veilmeester-6001", 0, 6, 2}, {"1009", "Geblokkeerd-1009", 3, 0, 0},
    };
    for (const Account &account : accounts) {
        AdminClient client;
        QString error;
        QCborMap answer;
        QVERIFY(client.connectTo(kHost, server.port(), 5000, &error));
        QVERIFY(client.login(QString::fromLatin1(account.user), QString::fromLatin1(account.password), &answer, &error));
        const QCborMap values = answer.value(Message::kValues).toMap();
        QCOMPARE(values.value(QStringLiteral("LoginResult")).toInteger(), account.result);
        QCOMPARE(values.value(QStringLiteral("UserType")).toInteger(), account.userType);
        QCOMPARE(values.value(QStringLiteral("UserLevel")).toInteger(), account.level);
        QCOMPARE(values.value(QStringLiteral("VerhandelPeriode")).toInteger(), 30);
        // After the demo load the catalog date is today at midnight.
        QCOMPARE(values.value(QStringLiteral("CatalogDate")).toDouble(), DayNumber::fromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
    }
}

// With production hash cost a password check takes a good part of a second; it runs beside the
// event loop, and what a client pipelines after its login waits for the answer.
void TestAuctionServer::passwordChecksDoNotHoldUpOtherSessions()
{
    ServerProcess server;
    // A hash cost meant for interactive use makes each password check slow enough to overlap the
    // other session's request.
    QVERIFY(server.start({QStringLiteral("--hash-cost"), QStringLiteral("interactive")}));
    QVERIFY(server.addUser(QStringLiteral("g"), QStringLiteral("pw-g"), 1, 4, 0, true, true) > 0);
    AdminClient busy;
    QString error;
    QCborMap answer;
    QVERIFY(busy.connectTo(kHost, server.port(), 5000, &error) && busy.login(QStringLiteral("g"), QStringLiteral("pw-g"), &answer, &error));

    AdminClient pending;
    QVERIFY(pending.connectTo(kHost, server.port(), 5000, &error));
    // The login and a coded 3 go out in one write. The coded message must wait until the login is
    // answered.
    QVERIFY(pending.sendRaw(frameOf(loginMessage(QStringLiteral("g"), QStringLiteral("pw-g"))) + frameOf(Message::coded(3, {}))));
    // Sent while the pending login is still being checked. The quick answer shows the check does
    // not block the event loop.
    QVERIFY(busy.sendRaw(frameOf(Message::coded(3, {}))));
    QVERIFY(nextAnswer(busy, &answer));
    QCOMPARE(answer.value(Message::kNumber).toInteger(), 2);
    // The other login is still being checked when the logged-in session got its answer.
    QVERIFY(!pending.receive(&answer, 0));
    // Allows up to ten seconds for the slow password check.
    QVERIFY(nextAnswer(pending, &answer, 10000));
    QCOMPARE(Message::kindOf(answer)->type, MessageType::LoginAnswer);
    QVERIFY(answer.value(Message::kVerified).toBool());
    // The pipelined coded 3 is answered only after the login answer.
    QVERIFY(nextAnswer(pending, &answer));
    QCOMPARE(answer.value(Message::kNumber).toInteger(), 2);
}

// Runs the tests without a GUI application object, which the socket and process work here does not
// need.
QTEST_GUILESS_MAIN(TestAuctionServer)
#include "tst_auctionserver.moc"
