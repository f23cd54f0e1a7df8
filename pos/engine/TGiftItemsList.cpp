/*
 * Looks up gift items by code through a hash of index ranges, rebuilt at a look-up when the list
 * has changed, and by feature id through a plain scan.
 */
#include "TGiftItemsList.h"

TGiftItemsList::TGiftItemsList()
    : TBinList(sizeof(TGiftItemRec), 500)
{
}

bool TGiftItemsList::FindCodeRange(const QString &code, qint32 &first, qint32 &last) const
{
    // m_generation starts at 1 and m_indexed at 0, so the first look-up builds the hash.
    if (m_indexed != m_generation || m_indexedCount != Count()) {
        // Each code's first entry and the entries of the same code right after it.
        m_ranges.clear();
        for (qint32 i = 0; i < Count(); ++i) {
            const QString text = Item(i)->Code.text();
            if (m_ranges.contains(text))
                continue;
            // Codes A, A, B give A the range 0 to 1 and B 2 to 2.
            qint32 end = i;
            while (end + 1 < Count() && Item(end + 1)->Code.text() == text)
                ++end;
            m_ranges.insert(text, {i, end});
        }
        m_indexed = m_generation;
        m_indexedCount = Count();
    }
    const auto found = m_ranges.constFind(code);
    if (found == m_ranges.cend())
        return false;
    first = found->first;
    last = found->second;
    return true;
}

bool TGiftItemsList::FindFeature(qint32 featureId, qint32 &first, qint32 &last) const
{
    for (qint32 i = 0; i < Count(); ++i) {
        const qint32 id = Item(i)->FeatureId;
        // A negative id marks an entry without a feature, so asking for -1 finds nothing.
        if (id >= 0 && id == featureId) {
            first = i;
            last = i + 1;
            return true;
        }
    }
    return false;
}
