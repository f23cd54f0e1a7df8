#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>
#include <vector>

namespace fb {
class Connection;
class Query;
class Transaction;
} // namespace fb

// The pending orders of the touch sales window and the receipts it finds by
// number, without widgets: the poll of the station's second retail series, the
// order's lines, deleting an order, settling a converted order after the sale and
// the look-up of a receipt of the working day.

// One open order of the list.
struct TRetailOrderRow
{
    qint32 RcId = 0;
    qint32 RcPos = 0;
    QString RcNo;
    QDate RcDate;
    QTime RcTime;
    QString DsCode;
    QString DsDesc;
    double RcValue = 0.0;
    QString AccName;
    qint32 AccId = 0;
    QString SlCode;
    QString DlvCode;
    QString Vehicle;
    QString CardNo;
    QString AccAfm;
    QString Phone1;
    QString Phone2;
    QString Mobile;
    QString CardName;
};

// One answer of the poll: Answered false when the query could not count; Count the
// number of open orders; Changed whether it differs from the number listed, and then
// Rows the orders by date and time (else Rows stays empty: the list stays as it is).
struct TRetailOrderPoll
{
    bool Answered = false;
    qint32 Count = 0;
    bool Changed = false;
    std::vector<TRetailOrderRow> Rows;
};

// The open orders (RC_STATE 1) of the series (parameter DS_ID) with their series,
// customer, card, seller and courier, by date and time.
QString RetailOrdersSql();

// The poll of a window, its two statements prepared once: the open orders of the
// series are counted, and read only when their number differs from listed (-1
// reads them always).
class TRetailOrderPoller
{
public:
    explicit TRetailOrderPoller(fb::Transaction &transaction);
    ~TRetailOrderPoller();
    TRetailOrderPoller(const TRetailOrderPoller &) = delete;
    TRetailOrderPoller &operator=(const TRetailOrderPoller &) = delete;

    TRetailOrderPoll Poll(qint32 dsId, qint32 listed = -1);

private:
    std::unique_ptr<fb::Query> m_count;
    std::unique_ptr<fb::Query> m_rows;
};

// The search of the list: true when "*"-pattern matches the order's number,
// vehicle, phones or customer name (the pattern is matched whole, "*" any run).
bool RetailOrderMatches(const TRetailOrderRow &order, const QString &pattern);

// One line of an order (or of a found receipt), in REC_VERSION order.
struct TRetailOrderLine
{
    qint32 IsId = 0;
    QString Barcode;
    QString Description;  // IT_DESC2 of the price row
    double Quantity = 0.0;
    double Value = 0.0;
    qint32 IpId = 0;
    double Price = 0.0;   // IS_PRICE
    qint32 Kind = 0;
    QString VatCode;
    double VatRate = 0.0; // VAT_DATA
    double ItemPrice = 0.0; // the item's present IP_PRICE
    qint32 Points = 0;
    qint32 Department = 0;
    double StickerPrice = 0.0;
    qint32 ItId = 0;
    QByteArray AddOns;
};

// The lines of order (rcId, rcPos).
std::vector<TRetailOrderLine> ReadRetailOrderLines(fb::Transaction &transaction, qint32 rcId, qint32 rcPos);

// Deletes the order's payments, lines and header in one transaction of its own on
// connection: all three or none. False (and nothing deleted) on any failure.
bool DeleteRetailOrder(fb::Connection &connection, qint32 rcId, qint32 rcPos);

// A converted order line as the sale left it: the item, the quantity taken over
// from the order (CONVQUANT) and what is still on it after selling from it.
struct TRetailConvertedLine
{
    qint32 ItId = 0;
    double ConvQuantity = 0.0;
    double Quantity = 0.0;
    double Value = 0.0;
};

// What is left of a converted order: the order lines to delete and the new
// quantity and value of the ones that keep a remainder.
struct TRetailOrderRemainder
{
    struct Update
    {
        qint32 IsId = 0;
        double Quantity = 0.0;
        double Value = 0.0;
    };
    std::vector<qint32> Deleted;
    std::vector<Update> Updated;
};

// Walks the converted lines and the order's lines together: each converted line
// with a quantity taken over and still a quantity on it takes the next order line
// of the same item, which keeps that quantity and value; every order line left
// without a converted line is deleted.
TRetailOrderRemainder PlanRetailOrderRemainder(const std::vector<TRetailConvertedLine> &sold,
                                               const std::vector<TRetailOrderLine> &order);

// Settles a converted order after its receipt was saved: when nothing was taken
// over on the first line the order is deleted, otherwise askDelete decides (true:
// delete it; false: keep its remainder). Every change runs in one transaction of
// its own on connection, committed before this returns or rolled back whole.
// False when the database refused (the order is then left as it was).
bool SettleConvertedOrder(fb::Connection &connection, qint32 rcId, qint32 rcPos,
                          const std::vector<TRetailConvertedLine> &sold, const std::function<bool()> &askDelete);

// A receipt of the working day found by number (kinds 46 and 49).
struct TRetailFoundReceipt
{
    QDate RcDate;
    QString DsCode;
    QString RcNo;
    qint32 RcPos = 0;
    double RcValue = 0.0;
    bool Transformed = false; // RC_TRANSD "T"
    QString RefDoc;
};

// The receipts numbered number on date (of series code when it is not empty).
std::vector<TRetailFoundReceipt> FindRetailReceipts(fb::Transaction &transaction, const QString &number,
                                                    const QString &code, const QDate &date);

// A found receipt with its lines, to show or to issue again.
struct TRetailReceiptCopy
{
    qint32 RcId = 0;
    qint32 RcPos = 0;
    QString RcNo;
    QString DsCode;
    QString DsDesc;
    QDate RcDate;
    QTime RcTime;
    double RcValue = 0.0;
    qint32 AccId = 0;
    QString AccName;
    QString AccAfm;
    QString CardNo;
    struct Line
    {
        TRetailOrderLine Sale;
        qint32 ItemTypeId = 0;   // ITT_ID
        double DiscountPercent = 0.0;
        qint32 SellerId = 0;
        QString SellerCode;
        QString SellerName;
    };
    std::vector<Line> Lines;
};

// Reads receipt number of series code at station rcPos on date; false when there
// is no such receipt.
bool ReadRetailReceiptCopy(fb::Transaction &transaction, const QString &number, const QString &code, qint32 rcPos,
                           const QDate &date, TRetailReceiptCopy &copy);

// The production document of the receipt (kind 180 of station rcPos on date whose
// comment holds the series code followed by the number); false when none.
bool FindProductionDocument(fb::Transaction &transaction, qint32 rcPos, const QDate &date, const QString &code,
                            const QString &number, qint32 &productionId);
