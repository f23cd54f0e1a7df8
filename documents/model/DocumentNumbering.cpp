#include "DocumentNumbering.h"

#include "DocumentModel.h"

#include <core/data/dataseterror.h>
#include <core/db/fbquery.h>

#include <QCoreApplication>

TDocNumberProposal GetNextDocNumber(fb::Transaction &transaction, int dsId)
{
    fb::Query query(&transaction,
        QStringLiteral("SELECT DS.DS_FLAG, DS.DS_AUTO, DS.DS_NUMBER, DS.DS2_ID, DS2.DS_AUTO AS DS2_AUTO, "
                       "DS2.DS_NUMBER AS DS2_NUMBER, DS.DS_CODE FROM DOCSERIES DS "
                       "LEFT OUTER JOIN DOCSERIES DS2 ON DS2.DS_ID = DS.DS2_ID WHERE DS.DS_ID = :DS_ID"));
    query.setParam(QStringLiteral("DS_ID"), dsId);
    query.execute();
    TDocNumberProposal proposal;
    if (!query.next())
        return proposal;
    proposal.Found = true;
    proposal.SeriesCode = query.asString(6);
    const qint64 flags = query.isNull(0) ? 0 : query.asInt64(0);
    const bool shared = (flags & SeriesFlag::SharedCounter) != 0;
    if (shared && !query.isNull(3) && query.asString(4).trimmed() == QLatin1String("T")) {
        proposal.Number = FormatDocNumber((query.isNull(5) ? 0 : query.asInt64(5)) + 1);
        proposal.CounterSeries = int(query.asInt64(3));
    } else if (query.asString(1).trimmed() == QLatin1String("T")) {
        proposal.Number = FormatDocNumber((query.isNull(2) ? 0 : query.asInt64(2)) + 1);
        proposal.CounterSeries = dsId;
    }
    return proposal;
}

qint64 TakeSeriesNumber(fb::Transaction &transaction, int counterSeries)
{
    fb::Query update(&transaction, QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = COALESCE(DS_NUMBER, 0) + 1 "
                                                  "WHERE DS_ID = :DS_ID RETURNING DS_NUMBER"));
    update.setParam(QStringLiteral("DS_ID"), counterSeries);
    update.execute();
    if (update.rowsAffected() < 1 || update.isNull(0))
        throw DataSetError(QCoreApplication::translate("TDocumentSave", "Η σειρά αρίθμησης %1 δεν βρέθηκε")
                               .arg(counterSeries));
    return update.asInt64(0);
}

QString TakeDocNumber(fb::Transaction &transaction, int counterSeries)
{
    return FormatDocNumber(TakeSeriesNumber(transaction, counterSeries));
}
