#include "frmapplaunch.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KelvoLaunch"));
    QApplication::setApplicationDisplayName(TfrmAppLaunch::programTitle());
    // The dialog hides while a client runs; only closing it ends the launcher.
    QApplication::setQuitOnLastWindowClosed(false);

    TfrmAppLaunch dialog;
    QObject::connect(&dialog, &QDialog::finished, &app, &QApplication::quit);
    dialog.show();
    return app.exec();
}
