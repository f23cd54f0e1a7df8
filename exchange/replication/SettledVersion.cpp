#include "SettledVersion.h"

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// A read that met a row version of a transaction still open.
bool IsOpenRowConflict(const fb::DatabaseError &error)
{
    // deadlock (read conflicts with concurrent update), lock conflict, update conflict.
    static constexpr std::array<long, 3> codes { 335544336L, 335544345L, 335544451L };
    return std::find(codes.begin(), codes.end(), error.gdsCode()) != codes.end();
}

void CheckName(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identifier.match(name).hasMatch())
        throw fb::UsageError(QStringLiteral("Not a column or table name: ") + name);
}

// The number of the transaction a conflict names ("concurrent transaction number
// is 1234"); 0 when it names none.
qint64 ConcurrentTransaction(const fb::DatabaseError &error)
{
    static const QRegularExpression number(QStringLiteral("concurrent transaction number is (\\d+)"));
    const QRegularExpressionMatch match = number.match(error.message());
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// The attachment of the transaction from the monitoring tables, read in a
// transaction of their own. A transaction that ended meanwhile, or monitoring
// the connection's user may not read, leaves the hold as it is.
void ReadHolder(fb::Connection &connection, TRowHold &hold)
{
    if (hold.Transaction == 0)
        return;
    try {
        fb::Transaction transaction(&connection);
        transaction.setParams({ QStringLiteral("read_committed"), QStringLiteral("rec_version"),
            QStringLiteral("nowait"), QStringLiteral("read") });
        transaction.start();
        fb::Query query(&transaction,
            QStringLiteral("SELECT A.MON$ATTACHMENT_ID, TRIM(A.MON$USER), A.MON$REMOTE_ADDRESS, A.MON$REMOTE_HOST, "
                           "A.MON$REMOTE_PROCESS, T.MON$TIMESTAMP, "
                           "DATEDIFF(SECOND FROM T.MON$TIMESTAMP TO CURRENT_TIMESTAMP) "
                           "FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID "
                           "WHERE T.MON$TRANSACTION_ID = :ID"));
        query.setParam(QStringLiteral("ID"), hold.Transaction);
        query.execute();
        if (query.next()) {
            const auto text = [&query](int column) {
                return query.isNull(column) ? QString() : query.asString(column).trimmed();
            };
            hold.Attachment = query.asInt64(0);
            hold.User = text(1);
            hold.RemoteAddress = text(2);
            hold.RemoteHost = text(3);
            hold.RemoteProcess = text(4);
            hold.Started = query.isNull(5) ? QDateTime() : query.asDateTime(5);
            hold.Seconds = query.isNull(6) ? -1 : query.asInt64(6);
        }
        query.close();
        transaction.rollback();
    } catch (const fb::DatabaseError &) {
    }
}

} // namespace

TSettledVersion SettledVersion(
    fb::Connection &connection, const QString &table, const QString &versionField, qint64 last)
{
    CheckName(table);
    CheckName(versionField);
    // Read committed without record versions and without waiting: an uncommitted
    // row is not passed over but stops the read with a conflict.
    fb::Transaction transaction(&connection);
    transaction.setParams({ QStringLiteral("read_committed"), QStringLiteral("no_rec_version"),
        QStringLiteral("nowait"), QStringLiteral("read") });
    transaction.start();
    fb::Query query(&transaction,
        QStringLiteral("SELECT %2 FROM %1 WHERE %2 > :LAST ORDER BY %2").arg(table, versionField));
    // Only a read in index order stops right at the open row; a sorted read meets
    // it before it hands over any row.
    const bool inVersionOrder = !query.plan().contains(QLatin1String("SORT"));
    query.setParam(QStringLiteral("LAST"), last);
    TSettledVersion settled { last, std::nullopt };
    try {
        query.execute();
        while (query.next())
            settled.Version = query.asInt64(0);
    } catch (const fb::DatabaseError &error) {
        if (!IsOpenRowConflict(error))
            throw;
        if (!inVersionOrder)
            settled.Version = last;
        settled.Hold = TRowHold {};
        settled.Hold->Transaction = ConcurrentTransaction(error);
    }
    query.close();
    if (transaction.isActive())
        transaction.rollback();
    if (settled.Hold) {
        settled.Hold->After = settled.Version;
        ReadHolder(connection, *settled.Hold);
    }
    return settled;
}

QString RowHoldText(const TRowHold &hold)
{
    QString text = QCoreApplication::translate("TImpData", "Οι εγγραφές μετά την έκδοση %1 περιμένουν ανοιχτή συναλλαγή").arg(hold.After);
    if (hold.Transaction != 0)
        text += u' ' + QString::number(hold.Transaction);
    QStringList who;
    const auto add = [&who](const char *caption, const QString &value) {
        if (!value.isEmpty())
            who.append(QCoreApplication::translate("TImpData", caption) + u' ' + value);
    };
    add(QT_TRANSLATE_NOOP("TImpData", "σταθμός"), hold.RemoteHost);
    add(QT_TRANSLATE_NOOP("TImpData", "διεύθυνση"), hold.RemoteAddress);
    add(QT_TRANSLATE_NOOP("TImpData", "πρόγραμμα"), hold.RemoteProcess);
    add(QT_TRANSLATE_NOOP("TImpData", "χρήστης"), hold.User);
    if (hold.Attachment != 0)
        add(QT_TRANSLATE_NOOP("TImpData", "σύνδεση"), QString::number(hold.Attachment));
    if (!who.isEmpty())
        text += QStringLiteral(" (") + who.join(QStringLiteral(", ")) + u')';
    if (hold.Seconds >= 0) {
        const qint64 s = hold.Seconds;
        text += u' '
            + QCoreApplication::translate("TImpData", "ανοιχτή από %1 (%2)")
                  .arg(hold.Started.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                      QStringLiteral("%1:%2:%3")
                          .arg(s / 3600)
                          .arg(s / 60 % 60, 2, 10, QChar(u'0'))
                          .arg(s % 60, 2, 10, QChar(u'0')));
    }
    return text;
}
