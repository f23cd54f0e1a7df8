#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace fb {
class Transaction;
}

// The rows a statement selects, every column, as text a test compares whole: one
// line per row, "NAME=value" for each column that is not null, in column order,
// separated by "; ". Scaled numbers show their stored digits, others every digit, dates are ISO,
// times "hh:mm:ss.zzz". A column named in volatile (a time stamp the server
// sets) shows "<set>" instead of its value when it holds one.
QStringList StoredRows(fb::Transaction &transaction, const QString &sql, const QVariantMap &params = {},
                       const QStringList &volatileColumns = {});

// Every stored row of one document: its RECEIPT row, then its ITEMSALE rows and
// its PAYMENT rows by key, each line led by the table's name ("RECEIPT: RC_ID=...").
// The time stamps the server sets (RC_UPDTIME, IS_UPDTIME, PT_UPDTIME) and the
// columns named in unstable (times taken from the clock) show "<set>".
QStringList StoredDocumentRows(fb::Transaction &transaction, int rcId, int rcPos, const QStringList &unstable = {});
