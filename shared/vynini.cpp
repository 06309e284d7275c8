/*
 * Reads and writes typed values in one section of an INI file through IniFile, and goes back to
 * the file on every call. setFileName replaces the held IniFile, and setSection picks the section
 * used by the key-based reads and writes. Each call first checks IsReadable, which refreshes the
 * file. With no file or an empty section, reads give their defaults and writes return false.
 */
#include "vynini.h"

#include "inifile.h"

namespace {

// The integers Delphi's StrToInt accepts: optional sign, decimal, or hexadecimal after '$' or "0x".
std::optional<int> parseInteger(const QString &text)
{
    // A view lets sign and prefix be cut off without copying. Examples: "$1F" and "0x1f" give 31,
    // "-$10" gives -16, and "+7" gives 7.
    QStringView digits(text);
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    // Refuses a second sign, as in "--5" or "-$-5", and an empty remainder, as in "$" or "-".
    if (digits.isEmpty() || digits.front() == u'-' || digits.front() == u'+')
        return std::nullopt;
    bool ok = false;
    const qlonglong magnitude = digits.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    const qlonglong value = negative ? -magnitude : magnitude;
    // Parsing into 64 bits first lets "3000000000" be refused here rather than wrap around.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace

TVynIni::TVynIni(QObject *parent)
    : QObject(parent)
{
}

TVynIni::~TVynIni() = default;

QString TVynIni::FileName() const
{
    return m_fileName;
}

void TVynIni::setFileName(const QString &fileName)
{
    // Drops the old file before the name changes. After an empty name no file is held, so every
    // later call fails its IsReadable check.
    m_file.reset();
    m_fileName = fileName;
    if (!fileName.isEmpty())
        m_file = std::make_unique<IniFile>(fileName);
}

QString TVynIni::Section() const
{
    return m_section;
}

void TVynIni::setSection(const QString &section)
{
    m_section = section;
}

bool TVynIni::IsReadable() const
{
    return m_file && m_file->refresh();
}

std::optional<QString> TVynIni::readValue(const QString &key) const
{
    if (m_section.isEmpty() || !IsReadable())
        return std::nullopt;
    return m_file->value(m_section, key);
}

bool TVynIni::ReadBool(const QString &key) const
{
    const std::optional<QString> text = readValue(key);
    // Any nonzero integer reads as true, so "$10" is true, and text that is no integer, such as
    // "true", reads as false.
    const std::optional<int> value = text ? parseInteger(*text) : std::nullopt;
    return value.value_or(0) != 0;
}

int TVynIni::ReadInteger(const QString &key) const
{
    const std::optional<QString> text = readValue(key);
    const std::optional<int> value = text ? parseInteger(*text) : std::nullopt;
    return value.value_or(kAbsentInteger);
}

QString TVynIni::ReadString(const QString &key) const
{
    return readValue(key).value_or(QString());
}

QStringList TVynIni::ReadSections() const
{
    if (!IsReadable())
        return {};
    return m_file->sections();
}

QStringList TVynIni::ReadSection(const QString &section) const
{
    if (!IsReadable())
        return {};
    return m_file->keys(section).value_or(QStringList());
}

bool TVynIni::WriteBool(const QString &key, bool value)
{
    // Writes "1" or "0", so the value reads back through ReadBool.
    return WriteString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TVynIni::WriteInteger(const QString &key, int value)
{
    return WriteString(key, QString::number(value));
}

bool TVynIni::WriteString(const QString &key, const QString &value)
{
    if (m_section.isEmpty() || !IsReadable())
        return false;
    return m_file->setValue(m_section, key, value);
}

// Uses the section given as an argument, so it works without setSection.
bool TVynIni::DeleteKey(const QString &section, const QString &key)
{
    if (!IsReadable())
        return false;
    return m_file->removeKey(section, key);
}
