/*
 * Tests TVynIni, an INI reader and writer that edits a file in place. init writes kSample afresh
 * before every test; the tests then read it through typed getters, list it, edit it and compare it
 * byte for byte. Each instance holds a file name and a current section. Reads use that section,
 * match section and key names in any case, and decode cp1252 unless the file starts with a UTF-8
 * byte order mark. Anything missing reads as an empty string, kAbsentInteger or false. Writes keep
 * every untouched line and the file's own line ends, and append new keys to their section and new
 * sections to the file. They refuse names, files and paths that would break or replace the file,
 * and reads follow the file on disk, including another instance's writes and its deletion.
 */
#include "cp1252.h"
#include "vynini.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing file yields an empty array, so a comparison against expected content fails instead
    // of stopping the run.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed QVERIFY here records the failure and returns only from this helper; the calling
    // test carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A hand-edited settings file: cp1252 text, comments, odd spacing, a section name with a
// slash and numeric keys.
const QByteArray kSample =
    "; Instellingen van de kweker\r\n"
    "[SERVER]\r\n"
    "ipaddress = 10.0.0.7 \r\n"
    "\r\n"
    "[Prijzen]\r\n"
    "; prijs in \x80 per 1000\r\n"
    "1234=12,50\r\n"
    "omschrijving=Tulp \x80 \"extra\"\r\n"
    "quoted=\"  met spaties  \"\r\n"
    "garbage line without equals\r\n"
    "\x01\x02\xff\xfe=\r\n"
    "[412-12/14]\r\n"
    "Aantal=42\r\n"
    "Negatief=-17\r\n"
    "Hex=$1F\r\n"
    "Hex2=0x10\r\n"
    "Tekst=abc\r\n"
    "Leeg=\r\n"
    "Groot=99999999999\r\n"
    "Aan=1\r\n"
    "Uit=0\r\n"
    "Waar=true\r\n"
    "Twee=2\r\n";

} // namespace

class TestVynIni : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void typedReads_data();
    void typedReads();
    void defaultsWithoutFileOrSection_data();
    void defaultsWithoutFileOrSection();
    void listsSectionsAndKeys();
    void writeKeepsUntouchedLines();
    void typedWrites_data();
    void typedWrites();
    void writeCreatesMissingFile();
    void deleteKey();
    void unreadableFileIsNeverReplaced();
    void refusesNamesThatBreakTheFormat();
    void seesChangesOfAnotherHolder();
    void keepsUtf8WithByteOrderMark();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestVynIni::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("Tessaro.ini"));
    // Each test starts from the exact sample bytes, whatever the previous test left at this path.
    QFile::remove(m_path);
    writeAll(m_path, kSample);
}

void TestVynIni::typedReads_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");

    // The value ReadInteger returns when the key is missing or its text is not an integer.
    const int absent = TVynIni::kAbsentInteger;
    // The trailing space after the address is trimmed away.
    QTest::newRow("trimmed value") << "SERVER" << "ipaddress" << "10.0.0.7" << absent << false;
    QTest::newRow("section and key in other case") << "server" << "IPADDRESS" << "10.0.0.7" << absent << false;
    QTest::newRow("numeric key") << "Prijzen" << "1234" << "12,50" << absent << false;
    QTest::newRow("euro from cp1252") << "prijzen" << "omschrijving" << QString::fromUtf8("Tulp € \"extra\"") << absent << false;
    // One pair of enclosing double quotes is removed and the inner spaces stay; the previous row
    // shows that quotes inside a value are kept.
    QTest::newRow("enclosing quotes dropped") << "Prijzen" << "quoted" << "  met spaties  " << absent << false;
    // A line starting with a semicolon is never a key, even when its text is asked for as one.
    QTest::newRow("comment is no key") << "Prijzen" << "; prijs in" << "" << absent << false;
    QTest::newRow("slash in section name") << "412-12/14" << "Aantal" << "42" << 42 << true;
    QTest::newRow("negative") << "412-12/14" << "negatief" << "-17" << -17 << true;
    // "$1F" reads as hex, giving 31, and "0x10" gives 16.
    QTest::newRow("hex with dollar") << "412-12/14" << "Hex" << "$1F" << 31 << true;
    QTest::newRow("hex with 0x") << "412-12/14" << "Hex2" << "0x10" << 16 << true;
    QTest::newRow("non-integer") << "412-12/14" << "Tekst" << "abc" << absent << false;
    QTest::newRow("empty value") << "412-12/14" << "Leeg" << "" << absent << false;
    // 99999999999 is beyond the int range, so it reads as absent and false.
    QTest::newRow("out of range") << "412-12/14" << "Groot" << "99999999999" << absent << false;
    QTest::newRow("one") << "412-12/14" << "Aan" << "1" << 1 << true;
    // ReadBool is true only for an integer other than zero: "0" gives false, "2" and "42" give
    // true, and the word "true" gives false.
    QTest::newRow("zero") << "412-12/14" << "Uit" << "0" << 0 << false;
    QTest::newRow("word true is not a number") << "412-12/14" << "Waar" << "true" << absent << false;
    QTest::newRow("any other number is true") << "412-12/14" << "Twee" << "2" << 2 << true;
    QTest::newRow("absent key") << "412-12/14" << "Geen" << "" << absent << false;
    QTest::newRow("absent section") << "GEEN" << "Aantal" << "" << absent << false;
}

