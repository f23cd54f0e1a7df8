#pragma once

#include "RetailRecords.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

class TRetailTotals;
struct TRetailTransType;

// The key to the receipt's hand-outs, the calls that hand out a line or a payment
// to change in place (OpenLineForEntry, ChangeLine, ChangePayment): the engine's
// conductor and the parts that compute, check and journal a line or a payment make
// one where they call (receipt.ChangeLine(n, {})); the tests plant a state with
// theirs (TRetailTestAccess). Anyone else has none to pass: the compiler refuses
// the call, also through an alias of its name or a pointer to the member.
class TRetailReceiptKey final
{
    friend class T_Retail;
    friend class TRetailLineEntry;
    friend class TRetailJournal;
    friend class TRetailLoyalty;
    friend class TRetailPayments;
    friend class TRetailSession;
    friend class TRetailClosing;
    friend class TRetailTestAccess;
    TRetailReceiptKey() = default;

public:
    TRetailReceiptKey(const TRetailReceiptKey &) = delete;
    TRetailReceiptKey &operator=(const TRetailReceiptKey &) = delete;
};

// The receipt's sale lines, read-only: each element is a const TSaleLine.
class TSaleLinesView
{
    using Store = std::vector<std::unique_ptr<TSaleLine>>;

public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TSaleLine;
        using difference_type = std::ptrdiff_t;
        using pointer = const TSaleLine *;
        using reference = const TSaleLine &;

        const_iterator() = default;
        explicit const_iterator(Store::const_iterator at) : m_at(at) {}
        reference operator*() const { return **m_at; }
        pointer operator->() const { return m_at->get(); }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator &operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator &operator--() { --m_at; return *this; }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator &operator+=(difference_type n) { m_at += n; return *this; }
        const_iterator &operator-=(difference_type n) { m_at -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.m_at - b.m_at; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.m_at <=> b.m_at; }

    private:
        Store::const_iterator m_at;
    };
    using reverse_iterator = std::reverse_iterator<const_iterator>;

    explicit TSaleLinesView(const Store &lines) : m_lines(&lines) {}
    std::size_t size() const { return m_lines->size(); }
    bool empty() const { return m_lines->empty(); }
    const TSaleLine &operator[](std::size_t i) const { return *(*m_lines)[i]; }
    const TSaleLine &at(std::size_t i) const { return *m_lines->at(i); }
    const TSaleLine &front() const { return *m_lines->front(); }
    const TSaleLine &back() const { return *m_lines->back(); }
    const_iterator begin() const { return const_iterator(m_lines->cbegin()); }
    const_iterator end() const { return const_iterator(m_lines->cend()); }
    reverse_iterator rbegin() const { return reverse_iterator(end()); }
    reverse_iterator rend() const { return reverse_iterator(begin()); }

private:
    const Store *m_lines;
};

// The receipt in memory: its state record (the receipt's header, the operator, the
// till's state), its sale lines and its payments, with the queries that read only
// them. Everyone reads it through the const accessors; it changes only through the
// calls below, each named for what it does. The recovery journal writes these rows
// as they stand and puts back what it reads (Restore...).
class TRetailReceipt
{
public:
    // --- Reading.
    const TStatusRec &StatusRecord() const { return Status; }
    // The receipt's header: its number, date, totals, transaction type, counters.
    const TReceiptRec &Header() const { return Status.Receipt; }
    RetailState State() const { return Status.State; }
    ReceiptFiscalMode FiscalMode() const { return Status.FiscalMode; }
    ReceiptEndKind EndKind() const { return Status.EndKind; }
    bool DeviceReceiptOpen() const { return Status.DeviceReceiptOpen != 0; }
    // The loyalty card of the receipt's customer, as the card look-up left it.
    TCardRec CardCustomer() const;
    TSaleLinesView Lines() const { return TSaleLinesView(SaleLines); }
    const std::vector<TPayLineRec> &Payments() const { return PaymentLines; }
    // The gift vouchers the payment lines hold (committed or not), by GVB_ID.
    QList<qint32> HeldVouchers() const;

