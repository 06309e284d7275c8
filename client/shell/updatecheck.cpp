/*
 * Decides whether the server offers a newer client and drives the blinking update notice on a
 * label. Check stores the server version, sets the text, shows the label and starts the timer.
 * Each tick flips the colour and stops the timer after the set count. An event filter on the label
 * turns a left-button release into the clicked signal. RestoreText rebuilds the text from the
 * stored version after other code has replaced it.
 */
#include "updatecheck.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

const QColor TUpdateNotice::kNavy{0x00, 0x00, 0x80};
const QColor TUpdateNotice::kRed{0xFF, 0x00, 0x00};

bool IsUpdateAvailable(const QString &clientVersion, const QString &serverVersion)
{
    // Ordinal comparison of UTF-16 units: the textual order the versions were always compared in.
    return !serverVersion.isEmpty() && QString::compare(clientVersion, serverVersion, Qt::CaseSensitive) < 0;
}

QString UpdateNoticeText(const QString &serverVersion)
{
    return QStringLiteral("Klik hier voor een update naar versie ") + serverVersion;
}

TUpdateNotice::TUpdateNotice(QLabel *lblUpdate, QObject *parent)
    : QObject(parent)
    , m_label(lblUpdate)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kBlinkIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TUpdateNotice::tick);
    QFont font = m_label->font();
    font.setBold(true);
    font.setUnderline(true);
    m_label->setFont(font);
    m_label->setCursor(Qt::PointingHandCursor);
    m_label->installEventFilter(this);
    setColor(kNavy);
}

bool TUpdateNotice::Check(const QString &clientVersion, const QString &serverVersion)
{
    if (!IsUpdateAvailable(clientVersion, serverVersion))
        return false;
    m_version = serverVersion;
    m_label->setText(UpdateNoticeText(serverVersion));
    m_label->show();
    m_blinkCount = 0;
    m_timer->start();
    return true;
}

void TUpdateNotice::RestoreText()
{
    if (!m_version.isEmpty())
        m_label->setText(UpdateNoticeText(m_version));
}

void TUpdateNotice::tick()
{
    // The colour starts navy and flips once per tick, so eight ticks end on navy again. The count
    // is reset here and in Check, so a new check blinks the full length.
    ++m_blinkCount;
    setColor(m_color == kNavy ? kRed : kNavy);
    if (m_blinkCount >= kBlinkTicks) {
        m_timer->stop();
        m_blinkCount = 0;
    }
}

void TUpdateNotice::setColor(const QColor &color)
{
    m_color = color;
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, color);
    m_label->setPalette(palette);
}

bool TUpdateNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Q_EMIT clicked();
        // Returning true consumes the release. Every other event goes on to the default handling.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
