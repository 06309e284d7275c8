/*
 * Reads a process's CPU time from /proc/<pid>/stat and its resident memory from
 * /proc/<pid>/status. A file that cannot be opened or parsed leaves that value at 0.
 */
#include "serverstats.h"

#include <QFile>
#include <QList>

#include <unistd.h>

ProcessStats readProcessStats(qint64 pid)
{
    ProcessStats stats;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // Fields after the command name, which is in parentheses and may hold spaces.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // After skipping the name, index 0 is the state field, so utime and stime sit at indices
        // 11 and 12. The sysconf clock-tick rate turns them into seconds.
        if (fields.size() > 12) {
            const double ticks = double(sysconf(_SC_CLK_TCK));
            stats.cpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / ticks;   // utime, stime
        }
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                stats.residentKiB = line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return stats;
}
