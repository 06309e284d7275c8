/*
 * Builds the restart command line by appending "-RESTART" to the current arguments, then
 * relaunches the executable detached in its own folder. The running instance is then quit through
 * a queued call. A failed launch is logged but still leads to the quit.
 */
#include "apprestart.h"

#include "locallog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>

namespace {
const QString kRestartArgument = QStringLiteral("-RESTART");
}

QString RestartArgumentText(const QStringList &arguments)
{
    QString text;
    for (const QString &argument : arguments)
        text += argument + u' ';
    return text + kRestartArgument;
}

QStringList RestartArguments(const QStringList &arguments)
{
    return arguments + QStringList{kRestartArgument};
}

bool RestartApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // mid(1) drops the program path, which startDetached takes separately.
    const QStringList arguments = RestartArguments(QCoreApplication::arguments().mid(1));
    const bool started = QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments,
                                                 QCoreApplication::applicationDirPath());
    if (!started)
        WriteLocalLog(QStringLiteral("RestartApplication : ") + QCoreApplication::applicationFilePath()
                      + QStringLiteral(" could not be started"));
    // Queued, so quit runs once control returns to the event loop and not inside the caller.
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    return started;
}
