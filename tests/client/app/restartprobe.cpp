// A stand-in client for the restart test: started plainly it restarts itself; started again
// (with -RESTART) it writes its working folder and arguments to the file named by
// RESTART_PROBE_OUT, one per line.
#include "apprestart.h"
#include "commandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!CommandLine::fromApplication().isRestart()) {
        if (!RestartApplication())
            return 2;
        return app.exec();
    }
    // Saved whole, so the test never reads half of it.
    QSaveFile out(qEnvironmentVariable("RESTART_PROBE_OUT"));
    if (!out.open(QIODevice::WriteOnly))
        return 3;
    const QStringList lines = QStringList{QDir::currentPath()} + QCoreApplication::arguments().mid(1);
    out.write(lines.join(u'\n').toUtf8());
    return out.commit() ? 0 : 4;
}
