#pragma once

#include <QString>
#include <QStringList>

// The argument text of a restart: every argument (first to last) followed by one blank, then
// "-RESTART". "-user=JAN -pass=x " + "-RESTART" = "-user=JAN -pass=x -RESTART".
QString RestartArgumentText(const QStringList &arguments);
// The same as a list, as the new process receives it.
QStringList RestartArguments(const QStringList &arguments);

// Starts the running executable again with its own arguments plus "-RESTART", in the
// executable's folder, and asks the application to quit once the current event is done.
// The new instance waits for this one to end (see SingleInstanceGuard). Returns whether the
// new process was started; the running one quits either way.
bool RestartApplication();
