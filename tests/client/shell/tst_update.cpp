/*
 * Tests the update path: version comparison, the blinking notice label, libsodium
 * detached-signature checks on installers, reading the publisher key from an ini file, and the
 * TUpdater flow. The helpers in the anonymous namespace make Ed25519 key pairs and signatures,
 * write files, and queue a handler for the next warning window. In update, a LoopbackHttpServer
 * serves a 3 MiB installer and optionally a .sig file. TUpdater::Hooks replace opening URLs,
 * starting the installer and terminating with recorders. Each row then checks the Outcome, the
 * warning text shown, what the server was asked for and whether the setup file remains.
 */
#include "apppaths.h"
#include "loopbackhttpserver.h"
#include "modaldriver.h"
#include "updatecheck.h"
#include "updater.h"
#include "updatesignature.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <sodium.h>

namespace {

struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};

// Fills buffers sized by libsodium's constants with a fresh random key pair; sodium_init must have
// run first, which initTestCase checks.
KeyPair makeKeyPair()
{
    KeyPair pair;
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<uchar *>(pair.publicKey.data()), reinterpret_cast<uchar *>(pair.secretKey.data()));
    return pair;
}

// Returns the 64-byte detached signature of bytes; the length out-parameter is null because a
// detached signature always has crypto_sign_BYTES.
QByteArray sign(const QByteArray &bytes, const QByteArray &secretKey)
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<uchar *>(signature.data()), nullptr,
                         reinterpret_cast<const uchar *>(bytes.constData()), quint64(bytes.size()),
                         reinterpret_cast<const uchar *>(secretKey.constData()));
    return signature;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Answers the next warning window: records its memo and presses F2 (or F12).
void answerNextWarning(QString *memo, int key = Qt::Key_F2)
{
    // The memo is trimmed, which drops the leading newline the warning window adds; a dialog
    // without a memWarning child is still closed with key.
    OnNextModal([memo, key](QWidget *dialog) {
        if (auto *text = dialog->findChild<QTextEdit *>(QStringLiteral("memWarning")))
            *memo = text->toPlainText().trimmed();
        PressKey(dialog, key);
    });
}

} // namespace

class TestUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup() { CancelPendingModals(); }
    void versionComparison_data();
    void versionComparison();
    void noticeBlinksEightTimes();
    void verifySignature_data();
    void verifySignature();
    void publisherKeySetting();
    void releaseSignedWithScript();
    void update_data();
    void update();
    void secondClickWhileRunningIsIgnored();
    void progressBar();

private:
    QTemporaryDir m_dir;
    KeyPair m_keys;
    QByteArray m_installer;
};

void TestUpdate::initTestCase()
{
    // libsodium must be initialized before any key is generated, and a negative return means
    // failure.
    QVERIFY(sodium_init() >= 0);
    QVERIFY(m_dir.isValid());
    SetExecutableFolder(m_dir.path());
    m_keys = makeKeyPair();
    // Large enough to arrive in several chunks with progress reports.
    m_installer = QByteArray(3 * 1024 * 1024, 'x');
    // Stamps the first byte of each 4096-byte block with its block number cast to char, e.g. block
    // 300 gets char(300), which wraps to 44, so the installer is not one repeated byte.
    for (int i = 0; i < m_installer.size(); i += 4096)
        m_installer[i] = char(i / 4096);
}

void TestUpdate::versionComparison_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("available");
    QTest::newRow("9.1.0.10 counts as lower than 9.1.0.2") << u"9.1.0.10"_qs << u"9.1.0.2"_qs << true;
    QTest::newRow("10.0.0.1 counts as lower than 9.1.0.2") << u"10.0.0.1"_qs << u"9.1.0.2"_qs << true;
    QTest::newRow("9.1.0.2 counts as higher than 9.1.0.10") << u"9.1.0.2"_qs << u"9.1.0.10"_qs << false;
    QTest::newRow("plainly newer") << u"9.1.0.1"_qs << u"9.1.0.2"_qs << true;
    QTest::newRow("equal shows nothing") << u"9.1.0.2"_qs << u"9.1.0.2"_qs << false;
    QTest::newRow("empty server version shows nothing") << u"9.1.0.2"_qs << QString() << false;
    QTest::newRow("a prefix is lower") << u"9.1"_qs << u"9.1.0.0"_qs << true;
}

