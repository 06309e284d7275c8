#include "apppaths.h"
#include "locallog.h"
#include "protectedsecret.h"
#include "sessionsettings.h"
#include "vynini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Concatenates every log file, in the order LocalLogFiles gives, so a check covers all entries
// together.
QByteArray allLogs(const QString &folder)
{
    QByteArray bytes;
    for (const QString &path : LocalLogFiles(folder))
        bytes += readAll(path);
    return bytes;
}

} // namespace

class TestSessionSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void read_data();
    void read();
    void unreadableFileKeepsDefaults();
    void saveLogin_data();
    void saveLogin();
    void saveLoginNeverCreatesTheFile();
    void defaultIniPathIsNextToTheExecutable();
    void iniPathFor_data();
    void iniPathFor();

private:
    void writeIni(const QByteArray &bytes);

    QTemporaryDir m_root;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_iniPath;
    QString m_logFolder;
};

void TestSessionSettings::initTestCase()
{
    QVERIFY(m_root.isValid());
    // The key folder lives under m_root for the whole run, so every test uses the same key.
    SetSecretKeyFolder(m_root.filePath(QStringLiteral("key")));
}

void TestSessionSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_iniPath = m_dir->filePath(QStringLiteral("Tessaro.ini"));
    m_logFolder = m_dir->filePath(QStringLiteral("LOGGING"));
    // Makes the per-test folder the executable folder, so log entries go to m_logFolder.
    SetExecutableFolder(m_dir->path());
}

void TestSessionSettings::cleanupTestCase()
{
    SetSecretKeyFolder(QString());
    SetExecutableFolder(QString());
}

void TestSessionSettings::writeIni(const QByteArray &bytes)
{
    QFile file(m_iniPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void TestSessionSettings::read_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    // The address expected only when no file exists.
    const QString localhost = QStringLiteral("127.0.0.1");
    const QString protectedMarker = QStringLiteral("<protected>");
    QTest::newRow("no file") << false << QByteArray() << localhost << false << "" << "";
    QTest::newRow("no SERVER section") << true << QByteArray("[USERINFO]\r\nautosave=0\r\n") << "" << false << "" << "";
    QTest::newRow("SERVER without ipaddress") << true << QByteArray("[SERVER]\r\n") << "" << false << "" << "";
    // Section and key names match in any case: [server] and IPADDRESS are both found.
    QTest::newRow("server and saved login")
        << true << QByteArray("[server]\r\nIPADDRESS=veiling.kelvo.nl\r\n[USERINFO]\r\nautosave=1\r\nusername=JAN\r\npassword=oud\r\n")
        << "veiling.kelvo.nl" << true << "JAN" << "oud";
    // The placeholder is swapped for real ProtectSecret output before the file is written, and
    // reading must give the plain password back.
    QTest::newRow("protected password")
        << true << QByteArray("[SERVER]\r\nipaddress=10.1.2.3\r\n[USERINFO]\r\nautosave=1\r\nusername=JAN\r\npassword=<protected>\r\n")
        << "10.1.2.3" << true << "JAN" << "geheim";
    // A value in the protected form that cannot be unprotected reads as an empty password while
    // the other fields are kept.
    QTest::newRow("damaged protected password")
        << true << QByteArray("[SERVER]\r\nipaddress=10.1.2.3\r\n[USERINFO]\r\nautosave=1\r\nusername=JAN\r\npassword=SBX1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n")
        << "10.1.2.3" << true << "JAN" << "";
    // The length 35 keeps the embedded NUL byte. No usable section is found, so nothing is read,
    // and the address is empty because the file exists.
    QTest::newRow("garbage lines") << true << QByteArray("\x00\xff\r\n===\r\n[\r\n]]\r\nipaddress=1.1.1.1\r\n", 35)
                                   << "" << false << "" << "";
    // A non-numeric autosave value reads as false.
    QTest::newRow("autosave not a number") << true << QByteArray("[USERINFO]\r\nautosave=ja\r\n") << "" << false << "" << "";
}

void TestSessionSettings::read()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QString, address);
    QFETCH(bool, autoSave);
    QFETCH(QString, user);
    QFETCH(QString, password);

    // Turns the placeholder into a protected value made with the shared key.
    content.replace("<protected>", ProtectSecret(QStringLiteral("geheim")).toLatin1());
    if (exists)
        writeIni(content);
    TVynIni ini;
    SessionSettings settings(&ini, m_iniPath);
    settings.Read();
    QCOMPARE(settings.ServerAddress(), address);
    QCOMPARE(settings.AutoSaveLogin(), autoSave);
    QCOMPARE(settings.SavedUserName(), user);
    QCOMPARE(settings.SavedPassword(), password);
    // The component points at the file only when it was found.
    QCOMPARE(ini.FileName(), exists ? m_iniPath : QString());
    // A damaged password is never logged.
    QVERIFY(!allLogs(m_logFolder).contains("AAAA"));
}

void TestSessionSettings::unreadableFileKeepsDefaults()
{
    // A folder in place of the file makes reading fail. Unlike an empty file, this keeps the
    // localhost default and writes a ReadSettings entry to the log.
    QVERIFY(QDir().mkpath(m_iniPath)); // a folder in place of the file
    TVynIni ini;
    SessionSettings settings(&ini, m_iniPath);
    settings.Read();
    QCOMPARE(settings.ServerAddress(), QStringLiteral("127.0.0.1"));
    QVERIFY(!settings.AutoSaveLogin());
    QVERIFY(allLogs(m_logFolder).contains("ReadSettings : "));
}

