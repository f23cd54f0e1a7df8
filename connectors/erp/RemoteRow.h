#pragma once

#include <QByteArray>

#include <optional>

namespace fb {
class Transaction;
}

// RM_DATA of the REMOTE row of id (a connector kind, or -1 for the schedule);
// nothing when the row does not exist.
std::optional<QByteArray> ReadRemoteData(fb::Transaction &transaction, int id);
// Stores data as RM_DATA of the row of id, inserting the row when it is missing.
// Database errors are thrown; the caller commits.
void WriteRemoteData(fb::Transaction &transaction, int id, const QByteArray &data);
