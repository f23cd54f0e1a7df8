#include "DocumentModel.h"

#include <QStringList>

#include <initializer_list>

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
    return QString::asprintf("%6.6lld", static_cast<long long>(number));
}

namespace {

bool GivesBack(std::initializer_list<int> factors)
{
    bool negative = false;
    for (const int factor : factors) {
        if (factor > 0)
            return false;
        negative = negative || factor < 0;
    }
    return negative;
}

} // namespace

bool IsReturningKind(const TDocKind &kind)
{
    return GivesBack({kind.AccountDebit, kind.AccountCredit, kind.ValueIn, kind.ValueOut, kind.QuantIn, kind.QuantOut,
                      kind.NoValueIn, kind.NoValueOut});
}

bool IsReturningKind(const TPayKind &kind)
{
    return GivesBack({kind.AccountDebit, kind.AccountCredit});
}

int ReturnSign(const TDocKind &document, const TDocKind &line)
{
    return IsReturningKind(document) && !IsReturningKind(line) ? -1 : 1;
}

int ReturnSign(const TDocKind &document, const TPayKind &payment)
{
    return IsReturningKind(document) && !IsReturningKind(payment) ? -1 : 1;
}

namespace {

// Whether the factors (SQL expressions) give back: none positive, one negative.
QString GivesBackSql(const QString &alias, std::initializer_list<const char *> columns)
{
    QStringList factors;
    for (const char *column : columns)
        factors << QStringLiteral("COALESCE(%1.%2, 0)").arg(alias, QLatin1String(column));
    const QString list = factors.join(QStringLiteral(", "));
    return QStringLiteral("(MAXVALUE(%1) <= 0 AND MINVALUE(%1) < 0)").arg(list);
}

} // namespace

QString ReturningKindSql(const QString &kind)
{
    return GivesBackSql(kind, {"DK_AC_DF", "DK_AC_CF", "DK_ST_IVF", "DK_ST_OVF", "DK_ST_IQF", "DK_ST_OQF", "DK_ST_NVIF",
                               "DK_ST_NVOF"});
}

QString ReturnSignSql(const QString &documentKind, const QString &lineKind)
{
    return QStringLiteral("(CASE WHEN %1 AND NOT %2 THEN -1 ELSE 1 END)")
        .arg(ReturningKindSql(documentKind), ReturningKindSql(lineKind));
}

QString PaymentReturnSignSql(const QString &documentKind, const QString &payKind)
{
    return QStringLiteral("(CASE WHEN %1 AND NOT %2 THEN -1 ELSE 1 END)")
        .arg(ReturningKindSql(documentKind), GivesBackSql(payKind, {"PK_AC_DF", "PK_AC_CF"}));
}