void TestVynIni::typedReads()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, integer);
    QFETCH(bool, boolean);

    TVynIni ini;
    ini.setFileName(m_path);
    ini.setSection(section);
    QCOMPARE(ini.ReadString(key), text);
    QCOMPARE(ini.ReadInteger(key), integer);
    QCOMPARE(ini.ReadBool(key), boolean);
}

void TestVynIni::defaultsWithoutFileOrSection_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("section");
    QTest::newRow("no file name") << QString() << "SERVER";
    QTest::newRow("no section") << "Tessaro.ini" << QString();
    QTest::newRow("missing file") << "Nergens.ini" << "SERVER";
    // A folder given as the file name reads like a missing file.
    QTest::newRow("a folder, not a file") << "." << "SERVER";
}

void TestVynIni::defaultsWithoutFileOrSection()
{
    QFETCH(QString, fileName);
    QFETCH(QString, section);
    TVynIni ini;
    // An empty name stays empty instead of being joined to the temporary folder, which would name
    // the folder itself.
    ini.setFileName(fileName.isEmpty() ? QString() : m_dir.filePath(fileName));
    ini.setSection(section);
    QCOMPARE(ini.ReadString(QStringLiteral("ipaddress")), QString());
    QCOMPARE(ini.ReadInteger(QStringLiteral("ipaddress")), TVynIni::kAbsentInteger);
    QCOMPARE(ini.ReadBool(QStringLiteral("ipaddress")), false);
}

void TestVynIni::listsSectionsAndKeys()
{
    TVynIni ini;
    ini.setFileName(m_path);
    // Sections are listed in file order, spelled as written.
    QCOMPARE(ini.ReadSections(), (QStringList{QStringLiteral("SERVER"), QStringLiteral("Prijzen"), QStringLiteral("412-12/14")}));
    // The section is found in any case. The line without '=' is left out, while the key of raw
    // bytes is listed; cp1252 and Latin-1 read those four bytes alike.
    QCOMPARE(ini.ReadSection(QStringLiteral("PRIJZEN")),
             (QStringList{QStringLiteral("1234"), QStringLiteral("omschrijving"), QStringLiteral("quoted"),
                          QString::fromLatin1("\x01\x02\xff\xfe")}));
    QVERIFY(ini.ReadSection(QStringLiteral("Geen")).isEmpty());
    // With no file name, listing returns nothing.
    ini.setFileName(QString());
    QVERIFY(ini.ReadSections().isEmpty());
}

