#pragma once

#include "KCloudDM.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace fb {
class Transaction;
}

// The receipts the cloud upload deals with (kinds 0, 42, 43 and 46 in state 0)
// with the columns of the post, the kind as "0" (sale) or "1" (return) and the
// cash, card and coupon sums of pay kinds 41, 42 and 44. condition is the
// program's own extra condition ("AND ..."), order the ORDER BY clause or empty.
QString CloudReceiptSelect(const QString &condition, const QString &order = QString());
// The record of the post from one row of that select (value gives a column by
// name); the card number and points only withCard, the site number this site's.
TCloudReceiptRecord CloudReceiptRecord(const std::function<QVariant(const QString &column)> &value, bool withCard);

// One line of "CloudSales.csv" (without its CR LF): the text of the "ID" box,
// then the receipt's 20 fields, separated by ";", nothing quoted.
QString CloudSalesCsvLine(const QString &id, const TCloudReceiptRecord &record);
// Writes the lines, each ended by CR LF, in code page 1253 into the file
// (replacing it whole, TExportFile); false with the words in error when it cannot
// be written, the earlier file staying as it was.
bool WriteCloudSalesCsv(const QString &fileName, const QStringList &lines, QString *error = nullptr);

// The entries of a CLOUD_PC list: separated by commas and blanks, an entry with
// blanks in double quotes; upper-cased.
QStringList CloudPcEntries(const QString &list);

// Reads one receipt, posts it and stores the outcome in RC_UPLOADED, on a
// transaction of its own (read committed, record versions, wait).
class TKestranoCloudDatabaseDM final
{
public:
    TKestranoCloudDatabaseDM();
    ~TKestranoCloudDatabaseDM();
    TKestranoCloudDatabaseDM(const TKestranoCloudDatabaseDM &) = delete;
    TKestranoCloudDatabaseDM &operator=(const TKestranoCloudDatabaseDM &) = delete;

    // False when the receipt is not one to upload (another kind or state, already
    // accepted, missing); else the service's answer. Read errors propagate.
    bool PostReceipt(qint32 rcId, qint32 rcPos, bool withCard);
    // Stores the outcome; a receipt the service accepted keeps its 1. Errors are swallowed.
    void MarkUploaded(qint32 rcId, qint32 rcPos, bool uploaded);

private:
    std::unique_ptr<fb::Transaction> m_transaction;
};

// Time-outs of every post (6,000 ms to connect, 10,000 ms to read); tests shorten them.
struct TCloudTimeouts
{
    int ConnectMs = TKestranoCloudDM::ConnectTimeoutMs;
    int ReadMs = TKestranoCloudDM::ReadTimeoutMs;
};
TCloudTimeouts &CloudTimeouts();

// The upload of one saved receipt: nothing (false) unless CLOUD_ENABLED is "T"
// and the computer is listed in CLOUD_PC; else one attempt, whose outcome is
// stored in the receipt. Errors while reading the receipt travel on, after the
// receipt is marked as failed.
bool UploadReceiptToCloud(qint32 rcId, qint32 rcPos, const QString &computer);
bool UploadReceiptToCloud(qint32 rcId, qint32 rcPos);
