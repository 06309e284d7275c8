/*
 * Keeps an INI file as a list of parsed lines, each with its original text, so a write touches
 * single lines and saves the rest unchanged. refresh reads the file and reparses only when its
 * bytes differ from the last ones seen; value, sections and keys then scan the held lines.
 * setValue and removeKey edit the lines and save the whole file, recording the written bytes so
 * the next refresh finds no change. A file that exists but cannot be read clears the lines, and
 * writes return false until a later refresh succeeds.
 */
#include "inifile.h"

#include "cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// Windows drops one pair of matching quotes around a value.
QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
}

IniFile::Line IniFile::parseLine(const QString &text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    // A header needs a ']' after the '['; the name runs to the last ']', so "[Main] ; note" gives
    // Main, while "[Main" is not a header.
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.lastIndexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = trimmed.mid(1, close - 1).trimmed();
            return line;
        }
    }
    if (trimmed.startsWith(u';'))
        return line;
    const qsizetype eq = trimmed.indexOf(u'=');
    // The '=' must not be the first character, so "=x" stays Other; for  Port = "8080"  the name
    // is Port and the value is 8080.
    if (eq > 0) {
        line.kind = Kind::Key;
        line.name = trimmed.left(eq).trimmed();
        line.value = unquote(trimmed.mid(eq + 1).trimmed());
        if (line.name.isEmpty())
            line.kind = Kind::Other;
    }
    return line;
}

void IniFile::parse(const QByteArray &bytes)
{
    m_lines.clear();
    m_utf8Bom = bytes.startsWith(kUtf8Bom);
    const QString text = m_utf8Bom ? QString::fromUtf8(QByteArrayView(bytes).sliced(kUtf8Bom.size()))
                                    : Cp1252::decode(bytes);
    // Lines are written back with CRLF when the text holds any CRLF or no LF at all, as an empty
    // file does, and with LF otherwise; a file with mixed line ends comes out uniform on save.
    m_newline = text.contains(QLatin1String("\r\n")) || !text.contains(u'\n')
        ? QByteArrayLiteral("\r\n")
        : QByteArrayLiteral("\n");
    // Together with serialize this keeps a missing final newline missing: "a", CRLF, "b" splits
    // into the lines a and b and is written back with no newline after b.
    m_endsWithNewline = text.isEmpty() || text.endsWith(u'\n');
    qsizetype start = 0;
    // A final newline ends the loop rather than adding an empty line, and a carriage return just
    // before each line feed is dropped from the line text.
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        qsizetype stop = end;
        if (stop > start && text.at(stop - 1) == u'\r')
            --stop;
        m_lines.append(parseLine(text.mid(start, stop - start)));
        start = end + 1;
    }
}

QByteArray IniFile::serialize() const
{
    QByteArray out;
    if (m_utf8Bom)
        out += kUtf8Bom;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString &text = m_lines.at(i).text;
        out += m_utf8Bom ? text.toUtf8() : Cp1252::encode(text);
        if (i + 1 < m_lines.size() || m_endsWithNewline)
            out += m_newline;
    }
    return out;
}

bool IniFile::refresh()
{
    // Read on every call, as Windows does, so changes by other holders of the file are seen;
    // unchanged bytes keep the parsed lines.
    const QFileInfo info(m_path);
    if (!info.exists()) {
        // The held lines are cleared only when they were never loaded or came from a file that has
        // since gone; a file already known to be missing keeps them.
        if (!m_loaded || m_existed)
            parse(QByteArray());
        m_raw.clear();
        m_loaded = true;
        m_existed = false;
        m_readable = true;
        return true;
    }
    m_existed = true;
    QFile file(m_path);
    QByteArray bytes;
    // The size is checked before reading and again after, since the file can grow between the two.
    bool ok = !info.isDir() && info.size() <= kMaxFileSize && file.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = file.readAll();
        ok = file.error() == QFileDevice::NoError && bytes.size() <= kMaxFileSize;
    }
    if (!ok) {
        m_lines.clear();
        m_raw.clear();
        m_loaded = false;
        m_readable = false;
        return false;
    }
    if (!m_loaded || bytes != m_raw) {
        parse(bytes);
        m_raw = bytes;
    }
    m_loaded = true;
    m_readable = true;
    return true;
}