void TestVynIni::writeKeepsUntouchedLines()
{
    TVynIni ini;
    ini.setFileName(m_path);
    ini.setSection(QStringLiteral("prijzen"));
    // The section matches case-insensitively, the existing line is rewritten in place, and the
    // euro is stored as byte 0x80.
    QVERIFY(ini.WriteString(QStringLiteral("1234"), QString::fromUtf8("13,75 €")));
    // A new key goes after the section's last line, before the next section header.
    QVERIFY(ini.WriteString(QStringLiteral("nieuw"), QStringLiteral("ja")));
    ini.setSection(QStringLiteral("LAST"));
    // The missing section is appended after a blank line, using the CRLF line ends the file
    // already has.
    QVERIFY(ini.WriteInteger(QStringLiteral("blok"), 7));

    QByteArray expected = kSample;
    expected.replace("1234=12,50\r\n", "1234=13,75 \x80\r\n");
    expected.replace("\x01\x02\xff\xfe=\r\n", "\x01\x02\xff\xfe=\r\nnieuw=ja\r\n");
    expected += "\r\n[LAST]\r\nblok=7\r\n";
    QCOMPARE(readAll(m_path), expected);
}

void TestVynIni::typedWrites_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("true") << 0 << QVariant(true) << QByteArray("k=1");
    QTest::newRow("false") << 0 << QVariant(false) << QByteArray("k=0");
    QTest::newRow("integer") << 1 << QVariant(-1234) << QByteArray("k=-1234");
    QTest::newRow("text") << 2 << QVariant(QString::fromUtf8("Crème €")) << QByteArray("k=Cr\xE8me \x80");
    // Each line break, CRLF counted as one, becomes a single space, so "a\r\nb\nc" becomes "a b c"
    // and the value stays on one line.
    QTest::newRow("line break flattened") << 2 << QVariant(QStringLiteral("a\r\nb\nc")) << QByteArray("k=a b c");
}

void TestVynIni::typedWrites()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, line);
    const QString path = m_dir.filePath(QStringLiteral("typed.ini"));
    // The file uses LF only, so the result shows the writer follows the file's own line ends.
    writeAll(path, "[S]\n");
    TVynIni ini;
    ini.setFileName(path);
    ini.setSection(QStringLiteral("S"));
    const QString key = QStringLiteral("k");
    if (kind == 0)
        QVERIFY(ini.WriteBool(key, value.toBool()));
    else if (kind == 1)
        QVERIFY(ini.WriteInteger(key, value.toInt()));
    else
        QVERIFY(ini.WriteString(key, value.toString()));
    // The file's own line ends are kept.
    QCOMPARE(readAll(path), "[S]\n" + line + '\n');
    // Text rows are checked only by their bytes; bool and integer rows are also read back through
    // the typed getters.
    if (kind == 0)
        QCOMPARE(ini.ReadBool(key), value.toBool());
    else if (kind == 1)
        QCOMPARE(ini.ReadInteger(key), value.toInt());
}

void TestVynIni::writeCreatesMissingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("nieuw.ini"));
    TVynIni ini;
    ini.setFileName(path);
    ini.setSection(QStringLiteral("USERINFO"));
    QVERIFY(ini.WriteBool(QStringLiteral("autosave"), true));
    // A new file is written with CRLF line ends.
    QCOMPARE(readAll(path), QByteArray("[USERINFO]\r\nautosave=1\r\n"));

    TVynIni none;
    none.setSection(QStringLiteral("USERINFO"));
    // Without a file name, the write fails.
    QVERIFY(!none.WriteBool(QStringLiteral("autosave"), true));

    // A write that could not be saved is not read back afterwards.
    TVynIni lost;
    // The parent folder does not exist, so saving must fail.
    lost.setFileName(m_dir.filePath(QStringLiteral("geen-map/nieuw.ini")));
    lost.setSection(QStringLiteral("USERINFO"));
    QVERIFY(!lost.WriteString(QStringLiteral("username"), QStringLiteral("JAN")));
    QCOMPARE(lost.ReadString(QStringLiteral("username")), QString());
}

