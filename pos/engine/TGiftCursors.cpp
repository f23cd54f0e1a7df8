/*
 * Keeps cursors into the sale lines so repeated calls skip those already passed; a list shorter
 * than a cursor resets everything.
 */
#include "TGiftCursors.h"

void TGiftCursors::Reset()
{
    m_scanFrom = 0;
    m_groups.clear();
    m_giftLines.clear();
    m_linesSeen = 0;
}

std::size_t TGiftCursors::ScanFrom(std::size_t lineCount)
{
    if (m_scanFrom > lineCount)
        Reset();
    return m_scanFrom;
}

const std::vector<std::size_t> &TGiftCursors::GiftLines(const Lines &lines)
{
    if (m_linesSeen > lines.size())
        Reset();
    // Stops at the first uncommitted line, so the next call looks at it again.
    while (m_linesSeen < lines.size() && lines[m_linesSeen].rec.Committed) {
        if (lines[m_linesSeen].rec.IsGiftLine)
            m_giftLines.push_back(m_linesSeen);
        ++m_linesSeen;
    }
    return m_giftLines;
}
