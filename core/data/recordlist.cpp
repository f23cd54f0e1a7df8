/*
 * Keeps records by row, either in one page that holds them all or in many pages, some of which
 * give up their records to save memory. A row access finds its page through PageOf and, when that
 * page is not held, Held calls the reader and then Trim, which may have GiveUp empty another page.
 * Page counts, m_total and m_starts must agree, so a change that moves later pages has to
 * invalidate the starts. SetPaging clears the list and therefore comes before the first record.
 */
#include "recordlist.h"

#include "dataseterror.h"

#include <QCoreApplication>

#include <algorithm>

TRecordList::TRecordList()
{
    // One page starting at row 0 exists from here on, so front() and back() on m_pages need no
    // test.
    m_pages.emplace_back();
    m_starts.push_back(0);
}

void TRecordList::SetPaging(int pageRows, int heldPages, std::vector<int> keySlots, TPageReader reader)
{
    // With m_pageRows at 0, clear() leaves m_unpinned empty; page 0 is entered there once the
    // paging is accepted. Arguments that are refused leave an empty list that holds its records
    // whole.
    m_pageRows = 0;
    m_heldPages = 0;
    m_keySlots.clear();
    m_reader = nullptr;
    clear();
    if (pageRows <= 0 || !reader || keySlots.empty())
        return;
    m_pageRows = pageRows;
    // Trim spares both the page in use and the last page, so a limit below two could not be met.
    m_heldPages = std::max(heldPages, 2);
    m_keySlots = std::move(keySlots);
    m_reader = std::move(reader);
    m_unpinned.push_back(0);
}

void TRecordList::clear()
{
    m_pages.clear();
    m_pages.emplace_back();
    m_unpinned.clear();
    if (m_pageRows > 0)
        m_unpinned.push_back(0);
    m_starts.assign(1, 0);
    m_startsValid = true;
    m_total = 0;
}

void TRecordList::Starts()
{
    if (m_startsValid)
        return;
    m_starts.resize(m_pages.size());
    int start = 0;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_starts[i] = start;
        start += m_pages[i].count;
    }
    m_startsValid = true;
}

size_t TRecordList::PageOf(int row)
{
    Starts();
    // The last page starting at or before the row: a page emptied by deletes shares
    // its start with the next one.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), row);
    // With starts 0, 100, 200, row 150 finds the greater start at index 2, and one less is page 1.
    // With starts 0, 100, 100, row 100 gives page 2 and passes the empty page 1.
    return static_cast<size_t>(after - m_starts.begin()) - 1;
}

TRecordList::Page &TRecordList::Held(size_t index)
{
    Page &page = m_pages[index];
    page.used = ++m_clock;
    if (page.held)
        return page;
    std::vector<TRecord> records = m_reader(page.firstKey, page.count);
    // Throwing here leaves the page not held with its count unchanged, so row positions still hold
    // and a later access asks the reader again.
    if (static_cast<int>(records.size()) != page.count)
        throw DataSetError(QCoreApplication::translate("TDataSet", "The list's records could not be read again: refresh the list"));
    // GiveUp lets go only of pages with consecutive bookmarks, so counting up from firstId
    // restores each one.
    TBookmark id = page.firstId;
    for (TRecord &record : records)
        record.id = id++;
    page.records = std::move(records);
    page.held = true;
    m_unpinned.push_back(index);
    Trim(index);
    return page;
}

void TRecordList::Trim(size_t keep)
{
    while (static_cast<int>(m_unpinned.size()) > m_heldPages) {
        // The page used longest ago, leaving the one just used and the one being filled.
        auto oldest = m_unpinned.end();
        for (auto it = m_unpinned.begin(); it != m_unpinned.end(); ++it) {
            if (*it != keep && *it + 1 != m_pages.size()
                && (oldest == m_unpinned.end() || m_pages[*it].used < m_pages[*oldest].used))
                oldest = it;
        }
        if (oldest == m_unpinned.end())
            return;
        Page &page = m_pages[*oldest];
        // Taken out before GiveUp, which may pin the page instead of emptying it; either way it no
        // longer counts towards the limit.
        m_unpinned.erase(oldest);
        GiveUp(page);
    }
}

void TRecordList::PinPage(size_t index)
{
    Page &page = m_pages[index];
    if (page.pinned)
        return;
    page.pinned = true;
    m_unpinned.erase(std::remove(m_unpinned.begin(), m_unpinned.end(), index), m_unpinned.end());
}

