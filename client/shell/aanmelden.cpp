/*
 * Builds and runs the modal login dialog. It fills the user fields from the command line or the
 * saved login, then starts the connection on F2, on Enter in the password field, or automatically
 * once shown. It then handles the server's login answer. Result 0 saves the login, builds the user
 * profile and completes it from spGetUserDetails before accepting; results 1 to 6 show a warning.
 * LoginUser runs the dialog and hands the profile to the caller only after a successful login.
 */
#include "aanmelden.h"

#include "commandline.h"
#include "locallog.h"
#include "preparescreen.h"
#include "screentoolbar.h"
#include "shellstyle.h"
#include "standardscreen.h"
#include "tdmkelvoclient.h"
#include "titlepanel.h"
#include "startupdata.h"
#include "storedprocdataset.h"
#include "apppaths.h"
#include "warningdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

QString connectText(const TdmKelvoClient *session)
{
    return QStringLiteral("Aanmelden op ") + session->ServerAddress();
}

QString exceptionText(const std::exception &e)
{
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// The upper-cased application name, " v" and the version, so the name Shell with version 2.1 gives
// "SHELL v2.1".
QString ApplicationCaption()
{
    return QCoreApplication::applicationName().toUpper() + QStringLiteral(" v") + QCoreApplication::applicationVersion();
}

// The dialog has no system frame, so the title panel is made draggable to let it be moved.
TfrmAanmelden::TfrmAanmelden(TdmKelvoClient *session, const CommandLine &commandLine, bool allowSave, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_session(session)
{
    ShellStyle::InstallArialSubstitute();
    setObjectName(QStringLiteral("frmAanmelden"));
    setModal(true);
    setWindowTitle(QStringLiteral("AANMELDEN"));
    m_title = new TTitlePanel(this);
    m_title->setCaption(QStringLiteral("AANMELDEN"));
    m_title->setDraggable(true);

    lblApplication = new QLabel(ApplicationCaption(), this);
    lblApplication->setObjectName(QStringLiteral("lblApplication"));
    lblApplication->setFont(ShellStyle::ArialFont(12, true));
    lblConnect = new QLabel(QStringLiteral("Bezig met aanmelden..."), this);
    lblConnect->setObjectName(QStringLiteral("lblConnect"));
    lblConnect->hide();
    lblError = new QLabel(QStringLiteral("Connectie met veilsysteem kon niet worden aangemaakt"), this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setStyleSheet(QStringLiteral("color: #FF0000;"));
    lblError->hide();
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    cbAutoSave = new QCheckBox(QStringLiteral("AUTOMATISCH OPSLAAN GEBRUIKER EN WACHTWOORD"), this);
    cbAutoSave->setObjectName(QStringLiteral("cbAutoSave"));

    auto *toolbar = new TScreenToolbar(this);
    // F2 logs in; F12 and Escape both close the dialog as a cancel.
    acOK = toolbar->addCommand(this, QStringLiteral("acOK"), QStringLiteral("F2 : AANMELDEN"),
                               {QKeySequence(Qt::Key_F2)}, [this] { acOKExecute(); });
    acAnnuleren = toolbar->addCommand(this, QStringLiteral("acAnnuleren"), QStringLiteral("F12 : AFSLUITEN"),
                                      {QKeySequence(Qt::Key_F12), QKeySequence(Qt::Key_Escape)},
                                      [this] { acAnnulerenExecute(); });

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("GEBRUIKER"), edUser);
    fields->addRow(QStringLiteral("WACHTWOORD"), edPassword);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 12, 20, 12);
    content->addWidget(lblApplication);
    content->addSpacing(8);
    content->addLayout(fields);
    content->addWidget(cbAutoSave);
    content->addWidget(lblConnect);
    content->addWidget(lblError);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addLayout(content, 1);
    layout->addWidget(toolbar);
    setStyleSheet(QStringLiteral("TfrmAanmelden { border: 1px solid #808080; background: white; }"));
    setFixedSize(520, 280);

    // Without allowSave the box is disabled and unchecked, so a successful login passes false to
    // SaveLogin.
    cbAutoSave->setEnabled(allowSave);
    cbAutoSave->setChecked(allowSave && session->AutoSaveLogin());
    // Command-line credentials take precedence over saved ones and mark the dialog for an
    // automatic login once it is shown.
    if (commandLine.autoLogin()) {
        edUser->setText(commandLine.userName());
        edPassword->setText(commandLine.password());
        m_autoLogin = true;
    } else if (session->AutoSaveLogin()) {
        edUser->setText(session->SavedUserName());
        edPassword->setText(session->SavedPassword());
    }

    // The answer comes from inside the link's read handler, where no request can wait for its
    // reply; it is handled once that handler has returned.
    QPointer<TfrmAanmelden> self(this);
    // This replaces any earlier listener for as long as the dialog lives; the QPointer drops the
    // deferred call if the dialog is gone before it runs.
    m_session->OnLoginResult.set([self](bool verified, int userType, int result, const LoginValues &values) {
        QTimer::singleShot(0, self.data(), [self, verified, userType, result, values] {
            if (self)
                self->HandleAstaLoginResult(verified, userType, result, values);
        });
    });
}

TfrmAanmelden::~TfrmAanmelden()
{
    // Clears the listener so a later login answer is not delivered to a destroyed dialog.
    m_session->OnLoginResult.clear();
}

void TfrmAanmelden::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Installed after PrepareScreen's filter, so Enter in the password field logs in instead of
    // moving on.
    edPassword->installEventFilter(this);
    // The flag keeps a dialog that is shown again from logging in a second time; the zero-delay
    // timer starts the login after the show has completed.
    if (m_autoLogin && !m_autoLoginStarted) {
        m_autoLoginStarted = true;
        QTimer::singleShot(0, this, [this] { RunGuarded(QStringLiteral("acOKExecute"), [this] { acOKExecute(); }); });
    }
}

