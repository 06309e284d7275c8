/*
 * Runs full TdmKelvoClient sessions and bare AdminClient connections against one ServerProcess
 * that initTestCase starts and seeds through admin calls: two growers, an agent who represents
 * grower A, a staff user, a cultivar, a sub-number row and version info. login() builds a complete
 * client with its own settings file and waits for the login callback. raw() gives a bare protocol
 * connection that can send requests the normal client never would. lotCount() counts both growers'
 * supply rows through a staff connection, so a test can prove that a refused or broken request
 * committed nothing. Rows made by earlier tests stay on the shared server, so tests compare counts
 * before and after instead of expecting fixed totals.
 */
#include "adminclient.h"
#include "frame.h"
#include "message.h"
#include "providerdataset.h"
#include "serverprocess.h"
#include "sessionclock.h"
#include "storedprocdataset.h"
#include "tdmkelvoclient.h"

#include <QCborArray>
#include <QTemporaryDir>
#include <QtTest>

// Real clients on one real server: opening, applying and pushed rows, the access rights a
// hostile client meets, and the start-up procedures.
class TestProviders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyProviderOpens();
    void lotChangedByColleagueArrivesOtherGrowerNever();
    void rejectedApplyLeavesBothSidesUnchanged();
    void bidCountFollowsBids();
    void hostileClientIsRefused_data();
    void hostileClientIsRefused();
    void droppedMidApplyCommitsNothing();
    void blobsTravelOnlyWhenAsked();
    void expiredUserDisappearsUnderStartFilter();
    void startupProcedures();

private:
    std::unique_ptr<TdmKelvoClient> login(const QString &user);
    std::unique_ptr<AdminClient> raw(const QString &user);
    bool insertLot(TdmKelvoClient *client, ProviderDataSet *supply, int grower, int boxes);
    int lotCount();

    ServerProcess m_server;
    QTemporaryDir m_dir;
    // User ids returned by addUser; they stay 0 until initTestCase has seeded the server.
    int m_growerA = 0;
    int m_growerB = 0;
    int m_agent = 0;
    int m_cultivar = 0;
    // Counter that gives each login() a settings file name of its own.
    int m_clients = 0;
};

namespace {
// One password shared by every seeded user, used by both login() and raw().
const QString kPassword = QStringLiteral("Bol-2024!");
QString supplyName() { return QStringLiteral("tblSupplyFilteredKweker"); }
}

void TestProviders::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_growerA = int(m_server.addUser(QStringLiteral("3001"), kPassword, 1, 4, 0, true, true));
    m_growerB = int(m_server.addUser(QStringLiteral("3002"), kPassword, 1, 4, 0, true, true));
    m_agent = int(m_server.addUser(QStringLiteral("2001"), kPassword, 4, 3, 4, true, true));
    QVERIFY(m_server.addUser(QStringLiteral("staff"), kPassword, 3, 5, 0, true, true) > 0);
    QVERIFY(m_growerA > 0 && m_growerB > 0 && m_agent > 0);
    QCborMap result;
    QCborMap params;
    params.insert(QStringLiteral("table"), QStringLiteral("tblCultivars"));
    params.insert(QStringLiteral("row"), QCborMap{{QStringLiteral("cltdescription"), QStringLiteral("APELDOORN")},
                                                  {QStringLiteral("cltActive"), true}});
    QVERIFY(m_server.admin(QStringLiteral("addRow"), params, &result));
    // The new cultivar's key; insertLot writes it as text into splcultivar, and the view then
    // shows its description as cultivarname.
    m_cultivar = int(result.value(QStringLiteral("key")).toInteger());
    // The agent represents grower A.
    params.insert(QStringLiteral("table"), QStringLiteral("tblSubNumbers"));
    // The same params map is reused: insert replaces the existing "table" and "row" entries, so no
    // stale row is sent with the next call.
    params.insert(QStringLiteral("row"), QCborMap{{QStringLiteral("snruserid"), m_agent}, {QStringLiteral("snrsubid"), 1},
                                                  {QStringLiteral("snractive"), 1}, {QStringLiteral("snrenduserid"), m_growerA}});
    QVERIFY(m_server.admin(QStringLiteral("addRow"), params));
    // startupProcedures reads this row back through spGetVersionInfo and expects the supplier
    // value set here.
    params.insert(QStringLiteral("table"), QStringLiteral("tblVersionInfo"));
    params.insert(QStringLiteral("row"), QCborMap{{QStringLiteral("vnfBuyer"), QStringLiteral("2.1.0")},
                                                  {QStringLiteral("vnfSupplier"), QStringLiteral("3.4.1")},
                                                  {QStringLiteral("vnfDownloadUrl"), QStringLiteral("http://127.0.0.1/TessaroSetup.exe")}});
    QVERIFY(m_server.admin(QStringLiteral("addRow"), params));
}

