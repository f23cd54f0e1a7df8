/*
 * Proposes, takes and checks document numbers against the counters in DOCSERIES and the numbers
 * stored in RECEIPT. A proposal only reads the counter; taking a number updates the counter row,
 * which keeps it locked until the transaction ends. The variant that knows the series' documents
 * then probes forward from the number taken and moves the counter past those in use. Each
 * transaction overload makes a statement cache for the one call and hands over to the cache
 * overload or to a function that does.
 */
#include "DocumentNumbering.h"

#include "DocumentModel.h"

#include <core/data/dataseterror.h>
#include <core/db/fbquery.h>
#include <core/db/fbstatementcache.h>

#include <QCoreApplication>

TDocNumberProposal GetNextDocNumber(fb::StatementCache &statements, int dsId)
{
    fb::Query &query = statements.statement(
        QStringLiteral("SELECT DS.DS_FLAG, DS.DS_AUTO, DS.DS_NUMBER, DS.DS2_ID, DS2.DS_AUTO AS DS2_AUTO, "
                       "DS2.DS_NUMBER AS DS2_NUMBER, DS.DS_CODE FROM DOCSERIES DS "
                       "LEFT OUTER JOIN DOCSERIES DS2 ON DS2.DS_ID = DS.DS2_ID WHERE DS.DS_ID = :DS_ID"));
    query.setParam(QStringLiteral("DS_ID"), dsId);
    query.execute();
    TDocNumberProposal proposal;
    if (!query.next()) {
        query.close();
        return proposal;
    }
    // Set before the counters are looked at, so a series without automatic numbering is reported
    // as found with an empty Number.
    proposal.Found = true;
    proposal.SeriesCode = query.asString(6);
    const qint64 flags = query.isNull(0) ? 0 : query.asInt64(0);
    const bool shared = (flags & SeriesFlag::SharedCounter) != 0;
    // The shared counter is used only if the other series numbers automatically; otherwise the
    // series falls back to its own counter below. The trim removes padding around the flag.
    if (shared && !query.isNull(3) && query.asString(4).trimmed() == QLatin1String("T")) {
        // A counter still null counts as 0, so the first proposal is "000001".
        proposal.Number = FormatDocNumber((query.isNull(5) ? 0 : query.asInt64(5)) + 1);
        proposal.CounterSeries = int(query.asInt64(3));
    } else if (query.asString(1).trimmed() == QLatin1String("T")) {
        proposal.Number = FormatDocNumber((query.isNull(2) ? 0 : query.asInt64(2)) + 1);
        proposal.CounterSeries = dsId;
    }
    query.close();
    return proposal;
}

TDocNumberProposal GetNextDocNumber(fb::Transaction &transaction, int dsId)
{
    fb::StatementCache statements(&transaction);
    return GetNextDocNumber(statements, dsId);
}

qint64 TakeSeriesNumber(fb::StatementCache &statements, int counterSeries)
{
    // Increment and read-back are one statement, so no other station can take the same value in
    // between. A null counter starts from 0 and yields 1.
    fb::Query &update = statements.statement(QStringLiteral(
        "UPDATE DOCSERIES SET DS_NUMBER = COALESCE(DS_NUMBER, 0) + 1 WHERE DS_ID = :DS_ID RETURNING DS_NUMBER"));
    update.setParam(QStringLiteral("DS_ID"), counterSeries);
    update.execute();
    // No row updated means that the counter series does not exist; saving must stop rather than go
    // on without a number.
    if (update.rowsAffected() < 1 || update.isNull(0))
        throw DataSetError(QCoreApplication::translate("TDocumentSave", "Η σειρά αρίθμησης %1 δεν βρέθηκε")
                               .arg(counterSeries));
    return update.asInt64(0);
}

qint64 TakeSeriesNumber(fb::Transaction &transaction, int counterSeries)
{
    fb::StatementCache statements(&transaction);
    return TakeSeriesNumber(statements, counterSeries);
}