// Only the first header of a name is found, and findKey likewise takes the first key, so a
// duplicate later in the file is neither read nor written.
qsizetype IniFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).kind == Kind::Section && sameName(m_lines.at(i).name, section))
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype sectionIndex) const
{
    qsizetype i = sectionIndex + 1;
    while (i < m_lines.size() && m_lines.at(i).kind != Kind::Section)
        ++i;
    return i;
}

qsizetype IniFile::findKey(qsizetype sectionIndex, const QString &key) const
{
    const qsizetype end = sectionEnd(sectionIndex);
    for (qsizetype i = sectionIndex + 1; i < end; ++i) {
        if (m_lines.at(i).kind == Kind::Key && sameName(m_lines.at(i).name, key))
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const qsizetype s = findSection(section);
    if (s < 0)
        return std::nullopt;
    // The key is trimmed to match the trimmed names held; the section is compared as given.
    const qsizetype k = findKey(s, key.trimmed());
    if (k < 0)
        return std::nullopt;
    return m_lines.at(k).value;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        if (line.kind == Kind::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

std::optional<QStringList> IniFile::keys(const QString &section) const
{
    const qsizetype s = findSection(section);
    if (s < 0)
        return std::nullopt;
    QStringList names;
    const qsizetype end = sectionEnd(s);
    for (qsizetype i = s + 1; i < end; ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == Kind::Key && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString name = key.trimmed();
    // Names are refused when the written line would not read back as that section or key: a line
    // break would split it, '=' would end the key early, and a leading '[' or ';' would make it a
    // header or a comment.
    if (!m_readable || hasLineBreak(section) || section.contains(u']') || name.isEmpty()
        || hasLineBreak(name) || name.contains(u'=') || name.startsWith(u'[')
        || name.startsWith(u';'))
        return false;
    QString text = value;
    // CRLF is replaced first so it becomes one space: "a", CRLF, "b" is stored as "a b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');

    qsizetype s = findSection(section);
    if (s < 0) {
        // A new section goes at the end, set off by a blank line unless the file is empty or
        // already ends with a blank line.
        if (!m_lines.isEmpty() && !m_lines.constLast().text.trimmed().isEmpty())
            m_lines.append(parseLine(QString()));
        m_lines.append(parseLine(u'[' + section + u']'));
        s = m_lines.size() - 1;
    }
    const qsizetype k = findKey(s, name);
    if (k >= 0) {
        // Keep the key as the file spells it, with its indentation.
        const QString &old = m_lines.at(k).text;
        // The key holds no '=', so the first '=' of the old line is its separator; everything up
        // to it stays as written, and the new line is reparsed so its value is the new text
        // trimmed and unquoted.
        m_lines[k] = parseLine(old.left(old.indexOf(u'=') + 1) + text);
    } else {
        qsizetype at = s + 1;
        const qsizetype end = sectionEnd(s);
        // A new key goes after the section's last key, or just after the header when there is
        // none, so comments and blank lines ending the section stay below it.
        for (qsizetype i = s + 1; i < end; ++i) {
            if (m_lines.at(i).kind == Kind::Key)
                at = i + 1;
        }
        m_lines.insert(at, parseLine(name + u'=' + text));
    }
    return save();
}

bool IniFile::removeKey(const QString &section, const QString &key)
{
    if (!m_readable)
        return false;
    const qsizetype s = findSection(section);
    const qsizetype k = s < 0 ? -1 : findKey(s, key.trimmed());
    // Nothing to remove counts as success and writes nothing.
    if (k < 0)
        return true;
    m_lines.removeAt(k);
    return save();
}

bool IniFile::save()
{
    const QByteArray bytes = serialize();
    QSaveFile file(m_path);
    // QSaveFile replaces the file only on commit; the direct-write fallback lets it write in place
    // when it cannot create its temporary file in that folder.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        m_loaded = false; // the held lines no longer match the disk
        return false;
    }
    m_raw = bytes;
    m_existed = true;
    m_loaded = true;
    return true;
}
