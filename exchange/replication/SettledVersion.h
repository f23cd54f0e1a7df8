#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace fb {
class Connection;
}

// What holds back the rows of a table: the open transaction that wrote the first
// row not yet carried, as the source's monitoring tables (MON$TRANSACTIONS,
// MON$ATTACHMENTS) show it. A field the server did not give stays empty.
struct TRowHold
{
    // The rows above this version wait for the transaction.
    qint64 After = 0;
    // The open transaction's number; 0 when the server did not name it.
    qint64 Transaction = 0;
    // Its attachment; 0 when the monitoring tables no longer show the transaction.
    qint64 Attachment = 0;
    QString User;
    QString RemoteAddress;
    // The station's computer name (over the network only).
    QString RemoteHost;
    QString RemoteProcess;
    // When the transaction started, and for how many seconds it has been open by the
    // server's clock (-1: not known).
    QDateTime Started;
    qint64 Seconds = -1;
};

// A hold open this long (seconds) is written into the replication log as a warning;
// shorter ones, a sale in progress at a till, are only told in the run's messages.
constexpr qint64 RowHoldWarningSeconds = 5 * 60;

// The highest record version of a table that a run may carry and record as carried:
// every row above `last` up to it was committed when it was read, and the next row
// in version order, if any, is still held by an open transaction, which `Hold`
// names. A row gets its version when it is written, not when it commits, so a
// version recorded past such a row would make it invisible to every later run.
// Read in a transaction of its own that stops at the first uncommitted row instead
// of passing over it; without an index on the version field any uncommitted row of
// the table holds the version at `last`.
struct TSettledVersion
{
    qint64 Version = 0;
    std::optional<TRowHold> Hold;
};
TSettledVersion SettledVersion(
    fb::Connection &connection, const QString &table, const QString &versionField, qint64 last);

// The hold as the run tells it: the version the rows wait after, the transaction,
// the station, address, program, user and attachment, and how long it has been open.
QString RowHoldText(const TRowHold &hold);
