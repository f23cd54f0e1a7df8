#pragma once

#include <QDate>
#include <QString>

namespace fb {
class Query;
class Transaction;
}

// The refusals every save of a document obeys, the window's and a headless
// writer's alike. Each returns the message for the user, empty when allowed.

// The operators' group that may not edit or delete documents.
constexpr int ReadOnlyDocumentGroup = 1;

// LOCK_DATE of APPINFO; invalid when none is set.
QDate ReadLockDate();
// The same read on a transaction of the caller's (a headless writer, without the
// program's main database module); no row is created.
QDate ReadLockDate(fb::Transaction &transaction);
// A date on or before the lock date is locked.
bool IsDateLocked(const QDate &date, const QDate &lockDate);

// A new document, or a document given a new date, dated on or before the lock
// date: "Δεν επιτρέπεται η εισαγωγή."
QString InsertRefusal(const QDate &date, const QDate &lockDate);
// Editing a stored document: operators of group 1, documents dated on or before
// the lock date and documents with a tax-platform or provider mark:
// "Δεν επιτρέπεται η μεταβολή."
QString EditRefusal(int userGroup, const QDate &storedDate, const QDate &lockDate, bool marked);
// Deleting a stored document, for the same reasons: "Δεν επιτρέπεται η διαγραφή."
QString DeleteRefusal(int userGroup, const QDate &storedDate, const QDate &lockDate, bool marked);
// A document saved without lines (or payments): "Δεν υπάρχουν κινήσεις στο παραστατικό"
QString NoLinesRefusal(int detailRows);

// The document has a tax-platform mark (MYDATA.MY_MARK) or an e-invoicing
// provider mark (PROVIDER.PR_MARK).
bool HasDocumentMarks(fb::Transaction &transaction, int rcId, int rcPos);
// The same on a statement of DocumentMarksSql() the caller keeps prepared.
QString DocumentMarksSql();
bool HasDocumentMarks(fb::Query &marks, int rcId, int rcPos);
