/*
 * Builds a text dialog on the standard edit frame, with a label and an expanding edit in one row,
 * and InputText runs it modally. The edit's trimmed text is written back whether the user confirms
 * or not; an exception gives false.
 */
#include "inputbox.h"

#include "preparescreen.h"
#include "shellstyle.h"
#include "titlepanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int kEditGap = 30;   // between label and edit, and after the edit
}

TfrmInputBox::TfrmInputBox(const QString &title, const QString &label, const QString &text, QWidget *parent)
    : TfrmEditStandard(parent)
{
    setObjectName(QStringLiteral("frmInputBox"));
    setTitle(title.toUpper());
    titlePanel()->setDraggable(true);
    // F2, Return and Enter all confirm.
    acOK()->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});

    lblInput = new QLabel(label, mainPanel());
    lblInput->setObjectName(QStringLiteral("lblInput"));
    lblInput->setFont(ShellStyle::ArialFont(10, true));
    edInput = new QLineEdit(text, mainPanel());
    edInput->setObjectName(QStringLiteral("edInput"));
    edInput->setFont(ShellStyle::ArialFont(10));

    auto *layout = new QHBoxLayout(mainPanel());
    // The right margin equals the gap, so the edit ends as far from the edge as it starts from the
    // label.
    layout->setContentsMargins(12, 16, kEditGap, 16);
    layout->setSpacing(kEditGap);
    layout->addWidget(lblInput);
    layout->addWidget(edInput, 1);
    resize(460, 150);
    edInput->setFocus();
}

bool InputText(const QString &title, const QString &label, QString &text)
{
    try {
        TfrmInputBox dialog(title, label, text);
        PrepareScreen(&dialog);
        dialog.exec();
        text = dialog.edInput->text().trimmed();
        return dialog.Confirmed();
    } catch (...) {
        return false;
    }
}
