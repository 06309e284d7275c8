/*
 * Tests the secret protection functions against a key folder private to each test. ProtectSecret
 * turns clear text into a printable, prefixed string. UnprotectSecret restores it, returns an
 * empty string when the value or key is wrong, and passes unprefixed values through unchanged.
 * init points SetSecretKeyFolder at a fresh temporary folder before every test and cleanup clears
 * it, so no test sees a real key or another test's key. Further cases check the key file's size
 * and permissions, and that reading never creates a key and a missing or damaged key stores
 * nothing.
 */
#include "protectedsecret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestProtectedSecret : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void plainValueIsReadAsItIs();
    void damagedValueReadsAsNoSecret_data();
    void damagedValueReadsAsNoSecret();
    void keyFileIsPrivateAndKept();
    void noKeyMeansNothingStored();

private:
    // Reassigning the pointer in init destroys the previous QTemporaryDir, which removes its
    // folder, so each test starts without a key.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_keyFolder;
};

void TestProtectedSecret::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_keyFolder = m_dir->filePath(QStringLiteral("config/KELVO"));
    // The folder is not created here; noKeyMeansNothingStored shows it appears only when a secret
    // is first protected.
    SetSecretKeyFolder(m_keyFolder);
}

void TestProtectedSecret::cleanup()
{
    // Clearing the setting after each test keeps the soon-removed temporary path from being used
    // by whatever runs next.
    SetSecretKeyFolder(QString());
}

void TestProtectedSecret::roundTrip_data()
{
    QTest::addColumn<QString>("secret");
    QTest::newRow("ascii") << QStringLiteral("geheim123");
    QTest::newRow("euro and accents") << QString::fromUtf8("€ café");
    // The clear text already starts with the protected prefix, so the round trip must not mistake
    // it for a stored value.
    QTest::newRow("looks protected") << QStringLiteral("SBX1:abc");
    QTest::newRow("long") << QString(1000, u'x');
}

void TestProtectedSecret::roundTrip()
{
    QFETCH(QString, secret);
    const QString stored = ProtectSecret(secret);
    QVERIFY(IsProtectedSecret(stored));
    QVERIFY(!stored.contains(secret));
    // Every stored character must be printable ASCII without space, so the value can sit on one
    // settings line.
    for (QChar c : stored)
        QVERIFY(c.unicode() > 0x20 && c.unicode() < 0x7f);
    QCOMPARE(UnprotectSecret(stored), secret);
    // A fresh nonce every time.
    QVERIFY(ProtectSecret(secret) != stored);
}

void TestProtectedSecret::plainValueIsReadAsItIs()
{
    QCOMPARE(UnprotectSecret(QStringLiteral("oudwachtwoord")), QStringLiteral("oudwachtwoord"));
    QCOMPARE(UnprotectSecret(QString()), QString());
    QCOMPARE(ProtectSecret(QString()), QString());
    // Prefix matching is case-sensitive: the lowercase form counts as plain text.
    QVERIFY(!IsProtectedSecret(QStringLiteral("sbx1:lower case is plain")));
}

void TestProtectedSecret::damagedValueReadsAsNoSecret_data()
{
    // How a good stored value of "geheim" is damaged.
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("flipAt"); // counted from the end, clear of base64 padding bits
    QTest::newRow("prefix only") << QStringLiteral("SBX1:") << 0 << -1;
    QTest::newRow("not base64") << QStringLiteral("SBX1:***") << 0 << -1;
    // Four base64 characters decode to only three bytes, too few to be a valid stored value.
    QTest::newRow("too short") << QStringLiteral("SBX1:AAAA") << 0 << -1;
    QTest::newRow("truncated") << QString() << 8 << -1;
    // Swapping one character between 'A' and 'B', 20 places before the end, must fail the check
    // instead of decoding to other text.
    QTest::newRow("one character changed") << QString() << 0 << 20;
}

void TestProtectedSecret::damagedValueReadsAsNoSecret()
{
    QFETCH(QString, replacement);
    QFETCH(int, cut);
    QFETCH(int, flipAt);
    QString stored = ProtectSecret(QStringLiteral("geheim"));
    QCOMPARE(UnprotectSecret(stored), QStringLiteral("geheim"));
    if (!replacement.isEmpty())
        stored = replacement;
    // A cut of 0 leaves the value whole, so those rows rely only on the replacement or the flip.
    stored.chop(cut);
    if (flipAt >= 0) {
        const qsizetype at = stored.size() - flipAt;
        stored[at] = stored.at(at) == u'A' ? u'B' : u'A';
    }
    QCOMPARE(UnprotectSecret(stored), QString());
}

void TestProtectedSecret::keyFileIsPrivateAndKept()
{
    const QString stored = ProtectSecret(QStringLiteral("geheim"));
    const QString keyPath = QDir(m_keyFolder).filePath(QStringLiteral("secret.key"));
    const QFileInfo key(keyPath);
    QCOMPARE(key.size(), 32);
    // The user bits are masked away, so the key file must have owner read and write only, with no
    // owner execute and nothing for group or others.
    QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // The key folder must not be readable by group or others.
    QCOMPARE(QFileInfo(m_keyFolder).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    QCOMPARE(QDir(m_keyFolder).entryList(QDir::Files), QStringList{QStringLiteral("secret.key")});
    QFile file(keyPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A second ProtectSecret must reuse the key: the first value still decodes and the file's
    // bytes are unchanged.
    ProtectSecret(QStringLiteral("nog een"));
    QCOMPARE(UnprotectSecret(stored), QStringLiteral("geheim"));
    file.seek(0);
    QCOMPARE(file.readAll(), bytes);

    // Another user's key (another folder) does not open it.
    SetSecretKeyFolder(m_dir->filePath(QStringLiteral("other")));
    // The non-empty result shows a key now exists in the other folder, so the failed read below
    // comes from the different key.
    QVERIFY(!ProtectSecret(QStringLiteral("x")).isEmpty());
    QCOMPARE(UnprotectSecret(stored), QString());
}

void TestProtectedSecret::noKeyMeansNothingStored()
{
    // Reading never creates a key.
    QCOMPARE(UnprotectSecret(QStringLiteral("SBX1:") + QString(60, u'A')), QString());
    // The failed read left no key folder behind.
    QVERIFY(!QFileInfo::exists(m_keyFolder));

    // A key folder that cannot be made: nothing is stored, never the clear text.
    QFile blocker(m_dir->filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a plain file, so the key folder cannot be created and ProtectSecret
    // returns empty.
    SetSecretKeyFolder(blocker.fileName() + QStringLiteral("/KELVO"));
    QCOMPARE(ProtectSecret(QStringLiteral("geheim")), QString());

    // A damaged key file is not replaced.
    SetSecretKeyFolder(m_keyFolder);
    QVERIFY(QDir().mkpath(m_keyFolder));
    QFile key(QDir(m_keyFolder).filePath(QStringLiteral("secret.key")));
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("short");
    key.close();
    QCOMPARE(ProtectSecret(QStringLiteral("geheim")), QString());
    // The five-byte key is refused and left as it is, not overwritten with a new key.
    QCOMPARE(QFileInfo(key.fileName()).size(), 5);
}

QTEST_GUILESS_MAIN(TestProtectedSecret)
#include "tst_protectedsecret.moc"
