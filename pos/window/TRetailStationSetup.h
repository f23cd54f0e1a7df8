#pragma once

#include <QString>
#include <QVariant>

#include <vector>

class T_Retail;

namespace fb {
class Transaction;
}

// What the sales window keeps of the station's set-up beside the engine.
struct TRetailStationValues
{
    bool CouponPrint = false;
    bool CouponGraphic = false;
    qint32 SerialId = 0;
    QString CustomerPrefix;
    qint32 CashLimit = 0;
    bool ShiftsEnabled = false;
    qint32 PrinterWidth = 0;
    qint32 PrinterEnter = 0;
    QString PrinterCommand;
    qint32 DefaultTransactionId = 1;
    qint32 DefaultCustomerId = 0;
    qint32 SecondSeriesId = -1;
    bool PeriodReport = false;
    qint32 DailyPrintMode = 1; // 1 a text file, 2 raw text to the printer, 3 graphic pages
    qint32 DailyReport = 0;
    qint32 DailyPrinterId = 0;
    bool CalcVat = false;
    bool ShowSeller = false;
    bool ShowPoints = false;
    bool WaitOnReceipt = false;
    // Settings only later windows read; loaded here.
    bool CalcLogin = false;
    qint32 MaxCancel = 0;
    bool AutoProductionDoc = false;
    bool ComponentBuyPrice = false;
    bool ComponentPacking = false;
    bool ReplaceComponentProduct = false;
    // The notes and coins of the cash count, ascending.
    std::vector<double> Coins;
    // A loyalty-card prefix added its barcode rule.
    bool LoyaltyPrefix = false;
};

// The loyalty time window of a LOYALTYCARDS_TIMERANGE option, in hundredths of
// an hour; false for an option outside 0..12 (the caller keeps its value).
bool LoyaltyTimeRange(qint32 option, double &value);

// Loads the station's set-up into the engine: parameters, station settings, pay
// modes, VAT, rights, barcode rules, keys, transaction types, code tables, coins,
// mix-and-match gifts, bonus rules, presents, add-on features and cash series.
// Every loader appends to the engine's lists. own is the window's transaction,
// main the main transaction (station settings). A database error ends the load
// with that error.
void LoadStationSetup(fb::Transaction &own, fb::Transaction &main, T_Retail &engine, TRetailStationValues &values);

// The one-line look-ups of the sales window on its transaction.
namespace RetailLookup {
qint32 TransactionCode(fb::Transaction &transaction, qint32 ptrId);         // -1 none
qint32 CustomerPriceList(fb::Transaction &transaction, qint32 accId);       // 0 none
QString CustomerTaxId(fb::Transaction &transaction, qint32 accId);          // empty none
QString CustomerName(fb::Transaction &transaction, qint32 accId);           // empty none
qint32 SeriesSdId(fb::Transaction &transaction, qint32 dsId);               // 0 none
qint32 SeriesKind(fb::Transaction &transaction, qint32 dsId);               // 0 none
qint32 CashDeskAccount(fb::Transaction &transaction);                       // -1 none
double VatRateOf(fb::Transaction &transaction, QChar letter);               // 0 none
QString ItemBarcodeById(fb::Transaction &transaction, qint32 itId);         // empty none
} // namespace RetailLookup
