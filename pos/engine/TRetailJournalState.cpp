/*
 * Updates in-memory marks about the journal; no file is touched here.
 */
#include "TRetailJournalState.h"

bool TRetailJournalState::Failed(const QString &text)
{
    m_behind = true;
    // Needs a non-empty text, or the next failure counts as first again.
    const bool first = m_error.isEmpty();
    m_error = text;
    return first;
}

void TRetailJournalState::Written()
{
    m_behind = false;
    m_error.clear();
}

void TRetailJournalState::Clear()
{
    Written();
    m_addOns.clear();
    m_ahead = {};
    m_counts = {};
    m_provenWhole = true;
    m_note.clear();
}

qint32 TRetailJournalState::TakeAhead(JournalRecord type, qint32 index)
{
    const qint32 position = AheadAt(type, index);
    // Dropped even when nothing matched and -1 is returned.
    m_ahead = {};
    return position;
}
