#pragma once

#include <QString>

// Appends one time-stamped line to the local log: one new file "Logging <n>.txt" per entry in
// the folder LOGGING next to the executable. Failures are swallowed (the entry is lost).
void WriteLocalLog(const QString &message);
