#pragma once

#include "RetailCodes.h"
#include "RetailJournalFile.h"
#include "RetailRecords.h"
#include "TRetailJournalState.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TRetailFiscal;
class TRetailPayments;
class TRetailReceipt;
struct TPayModeRec;

// What the journal needs of the engine besides the receipt it keeps, the fiscal
// requests and the pay modes it is built with. The engine implements it.
class TRetailJournalServices
{
public:
    // Whether the window's store holds the receipt read back already; the engine
    // counts as recovering while it is asked.
    virtual bool RecoveredReceiptStored() = 0;
    // The receipt read back goes on: whether it was locked is kept, its totals
    // and the amount paid are computed again.
    virtual void ReceiptRecovered() = 0;
    // The till closes: nothing left to recover.
    virtual void CloseTill() = 0;
    // The cashier told: a message box of text, and the display's two lines.
    virtual void TellCashier(const QString &text, const QString &line1, const QString &line2, quint8 kind) = 0;
    // Yes or no from the cashier.
    virtual bool Confirm(const T_RMessage &question) = 0;
    // A line of text asked of the cashier; false when the cashier cancels.
    virtual bool AskText(const QString &text, const QString &caption, const QString &line2, qint32 kind,
                         QString &answer) = 0;
    virtual QString AmountText(double value) const = 0;
    virtual qint32 CurrencyDecimals() const = 0;
    // The operator's password key and salt, from the store.
    virtual bool LoadUserSecrets(qint32 userId, QString &key, QString &salt) = 0;

protected:
    ~TRetailJournalServices() = default;
};

// The receipt's recovery journal: the file at Path that holds the receipt in
// memory as a log of commits, the add-ons file beside it, and what the engine
// knows of both. It writes the receipt's commits, puts a sale line or payment
// into the journal ahead of its device request, and reads the receipt back
// after a stop.
class TRetailJournal
{
public:
    TRetailJournal(TRetailJournalServices &engine, TRetailReceipt &receipt, TRetailFiscal &fiscal,
                   TRetailPayments &payments)
        : m_engine(engine)
        , m_receipt(receipt)
        , m_fiscal(fiscal)
        , m_payments(payments)
    {
    }
    TRetailJournal(const TRetailJournal &) = delete;
    TRetailJournal &operator=(const TRetailJournal &) = delete;

    // The journal's file; empty: the receipt is kept in memory only.
    const QString &Path() const { return m_path; }
    void SetPath(const QString &path) { m_path = path; }

    // Makes the journal this till's for as long as the engine lives: its lock is
    // taken (the kernel drops it when the process ends), and a journal left by a
    // stop must be writable, so that what its recovery does is written down.
    // False, with Refusal() saying why, when another till holds it (another
    // engine in this process, or another process), it cannot be locked, or it
    // cannot be written; nothing else is touched then. An engine that holds it
    // already keeps it.
    bool Claim();
    void ReleaseClaim();
    bool Claimed() const;
    // Why the last Claim failed, naming the journal and, where the system says,
    // the process that holds it.
    const QString &Refusal() const { return m_refusal; }
    // The refusal of a second till in this process while this engine holds the journal.
    QString HeldHere() const;

