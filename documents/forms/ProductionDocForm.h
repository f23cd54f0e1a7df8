#pragma once

#include "DocumentForm.h"

class TDBEdit;
class TDBLookupComboBox;
class TFormRegistry;

// "Παραγωγή": production documents (document type 9). The entry form with a default
// series from the parameters (PRODUCE_DOCSERIES), the customer the production is made
// for (ACC3_ID) and neither VAT nor payment analysis. Mass production fills and saves
// it without showing it, through ProductionDocumentFactory().
class TProductionDocForm : public TDocumentForm
{
    Q_OBJECT
public:
    explicit TProductionDocForm(QWidget *parent = nullptr);
    ~TProductionDocForm() override;

    void DocumentChanged() override;
    void ShowView(int page) override;
    // Double-click on the customer: the customer window, modal, on "ACC_ID = " and the customer (0 without one).
    void Acc3DblClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    // The shorter Escape walk: header as the entry form, lines towards OK, OK closes.
    void DoEscape() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The customer (ACC3_ID) and its look-up; the till and the seller of the document.
    // Tests find the widgets by their object names.
    TFIBDataSet *Account3FDS;
    TDBEdit *EdCustomerCode;
    TDBEdit *EdCustomerName;
    TDBLookupComboBox *CashBox;
    TDBLookupComboBox *SellerBox;

    void HideAnalysisButtons();
};

// Fills ProductionDocumentFactory() with production documents over TProductionDocForm.
void InstallProductionDocuments();

// Registers TProductionDocForm.
void RegisterProductionDocForm(TFormRegistry &registry);
