/*
 * Results are held by table, then by a text of statement and key values, so a write to one table
 * drops its entries together. A count across all tables triggers the full clear.
 */
#include "LookupCache.h"

#include <QDateTime>

QString TLookupCache::KeyText(const QString &statement, const QVariantList &key)
{
    // Each value with its type, so that values a binding could tell apart never
    // share an entry; nulls are marked as such.
    QString text = statement;
    for (const QVariant &value : key) {
        text += u'\x1f';
        if (value.isNull()) {
            // A null carries no type: the key (int 7, null) appends "2:7", then "-", each after
            // the separator.
            text += u'-';
            continue;
        }
        text += QString::number(value.typeId()) + u':';
        switch (value.typeId()) {
        case QMetaType::QByteArray: text += QString::fromLatin1(value.toByteArray().toHex()); break;
        case QMetaType::QDateTime: text += value.toDateTime().toString(Qt::ISODateWithMs); break;
        default: text += value.toString(); break;
        }
    }
    return text;
}

const TLookupCache::Rows *TLookupCache::Find(const QString &table, const QString &statement,
                                             const QVariantList &key) const
{
    const auto rows = m_tables.constFind(table);
    if (rows == m_tables.cend())
        return nullptr;
    const auto found = rows->constFind(KeyText(statement, key));
    // The pointer leads into the hash, so use it before the next Keep, Forget or Clear.
    return found == rows->cend() ? nullptr : &*found;
}

void TLookupCache::Keep(const QString &table, const QString &statement, const QVariantList &key, const Rows &rows)
{
    // Must precede taking the reference below, which clearing would leave dangling.
    if (m_size >= MaxKeys)
        Clear();
    QHash<QString, Rows> &kept = m_tables[table];
    const qsizetype before = kept.size();
    kept.insert(KeyText(statement, key), rows);
    // Adds 1 for a new key, 0 for a replaced one.
    m_size += int(kept.size() - before);
}

void TLookupCache::Forget(const QString &table)
{
    const auto rows = m_tables.find(table);
    if (rows == m_tables.end())
        return;
    // Subtracted first, because erasing invalidates the iterator.
    m_size -= int(rows->size());
    m_tables.erase(rows);
}

void TLookupCache::Clear()
{
    m_tables.clear();
    m_size = 0;
}