    // Commits the state record and, for a sale line or payment, the line numbered
    // index (from 0): a new record at the end when position is below 0, else a
    // record that takes the place of the one at position. The commit is one write
    // (or, for a new or lagging journal, one renamed file). False when the journal
    // could not be written; the cashier has been told.
    bool WriteJournal(JournalRecord type, qint32 index, qint32 position);
    // True when the journal holds the receipt in memory, written again whole if a
    // write failed before; false, with the cashier told why, when it still cannot
    // be written: no sale line or payment is taken then.
    bool JournalReady();
    // Journal first, device second: the sale line or payment numbered index is
    // written to the journal as committed before request asks the device for it,
    // so that after a kill the journal holds everything the device may have; a
    // refusal puts the journal back as it was. The commit then rewrites the
    // record in place (TakeJournaledPosition).
    bool JournalThenSend(JournalRecord type, qint32 index, RetailRequest request);
    // Journal first, money second: the payment numbered index is written to the
    // journal as asked, its answer due, before its card terminal or cash machine
    // is asked to take the money. False, with nothing to ask, when the journal
    // cannot keep it. A refusal takes it out again (DropAhead).
    bool JournalAsked(qint32 index);
    // The payment numbered index, asked, was taken: the journal keeps it so, and
    // counts it as paid. Once taken it stays on the receipt whatever the journal
    // does: a write that fails is told, and a stop recovers it as asked.
    bool JournalAnswered(qint32 index);
    // The line or payment numbered index is in the journal, written ahead of
    // its commit; once money was taken for it, it is kept whatever the journal
    // does next.
    bool HoldsAhead(JournalRecord type, qint32 index) const;
    // The line or payment numbered index is dropped before its commit: the record
    // written ahead for it goes from the journal.
    void DropAhead(JournalRecord type, qint32 index);
    // Where the record written ahead for the line or payment numbered index is,
    // forgotten once taken; -1 when none was written.
    qint32 TakeJournaledPosition(JournalRecord type, qint32 index);
    // Writes the commit of the sale line or payment numbered index at position,
    // with the state record of the state it leads to: a kill before the state
    // changes must not recover a paid receipt at its subtotal, nor a receipt's
    // first line under a free receipt that the next customer's would take over.
    void WriteCommitted(JournalRecord type, qint32 index, qint32 position);
    bool ReadJournal();
    // The cashier's text of the journal's last failure; empty once it is written.
    const QString &Error() const { return m_state.Error(); }
    // Whether the last recovery read the receipt back whole (what the journal's
    // state records declare, lines and payments, is what was read): only such a
    // receipt ends on its own at recovery.
    bool ProvenWhole() const { return m_state.ProvenWhole(); }
    // A receipt read back around damage whose payments exceed its total ends only
    // when the cashier says so; true for every other receipt.
    bool MayEnd();
    // A receipt the device closed (state 8), read back around damage: whether the
    // cashier, told what could not be read and what was, says to store it as it
    // was read.
    bool MayStoreAsRead();
    // The receipt read back around damage already had its end in the journal
    // (paid, or closed in cash: the device has all of it): it waits for the
    // cashier, whose payment key or CLOSERECEIPT ends it as it ended, taking
    // no more money.
    bool EndWaits() const;
    void DeleteJournal();
    // Writes the journal anew from the receipt in memory: a recovered receipt lost
    // a payment its journal holds (a voucher whose hold went while the till was stopped).
    bool WriteAnew() { return RewriteJournal(); }
    // The add-on texts of the committed lines, kept beside the journal (its line
    // record has no room for them) and rewritten whenever one changes.
    void WriteJournalAddOns();
    QString AddOnsJournalPath() const;

private:
    // The receipt shown as a commit leaves it while the journal writes the commit.
    class CommittedView;
    // Writes the whole journal anew from the receipt in memory, in one renamed
    // file; the cashier is told when it fails (WriteWhole: the error is given back).
    bool RewriteJournal();
    bool WriteWhole(QString &error);
    // A step of type failed with error: a state alone is written over the last
    // state record when the journal holds the receipt; otherwise the journal is
    // behind and the cashier is told the first time.
    bool StepFailed(JournalRecord type, const QString &error);
    // The journal is held by the till of process holder (0: not known).
    QString HeldText(qint64 holder) const;
    bool OverwriteLastState();
    // The lines and payments read back are those the receipt holds committed
    // (or written ahead), in order, with their amounts.
    bool HoldsReceipt(const std::vector<std::unique_ptr<TSaleLine>> &sales, const std::vector<TPayLineRec> &payments) const;
    // Writes the line or payment numbered index ahead of act, as committed.
    bool JournalAhead(JournalRecord type, qint32 index, const std::function<bool()> &act);
    // Writes the line or payment numbered index ahead of its commit, as committed
    // (a payment asked: its answer due); earlier is where an earlier version was
    // written ahead, -1 none. False when the journal could not be written.
    bool WriteAhead(JournalRecord type, qint32 index, bool asked, qint32 &earlier);
    // The record written ahead goes: the journal is put back as it was before it.
    void UndoAhead();
    // The receipt read back around damage: what the damaged commits held is
    // named for the cashier, and a payment a whole later commit counts as paid
    // is put back. Answers the text that tells the cashier.
    QString RecoverAroundDamage(const RetailJournalFormat::ReadBack &read);
    // The cashier's text of a damaged journal: what was lost or could not be
    // read (named, as the journal's note keeps it), then what was read back, and
    // whether the receipt ends on its own.
    QString DamageText(const QString &lost);
    // The payment of a record read through damage that may have been asked, as
    // the pay mode it was made under and its amount tell it, at place; asked
    // (a time it was asked, 1 when the record holds none), its answer due.
    TPayLineRec AskedPaymentOf(const TPayLineRec &record, const TPayModeRec &mode, qint32 place) const;
    // The pay mode of a payment put back whose own cannot be read, as the cashier
    // chooses it; null when the cashier chooses none.
    const TPayModeRec *ChoosePayMode(double amount);
    // Payments read back as asked, their answer never in the journal: each is
    // settled (the card terminal, else the cashier, answers whether it was
    // taken); a payment taken joins the receipt, one not taken is dropped.
    void SettleAskedPayments(std::vector<TPayLineRec> asked);
    // The state a committed sale line or payment leads to: a receipt's first line
    // opens its sales, a payment taken ends its subtotal (one asked does not).
    RetailState StateAfterCommit(JournalRecord type, bool asked = false) const;
    // Puts the operator's password key and salt back into the receipt's state record after recovery.
    bool ReloadOperatorSecrets();
    // A journal write failed: the cashier is told the first time.
    void JournalWriteFailed(const QString &error);

    TRetailJournalServices &m_engine;
    TRetailReceipt &m_receipt;
    TRetailFiscal &m_fiscal;
    TRetailPayments &m_payments;
    QString m_path;
    // The journal's own state: behind the receipt or not, the record written
    // ahead of its device request, the add-ons beside it.
    TRetailJournalState m_state;
    RetailJournalLock m_lock;
    QString m_refusal;
    // While the receipt is read back nothing is written to the journal: a question
    // to the cashier meanwhile pushes and pops a dialog's state, which would write
    // that state into a file not yet resolved.
    bool m_reading = false;
};