std::unique_ptr<TdmKelvoClient> TestProviders::login(const QString &user)
{
    // ++m_clients gives every client its own settings file in the temporary directory, so two
    // logins in one test never share one.
    auto client = std::make_unique<TdmKelvoClient>(std::make_shared<SystemClock>(),
                                                   m_dir.filePath(QStringLiteral("Tessaro%1.ini").arg(++m_clients)));
    client->setServerPort(m_server.port());
    // The result is held in a shared_ptr captured by value, because the callback stays stored in
    // the client after this function returns; -1 means no answer yet.
    auto verified = std::make_shared<int>(-1);
    client->OnLoginResult.set([verified](bool ok, int, int, const LoginValues &) { *verified = ok ? 1 : 0; });
    // The function returns null if the connect fails, if no login result arrives within 10 s, or
    // if the server answers with a refusal.
    if (!client->ConnectAstaClient(QStringLiteral("127.0.0.1"), user, kPassword)
        || !QTest::qWaitFor([&] { return *verified >= 0; }, 10000) || *verified != 1)
        return nullptr;
    return client;
}

std::unique_ptr<AdminClient> TestProviders::raw(const QString &user)
{
    auto client = std::make_unique<AdminClient>();
    QString error;
    QCborMap answer;
    // The function returns null unless the connection opens within 5000 ms, the login exchange
    // succeeds and the answer marks the user as verified.
    if (!client->connectTo(QStringLiteral("127.0.0.1"), m_server.port(), 5000, &error)
        || !client->login(user, kPassword, &answer, &error) || !answer.value(Message::kVerified).toBool())
        return nullptr;
    return client;
}

bool TestProviders::insertLot(TdmKelvoClient *client, ProviderDataSet *supply, int grower, int boxes)
{
    // The && chain stops at the first step that fails. On success the dataset's current record is
    // the new lot, which callers read splid from. The remark puts an apostrophe into every
    // inserted lot.
    return supply->append() && supply->setValue(supply->fieldIndex(QStringLiteral("splproducerid")), grower)
        && supply->setValue(supply->fieldIndex(QStringLiteral("splcultivar")), QString::number(m_cultivar))
        && supply->setValue(supply->fieldIndex(QStringLiteral("splboxes")), boxes)
        && supply->setValue(supply->fieldIndex(QStringLiteral("splremark")), QStringLiteral("it's fine"))
        && supply->post() && client->ApplyUpdates(supply);
}

int TestProviders::lotCount()
{
    // A new staff connection is opened on each call; -1 tells the caller that the staff login
    // failed.
    auto staff = raw(QStringLiteral("staff"));
    QString error;
    if (!staff)
        return -1;
    // Every lot, sent or not, through the staff's view of the supply.
    QCborMap params;
    params.insert(Message::kParams, QCborMap{{QStringLiteral("producerid"), m_growerA}});
    QCborMap a, b;
    // The provider is opened once for each grower, because it returns only the rows of the
    // producerid it is given. If a call returns a map without rows, that grower contributes zero.
    staff->call(Message::kOpProviderOpen, QStringLiteral("dmKelvo.apSupplyFilteredKweker"), params, &a, &error);
    params.insert(Message::kParams, QCborMap{{QStringLiteral("producerid"), m_growerB}});
    staff->call(Message::kOpProviderOpen, QStringLiteral("dmKelvo.apSupplyFilteredKweker"), params, &b, &error);
    return int(a.value(Message::kRows).toArray().size() + b.value(Message::kRows).toArray().size());
}

