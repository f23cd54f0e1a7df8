#pragma once

#include <QString>

namespace fb {
class Transaction;
}

// Account documents: documents of a party that consist of a header only (series,
// number, date and time, party, value and reason), stored as RECEIPT rows without
// lines or payments. Their save posts nothing into the totals; the rebuild of the
// totals (DocumentTotals.h) takes them in by their kind.

// The two kinds of account documents: the customers' (document type 4, parties of
// type 2) and the suppliers' (type 3, parties of type 1).
struct TAccountDocKind
{
    int DocType = 0;
    int PartyType = 0;
};
inline constexpr TAccountDocKind CustomerAccountDocs{4, 2};
inline constexpr TAccountDocKind SupplierAccountDocs{3, 1};

// The header statement of the kind's documents, with the series code and the
// party's columns; "/*FLT1*/" takes the record cycle's condition.
QString AccountDocumentSelect(const TAccountDocKind &kind);
// The insert and update statements: the columns an account document writes.
QString AccountDocumentInsert();
QString AccountDocumentModify();
// The series of the kind, by code, with their kind's columns.
QString AccountDocSeriesSelect(const TAccountDocKind &kind);
// The parties of the kind; "/*FLT1*/" takes the look-up's condition.
QString AccountDocPartySelect(const TAccountDocKind &kind);

// The number a new document of series dsId shows while it is entered: the next
// number of its counter (its own, or the shared one), empty when the series
// numbers nothing.
QString ProposeAccountDocNumber(fb::Transaction &transaction, int dsId);
// Inside the saving transaction: a series that numbers automatically gives the new
// document its number from its counter (incremented now, locked until the commit);
// empty when the number stays as the user typed it.
QString TakeAccountDocNumber(fb::Transaction &transaction, int dsId);
