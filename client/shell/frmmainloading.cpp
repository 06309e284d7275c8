// The main form's loading steps: start-up data, the newsletter and the update check.
#include "frmmain.h"

#include "locallog.h"
#include "newsletter.h"
#include "providerdataset.h"
#include "startupdata.h"
#include "storedprocdataset.h"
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
    // Closing first makes Open run the procedure again on each call instead of reusing an earlier
    // result.
    StoredProcDataSet *dataSet = session->StoredProc(procedure);
    dataSet->Close();
    if (!dataSet->Open() || dataSet->recordCount() == 0)
        return {};
    dataSet->first();
    const QString text = dataSet->field(column).asString();
    dataSet->Close();
    return text;
}

} // namespace

void TfrmMain::ReloadStartupData()
{
    if (!m_user)
        return;
    // Without a logged-in user nothing is loaded and BoxRelationCount keeps its value.
    BoxRelationCount = LoadStartupData(m_session, *m_user);
}

void TfrmMain::ShowNewsletter()
{
    try {
        ProviderDataSet *newsletter = m_session->Provider(QStringLiteral("tblNewsletter"));
        // A missing or closed newsletter table shows nothing.
        if (!newsletter || !newsletter->isActive())
            return;
        // Only the first active row is shown; its message is fetched as a text column keyed by
        // nwlid, then the loop ends.
        for (newsletter->first(); !newsletter->eof(); newsletter->next()) {
            if (!newsletter->field(QStringLiteral("nwlActive")).asBoolean())
                continue;
            const QString text = m_session->FetchTextColumn(newsletter, QStringLiteral("TBLNEWSLETTER"),
                                                            QStringLiteral("nwlid"), QStringLiteral("nwlmessage"));
            OpenNewsletter(text);
            return;
        }
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("LoadNewsletter Exception : ") + QString::fromLocal8Bit(e.what()));
    }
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
        // Records after each run whether the updater started the setup.
        SetupStarted = m_updater->SetupStarted();
    });
}

void TfrmMain::CheckForUpdate()
{
    // The version is empty when the procedure fails or returns no rows. The call needs
    // createUpdater to have run first, because m_updateNotice is used without a check.
    const QString version = firstRowText(m_session, QStringLiteral("spGetVersionInfo"), QStringLiteral("vnfSupplier"));
    m_updateNotice->Check(QCoreApplication::applicationVersion(), version);
}
