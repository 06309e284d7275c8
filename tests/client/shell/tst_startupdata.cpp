/*
 * Runs the client's startup sequence against a real server process loaded with demo data.
 * initTestCase starts the server once and points the executable folder at a temporary directory.
 * Each test logs in a demo user through login and passes that same client and profile to
 * LoadStartupData, LoadUserValues and CheckSellDate. The checks cover the master tables the login
 * opens, the fourteen progress steps and the tables they open, the per-level profile values, and
 * the sale-date lookup.
 */
#include "aanmelden.h"
#include "apppaths.h"
#include "commandline.h"
#include "modaldriver.h"
#include "providerdataset.h"
#include "serverprocess.h"
#include "startupdata.h"
#include "storedprocdataset.h"
#include "tdmkelvoclient.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestStartupData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void startupStepsAndProfile_data();
    void startupStepsAndProfile();
    void saleDays();

private:
    std::unique_ptr<TdmKelvoClient> login(const QString &user, const QString &password, std::unique_ptr<TUser> *profile);

    ServerProcess m_server;
    QTemporaryDir m_dir;
};

void TestStartupData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The executable folder is the temporary directory, so folders created next to the executable,
    // such as edi, end up there.
    SetExecutableFolder(m_dir.path());
    // If the server fails to start, its log becomes the failure message.
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QString output;
    QVERIFY2(m_server.loadDemoData(&output), qPrintable(output));
}

void TestStartupData::cleanup()
{
    CancelPendingModals();
}

std::unique_ptr<TdmKelvoClient> TestStartupData::login(const QString &user, const QString &password,
                                                       std::unique_ptr<TUser> *profile)
{
    // The client gets an ini path inside the fresh temporary directory, a file these tests never
    // write, and is then pointed at the spawned server's port.
    auto client = std::make_unique<TdmKelvoClient>(nullptr, m_dir.filePath(QStringLiteral("none.ini")));
    client->setServerPort(m_server.port());
    // Credentials arrive as -user= and -pass= command-line arguments; on failure nullptr comes
    // back and the caller's QVERIFY stops the test.
    if (!LoginUser(client.get(), CommandLine({QStringLiteral("-user=") + user, QStringLiteral("-pass=") + password}), true, profile))
        return nullptr;
    return client;
}

void TestStartupData::startupStepsAndProfile_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("agent");
    // Each row gives the level and the commission-agent flag the demo account should come back
    // with.
    QTest::newRow("grower, level below 2") << "1001" << "Tulp-1001" << 0 << false;
    QTest::newRow("commission agent, level 2") << "2001" << "Commissie-2001" << 2 << true;
}

