#pragma once

#include "TRetailGiftVouchers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class T_Retail;
struct TSaleLine;
struct TSalesRec;
struct TReceiptRec;
class TDocumentPosting;
class TDocumentRowWriter;
enum class TDocumentTable;
struct TPostedHeader;
struct TSeriesNumbers;
struct TGiftVoucherCheck;

namespace fb {
class DatabaseError;
class StatementCache;
class Transaction;
}

// The discount a sale line stores (IS_DISC): a discount line's value, any other
// line's value less its value before discounts, in cents.
double StoredLineDiscount(const TSalesRec &line);

// What request 58 did with the receipt: stored it, stored and removed it again
// (printed nothing without a fiscal device), or not stored it, with the reason.
struct TReceiptSaveResult
{
    QString Error;        // why the receipt was not stored; empty when it was
    bool Removed = false; // stored, then removed again since its print failed
    QString Notice;       // for the cashier, of a receipt stored: a voucher another payment took
    // For the cashier, of a receipt stored: its customer was deleted meanwhile and the
    // station's customer took it.
    QString CustomerNotice;
    bool Stored() const { return Error.isEmpty() && !Removed; }
    // The sales engine's answer: 1 stored, 0 removed again, -1 not stored.
    qint32 Answer() const { return !Error.isEmpty() ? -1 : Removed ? 0 : 1; }
};

// Stores the receipts the sales engine closes: request 57 takes the row's id,
// request 58 writes RECEIPT, ITEMSALE, PAYMENT and RECEIPTPRESENT in one
// transaction, with the gift vouchers the payments hold marked used, numbers and
// prints the documents of a station without fiscal device, and gives a number
// back when the print fails; a voided receipt's vouchers go back. Also the
// numbering read-out (33), the recovery check (30) and the vouchers' holds.
// Its statements on the window's transaction are prepared at their first use and
// kept for the store's life (a receipt after the first prepares none), the rows'
// writers with them.
class TRetailReceiptStore
{
public:
    TRetailReceiptStore(fb::Transaction &transaction, T_Retail &engine);
    ~TRetailReceiptStore();
    TRetailReceiptStore(const TRetailReceiptStore &) = delete;
    TRetailReceiptStore &operator=(const TRetailReceiptStore &) = delete;

    qint32 SiteNumber = 0;   // RC_POS, IS_POS, PT_POS, CA_POS
    // This computer's name (every till of a site shares its site number): the
    // numbers held for open receipts are the station's own.
    QString StationName;
    qint32 ReceiptSdId = 0;
    qint32 ReceiptPaId = 0;
    qint32 CurrentSeriesId = -1;
    QString SeriesCode;      // DS_CODE of the series last read
    qint32 TransferRcId = 0;
    QString TransferRefText;
    double LastReceiptTotal = 0.0;
    bool PostItems = false;    // ONLINE_UPDATE_ITEM
    bool PostAccounts = false; // ONLINE_UPDATE
    bool ShiftsEnabled = false; // SHIFTS_ENABLED: the operator's till movements follow the shift
    // Milliseconds waited before the one retry of a series row locked by another station.
    int LockRetryMs = 1000;
    // Tries of the whole store after a lock conflict (the transaction waits for
    // the lock on each), as a document's save tries.
    int StoreAttempts = 3;

    // Prints the stored document through its series' print form; true when
    // printed (or the series prints nothing). Replaceable.
    std::function<bool()> PrintDocument;
    // After a stored receipt: cloud upload, transmissions, copies. Errors never
    // change the answer.
    std::function<void()> AfterStored;
    // Opens the connection to the database again once a call found it gone (the
    // server stopped and came back); false while it cannot. Without it a lost
    // connection stays lost until the program starts again.
    std::function<bool()> Reconnect;

    qint32 ReceiptId() const { return m_receiptId; }
    // Only a fiscal document takes a number: an order waits for the document it becomes.
    static bool TakesNumber(const TReceiptRec &receipt);
    // The receipt carries a loyalty card.
    bool HasCard() const;
    QVariant WarehouseId() const { return m_warehouseId; }

