#pragma once

#include "editstandard.h"

#include <functional>

class ClientDataSet;
class QLabel;
class QLineEdit;
class TDataGrid;

// Searches all users of the auction by name and client number (TfrmUserSelect, "SELECTEER
// GEBRUIKER"). The filter works on the rows tblUsers already holds; the grid's focused row is
// the dataset's current row.
class TfrmUserSelect : public TfrmEditStandard
{
    Q_OBJECT
public:
    explicit TfrmUserSelect(ClientDataSet *users, QWidget *parent = nullptr);

    // The filter the two search fields give now.
    QString SearchFilter() const;
    // F3: asks for a client number and goes to that user.
    void acSearchExecute();

    QLineEdit *edName;
    QLineEdit *edClientNr;
    QLabel *lblEnter;
    TDataGrid *cxGrid;
    QAction *acSearch;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void edNameChange();
    void applySearch();
    bool edNameKeyDown(QKeyEvent *event);
    void focusGrid();

    ClientDataSet *m_users;
    bool m_keysInstalled = false;
};

// Lets the user choose a user from `users` (tblUsers). After a confirmed choice the checks of
// the chosen row run (blocked, no supply, no transaction, each with its warning); when they pass,
// `onChosen` gets its usrID and the result is true. In every case the list's filter is switched
// off and cleared afterwards. The profile overload with loading is built on this one.
bool OpenUserSelect(ClientDataSet *users, bool forSupply, bool forTransaction,
                    const std::function<void(int userId)> &onChosen);