    // The line being entered (the receipt's SaleCount-th), null when there is none.
    const TSaleLine *CurrentLine() const;
    // True once a line of the receipt has been committed.
    bool SaleHasLines() const;
    // The quantity of the item code over all the receipt's lines.
    double SumByItem(const QString &code) const;

    // --- The receipt's life.
    // A new receipt: no lines, no payments, an empty header and card customer, open.
    void Clear(const TRetailReceiptKey &);
    // The whole state record zeroed (the till starts, or the journal holds nothing).
    void ClearStatus(const TRetailReceiptKey &);
    // Nothing at all: the state record zeroed, no lines, no payments.
    void ClearAll(const TRetailReceiptKey &);
    // The till moves to another state.
    void ChangeState(RetailState state, const TRetailReceiptKey &);
    // The transaction type's settings copied into the header; a training till's
    // receipt is never fiscal.
    void TakeTransactionType(const TRetailTransType &type, bool training, const TRetailReceiptKey &);
    // Whether the device has the receipt open, as it last said.
    void MarkDeviceReceiptOpen(bool open, const TRetailReceiptKey &);
    // The receipt's requests go to the device in one batch at closing (a receipt
    // without a device stays so).
    void SendAllAtClosing(const TRetailReceiptKey &);
    void SetFiscalMode(ReceiptFiscalMode mode, const TRetailReceiptKey &);
    // How the receipt ended (or is open again).
    void EndAs(ReceiptEndKind kind, const TRetailReceiptKey &);
    void MarkVoid(bool voided, const TRetailReceiptKey &);
    // The window has started the receipt's row.
    void MarkStored(const TRetailReceiptKey &);
    void SetReceiptNo(const QString &number, const TRetailReceiptKey &);
    // The document kind of the receipt's series, as the store reads it.
    void TakeDocumentKind(qint32 kind, const TRetailReceiptKey &);
    void SetReceiptDate(double day, const TRetailReceiptKey &);
    void SetPaid(double paid, const TRetailReceiptKey &);
    // The line and the payment the receipt stands at (the header's counters).
    void PointAtLine(qint32 n, const TRetailReceiptKey &);
    void PointAtPayment(qint32 n, const TRetailReceiptKey &);
    // The receipt's totals and lines computed again.
    void Recalc(TRetailTotals &totals, const TRetailReceiptKey &);

    // --- The operator (the state record's leading bytes).
    // The first bytes of the state record, the operator's log-in.
    void TakeLoginBytes(const void *bytes, std::size_t size, const TRetailReceiptKey &);
    void ForgetLogin(std::size_t size, const TRetailReceiptKey &);
    void SetOperatorSecrets(const QString &key, const QString &salt, const TRetailReceiptKey &);

    // --- The customer and the transaction.
    void SetCardCustomer(const TCardRec &card, const TRetailReceiptKey &);
    void SetCustomerTaxId(const QString &taxId, const TRetailReceiptKey &);
    void SetCustomerId(qint32 id, const TRetailReceiptKey &);
    void SetCustomerDiscount(double percent, const TRetailReceiptKey &);
    void SetTransactionType(qint32 type, const TRetailReceiptKey &);
    // The seller's code and name, side by side.
    void SetSeller(const QString &code, const QString &name, const TRetailReceiptKey &);

