#pragma once

#include <QString>
#include <QStringList>

// Appends one time-stamped line to the local log: one new file "Logging <n>.txt" per entry in
// the folder LOGGING next to the executable. Failures are swallowed (the entry is lost).
void WriteLocalLog(const QString &message);

// The folder entries go to: LOGGING next to the executable (see apppaths.h).
QString LocalLogFolder();

// The log files of a folder, full paths ordered by their number (for the log viewer).
QStringList LocalLogFiles(const QString &folder);

// The line buffer of the log window: lines wait here until a flush saves them, all together,
// into the first free numbered file of the folder.
class LocalLogBuffer
{
public:
    void append(const QString &line);
    bool isEmpty() const { return m_lines.isEmpty(); }

    // Creates the folder when missing, writes the buffer as cp1252 lines to the first
    // "Logging <n>.txt" that does not exist (n = 1, 2, ...) and clears the buffer, also on
    // failure. Returns the file written, or an empty text.
    QString flush(const QString &folder);

private:
    QStringList m_lines;
};
