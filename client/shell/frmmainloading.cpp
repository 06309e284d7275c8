// The main form's loading steps: start-up data, the newsletter and the update check.
#include "frmmain.h"

#include "locallog.h"
#include "procedurerows.h"
#include "tdmkelvoclient.h"
#include "updatecheck.h"
#include "updater.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

namespace {

// A text column of the first row a procedure gives; empty when it gives none or fails.
QString firstRowText(TdmKelvoClient *session, const QString &procedure, const QString &column)
{
    try {
        const QList<QCborMap> rows = RunProcedureRows(session, procedure, {});
        return rows.isEmpty() ? QString() : rows.first().value(column).toString();
    } catch (const std::exception &e) {
        WriteLocalLog(QString::fromLocal8Bit(e.what()));
        return {};
    }
}

} // namespace

void TfrmMain::ReloadStartupData()
{
    // The grower's data comes with the provider datasets.
}

void TfrmMain::ShowNewsletter()
{
    // The newsletter comes with the provider datasets.
}

void TfrmMain::createUpdater()
{
    m_updateNotice = new TUpdateNotice(lblUpdate, this);
    TUpdater::Hooks hooks;
    hooks.downloadLocation = [this] {
        return firstRowText(m_session, QStringLiteral("spGetProducerDownloadLocation"), QStringLiteral("Url"));
    };
    hooks.terminate = [this] {
        // The installer runs: end without the close question.
        m_terminating = true;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };
    m_updater = new TUpdater(m_updateNotice, lblUpdate, pbDownload, hooks, this);
    connect(m_updateNotice, &TUpdateNotice::clicked, this, [this] {
        m_updater->Run();
        SetupStarted = m_updater->SetupStarted();
    });
}

void TfrmMain::CheckForUpdate()
{
    const QString version = firstRowText(m_session, QStringLiteral("spGetVersionInfo"), QStringLiteral("vnfSupplier"));
    m_updateNotice->Check(QCoreApplication::applicationVersion(), version);
}
