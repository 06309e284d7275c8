// bench_providers: a fresh kelvo-auction with 10,000 lots of one grower and 100,000 of another;
// a client opens each grower's lot list over the link (time, bytes on the wire, memory) and a
// client-side filter runs over the larger one. sqlite3 reads the same rows from the same
// database file in the same run for comparison.
#include "adminclient.h"
#include "frame.h"
#include "message.h"
#include "providerdataset.h"
#include "sessionclock.h"
#include "tdmkelvoclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {

// One stream on stdout shared by every report line; it is flushed after each table row so rows
// show as they are measured.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Linux only: VmRSS from /proc/self/status, in kB. Returns -1 when the file cannot be opened and 0
// when the line is not found, since an empty capture converts to 0.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// Runs the sqlite3 shell with the database file and one statement as arguments, waiting up to 300
// s. False on timeout or a non-zero exit; stdout is kept only when output is given.
bool sqlite(const QString &db, const QString &sql, QByteArray *output = nullptr)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {db, sql});
    if (!shell.waitForFinished(300000) || shell.exitCode() != 0)
        return false;
    if (output)
        *output = shell.readAllStandardOutput();
    return true;
}

// Lots with every column filled as a grower's list has them.
QString fillLots(int grower, int count, int cultivar)
{
    // A recursive CTE counts i from 1 to count (%2) and inserts one lot per i for grower %1 with
    // cultivar key %3; most columns vary with i by small moduli.
    return QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
        " INSERT INTO tblSupply (splglobalid, splproducerid, splboxes, splboxcontent, spltotalamount, splboxesoriginal,"
        " splcondition, splcultivar, splunit, splemballage, splsex, spldivision, splsize, splquality, splstatus,"
        " spltransactionprice, spllocationid, splselldate, spldeliverdate, spldatelogistics, splhall, splhalllocation,"
        " splcatalognumber, splauction, splremark, splsaleprice, splsendtokelvo, splstartdate, splminamount, splexpect,"
        " splBackOffice, splOriginCountry, splcertificaatnr, sploogstjaar, splLogistiekAantal, splRest, splbookedby,"
        " splchangedby, splBlind, splIsSelect, splIsConfirmed)"
        " SELECT printf('G%1-%08d', i), %1, 1 + i % 40, 250, (1 + i % 40) * 250, 1 + i % 40, ';' || (i % 7) || ';', '%3',"
        " '1', '2', '3', '4', '10', 'A1 kwaliteit', i % 2, 0.0, 1, 45000 + i % 30, 45001 + i % 30, 0, 1,"
        " printf('R%02d', i % 99), i, 1, printf('partij %d van kweker %1', i), 120.5 + i % 50, i % 2, 45000, 1, 0,"
        " 0, 'NL', printf('NAK-%06d', i), 2024, 0, i % 250, %1, %1, 0, 0, 0 FROM n")
        .arg(grower).arg(count).arg(cultivar);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    const QString logPath = dir.filePath(QStringLiteral("server.log"));
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The admin password is given to the server through its environment and used for the admin
    // login below.
    env.insert(QStringLiteral("KELVO_ADMIN_PASSWORD"), QStringLiteral("bench-admin"));
    server.setProcessEnvironment(env);
    server.setStandardErrorFile(logPath);
    // Port 0 lets the server choose one; the loop below reads the chosen port from its stderr log.
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelvo-auction"),
                 {QStringLiteral("--db"), db, QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--listen"),
                  QStringLiteral("127.0.0.1"), QStringLiteral("--hash-cost"), QStringLiteral("minimal"),
                  QStringLiteral("--idle-timeout"), QStringLiteral("600")});
    quint16 port = 0;
    static const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
    // Polls up to 100 times at 100 ms, about ten seconds, reopening the log each time to see new
    // output.
    for (int i = 0; i < 100 && !port; ++i) {
        QThread::msleep(100);
        QFile log(logPath);
        const auto m = log.open(QIODevice::ReadOnly) ? listening.match(QString::fromUtf8(log.readAll())) : QRegularExpressionMatch();
        port = m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
    }
    if (!port) {
        out() << "server did not start\n";
        return 1;
    }
    AdminClient admin;
    QString error;
    QCborMap answer;
    QCborMap result;
    if (!admin.connectTo(QStringLiteral("127.0.0.1"), port, 5000, &error)
        || !admin.login(QStringLiteral("admin"), QStringLiteral("bench-admin"), &answer, &error))
        return out() << "admin login failed: " << error << '\n', 1;
    QCborMap user;
    // A staff user with multi-login set, since the client and the probe below both log in as staff
    // at once.
    user.insert(QStringLiteral("row"), QCborMap{{QStringLiteral("usrloginname"), QStringLiteral("staff")},
                                                {QStringLiteral("usrname"), QStringLiteral("LOGISTIEK")},
                                                {QStringLiteral("usractive"), true}, {QStringLiteral("usrmultilogin"), true},
                                                {QStringLiteral("usraccounttype"), 5}});
    user.insert(QStringLiteral("password"), QStringLiteral("bench-pw"));
    user.insert(QStringLiteral("userType"), 3);
    QCborMap cultivar;
    cultivar.insert(QStringLiteral("table"), QStringLiteral("tblCultivars"));
    cultivar.insert(QStringLiteral("row"), QCborMap{{QStringLiteral("cltdescription"), QStringLiteral("APELDOORN")}});
    if (!admin.call(Message::kOpAdmin, QStringLiteral("addUser"), user, &result, &error)
        || !admin.call(Message::kOpAdmin, QStringLiteral("addRow"), cultivar, &result, &error))
        return out() << "set-up failed: " << error << '\n', 1;
    // result holds addRow's reply here, as the second call overwrote addUser's; the new cultivar's
    // key becomes the lots' splcultivar.
    const int cultivarId = int(result.value(QStringLiteral("key")).toInteger());
    const QList<QPair<int, int>> growers{{101, 10000}, {102, 100000}};
    for (const auto &[grower, count] : growers) {
        // Lots go into the database file straight through sqlite3 while the server runs, not
        // through the admin calls.
        if (!sqlite(db, fillLots(grower, count, cultivarId)))
            return out() << "filling lots failed\n", 1;
    }

    TdmKelvoClient client(std::make_shared<SystemClock>(), dir.filePath(QStringLiteral("Tessaro.ini")));
    client.setServerPort(port);
    bool answered = false;
    // The callback only notes that an answer came; whether the login worked is checked with
    // Connected() after the wait.
    client.OnLoginResult.set([&](bool, int, int, const LoginValues &) { answered = true; });
    client.ConnectAstaClient(QStringLiteral("127.0.0.1"), QStringLiteral("staff"), QStringLiteral("bench-pw"));
    QElapsedTimer wait;
    wait.start();
    // Pumps events until the login answers or ten seconds pass.
    while (!answered && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!client.Connected())
        return out() << "client login failed\n", 1;

    AdminClient probe;   // the same reply once more, to count its bytes as the server frames them
    // Errors here are not checked; a failed probe shows up when its call fails below.
    probe.connectTo(QStringLiteral("127.0.0.1"), port, 5000, &error);
    probe.login(QStringLiteral("staff"), QStringLiteral("bench-pw"), &answer, &error);

    out() << "rows     link ms  reply ms  wire bytes  bytes/row  dataset bytes  RSS growth KB  sqlite3 ms  sqlite3 bytes\n";
    ProviderDataSet *supply = client.Provider(QStringLiteral("tblSupplyFilteredKweker"));
    for (const auto &[grower, count] : growers) {
        // Resident memory before and after the open gives the client's growth in kB for this
        // grower's rows.
        const qint64 rssBefore = residentKb();
        QElapsedTimer clock;
        clock.start();
        if (!client.OpenForGrower(supply, grower))
            return out() << "open failed: " << supply->requestError() << '\n', 1;
        // The time OpenForGrower took over the link, reported as link ms.
        const qint64 linkMs = clock.elapsed();
        const qint64 rssGrowth = residentKb() - rssBefore;

        // A provider open asking for the same grower's lots by parameter and filter text, sent by
        // the probe so its reply can be measured.
        QCborMap params;
        params.insert(Message::kParams, QCborMap{{QStringLiteral("producerid"), grower}});
        params.insert(Message::kFilter, QStringLiteral("splproducerid=%1").arg(grower));
        clock.restart();
        if (!probe.call(Message::kOpProviderOpen, QStringLiteral("dmKelvo.apSupplyFilteredKweker"), params, &result, &error))
            return out() << "probe failed: " << error << '\n', 1;
        const qint64 replyMs = clock.elapsed();
        // The reply is framed again, with request id 1, to count the bytes it takes on the wire.
        const qsizetype wire = Frame::encode(Message::reply(1, result)).size();

        QByteArray rows;
        clock.restart();
        // The same grower's rows read straight from the view through sqlite3, sorted by splid;
        // only the time and the output size are reported.
        sqlite(db, QStringLiteral("SELECT * FROM VWSUPPLY WHERE splproducerid = %1 ORDER BY splid").arg(grower), &rows);
        const qint64 sqliteMs = clock.elapsed();
        // Placeholders are filled in number order, and %9 (reply ms) sits third in the text to
        // match the header. bytes/row divides the wire bytes by the lots inserted for this grower.
        out() << QStringLiteral("%1 %2 %9 %3 %4 %5 %6 %7 %8\n")
                     .arg(supply->recordCount(), 6).arg(linkMs, 10).arg(wire, 11).arg(double(wire) / count, 10, 'f', 1)
                     .arg(supply->rowBytes(), 14).arg(rssGrowth, 14).arg(sqliteMs, 11).arg(rows.size(), 14).arg(replyMs, 9);
        out().flush();
    }

    // The client-side filter of a lot list over the 100,000 rows.
    const QString filterText = QStringLiteral("(splboxes > 10) and (Upper(cultivarname) like '%APEL%') and (splselldate >= '15-03-2023')");
    QElapsedTimer clock;
    clock.start();
    supply->setFilter(filterText);
    supply->setFiltered(true);
    out() << "filter over " << supply->fields().size() << " columns, 100000 rows: " << clock.elapsed() << " ms, "
          << supply->recordCount() << " rows shown\n";
    // Closes the list, then stops the server and waits up to five seconds for it to exit.
    client.Provider(QStringLiteral("tblSupplyFilteredKweker"))->Close();
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
