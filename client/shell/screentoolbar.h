#pragma once

#include <QKeySequence>
#include <QList>
#include <QWidget>

#include <functional>

class QAction;
class QHBoxLayout;

// The toolbar of a screen: each command is declared once (name, caption that begins with its
// key, keys, handler), becomes a window-wide shortcut and a button showing the caption.
class TScreenToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit TScreenToolbar(QWidget *parent = nullptr);

    // Adds the action to `owner` (its keys work anywhere in that window) and a button here.
    // The handler's failures are caught and logged under the action's name.
    QAction *addCommand(QWidget *owner, const QString &name, const QString &caption,
                        const QList<QKeySequence> &keys, std::function<void()> handler);
    // A command without a button (keys only).
    static QAction *addHiddenCommand(QWidget *owner, const QString &name,
                                     const QList<QKeySequence> &keys, std::function<void()> handler);

    QAction *command(const QString &name) const;

private:
    QHBoxLayout *m_layout;
    QList<QAction *> m_actions;
};

// Runs a handler so that no failure crosses the screen's boundary: a failure is written to the
// local log as operation + " Exception : " + text.
void RunGuarded(const QString &operation, const std::function<void()> &handler);