void TestUpdate::versionComparison()
{
    QFETCH(QString, client);
    QFETCH(QString, server);
    QFETCH(bool, available);
    QCOMPARE(IsUpdateAvailable(client, server), available);

    QLabel label;
    label.hide();
    // The label starts hidden; Check shows it, starts the blink timer and sets text ending in the
    // server version only when an update is available.
    TUpdateNotice notice(&label);
    QCOMPARE(notice.Check(client, server), available);
    QCOMPARE(label.isVisibleTo(nullptr) || !label.isHidden(), available);
    QCOMPARE(notice.blinkTimer()->isActive(), available);
    if (available)
        QCOMPARE(label.text(), u"Klik hier voor een update naar versie "_qs + server);
}

void TestUpdate::noticeBlinksEightTimes()
{
    QLabel label;
    TUpdateNotice notice(&label);
    QVERIFY(notice.Check(u"9.1.0.1"_qs, u"9.1.0.2"_qs));
    // Blinking runs every 500 ms, with bold, underlined, navy text.
    QCOMPARE(notice.blinkTimer()->interval(), 500);
    QVERIFY(label.font().bold() && label.font().underline());
    QCOMPARE(notice.textColor(), TUpdateNotice::kNavy);
    QList<QColor> colours;
    for (int i = 0; i < 8; ++i) {
        QVERIFY(notice.blinkTimer()->isActive());
        // tick is called directly instead of waiting on the timer; the colour alternates starting
        // with red, so the eighth tick ends on navy, stops the timer and resets BlinkCount to 0.
        notice.tick();
        colours.append(label.palette().color(QPalette::WindowText));
    }
    QCOMPARE(colours.first(), TUpdateNotice::kRed);
    QCOMPARE(colours.at(1), TUpdateNotice::kNavy);
    QCOMPARE(colours.last(), TUpdateNotice::kNavy);
    QVERIFY(!notice.blinkTimer()->isActive());
    QCOMPARE(notice.BlinkCount(), 0);

    QSignalSpy clicks(&notice, &TUpdateNotice::clicked);
    // Only the left click emits clicked.
    QTest::mouseClick(&label, Qt::RightButton);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
}

void TestUpdate::verifySignature_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("valid");
    // Each row changes one input against a good signature of body: one altered file byte, one
    // flipped signature bit, another pair's key, no signature, one byte short of 64, a trailing
    // newline, no key, or a valid signature over an empty file, which is still refused.
    const QByteArray body("installer bytes");
    const QByteArray good = sign(body, m_keys.secretKey);
    QByteArray altered = body;
    altered[3] = 'X';
    QByteArray flipped = good;
    flipped[10] = char(flipped[10] ^ 1);
    QTest::newRow("signed by the publisher") << body << good << m_keys.publicKey << true;
    QTest::newRow("file altered") << altered << good << m_keys.publicKey << false;
    QTest::newRow("signature altered") << body << flipped << m_keys.publicKey << false;
    QTest::newRow("other publisher") << body << good << makeKeyPair().publicKey << false;
    QTest::newRow("no signature") << body << QByteArray() << m_keys.publicKey << false;
    QTest::newRow("short signature") << body << good.left(63) << m_keys.publicKey << false;
    QTest::newRow("signature with text appended") << body << (good + "\n") << m_keys.publicKey << false;
    QTest::newRow("no key configured") << body << good << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << sign(QByteArray(), m_keys.secretKey) << m_keys.publicKey << false;
}

void TestUpdate::verifySignature()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, key);
    QFETCH(bool, valid);
    const QString path = m_dir.filePath(u"verify.bin"_qs);
    QVERIFY(writeFile(path, file));
    QString error;
    // An error text is set exactly when verification fails.
    QCOMPARE(VerifyUpdateSignature(path, signature, key, &error), valid);
    QCOMPARE(error.isEmpty(), valid);
    // A missing file never verifies, even with the row's signature and key.
    QVERIFY(!VerifyUpdateSignature(m_dir.filePath(u"missing.bin"_qs), signature, key));
}

