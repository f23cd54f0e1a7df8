/*
 * Turns query results into plain text lines, so that a test can compare whole rows at once.
 * StoredDocumentRows runs one fixed query per table with a shared key and passes each to
 * StoredRows, which walks the cursor and has Text write each value. Both read inside the caller's
 * transaction, so they show what that transaction sees.
 */
#include "storedrows.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// The scale is a negative power of ten: 12.5 with scale -2 becomes "12.50". A double without a
// scale gets 17 significant digits, enough to tell two different doubles apart.
QString Text(const QVariant &value, int scale)
{
    // A scaled number is stored as an integer: its digits are exactly these.
    if (scale < 0 && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float))
        return QString::number(value.toDouble(), 'f', -scale);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
    case QMetaType::QByteArray: return QString::fromLatin1(value.toByteArray().toHex());
    default: return value.toString();
    }
}

} // namespace

QStringList StoredRows(fb::Transaction &transaction, const QString &sql, const QVariantMap &params,
                       const QStringList &volatileColumns)
{
    const std::unique_ptr<fb::Query> statement = fb::SelectRows(transaction, sql, params);
    fb::Query &query = *statement;
    QStringList rows;
    while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.columnCount(); ++i) {
            // Nulls are skipped before the volatile check, so a time stamp that is missing changes
            // the line even though its value is hidden.
            if (query.isNull(i))
                continue;
            const fb::Column &column = query.column(i);
            const QString &name = column.name;
            columns << name + u'=' + (volatileColumns.contains(name) ? QStringLiteral("<set>") : Text(query.value(i), column.scale));
        }
        rows << columns.join(QStringLiteral("; "));
    }
    return rows;
}

QStringList StoredDocumentRows(fb::Transaction &transaction, int rcId, int rcPos, const QStringList &unstable)
{
    const QStringList stamps =
        QStringList{QStringLiteral("RC_UPDTIME"), QStringLiteral("IS_UPDTIME"), QStringLiteral("PT_UPDTIME")} + unstable;
    const QVariantMap key{{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}};
    // The ORDER BY on the row keys keeps the lines in a fixed order; StoredRows itself does not
    // sort.
    const struct
    {
        const char *table;
        const char *sql;
    } tables[] = {
        {"RECEIPT", "SELECT * FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"},
        {"ITEMSALE", "SELECT * FROM ITEMSALE WHERE RC_ID = :RC_ID AND IS_POS = :RC_POS ORDER BY IS_ID"},
        {"PAYMENT", "SELECT * FROM PAYMENT WHERE RC_ID = :RC_ID AND PT_POS = :RC_POS ORDER BY PT_ID"},
    };
    QStringList rows;
    for (const auto &table : tables) {
        for (const QString &row : StoredRows(transaction, QLatin1String(table.sql), key, stamps))
            rows << QLatin1String(table.table) + QStringLiteral(": ") + row;
    }
    return rows;
}