void TestProviders::everyProviderOpens()
{
    auto staff = login(QStringLiteral("staff"));
    QVERIFY(staff);
    // These providers are bound to one grower and are opened through OpenForGrower; the others
    // open without a grower.
    const QStringList growerBound{QStringLiteral("tblSupplyFilteredKweker"), QStringLiteral("tblBidsFilteredKweker"),
                                  QStringLiteral("tblTransactionsFilteredKweker"), QStringLiteral("tblFustRelationsFiltered")};
    const QStringList others{QStringLiteral("tblUsers"), QStringLiteral("tblLocations"), QStringLiteral("tblSaleDates"),
                             QStringLiteral("tblNewsletter"), QStringLiteral("tblCultivars"), QStringLiteral("tblSex"),
                             QStringLiteral("tblDivision"), QStringLiteral("tblSize"), QStringLiteral("tblUnits"),
                             QStringLiteral("tblEmballage"), QStringLiteral("tblCountry")};
    for (const QString &name : growerBound) {
        ProviderDataSet *dataSet = staff->Provider(name);
        QVERIFY2(staff->OpenForGrower(dataSet, m_growerA), qPrintable(name + QLatin1Char(' ') + dataSet->requestError()));
    }
    for (const QString &name : others) {
        ProviderDataSet *dataSet = staff->Provider(name);
        QVERIFY2(dataSet->Open(), qPrintable(name + QLatin1Char(' ') + dataSet->requestError()));
    }
    ProviderDataSet *requests = staff->Provider(QStringLiteral("tblSupplyRequestUser"));
    // The request list is opened for grower B through its userid parameter, and must then expose
    // the joined cndDescription column.
    requests->setParam(QStringLiteral("userid"), m_growerB);
    QVERIFY2(requests->Open(), qPrintable(requests->requestError()));
    QVERIFY(requests->fieldIndex(QStringLiteral("cndDescription")) >= 0);
    QVERIFY(staff->Provider(QStringLiteral("tblTransactionsFilteredKweker"))->fieldIndex(QStringLiteral("LOCATION")) >= 0);
    QVERIFY(staff->Provider(QStringLiteral("tblFustRelationsFiltered"))->fieldIndex(QStringLiteral("fustname")) >= 0);
    // An unknown provider name yields a null pointer rather than a dataset.
    QVERIFY(!staff->Provider(QStringLiteral("tblNoSuchTable")));
    // initTestCase seeds four users, so at least that many rows come back.
    QVERIFY(staff->Provider(QStringLiteral("tblUsers"))->recordCount() >= 4);
}