    // --- The lines.
    // A blank line to enter, which the receipt then stands at.
    void OpenLine(const TRetailReceiptKey &);
    // The open line (not committed) dropped; the receipt stands at its last line.
    void DropOpenLine(const TRetailReceiptKey &);
    // The line being entered, to fill in place; for the line entry and the engine
    // only (their key), everyone else reads it through CurrentLine().
    TSaleLine *OpenLineForEntry(const TRetailReceiptKey &);
    // A line appended as it stands.
    void AddLine(std::unique_ptr<TSaleLine> line, const TRetailReceiptKey &);
    // The n-th line (from 0) to change in place: its computation, its checks, its
    // journal position, its add-ons; for the engine's conductor and parts (their key).
    TSaleLine &ChangeLine(std::size_t index, const TRetailReceiptKey &);
    // The line's add-ons as ITEMSALE.IS_ADDONS keeps them, and the add-on screen's
    // lists of extras and removals (none until the screen builds them).
    void SetLineAddOns(std::size_t index, const QByteArray &addOns, const TRetailReceiptKey &);
    void SetLineAddOnLists(std::size_t index, std::optional<QList<TLineAddOn>> extras,
                           std::optional<QList<TLineAddOn>> removals, const TRetailReceiptKey &);
    // The seller of a line.
    void SetLineSeller(std::size_t index, qint32 id, const QString &code, const QString &name, const TRetailReceiptKey &);
    // The part of the line's signed quantity taken off the rows of an order sold
    // piece by piece.
    void MarkConverted(std::size_t index, double quantity, const TRetailReceiptKey &);
    // The open line filled with a record taken from elsewhere (a waiting receipt's
    // line), for the line entry to check and commit.
    void FillLine(std::size_t index, const TSalesRec &record, const TRetailReceiptKey &);
    void FillLine(std::size_t index, const TSaleLine &line, const TRetailReceiptKey &);
    // A packing receipt stored without a device: each void, refund and discount
    // merges into the sale it corrects.
    void MergeLineCorrections(const TRetailReceiptKey &);

    // --- The payments.
    void AddPayment(const TPayLineRec &payment, const TRetailReceiptKey &);
    // A payment put back where its journal position places it.
    void InsertPaymentByJournalPos(const TPayLineRec &payment, const TRetailReceiptKey &);
    void DropLastPayment(const TRetailReceiptKey &);
    // The payment at index goes; the header points at the payments left.
    void DropPayment(std::size_t index, const TRetailReceiptKey &);
    // No payments; the header's payment counter starts again.
    void DropPayments(const TRetailReceiptKey &);
    // The payment at index to change in place; for the engine's conductor and parts (their key).
    TPayLineRec &ChangePayment(std::size_t index, const TRetailReceiptKey &);

    // A till movement of the cash series, its one payment the amount moved: the
    // receipt numbered 000001 of that day, paid in full. countsDrawer: a closing whose
    // amount is what the drawer should hold, which its store reads again under the
    // shift's lock (TakeDrawerCount); a closing of an amount typed keeps it.
    void TakeCashMovement(qint32 series, double day, const TPayLineRec &payment, bool countsDrawer,
                          const TRetailReceiptKey &);
    // The receipt is a till movement (opening, deposit, withdrawal, closing): the
    // store gives it no number of the series and checks none.
    bool IsCashMovement() const { return m_cashMovement; }
    // The till movement is a closing of what the drawer should hold, read by its store.
    bool CountsDrawer() const { return m_cashMovement && m_countsDrawer; }
    // The drawer's count the store read for such a closing: its amount due, paid
    // and its payment's amounts.
    void TakeDrawerCount(double amount, const TRetailReceiptKey &);

    // --- The recovery journal's read-back.
    // The state record read back, without the slots the journal does not keep.
    void RestoreStatus(const TStatusRec &status, const TRetailReceiptKey &);
    void RestoreLines(std::vector<std::unique_ptr<TSaleLine>> lines, std::vector<TPayLineRec> payments, const TRetailReceiptKey &);

private:
    TStatusRec Status{};
    std::vector<std::unique_ptr<TSaleLine>> SaleLines;
    std::vector<TPayLineRec> PaymentLines;
    bool m_cashMovement = false;
    bool m_countsDrawer = false;
};

// Packs the lines of a document the program prints itself: every void or
// return line and every discount line is folded into the first earlier sale
// line (kind 0) of the same price row and removed; a sale line whose quantity
// comes to nothing goes with it. Lines without such a partner stay.
void MergeLineCorrections(std::vector<std::unique_ptr<TSaleLine>> &lines);