void TestStartupData::startupStepsAndProfile()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, level);
    QFETCH(bool, agent);
    std::unique_ptr<TUser> profile;
    auto client = login(user, password, &profile);
    QVERIFY(client);
    QVERIFY(profile);
    QCOMPARE(profile->Level, level);
    // The master data came with the login, and the edi folder with it.
    for (const char *table : {"tblCountry", "tblCultivars", "tblDivision", "tblEmballage", "tblSex", "tblSize", "tblUnits"})
        QVERIFY2(client->Provider(QLatin1String(table))->isActive(), table);
    QVERIFY(client->Provider(QStringLiteral("tblCultivars"))->recordCount() > 100);
    QVERIFY(QDir(PathNextToExecutable(QStringLiteral("edi"))).exists());

    QStringList steps;
    // The callback receives total, position and caption; trimmed() makes the last call, which has
    // an empty caption, read "14/14".
    const int boxes = LoadStartupData(client.get(), *profile, [&steps](int total, int position, const QString &caption) {
        steps << QStringLiteral("%1/%2 %3").arg(position).arg(total).arg(caption).trimmed();
    });
    const QStringList expected = {
        QStringLiteral("1/14 INLADEN AANVOER"), QStringLiteral("2/14 INLADEN FUSTEN"), QStringLiteral("3/14 INLADEN LOCATIES"),
        QStringLiteral("4/14 INLADEN NIEUWSBRIEF"), QStringLiteral("5/14 INLADEN VERKOOPDAGEN"),
        QStringLiteral("6/14 INLADEN GEBRUIKERS"), QStringLiteral("7/14 INLADEN BIEDINGEN"),
        QStringLiteral("8/14 INLADEN TRANSACTIES"), QStringLiteral("9/14 INLADEN KLASSEN"),
        QStringLiteral("10/14 INLADEN CONDITITIES"), QStringLiteral("11/14 INLADEN CATALOOG"),
        QStringLiteral("12/14 CULTIVAR SELECTIE VOORBEREIDEN"), QStringLiteral("13/14 INLADEN EINDGEBRUIKERS"),
        QStringLiteral("14/14")};
    QCOMPARE(steps, expected);
    // The return value equals the record count of tblFustRelationsFiltered.
    QCOMPARE(boxes, client->Provider(QStringLiteral("tblFustRelationsFiltered"))->recordCount());
    for (const char *table : {"tblSupplyFilteredKweker", "tblLocations", "tblNewsletter", "tblSaleDates", "tblUsers", "tblBidsFilteredKweker"})
        QVERIFY2(client->Provider(QLatin1String(table))->isActive(), table);
    // Sub-numbers only for levels 2 and 4.
    StoredProcDataSet *subNrs = client->StoredProc(QStringLiteral("SpOverviewSubNrsByUserID"));
    // Of these accounts, only the level 2 one opens the sub-number procedure, and the demo data
    // gives it at least three rows.
    QCOMPARE(subNrs->isActive(), level == 2);
    if (level == 2)
        QVERIFY(subNrs->recordCount() >= 3);

    QVERIFY(LoadUserValues(client.get(), *profile, true));
    QVERIFY(!profile->Name.isEmpty());
    QVERIFY(!profile->AddressLine.isEmpty());
    // After LoadUserValues the login account type matches the account type, and IsCommissionAgent
    // agrees with the row's agent flag.
    QCOMPARE(profile->LoginAccountType, profile->AccountType);
    QCOMPARE(IsCommissionAgent(*profile), agent);
    // The grower's own row: another id is not in the list.
    TUser stranger = *profile;
    stranger.CurrentProducerId = 999999;
    QVERIFY(!LoadUserValues(client.get(), stranger, false));
}

void TestStartupData::saleDays()
{
    std::unique_ptr<TUser> profile;
    auto client = login(QStringLiteral("1002"), QStringLiteral("Narcis-1002"), &profile);
    QVERIFY(client);
    QString message = QStringLiteral("unchanged");
    // QDate::dayOfWeek counts Monday as 1, so this finds today if it is a Saturday, otherwise the
    // next Saturday.
    QDate saturday = QDate::currentDate();
    while (saturday.dayOfWeek() != 6)
        saturday = saturday.addDays(1);
    // CheckSellDate returns false and leaves message alone, both before LoadStartupData and for
    // the Saturday afterwards.
    QVERIFY(!CheckSellDate(client.get(), saturday, &message));   // before the list is even open
    QCOMPARE(message, QStringLiteral("unchanged"));
    LoadStartupData(client.get(), *profile, [](int, int, const QString &) {});
    QVERIFY(!CheckSellDate(client.get(), saturday, &message));
    QCOMPARE(message, QStringLiteral("unchanged"));
    // Four days after a Saturday is a Wednesday, here fifty weeks further on; with no row for that
    // date, CheckSellDate returns true and clears message.
    const QDate wednesday = saturday.addDays(4 + 7 * 50);   // far ahead: no row
    QVERIFY(CheckSellDate(client.get(), wednesday, &message));
    QVERIFY(message.isEmpty());
    // A condition string of "x;" yields an empty text.
    QCOMPARE(ConditionTexts(client.get(), QStringLiteral("x;")), QString());
}

QTEST_MAIN(TestStartupData)
#include "tst_startupdata.moc"
