#pragma once

#include <pos/services/RetailProduction.h>

#include <QTime>

class TDataSet;

namespace fb {
class Transaction;
}

// "Μαζική Παραγωγή": the automatic production of a saved receipt. The sales
// window gives the receipt, its operator, seller and customer, the station's
// production switches and its materials list (SL_ID and IS_VALUE per row); the
// composite items sold become one production document.
class TProductMas1 final
{
public:
    // Operator, seller, customer, switches and receipt; Materials and
    // FiscalYearId are filled from the members below at creation.
    TProductionRequest Request;
    QTime ReceiptTime;
    // The sales window's materials list; none: no per-row values or sellers.
    TDataSet *Materials = nullptr;

    // 1 the document was saved, 0 an error occurred (nothing saved).
    int CreateProductionDocument(fb::Transaction &transaction);
    // SL_ID of the n-th row of the materials list (from 1); -1 when there is none.
    int GetLineSeller(int n) const;
    // IS_VALUE of the n-th row of the materials list (from 1); 0 when there is none.
    double GetLineValue(int n) const;
};