void TestProviders::lotChangedByColleagueArrivesOtherGrowerNever()
{
    auto first = login(QStringLiteral("3001"));
    // Two sessions of the same grower act as colleagues; the third session belongs to grower B and
    // must never see grower A's changes.
    auto colleague = login(QStringLiteral("3001"));
    auto other = login(QStringLiteral("3002"));
    QVERIFY(first && colleague && other);
    ProviderDataSet *mine = first->Provider(supplyName());
    ProviderDataSet *theirs = colleague->Provider(supplyName());
    ProviderDataSet *foreign = other->Provider(supplyName());
    QVERIFY(first->OpenForGrower(mine, m_growerA));
    QVERIFY(colleague->OpenForGrower(theirs, m_growerA));
    QVERIFY(other->OpenForGrower(foreign, m_growerB));
    const int before = theirs->recordCount();

    // The insert gets its key and the view's columns back, without counting as a change.
    QVERIFY2(insertLot(first.get(), mine, m_growerA, 12), qPrintable(mine->requestError()));
    QVERIFY(mine->field(QStringLiteral("splid")).asInteger() > 0);
    QCOMPARE(mine->field(QStringLiteral("cultivarname")).asString(), QStringLiteral("APELDOORN"));
    QCOMPARE(mine->field(QStringLiteral("Kweker")).asString(), QStringLiteral("USER 3001"));
    QCOMPARE(mine->field(QStringLiteral("TotalBids")).asInteger(), 0);
    QVERIFY(!mine->hasChanges());
    const int lot = mine->field(QStringLiteral("splid")).asInteger();

    // The colleague sees it without a refresh, and then a change of it.
    QTRY_COMPARE_WITH_TIMEOUT(theirs->recordCount(), before + 1, 5000);
    QVERIFY(theirs->locate(QStringLiteral("splid"), lot));
    QCOMPARE(theirs->field(QStringLiteral("cultivarname")).asString(), QStringLiteral("APELDOORN"));
    QVERIFY(mine->edit());
    QVERIFY(mine->setValue(mine->fieldIndex(QStringLiteral("splboxes")), 20));
    QVERIFY(mine->post());
    QVERIFY(first->ApplyUpdates(mine));
    // The comma expression re-locates the lot before every poll, so each attempt reads splboxes
    // from that lot's record, whatever record the pushed change left current.
    QTRY_COMPARE_WITH_TIMEOUT((theirs->locate(QStringLiteral("splid"), lot), theirs->field(QStringLiteral("splboxes")).asInteger()), 20, 5000);

    // Another grower's lot never arrives: the other client's own list has it at once.
    const int foreignBefore = foreign->recordCount();
    QVERIFY(insertLot(other.get(), foreign, m_growerB, 5));
    // The inserting client's own list grows at once, without waiting for a push.
    QCOMPARE(foreign->recordCount(), foreignBefore + 1);
    // Gives a wrongly routed push 300 ms to arrive before asserting that neither grower A session
    // changed.
    QTest::qWait(300);
    QCOMPARE(theirs->recordCount(), before + 1);
    QCOMPARE(mine->recordCount(), before + 1);

    // A deleted lot goes from the colleague's list too.
    QVERIFY(mine->locate(QStringLiteral("splid"), lot));
    QVERIFY(mine->remove());
    QVERIFY(first->ApplyUpdates(mine));
    // After the delete, the colleague's count goes back to its value before the insert.
    QTRY_COMPARE_WITH_TIMEOUT(theirs->recordCount(), before, 5000);
}

void TestProviders::rejectedApplyLeavesBothSidesUnchanged()
{
    auto first = login(QStringLiteral("3001"));
    auto colleague = login(QStringLiteral("3001"));
    QVERIFY(first && colleague);
    ProviderDataSet *mine = first->Provider(supplyName());
    ProviderDataSet *theirs = colleague->Provider(supplyName());
    QVERIFY(first->OpenForGrower(mine, m_growerA));
    QVERIFY(insertLot(first.get(), mine, m_growerA, 7));
    const int lot = mine->field(QStringLiteral("splid")).asInteger();
    // The colleague opens after the insert, so its copy already contains the lot.
    QVERIFY(colleague->OpenForGrower(theirs, m_growerA));

    // Both edit the same lot; the colleague applies first.
    QVERIFY(mine->locate(QStringLiteral("splid"), lot) && mine->edit());
    QVERIFY(mine->setValue(mine->fieldIndex(QStringLiteral("splboxes")), 8) && mine->post());
    QVERIFY(theirs->locate(QStringLiteral("splid"), lot) && theirs->edit());
    QVERIFY(theirs->setValue(theirs->fieldIndex(QStringLiteral("splboxes")), 9) && theirs->post());
    // The colleague's value 9 reaches the server first, which makes the 8 pending in mine stale.
    QVERIFY(colleague->ApplyUpdates(theirs));
    const int lotsBefore = lotCount();

    // The stale apply, together with a new lot, is refused whole.
    QVERIFY(mine->append());
    QVERIFY(mine->setValue(mine->fieldIndex(QStringLiteral("splproducerid")), m_growerA));
    QVERIFY(mine->setValue(mine->fieldIndex(QStringLiteral("splboxes")), 1) && mine->post());
    // The stale modify and the new insert travel in one apply, and the server refuses both.
    QVERIFY(!first->ApplyUpdates(mine));
    QVERIFY2(mine->requestError().contains(QStringLiteral("changed by another user")), qPrintable(mine->requestError()));
    // Both pending changes stay in the local change log, the local record still shows 8, and
    // lotCount proves the insert was not committed either.
    QCOMPARE(mine->changeCount(), 2);
    QVERIFY(mine->locate(QStringLiteral("splid"), lot));
    QCOMPARE(mine->field(QStringLiteral("splboxes")).asInteger(), 8);
    QCOMPARE(lotCount(), lotsBefore);
    QVERIFY(theirs->locate(QStringLiteral("splid"), lot));
    QCOMPARE(theirs->field(QStringLiteral("splboxes")).asInteger(), 9);

    // After cancelling, the pushed version is what the grower sees on reopening.
    mine->cancelUpdates();
    QVERIFY(first->OpenForGrower(mine, m_growerA));
    QVERIFY(mine->locate(QStringLiteral("splid"), lot));
    QCOMPARE(mine->field(QStringLiteral("splboxes")).asInteger(), 9);
}

