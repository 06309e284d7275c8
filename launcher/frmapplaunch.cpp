/*
 * The launcher's sign-in dialog. The constructor builds the widgets, then wires the two client
 * actions to startClient. Escape cancels, Return in the user field moves focus to the password,
 * and the ended signal of ClientProcess shows the window again. Saved credentials are loaded last.
 * startClient saves the credentials when asked, resolves and checks the client path, starts the
 * child with the typed name and password, and hides the dialog until the child ends. The
 * credentials file is looked up in the process's current folder.
 */
#include "frmapplaunch.h"

#include "clientprocess.h"
#include "launchsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const kFileDescription = "Applicatie portaal";

QAction *makeAction(QWidget *owner, const char *name, const QString &caption)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    // The action is added to the owner so that its shortcut works anywhere in the window, not only
    // on the button.
    owner->addAction(action);
    return action;
}

QPushButton *makeButton(QAction *action, QWidget *parent)
{
    auto *button = new QPushButton(action->text(), parent);
    // The button name takes the action name without its first two characters, so "acKweker"
    // becomes "btKweker".
    button->setObjectName(QStringLiteral("bt") + action->objectName().mid(2));
    // No button reacts to Enter: Enter only moves between the fields.
    button->setAutoDefault(false);
    // A click triggers the action, so the button and the shortcut share one path.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

} // namespace

TfrmAppLaunch::TfrmAppLaunch(QWidget *parent)
    : QDialog(parent)
    , m_client(new ClientProcess(this))
{
    setObjectName(QStringLiteral("frmAppLaunch"));
    setWindowTitle(programTitle());
    buildLayout();
    // acKweker starts Tessaro and acKoper starts Bryndal.
    connect(acKweker, &QAction::triggered, this, [this] { startClient(LaunchClient::Tessaro); });
    connect(acKoper, &QAction::triggered, this, [this] { startClient(LaunchClient::Bryndal); });
    connect(acAnnuleren, &QAction::triggered, this, &QDialog::reject);
    // edPassword is the context object, so this connection ends when the password field is
    // destroyed.
    connect(edUser, &QLineEdit::returnPressed, edPassword, [this] { edPassword->setFocus(); });
    connect(m_client, &ClientProcess::ended, this, &TfrmAppLaunch::clientEnded);
    // Runs after buildLayout, because the fields must already exist to receive the text.
    loadCredentials();
}

TfrmAppLaunch::~TfrmAppLaunch() = default;

QString TfrmAppLaunch::programTitle()
{
    return QStringLiteral("KELVO - APPLICATION LAUNCHER");
}

void TfrmAppLaunch::buildLayout()
{
    auto *title = new QLabel(QStringLiteral("AANMELDEN"), this);
    title->setObjectName(QStringLiteral("pnlTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral(
        "QLabel { background: #1f3a5f; color: white; font-size: 16pt; font-weight: bold;"
        " padding: 10px; }"));

    // KELVOLAUNCH_VERSION must be defined at build time as a string literal, because
    // QStringLiteral needs one.
    lblApplication = new QLabel(QLatin1String(kFileDescription) + QStringLiteral(" v")
                                    + QStringLiteral(KELVOLAUNCH_VERSION),
                                this);
    lblApplication->setObjectName(QStringLiteral("lblApplication"));

    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // The doubled ampersand shows as a single "&", because a single one would mark a mnemonic.
    cbSave = new QCheckBox(QStringLiteral("OPSLAAN GEBRUIKER && WACHTWOORD"), this);
    cbSave->setObjectName(QStringLiteral("cbSave"));

    acKweker = makeAction(this, "acKweker", QStringLiteral("TESSARO"));
    acKoper = makeAction(this, "acKoper", QStringLiteral("BRYNDAL"));
    acAnnuleren = makeAction(this, "acAnnuleren", QStringLiteral("ANNULEREN"));
    acAnnuleren->setShortcut(QKeySequence(Qt::Key_Escape));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral(" GEBRUIKER"), edUser);
    fields->addRow(QStringLiteral(" WACHTWOORD"), edPassword);
    fields->addRow(QString(), cbSave);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(makeButton(acKweker, this));
    buttons->addWidget(makeButton(acKoper, this));
    buttons->addStretch();
    buttons->addWidget(makeButton(acAnnuleren, this));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 16);
    body->setSpacing(10);
    body->addWidget(lblApplication);
    body->addLayout(fields);
    body->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(title);
    outer->addLayout(body);
    edUser->setMinimumWidth(260);
    // SetFixedSize locks the dialog to its layout's size hint, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmAppLaunch::loadCredentials()
{
    // The current folder is used, so which file is read depends on where the launcher was started.
    const LaunchCredentials credentials = readLaunchCredentials(launchIniPath(QDir::currentPath()));
    edUser->setText(credentials.user);
    edPassword->setText(credentials.password);
}

void TfrmAppLaunch::saveCredentials()
{
    // An unwritable folder means nothing is remembered; the user is not told.
    writeLaunchCredentials(launchIniPath(QDir::currentPath()),
                           {edUser->text(), edPassword->text()});
}

void TfrmAppLaunch::startClient(LaunchClient client)
{
    // A second start while a client runs is ignored without a message.
    if (m_client->isRunning())
        return;
    // Saving happens before the path check, so the credentials are remembered even when no client
    // is found.
    if (cbSave->isChecked())
        saveCredentials();
    const QString program = resolveClientPath(client, registeredClientPath(client));
    // A missing executable returns quietly, with no failure message.
    if (!QFileInfo(program).isFile())
        return;
    // The absolute path is passed, and ClientProcess takes the child's working folder from it.
    if (!m_client->start(QFileInfo(program).absoluteFilePath(),
                         clientArguments(edUser->text(), edPassword->text()))) {
        showFailure(m_client->errorString());
        return;
    }
    // The dialog is hidden, not closed; main does not quit when the last window closes, so the
    // launcher keeps running while the client runs.
    hide();
}

void TfrmAppLaunch::clientEnded()
{
    show();
    // raise and activateWindow bring the dialog back to the front after the client ends.
    raise();
    activateWindow();
}

void TfrmAppLaunch::showFailure(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, programTitle(), QStringLiteral("Fout opgetreden : ") + text,
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("msgFailure"));
    box.exec();
}
