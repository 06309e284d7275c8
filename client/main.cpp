#include "commandline.h"
#include "frmmain.h"
#include "singleinstance.h"
#include "tdmkelvoclient.h"

#include <QApplication>

#ifndef TESSARO_FILE_VERSION
#define TESSARO_FILE_VERSION "0.0.0.0"
#endif

namespace {
// How long a restarted client waits for the instance that started it to end.
constexpr int kRestartWaitMs = 10000;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KELVO"));
    // The file description and file version the screens show ("TESSARO v9.1.0.2").
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARO_FILE_VERSION));
    // The main form ends the program, not the last window (the login screen closes first).
    QApplication::setQuitOnLastWindowClosed(false);
    const CommandLine commandLine = CommandLine::fromApplication();

    // A second instance ends at once and shows nothing.
    SingleInstanceGuard guard;
    if (!guard.tryAcquire(commandLine.isRestart() ? kRestartWaitMs : 0))
        return 0;

    // Session creation: connection, date format, Tessaro.ini.
    TdmKelvoClient session;
    // Main form creation: registry value, font, login, start-up loading, menu.
    TfrmMain mainForm(&session, commandLine);
    if (!mainForm.FormCreate())
        return 0;
    mainForm.showMaximized();
    // The keys act on the active window; after the login screen closes that is the menu.
    mainForm.raise();
    mainForm.activateWindow();
    return app.exec();
}
