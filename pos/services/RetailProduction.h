#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

namespace fb {
class Transaction;
}

// A saved receipt whose composite items are to be produced, with the station's
// production settings.
struct TProductionRequest
{
    int OperatorId = 0;
    int SellerId = 0;
    int CustomerId = 0;
    // PS_ABUYPRICE: components at their average buy price.
    bool UseBuyPrice = false;
    // PS_MATERIALPACKING: one group per item instead of one per sale line.
    bool GroupPerItem = false;
    // PS_AUTOPOPUPMATERIAL: each material line has its own seller.
    bool PerLineSeller = false;
    int ReceiptId = 0;
    int ReceiptPos = 0;
    QDate ReceiptDate;
    QString SeriesPrefix;
    QString Number;
    int FiscalYearId = 0;
    // The materials list of the sale: seller id and value per row.
    QList<std::pair<int, double>> Materials;
};

// The production quantity of a sold quantity: the whole number, raised to the
// next multiple of batchSize when that is not 0.
qint64 ProductionQuantity(double quantity, int batchSize);

// Seller id of the n-th materials row (from 1); -1 when there is none.
int GetLineSeller(const TProductionRequest &request, int n);
// Value of the n-th materials row (from 1); 0 when there is none.
double GetLineValue(const TProductionRequest &request, int n);

// Turns the composite items of the receipt into one production document through
// ProductionDocumentFactory(): 1 saved, 0 otherwise. A document that fails while
// it is being built is discarded, never saved in part. Without production
// documents in the program the cashier is told so.
int CreateProductionDocument(fb::Transaction &transaction, const TProductionRequest &request);
