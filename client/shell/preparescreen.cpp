/*
 * Restyles a form's widgets in one pass before it is shown. PrepareScreen walks all descendants
 * once: title-coloured panels get the prepared colour and tag 0 panels lose their gradient, and
 * data grids lose their border. Edit-like widgets get a style sheet, an Arial font and a shared
 * Enter filter, while buttons and labels only switch to Arial. The red focus choice is read from a
 * dynamic property that SetRedFocusColor sets, so that call must come before PrepareScreen.
 */
#include "preparescreen.h"

#include "datagrid.h"
#include "panel.h"
#include "shellstyle.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

namespace {

const char *const kRedFocusProperty = "tessaroRedFocus";

// Moves the focus on when Enter is pressed in a field (a window shortcut on Enter wins first).
class EnterMovesOn : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Only plain Enter or keypad Enter is handled; any other modifier, such as Shift, leaves
        // the key to the widget.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        // While a combo box's list is open, Enter picks the entry instead.
        if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->view() && combo->view()->isVisible())
            return false;
        QWidget *next = widget->nextInFocusChain();
        // Walks the focus chain to the next enabled, visible widget that takes Tab focus. Stopping
        // at the widget itself keeps the loop from circling forever when no other widget
        // qualifies.
        while (next && next != widget && !(next->focusPolicy() & Qt::TabFocus && next->isEnabled() && next->isVisible()))
            next = next->nextInFocusChain();
        if (next)
            next->setFocus(Qt::TabFocusReason);
        // The key is consumed even when focus did not move, so the field never sees the Enter
        // itself.
        return true;
    }
};

QString editStyle(const char *className, bool redFocus)
{
    const QString focus = (redFocus ? ShellStyle::kEditFocusRed : ShellStyle::kEditFocus).name();
    const QString name = QString::fromLatin1(className);
    // The selector uses the class name, so the frame and focus colours attach to that widget type
    // within this widget's sheet.
    return QStringLiteral("%1 { background: white; border: 1px solid %2; } %1:focus { background: %3; }")
        .arg(name, ShellStyle::kEditFrame.name(), focus);
}

void prepareEdit(QWidget *edit, const char *className, QObject *enterFilter)
{
    edit->setStyleSheet(editStyle(className, edit->property(kRedFocusProperty).toBool()));
    // Keeps the widget's point size and weight, falling back to 9 points when the font is sized in
    // pixels and pointSize returns -1.
    edit->setFont(ShellStyle::ArialFont(edit->font().pointSize() > 0 ? edit->font().pointSize() : 9,
                                        edit->font().bold()));
    edit->installEventFilter(enterFilter);
}

} // namespace

void SetRedFocusColor(QWidget *edit)
{
    edit->setProperty(kRedFocusProperty, true);
}

void PrepareScreen(QWidget *form)
{
    if (!form)
        return;
    ShellStyle::InstallArialSubstitute();
    // A maximized form is resized to the whole primary screen.
    if (form->isMaximized()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            form->resize(screen->geometry().size());
    }
    // One filter per form, found again when a form is prepared twice.
    const QString filterName = QStringLiteral("tessaroEnterMovesOn");
    // Looked up among direct children only, and checked with dynamic_cast, so an unrelated object
    // with the same name is not reused.
    QObject *enterFilter = form->findChild<QObject *>(filterName, Qt::FindDirectChildrenOnly);
    if (!dynamic_cast<EnterMovesOn *>(enterFilter)) {
        // Parented to the form, so it lives and dies with it.
        enterFilter = new EnterMovesOn(form);
        enterFilter->setObjectName(filterName);
    }

    const auto widgets = form->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (auto *panel = qobject_cast<TPanel *>(widget)) {
            if (panel->color() == ShellStyle::kTitlePanel)
                panel->setColor(ShellStyle::kPreparedPanel);
            if (panel->tag() == 0)
                panel->setGradient(false);
        } else if (auto *grid = qobject_cast<TDataGrid *>(widget)) {
            grid->setBorderless();
        } else if (qobject_cast<QLineEdit *>(widget) && !qobject_cast<QAbstractSpinBox *>(widget->parentWidget())
                   && !qobject_cast<QComboBox *>(widget->parentWidget())) {
            prepareEdit(widget, "QLineEdit", enterFilter);
        } else if (qobject_cast<QDateEdit *>(widget)) {
            // QDateEdit is tested before the general spin box branch, so its selector names
            // QDateEdit.
            prepareEdit(widget, "QDateEdit", enterFilter);
        } else if (qobject_cast<QAbstractSpinBox *>(widget)) {
            prepareEdit(widget, "QAbstractSpinBox", enterFilter);
        } else if (qobject_cast<QTextEdit *>(widget)) {
            prepareEdit(widget, "QTextEdit", enterFilter);
        } else if (qobject_cast<QComboBox *>(widget)) {
            prepareEdit(widget, "QComboBox", enterFilter);
        } else if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget)) {
            // Only the family changes; size and weight stay as they were.
            QFont font = widget->font();
            font.setFamily(QStringLiteral("Arial"));
            widget->setFont(font);
        }
    }
}
