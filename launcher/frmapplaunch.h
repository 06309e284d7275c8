#pragma once

#include "clientlocation.h"

#include <QDialog>

class ClientProcess;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;

// The launcher's dialog: asks for user name and password once and starts the grower or the
// buyer client with them. Hidden while the client runs, shown again when it ends.
class TfrmAppLaunch : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAppLaunch(QWidget *parent = nullptr);
    ~TfrmAppLaunch() override;

    static QString programTitle();

private:
    void buildLayout();
    void loadCredentials();
    void saveCredentials();
    void startClient(LaunchClient client);
    void clientEnded();
    void showFailure(const QString &text);

    QLabel *lblApplication = nullptr;
    QLineEdit *edUser = nullptr;
    QLineEdit *edPassword = nullptr;
    QCheckBox *cbSave = nullptr;
    QAction *acKweker = nullptr;
    QAction *acKoper = nullptr;
    QAction *acAnnuleren = nullptr;
    ClientProcess *m_client = nullptr;
};
