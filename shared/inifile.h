#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One INI file held as its lines, with Windows INI semantics: section and key names are
// matched without regard to case, values are trimmed and lose one pair of enclosing quotes,
// lines starting with ';' are comments. A write changes only the line it concerns, so order,
// comments and unknown lines survive. Text is cp1252 on disk (UTF-8 when the file starts with
// a UTF-8 byte order mark, which is kept).
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    // Brings the held lines up to date with the disk. False when the file exists but cannot be
    // read (then reads see nothing and writes are refused, so an unread file is never replaced).
    // A missing file is readable and empty.
    bool refresh();
    bool isReadable() const { return m_readable; }

    std::optional<QString> value(const QString &section, const QString &key) const;
    QStringList sections() const;
    std::optional<QStringList> keys(const QString &section) const;

    // Change the held lines and save the whole file at once; false when it could not be saved
    // or the name cannot be held by an INI line.
    bool setValue(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);

    // Files beyond this size are not read: they are not settings.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

private:
    enum class Kind { Other, Section, Key };
    struct Line
    {
        QString text;
        Kind kind = Kind::Other;
        QString name;  // section or key name, trimmed
        QString value; // key value as read
    };

    static Line parseLine(const QString &text);
    void parse(const QByteArray &bytes);
    QByteArray serialize() const;
    bool save();
    // Index of the first section header of that name, or -1.
    qsizetype findSection(const QString &section) const;
    // Index just past the last line of the section that starts at sectionIndex.
    qsizetype sectionEnd(qsizetype sectionIndex) const;
    qsizetype findKey(qsizetype sectionIndex, const QString &key) const;

    QString m_path;
    QList<Line> m_lines;
    bool m_readable = true;
    bool m_utf8Bom = false;
    bool m_endsWithNewline = true;
    QByteArray m_newline = QByteArrayLiteral("\r\n");
    // The bytes the held lines were parsed from, to notice changes made by others.
    QByteArray m_raw;
    bool m_loaded = false;
    bool m_existed = false;
};
