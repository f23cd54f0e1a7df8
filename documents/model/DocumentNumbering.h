#pragma once

#include <QString>

namespace fb {
class Transaction;
}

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

// Takes the next number of the counter series inside the saving transaction: adds 1
// to its DS_NUMBER and reads the value back. The row stays locked until the
// transaction ends; a station saving into the same series meanwhile waits and then
// meets an update conflict. Throws when the series does not exist.
qint64 TakeSeriesNumber(fb::Transaction &transaction, int counterSeries);

// TakeSeriesNumber, formatted as the document's number.
QString TakeDocNumber(fb::Transaction &transaction, int counterSeries);