void TestUpdate::publisherKeySetting()
{
    const QString ini = m_dir.filePath(u"Tessaro.ini"_qs);
    const QByteArray base64 = m_keys.publicKey.toBase64();
    // The key is the base64 publisherkey value under [UPDATE], found past an unrelated [SERVER]
    // section; a truncated or non-base64 value, or a missing file, yields an empty key.
    QVERIFY(writeFile(ini, "[SERVER]\r\nipaddress=127.0.0.1\r\n[UPDATE]\r\npublisherkey=" + base64 + "\r\n"));
    QCOMPARE(ReadPublisherKey(ini), m_keys.publicKey);
    QVERIFY(writeFile(ini, "[UPDATE]\r\npublisherkey=" + base64.left(20) + "\r\n"));
    QVERIFY(ReadPublisherKey(ini).isEmpty());
    QVERIFY(writeFile(ini, "[UPDATE]\r\npublisherkey=not base64 at all!\r\n"));
    QVERIFY(ReadPublisherKey(ini).isEmpty());
    QVERIFY(ReadPublisherKey(m_dir.filePath(u"none.ini"_qs)).isEmpty());
    // Removed because this directory is also the executable folder shared by the later tests.
    QFile::remove(ini);
}

void TestUpdate::releaseSignedWithScript()
{
    // What scripts/sign-release makes is what the client accepts.
    const QString script = qEnvironmentVariable("TESSARO_SOURCE_DIR") + u"/scripts/sign-release"_qs;
    if (!QFile::exists(script) || QStandardPaths::findExecutable(u"openssl"_qs).isEmpty())
        QSKIP("scripts/sign-release or openssl not available");
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(u"publisher.pem"_qs);
    const QString setup = dir.filePath(u"TessaroSetup.exe"_qs);
    QVERIFY(writeFile(setup, m_installer));
    // Runs the script and waits up to 30 seconds; standard output is returned only on exit code 0,
    // so any failed step shows up as an empty string.
    auto run = [&](const QStringList &arguments) {
        QProcess process;
        process.start(script, arguments);
        process.waitForFinished(30000);
        return process.exitCode() == 0 ? QString::fromLatin1(process.readAllStandardOutput()) : QString();
    };
    // keygen writes the key file and prints ini lines that ReadPublisherKey can read directly once
    // saved.
    const QString iniLines = run({u"keygen"_qs, keyFile});
    QVERIFY(iniLines.startsWith(u"[UPDATE]\npublisherkey="_qs));
    // sign leaves TessaroSetup.exe.sig next to the setup file.
    QVERIFY(!run({u"sign"_qs, keyFile, setup}).isEmpty());
    const QString ini = dir.filePath(u"Tessaro.ini"_qs);
    QVERIFY(writeFile(ini, iniLines.toLatin1()));
    QFile sig(setup + u".sig"_qs);
    QVERIFY(sig.open(QIODevice::ReadOnly));
    const QByteArray signature = sig.readAll();
    QString error;
    QVERIFY2(VerifyUpdateSignature(setup, signature, ReadPublisherKey(ini), &error), qPrintable(error));
    // The same signature must not verify under an unrelated key.
    QVERIFY(!VerifyUpdateSignature(setup, signature, m_keys.publicKey));
}

