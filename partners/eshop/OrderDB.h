#pragma once

#include "EShopStore.h"

#include <QDate>
#include <QString>
#include <QTime>

// A document header of an e-shop order.
struct TOrderRec
{
    QDate Date;
    QTime Time;
    int Account = 0;
    int SiteNumber = 1; // RC_POS
    int CashDesk = 1;   // CA_POS
    double Value = 0;
    double Discount = 0;
    int Number = 0;     // RC_NO as "%6.6d"
    int Series = 0;     // DS_ID
    int Kind = 0;       // RC_KIND
    int Operator = 0;
    int State = 0;
    QString Memo;
    int EshopId = 0;    // the shop's order id
};

// A document line of an e-shop order.
struct TOrderLineRec
{
    QDate Date;
    QTime Time;
    int SiteNumber = 1;
    int DocumentId = 0;
    QString Barcode;
    double Quantity = 0;
    double Price = 0;
    double Value = 0;
    double Discount = 0;
};

// A customer of the e-shop.
struct TCustRec
{
    QString Code, Name, Address, Phone1, Phone2, Email, Afm, Postcode, Area, Profession;
    int EshopId = 0;
};

// Writes the e-shop's orders as sales documents and its customers as accounts,
// on a transaction of its own. Every write reports whether it stored its row
// (LastError says why not), so that the caller can undo an order it could not
// store whole; reads raise.
class TOrderDB final : public TEShopStore
{
public:
    using TEShopStore::TEShopStore;

    bool OrderExists(int eshopId);
    // The new RC_ID; -1 when the header was not stored.
    int InsertReceipt(const TOrderRec &order);
    bool InsertItemSale(const TOrderLineRec &line);
    // The customer's ACC_ID, updated when its e-shop id is on a customer, else
    // inserted; -1 when the write failed.
    int StoreCustomer(const TCustRec &cust);
    int NextId(const QString &generator);
    int GetItemPriceId(const QString &barcode);
    int FindCustomer(int eshopId);
    int InsertCustomer(const TCustRec &cust);
    bool UpdateCustomer(const TCustRec &cust);
    // "R", |1,000,000,000 - site|, the document id in eight digits.
    static QString ReceiptBarcode(int site, int documentId);
};
