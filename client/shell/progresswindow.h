#pragma once

#include <QWidget>

class QProgressBar;
class TTitlePanel;

// The progress window: the step caption in its title, a bar without percentage; stays on top,
// not modal. One window serves the whole client (see ShowProgress).
class TfrmProgress : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *parent = nullptr);

    TTitlePanel *pnlTitle;
    QProgressBar *progressBar;
};

// Shows position of total with the caption; position >= total (or any failure) closes the window.
void ShowProgress(int total, int position, const QString &caption);
// The shared window while it exists.
TfrmProgress *CurrentProgressWindow();
