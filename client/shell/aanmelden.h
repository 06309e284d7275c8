#pragma once

#include "loginvalues.h"
#include "tuser.h"

#include <QDialog>

#include <memory>

class CommandLine;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class TdmKelvoClient;
class TTitlePanel;

// The login screen: takes name and password (typed, from the command line or remembered),
// connects, reports a refusal in the user's words and builds the profile on success.
class TfrmAanmelden : public QDialog
{
    Q_OBJECT
public:
    TfrmAanmelden(TdmKelvoClient *session, const CommandLine &commandLine, bool allowSave,
                  QWidget *parent = nullptr);
    ~TfrmAanmelden() override;

    bool LoggedIn() const { return m_loggedIn; }
    bool AutoLogin() const { return m_autoLogin; }
    // The profile of a successful login (null before).
    std::unique_ptr<TUser> takeProfile() { return std::move(m_profile); }

    // F2 or Enter in the password field.
    void acOKExecute();
    void acAnnulerenExecute();
    // The listener of the session's login answer.
    void HandleAstaLoginResult(bool verified, int userType, int loginResult, const LoginValues &values);

    QLabel *lblApplication;
    QLabel *lblConnect;
    QLabel *lblError;
    QLineEdit *edUser;
    QLineEdit *edPassword;
    QCheckBox *cbAutoSave;
    QAction *acOK;
    QAction *acAnnuleren;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loginSucceeded(const LoginValues &values);

    TdmKelvoClient *m_session;
    TTitlePanel *m_title;
    bool m_loggedIn = false;
    bool m_autoLogin = false;
    bool m_autoLoginStarted = false;
    std::unique_ptr<TUser> m_profile;
};

// Runs the login screen modally; true when a login succeeded, and then *profile holds the
// user's profile. Failures are logged and give false.
bool LoginUser(TdmKelvoClient *session, const CommandLine &commandLine, bool allowSave,
               std::unique_ptr<TUser> *profile);

// "TESSARO v9.1.0.2": the executable's description and file version.
QString ApplicationCaption();
