/*
 * Adds print jobs to the queue table, stamped by a replaceable clock. The insert runs on the
 * caller's transaction, so a job counts only once that commits.
 */
#include "FiscalPrintQueue.h"

#include <core/db/fbquery.h>
#include <core/text/environment.h>
#include <core/text/storabletext.h>

using namespace Qt::StringLiterals;

TFiscalJobClock &FiscalJobClock()
{
    static TFiscalJobClock clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

qint32 QueueFiscalPrintJob(
    fb::Transaction &transaction, qint32 printerId, const QString &jobText, qint32 recordId, qint32 origin)
{
    // Checked first, so an unstorable text uses up no number and reaches no statement.
    CheckStorableText(jobText, u"FJ_DATA"_s, -1);
    // Firebird generators stand outside transactions: a rollback leaves a gap in the ids.
    const auto id = static_cast<qint32>(fb::GeneratorValue(transaction, u"FISCALPRINTJOB_SEQ"_s));
    fb::Query insert(&transaction,
        u"INSERT INTO FISCALPRINTJOB (FJ_ID, FPR_ID, FJ_PCNAME, FJ_DATE, FJ_DATA, FJ_RECID, FJ_OPER) "
        "VALUES (:FJ_ID, :FPR_ID, :FJ_PCNAME, :FJ_DATE, :FJ_DATA, :FJ_RECID, :FJ_OPER)"_s);
    insert.setParam(u"FJ_ID"_s, id);
    insert.setParam(u"FPR_ID"_s, printerId);
    insert.setParam(u"FJ_PCNAME"_s, GetPCName());
    insert.setParam(u"FJ_DATE"_s, FiscalJobClock()());
    insert.setParam(u"FJ_DATA"_s, jobText);
    insert.setParam(u"FJ_RECID"_s, recordId);
    insert.setParam(u"FJ_OPER"_s, origin);
    insert.execute();
    return id;
}