void TestSessionSettings::saveLogin_data()
{
    QTest::addColumn<bool>("autoSave");
    QTest::newRow("box ticked") << true;
    QTest::newRow("box cleared") << false;
}

void TestSessionSettings::saveLogin()
{
    QFETCH(bool, autoSave);
    // Includes a comment line, a blank line and a section after USERINFO, so the test can show
    // that SaveLogin leaves them untouched.
    const QByteArray before = "; werkplek 3\r\n[SERVER]\r\nipaddress=10.1.2.3\r\n\r\n"
                              "[USERINFO]\r\nautosave=1\r\nusername=OUD\r\npassword=oudwachtwoord\r\n"
                              "[PRINTERS]\r\nAfleverbon=2\r\n";
    writeIni(before);
    TVynIni ini;
    SessionSettings settings(&ini, m_iniPath);
    settings.Read();
    QCOMPARE(settings.SavedPassword(), QStringLiteral("oudwachtwoord"));
    // Points the component at another section before saving; SaveLogin must leave that section
    // selected afterwards.
    ini.setSection(QStringLiteral("PRINTERS"));

    // The euro sign checks that text outside Latin-1 survives protection and reading back.
    settings.SaveLogin(autoSave, QStringLiteral("JAN"), QString::fromUtf8("g€heim"));
    QCOMPARE(settings.AutoSaveLogin(), autoSave);
    // Clearing the box clears the name and password held in memory as well as in the file.
    QCOMPARE(settings.SavedUserName(), autoSave ? QStringLiteral("JAN") : QString());
    QCOMPARE(settings.SavedPassword(), autoSave ? QString::fromUtf8("g€heim") : QString());
    QCOMPARE(ini.Section(), QStringLiteral("PRINTERS"));

    const QByteArray after = readAll(m_iniPath);
    // The bytes before and after USERINFO, including the comment and the blank line, are kept
    // exactly.
    QVERIFY(after.startsWith("; werkplek 3\r\n[SERVER]\r\nipaddress=10.1.2.3\r\n\r\n[USERINFO]\r\n"));
    QVERIFY(after.endsWith("[PRINTERS]\r\nAfleverbon=2\r\n"));
    QVERIFY(!after.contains("oudwachtwoord"));
    // Neither the old password nor any plain part of the new one may appear in the file.
    QVERIFY(!after.contains("heim"));

    TVynIni check;
    check.setFileName(m_iniPath);
    check.setSection(QStringLiteral("USERINFO"));
    QCOMPARE(check.ReadBool(QStringLiteral("autosave")), autoSave);
    QCOMPARE(check.ReadString(QStringLiteral("username")), autoSave ? QStringLiteral("JAN") : QString());
    const QString stored = check.ReadString(QStringLiteral("password"));
    // When the box is ticked, a protected value is stored; when it is cleared, nothing is stored.
    QCOMPARE(IsProtectedSecret(stored), autoSave);
    QCOMPARE(stored.isEmpty(), !autoSave);

    // A new session reads back what was saved.
    TVynIni again;
    SessionSettings reread(&again, m_iniPath);
    reread.Read();
    QCOMPARE(reread.SavedPassword(), settings.SavedPassword());
    QCOMPARE(reread.SavedUserName(), settings.SavedUserName());
}

void TestSessionSettings::saveLoginNeverCreatesTheFile()
{
    TVynIni ini;
    SessionSettings settings(&ini, m_iniPath);
    settings.Read();
    // With no file found at Read, SaveLogin keeps the values in memory but does not create the
    // file.
    settings.SaveLogin(true, QStringLiteral("JAN"), QStringLiteral("geheim"));
    QVERIFY(!QFile::exists(m_iniPath));
    QCOMPARE(settings.SavedUserName(), QStringLiteral("JAN"));
    QCOMPARE(settings.SavedPassword(), QStringLiteral("geheim"));
    QCOMPARE(ini.FileName(), QString());

    // A file that appeared after start-up is used.
    writeIni("[SERVER]\r\nipaddress=1.2.3.4\r\n");
    settings.SaveLogin(true, QStringLiteral("JAN"), QStringLiteral("geheim"));
    QCOMPARE(ini.FileName(), m_iniPath);
    QVERIFY(readAll(m_iniPath).contains("[USERINFO]\r\nautosave=1\r\nusername=JAN\r\npassword=SBX1:"));
}

void TestSessionSettings::defaultIniPathIsNextToTheExecutable()
{
    // The default path is the executable folder plus the executable's complete base name with .ini
    // added.
    QCOMPARE(SessionSettings::DefaultIniPath(),
             QDir(m_dir->path()).filePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                          + QStringLiteral(".ini")));
}

void TestSessionSettings::iniPathFor_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("ini");
    QTest::newRow("linux program") << "/opt/tessaro/Tessaro" << "/opt/tessaro/Tessaro.ini";
    // An .exe ending is replaced, giving the same ini name as on Linux.
    QTest::newRow("windows name") << "/opt/tessaro/Tessaro.exe" << "/opt/tessaro/Tessaro.ini";
    // Dots in folder names are not taken as an extension.
    QTest::newRow("dot in folder") << "/opt/t.1/Tessaro" << "/opt/t.1/Tessaro.ini";
    // Only the last extension is dropped.
    QTest::newRow("last extension only") << "/opt/Tessaro.v9.exe" << "/opt/Tessaro.v9.ini";
}

void TestSessionSettings::iniPathFor()
{
    QFETCH(QString, executable);
    QFETCH(QString, ini);
    QCOMPARE(SessionSettings::IniPathFor(executable), ini);
}

QTEST_GUILESS_MAIN(TestSessionSettings)
#include "tst_sessionsettings.moc"
