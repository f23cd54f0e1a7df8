#pragma once

#include "RetailCodes.h"
#include "TRetailConductorServices.h"

#include <QString>
#include <QtGlobal>

class TRetailFiscal;
class TRetailJournal;
class TRetailLoyalty;
class TRetailPayments;
class TRetailReceipt;
class TRetailSession;
struct TRetailStationSettings;

// What the closing needs of the engine besides what every part that runs the
// cashier's commands needs and the settings, receipt, fiscal requests, journal,
// session, payments and loyalty it is built with: the change shown, the lines of a receipt
// sent at its closing, the gift list printed, a recovered receipt's journaled end
// finished, and whether the store holds the receipt read back. The engine
// implements it.
class TRetailClosingServices : public TRetailConductorServices
{
public:
    // The change due shown to the cashier and the customer.
    virtual void ShowChange() = 0;
    // The committed lines of a receipt sent at its closing go to the device; false
    // when the device does not take them (the receipt stays as it is).
    virtual bool SendBatchedLines() = 0;
    // The gift list printed after the receipt; true when a slip was printed.
    virtual bool PrintGiftList() = 0;
    // A recovered receipt whose end the journal holds ended: at most the device's
    // closing sent, then stored; false when the device does not close it.
    virtual bool FinishJournaledEnd(bool deviceOpen) = 0;
    // Whether the store holds the receipt read back from the journal.
    virtual bool RecoveredReceiptStored() = 0;

protected:
    ~TRetailClosingServices() = default;
};

// The closing road of the receipt: its completion when paid (ENTER, the payment
// that covers it) or in cash (CLOSERECEIPT), its void, the store's two requests
// (57 opens the receipt's row, 58 finishes it), the retry of a receipt the device
// closed and the database refused (state 8: it waits with its journal and is
// stored again at the cashier's next command key or the next start), and the
// store of a till movement; with the number, date and document kind the receipt
// is stored with, as the device or the series give them, a packing receipt's
// lines folded for the store, and the drawer's count a closing of the till is
// stored with. The device's request layer and the receipt store
// reach the receipt only through these. It reaches the engine only through its
// face and the parts it is built with; the engine holds it as Closing.
class TRetailClosing
{
public:
    TRetailClosing(TRetailClosingServices &engine, const TRetailStationSettings &settings, TRetailReceipt &receipt,
                   TRetailFiscal &fiscal, TRetailJournal &journal, TRetailSession &session, TRetailPayments &payments,
                   TRetailLoyalty &loyalty)
        : m_engine(engine)
        , m_settings(settings)
        , m_receipt(receipt)
        , m_fiscal(fiscal)
        , m_journal(journal)
        , m_session(session)
        , m_payments(payments)
        , m_loyalty(loyalty)
    {
    }
    TRetailClosing(const TRetailClosing &) = delete;
    TRetailClosing &operator=(const TRetailClosing &) = delete;

    // The receipt ended paid in full (state 5 to 10 through 8 and 9); true when it
    // stands in state 10, the change shown.
    bool CompleteReceipt();
    // The receipt ended in cash whatever was paid (CLOSERECEIPT); true in state 10.
    bool CloseReceipt();
    // The receipt voided: its end journaled, stored as voided, the device's receipt voided.
    void VoidReceipt();
    // A receipt the device closed (state 8) stored, then ended (state 9 to 10): the
    // journal deleted, the order conversions dropped after a payment's completion.
    // A store the database refuses leaves it in state 8.
    void FinishCompletion(bool byPayment);
    // The database refused the receipt the device closed: it waits in state 8 and
    // every command key tries the store again.
    bool StoreRefused() const { return m_storeRefused; }
    // A till movement (TakeCashMovement) stored; empty when stored, else why not in words.
    QString StoreCashMovement();
    // A new receipt: none of its rows stored yet, no slip printed.
    void StartReceipt();

    // The receipt's number and date, as the device or the series give them (an
    // empty number: the series numbers none).
    void NumberReceipt(const QString &number);
    void DateReceipt(double day);
    // The document kind of the receipt's series, as the store reads it.
    void TakeDocumentKind(qint32 kind);
    // A packing receipt stored without a device: each void, refund and discount
    // merges into the sale it corrects.
    void MergeLineCorrections();
    // A till closing of what the drawer should hold (TRetailReceipt::CountsDrawer):
    // the amount the store read under the shift's lock, its amount due, paid and
    // its payment's amounts.
    void TakeDrawerCount(double amount);

private:
    TRetailClosingServices &m_engine;
    const TRetailStationSettings &m_settings;
    TRetailReceipt &m_receipt;
    TRetailFiscal &m_fiscal;
    TRetailJournal &m_journal;
    TRetailSession &m_session;
    TRetailPayments &m_payments;
    TRetailLoyalty &m_loyalty;

    // The receipt's end goes to the journal before the store or the device hear
    // of it (what the store's check of a recovered receipt relies on): the end
    // kind is written, or put back and the cashier told why the receipt waits.
    bool JournalReceiptEnd(ReceiptEndKind kind);
    // The journal takes a commit now; else the cashier is told that the receipt
    // waits, and nothing is sent to the device.
    bool JournalTakesTheEnd();
    // Request 57: the receipt's row opened; told to the cashier when must and refused.
    bool StoreReceipt(bool must);
    // Request 58: the window's answer (1 stored, 0 stored and removed again since
    // its print failed, below 0 not stored).
    qint32 FinishStore(bool must);
    // The receipt the device has closed (state 8) stored; false when the database
    // refused it: it stays in state 8 with its journal and is stored again at the
    // cashier's next key, or at the next start.
    bool StoreClosedReceipt();
    // The store's refusal for the cashier: the engine's words, the window's reason.
    QString StoreRefusalText(const QString &text);

    // The receipt's row is open in the store (request 57 answered).
    bool m_saved = false;
    // The database refused the receipt the device closed: it waits in state 8.
    bool m_storeRefused = false;
    // The gift list or the subtotal promotions printed a slip for this receipt,
    // so the paper is cut when the receipt ends.
    bool m_slipPrinted = false;
};
