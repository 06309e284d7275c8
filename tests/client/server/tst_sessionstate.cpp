/*
 * Tests pieces of the client session: ClassifyServerAddress on typed server addresses,
 * SessionState's trade-progress calculation and its parsing of server broadcasts, and ServerLink
 * against local QTcpServer peers. One peer accepts and never answers; the other writes bytes the
 * link must reject. The SessionState tests build state directly, with no network involved. The
 * ServerLink tests check that a reply wait keeps the event loop running until its limit, and that
 * a protocol error ends the connection with an inactive state.
 */
#include "daynumber.h"
#include "ipv4address.h"
#include "serverlink.h"
#include "sessionstate.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

class TestSessionState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serverAddresses_data();
    void serverAddresses();
    void tradeProgress_data();
    void tradeProgress();
    void broadcastsThatDoNotParseChangeNothing_data();
    void broadcastsThatDoNotParseChangeNothing();
    void replyWaitKeepsTheEventLoopTurning();
    void garbageFromTheServerDropsTheConnection();
};

void TestSessionState::serverAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("isAddress");
    QTest::addColumn<bool>("beep");
    // Four decimal parts from 0 to 255 are an address, including parts that are 0.
    QTest::newRow("10.0.0.1") << "10.0.0.1" << true << false;
    QTest::newRow("127.0.0.1") << "127.0.0.1" << true << false;
    QTest::newRow("255.255.255.255") << "255.255.255.255" << true << false;
    QTest::newRow("later zero part") << "10.0.0.0" << true << false;
    // A part written with a leading zero is refused, whether it is the first part or a later one.
    QTest::newRow("leading zero first part") << "010.0.0.1" << false << false;
    QTest::newRow("leading zero later part") << "10.01.0.1" << false << false;
    QTest::newRow("part over 255") << "10.0.0.256" << false << false;
    QTest::newRow("ends with the third dot") << "10.0.0." << false << false;
    QTest::newRow("begins with a dot") << ".10.0.0" << false << false;
    QTest::newRow("two dots") << "10.0.1" << false << false;
    QTest::newRow("four digits") << "1000.0.0.1" << false << false;
    QTest::newRow("empty part") << "10..0.1" << false << false;
    QTest::newRow("host name") << "veiling" << false << false;
    QTest::newRow("host with digits") << "veiling1.dravik.nl" << false << false;
    // Only a fourth dot sets beep; every other rejected form here is refused silently.
    QTest::newRow("fourth dot beeps") << "10.0.0.1.5" << false << true;
    QTest::newRow("long last part") << "10.0.0.99999999999" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestSessionState::serverAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, isAddress);
    QFETCH(bool, beep);
    const AddressKind kind = ClassifyServerAddress(address);
    QCOMPARE(kind.isAddress, isAddress);
    QCOMPARE(kind.beep, beep);
}

void TestSessionState::tradeProgress_data()
{
    QTest::addColumn<int>("periodMinutes");
    QTest::addColumn<double>("minutesIn");
    QTest::addColumn<bool>("computed");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("stops");
    QTest::addColumn<int>("interval");
    // The rows show the refresh interval shrinking as trade advances: 5000 ms at 0 and 24 percent,
    // 4000 at 30, 3000 at 50, and 2000 at 80 and 99.
    QTest::newRow("0%") << 100 << 0.0 << true << 0 << false << 5000;
    QTest::newRow("24%") << 100 << 24.0 << true << 24 << false << 5000;
    QTest::newRow("30%") << 100 << 30.0 << true << 30 << false << 4000;
    QTest::newRow("50%") << 100 << 50.0 << true << 50 << false << 3000;
    QTest::newRow("80%") << 100 << 80.0 << true << 80 << false << 2000;
    QTest::newRow("99%") << 100 << 99.0 << true << 99 << false << 2000;
    // At or past the end, and before the start, the timer stops with interval 0, and the percent
    // is held at 100 or 0.
    QTest::newRow("100%") << 100 << 100.0 << true << 100 << true << 0;
    QTest::newRow("after the end") << 30 << 45.0 << true << 100 << true << 0;
    QTest::newRow("before the start") << 30 << -3.0 << true << 0 << true << 0;
    // With no period length nothing is computed, and percent and interval stay 0.
    QTest::newRow("no period length") << 0 << 5.0 << false << 0 << false << 0;
}

void TestSessionState::tradeProgress()
{
    QFETCH(int, periodMinutes);
    QFETCH(double, minutesIn);
    QFETCH(bool, computed);
    QFETCH(int, percent);
    QFETCH(bool, stops);
    QFETCH(int, interval);
    SessionState state;
    state.TradePeriodMinutes = periodMinutes;
    // The trade start is a day number, so minutes are turned into days by dividing by 1440. For
    // example, 30 minutes into a 100-minute period gives 45000.5 + 30/1440 ≈ 45000.5208, which is
    // 30 percent.
    state.setServerMode(3, 45000.5);
    const SessionState::TradeTick tick = state.tradeProgress(45000.5 + minutesIn / 1440);
    QCOMPARE(tick.computed, computed);
    QCOMPARE(tick.percent, percent);
    QCOMPARE(tick.stopTimer, stops);
    QCOMPARE(tick.intervalMs, interval);
}

