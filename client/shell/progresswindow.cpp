/*
 * Keeps at most one progress window, in a guarded pointer that the whole client shares.
 * ShowProgress creates and centres it on first use and updates the bar and caption while position
 * is below total. It deletes the window once position reaches total or anything throws.
 * CurrentProgressWindow returns the window or null.
 */
#include "progresswindow.h"

#include "titlepanel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// The QPointer becomes null on its own if the window is deleted elsewhere.
QPointer<TfrmProgress> g_progress;

void destroyProgress()
{
    // Deleting a null pointer does nothing, so this also works when no window exists.
    delete g_progress.data();
    g_progress.clear();
}
} // namespace

TfrmProgress::TfrmProgress(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    pnlTitle = new TTitlePanel(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    progressBar = new QProgressBar(this);
    progressBar->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(pnlTitle);
    layout->addWidget(progressBar);
    setCursor(Qt::WaitCursor);
    setStyleSheet(QStringLiteral("TfrmProgress { border: 1px solid #808080; background: white; }"));
    resize(420, 80);
}

TfrmProgress *CurrentProgressWindow()
{
    return g_progress.data();
}

void ShowProgress(int total, int position, const QString &caption)
{
    try {
        if (!g_progress) {
            g_progress = new TfrmProgress;
            if (const QScreen *screen = QGuiApplication::primaryScreen())
                g_progress->move(screen->availableGeometry().center() - g_progress->rect().center());
        }
        // Example: with total 10, position 9 shows nine tenths of the bar, and position 10 closes
        // the window.
        if (position < total) {
            g_progress->raise();
            g_progress->progressBar->setRange(0, total);
            // Negative positions are shown as 0.
            g_progress->progressBar->setValue(qMax(0, position));
            g_progress->pnlTitle->setCaption(caption);
            g_progress->show();
            g_progress->raise();
        } else {
            destroyProgress();
        }
    } catch (...) {
        destroyProgress();
    }
}
