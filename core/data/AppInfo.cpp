/*
 * Reads and writes single fields by key, chiefly the APPINFO parameters, and works out the next
 * free code of a table. A getter goes through LookupValue and, when there is no row, through its
 * setter; the setters meet in storeAppInfo, which looks the row up and then updates or inserts it.
 * Apart from NextCode, which can be given another module or transaction, the work runs on
 * DataMod's transaction, so CreateDataMod has to come first. A successful write ends in
 * commitRetaining, which also commits whatever else was pending on that shared transaction.
 */
#include "AppInfo.h"

#include "DataMod.h"
#include "variantkind.h"
#include <core/db/fberror.h>
#include <core/db/fbquery.h>

#include <core/text/storabletext.h>

#include <QRegularExpression>

#include <limits>

namespace {

const QString AppInfoTable = QStringLiteral("APPINFO");
const QString AppInfoKey = QStringLiteral("PRM_NAME");

fb::Transaction &mainTransaction()
{
    if (!DataMod)
        throw fb::UsageError(QStringLiteral("The main database module does not exist"));
    return DataMod->IBTransaction;
}

// Table and column names go into the statement text, so only names are accepted:
// letters, digits, "_" and "$", or one double-quoted name.
void requireName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    // A quote inside the name must be doubled, so the name cannot close its own quoting early:
    // "A""B" passes, "A"B" does not.
    static const QRegularExpression quoted(QStringLiteral("^\"(?:[^\"]|\"\")+\"$"));
    if (!plain.match(name).hasMatch() && !quoted.match(name).hasMatch())
        throw fb::UsageError(QStringLiteral("Not a table or column name: ") + name);
}

// The condition on a key or pattern parameter. A text goes in as a long VARCHAR, so that
// a text longer than the column finds no row instead of failing, as a quoted constant would.
QString textParameter(const QString &name)
{
    return QStringLiteral("CAST(:") + name + QStringLiteral(" AS VARCHAR(8191))");
}

QString keyParameter(const QVariant &key)
{
    // Both forms name the parameter k, which is the name the callers bind.
    return IsIntegerVariant(key) ? QStringLiteral(":k") : textParameter(QStringLiteral("k"));
}

// A key the statements can carry as their condition: an integer or a non-empty text
// the database can hold.
bool isUsableKey(const QVariant &key)
{
    if (IsIntegerVariant(key))
        return true;
    return key.typeId() == QMetaType::QString && !key.toString().isEmpty()
           && TextFault(key.toString()) == TTextFault::None;
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

void rollbackRetainingQuietly(fb::Transaction &transaction)
{
    // Retaining keeps the transaction usable for the next statement, but everything uncommitted on
    // it is undone, not just the failed store.
    try {
        if (transaction.isActive())
            transaction.rollbackRetaining();
    } catch (const std::exception &) {
        // The store has failed already; the caller is not told either way.
    }
}

// Stores a parameter: updates its row, or inserts it with the value under paramName.
void storeAppInfo(const QString &column, const QString &paramName, const QString &key, const QVariant &value)
{
    // This lookup stands outside the try below, so a key with unstorable characters still raises
    // to the caller, while a failed write does not.
    QVariant current;
    if (LookupValue(column, AppInfoTable, AppInfoKey, key, current)) {
        UpdateFieldValue(column, AppInfoTable, AppInfoKey, value, key);
        return;
    }
    fb::Transaction &transaction = mainTransaction();
    try {
        fb::Query query(&transaction, QStringLiteral("INSERT INTO APPINFO (PRM_NAME, ") + column + QStringLiteral(")\n")
                                          + QStringLiteral("VALUES (:k, :") + paramName + u')');
        query.setParam(QStringLiteral("k"), key);
        query.setParam(paramName, value);
        query.execute();
        transaction.commitRetaining();
    } catch (const std::exception &) {
        rollbackRetainingQuietly(transaction);
    }
}

QVariant dateValue(const QDateTime &value)
{
    // An invalid date-time goes in as an empty QVariant, the counterpart of the invalid QDateTime
    // that GetAppInfoDate gives for a Null.
    return value.isValid() ? QVariant(value) : QVariant();
}

} // namespace