    // Request 57: 1 success, 255 failure; -1 when the number the device gave is
    // one the receipt's series already holds (NumberRefusal): the engine takes any
    // answer above 0 for the row opened and would let the device end the receipt.
    qint32 BeginReceiptSave();
    // Request 58: the receipt stored, removed again after a failed print, or the
    // storage failure's text (nothing stored, everything rolled back). The series'
    // row is locked for the store: a device's number the series holds by then is
    // refused (NumberRefusal), a number of the series' counter moves past it.
    TReceiptSaveResult SaveReceipt();
    // Why the last request 57 or 58 refused the receipt's number, for the cashier;
    // empty when it did not.
    const QString &NumberRefusal() const { return m_refusal; }
    // Why the last request 57 or 58 did not store the receipt, for the cashier,
    // when it was not the number (NumberRefusal tells that); empty when it stored it.
    const QString &StoreRefusal() const { return m_failure; }
    // As the receipt opens, with the number the device gave it (counter names the
    // device's counter, for the cashier): why the receipt may not open, when the
    // receipt's series holds that number already on a stored document and checks
    // uniqueness: which counter gave which number, which document holds it and
    // what the station needs; empty when the number is free. Only the cashier is
    // told here: the store checks the number again under the series' lock.
    QString TakenGivenNumber(const QString &counter);
    // Reads the receipt's series (SeriesCode, CurrentSeriesId) without touching its
    // number: a receipt recovered from the journal shows and prints under it.
    void ReadReceiptSeries();
    // The receipt's number without a fiscal device: step 1 (request 33, asked
    // only while a receipt is under way) the number the receipt holds in its
    // automatically numbered series, taken and held for it on the first ask;
    // step 0 the number just taken. Once held, the number is read on the window's
    // transaction when that one reads committed rows. A document that is not fiscal
    // (an order) takes no number and shows none. parentAnswer is the device layer's answer.
    qint32 ReadSeriesNumber(int step, qint32 parentAnswer);
    // Moves the number of the receipt's series by one (step +1 or -1) inside the
    // window's transaction; a lock held by another station is tried once more. +1 takes
    // the number the receipt holds when there is one (the number it showed),
    // else the series' next. -1 gives the number taken back when it is still the
    // series' last; when another station took the next one meanwhile, the number
    // stays held for this station's next receipt, so no gap is left.
    bool AdvanceSeriesNumber(int step);
    // The number this station holds in the numbering series of seriesId for its
    // open receipt (taken when the receipt opened and kept in the database, so
    // that it outlives a stop of the program); 0 none.
    qint64 HeldNumber(qint32 seriesId) const;
    // Request 30: 1 when the receipt is stored already.
    qint32 ReceiptExists();
    // The voucher of code held for a payment of amount of the open receipt (see
    // TRetailGiftVouchers), or why not.
    TGiftVoucherCheck CheckGiftVoucher(const QString &code, double amount);
    // The voucher a dropped payment line held goes back.
    void ReleaseGiftVoucher(qint32 id);
    // Whether this till's hold of the voucher still stands.
    bool GiftVoucherHeld(qint32 id);
    // Every voucher this till holds but those in kept goes back.
    void KeepGiftVouchers(const QList<qint32> &kept);
    // This till's name on the vouchers it holds: the station, then 8 hex digits of
    // the computer's id and the journal's path ("<station>#<digits>"), since two
    // computers may share a name and one computer may run a till from each of several
    // program folders; a till started again on its journal has the same.
    QString VoucherHolder() const;
    // This till as its holds name it for people: its number and station ("2 (TILL1)").
    QString VoucherTill() const;

