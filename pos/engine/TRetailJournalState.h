#pragma once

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

    // The record written to the journal ahead of its device request, at position.
    void WrittenAhead(JournalRecord type, qint32 index, qint32 position) { m_ahead = {type, index, position}; }
    void ForgetAhead() { m_ahead = {}; }
    // Where the record written ahead for the line or payment numbered index of
    // the type is, forgotten once taken; -1 when none was written.
    qint32 TakeAhead(JournalRecord type, qint32 index);

    // What the add-ons file beside the journal holds.
    const QByteArray &AddOns() const { return m_addOns; }
    void SetAddOns(const QByteArray &bytes) { m_addOns = bytes; }

private:
    struct Ahead
    {
        JournalRecord type = JournalRecord::Status;
        qint32 index = -1;
        qint32 position = -1;
    };
    bool m_behind = false;
    QString m_error;
    Ahead m_ahead;
    QByteArray m_addOns;
};