void TestProviders::bidCountFollowsBids()
{
    auto client = login(QStringLiteral("3001"));
    QVERIFY(client);
    ProviderDataSet *supply = client->Provider(supplyName());
    ProviderDataSet *bids = client->Provider(QStringLiteral("tblBidsFilteredKweker"));
    QVERIFY(client->OpenForGrower(supply, m_growerA));
    QVERIFY(client->OpenForGrower(bids, m_growerA));
    QVERIFY(insertLot(client.get(), supply, m_growerA, 4));
    const int lot = supply->field(QStringLiteral("splid")).asInteger();
    QVERIFY(bids->append());
    QVERIFY(bids->setValue(bids->fieldIndex(QStringLiteral("bidsupplyid")), lot));
    QVERIFY(bids->setValue(bids->fieldIndex(QStringLiteral("bidproducerid")), m_growerA));
    // The bid is tied to the lot through bidsupplyid.
    QVERIFY(bids->setValue(bids->fieldIndex(QStringLiteral("bidprice")), 0.35) && bids->post());
    QVERIFY2(client->ApplyUpdates(bids), qPrintable(bids->requestError()));
    QVERIFY(bids->field(QStringLiteral("bidid")).asInteger() > 0);
    // TotalBids comes from the server; it only reaches 1 through a pushed refresh of the supply
    // row, because the client never edits it.
    QTRY_COMPARE_WITH_TIMEOUT((supply->locate(QStringLiteral("splid"), lot), supply->field(QStringLiteral("TotalBids")).asInteger()), 1, 5000);
}

void TestProviders::hostileClientIsRefused_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("json");   // params; %A grower A, %B grower B, %L a lot of grower A

    const QString supply = QStringLiteral("dmKelvo.apSupplyFilteredKweker");
    // Grower B's connection asks for grower A's lots outright.
    QTest::newRow("open another grower") << "providerOpen" << supply << R"({"params": {"producerid": %A}})";
    QTest::newRow("filter on another grower")
        << "providerOpen" << supply << R"({"params": {"producerid": %B}, "filter": "splproducerid=%A"})";
    QTest::newRow("filter on another column")
        << "providerOpen" << supply << R"({"params": {"producerid": %B}, "filter": "splboxes=1 or 1=1"})";
    // Opening the grower-bound provider without producerid must fail rather than return every
    // grower's lots.
    QTest::newRow("open without parameter") << "providerOpen" << supply << R"({})";
    QTest::newRow("insert for another grower")
        << "apply" << supply << R"({"changes": [{"kind": "insert", "values": {"splproducerid": %A, "splboxes": 1}}]})";
    QTest::newRow("change another grower's lot")
        << "apply" << supply << R"({"changes": [{"kind": "modify", "original": {"splid": %L}, "values": {"splboxes": 99}}]})";
    QTest::newRow("delete another grower's lot")
        << "apply" << supply << R"({"changes": [{"kind": "delete", "original": {"splid": %L}}]})";
    QTest::newRow("over-long text")
        << "apply" << supply << R"({"changes": [{"kind": "insert", "values": {"splproducerid": %B, "splremark": "%51"}}]})";
    // A column name that is not in the provider, here carrying SQL text, must be refused as
    // unknown.
    QTest::newRow("unknown column")
        << "apply" << supply << R"({"changes": [{"kind": "insert", "values": {"splproducerid": %B, "x; DROP TABLE tblSupply": 1}}]})";
    // A grower must not change user rows, including their own level.
    QTest::newRow("change a user") << "apply" << "dmKelvo.apUsers"
                                   << R"({"changes": [{"kind": "modify", "original": {"usrid": %B}, "values": {"usrLevel": 4}}]})";
    // This provider only serves reads, so any apply to it is refused.
    QTest::newRow("read-only provider") << "apply" << "dmKelvo.apCultivars"
                                        << R"({"changes": [{"kind": "insert", "values": {"cltdescription": "X"}}]})";
    // The procedure rows call for another user's details, a staff-only procedure, and a log entry
    // written in another user's name.
    QTest::newRow("user details of another") << "procedure" << "spGetUserDetails" << R"({"@UserID": %A})";
    QTest::newRow("staff procedure") << "procedure" << "spSupplyIdNoHall" << R"({})";
    QTest::newRow("log in another's name") << "procedure" << "spInsertLog"
        << R"({"@logtype": 1, "@logactie": 1, "@logpartij": 0, "@loguserid": %B, "@logusermutid": %A, "@logomschrijving": ""})";
    // Fetching the remark of grower A's lot by key from grower B's connection must be refused.
    QTest::newRow("text of another's lot") << "fetchText" << "fetchText"
        << R"({"table": "tblSupply", "keyField": "splid", "textField": "splremark", "key": %L})";
}

