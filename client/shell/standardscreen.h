#pragma once

#include "mainformlink.h"

#include <QDialog>

class QAction;
class QLabel;
class QVBoxLayout;
class TPanel;
class TScreenToolbar;
class TTitlePanel;

// Base of the full-screen screens: white header (application, user, helpdesk, next match,
// logo), coloured title panel, toolbar with "F12 : AFSLUITEN" and a client panel.
class TfrmStandard : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmStandard(QWidget *parent = nullptr);
    ~TfrmStandard() override;

    bool SizeToMonitor() const { return m_sizeToMonitor; }
    void setSizeToMonitor(bool on) { m_sizeToMonitor = on; }

    void setTitle(const QString &title);
    QString title() const;

    TTitlePanel *titlePanel() const { return PNLTITLE; }
    TScreenToolbar *toolbar() const { return m_toolbar; }
    QWidget *clientPanel() const { return m_client; }
    QAction *acClose() const { return m_acClose; }
    QLabel *nextMatchLabel() const { return lblStandardNextMatchInfo; }
    void setHeaderVisible(bool visible);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Copies the application and user texts of the main form into the header.
    void copyHeaderFromMainForm();

    TPanel *pnlHeader;
    QLabel *lblApplication;
    QLabel *lblUser;
    QLabel *lblHelpdesk;
    QLabel *lblStandardNextMatchInfo;
    TTitlePanel *PNLTITLE;

private:
    void giveBackNextMatchSlot();

    TScreenToolbar *m_toolbar;
    QWidget *m_client;
    QAction *m_acClose;
    bool m_sizeToMonitor = true;
    bool m_holdsNextMatchSlot = false;
    TMainFormLink::Listener m_replacedListener;
};

// Minimises every top-level window of the client: a minimise command of any screen goes to the
// application as a whole.
void MinimizeApplication();
// Handles a window-state change for the minimise rule; true when it minimised the application.
bool ApplyMinimizeRule(QWidget *window, QEvent *event);
