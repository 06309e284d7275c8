#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Helpers around the stand-in client program (launchchild.cpp) for the launcher tests.
namespace LaunchChild {

// What one run of the child recorded.
struct Run
{
    QString workingFolder;
    QStringList arguments;
};

inline QString builtProgram()
{
    return QStringLiteral(LAUNCHCHILD_PATH);
}

// Copies the child to folder/relativePath (creating folders) and returns the full path.
inline QString install(const QString &folder, const QString &relativePath)
{
    const QString target = QDir(folder).filePath(relativePath);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (!QFile::copy(builtProgram(), target))
        return {};
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeUser);
    return target;
}

// The runs recorded in the file, oldest first.
inline QList<Run> readRuns(const QString &recordFile)
{
    QList<Run> runs;
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    Run run;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QStringLiteral("cwd=")))
            run.workingFolder = line.mid(4);
        else if (line.startsWith(QStringLiteral("arg=")))
            run.arguments << line.mid(4);
        else if (line == QStringLiteral("end"))
            runs << std::exchange(run, Run{});
    }
    return runs;
}

} // namespace LaunchChild