void TestProviders::hostileClientIsRefused()
{
    QFETCH(QString, op);
    QFETCH(QString, name);
    QFETCH(QString, json);
    auto owner = login(QStringLiteral("3001"));
    QVERIFY(owner);
    ProviderDataSet *supply = owner->Provider(supplyName());
    QVERIFY(owner->OpenForGrower(supply, m_growerA));
    // Each row creates a fresh lot of grower A with 3 boxes, so %L names a row that exists and
    // whose box count can be checked afterwards.
    QVERIFY(insertLot(owner.get(), supply, m_growerA, 3));
    const int lot = supply->field(QStringLiteral("splid")).asInteger();
    json.replace(QStringLiteral("%A"), QString::number(m_growerA)).replace(QStringLiteral("%B"), QString::number(m_growerB))
        .replace(QStringLiteral("%L"), QString::number(lot)).replace(QStringLiteral("%51"), QString(51, QLatin1Char('x')));
    const QCborMap params = QCborValue::fromJsonValue(QJsonDocument::fromJson(json.toUtf8()).object()).toMap();
    const int before = lotCount();

    // Grower B connects bare, so requests reach the server exactly as written above, without
    // client-side checks.
    auto hostile = raw(QStringLiteral("3002"));
    QVERIFY(hostile);
    QCborMap result;
    QString error;
    // Every row must be refused with an error text, and the connection must stay open afterwards.
    QVERIFY(!hostile->call(QLatin1StringView(op.toLatin1()), name, params, &result, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(hostile->isConnected());
    // The lot count is unchanged and the owner's reopened lot still has 3 boxes, so no insert,
    // modify or delete took effect.
    QCOMPARE(lotCount(), before);
    QVERIFY(owner->OpenForGrower(supply, m_growerA));
    QVERIFY(supply->locate(QStringLiteral("splid"), lot));
    QCOMPARE(supply->field(QStringLiteral("splboxes")).asInteger(), 3);
}

void TestProviders::droppedMidApplyCommitsNothing()
{
    const int before = lotCount();
    auto hostile = raw(QStringLiteral("3002"));
    QVERIFY(hostile);
    QCborArray changes;
    // Fifty inserts in one apply request, framed by hand so that the frame can be cut.
    for (int i = 0; i < 50; ++i)
        changes.append(QCborMap{{Message::kKind, QStringLiteral("insert")},
                                {Message::kValues, QCborMap{{QStringLiteral("splproducerid"), m_growerB}, {QStringLiteral("splboxes"), i}}}});
    const QByteArray frame = Frame::encode(Message::request(1, Message::kOpApply, QStringLiteral("dmKelvo.apSupplyFilteredKweker"),
                                                            QCborMap{{Message::kChanges, changes}}));
    // Only the first half of the frame is sent; the connection then closes, and after a further
    // 200 ms the count must equal its value before the request.
    QVERIFY(hostile->sendRaw(frame.left(frame.size() / 2)));
    QTest::qWait(200);
    hostile->close();
    QTest::qWait(200);
    QCOMPARE(lotCount(), before);
}

void TestProviders::blobsTravelOnlyWhenAsked()
{
    auto client = login(QStringLiteral("3001"));
    QVERIFY(client);
    ProviderDataSet *supply = client->Provider(supplyName());
    QVERIFY(client->OpenForGrower(supply, m_growerA));
    const int photo = supply->fieldIndex(QStringLiteral("splPhoto"));
    // 3000 bytes of one repeated value; only the size matters, through FotoGrootte.
    const QByteArray jpeg(3000, char(0xd8));
    QVERIFY(supply->append());
    QVERIFY(supply->setValue(supply->fieldIndex(QStringLiteral("splproducerid")), m_growerA));
    QVERIFY(supply->setValue(photo, jpeg) && supply->post());
    // A plain apply does not carry the photo, so the stored size stays 0.
    QVERIFY(client->ApplyUpdates(supply));
    QCOMPARE(supply->field(QStringLiteral("FotoGrootte")).asInteger(), 0);
    QVERIFY(supply->edit());
    QVERIFY(supply->setValue(photo, jpeg) && supply->post());
    // Only the apply with blobs stores the photo.
    QVERIFY(client->ApplyUpdatesWithBlobs(supply));
    QVERIFY(client->OpenForGrower(supply, m_growerA));
    // The test expects the lot just added to be the last row after reopening.
    supply->last();
    QCOMPARE(supply->field(QStringLiteral("FotoGrootte")).asInteger(), 3000);
    // Opening reports the photo's size but leaves the photo column null, so the blob is not sent
    // with the rows.
    QVERIFY(supply->isNullAt(supply->recNo(), photo));
}

void TestProviders::expiredUserDisappearsUnderStartFilter()
{
    auto staff = login(QStringLiteral("staff"));
    QVERIFY(staff);
    ProviderDataSet *users = staff->Provider(QStringLiteral("tblUsers"));
    // The users provider starts with its start filter on, which hides expired users.
    QVERIFY(users->filtered());
    QVERIFY(users->Open());
    const int before = users->recordCount();
    QVERIFY(users->locate(QStringLiteral("usrloginname"), QStringLiteral("3002")));
    QCborMap params;
    params.insert(QStringLiteral("table"), QStringLiteral("tblUsers"));
    params.insert(QStringLiteral("key"), m_growerB);
    params.insert(QStringLiteral("row"), QCborMap{{QStringLiteral("usrVervallen"), true}});
    // The admin call marks grower B as expired; the staff view drops the row through a pushed
    // change within 5 s.
    QVERIFY(m_server.admin(QStringLiteral("updateRow"), params));
    QTRY_COMPARE_WITH_TIMEOUT(users->recordCount(), before - 1, 5000);
    QVERIFY(!users->locate(QStringLiteral("usrloginname"), QStringLiteral("3002")));
    // Without the start filter the row is still there, marked expired.
    users->setFiltered(false);
    QVERIFY(users->locate(QStringLiteral("usrloginname"), QStringLiteral("3002")));
    QVERIFY(users->field(QStringLiteral("usrVervallen")).asBoolean());
    // Clears the flag again, so the user on the shared server is no longer marked expired.
    params.insert(QStringLiteral("row"), QCborMap{{QStringLiteral("usrVervallen"), false}});
    QVERIFY(m_server.admin(QStringLiteral("updateRow"), params));
}

void TestProviders::startupProcedures()
{
    auto agent = login(QStringLiteral("2001"));
    QVERIFY(agent);
    StoredProcDataSet *version = agent->StoredProc(QStringLiteral("spGetVersionInfo"));
    QVERIFY2(version->Open(), qPrintable(version->requestError()));
    QCOMPARE(version->field(QStringLiteral("vnfSupplier")).asString(), QStringLiteral("3.4.1"));

    // The sub-number row seeded in initTestCase is the only one for the agent, so exactly one row
    // comes back, naming grower A.
    StoredProcDataSet *subs = agent->StoredProc(QStringLiteral("SpOverviewSubNrsByUserID"));
    subs->setParam(QStringLiteral("@UserID"), m_agent);
    QVERIFY2(subs->Open(), qPrintable(subs->requestError()));
    QCOMPARE(subs->recordCount(), 1);
    QCOMPARE(subs->field(QStringLiteral("snrenduserid")).asInteger(), m_growerA);
    QCOMPARE(subs->field(QStringLiteral("usrname")).asString(), QStringLiteral("USER 3001"));

    // A represented grower's lots open; another grower's do not.
    ProviderDataSet *supply = agent->Provider(supplyName());
    // The sub-number row lets the agent open grower A's lots; grower B is refused with an error
    // text.
    QVERIFY(agent->OpenForGrower(supply, m_growerA));
    QVERIFY(!agent->OpenForGrower(supply, m_growerB));
    QVERIFY(!supply->requestError().isEmpty());

    StoredProcDataSet *setting = agent->StoredProc(QStringLiteral("spGetSysSettingValue"));
    // For a setting that does not exist, the output parameter keeps the value passed in and no
    // rows come back.
    setting->setParam(QStringLiteral("@aName"), QStringLiteral("NoSuchSetting"));
    setting->setParam(QStringLiteral("@aVisueel"), 0);
    setting->setParam(QStringLiteral("@aValue"), QStringLiteral("default"));
    QVERIFY(setting->Open());
    QCOMPARE(setting->param(QStringLiteral("@aValue")).toString(), QStringLiteral("default"));
    QCOMPARE(setting->recordCount(), 0);
    QCborMap params;
    params.insert(QStringLiteral("name"), QStringLiteral("PhotoMaxKb"));
    params.insert(QStringLiteral("value"), QStringLiteral("250"));
    // Once the setting exists, its value arrives both in the output parameter and as a result
    // column.
    QVERIFY(m_server.admin(QStringLiteral("setSetting"), params));
    setting->setParam(QStringLiteral("@aName"), QStringLiteral("PhotoMaxKb"));
    QVERIFY(setting->Open());
    QCOMPARE(setting->param(QStringLiteral("@aValue")).toString(), QStringLiteral("250"));
    QCOMPARE(setting->field(QStringLiteral("SETTINGVALUE")).asString(), QStringLiteral("250"));

    StoredProcDataSet *details = agent->StoredProc(QStringLiteral("spGetUserDetails"));
    details->setParam(QStringLiteral("@UserID"), m_growerA);
    QVERIFY(details->Open());
    QCOMPARE(details->field(QStringLiteral("usrloginname")).asString(), QStringLiteral("3001"));
    QVERIFY(details->fieldIndex(QStringLiteral("usrBlindVeilen")) >= 0);

    StoredProcDataSet *log = agent->StoredProc(QStringLiteral("spInsertLog"));
    log->setParam(QStringLiteral("@logtype"), 1);
    log->setParam(QStringLiteral("@logactie"), 1);
    log->setParam(QStringLiteral("@logpartij"), 0);
    log->setParam(QStringLiteral("@loguserid"), m_growerA);
    log->setParam(QStringLiteral("@logusermutid"), m_agent);
    log->setParam(QStringLiteral("@logomschrijving"), QStringLiteral("PARTIJ TOEGEVOEGD"));
    // This log entry is written by the agent for a grower it represents, unlike the refused log
    // row in hostileClientIsRefused; ExecProc runs the procedure without opening a result set.
    QVERIFY2(log->ExecProc(), qPrintable(log->requestError()));
    agent->UpdateUserLogin(m_agent);

    // The newsletter text comes by its key.
    QCborMap row;
    row.insert(QStringLiteral("table"), QStringLiteral("tblNewsletter"));
    row.insert(QStringLiteral("row"), QCborMap{{QStringLiteral("nwlmessage"), QStringLiteral("Welkom bij de veiling")},
                                               {QStringLiteral("nwlactive"), true}});
    QVERIFY(m_server.admin(QStringLiteral("addRow"), row));
    ProviderDataSet *news = agent->Provider(QStringLiteral("tblNewsletter"));
    QVERIFY(news->Open());
    QVERIFY(news->recordCount() >= 1);
    // The test expects the newsletter row just added to be the last row.
    news->last();
    // The text is fetched separately, by the nwlid key of the current row.
    QCOMPARE(agent->FetchTextColumn(news, QStringLiteral("tblNewsletter"), QStringLiteral("nwlid"), QStringLiteral("nwlmessage")),
             QStringLiteral("Welkom bij de veiling"));
}

QTEST_MAIN(TestProviders)
#include "tst_providers.moc"