void TestSessionState::broadcastsThatDoNotParseChangeNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no semicolon") << "APPMODE";
    QTest::newRow("unknown command") << "FOO;3";
    // Commands are matched case-sensitively, so the lower-case form is ignored.
    QTest::newRow("lower case command") << "appmode;3";
    QTest::newRow("MATCH") << "MATCH;1";
    QTest::newRow("APPMODE not a number") << "APPMODE;drie";
    // Each date row fails only on its date part: day 32, month 13, a two-digit year, or hour 25.
    QTest::newRow("CATALOG day 32") << "CATALOG;32/03/2019";
    QTest::newRow("CATALOG month 13") << "NEXTCATALOG;21-13-2019";
    QTest::newRow("CATALOG two-digit year") << "CATALOG;21/03/19";
    QTest::newRow("NEXTMATCH bad time") << "NEXTMATCH;21/03/2019 25:00";
    QTest::newRow("NEXTMATCH garbage") << "NEXTMATCH;morgen";
    QTest::newRow("empty") << "";
}

void TestSessionState::broadcastsThatDoNotParseChangeNothing()
{
    QFETCH(QString, text);
    SessionState state;
    state.TradePeriodMinutes = 30;
    state.setServerMode(2, 45000);
    state.CatalogDate = 1;
    state.NextCatalogDate = 2;
    state.setNextMatch(3);
    // A copy taken after setting every field, so each field the parser could touch can be compared
    // afterwards.
    const SessionState before = state;
    // Every row must report Change::Nothing and leave mode, trade start, both catalog dates and
    // the next match unchanged.
    QCOMPARE(state.applyBroadcast(text, 45001), SessionState::Change::Nothing);
    QCOMPARE(state.ServerMode, before.ServerMode);
    QCOMPARE(state.TradeStart, before.TradeStart);
    QCOMPARE(state.CatalogDate, before.CatalogDate);
    QCOMPARE(state.NextCatalogDate, before.NextCatalogDate);
    QCOMPARE(state.NextMatchServer, before.NextMatchServer);
}

// A server that accepts and never answers: the wait ends at its limit, and timers kept running
// meanwhile.
void TestSessionState::replyWaitKeepsTheEventLoopTurning()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    ServerLink link;
    QSignalSpy state(&link, &ServerLink::connectionState);
    link.open(QStringLiteral("127.0.0.1"), true, silent.serverPort(), QStringLiteral("u"), QStringLiteral("p"));
    // The TCP connect completes even though the server never reads, so the link reports itself
    // active.
    QTRY_VERIFY(link.isActive());
    const qint64 id = link.sendRequest(QLatin1StringView("query"), QStringLiteral("x"), {});
    QVERIFY(id > 0);
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A 20 ms timer over a 400 ms wait would tick about 20 times; at least 5 ticks shows events
    // were handled during the wait while leaving slack for a slow machine.
    timer.start(20);
    QCborMap result;
    QString error;
    QCOMPARE(link.waitForReply(id, 400, &result, &error), ServerLink::Wait::Timeout);
    QVERIFY(ticks >= 5);
    // The timeout message names the 400 ms limit that was passed in.
    QVERIFY(error.contains(QLatin1String("400")));
}

void TestSessionState::garbageFromTheServerDropsTheConnection()
{
    QTcpServer rogue;
    QVERIFY(rogue.listen(QHostAddress::LocalHost));
    connect(&rogue, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = rogue.nextPendingConnection();
        // The peer writes these 8 bytes as soon as it accepts, before any request arrives.
        socket->write(QByteArray("\x00\x00\x00\x03\x00\xFF\xFF\xFF", 8));
    });
    ServerLink link;
    QList<std::pair<bool, QString>> states;
    connect(&link, &ServerLink::connectionState, [&](bool active, const QString &status) { states.append({active, status}); });
    link.open(QStringLiteral("127.0.0.1"), true, rogue.serverPort(), QStringLiteral("u"), QStringLiteral("p"));
    // The link first reports itself active after the connect, then inactive with a status starting
    // with "Protocol error" once it reads the bytes.
    QTRY_COMPARE(states.size(), 2);
    QCOMPARE(states[0].first, true);
    QCOMPARE(states[1].first, false);
    QVERIFY2(states[1].second.startsWith(QLatin1String("Protocol error")), qPrintable(states[1].second));
    QVERIFY(!link.isActive());
}

QTEST_GUILESS_MAIN(TestSessionState)
#include "tst_sessionstate.moc"
