#include "TRetailJournalState.h"

#include <utility>

bool TRetailJournalState::Failed(const QString &text)
{
    m_behind = true;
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
}

qint32 TRetailJournalState::TakeAhead(JournalRecord type, qint32 index)
{
    const Ahead ahead = std::exchange(m_ahead, Ahead());
    return ahead.type == type && ahead.index == index ? ahead.position : -1;
}
