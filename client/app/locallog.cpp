/*
 * Writes log lines to numbered text files in a folder. Lines collect in a LocalLogBuffer, and
 * flush encodes them as cp1252 with CRLF endings into the lowest free "Logging <n>.txt".
 * WriteLocalLog time-stamps one message, appends it to a process-wide buffer and flushes at once
 * under a mutex, so each entry gets its own file. numberedFiles lists the existing numbers, both
 * to pick the next free one and to give the log viewer its files in numeric order.
 */
#include "locallog.h"

#include "apppaths.h"
#include "cp1252.h"
#include "dates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <map>
#include <utility>

namespace {

QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

LocalLogBuffer &logBuffer()
{
    static LocalLogBuffer buffer;
    return buffer;
}

QString fileNameFor(qint64 number)
{
    return QStringLiteral("Logging ") + QString::number(number) + QStringLiteral(".txt");
}

// The numbers of the files "Logging <n>.txt" in the folder, spelled exactly that way.
std::map<qint64, QString> numberedFiles(const QString &folder)
{
    // No leading zeros and at most 18 digits, so every captured number fits in qint64 and "Logging
    // 01.txt" is ignored.
    static const QRegularExpression pattern(QStringLiteral("^Logging ([1-9][0-9]{0,17})\\.txt$"));
    std::map<qint64, QString> files;
    const QStringList names = QDir(folder).entryList({QStringLiteral("Logging *.txt")}, QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            files.emplace(match.captured(1).toLongLong(), name);
    }
    return files;
}

// One entry is one line, so line breaks inside a message become blanks.
QString singleLine(QString text)
{
    // CRLF is replaced first, so one line break becomes one blank rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

void LocalLogBuffer::append(const QString &line)
{
    m_lines.append(singleLine(line));
}

QString LocalLogBuffer::flush(const QString &folder)
{
    // The buffer is emptied before any check, so its lines are dropped when the folder is missing
    // or the write fails.
    const QStringList lines = std::exchange(m_lines, {});
    if (lines.isEmpty() || folder.isEmpty() || !QDir().mkpath(folder))
        return {};

    QByteArray bytes;
    for (const QString &line : lines)
        bytes += Cp1252::encode(line) + "\r\n";

    const std::map<qint64, QString> taken = numberedFiles(folder);
    qint64 number = 1;
    // A file that appears between the listing and the open is skipped, never overwritten.
    for (int attempt = 0; attempt < 100; ++attempt, ++number) {
        // Example: with files 1, 2 and 4 present, the first attempt tries 3. If 3 appears before
        // it is opened, NewOnly fails and the next attempt moves to 4, skips it and tries 5.
        while (taken.count(number))
            ++number;
        QFile file(QDir(folder).filePath(fileNameFor(number)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            return {};
        }
        // A short write or a failed flush returns empty; the partly written file is not removed
        // and keeps its number.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            file.close();
            return {};
        }
        return file.fileName();
    }
    return {};
}

QString LocalLogFolder()
{
    return PathNextToExecutable(QStringLiteral("LOGGING"));
}

QStringList LocalLogFiles(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder);
    // std::map iterates by key, so paths come out in numeric order, with 2 before 10.
    for (const auto &[number, name] : numberedFiles(folder))
        paths.append(dir.filePath(name));
    return paths;
}

void WriteLocalLog(const QString &message)
{
    const QString folder = LocalLogFolder();
    const QString line = Dates::DateTimeToText(QDateTime::currentDateTime()) + QStringLiteral(" : ")
        + message;
    // All callers share one buffer, so append and flush run under the same lock.
    const QMutexLocker lock(&logMutex());
    logBuffer().append(line);
    logBuffer().flush(folder);
}
