#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class IniFile;

// Wraps one INI file with Windows INI semantics: sections and keys are found without regard
// to case, the file's order and untouched lines survive every write, text is cp1252 on disk.
// Every read returns its default when no file or section is set or the file cannot be read.
class TVynIni : public QObject
{
    Q_OBJECT
public:
    explicit TVynIni(QObject *parent = nullptr);
    ~TVynIni() override;

    QString FileName() const;
    // Closes any file held and opens the new one; an empty name holds none.
    void setFileName(const QString &fileName);

    QString Section() const;
    void setSection(const QString &section);

    bool ReadBool(const QString &key) const;        // default false
    int ReadInteger(const QString &key) const;      // default -9999, also for a non-integer value
    QString ReadString(const QString &key) const;   // default empty
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;

    // Writes return false when the file cannot be written; callers may ignore it.
    bool WriteBool(const QString &key, bool value);
    bool WriteInteger(const QString &key, int value);
    bool WriteString(const QString &key, const QString &value);
    bool DeleteKey(const QString &section, const QString &key);

    // True when a file is set and can be read now (a missing file reads as empty).
    bool IsReadable() const;

    static constexpr int kAbsentInteger = -9999;

private:
    std::optional<QString> readValue(const QString &key) const;

    QString m_fileName;
    QString m_section;
    std::unique_ptr<IniFile> m_file;
};