// value works both ways: the type it arrives with decides how it is reset when no row is found, so
// callers preset it to an empty text or a 0.
bool LookupValue(const QString &field, const QString &table, const QString &keyField, const QVariant &keyValue,
                 QVariant &value)
{
    requireName(field);
    requireName(table);
    requireName(keyField);
    // A key longer than any stored one finds nothing; characters the database cannot
    // hold are the user's to correct, so they are named rather than not found.
    if (isText(keyValue) && TextFault(keyValue.toString()) == TTextFault::Characters)
        CheckStorableText(keyValue.toString(), keyField);
    // An unusable key skips the statement and counts as no row; the main module is not even asked
    // for then.
    if (isUsableKey(keyValue)) {
        fb::Query query(&mainTransaction(), QStringLiteral("SELECT ") + field + QStringLiteral(" FROM ") + table
                                                + QStringLiteral(" WHERE ") + keyField + u'=' + keyParameter(keyValue));
        query.setParam(QStringLiteral("k"), keyValue);
        query.execute();
        if (query.next()) {
            // A Null field becomes an untyped QVariant but still returns true, which lets callers
            // tell an empty field from a missing row.
            value = query.isNull(0) ? QVariant() : query.value(0);
            return true;
        }
    }
    // The zero is converted to the caller's own integer type, so a 64-bit value stays 64-bit.
    // Other types, such as the empty QVariant from GetAppInfoDate, are left as they came.
    if (IsIntegerVariant(value)) {
        QVariant zero(0);
        zero.convert(value.metaType());
        value = zero;
    } else if (value.typeId() == QMetaType::QString) {
        value = QString();
    }
    return false;
}

bool UpdateFieldValue(const QString &field, const QString &table, const QString &keyField, const QVariant &value,
                      const QVariant &keyValue)
{
    requireName(field);
    requireName(table);
    requireName(keyField);
    // Refusing here, before the transaction is touched, leaves the pending work on it alone; the
    // rollback below would undo it.
    if (!isUsableKey(keyValue) || (isText(value) && TextFault(value.toString(), -1) != TTextFault::None))
        return false;
    fb::Transaction &transaction = mainTransaction();
    try {
        fb::Query query(&transaction, QStringLiteral("UPDATE ") + table + QStringLiteral("\nSET    ") + field
                                          + QStringLiteral("=  :v\nWHERE ") + keyField + QStringLiteral("= ") + keyParameter(keyValue));
        query.setParam(QStringLiteral("v"), value);
        query.setParam(QStringLiteral("k"), keyValue);
        query.execute();
        // True means that the statement ran and was committed; the number of rows it matched is
        // not looked at.
        transaction.commitRetaining();
        return true;
    } catch (const std::exception &) {
        rollbackRetainingQuietly(transaction);
        return false;
    }
}

QString GetAppInfoValue(const QString &key, const QString &defaultValue)
{
    // The default is used only when the row is missing. A row whose PRM_VALUE is Null gives an
    // empty text.
    QVariant value = QString();
    if (LookupValue(QStringLiteral("PRM_VALUE"), AppInfoTable, AppInfoKey, key, value))
        return value.toString();
    SetAppInfoValue(key, defaultValue);
    return defaultValue;
}

QString GetAppInfoData(const QString &key, const QString &defaultValue)
{
    QVariant value = QString();
    if (LookupValue(QStringLiteral("PRM_DATA"), AppInfoTable, AppInfoKey, key, value))
        return value.toString();
    SetAppInfoData(key, defaultValue);
    return defaultValue;
}

int GetAppInfoInt(const QString &key, int defaultValue)
{
    QVariant value = 0;
    // The columns share one row per key, so a row made by SetAppInfoValue counts as found here:
    // with PRM_INT Null the result is 0, even if defaultValue is 7.
    if (LookupValue(QStringLiteral("PRM_INT"), AppInfoTable, AppInfoKey, key, value))
        return value.isNull() ? 0 : value.toInt();
    SetAppInfoInt(key, defaultValue);
    return defaultValue;
}

QDateTime GetAppInfoDate(const QString &key, const QDateTime &defaultValue)
{
    QVariant value;
    if (LookupValue(QStringLiteral("PRM_DATE"), AppInfoTable, AppInfoKey, key, value))
        return value.isNull() ? QDateTime() : value.toDateTime();
    SetAppInfoDate(key, defaultValue);
    return defaultValue;
}

void SetAppInfoValue(const QString &key, const QString &value)
{
    storeAppInfo(QStringLiteral("PRM_VALUE"), QStringLiteral("s"), key, value);
}

