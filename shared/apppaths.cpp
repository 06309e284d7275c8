/*
 * Resolves the folder that settings and helper files sit in: a folder set through
 * SetExecutableFolder wins, otherwise the application's own directory. PathNextToExecutable joins
 * a name onto it and gives an empty path when no folder is known.
 */
#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace {

QMutex &pathMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &folderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString ExecutableFolder()
{
    {
        const QMutexLocker lock(&pathMutex());
        if (!folderOverride().isEmpty())
            return folderOverride();
    }
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

void SetExecutableFolder(const QString &folder)
{
    const QMutexLocker lock(&pathMutex());
    folderOverride() = folder;
}

QString PathNextToExecutable(const QString &fileName)
{
    const QString folder = ExecutableFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(fileName);
}