    // The number this station took last (DS_NUMBER after its +1), 0 none.
    qint64 TakenNumber() const { return m_takenNumber; }

private:
    // One try of request 58's unit: the number, the rows, the vouchers used, the
    // commit; rolled back on failure, conflict telling a lock conflict, lost that
    // the connection to the server went.
    TReceiptSaveResult StoreOnce(bool &conflict, bool &lost);
    // When error says the connection went, opens it again (Reconnect): true when
    // the call may be made again now.
    bool Reconnected(const fb::DatabaseError &error);
    // Whether the store's connection is open, opened again (Reconnect) when it was closed.
    bool Connected();
    // A till movement with shifts on: the operator's shift locked in the store's
    // transaction and the move checked under the lock; why it may not be stored,
    // empty when it may.
    QString TakeCashShift();
    // The customer the receipt is stored under (m_customerId), held for the store's
    // transaction; one deleted since the till took it gives way to the station's
    // default customer, with the words for the cashier (empty otherwise).
    QString TakeCustomer();
    void FillReceiptHeader();
    void InsertLines();
    void InsertPayments();
    void InsertPresents();
    void RemoveStoredReceipt();
    bool CardTimeRangePassed() const;
    // Where a series takes its numbers from: its second series when DS_FLAG
    // bit 0 is set and that one numbers automatically, else itself; Automatic
    // when the number taken is the document's number.
    struct TNumbering
    {
        bool Found = false;
        qint32 SeriesId = 0;
        bool Automatic = false;
        QString Code; // DS_CODE of the series asked about
    };
    TNumbering NumberingOf(qint32 seriesId) const;
    // The numbers the receipt's series holds at this site in the receipt's year.
    TSeriesNumbers SeriesNumbers() const;
    // The document of the receipt's series that holds the number the receipt
    // carries (a device's), when the series checks uniqueness.
    struct TGivenNumberHolder
    {
        QString Number;
        QString Code; // DS_CODE of the receipt's series
        std::optional<QDateTime> Stored; // the holder's date and time; none holds it
    };
    TGivenNumberHolder GivenNumberHolder();
    // Why the number the receipt carries (a device's) may not be stored: its
    // series checks uniqueness and holds it on another document; empty when it may.
    QString GivenNumberRefusal();
    // Locks the receipt's series for the store and checks the number it carries
    // (GivenNumberRefusal); a lock held by another station is tried once more.
    bool ClaimGivenNumber();
    // Runs a numbering step on the window's transaction; a lock another station
    // holds (SQL code -913) is tried once more after LockRetryMs, any other error
    // ends it with m_seriesError.
    bool WithLockRetry(const std::function<bool()> &step);
    // Makes seriesId the series last read and, without a fiscal device, shows
    // number as the receipt's when its series numbers it (none for an order).
    void ShowSeries(qint32 seriesId, const TNumbering &numbering, qint64 number);
    // The receipt's number in its numbering series for ReadSeriesNumber's step.
    qint64 NumberToShow(qint32 numberingSeries, int step);
    // The station's hold on a number of a numbering series (an APPINFO row).
    QString HoldName(qint32 numberingSeries) const;
    qint64 HeldIn(fb::StatementCache &statements, qint32 numberingSeries) const;
    void WriteHold(fb::StatementCache &statements, qint32 numberingSeries, qint64 number) const;
    void DropHold(fb::StatementCache &statements, qint32 numberingSeries) const;
    // The number held for the open receipt, taken from the series and held in a
    // transaction of its own, committed at once; 0 when the database refused.
    qint64 HoldNumber(qint32 numberingSeries);
    // A receipt cancelled while open gives its held number back when it is still
    // the series' last; otherwise the hold stays for the station's next receipt.
    void ReleaseHeldNumber();
    // The posting of this save's rows when on, with the header they post under.
    TDocumentPosting *Posting(bool on, TPostedHeader &header);
    // The posting of the store's receipts, kept with its statements for the store's
    // life; each receipt starts a save of it (FillReceiptHeader).
    TDocumentPosting &ReceiptPosting();
    // The writer of the table's rows kept in slot, made at its first use.
    TDocumentRowWriter &RowWriter(std::unique_ptr<TDocumentRowWriter> &slot, TDocumentTable table);

    fb::Transaction &m_transaction;
    T_Retail &m_engine;
    qint32 m_receiptId = 0;
    qint32 m_customerId = 0; // ACC_ID of the receipt being stored
    bool m_opened = false;
    QVariant m_warehouseId;
    QVariant m_trId;
    qint64 m_takenNumber = 0;
    qint32 m_takenSeries = 0;
    bool m_takenAutomatic = false;
    QString m_seriesError; // why the last AdvanceSeriesNumber(+1) or ClaimGivenNumber failed
    bool m_seriesLost = false; // ... because the connection to the server went
    QString m_refusal;     // NumberRefusal
    QString m_failure;     // StoreRefusal
    TRetailGiftVouchers m_vouchers;
    // The statements on the window's transaction, kept prepared (fbstatementcache.h).
    std::unique_ptr<fb::StatementCache> m_statements;
    std::unique_ptr<TDocumentRowWriter> m_receiptRows;
    std::unique_ptr<TDocumentRowWriter> m_lineRows;
    std::unique_ptr<TDocumentRowWriter> m_paymentRows;
    std::unique_ptr<TDocumentPosting> m_posting;
};
