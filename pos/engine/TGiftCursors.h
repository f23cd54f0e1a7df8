#pragma once

#include "TRetailReceipt.h"

#include <QtGlobal>

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Where the mix-and-match evaluation of the receipt stands. Every scan starts at
// a cursor before which nothing can change any more, so a sale costs the same at
// the thousandth line as at the tenth: the scan of the lines' links; per rule and
// group the quantity available so far with the lines it counts, and the lines
// whose link of that pair is used up; and the gift lines the rules' links attach
// to. Consuming lowers the available quantity by what it takes; anything else
// that changes the lines' quantities or links (a void) starts them over (Reset).
class TGiftCursors
{
public:
    using Lines = TSaleLinesView;

    // Per rule and group: the lines before consumeFrom have nothing of the pair
    // left; the lines before counted are counted in available.
    struct GroupScan
    {
        std::size_t consumeFrom = 0;
        std::size_t counted = 0;
        double available = 0.0;
    };

    void Reset();
    // The first line the scan of the links visits; all over again when the
    // receipt holds fewer lines than the cursor has passed.
    std::size_t ScanFrom(std::size_t lineCount);
    // The lines before index need no visit again.
    void SetScanFrom(std::size_t index) { m_scanFrom = index; }
    GroupScan &Group(qint32 ruleId, qint32 groupId) { return m_groups[{ruleId, groupId}]; }
    // The gift lines among the receipt's leading committed lines, in order; the
    // lines read once are not read again.
    const std::vector<std::size_t> &GiftLines(const Lines &lines);

private:
    std::size_t m_scanFrom = 0;
    std::map<std::pair<qint32, qint32>, GroupScan> m_groups;
    std::vector<std::size_t> m_giftLines;
    std::size_t m_linesSeen = 0;
};
