/*
 * Tests the registry emulation for the current-user root, which stores values in config files
 * under XDG_CONFIG_HOME. initTestCase points that variable at a temporary folder once for the
 * whole run. The rows show that the segment after SOFTWARE names a folder, a deeper sub key names
 * the file, and the SOFTWARE segment matches in any case. Missing keys read as empty strings and
 * writes that cannot be stored return false without throwing.
 */
#include "registrysettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestRegistrySettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void writeThenRead_data();
    void writeThenRead();
    void missingValuesReadEmpty();
    void failingWriteIsReported();

private:
    QTemporaryDir m_config;
};

void TestRegistrySettings::initTestCase()
{
    QVERIFY(m_config.isValid());
    // This must happen before the first write, or values would land in the real user
    // configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestRegistrySettings::writeThenRead_data()
{
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    QTest::newRow("client path") << QStringLiteral("SOFTWARE\\KELVO") << QStringLiteral("TESSARO")
                                 << QStringLiteral("/opt/tessaro/Tessaro") << QStringLiteral("KELVO/KELVO.conf");
    QTest::newRow("buyer client, key in lower case")
        << QStringLiteral("software\\KELVO") << QStringLiteral("BRYNDAL")
        << QStringLiteral("/opt/bryndal/Bryndal") << QStringLiteral("KELVO/KELVO.conf");
    QTest::newRow("sub key") << QStringLiteral("SOFTWARE\\KELVO\\Launch") << QStringLiteral("Laatste")
                             << QString::fromUtf8("Jan € de Vries") << QStringLiteral("KELVO/Launch.conf");
}

void TestRegistrySettings::writeThenRead()
{
    QFETCH(QString, keyPath);
    QFETCH(QString, valueName);
    QFETCH(QString, text);
    QFETCH(QString, file);
    QVERIFY(WriteRegistryString(RegistryRoot::CurrentUser, keyPath, valueName, text));
    QCOMPARE(ReadRegistryString(RegistryRoot::CurrentUser, keyPath, valueName), text);
    // The expected path is relative to the config home and confirms which folder and file each key
    // maps to.
    QVERIFY(QFileInfo::exists(QDir(m_config.path()).filePath(file)));
}

void TestRegistrySettings::missingValuesReadEmpty()
{
    QCOMPARE(ReadRegistryString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\NIEMAND"),
                                QStringLiteral("TESSARO")), QString());
    // A key path with only the root segment names no folder, so nothing can be read.
    QCOMPARE(ReadRegistryString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE"),
                                QStringLiteral("TESSARO")), QString());
    // An empty value name reads empty even on a key that holds values.
    QCOMPARE(ReadRegistryString(RegistryRoot::CurrentUser, kelvoRegistryKey(), QString()), QString());
}

void TestRegistrySettings::failingWriteIsReported()
{
    // A file where the KELVO folder should be: nothing can be stored, and nothing throws.
    QFile blocker(QDir(m_config.path()).filePath(QStringLiteral("BLOK")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder for this key would be the plain file BLOK, so the write fails; the check below
    // confirms the file is still a file.
    QVERIFY(!WriteRegistryString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\BLOK"),
                                 QStringLiteral("TESSARO"), QStringLiteral("x")));
    // A bare backslash has no key segments and is refused.
    QVERIFY(!WriteRegistryString(RegistryRoot::CurrentUser, QStringLiteral("\\"),
                                 QStringLiteral("TESSARO"), QStringLiteral("x")));
    QVERIFY(QFileInfo(blocker.fileName()).isFile());
}

QTEST_GUILESS_MAIN(TestRegistrySettings)
#include "tst_registrysettings.moc"
