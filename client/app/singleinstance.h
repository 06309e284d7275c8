#pragma once

#include <QLockFile>
#include <QString>

// Guards against a second instance of the client in the same user session with a lock file in
// the user's runtime folder. The lock is held for the life of the guard; a lock left by a
// process that died is taken over.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &lockPath = DefaultLockPath());

    // True when this process now holds the lock. waitMs > 0 waits that long for a running
    // instance to end (a restarted client waits for the one that started it).
    bool tryAcquire(int waitMs = 0);
    bool isHeld() const { return m_lock.isLocked(); }

    // "Tessaro.lock" in the user's runtime folder.
    static QString DefaultLockPath();

private:
    QLockFile m_lock;
};
