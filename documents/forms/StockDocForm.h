#pragma once

#include "DocumentForm.h"

#include <documents/import/LineImport.h>

class QCheckBox;
class TFormRegistry;

// "Φυσική Απογραφή": the counted quantities of a warehouse (IS_STQUANT) against the
// book stock (the calculated "stock"); each line's movement IS_QUANT = counted -
// book stock is valued at the item's cost by COST_MODE and posted as the state-6
// document is saved, so that the stock agrees with the count. TStockDoc2Form is the
// same window with the book stock at the document date.
class TStockDocForm : public TDocumentForm
{
    Q_OBJECT
public:
    TStockDocForm();
    ~TStockDocForm() override;

    void SetDocumentDefaults() override;
    void CalcLineFields(int mode) override;

    // The book stock of the current line in the header's warehouse.
    virtual double LineBookStock();

    // The item of the current line in the item window (a double-click on the lines).
    void OpenLineItem();
    // The window's own imports: a text file ("Εισαγωγή ειδών από αρχείο") and the
    // counted quantities of a terminal's stock documents or of the store documents
    // of type 7 ("Εισαγωγή ειδών από φορ. τερματικό").
    void ImportFromFile();
    void ImportFromTerminal();
    void ImportFromStore();
    // Lines "code counted [cost]" entered as typed counts through the line import;
    // an unknown code is listed with its whole line. suspend: totals once at the end.
    TLineImportResult ImportCountLines(const QStringList &lines, bool suspend);

protected:
    void FormCreate() override;
    double ItemLineDiscount() override;
    // A count is not paid.
    bool TakesPayments() const override { return false; }
    // The lines carry their own values (movement x cost); the header holds their sums.
    bool LinesFollowPrices() const override { return false; }

    bool ByBarcode() const;
    int Warehouse() const;

private:
    // "Υπόλοιπο ανά Barcode": the book stock of the line's barcode, else of its item.
    QCheckBox *ChkByBarcode;

    void CountDataChange(TField *field);

    bool m_counting = false;
    // The line got a new item, to be priced at its cost.
    bool m_itemChanged = false;
    // The book stock of the line being counted, shown by the passes its own writes cause.
    double m_countedStock = 0;
};

// "Φυσική Απογραφή / Ημερομηνία": the book stock from the first day of the working
// fiscal year up to the document date.
class TStockDoc2Form final : public TStockDocForm
{
    Q_OBJECT
public:
    TStockDoc2Form();

    double LineBookStock() override;
};

void RegisterStockDocForms(TFormRegistry &registry);
