#include "clientprocess.h"

#include <QFileInfo>
#include <QProcess>

namespace {
constexpr int kStartTimeoutMs = 30000;
}

ClientProcess::ClientProcess(QObject *parent)
    : QObject(parent)
{
}

ClientProcess::~ClientProcess()
{
    // A client still running outlives the launcher. Destroying its QProcess would kill it,
    // so the object is let go instead; the launcher is ending anyway.
    if (isRunning()) {
        m_process->disconnect(this);
        static_cast<void>(m_process.release());
    }
}

bool ClientProcess::start(const QString &program, const QStringList &arguments)
{
    if (isRunning()) {
        m_error = tr("A client is still running");
        return false;
    }
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(QFileInfo(program).absolutePath());
    // The child writes to the launcher's streams directly: no pipe that could break or fill up.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    process->start();
    if (!process->waitForStarted(kStartTimeoutMs)) {
        m_error = process->errorString();
        return false;
    }
    connect(process.get(), &QProcess::finished, this, [this] { Q_EMIT ended(); });
    // The previous child's object may be the sender of the signal we are called from.
    if (m_process)
        m_process.release()->deleteLater();
    m_process = std::move(process);
    m_error.clear();
    return true;
}

bool ClientProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QString ClientProcess::errorString() const
{
    return m_error;
}