void TRecordList::GiveUp(Page &page)
{
    const TBookmark first = page.records.empty() ? 0 : page.records.front().id;
    for (size_t i = 0; i < page.records.size(); ++i) {
        // Bookmarks 7, 8, 10 fail at the third, where 9 is expected, because a read back would
        // number it 9. A record with a cached change fails too, as the change would be lost with
        // it.
        if (page.records[i].id != first + static_cast<TBookmark>(i) || page.records[i].change) {
            page.pinned = true;
            return;
        }
    }
    if (page.records.empty()) {
        page.pinned = true;
        return;
    }
    page.firstId = first;
    page.firstKey.clear();
    for (const int slot : m_keySlots)
        page.firstKey.push_back(page.records.front().Value(slot));
    page.count = static_cast<int>(page.records.size());
    // Swapping with a temporary frees the memory; clear() would keep the capacity.
    std::vector<TRecord>().swap(page.records);
    page.held = false;
}

TRecord &TRecordList::operator[](size_t row)
{
    if (m_pageRows == 0)
        return m_pages.front().records[row];
    const size_t index = PageOf(static_cast<int>(row));
    Page &page = m_pages[index].held ? m_pages[index] : Held(index);
    page.used = ++m_clock;
    return page.records[row - static_cast<size_t>(m_starts[index])];
}

void TRecordList::push_back(TRecord &&record)
{
    if (m_pageRows > 0) {
        Page &last = m_pages.back();
        if (last.count >= m_pageRows || last.pinned || !last.held) {
            // The starts must be current before one is added. The new page starts at m_total, the
            // row the record is about to get, so they stay valid.
            Starts();
            m_starts.push_back(m_total);
            m_pages.emplace_back();
            m_pages.back().used = ++m_clock;
            m_unpinned.push_back(m_pages.size() - 1);
            Trim(m_pages.size() - 1);
        }
    }
    Page &page = m_pages.back();
    page.records.push_back(std::move(record));
    ++page.count;
    ++m_total;
}

void TRecordList::insert(int row, TRecord &&record)
{
    if (m_pageRows == 0) {
        std::vector<TRecord> &records = m_pages.front().records;
        records.insert(records.begin() + row, std::move(record));
        ++m_pages.front().count;
        ++m_total;
        return;
    }
    const size_t index = row >= m_total ? m_pages.size() - 1 : PageOf(row);
    Page &page = Held(index);
    // Once changed, the page no longer matches what the reader would return for its key and count,
    // so it must not be given up.
    PinPage(index);
    const int at = row - m_starts[index];
    page.records.insert(page.records.begin() + at, std::move(record));
    ++page.count;
    ++m_total;
    m_startsValid = false;
}

TRecord TRecordList::take(int row)
{
    if (m_pageRows == 0) {
        std::vector<TRecord> &records = m_pages.front().records;
        TRecord record = std::move(records[static_cast<size_t>(row)]);
        records.erase(records.begin() + row);
        --m_pages.front().count;
        --m_total;
        return record;
    }
    const size_t index = PageOf(row);
    Page &page = Held(index);
    PinPage(index);
    const int at = row - m_starts[index];
    TRecord record = std::move(page.records[static_cast<size_t>(at)]);
    page.records.erase(page.records.begin() + at);
    --page.count;
    --m_total;
    // Later pages now start one row earlier. A page left empty stays in m_pages with count 0.
    m_startsValid = false;
    return record;
}

void TRecordList::Pin(int row)
{
    if (m_pageRows == 0 || row < 0 || row >= m_total)
        return;
    const size_t index = PageOf(row);
    // Held enters a page it reads back into m_unpinned, so PinPage has to follow to take it out
    // again.
    Held(index);
    PinPage(index);
}

int TRecordList::FindId(TBookmark id)
{
    Starts();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const Page &page = m_pages[i];
        if (!page.held) {
            // A page given up answers from its range without a read: with firstId 201, count 100
            // and start 300, bookmark 250 is row 349.
            if (id >= page.firstId && id < page.firstId + static_cast<TBookmark>(page.count))
                return m_starts[i] + static_cast<int>(id - page.firstId);
            continue;
        }
        const auto it = std::find_if(page.records.begin(), page.records.end(),
                                     [id](const TRecord &r) { return r.id == id; });
        if (it != page.records.end())
            return m_starts[i] + static_cast<int>(it - page.records.begin());
    }
    return -1;
}

int TRecordList::HeldCount() const
{
    int held = 0;
    for (const Page &page : m_pages)
        held += static_cast<int>(page.records.size());
    return held;
}

// Pages given up have no records and are passed over unread. The visit must not read rows back or
// change the list, since that could empty or move the records being walked.
void TRecordList::ForEachHeld(const std::function<void(int row, TRecord &record)> &visit)
{
    Starts();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        std::vector<TRecord> &records = m_pages[i].records;
        for (size_t k = 0; k < records.size(); ++k)
            visit(m_starts[i] + static_cast<int>(k), records[k]);
    }
}

// The caller may reorder the vector but not resize it, because count and m_total are kept apart
// from it.
std::vector<TRecord> &TRecordList::Whole()
{
    if (m_pageRows > 0)
        throw DataSetError(QCoreApplication::translate("TDataSet", "The list holds its records in pages"));
    return m_pages.front().records;
}
