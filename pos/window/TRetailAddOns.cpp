/*
 * Turns the add-on rows of the database into the two lists of a sale line, and those lists to and
 * from the line's byte text. AddOnListsOfLine copies the matching rows, so marking or toggling a
 * list never changes the loaded records, which can serve the next line. The sign of a number
 * selects the list throughout: positive for extras, otherwise removals. The last two functions
 * hold the key arithmetic of the screen.
 */
#include "TRetailAddOns.h"

#include <core/db/fbquery.h>

#include <QtEndian>

#include <cstdlib>

std::vector<TAddOnRecord> LoadAddOnRecords(fb::Transaction &transaction)
{
    // This order carries through to the lists, and so to the order of the keys and of the values
    // in the line's text.
    fb::Query query(&transaction, QStringLiteral("SELECT IF_ID, IF_TBNO, IF_CODE, IF_DESC FROM ITEMFEATURE "
                                                 "WHERE IF_TBNO = 13 OR IF_TBNO > 30000 ORDER BY IF_TBNO, IF_CODE, IF_ID"));
    query.execute();
    std::vector<TAddOnRecord> records;
    while (query.next()) {
        TAddOnRecord record;
        record.Id = qint32(query.asInt64(0));
        record.TableNo = qint32(query.asInt64(1));
        record.Code = query.asString(2).trimmed().left(9);
        record.Description = query.isNull(3) ? QString() : query.asString(3).trimmed().left(49);
        records.push_back(std::move(record));
    }
    return records;
}

qint32 AddOnGroupOfBarcode(fb::Transaction &transaction, const QString &barcode)
{
    const QVariant group = fb::SelectValue(transaction,
                                           QStringLiteral("SELECT IT.IF13_ID FROM ITEM IT LEFT OUTER JOIN ITEMPRICE IP "
                                                          "ON IP.IT_ID = IT.IT_ID WHERE IP.IT_BARCODE = :BARCODE"),
                                           {{QStringLiteral("BARCODE"), barcode}});
    // An unknown barcode and an item whose group is null both give 0.
    return group.isValid() && !group.isNull() ? group.toInt() : 0;
}

std::vector<qint32> DecodeAddOns(const QByteArray &text)
{
    std::vector<qint32> values;
    // Ten bytes give two values; the last two bytes are left out.
    for (qsizetype at = 0; at + 4 <= text.size(); at += 4)
        values.push_back(qFromLittleEndian<qint32>(text.constData() + at));
    return values;
}

QByteArray EncodeAddOnValues(const std::vector<qint32> &values)
{
    // Sized in full first, because the loop writes in place. The value 5 becomes the bytes 05 00
    // 00 00 and -5 becomes FB FF FF FF, whatever the byte order of the machine.
    QByteArray text(qsizetype(values.size()) * 4, '\0');
    for (std::size_t i = 0; i < values.size(); ++i)
        qToLittleEndian<qint32>(values[i], text.data() + i * 4);
    return text;
}

QByteArray TAddOnLists::Text() const
{
    // Values come out in list order, extras first, not in the order they were chosen. Values that
    // Mark did not find in the lists are therefore absent from the new text.
    std::vector<qint32> values;
    for (const TAddOnRecord &extra : Extras) {
        if (extra.Chosen)
            values.push_back(extra.Id);
    }
    for (const TAddOnRecord &removal : Removals) {
        if (removal.Chosen)
            values.push_back(-removal.Id);
    }
    return EncodeAddOnValues(values);
}

namespace {

TAddOnRecord *FindInList(std::vector<TAddOnRecord> &list, qint32 id)
{
    for (TAddOnRecord &entry : list) {
        if (entry.Id == id)
            return &entry;
    }
    return nullptr;
}

} // namespace

void TAddOnLists::Mark(const QByteArray &text)
{
    for (const qint32 value : DecodeAddOns(text)) {
        TAddOnRecord *entry = value > 0 ? FindInList(Extras, value) : FindInList(Removals, std::abs(value));
        if (entry)
            entry->Chosen = true;
    }
}

const TAddOnRecord *TAddOnLists::Entry(qint32 tag) const
{
    // The cast lets both lookups share one search; FindEntry itself changes nothing.
    return const_cast<TAddOnLists *>(this)->FindEntry(tag);
}

TAddOnRecord *TAddOnLists::FindEntry(qint32 tag)
{
    return tag > 0 ? FindInList(Extras, tag) : FindInList(Removals, std::abs(tag));
}

bool TAddOnLists::Toggle(qint32 tag)
{
    TAddOnRecord *entry = FindEntry(tag);
    if (!entry)
        return false;
    entry->Chosen = !entry->Chosen;
    return entry->Chosen;
}

TAddOnLists AddOnListsOfLine(const std::vector<TAddOnRecord> &records, qint32 group, qint32 kind,
                             const QByteArray &text)
{
    // The group row gives the code of its add-ons and the name of the screen.
    auto groupRow = [&records](qint32 id) -> const TAddOnRecord * {
        for (const TAddOnRecord &record : records) {
            if (record.Id == id)
                return &record;
        }
        return nullptr;
    };
    // Built is set even when the group row is missing or its code is not a number; the lists are
    // then empty. A row that exists but has no numeric code still gives its name.
    auto build = [&](qint32 id) {
        TAddOnLists lists;
        lists.Built = true;
        const TAddOnRecord *row = groupRow(id);
        if (!row)
            return lists;
        lists.GroupName = row->Description;
        bool number = false;
        const qint32 code = row->Code.toInt(&number);
        if (!number)
            return lists;
        for (const TAddOnRecord &record : records) {
            // Group code 7 takes the rows of table 30007.
            if (record.TableNo == code + 30000) {
                lists.Extras.push_back(record);
                lists.Extras.back().Chosen = false;
            }
        }
        // Copied once the marks are cleared, so an add-on starts unchosen in both lists and can be
        // marked in each independently.
        lists.Removals = lists.Extras;
        return lists;
    };
    const bool noGroup = kind == 1 || kind == 3;
    // Without text a void or return line has nothing to mark, so it is built for group 0 instead
    // of its own group.
    if (text.isEmpty())
        return build(noGroup ? 0 : group);
    // With text the real group is needed even for a void or return, as Mark can only set entries
    // that are in the lists; just the name is dropped afterwards.
    TAddOnLists lists = build(group);
    lists.Mark(text);
    if (noGroup)
        lists.GroupName.clear();
    return lists;
}

QRect AddOnKeyRect(int n, int offset, int w, int h)
{
    // Key 6 with w 96, h 48 and offset 0 is column 1, row 1: left 100, top 86, 95 by 47 pixels.
    // The pixel taken off each side leaves a gap between neighbours.
    const int column = (n - 1) % 4;
    const int row = (n - 1) / 4;
    return {column * w + 4, row * h + offset + 38, w - 1, h - 1};
}

int AddOnSecondSectionStart(int n)
{
    // The result is the count to continue from: 5 gives 8, so the next key is number 9 in column
    // 0. A full row stays as it is (8 gives 8), and 0 gives 0.
    return (n + 3) / 4 * 4;
}
