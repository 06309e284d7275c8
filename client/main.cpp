#include "commandline.h"
#include "registrysettings.h"
#include "sessionsettings.h"
#include "singleinstance.h"
#include "vynini.h"

#include <QApplication>
#include <QDir>

namespace {
// How long a restarted client waits for the instance that started it to end.
constexpr int kRestartWaitMs = 10000;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KELVO"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));
    const CommandLine commandLine = CommandLine::fromApplication();

    // A second instance ends at once and shows nothing.
    SingleInstanceGuard guard;
    if (!guard.tryAcquire(commandLine.isRestart() ? kRestartWaitMs : 0))
        return 0;

    // Session creation: the settings of Tessaro.ini.
    TVynIni ini;
    SessionSettings settings(&ini);
    settings.Read();

    // Main form creation: the launcher finds the client through this value.
    WriteRegistryString(RegistryRoot::CurrentUser, kelvoRegistryKey(), QStringLiteral("TESSARO"),
                        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));

    // There is no main window yet, so there is no message loop to run.
    return 0;
}
