#pragma once

#include "editstandard.h"

class ClientDataSet;
class TDataGrid;

// The growers of a commission agent for the supply entry screen (TfrmEindGebruikers,
// "SELECTEER EINDGEBRUIKER"): "F1 : OK" (F1, Enter) and "F12 : ANNULEREN" (F12, Esc). Cancelling
// puts the list back on the grower that was current when the dialog opened.
class TfrmEindGebruikers : public TfrmEditStandard
{
    Q_OBJECT
public:
    TfrmEindGebruikers(ClientDataSet *subNrs, int currentProducerId, QWidget *parent = nullptr);

    int RememberedProducerId() const { return m_producerId; }

    TDataGrid *cxGrid;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    ClientDataSet *m_subNrs;
    int m_producerId;
};

// Shows the sub-numbers (SpOverviewSubNrsByUserID as loaded at start-up) positioned on the
// current grower; true when confirmed, and the chosen row stays current in the list. Any
// failure gives false.
bool OpenEindGebruikers(ClientDataSet *subNrs, int currentProducerId);
