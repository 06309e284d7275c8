#pragma once

#include <QtGlobal>

// CPU time and resident memory of a process, from /proc.
struct ProcessStats
{
    double cpuSeconds = 0;
    qint64 residentKiB = 0;
};

ProcessStats readProcessStats(qint64 pid);