void TestUpdate::update_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("installerCut");      // bytes sent of the installer, -1 all
    QTest::addColumn<int>("signature");         // 0 none, 1 good, 2 of other bytes, 3 other key
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");

    const int started = int(TUpdater::Outcome::Started);
    const int notVerified = int(TUpdater::Outcome::NotVerified);
    QTest::newRow("signed installer starts") << u"/TessaroSetup.exe"_qs << -1 << 1 << true << started << QString();
    QTest::newRow("unsigned installer refused") << u"/TessaroSetup.exe"_qs << -1 << 0 << true << notVerified
                                                << UpdateTexts::NotVerified();
    QTest::newRow("altered installer refused") << u"/TessaroSetup.exe"_qs << -1 << 2 << true << notVerified
                                               << UpdateTexts::NotVerified();
    QTest::newRow("other publisher refused") << u"/TessaroSetup.exe"_qs << -1 << 3 << true << notVerified
                                             << UpdateTexts::NotVerified();
    QTest::newRow("download stops halfway") << u"/TessaroSetup.exe"_qs << 100000 << 1 << true
                                            << int(TUpdater::Outcome::DownloadFailed) << UpdateTexts::DownloadFailed();
    QTest::newRow("missing installer") << u"/Other.exe"_qs << -1 << 1 << true
                                       << int(TUpdater::Outcome::DownloadFailed) << UpdateTexts::DownloadFailed();
    QTest::newRow(".EXE in capitals opens the default handler") << u"/TESSAROSETUP.EXE"_qs << -1 << 1 << true
                                                               << int(TUpdater::Outcome::OpenedLocation) << QString();
    QTest::newRow("web page opens the default handler") << u"/nieuws.html"_qs << -1 << 1 << true
                                                        << int(TUpdater::Outcome::OpenedLocation) << QString();
    QTest::newRow("not a URL") << u"C:\\KELVO\\TessaroSetup.exe"_qs << -1 << 1 << true
                               << int(TUpdater::Outcome::InvalidLocation) << UpdateTexts::InvalidLocation();
    QTest::newRow("file location is not opened") << u"file:///bin/sh"_qs << -1 << 1 << true
                                                 << int(TUpdater::Outcome::InvalidLocation) << UpdateTexts::InvalidLocation();
    QTest::newRow("empty location") << QString() << -1 << 1 << true
                                    << int(TUpdater::Outcome::InvalidLocation) << UpdateTexts::InvalidLocation();
    QTest::newRow("question declined") << u"/TessaroSetup.exe"_qs << -1 << 1 << false
                                       << int(TUpdater::Outcome::Declined) << QString();
}

void TestUpdate::update()
{
    QFETCH(QString, location);
    QFETCH(int, installerCut);
    QFETCH(int, signature);
    QFETCH(bool, confirm);
    QFETCH(int, outcome);
    QFETCH(QString, message);

    LoopbackHttpServer server;
    QVERIFY(server.start());
    // The installer is always served, and installerCut limits how many of its bytes go out, e.g.
    // 100000 of 3 MiB gives an incomplete download; the signature resource follows the row's code.
    server.setResource(u"/TessaroSetup.exe"_qs, {200, m_installer, installerCut, 1024 * 1024});
    if (signature == 1)
        server.setResource(u"/TessaroSetup.exe.sig"_qs, sign(m_installer, m_keys.secretKey));
    else if (signature == 2)
        server.setResource(u"/TessaroSetup.exe.sig"_qs, sign(m_installer + "!", m_keys.secretKey));
    else if (signature == 3)
        server.setResource(u"/TessaroSetup.exe.sig"_qs, sign(m_installer, makeKeyPair().secretKey));
    // Locations starting with / become URLs on the loopback server, while a Windows path, a file
    // URL or empty text pass through as given.
    const QString served = location.startsWith(u'/') ? server.url(location).toString() : location;

    const QString setupPath = m_dir.filePath(u"TessaroSetup.exe"_qs);
    // An old file is placed at the setup path first, so the test can see whether the updater
    // removes it or keeps a verified download there.
    QVERIFY(writeFile(setupPath, "an old installer"));
    QLabel label;
    QProgressBar progress;
    TUpdateNotice notice(&label);
    QVERIFY(notice.Check(u"9.1.0.1"_qs, u"9.1.0.2"_qs));
    QList<QUrl> opened;
    QStringList startedPaths;
    int terminations = 0;
    TUpdater::Hooks hooks;
    hooks.downloadLocation = [&] { return served; };
    // The hooks record effects instead of acting: opened URLs, started paths (counted only when
    // the file equals the served installer) and termination calls.
    hooks.openUrl = [&](const QUrl &url) { opened.append(url); return true; };
    hooks.startInstaller = [&](const QString &path) {
        // What is started is the verified file itself.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == m_installer)
            startedPaths.append(path);
        return true;
    };
    hooks.terminate = [&] { ++terminations; };
    TUpdater updater(&notice, &label, &progress, hooks);
    updater.setPublisherKey(m_keys.publicKey);
    QCOMPARE(updater.setupPath(), setupPath);

    QString question;
    QString shown;
    // The first modal is the install question, confirmed with F2 or declined with F12; the second
    // handler is queued only when an error message is expected, and it records that message.
    answerNextWarning(&question, confirm ? Qt::Key_F2 : Qt::Key_F12);
    if (!message.isEmpty())
        OnNextModal([&](QWidget *dialog) {
            shown = dialog->findChild<QTextEdit *>(QStringLiteral("memWarning"))->toPlainText().trimmed();
            PressKey(dialog, Qt::Key_F2);
        }, 20000);
    QCOMPARE(int(updater.Run()), outcome);
    QVERIFY(question.startsWith(u"WENST U DE NIEUWE TESSARO NU TE INSTALLEREN?"_qs));
    // The warning window upper-cases its text, so the expected message is upper-cased and CRLF is
    // turned into LF before comparing.
    QCOMPARE(shown, message.toUpper().replace(u"\r\n"_qs, u"\n"_qs));
    // The progress bar is hidden again whatever the outcome.
    QVERIFY(!progress.isVisible());

    const bool isStarted = outcome == int(TUpdater::Outcome::Started);
    // A started installer is the verified setup path, and it is followed by exactly one
    // termination.
    QCOMPARE(startedPaths, isStarted ? QStringList{setupPath} : QStringList());
    QCOMPARE(terminations, isStarted ? 1 : 0);
    QCOMPARE(updater.SetupStarted(), isStarted);
    QCOMPARE(opened.size(), outcome == int(TUpdater::Outcome::OpenedLocation) ? 1 : 0);
    if (outcome == int(TUpdater::Outcome::Declined) || outcome == int(TUpdater::Outcome::InvalidLocation)
        || outcome == int(TUpdater::Outcome::OpenedLocation)) {
        // Declined, invalid-location and opened-location outcomes request nothing from the server
        // and leave the old file in place.
        QVERIFY(server.requestedPaths().isEmpty());
        QVERIFY(QFile::exists(setupPath));   // nothing was fetched, nothing removed
    } else {
        // A file that did not verify or arrive whole is gone; only a verified one stays.
        QCOMPARE(QFile::exists(setupPath), isStarted);
        // On success the label shows the fetching text; otherwise it is restored to the update
        // notice for 9.1.0.2.
        QCOMPARE(label.text(), isStarted ? u"Setup wordt opgehaald"_qs : UpdateNoticeText(u"9.1.0.2"_qs));
    }
}

