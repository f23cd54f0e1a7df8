#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;

namespace fb {
class Transaction;
}

// The inputs of one purchase line for the re-pricing of its item.
struct TRecalcLine
{
    double NetValue = 0;   // IS_NETVALUE
    double Quant = 0;      // IS_QUANT
    double DiscP = 0;      // IS_DISCP
    double DocValue = 0;   // RC_VALUE
    double DocDisc = 0;    // RC_DISC
    double LineVat = 0;    // rate of the line's VAT_CODE
    double ItemVat = 0;    // the item's VAT_DATA
    double FixedCost = 0;  // IT_FIXEDCOST
    double Markup = 0;     // IT_MARKUP
    double WhMarkup = 0;   // IT_WHMARKUP
};

// Mode bits of PURCHASE_RECALCMODE and PURCHASE_WHRECALCMODE: bit 0 markup on the
// sale price, bit 1 the document discount stays in the cost, bit 2 the line
// discount stays in the cost.
struct TRecalcPriceResult
{
    double Cost = 0;
    double Price = 0;
};

// IS_NETVALUE / IS_QUANT, 0 for a quantity of exactly 0.
double RecalcUnitCost(const TRecalcLine &line);
// The document factor times the line factor of the mode.
double RecalcCostFactor(const TRecalcLine &line, int mode);
// Cost and retail price (with the line's VAT and the fixed cost).
TRecalcPriceResult CalcRetailPrice(const TRecalcLine &line, int mode, int priceDecimals, int costDecimals);
// Cost and wholesale price (no VAT).
TRecalcPriceResult CalcWholesalePrice(const TRecalcLine &line, int mode, int priceDecimals, int costDecimals);
// The markup that gives a typed retail price (the item's VAT); the line's markup when none does.
double CalcMarkupFromPrice(const TRecalcLine &line, int mode, double newPrice);
double CalcWholesaleMarkupFromPrice(const TRecalcLine &line, int mode, double newWhPrice);
// Profit and margin of a retail price over a cost at a VAT rate; false (nothing set)
// for a rate that is not above 0. The margin is set only for a positive net price.
bool CalcProfitAndMargin(double newPrice, double cost, double vatRate, int priceDecimals, double &profit,
                         double &margin);
// A customer price-list price from a discount on the line's new price, and back.
double CustomerPriceFromDiscount(double linePrice, double discount, int priceDecimals);
double CustomerDiscountFromPrice(double linePrice, double customerPrice, int priceDecimals);

// The RecalcOptions of APPINFO, read through the getters that store missing keys.
struct TRecalcOptions
{
    bool Retail = true;
    bool Wholesale = true;
    int RetailMode = 2;
    int WholesaleMode = 2;
    bool PrintLabel = true;
    bool CustomerPrices = true;
    bool ShowFinancial = true;
    static TRecalcOptions Read();
};

// What the save writes for one line.
struct TPriceLineUpdate
{
    int IpId = 0;
    int ItId = 0;
    QString ItCode;
    QString Barcode;
    bool CommonPrice = false;
    double OldPrice = 0;
    double NewPrice = 0;
    double NewWhPrice = 0;
    double Markup = 0;
    double WhMarkup = 0;
    QVariant SuggPrice;
};

// A customer price-list price to write.
struct TCustomerPriceUpdate
{
    int IpId = 0;
    int PriceId = 0;
    QString Barcode;
    double OldPrice = 0;
    double NewPrice = 0;
    double Discount = 0;
};

// A customer price-list price of a line's barcode as the recalculation shows it:
// the price row, its list and its discount against the line's new retail price.
struct TCustomerPriceRow
{
    TCustomerPriceUpdate Update;
    QString Desc;      // IT_DESC of the price row
    QString PriceList; // CP_DESC of the list
};

// Every customer price-list row of barcode (GETPRICE mode -3) in list order, with
// the list's description; NewPrice is left at 0 for the caller to derive from the
// discount (IP_CDISC).
QList<TCustomerPriceRow> ReadCustomerPrices(fb::Transaction &transaction, const QString &barcode);

// The IT_SUGGPRICE of the first row of lines whose it_barcode is barcode and whose
// IT_SUGGPRICE is not exactly 0; null when there is none. Reads the rows without
// moving the data set.
QVariant FindSuggestedPrice(TDataSet &lines, const QString &barcode);

// Writes the new prices and markups of the lines, the common price of items whose
// barcodes share one price, and the customer price-list prices, all on transaction,
// in that order. Every statement is tried; the result names each one that failed
// (barcode and server message), so that the caller rolls the whole save back and
// reports them.
QStringList WritePriceChanges(fb::Transaction &transaction, const TRecalcOptions &options,
                              const QList<TPriceLineUpdate> &lines, const QList<TCustomerPriceUpdate> &customerPrices,
                              const QDate &workingDate);
