#pragma once

#include <QString>

// The programs keep their settings and helper files next to their executable (Tessaro.ini,
// BLOKINFO.INI, HALLOCATIES.TXT, the LOGGING folder, ...). Every such path is made here, so a
// test can point them all at a folder of its own.

// The executable's folder, or the folder set for tests; empty before the application object
// exists.
QString ExecutableFolder();
// An empty folder restores the executable's own.
void SetExecutableFolder(const QString &folder);

// fileName (or a relative path such as "LOGGING") in the executable's folder.
QString PathNextToExecutable(const QString &fileName);
