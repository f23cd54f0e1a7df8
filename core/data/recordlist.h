#pragma once

// The records of an open dataset, in row order, held whole or in pages.

#include "packedrecord.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What a cached change remembers of its record.
struct TRecordChange
{
    quint64 seq = 0;                        // order of the first change since the last commit
    std::optional<TRecordValues> committed; // the record at the last CommitUpdates; none for a new record
    std::optional<TRecordValues> sent;      // the record as the transaction holds it (valid when isSent)
    bool isSent = false;
    bool dirty = true;                      // changed since it was last sent

    const std::optional<TRecordValues> &base() const { return isSent ? sent : committed; }
};

// A record read from the database stays packed (one block, a fraction of the size
// of a value list) until something asks for its values to change them; reading a
// value leaves it packed.
struct TRecord
{
    TRecordValues values; // empty while the record is packed
    TPackedRecord packed;
    TBookmark id = 0;
    bool calcValid = false;
    std::unique_ptr<TRecordChange> change;

    bool IsPacked() const { return !packed.IsEmpty(); }
    // The value of a slot; null past the last one.
    QVariant Value(int slot) const
    {
        if (IsPacked())
            return packed.Value(slot);
        return slot >= 0 && slot < static_cast<int>(values.size()) ? values[static_cast<size_t>(slot)] : QVariant();
    }
    // The values to change (or to point a reader at): a packed record is unpacked for good.
    TRecordValues &Values()
    {
        if (IsPacked()) {
            values = packed.Unpack();
            packed = {};
        }
        return values;
    }
    // A copy of the values; a packed record stays packed.
    TRecordValues Copy() const { return IsPacked() ? packed.Unpack() : values; }
};

// The records of an open dataset by row (0-based). They are held whole unless the
// dataset can read any run of its rows back in the same order with the same values
// (a list reading one snapshot of the database by an order that ends with a unique
// key). Such a list holds them in pages: while more pages are held than it allows,
// the page used longest ago gives up its records and keeps their count, the
// bookmark of the first and the first's order key; asked for a row of it again, the
// list reads the page back through its reader, the records taking the same
// bookmarks. A page whose records were changed, inserted or deleted is pinned and
// never given up, nor one whose bookmarks do not follow on (a record inserted
// elsewhere while it was read).
//
// References to records stay valid while nothing else of the list is read: a caller
// that holds one across other work pins its page first.
class TRecordList final
{
public:
    // Reads back count records in the list's order from the one whose order key is
    // firstKey; the values of every slot of each.
    using TPageReader = std::function<std::vector<TRecord>(const TRecordValues &firstKey, int count)>;

    TRecordList();

    // Holds the records in pages of pageRows, at most heldPages of them unpinned at a
    // time; keySlots are the slots of the order key. Set on an empty list; pageRows 0
    // holds them whole.
    void SetPaging(int pageRows, int heldPages, std::vector<int> keySlots, TPageReader reader);
    bool Paged() const { return m_pageRows > 0; }

    size_t size() const { return static_cast<size_t>(m_total); }
    bool empty() const { return m_total == 0; }
    // Drops every record; the paging stays as set.
    void clear();

    // The record of a row, read back when its page was given up.
    TRecord &operator[](size_t row);
    // Reading a page back changes what is held, not the records.
    const TRecord &operator[](size_t row) const { return const_cast<TRecordList &>(*this)[row]; }
    void push_back(TRecord &&record);
    // Puts a record at a row (size() appends) and pins its page.
    void insert(int row, TRecord &&record);
    // Takes the record of a row out of the list; its page stays pinned.
    TRecord take(int row);
    // Keeps the page of a row held for as long as the list is open.
    void Pin(int row);

    // The row of a bookmark; -1 when no record of the list has it.
    int FindId(TBookmark id);
    // The records held now (all of them unless the list is paged).
    int HeldCount() const;
    // Calls visit(row, record) for every record held, in row order.
    void ForEachHeld(const std::function<void(int row, TRecord &record)> &visit);
    // The records of a list held whole, in a vector to reorder them.
    std::vector<TRecord> &Whole();

private:
    struct Page
    {
        std::vector<TRecord> records;
        int count = 0;
        TBookmark firstId = 0;
        TRecordValues firstKey;
        bool held = true;
        bool pinned = false;
        quint64 used = 0;
    };

    size_t PageOf(int row);
    void Starts();
    Page &Held(size_t index);
    void Trim(size_t keep);
    void PinPage(size_t index);
    void GiveUp(Page &page);

    int m_pageRows = 0;
    int m_heldPages = 0;
    std::vector<int> m_keySlots;
    TPageReader m_reader;
    std::vector<Page> m_pages;
    // The pages held and not pinned.
    std::vector<size_t> m_unpinned;
    // The first row of each page, rebuilt when a page's count changed.
    std::vector<int> m_starts;
    bool m_startsValid = true;
    int m_total = 0;
    quint64 m_clock = 0;
};
