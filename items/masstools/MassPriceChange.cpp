#include "MassPriceChange.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>

#include <optional>

namespace masspricechange {

void Exec(fb::Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    fb::ExecuteWrite(transaction, sql, params);
}

double Number(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// The open-ended price row of the barcode valid today, of the price list when it
// has one, else the general one; nothing when there is none.
std::optional<std::pair<double, double>> SourcePrices(fb::Transaction &transaction, const QString &barcode,
                                                      int priceList)
{
    fb::Query query(&transaction,
                    QStringLiteral("SELECT GP0.IP_PRICE, GP0.IP_WHPRICE FROM ITEMPRICE IP LEFT OUTER JOIN "
                                   "GETPRICE(IP.IT_BARCODE, 1, :IPC) GP0 ON IP.IP_ID = GP0.IP_ID "
                                   "WHERE IP.IT_BARCODE = :IT_BARCODE AND GP0.IP_ID IS NOT NULL"));
    query.setParam(QStringLiteral("IPC"), priceList);
    query.setParam(QStringLiteral("IT_BARCODE"), barcode);
    query.execute();
    if (!query.next())
        return std::nullopt;
    return std::make_pair(Number(query.value(0)), Number(query.value(1)));
}

QVariant FirstValue(fb::Transaction &transaction, const QString &sql, int itemId, int fiscalYear)
{
    fb::Query query(&transaction, sql);
    query.setParam(QStringLiteral("IT_ID"), itemId);
    query.setParam(QStringLiteral("FYID"), fiscalYear);
    query.execute();
    return query.next() ? query.value(0) : QVariant();
}

// The row's values for one formula: the source row's prices and, when the list
// was read without them, the item's purchase prices of the fiscal year.
TPriceFormulaRow FormulaRow(fb::Transaction &transaction, const TMassPriceRow &row, const TPriceFormula &formula,
                            int fiscalYear)
{
    TPriceFormulaRow values = row.Values;
    if (formula.NeedsSourcePrice() && formula.Source != TPriceSource::Current) {
        const int priceList = formula.Source == TPriceSource::PriceList ? formula.PriceListId : 0;
        const auto prices = SourcePrices(transaction, row.Barcode, priceList);
        values.Price = prices ? prices->first : 0;
        values.WhPrice = prices ? prices->second : 0;
    }
    if (formula.NeedsPurchasePrices()) {
        if (!values.AverageBuy)
            values.AverageBuy = Number(FirstValue(
                transaction, QStringLiteral("SELECT IT_ABUYPRICE FROM ITEMFIN(:IT_ID, :FYID, -1)"), row.ItId, fiscalYear));
        if (!values.LastBuy)
            values.LastBuy = Number(FirstValue(
                transaction, QStringLiteral("SELECT IT_LBUYPRICE FROM ITEMFIN2(:IT_ID, :FYID)"), row.ItId, fiscalYear));
    }
    return values;
}

QList<int> ItemPriceRows(fb::Transaction &transaction, int itemId)
{
    fb::Query query(&transaction, QStringLiteral("SELECT IP.IP_ID FROM ITEMPRICE IP WHERE IP.IT_ID = :IT_ID"));
    query.setParam(QStringLiteral("IT_ID"), itemId);
    query.execute();
    QList<int> rows;
    while (query.next())
        rows.append(int(query.asInt64(0)));
    return rows;
}

} // namespace masspricechange

void RunMassPriceChange(fb::Transaction &transaction, const QList<TMassPriceRow> &rows, const TMassPriceChange &change)
{
    using namespace masspricechange;
    const QString retailUpdate = QStringLiteral(
        "UPDATE ITEMPRICE SET IP_PRICE = :IP_PRICE, IP_UPDATETIME = CURRENT_TIMESTAMP, IP_UPDATETYPE = 9, "
        "IP_VERSION = GEN_ID(PRICEVER_SEQ, 1) WHERE IP_ID = :IP_ID AND (IP_PRICE <> :IP_PRICE OR IP_PRICE IS NULL)");
    const QString wholesaleUpdate = QStringLiteral(
        "UPDATE ITEMPRICE SET IP_WHPRICE = :IP_PRICE, IP_VERSION = GEN_ID(PRICEVER_SEQ, 1) "
        "WHERE IP_ID = :IP_ID AND (IP_WHPRICE <> :IP_PRICE OR IP_WHPRICE IS NULL)");
    const auto apply = [&](const TMassPriceRow &row, const TPriceFormula &formula, const QString &update) {
        const double price =
            RoundDecimals(change.CurrencyDecimals, ComputeNewPrice(formula, FormulaRow(transaction, row, formula,
                                                                                     change.FiscalYearId)));
        if (row.IpId.isNull())
            return;
        Exec(transaction, update, {{QStringLiteral("IP_PRICE"), price}, {QStringLiteral("IP_ID"), row.IpId}});
        if (formula.StoresPercentage())
            Exec(transaction,
                 QStringLiteral("UPDATE ITEMPRICE SET IP_CDISC = :IP_CDISC WHERE IP_ID = :IP_ID AND ACC_PRICEID > 0"),
                 {{QStringLiteral("IP_CDISC"), RoundDecimals(3, 100 - 100 * formula.Multiplier())},
                  {QStringLiteral("IP_ID"), row.IpId}});
        if (!row.CommonPrice)
            return;
        for (const int sibling : ItemPriceRows(transaction, row.ItId))
            Exec(transaction, update, {{QStringLiteral("IP_PRICE"), price}, {QStringLiteral("IP_ID"), sibling}});
    };
    for (const TMassPriceRow &row : rows) {
        if (change.Retail)
            apply(row, change.RetailFormula, retailUpdate);
        if (change.Wholesale)
            apply(row, change.WholesaleFormula, wholesaleUpdate);
    }
}

void ApplyMassPriceChange(fb::Transaction &transaction, const QList<TMassPriceRow> &rows,
                          const TMassPriceChange &change, bool keepOpen)
{
    if (!transaction.isActive())
        transaction.start();
    try {
        RunMassPriceChange(transaction, rows, change);
        if (keepOpen)
            transaction.commitRetaining();
        else
            transaction.commit();
    } catch (...) {
        if (transaction.isActive())
            transaction.rollbackRetaining();
        throw;
    }
}