bool TfrmAanmelden::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edPassword && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunGuarded(QStringLiteral("acOKExecute"), [this] { acOKExecute(); });
            // Returning true consumes the key so it goes no further.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The button is disabled only while ConnectAstaClient runs. Since true only means the attempt
// started, the connecting label stays up until the answer arrives.
void TfrmAanmelden::acOKExecute()
{
    acOK->setEnabled(false);
    lblError->hide();
    lblConnect->setText(connectText(m_session));
    lblConnect->show();
    // A false return shows the failure text with the server address and hides the connecting
    // label.
    if (!m_session->ConnectAstaClient(m_session->ServerAddress(), edUser->text(), edPassword->text())) {
        lblError->setText(connectText(m_session) + QStringLiteral(" mislukt!"));
        lblError->show();
        lblConnect->hide();
    }
    acOK->setEnabled(true);
}

void TfrmAanmelden::acAnnulerenExecute()
{
    m_loggedIn = false;
    reject();
}

void TfrmAanmelden::HandleAstaLoginResult(bool verified, int userType, int loginResult, const LoginValues &values)
{
    Q_UNUSED(userType);
    // The master data comes first at every verified login.
    if (verified)
        LoadEdiTables(m_session, PathNextToExecutable(QStringLiteral("edi")) + QLatin1Char('/'));
    lblConnect->hide();
    // Results 1, 3 and 4 put focus on the user field and 2 on the password field, while 5 and 6
    // leave focus alone; any other code does nothing.
    switch (loginResult) {
    case 0:
        loginSucceeded(values);
        break;
    case 1:
        ShowWarning(QStringLiteral("Gebruiker onbekend!\r\nLet op, de gebruikerscode is hoofdlettergevoelig!"));
        edUser->setFocus();
        break;
    case 2:
        ShowWarning(QStringLiteral("Wachtwoord incorrect!\r\nLet op, het wachtwoord is hoofdlettergevoelig!"));
        edPassword->setFocus();
        break;
    case 3:
        ShowWarning(QStringLiteral("Gebruiker geblokkeerd."));
        edUser->setFocus();
        break;
    case 4:
        ShowWarning(QStringLiteral("Gebruiker al aangemeld."));
        edUser->setFocus();
        break;
    case 5:
        ShowWarning(QStringLiteral("Veilsysteem Dravik inactief."));
        break;
    case 6:
        ShowWarning(QStringLiteral("Fout bij het aanmelden op veilsysteem Dravik."));
        break;
    default:
        break;
    }
}

// Any exception here, including a failed spGetUserDetails open, is logged and leaves the dialog
// open without a profile, although the login has already been saved by then.
void TfrmAanmelden::loginSucceeded(const LoginValues &values)
{
    try {
        m_session->SaveLogin(cbAutoSave->isChecked(), edUser->text(), edPassword->text());
        auto user = std::make_unique<TUser>(TUser::FromLogin(values));
        StoredProcDataSet *details = m_session->StoredProc(QStringLiteral("spGetUserDetails"));
        details->Close();
        // The procedure is keyed on the user's CurrentProducerId.
        details->setParam(QStringLiteral("@UserID"), user->CurrentProducerId);
        if (!details->Open())
            throw std::runtime_error(details->requestError().toStdString());
        // Intermediary is set only when a row came back with a non-null value; otherwise it keeps
        // what FromLogin gave it.
        if (details->recordCount() > 0 && !details->field(QStringLiteral("usrIntermediair")).isNull())
            user->Intermediary = details->field(QStringLiteral("usrIntermediair")).asBoolean();
        details->Close();
        // The profile is kept only after every step succeeded; takeProfile hands it over.
        m_profile = std::move(user);
        m_loggedIn = true;
        accept();
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("HandleAstaLoginResult Exception : ") + exceptionText(e));
    }
}

// Returns whether the dialog closed on a successful login, and moves the profile out only then and
// only into a non-null profile. An exception while building or running the dialog is logged and
// counts as no login.
bool LoginUser(TdmKelvoClient *session, const CommandLine &commandLine, bool allowSave, std::unique_ptr<TUser> *profile)
{
    try {
        TfrmAanmelden dialog(session, commandLine, allowSave);
        PrepareScreen(&dialog);
        dialog.exec();
        if (dialog.LoggedIn() && profile)
            *profile = dialog.takeProfile();
        return dialog.LoggedIn();
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("LoginUser Exception : ") + exceptionText(e));
        return false;
    }
}
