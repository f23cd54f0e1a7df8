/*
 * Decides where a party's discount applies and which discount a new line starts with. Both
 * PartyDiscountInHeader overloads use the same setting name, one through the application's
 * settings and one through a query on the caller's transaction. NewLineDiscount takes that answer
 * as a plain flag and leaves the price list lookup to a callback.
 */
#include "PartyDiscount.h"

#include "DocumentModel.h"

#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>

namespace {

QString partyDiscountKey(int docType)
{
    return docType == static_cast<int>(TDocType::Purchases) ? QStringLiteral("SUPPLIERDISC_INTOTAL")
                                                            : QStringLiteral("ACCOUNTDISC_INTOTAL");
}

} // namespace

bool PartyDiscountInHeader(int docType)
{
    return GetAppInfoValue(partyDiscountKey(docType), QStringLiteral("T")) == u"T";
}

bool PartyDiscountInHeader(fb::Transaction &transaction, int docType)
{
    const std::unique_ptr<fb::Query> row =
        fb::SelectRows(transaction, QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = :K"),
                       {{QStringLiteral("K"), partyDiscountKey(docType)}});
    if (!row->next())
        return true;
    // A row that exists but holds null means false, whereas a missing row means true.
    return !row->isNull(0) && row->asString(0) == u"T";
}

double ReadPriceListDiscount(fb::Transaction &transaction, const QString &barcode, int accountId)
{
    // Both end dates are included, and a list with a null date never matches, since the comparison
    // isn't true.
    return fb::SelectValue(transaction,
                           QStringLiteral("SELECT FIRST 1 PRD.PLD_DISCP FROM PRICELISTDATA PRD LEFT OUTER JOIN PRICELIST "
                                          "PR ON PR.PL_ID = PRD.PL_ID WHERE PRD.IT_BARCODE = :BARCODE AND PR.ACC_ID = "
                                          ":ACCID AND PR.PL_ACTIVE = 'T' AND (PR.PL_DATE1 <= CURRENT_DATE AND "
                                          "PR.PL_DATE2 >= CURRENT_DATE)"),
                           {{QStringLiteral("BARCODE"), barcode}, {QStringLiteral("ACCID"), accountId}})
        .toDouble();
}

double NewLineDiscount(bool supplierPriceList, bool inHeader, double partyDiscount,
                       const std::function<double()> &priceListDiscount)
{
    // The price list wins even when the discount goes to the header. The callback runs only here,
    // so other lines cost no lookup; it must not be empty when the flag is set. Otherwise a party
    // discount of 5 gives 0 with inHeader and 5 without.
    if (supplierPriceList)
        return priceListDiscount();
    return inHeader ? 0 : partyDiscount;
}
