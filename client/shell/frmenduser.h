#pragma once

#include "standardscreen.h"

#include <functional>

class ClientDataSet;
class QLineEdit;
class TDataGrid;

// The growers a commission agent represents (TfrmEndUser, "SELECTEER GEBRUIKER"): a list of
// SpOverviewSubNrsByUserID with a name search, in a normal window without the header.
class TfrmEndUser : public TfrmStandard
{
    Q_OBJECT
public:
    explicit TfrmEndUser(ClientDataSet *subNrs, QWidget *parent = nullptr);

    bool Confirmed() const { return m_confirmed; }
    void confirm();

    QLineEdit *edZoek;
    TDataGrid *cxGrid;
    QAction *acOK;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void edZoekChange();

    ClientDataSet *m_subNrs;
    bool m_confirmed = false;
};

// Opens a user's sub-number list: closes it, switches its filter off, sets @UserID and opens
// it again. The session's procedure dataset provides it; false when the open failed.
using SubNrsOpener = std::function<bool(ClientDataSet *subNrs, int userId)>;

// The grower selection of the main menu: the chosen grower's id (snrenduserid), or -1 when the
// user has no sub-numbers ("Geen sub-gebruikers gevonden!"), cancelled, or anything failed.
// The list is closed afterwards.
int SelectEndUser(ClientDataSet *subNrs, int userId, const SubNrsOpener &open);