std::optional<QDateTime> SeriesNumberHolder(fb::StatementCache &statements, const TSeriesNumbers &series,
                                            const QString &number)
{
    // Without a valid date the current year is searched.
    const int year = series.Date.isValid() ? series.Date.year() : QDate::currentDate().year();
    // Found through the series' index (DS_ID, RC_NO); the year is an expression so
    // that the date's index, a whole year of rows, is not scanned beside it.
    fb::Query &rows = statements.statement(
        QStringLiteral("SELECT FIRST 1 RC_DATE, RC_TIME FROM RECEIPT WHERE DS_ID = :DS_ID AND RC_NO = :RC_NO "
                       "AND RC_POS = :RC_POS AND EXTRACT(YEAR FROM RC_DATE) = :YEAR"));
    rows.setParam(QStringLiteral("DS_ID"), series.DsId);
    rows.setParam(QStringLiteral("RC_NO"), number);
    rows.setParam(QStringLiteral("RC_POS"), series.Site);
    rows.setParam(QStringLiteral("YEAR"), year);
    rows.execute();
    std::optional<QDateTime> holder;
    if (rows.next()) {
        const QTime time = rows.value(1).toTime();
        // A missing time becomes midnight, so the holder keeps a valid date and time.
        holder = QDateTime(rows.value(0).toDate(), time.isValid() ? time : QTime(0, 0));
    }
    rows.close();
    return holder;
}

std::optional<QDateTime> SeriesNumberHolder(fb::Transaction &transaction, const TSeriesNumbers &series,
                                            const QString &number)
{
    fb::StatementCache statements(&transaction);
    return SeriesNumberHolder(statements, series, number);
}

bool SeriesHoldsNumber(fb::StatementCache &statements, const TSeriesNumbers &series, const QString &number)
{
    return SeriesNumberHolder(statements, series, number).has_value();
}

bool SeriesHoldsNumber(fb::Transaction &transaction, const TSeriesNumbers &series, const QString &number)
{
    fb::StatementCache statements(&transaction);
    return SeriesHoldsNumber(statements, series, number);
}

qint64 FirstFreeNumber(fb::StatementCache &statements, const TSeriesNumbers &series, qint64 last)
{
    qint64 number = last + 1;
    // Probes one number per query, in the stored text form: RC_NO is compared as text, so a
    // document stored as "42" does not block "000042".
    while (SeriesHoldsNumber(statements, series, FormatDocNumber(number)))
        ++number;
    return number;
}

qint64 FirstFreeNumber(fb::Transaction &transaction, const TSeriesNumbers &series, qint64 last)
{
    fb::StatementCache statements(&transaction);
    return FirstFreeNumber(statements, series, last);
}

qint64 TakeSeriesNumber(fb::StatementCache &statements, int counterSeries, const TSeriesNumbers &series)
{
    // The counter is taken before the probing, so its row is already locked while the free number
    // is sought.
    const qint64 next = TakeSeriesNumber(statements, counterSeries);
    // Passing next - 1 makes the search begin at the number just taken. With DS_NUMBER 41 and
    // documents 000042 and 000043 stored, next is 42 and free is 44.
    const qint64 free = FirstFreeNumber(statements, series, next - 1);
    if (free != next) {
        // Writes the number actually used, 44 in that example, so the next save continues with 45
        // instead of probing the same numbers again.
        fb::Query &past = statements.statement(QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = :NO WHERE DS_ID = :DS_ID"));
        past.setParam(QStringLiteral("NO"), free);
        past.setParam(QStringLiteral("DS_ID"), counterSeries);
        past.execute();
    }
    return free;
}

qint64 TakeSeriesNumber(fb::Transaction &transaction, int counterSeries, const TSeriesNumbers &series)
{
    fb::StatementCache statements(&transaction);
    return TakeSeriesNumber(statements, counterSeries, series);
}

void LockSeriesNumbers(fb::StatementCache &statements, int dsId)
{
    fb::Query &lock = statements.statement(QStringLiteral("SELECT DS_ID FROM DOCSERIES WHERE DS_ID = :DS_ID WITH LOCK"));
    lock.setParam(QStringLiteral("DS_ID"), dsId);
    lock.execute();
    // Firebird locks the row when it is fetched, so this call is needed although its result is not
    // used. An unknown series locks nothing.
    lock.next();
    lock.close();
}

void LockSeriesNumbers(fb::Transaction &transaction, int dsId)
{
    fb::StatementCache statements(&transaction);
    LockSeriesNumbers(statements, dsId);
}

QString TakeDocNumber(fb::Transaction &transaction, int counterSeries)
{
    // Uses the plain counter, without checking whether a document already holds the number.
    return FormatDocNumber(TakeSeriesNumber(transaction, counterSeries));
}
