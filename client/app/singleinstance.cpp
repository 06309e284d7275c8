#include "singleinstance.h"

#include "locallog.h"

#include <QDir>
#include <QStandardPaths>

SingleInstanceGuard::SingleInstanceGuard(const QString &lockPath)
    : m_lock(lockPath)
{
    // The lock of a running client can be of any age; only a dead owner makes it stale.
    m_lock.setStaleLockTime(0);
}

bool SingleInstanceGuard::tryAcquire(int waitMs)
{
    if (m_lock.isLocked())
        return true;
    if (m_lock.tryLock(waitMs))
        return true;
    if (m_lock.error() != QLockFile::LockFailedError)
        WriteLocalLog(QStringLiteral("SingleInstance : cannot create the lock file"));
    return false;
}

QString SingleInstanceGuard::DefaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("Tessaro.lock"));
}
