/*
 * Builds the waiter handhelds' files as byte arrays of fixed-length records read from the
 * database. BuildWaiterDataFile picks the builder by kind; each builder empties its outputs,
 * appends a record per accepted row and counts records, so that the index can point into the data
 * by record number. KeyFields decides which touch keys become items, and FixedText keeps text
 * fields at their exact width. A file depends on its query's order, since an index entry describes
 * one unbroken run of records.
 */
#include "WaiterDataFiles.h"

#include "ConnectionPacket.h"

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/text/codepages.h>

#include <QString>

#include <map>
#include <optional>

namespace {

// The first width characters of text in code page 1253, left-aligned and space-filled.
QByteArray FixedText(const QString &text, int width)
{
    // Cut by characters and again by bytes, as the conversion need not give one byte per
    // character. The second cut keeps the padding count from going negative: "Tea" at width 5 gets
    // two spaces.
    QByteArray bytes = ConvertCodePage(text.left(width), CodePageWindowsGreek).left(width);
    bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

// Fields that do not apply stay 0 or empty: a menu key fills just menu, an item key everything
// else.
struct ItemKey
{
    qint32 priceId = 0;
    QString barcode;
    qint32 price = 0;
    qint32 menu = 0;
    qint32 addonGroup = 0;
};

// The record fields a key's PTK_DATA gives: an item key whose barcode is found or a
// menu key; nothing for any other key.
std::optional<ItemKey> KeyFields(fb::Transaction &transaction, const QString &keyData)
{
    // The text before the marker is the value, so "12345[PLU]" gives barcode 12345. What follows
    // the marker is ignored, and [PLU] wins if both markers occur.
    const qsizetype plu = keyData.indexOf(QLatin1String("[PLU]"));
    if (plu >= 0) {
        ItemKey key;
        key.barcode = keyData.left(plu).trimmed();
        // The price comes as an exact count of ten-thousandths, never through a double.
        auto query = fb::SelectRows(transaction,
            QStringLiteral("SELECT CAST(IP.IP_PRICE * 10000 AS BIGINT), IP.IP_ID, IT.IF13_ID "
                           "FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                           "WHERE IT_BARCODE = :IT_BARCODE "),
            { { QStringLiteral("IT_BARCODE"), key.barcode } });
        if (!query->next())
            return std::nullopt;
        // A price of 2.50 arrives as 25000 and becomes 250.
        key.price = WaiterPrice(query->asInt64(0));
        key.priceId = static_cast<qint32>(query->asInt64(1));
        key.addonGroup = static_cast<qint32>(query->asInt64(2));
        query->close();
        return key;
    }
    const qsizetype menu = keyData.indexOf(QLatin1String("[MENU]"));
    if (menu >= 0) {
        ItemKey key;
        // Text that is no number gives menu 0; the key still gets its record.
        key.menu = keyData.left(menu).trimmed().toInt();
        return key;
    }
    return std::nullopt;
}

} // namespace

// Swaps the lowest and the third byte and leaves the other two: 0x00112233 becomes 0x00332211.
// Applying it twice gives the original colour back.
qint32 WaiterColor(qint32 storedColor)
{
    const quint32 color = static_cast<quint32>(storedColor);
    return static_cast<qint32>((color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu));
}

qint32 WaiterPrice(qint64 tenThousandths)
{
    // Integer division drops the remainder towards zero, so half of 100 is added to the magnitude
    // and the sign put back afterwards: 12349 gives 123, 12350 gives 124 and -12350 gives -124.
    const qint64 hundredths = (tenThousandths < 0 ? -tenThousandths + 50 : tenThousandths + 50) / 100;
    return static_cast<qint32>(tenThousandths < 0 ? -hundredths : hundredths);
}

void BuildWaiterItemsFile(fb::Transaction &transaction, int group, QByteArray &data, QByteArray &index)
{
    data.clear();
    index.clear();
    // Level -> first record and count, in ascending level order.
    std::map<int, std::pair<qint32, qint32>> levels;
    // Counts records written, not keys read, so skipped keys leave no gaps in the numbering.
    qint32 records = 0;
    try {
        auto keys = fb::SelectRows(transaction,
            QStringLiteral("SELECT PTK_LEVEL, PK_ID, PTK_DESC, PTK_DATA, PTK_COLOR, PTK_FONTCOLOR "
                           "FROM POSTOUCHKEY WHERE PS_ID = :PS_ID ORDER BY PTK_LEVEL, PK_ID"),
            { { QStringLiteral("PS_ID"), group } });
        while (keys->next()) {
            const int level = static_cast<int>(keys->asInt64(0));
            if (level < 0)
                continue;
            const std::optional<ItemKey> key = KeyFields(transaction, keys->asString(3));
            if (!key)
                continue;
            // Built apart and appended when complete, so a database error while reading a field
            // cannot leave half a record in data. The fields add up to 63 bytes: 4 + 5 + 30 and
            // six integers.
            QByteArray record;
            AppendLe32(record, key->priceId);
            record.append(FixedText(key->barcode, 5));
            record.append(FixedText(keys->asString(2), 30));
            AppendLe32(record, key->price);
            AppendLe32(record, key->menu);
            AppendLe32(record, key->addonGroup);
            AppendLe32(record, static_cast<qint32>(keys->asInt64(1)) - 200);
            AppendLe32(record, WaiterColor(static_cast<qint32>(keys->asInt64(4))));
            AppendLe32(record, WaiterColor(static_cast<qint32>(keys->asInt64(5))));
            data.append(record);
            // The first record number is stored only when the level is new; later keys just raise
            // the count. Three keys on level 0 and two on level 1 give the pairs 0, 3 and 3, 2.
            auto [entry, added] = levels.try_emplace(level, records, 0);
            ++entry->second.second;
            ++records;
        }
    } catch (const fb::DatabaseError &) {
    }
    // The pairs carry no level number; they stand in ascending level order.
    for (const auto &[level, entry] : levels) {
        AppendLe32(index, entry.first);
        AppendLe32(index, entry.second);
    }
}

void BuildWaiterAddonsFile(fb::Transaction &transaction, QByteArray &data, QByteArray &index)
{
    data.clear();
    index.clear();
    qint32 records = 0;
    std::optional<qint32> group;
    qint32 groupFirst = 0;
    // Writes the entry of the group just finished; before the first row there is none and it does
    // nothing.
    const auto closeGroup = [&] {
        if (!group)
            return;
        AppendLe32(index, *group);
        AppendLe32(index, groupFirst);
        AppendLe32(index, records - groupFirst);
    };
    try {
        // The group's code plus 30000 is the table number of its add-ons: code 5 takes the rows
        // with IF_TBNO 30005. Ordering by the group's IF_ID keeps its add-ons together.
        auto addons = fb::SelectRows(transaction,
            QStringLiteral("SELECT F2.IF_ID IFID,F2.IF_DESC IFDESC,F1.IF_ID CID FROM ITEMFEATURE F1 "
                           "JOIN ITEMFEATURE F2 ON CAST(F1.IF_CODE AS INTEGER)+30000 =F2.IF_TBNO "
                           "WHERE F1.IF_TBNO = 13 ORDER BY F1.IF_ID,F2.IF_CODE"));
        while (addons->next()) {
            const qint32 owner = static_cast<qint32>(addons->asInt64(2));
            // An empty optional differs from any value, so the first row opens a group too. Owners
            // 7, 7, 9 give the entries 7, 0, 2 and 9, 2, 1.
            if (group != owner) {
                closeGroup();
                group = owner;
                groupFirst = records;
            }
            AppendLe32(data, static_cast<qint32>(addons->asInt64(0)));
            data.append(FixedText(addons->asString(1), 30));
            ++records;
        }
    } catch (const fb::DatabaseError &) {
    }
    // No further row closes the last group, so it is done here, also after a database error.
    closeGroup();
}

void BuildWaiterUsersFile(fb::Transaction &transaction, QByteArray &data)
{
    data.clear();
    try {
        auto users = fb::SelectRows(
            transaction, QStringLiteral("SELECT USER_NAME, USER_ID FROM USERS ORDER BY USER_ID"));
        while (users->next()) {
            data.append(FixedText(users->asString(0), 20));
            data.append(QByteArray(10, ' '));
            // Id 42 becomes three spaces and "42"; with 20 and 10 bytes before it the record has
            // 35.
            data.append(QByteArray::number(users->asInt64(1)).rightJustified(5, ' ', true));
        }
    } catch (const fb::DatabaseError &) {
    }
}

void BuildWaiterDataFile(
    fb::Transaction &transaction, int group, int kind, QByteArray &data, QByteArray &index)
{
    data.clear();
    // The users' builder does not touch the index, so a caller's old content has to go here.
    index.clear();
    switch (kind) {
    case 1:
        BuildWaiterItemsFile(transaction, group, data, index);
        break;
    case 2:
        BuildWaiterAddonsFile(transaction, data, index);
        break;
    case 3:
        BuildWaiterUsersFile(transaction, data);
        break;
    default:
        break;
    }
}
