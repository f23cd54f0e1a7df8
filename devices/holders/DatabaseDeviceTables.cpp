/*
 * Reads the VAT and DEPARTMENT tables into arrays indexed by VAT category and by department
 * number, within the caller's transaction. Both readers grow their array as rows arrive and share
 * one helper that turns a VAT code into a category, with 0 for none.
 */
#include "DatabaseDeviceTables.h"

#include <framework/recordforms/Vats.h>

#include <core/db/fbquery.h>

using namespace Qt::StringLiterals;

namespace {

int VatIndexOfColumn(const fb::Query &query, int column)
{
    if (query.isNull(column))
        return 0;
    const QString code = query.asString(column);
    return code.isEmpty() ? 0 : VatCodeToIndex(code.at(0));
}

} // namespace

TArrVatData ReadDatabaseVatRates(fb::Transaction &transaction)
{
    TArrVatData rates;
    fb::Query query(&transaction, u"SELECT VAT_CODE, VAT_DATA FROM VAT ORDER BY VAT_CODE"_s);
    query.execute();
    while (query.next()) {
        const int k = VatIndexOfColumn(query, 0);
        if (k <= 0)
            continue;
        // Index 0 is kept as an unused slot, so category 3 needs four elements; skipped categories
        // hold 0.0.
        if (rates.size() < k + 1)
            rates.resize(k + 1, 0.0);
        // Codes sharing a category write the same element, and the last in VAT_CODE order wins.
        rates[k] = query.isNull(1) ? 0.0 : query.asDouble(1);
    }
    return rates;
}

TArrDepData ReadDatabaseDepartments(fb::Transaction &transaction)
{
    TArrDepData departments;
    // The outer join keeps departments without a VAT row; their null code becomes VatIndex 0.
    fb::Query query(&transaction,
        u"SELECT D.DP_NO, V.VAT_CODE, D.DEP_DEFVAT, D.DP_DESC "
        "FROM DEPARTMENT D LEFT OUTER JOIN VAT V ON D.VAT_ID = V.VAT_ID ORDER BY D.DP_NO"_s);
    query.execute();
    while (query.next()) {
        const qint64 number = query.isNull(0) ? 0 : query.asInt64(0);
        if (number <= 0)
            continue;
        if (departments.size() < number + 1)
            departments.resize(number + 1);
        TDepData &department = departments[number];
        department.VatIndex = VatIndexOfColumn(query, 1);
        department.DefaultForVat = !query.isNull(2) && query.asString(2) == u"T"_s ? 1 : 0;
        department.Name = query.isNull(3) ? QString() : query.asString(3).left(19);
    }
    return departments;
}
