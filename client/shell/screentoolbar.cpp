/*
 * Turns each declared command into a QAction attached to an owner window, optionally with a button
 * in this toolbar, and routes every trigger through RunGuarded so that a handler's failure is
 * logged instead of escaping the slot. Buttons keep their declaration order in front of a trailing
 * stretch, and only commands that have a button are remembered for lookup by name.
 */
#include "screentoolbar.h"

#include "shellstyle.h"
#include "locallog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

#include <exception>

namespace {

QAction *makeAction(QWidget *owner, const QString &name, const QString &caption,
                    const QList<QKeySequence> &keys, std::function<void()> handler)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(name);
    action->setShortcuts(keys);
    // WindowShortcut lets the keys fire wherever focus is inside the owner's window, because the
    // action is added to the owner rather than to the button.
    action->setShortcutContext(Qt::WindowShortcut);
    // The log tag is the name plus "Execute", so "acPrint" logs its failures as "acPrintExecute".
    QObject::connect(action, &QAction::triggered, owner,
                     [name, handler = std::move(handler)] { RunGuarded(name + QStringLiteral("Execute"), handler); });
    owner->addAction(action);
    return action;
}

} // namespace

void RunGuarded(const QString &operation, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        WriteLocalLog(operation + QStringLiteral(" Exception : ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        WriteLocalLog(operation + QStringLiteral(" Exception : unknown failure"));
    }
}

TScreenToolbar::TScreenToolbar(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(4);
    m_layout->addStretch(1);
}

QAction *TScreenToolbar::addCommand(QWidget *owner, const QString &name, const QString &caption,
                                    const QList<QKeySequence> &keys, std::function<void()> handler)
{
    QAction *action = makeAction(owner, name, caption, keys, std::move(handler));
    auto *button = new QToolButton(this);
    // The first two characters of the name are replaced, so "acPrint" gives "btnPrint".
    button->setObjectName(QStringLiteral("btn") + name.mid(2));
    button->setDefaultAction(action);
    button->setFont(ShellStyle::ArialFont(9, true));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumHeight(30);
    button->setFocusPolicy(Qt::NoFocus);
    // Inserting before the last item keeps the constructor's stretch at the end, so the buttons
    // stay left-aligned in the order they were added.
    m_layout->insertWidget(m_layout->count() - 1, button);
    m_actions.append(action);
    return action;
}

QAction *TScreenToolbar::addHiddenCommand(QWidget *owner, const QString &name,
                                          const QList<QKeySequence> &keys, std::function<void()> handler)
{
    // Not appended to m_actions, so command() never finds a hidden command.
    return makeAction(owner, name, QString(), keys, std::move(handler));
}

QAction *TScreenToolbar::command(const QString &name) const
{
    for (QAction *action : m_actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}
