#pragma once

#include "RetailCodes.h"
#include "RetailRecords.h"
#include "TRetailJournalState.h"

#include <QString>

class T_Retail;

// The receipt's recovery journal: the file at Path that holds the receipt in
// memory as a log of commits, the add-ons file beside it, and what the engine
// knows of both. It writes the receipt's commits, puts a sale line or payment
// into the journal ahead of its device request, and reads the receipt back
// after a stop.
class TRetailJournal
{
public:
    explicit TRetailJournal(T_Retail &engine)
        : m_engine(engine)
    {
    }
    TRetailJournal(const TRetailJournal &) = delete;
    TRetailJournal &operator=(const TRetailJournal &) = delete;

    // The journal's file; empty: the receipt is kept in memory only.
    QString Path;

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
    // Where the record written ahead for the line or payment numbered index is,
    // forgotten once taken; -1 when none was written.
    qint32 TakeJournaledPosition(JournalRecord type, qint32 index);
    // Writes the commit of the sale line or payment numbered index at position,
    // with the state record of the state it leads to: a kill before the state
    // changes must not recover a paid receipt at its subtotal, nor a receipt's
    // first line under a free receipt that the next customer's would take over.
    void WriteCommitted(JournalRecord type, qint32 index, qint32 position);
    bool ReadJournal();
    void DeleteJournal();
    // The add-on texts of the committed lines, kept beside the journal (its line
    // record has no room for them) and rewritten whenever one changes.
    void WriteJournalAddOns();
    QString AddOnsJournalPath() const;

private:
    // Writes the whole journal anew from the receipt in memory, in one renamed file.
    bool RewriteJournal();
    // The state a committed sale line or payment leads to: a receipt's first line
    // opens its sales, a payment ends its subtotal.
    RetailState StateAfterCommit(JournalRecord type) const;
    // Puts the operator's password key and salt back into the receipt's state record after recovery.
    bool ReloadOperatorSecrets();
    // A journal write failed: the cashier is told the first time.
    void JournalWriteFailed(const QString &error);

    T_Retail &m_engine;
    // The journal's own state: behind the receipt or not, the record written
    // ahead of its device request, the add-ons beside it.
    TRetailJournalState m_state;
};
