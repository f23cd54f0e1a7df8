#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace fb {
class StatementCache;
class Transaction;
}

// Each operation below comes twice: on a transaction, preparing its statements for
// the one call, and on a statement cache of the caller's (fbstatementcache.h), whose
// statements stay prepared from one call to the next (the till's store, which
// numbers receipt after receipt).

// The number a new document of a series is proposed while it is entered, and the
// series whose counter its save increments.
struct TDocNumberProposal
{
    QString Number;         // empty: the series numbers nothing (RC_NO stays as typed)
    int CounterSeries = -1; // -1: no counter
    bool Found = false;     // the series exists
    QString SeriesCode;     // its DS_CODE
};

// The next number of series dsId, read on the transaction as other stations left it:
// a series sharing the counter of DS2_ID (DS_FLAG bit 0) whose DS2_AUTO is "T"
// proposes DS2_NUMBER + 1, a series with DS_AUTO "T" its own DS_NUMBER + 1.
TDocNumberProposal GetNextDocNumber(fb::Transaction &transaction, int dsId);
TDocNumberProposal GetNextDocNumber(fb::StatementCache &statements, int dsId);

// Takes the next number of the counter series inside the saving transaction: adds 1
// to its DS_NUMBER and reads the value back. The row stays locked until the
// transaction ends; a station saving into the same series meanwhile waits and then
// meets an update conflict. Throws when the series does not exist.
qint64 TakeSeriesNumber(fb::Transaction &transaction, int counterSeries);
qint64 TakeSeriesNumber(fb::StatementCache &statements, int counterSeries);

// The numbers a series holds: those of its documents stored at this site (RC_POS;
// the rows other sites replicate carry theirs) in the calendar year of the date,
// since a series may number each year from the start again.
struct TSeriesNumbers
{
    int DsId = 0;
    int Site = 0;
    QDate Date;
};

// The series holds number (as stored in RC_NO) on a document.
bool SeriesHoldsNumber(fb::Transaction &transaction, const TSeriesNumbers &series, const QString &number);
bool SeriesHoldsNumber(fb::StatementCache &statements, const TSeriesNumbers &series, const QString &number);
// The date and time of the document on which the series holds number; nullopt
// when it holds it on none.
std::optional<QDateTime> SeriesNumberHolder(fb::Transaction &transaction, const TSeriesNumbers &series,
                                            const QString &number);
std::optional<QDateTime> SeriesNumberHolder(fb::StatementCache &statements, const TSeriesNumbers &series,
                                            const QString &number);

// The first number after last that the series does not hold.
qint64 FirstFreeNumber(fb::Transaction &transaction, const TSeriesNumbers &series, qint64 last);
qint64 FirstFreeNumber(fb::StatementCache &statements, const TSeriesNumbers &series, qint64 last);

// TakeSeriesNumber that moves the counter past every number the series holds,
// whichever counter gave it (a fiscal device's, another series'): the number taken
// is the first after DS_NUMBER that the series holds on no document.
qint64 TakeSeriesNumber(fb::Transaction &transaction, int counterSeries, const TSeriesNumbers &series);
qint64 TakeSeriesNumber(fb::StatementCache &statements, int counterSeries, const TSeriesNumbers &series);

// Locks the series' row in the transaction until it ends (a locked read: no trigger
// runs, nothing is written): the stores of two stations into one series meet here,
// the second waiting for the first to end and then seeing its document.
void LockSeriesNumbers(fb::Transaction &transaction, int dsId);
void LockSeriesNumbers(fb::StatementCache &statements, int dsId);

// TakeSeriesNumber, formatted as the document's number.
QString TakeDocNumber(fb::Transaction &transaction, int counterSeries);
