#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>

namespace fb {
class DatabaseError;
class Transaction;
}

// Posting of documents into the period totals: every line moves ITEMPTOTAL, every
// header and payment ACCOUNTTOTAL, in every fiscal period whose range holds the
// document's date (a payment: its own date), rows of type 1 only. An edit is posted as
// the new row added and the stored row subtracted, a delete as the stored row
// subtracted. One statement adds to a total row or inserts it, so two stations
// never create one row twice; a failing statement throws and fails the save.

// The header of a document as the totals see it.
struct TPostedHeader
{
    int RcId = 0;
    int RcPos = 0;
    QDate Date;          // RC_DATE
    QVariant WhId;       // WH_ID; null: the local warehouse
    int Kind = 0;        // RC_KIND
    int State = -1;      // RC_STATE
    int AccId = 0;       // ACC_ID
    double Value = 0;    // RC_VALUE, the amount payable
    double NetTotal = 0; // RC_TOTNV1 + .. + RC_TOTNV8
};

// A line of a document as the totals see it.
struct TPostedLine
{
    QVariant IpId;       // item variant
    QVariant ItId;       // item; null: read from the variant
    QString Barcode;     // IT_BARCODE
    double Quant = 0;    // IS_QUANT
    double NetValue = 0; // IS_NETVALUE
    int Kind = 0;        // IS_KIND: the kind whose stock factors apply
};

// A payment of a document as the totals see it.
struct TPostedPayment
{
    int AccId = 0;
    int PkId = 0;
    double Value = 0;    // PT_VALUE
    QDate Date;          // PT_DATE
};

// The per-database switches, ONLINE_UPDATE (headers and payments) and
// ONLINE_UPDATE_ITEM (lines).
struct TPostingSwitches
{
    bool Accounts = false;
    bool Items = false;
    // As the settings cache holds them.
    static TPostingSwitches FromSettings();
    static TPostingSwitches All() { return {true, true}; }
};

// The posting of saves (or of one run of a writer) on one transaction. Statements
// are prepared once and kept for the object's life; kinds, payment kinds and fiscal
// periods are read at most once per save: call StartSave before every save (and
// every try of it) when the object serves more than one.
class TDocumentPosting
{
public:
    // localWarehouse: where a line of a header without warehouse posts.
    TDocumentPosting(fb::Transaction &transaction, TPostingSwitches switches, int localWarehouse);
    ~TDocumentPosting();
    TDocumentPosting(const TDocumentPosting &) = delete;
    TDocumentPosting &operator=(const TDocumentPosting &) = delete;

    const TPostingSwitches &Switches() const;
    int LocalWarehouse() const;

    // A new save: kinds, payment kinds and fiscal periods are read again when next
    // needed; the prepared statements stay.
    void StartSave();

    // A line: newLine (insert, modify) under the header as this save stores it;
    // storedLine (modify, delete) under the header as it was stored before the save
    // began. Either pair may be null. Lines post while their header's state is 0 or 6.
    void PostItemSaleChange(const TPostedLine *newLine, const TPostedHeader *newHeader,
                            const TPostedLine *storedLine, const TPostedHeader *storedHeader);
    // A header: the new header (insert, modify) and the stored one (modify,
    // delete); either may be null. Headers post while their state is 0 or 2.
    void PostReceiptChange(const TPostedHeader *newHeader, const TPostedHeader *storedHeader);
    // A payment: the new payment under the new header, the stored payment under the
    // stored header; a payment posts into the periods of its own date under its own
    // account (its header's when it carries none) with its header's kind, while its
    // header's state is 0.
    void PostPaymentChange(const TPostedPayment *newPayment, const TPostedHeader *newHeader,
                           const TPostedPayment *storedPayment, const TPostedHeader *storedHeader);

    // A header about to be stored with another date, warehouse, kind, state or party
    // takes its stored lines and payments along: each is subtracted under the stored
    // header and added under the new one, so that a later change of the same row in
    // this save subtracts it under the new header. Call before the header's statement.
    void MoveDocument(const TPostedHeader &newHeader, const TPostedHeader &storedHeader);

    // The rows as stored now, read on the posting's transaction; false when none.
    // A stored line's ItId comes from its variant.
    bool ReadStoredHeader(int rcId, int rcPos, TPostedHeader &header);
    bool ReadStoredLine(int isId, TPostedLine &line, int &rcId, int &rcPos);
    bool ReadStoredPayment(int ptId, TPostedPayment &payment, int &rcId, int &rcPos);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// A unique or primary key refused a row of one of tables (upper-case names as the
// server's message gives them): another transaction inserted the same key at the
// same moment, and a try that runs again finds its row.
bool IsKeyConflictOn(const fb::DatabaseError &error, std::initializer_list<QLatin1String> tables);
// A unique key of the totals refused a row another station inserted at the same
// moment: a save that runs again then adds to that row.
bool IsTotalsKeyConflict(const fb::DatabaseError &error);

// The local warehouse: WH_ID of the WHOUSE row with WH_LOCAL "T", as the settings
// cache holds it, 1 when there is none.
int LocalWarehouse();
