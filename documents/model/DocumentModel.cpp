/*
 * Maps document types to the party and payment kind types they work with, formats document
 * numbers, and decides when a line or payment must change sign because its document gives back.
 * The posting code multiplies that sign into its amounts.
 */
#include "DocumentModel.h"

int PartyTypeOf(TDocType type)
{
    switch (type) {
    case TDocType::Purchases:
    case TDocType::SupplierPayments:
    case TDocType::Production:
        return 1;
    case TDocType::Sales:
    case TDocType::CustomerReceipts:
        return 2;
    case TDocType::ShiftDocuments:
    case TDocType::ShiftReceipts:
        return 6;
    case TDocType::Expenses:
        return 3;
    case TDocType::Incomes:
        return 4;
    case TDocType::Stock:
        return 5;
    case TDocType::LoyaltyPoints:
        break;
    }
    // Reached by LoyaltyPoints and by a value outside the enumeration; the switch has no default,
    // so a compiler can warn about an enumerator left out.
    return 0;
}

int PayKindTypeOf(TDocType type)
{
    switch (type) {
    case TDocType::Purchases:
    case TDocType::SupplierPayments:
    case TDocType::Expenses:
        return 1;
    case TDocType::Sales:
    case TDocType::CustomerReceipts:
    case TDocType::Incomes:
        return 2;
    case TDocType::ShiftDocuments:
        return 5;
    case TDocType::ShiftReceipts:
        return 6;
    case TDocType::Production:
    case TDocType::LoyaltyPoints:
    case TDocType::Stock:
        break;
    }
    return 0;
}

QString FormatDocNumber(qint64 number)
{
    // The precision pads with zeros and does not cut: 42 gives "000042", 1234567 stays whole.
    return QString::asprintf("%6.6lld", static_cast<long long>(number));
}

bool IsReturningKind(const TDocKind &kind)
{
    // Sign is left out: a cancelling kind is judged by its factors alone.
    return GivesBack({kind.AccountDebit, kind.AccountCredit, kind.ValueIn, kind.ValueOut, kind.QuantIn, kind.QuantOut,
                      kind.NoValueIn, kind.NoValueOut});
}

bool IsReturningKind(const TPayKind &kind)
{
    return GivesBack({kind.AccountDebit, kind.AccountCredit});
}

int ReturnSign(const TDocKind &document, const TDocKind &line)
{
    // A returning document with an ordinary sale line gives -1; with a returning line it gives 1,
    // since the line's own factors are already negative.
    return IsReturningKind(document) && !IsReturningKind(line) ? -1 : 1;
}

int ReturnSign(const TDocKind &document, const TPayKind &payment)
{
    return IsReturningKind(document) && !IsReturningKind(payment) ? -1 : 1;
}
