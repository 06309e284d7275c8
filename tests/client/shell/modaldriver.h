#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Drives modal dialogs in tests: runs `action` on the next modal widget that opens (other than
// the one active now), from inside its own event loop.
inline QObject *PendingModalHandlers()
{
    static QObject *holder = new QObject(qApp);
    return holder;
}

// Drops handlers whose dialog never came, so they cannot act on a later test's dialog.
inline void CancelPendingModals()
{
    qDeleteAll(PendingModalHandlers()->children());
}

inline void OnNextModal(std::function<void(QWidget *)> action, int timeoutMs = 5000)
{
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto *timer = new QTimer(PendingModalHandlers());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != before.data() && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            modal->activateWindow();
            QApplication::setActiveWindow(modal);
            action(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            qWarning("OnNextModal: no modal dialog appeared");
        }
    });
    timer->start();
}

// Presses a key in a window so that its shortcuts fire.
inline void PressKey(QWidget *window, int key)
{
    window->activateWindow();
    QApplication::setActiveWindow(window->window());
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key(key));
}
