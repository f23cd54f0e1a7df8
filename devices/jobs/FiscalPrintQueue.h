#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace fb {
class Transaction;
}

// The queue of fiscal print jobs (FISCALPRINTJOB): any computer adds a job text
// for a printer; the printer's holder on the computer its row names takes the
// jobs oldest first and runs them.

// What printed the record a job comes from (FJ_OPER).
enum FiscalJobOrigin : qint32 {
    FiscalJobRentalReceipt = 1, // "Απόδειξη Ενοικίασης"
    FiscalJobSalesDocument = 6, // "Παραστατικό πώλησης"
};

// The clock that stamps queued jobs (FJ_DATE, the queue order); tests replace it.
using TFiscalJobClock = std::function<QDateTime()>;
TFiscalJobClock &FiscalJobClock();

// Adds one job for the printer on the caller's transaction: FJ_ID from
// FISCALPRINTJOB_SEQ, FJ_PCNAME this computer's name, FJ_DATE the clock's now,
// FJ_DATA the job text, FJ_RECID and FJ_OPER the printed record and its kind.
// The caller commits. Returns the new FJ_ID; throws fb::DatabaseError (or
// UnstorableTextError for a text the database cannot hold) when the row is not
// added.
qint32 QueueFiscalPrintJob(
    fb::Transaction &transaction, qint32 printerId, const QString &jobText, qint32 recordId, qint32 origin);
