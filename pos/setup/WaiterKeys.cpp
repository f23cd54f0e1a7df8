/*
 * Stores the touch keys of a group in POSTOUCHKEY and moves them to and from files. Filling a menu
 * and loading a file both delete the menu keys first and then insert through StoreKey; since the
 * caller owns the transaction, it can undo the delete and the inserts together. The file functions
 * do not touch the database: they exchange key lists with ReadWaiterKeys and LoadWaiterKeys, which
 * the caller runs before or after them.
 */
#include "WaiterKeys.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/sqlconditions.h>

#include <QFile>
#include <QSaveFile>
#include <QVariant>

namespace {

// An absent number becomes an invalid QVariant, which keeps it distinct from a stored 0.
QVariant Optional(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant Optional(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// The parameter names are those StoreKey sets, so a column added here needs a line there too.
const QString InsertKey = QStringLiteral(
    "INSERT INTO POSTOUCHKEY (PS_ID, PK_ID, PTK_LEVEL, PTK_DESC, PTK_DATA, PTK_COLOR, PTK_FONTCOLOR, PTK_FONTSIZE) "
    "VALUES (:PS_ID, :PK_ID, :PTK_LEVEL, :PTK_DESC, :PTK_DATA, :PTK_COLOR, :PTK_FONTCOLOR, :PTK_FONTSIZE)");

// One query serves a whole run of keys. Every parameter is set on each call, absent values
// included, so nothing is left over from the key before.
void StoreKey(fb::Query &insert, int group, const TWaiterTouchKey &key)
{
    insert.setParam(QStringLiteral("PS_ID"), group);
    insert.setParam(QStringLiteral("PK_ID"), Optional(key.Id));
    insert.setParam(QStringLiteral("PTK_LEVEL"), Optional(key.Level));
    // Texts are cut to 31 and 255 characters, the sizes the form's key data set declares for these
    // columns. An absent text stays absent.
    insert.setParam(QStringLiteral("PTK_DESC"), Optional(key.Desc ? std::optional<QString>(key.Desc->left(31)) : std::nullopt));
    insert.setParam(QStringLiteral("PTK_DATA"), Optional(key.Data ? std::optional<QString>(key.Data->left(255)) : std::nullopt));
    insert.setParam(QStringLiteral("PTK_COLOR"), Optional(key.Color));
    insert.setParam(QStringLiteral("PTK_FONTCOLOR"), Optional(key.FontColor));
    insert.setParam(QStringLiteral("PTK_FONTSIZE"), Optional(key.FontSize));
    insert.execute();
}

} // namespace

// The setup form uses this list for the statement columns, for the data set's fields and for the
// values of a new row, so an entry added here reaches all three. The type of the value matters: a
// QString makes a text field, anything else an integer field. The flags are therefore the texts
// "F" and "T", not booleans.
QList<std::pair<QString, QVariant>> WaiterGroupDefaults()
{
    QList<std::pair<QString, QVariant>> values;
    for (const char *flag : {"PS_ZEROITEMVALUE", "PS_ZEROTOTALCLOSE", "PS_INPUTDESC", "PS_INPUTQUANT", "PS_INPUTPRICE",
                             "PS_TRACE", "PS_TOUCHSCREEN"})
        values.append({QLatin1String(flag), QStringLiteral("F")});
    for (const char *flag : {"PS_AUTODRAWER", "PS_SWEEP1", "PS_SWEEP2"})
        values.append({QLatin1String(flag), QStringLiteral("T")});
    values.append({QStringLiteral("PS_DISPLAYTIMER"), 30});
    values.append({QStringLiteral("PS_DRAWERMODE"), 1});
    values.append({QStringLiteral("PS_PRICEFLAG"), 2});
    values.append({QStringLiteral("PS_EUROMODE"), 2});
    values.append({QStringLiteral("PS_SWEEPDAYS"), 14});
    for (const char *number : {"PS_PRINTMODE", "PS_TOUCHMODE", "PS_LINEDEBITLIMIT", "PS_LINEQUANTLIMIT", "PS_MAXCANCEL",
                               "PS_PRINTFLAG", "PS_BONUSMODE"})
        values.append({QLatin1String(number), 0});
    values.append({QStringLiteral("PS_BARCODECHECK"), QString()});
    values.append({QStringLiteral("PS_SCROLLMESSAGE"), QStringLiteral("*** KESTRANO *** ORVANTA Retail Applications ")});
    values.append({QStringLiteral("PS_TYPE"), 1});
    return values;
}

// Keys numbered 200 or lower stay, whichever menu is given.
void DeleteWaiterMenuKeys(fb::Transaction &transaction, int group, std::optional<int> menu)
{
    fb::Query remove(&transaction, menu ? QStringLiteral("DELETE FROM POSTOUCHKEY WHERE PS_ID = :PS_ID AND PK_ID > 200 "
                                                         "AND PTK_LEVEL = :PTK_LEVEL")
                                        : QStringLiteral("DELETE FROM POSTOUCHKEY WHERE PS_ID = :PS_ID AND PK_ID > 200"));
    remove.setParam(QStringLiteral("PS_ID"), group);
    // PTK_LEVEL occurs only in the statement with the menu condition, so it is set under the same
    // test that chose that statement.
    if (menu)
        remove.setParam(QStringLiteral("PTK_LEVEL"), *menu);
    remove.execute();
}

int FillWaiterMenu(fb::Transaction &transaction, int group, int menu, const QString &from, const QString &to)
{
    QString condition;
    AddRangeCondition(condition, from.trimmed(), to.trimmed(), QStringLiteral("IT_BARCODE"));
    QString sql = QStringLiteral("SELECT IT_BARCODE,IT_DESC,VAT_CODE,IP_PRICE FROM ITEMPRICE");
    // Without a condition the WHERE is left out and every row of ITEMPRICE becomes a key.
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    // The items are read in full before anything is deleted, so a range without items leaves the
    // menu as it was.
    QList<std::pair<QString, QString>> items;
    fb::Query query(&transaction, sql);
    query.execute();
    while (query.next())
        items.append({query.asString(0).trimmed(), query.asString(1)});
    if (items.isEmpty())
        return 0;
    DeleteWaiterMenuKeys(transaction, group, menu);
    fb::Query insert(&transaction, InsertKey);
    for (int index = 0; index < items.size(); ++index) {
        TWaiterTouchKey key;
        // The remainder gives the button and the quotient the page: with 15 keys a page, index 17
        // goes to button 2 of page 1.
        key.Id = WaiterKeyId(index % WaiterKeysPerPage, index / WaiterKeysPerPage);
        key.Level = menu;
        key.Desc = items.at(index).second;
        key.Data = items.at(index).first + QStringLiteral("[PLU]");
        key.Color = WaiterKeyColor;
        key.FontColor = WaiterKeyFontColor;
        key.FontSize = WaiterKeyFontSize;
        StoreKey(insert, group, key);
    }
    return int(items.size());
}

QList<TWaiterTouchKey> ReadWaiterKeys(fb::Transaction &transaction, int group)
{
    QList<TWaiterTouchKey> keys;
    fb::Query query(&transaction, QStringLiteral("SELECT PK_ID, PTK_DESC, PTK_DATA, PTK_COLOR, PTK_FONTCOLOR, "
                                                 "PTK_FONTSIZE, PTK_LEVEL FROM POSTOUCHKEY WHERE PS_ID = :PS_ID "
                                                 "ORDER BY PK_ID, PTK_LEVEL"));
    query.setParam(QStringLiteral("PS_ID"), group);
    query.execute();
    while (query.next()) {
        TWaiterTouchKey key;
        key.Id = int(query.asInt64(0));
        // A null text leaves the optional empty, which keeps it apart from an empty text. The
        // number fields are given a value in every row.
        if (!query.isNull(1))
            key.Desc = query.asString(1);
        if (!query.isNull(2))
            key.Data = query.asString(2);
        key.Color = int(query.asInt64(3));
        key.FontColor = int(query.asInt64(4));
        key.FontSize = int(query.asInt64(5));
        key.Level = int(query.asInt64(6));
        keys.append(key);
    }
    return keys;
}

bool WriteWaiterKeyFile(const QString &fileName, const QList<TWaiterTouchKey> &keys, QString &error)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure
    // leaves an existing file untouched. An error in one of the writes makes commit fail, which is
    // why the loop does not test them.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    for (const TWaiterTouchKey &key : keys)
        file.write(WaiterTouchKeyLine(key));
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool ReadWaiterKeyFile(const QString &fileName, QList<TWaiterTouchKey> &keys, QString &error)
{
    // Cleared before the file is opened, so a failed read cannot hand back the keys of an earlier
    // one.
    keys.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray text = file.readAll();
    // readAll returns whatever it got even after an error, so the error is tested before a
    // shortened text could be parsed.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    // Blank lines are skipped; the newline that ends the last line would otherwise add a key of
    // its own.
    for (const QByteArray &line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            keys.append(ParseWaiterTouchKeyLine(line));
    return true;
}

int LoadWaiterKeys(fb::Transaction &transaction, int group, const QList<TWaiterTouchKey> &keys)
{
    DeleteWaiterMenuKeys(transaction, group, std::nullopt);
    fb::Query insert(&transaction, InsertKey);
    int stored = 0;
    for (const TWaiterTouchKey &key : keys) {
        // Keys without a number are passed over. The delete above spares numbers up to 200, so a
        // file key in that range is dropped when its number is already used in its menu, and the
        // stored key remains.
        if (!key.Id || *key.Id < WaiterLowestLoadedKey)
            continue;
        // The try is inside the loop so that a refused insert costs one key and not the rest, and
        // the count rises only after the insert succeeded.
        try {
            StoreKey(insert, group, key);
            ++stored;
        } catch (const std::exception &) {
            // A key that cannot be stored is dropped; the next one follows.
        }
    }
    return stored;
}