void TestUpdate::secondClickWhileRunningIsIgnored()
{
    QLabel label;
    QProgressBar progress;
    TUpdateNotice notice(&label);
    TUpdater::Hooks hooks;
    int asked = 0;
    TUpdater *updater = nullptr;
    TUpdater::Outcome inner = TUpdater::Outcome::Started;
    // This hook runs after the first question is confirmed, and it calls Run again to act as a
    // second click.
    hooks.downloadLocation = [&] {
        ++asked;
        inner = updater->Run();   // a click arriving while the first one waits
        return QString();
    };
    TUpdater instance(&notice, &label, &progress, hooks);
    updater = &instance;
    QString ignored;
    answerNextWarning(&ignored);
    OnNextModal([](QWidget *dialog) { PressKey(dialog, Qt::Key_F2); });
    // The inner Run returns Declined without asking again, so asked stays 1; the outer run
    // receives an empty location and reports InvalidLocation, whose warning the second queued
    // handler closes.
    QCOMPARE(instance.Run(), TUpdater::Outcome::InvalidLocation);
    QCOMPARE(asked, 1);
    QCOMPARE(inner, TUpdater::Outcome::Declined);
}

void TestUpdate::progressBar()
{
    QLabel label;
    QProgressBar progress;
    TUpdateNotice notice(&label);
    TUpdater updater(&notice, &label, &progress, {});
    QVERIFY(progress.isHidden());
    // A total of -1, an unknown length, keeps the bar hidden; a partial count shows it, and
    // reaching the total hides it again.
    updater.ShowDownloadProgress(0, -1);   // length not known yet
    QVERIFY(progress.isHidden());
    updater.ShowDownloadProgress(1500, 3000);
    QVERIFY(!progress.isHidden());
    QCOMPARE(progress.maximum(), 3000);
    QCOMPARE(progress.value(), 1500);
    updater.ShowDownloadProgress(3000, 3000);
    QVERIFY(progress.isHidden());
    // Beyond what a progress bar counts: scaled, still proportional.
    updater.ShowDownloadProgress(qint64(3) << 31, qint64(6) << 31);
    QVERIFY(!progress.isHidden());
    QCOMPARE(progress.value() * 2, progress.maximum());
}

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