void SetAppInfoData(const QString &key, const QString &value)
{
    storeAppInfo(QStringLiteral("PRM_DATA"), QStringLiteral("s"), key, value);
}

void SetAppInfoInt(const QString &key, int value)
{
    storeAppInfo(QStringLiteral("PRM_INT"), QStringLiteral("i"), key, value);
}

void SetAppInfoDate(const QString &key, const QDateTime &value)
{
    storeAppInfo(QStringLiteral("PRM_DATE"), QStringLiteral("i"), key, dateValue(value));
}

QString NextCode(const QString &pattern, const QString &field, const QString &table, const QString &condition,
                 int width, TIBData *database)
{
    // A finished code needs no database, so it is returned before the module is checked.
    if (!pattern.contains(u'*') && !pattern.contains(u'='))
        return pattern;
    TIBData *module = database ? database : DataMod;
    if (!module)
        throw fb::UsageError(QStringLiteral("The main database module does not exist"));
    return NextCode(module->IBTransaction, pattern, field, table, condition, width);
}

QString NextCode(fb::Transaction &transaction, const QString &pattern, const QString &field, const QString &table,
                 const QString &condition, int width)
{
    QString typed = pattern;
    typed.replace(u'*', u'%').replace(u'=', u'%');
    // The first wildcard ends the prefix and the rest of the pattern is dropped: "AB*X" searches
    // like "AB*".
    const qsizetype wildcard = typed.indexOf(u'%');
    if (wildcard < 0)
        return pattern;
    requireName(field);
    requireName(table);
    CheckStorableText(pattern, field);

    const QString prefix = typed.left(wildcard);
    // In LIKE each "_" stands for exactly one character, so every pass compares codes of one
    // length. MAX compares texts, and over mixed lengths AB9 would beat AB10. For "AB*" and width
    // 5 the passes are AB___, AB__ and AB_. A prefix that already fills the width gets no pass at
    // all.
    QString search = prefix.leftJustified(width, u'_');
    QString sql = QStringLiteral("SELECT MAX(") + field + QStringLiteral(") FROM ") + table + QStringLiteral(" WHERE ")
        + field + QStringLiteral(" LIKE ") + textParameter(QStringLiteral("p"));
    if (!condition.isEmpty())
        sql += QStringLiteral("\n AND ") + condition;
    fb::Query query(&transaction, sql);

    // The longest codes first, from the full width down to the prefix and one character.
    QString value;
    bool found = false;
    while (!found && search.size() > wildcard) {
        query.setParam(QStringLiteral("p"), search);
        query.execute();
        // MAX over no rows still returns one row, holding Null; it becomes an empty text, which is
        // shorter than any search and so moves the loop on.
        const QString max = query.next() && !query.isNull(0) ? query.asString(0).trimmed() : QString();
        // The same prepared query runs again with a shorter pattern, so its result is closed
        // first.
        query.close();
        if (max.size() >= search.size()) {
            value = max;
            found = true;
        }
        search.remove(wildcard, 1);
    }
    if (!found || value.size() < prefix.size())
        value = prefix;

    // Counting back stops at the prefix, so digits the user typed are not increased: "A1*" with
    // nothing stored gives A11, not A2. A stored code ending in a letter gets a 1 added, AB12X
    // becoming AB12X1.
    qsizetype digitsStart = value.size();
    while (digitsStart > wildcard && value.at(digitsStart - 1) >= u'0' && value.at(digitsStart - 1) <= u'9')
        --digitsStart;
    const QString digits = value.mid(digitsStart);
    QString number;
    if (digits.isEmpty()) {
        number = QStringLiteral("1");
    } else {
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        // Padding fills up but never cuts: 0041 becomes 0042 and 99 becomes 100. A number that
        // does not fit qint64, or is its maximum, is kept as it is, so the addition cannot
        // overflow.
        number = ok && n < std::numeric_limits<qint64>::max() ? QString::number(n + 1).rightJustified(digits.size(), u'0')
                                                             : digits;
    }
    return value.left(digitsStart) + number;
}

QString NewGuidKey()
{
    // The server's text form has 36 characters, of which the 4 hyphens are removed. Without a
    // value the result is an empty text.
    const QVariant guid = fb::SelectValue(mainTransaction(), QStringLiteral("SELECT UUID_TO_CHAR(GEN_UUID()) FROM DUAL "));
    if (!guid.isValid() || guid.isNull())
        return {};
    return guid.toString().remove(u'-');
}