void TestVynIni::deleteKey()
{
    TVynIni ini;
    ini.setFileName(m_path);
    // The key matches in any case, and its whole line is removed.
    QVERIFY(ini.DeleteKey(QStringLiteral("412-12/14"), QStringLiteral("AANTAL")));
    // A missing key, or a missing section, still returns true and leaves the file unchanged.
    QVERIFY(ini.DeleteKey(QStringLiteral("412-12/14"), QStringLiteral("bestaat niet")));
    QVERIFY(ini.DeleteKey(QStringLiteral("Geen"), QStringLiteral("Aantal")));
    QByteArray expected = kSample;
    expected.replace("Aantal=42\r\n", "");
    QCOMPARE(readAll(m_path), expected);
}

void TestVynIni::unreadableFileIsNeverReplaced()
{
    // A file beyond the size limit cannot be read as settings; writing must not replace it.
    const QString path = m_dir.filePath(QStringLiteral("groot.ini"));
    QByteArray huge("[S]\r\nk=v\r\n");
    // Valid lines come first, yet the padding puts the file past the limit, so all of it is
    // refused.
    huge.append(QByteArray(16 * 1024 * 1024, 'x'));
    writeAll(path, huge);
    TVynIni ini;
    ini.setFileName(path);
    ini.setSection(QStringLiteral("S"));
    QVERIFY(!ini.IsReadable());
    QCOMPARE(ini.ReadString(QStringLiteral("k")), QString());
    QVERIFY(!ini.WriteString(QStringLiteral("k"), QStringLiteral("w")));
    // The unchanged size shows the failed write left the file alone.
    QCOMPARE(QFileInfo(path).size(), huge.size());
}

void TestVynIni::refusesNamesThatBreakTheFormat()
{
    TVynIni ini;
    ini.setFileName(m_path);
    ini.setSection(QStringLiteral("SERVER"));
    // A key with '=', a key starting with '[' and an empty key are all refused.
    QVERIFY(!ini.WriteString(QStringLiteral("a=b"), QStringLiteral("x")));
    QVERIFY(!ini.WriteString(QStringLiteral("[a"), QStringLiteral("x")));
    QVERIFY(!ini.WriteString(QString(), QStringLiteral("x")));
    // A section name with ']' and a line break would add a header of its own, so it is refused
    // too.
    ini.setSection(QStringLiteral("A]\r\n[B"));
    QVERIFY(!ini.WriteString(QStringLiteral("k"), QStringLiteral("x")));
    // After all the refused writes, the file is still the sample byte for byte.
    QCOMPARE(readAll(m_path), kSample);
}

void TestVynIni::seesChangesOfAnotherHolder()
{
    TVynIni first;
    TVynIni second;
    first.setFileName(m_path);
    second.setFileName(m_path);
    first.setSection(QStringLiteral("SERVER"));
    second.setSection(QStringLiteral("server"));
    QCOMPARE(second.ReadString(QStringLiteral("ipaddress")), QStringLiteral("10.0.0.7"));
    QVERIFY(first.WriteString(QStringLiteral("ipaddress"), QStringLiteral("10.0.0.8")));
    QCOMPARE(second.ReadString(QStringLiteral("ipaddress")), QStringLiteral("10.0.0.8"));
    // Once the file is gone, the second instance reads empty, so no earlier content is kept in
    // memory.
    QVERIFY(QFile::remove(m_path));
    QCOMPARE(second.ReadString(QStringLiteral("ipaddress")), QString());
}

void TestVynIni::keepsUtf8WithByteOrderMark()
{
    const QString path = m_dir.filePath(QStringLiteral("utf8.ini"));
    writeAll(path, "\xEF\xBB\xBF[CAMERA]\r\nnaam=Caf\xC3\xA9\r\n");
    TVynIni ini;
    ini.setFileName(path);
    ini.setSection(QStringLiteral("camera"));
    QCOMPARE(ini.ReadString(QStringLiteral("naam")), QString::fromUtf8("Café"));
    QVERIFY(ini.WriteString(QStringLiteral("prijs"), QString::fromUtf8("€")));
    // The byte order mark stays, and the new value is written as UTF-8, three bytes for the euro,
    // not as cp1252.
    QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF[CAMERA]\r\nnaam=Caf\xC3\xA9\r\nprijs=\xE2\x82\xAC\r\n"));
}

QTEST_APPLESS_MAIN(TestVynIni)
#include "tst_vynini.moc"
