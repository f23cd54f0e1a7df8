#pragma once

#include "RetailJournalFormat.h"
#include "RetailRecords.h"

#include <QByteArray>
#include <QString>

// What the engine knows of its recovery journal beyond the receipt the journal
// holds: whether the file lags behind the receipt in memory (a write failed, or
// it was read in the older layout) and the cashier's text of the failure, the
// record written ahead of its device request, and what the add-ons file beside
// the journal holds. The engine's journal steps read and set it; nothing else does.
class TRetailJournalState
{
public:
    // The file lacks what the receipt in memory holds until it is written again whole.
    bool Behind() const { return m_behind; }
    // The cashier's text of the last failure; empty once the journal is written.
    const QString &Error() const { return m_error; }
    // A write failed with text: the journal is behind. True the first time, when
    // the cashier is to be told; later failures keep quiet until it is written.
    bool Failed(const QString &text);
    // The file holds something other than the receipt (read in the older layout,
    // or cut back to what was recovered and that failed): written whole next.
    void MarkBehind() { m_behind = true; }
    // Written whole: it holds the receipt in memory again.
    void Written();
    // No journal: nothing is behind, nothing is written ahead or beside it.
    void Clear();

    // The record of the line or payment numbered index of the type, written to
    // the journal ahead of its device request or of the money it takes, at
    // position; existed, size and counts say what the journal was before it, so
    // that it can be put back (size -1: written whole since, it is written
    // again). asked: a payment whose card terminal or cash machine is asked,
    // its answer not yet in the journal.
    void WrittenAhead(JournalRecord type, qint32 index, qint32 position, bool existed, qint64 size, bool asked,
                      TJournalCounts counts)
    {
        m_ahead = {type, index, position, existed, size, asked, counts};
    }
    // The payment written ahead has its answer: it was taken.
    void Answered() { m_ahead.asked = false; }
    bool AheadAsked() const { return m_ahead.index >= 0 && m_ahead.asked; }
    TJournalCounts AheadCountsBefore() const { return m_ahead.countsBefore; }
    // The record written ahead was written again, at position.
    void MovedAhead(qint32 position) { m_ahead.position = position; }
    // The journal was written whole: the size before the record no longer puts it back.
    void RewroteAhead() { m_ahead.sizeBefore = -1; }
    void ForgetAhead() { m_ahead = {}; }
    // Where the record written ahead for the line or payment numbered index of
    // the type is; -1 when none was written.
    qint32 AheadAt(JournalRecord type, qint32 index) const
    {
        return m_ahead.index >= 0 && m_ahead.type == type && m_ahead.index == index ? m_ahead.position : -1;
    }
    // The same, forgotten once taken.
    qint32 TakeAhead(JournalRecord type, qint32 index);
    // The line or payment written ahead, if any: its kind and number.
    bool HasAhead() const { return m_ahead.index >= 0; }
    JournalRecord AheadType() const { return m_ahead.type; }
    qint32 AheadIndex() const { return m_ahead.index; }
    bool AheadExisted() const { return m_ahead.existed; }
    qint64 AheadSizeBefore() const { return m_ahead.sizeBefore; }

    // What the file holds.
    TJournalCounts Counts() const { return m_counts; }
    void SetCounts(TJournalCounts counts) { m_counts = counts; }

    // The last recovery read back the receipt whole (what the journal's state
    // records declare is what was read); cleared by a receipt read around damage
    // until that receipt ends.
    bool ProvenWhole() const { return m_provenWhole; }
    void SetProvenWhole(bool whole) { m_provenWhole = whole; }

    // What the last recovery could not read, as the cashier was told it: kept in
    // the journal (its note) while the receipt read back around the damage
    // waits for the cashier, so that every start knows it and says it again;
    // empty when nothing was lost.
    const QString &Note() const { return m_note; }
    void SetNote(const QString &note) { m_note = note; }

    // What the add-ons file beside the journal holds.
    const QByteArray &AddOns() const { return m_addOns; }
    void SetAddOns(const QByteArray &bytes) { m_addOns = bytes; }

private:
    struct Ahead
    {
        JournalRecord type = JournalRecord::Status;
        qint32 index = -1;
        qint32 position = -1;
        bool existed = false;
        qint64 sizeBefore = -1;
        bool asked = false;
        TJournalCounts countsBefore;
    };
    bool m_behind = false;
    QString m_error;
    Ahead m_ahead;
    TJournalCounts m_counts;
    bool m_provenWhole = true;
    QString m_note;
    QByteArray m_addOns;
};
