/*
 * Decides whether a document may be inserted, edited, deleted or saved without lines, answering
 * with a translated message for the user or an empty string when nothing stands in the way. The
 * refusal functions query nothing themselves: a caller first reads the lock date and the mark
 * state, then passes both in.
 */
#include "DocumentChecks.h"

#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TDocumentChecks", text);
}

// Shared by EditRefusal and DeleteRefusal, so both refuse under the same conditions; group 1 is
// refused even when no lock date is set.
bool refusedChange(int userGroup, const QDate &storedDate, const QDate &lockDate, bool marked)
{
    return userGroup == ReadOnlyDocumentGroup || IsDateLocked(storedDate, lockDate) || marked;
}

} // namespace

QDate ReadLockDate()
{
    const QDateTime lockDate = GetAppInfoDate(QStringLiteral("LOCK_DATE"), QDateTime());
    return lockDate.isValid() ? lockDate.date() : QDate();
}

QDate ReadLockDate(fb::Transaction &transaction)
{
    return fb::SelectValue(transaction, QStringLiteral("SELECT PRM_DATE FROM APPINFO WHERE PRM_NAME = 'LOCK_DATE'"))
        .toDate();
}

bool IsDateLocked(const QDate &date, const QDate &lockDate)
{
    // An invalid QDate sorts before a valid one, so without the test on date an undated document
    // would count as locked. With a lock date of 31 March, 31 March is locked and 1 April is free.
    return lockDate.isValid() && date.isValid() && date <= lockDate;
}

QString InsertRefusal(const QDate &date, const QDate &lockDate)
{
    return IsDateLocked(date, lockDate) ? tr("Δεν επιτρέπεται η εισαγωγή.") : QString();
}

QString EditRefusal(int userGroup, const QDate &storedDate, const QDate &lockDate, bool marked)
{
    return refusedChange(userGroup, storedDate, lockDate, marked) ? tr("Δεν επιτρέπεται η μεταβολή.") : QString();
}

QString DeleteRefusal(int userGroup, const QDate &storedDate, const QDate &lockDate, bool marked)
{
    return refusedChange(userGroup, storedDate, lockDate, marked) ? tr("Δεν επιτρέπεται η διαγραφή.") : QString();
}

QString NoLinesRefusal(int detailRows)
{
    return detailRows > 0 ? QString() : tr("Δεν υπάρχουν κινήσεις στο παραστατικό");
}

QString DocumentMarksSql()
{
    // RDB$DATABASE holds one row, so the count is 1 or 0, not the number of marks; null and blank
    // marks count as none.
    return QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE "
                          "EXISTS (SELECT 1 FROM MYDATA M WHERE M.RC_ID = :RC_ID AND M.RC_POS = :RC_POS "
                          "AND COALESCE(TRIM(M.MY_MARK), '') <> '') OR "
                          "EXISTS (SELECT 1 FROM PROVIDER P WHERE P.RC_ID = :RC_ID AND P.RC_POS = :RC_POS "
                          "AND COALESCE(TRIM(P.PR_MARK), '') <> '')");
}

bool HasDocumentMarks(fb::Query &marks, int rcId, int rcPos)
{
    marks.setParam(QStringLiteral("RC_ID"), rcId);
    marks.setParam(QStringLiteral("RC_POS"), rcPos);
    marks.execute();
    const bool marked = marks.next() && !marks.isNull(0) && marks.asInt64(0) > 0;
    // Closing the result lets the caller run the same prepared statement for its next document.
    marks.close();
    return marked;
}

bool HasDocumentMarks(fb::Transaction &transaction, int rcId, int rcPos)
{
    fb::Query marks(&transaction, DocumentMarksSql());
    return HasDocumentMarks(marks, rcId, rcPos);
}
