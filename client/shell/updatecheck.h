#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class QLabel;
class QTimer;

// Whether the server's client version is newer than this one. The versions are compared as
// plain text, character by character (so 9.1.0.10 counts as lower than 9.1.0.2); an empty
// server version never is.
bool IsUpdateAvailable(const QString &clientVersion, const QString &serverVersion);
// "Klik hier voor een update naar versie " + version.
QString UpdateNoticeText(const QString &serverVersion);

// The update notice of the main menu: shows lblUpdate when a newer version exists and lets it
// blink between navy and red, one switch per 500 ms tick, 8 ticks, ending in navy.
class TUpdateNotice : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBlinkIntervalMs = 500;
    static constexpr int kBlinkTicks = 8;
    static const QColor kNavy;
    static const QColor kRed;

    explicit TUpdateNotice(QLabel *lblUpdate, QObject *parent = nullptr);

    // Runs the check; when an update is available the notice is shown and starts blinking.
    bool Check(const QString &clientVersion, const QString &serverVersion);
    // The server version of the last check that found an update; empty otherwise.
    QString AvailableVersion() const { return m_version; }
    // Puts the notice text back (after a failed update).
    void RestoreText();

    // The blink timer and its handler; tests drive the ticks themselves.
    QTimer *blinkTimer() const { return m_timer; }
    void tick();
    int BlinkCount() const { return m_blinkCount; }
    QColor textColor() const { return m_color; }

Q_SIGNALS:
    // A left click on the notice.
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setColor(const QColor &color);

    QLabel *m_label;
    QTimer *m_timer;
    QString m_version;
    QColor m_color;
    int m_blinkCount = 0;
};
