/*
 * Re-prices items from a purchase line and writes the outcome to the database. The calculations
 * turn net value and quantity into a unit cost, scale it by factors for discounts, VAT and markup,
 * and add the fixed cost last; the inverse functions peel these off again to find the markup
 * behind a typed price. TRecalcOptions::Read supplies modes and switches, and WritePriceChanges
 * stores the results on the caller's transaction, collecting failures instead of stopping.
 */
#include "PriceRecalc.h"

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/data/AppInfo.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>

#include <QCoreApplication>

#include <functional>

namespace {

// The tolerance keeps a rounding residue next to 0 from being used as a divisor.
bool IsZero(double value)
{
    return SignWithTolerance(value) == 0;
}

// Applies a markup to a price factor: on the cost, or on the sale price (bit 0).
double WithMarkup(double factor, double markup, int mode)
{
    if ((mode & 1) == 0)
        return factor * (1 + markup / 100);
    // A markup of 100 % of the sale price would divide by 0, so the factor comes back unmarked.
    if (IsZero(markup - 100))
        return factor;
    // The markup is a share of the sale price here: 20 on a factor of 1 gives 1 / 0.8 = 1.25, and
    // 0.25 is 20 % of 1.25.
    return factor / (1 - markup / 100);
}

// Undoes WithMarkup, with k the marked-up amount over the plain one. For k = 1.25 the result is 25
// on the cost, or (1 - 0.8) * 100 = 20 on the sale price. A k of 0 has no markup of the second
// kind, so current is returned.
double MarkupOfFactor(double k, int mode, double current)
{
    if ((mode & 1) == 0)
        return (k - 1) * 100;
    return IsZero(k) ? current : (1 - 1 / k) * 100;
}

} // namespace

double RecalcUnitCost(const TRecalcLine &line)
{
    return line.Quant == 0 ? 0 : line.NetValue / line.Quant;
}

double RecalcCostFactor(const TRecalcLine &line, int mode)
{
    // With bit 1 clear the discount is put back on top: DocValue 200 and DocDisc 20 give 1.1. A
    // DocValue of 0 leaves the factor at 1.
    const double documentFactor = (mode & 2) == 0 && !IsZero(line.DocValue) ? 1 + line.DocDisc / line.DocValue : 1;
    // With bit 2 clear the net value is scaled up to what it was before the line discount: 20 %
    // gives 1 / 0.8 = 1.25. At 100 % the division is impossible and the factor stays 1.
    const double lineFactor = (mode & 4) == 0 && !IsZero(100 - line.DiscP) ? 1 / (1 - line.DiscP / 100) : 1;
    return documentFactor * lineFactor;
}

TRecalcPriceResult CalcRetailPrice(const TRecalcLine &line, int mode, int priceDecimals, int costDecimals)
{
    const double u = RecalcUnitCost(line);
    const double f = RecalcCostFactor(line, mode);
    const double g = WithMarkup(f * (1 + line.LineVat / 100), line.Markup, mode);
    // The fixed cost joins after VAT and markup, so neither is charged on it. NetValue 100, Quant
    // 10, no discounts, LineVat 24, Markup 50 on the cost and FixedCost 0.4 give u = 10, f = 1, g
    // = 1.86 and a price of 19. Both results are rounded once, from unrounded factors.
    return {RoundDecimals(costDecimals, u * f), RoundDecimals(priceDecimals, u * g + line.FixedCost)};
}

TRecalcPriceResult CalcWholesalePrice(const TRecalcLine &line, int mode, int priceDecimals, int costDecimals)
{
    const double u = RecalcUnitCost(line);
    const double f = RecalcCostFactor(line, mode);
    const double g = WithMarkup(f, line.WhMarkup, mode);
    return {RoundDecimals(costDecimals, u * f), RoundDecimals(priceDecimals, u * g + line.FixedCost)};
}

double CalcMarkupFromPrice(const TRecalcLine &line, int mode, double newPrice)
{
    const double t = RecalcUnitCost(line) * RecalcCostFactor(line, mode) * (1 + line.ItemVat / 100);
    // The fixed cost was added last, so it comes off first. A price of 19 with FixedCost 0.4 and
    // ItemVat 24 on a unit cost of 10 gives t = 12.4, k = 18.6 / 12.4 = 1.5 and a markup of 50 on
    // the cost.
    const double k = IsZero(t) ? 0 : (newPrice - line.FixedCost) / t;
    return MarkupOfFactor(k, mode, line.Markup);
}

double CalcWholesaleMarkupFromPrice(const TRecalcLine &line, int mode, double newWhPrice)
{
    const double t = RecalcUnitCost(line) * RecalcCostFactor(line, mode);
    const double k = IsZero(t) ? 0 : (newWhPrice - line.FixedCost) / t;
    return MarkupOfFactor(k, mode, line.WhMarkup);
}

bool CalcProfitAndMargin(double newPrice, double cost, double vatRate, int priceDecimals, double &profit,
                         double &margin)
{
    if (vatRate <= 0)
        return false;
    // The rounded net price is the base of both figures: 12.40 at 24 % is 10.00 net, so a cost of
    // 8 leaves a profit of 2 and a margin of 20 % of the net price.
    const double net = RoundDecimals(priceDecimals, newPrice / (1 + vatRate / 100));
    profit = net - cost;
    if (net > 0)
        margin = profit / net * 100;
    return true;
}

double CustomerPriceFromDiscount(double linePrice, double discount, int priceDecimals)
{
    return RoundDecimals(priceDecimals, linePrice - linePrice * discount / 100);
}

double CustomerDiscountFromPrice(double linePrice, double customerPrice, int priceDecimals)
{
    return IsZero(linePrice) ? 0 : RoundDecimals(priceDecimals, 100 - customerPrice * 100 / linePrice);
}

TRecalcOptions TRecalcOptions::Read()
{
    // A missing key counts as T; a stored value other than exactly T is off.
    const auto on = [](const char *key) { return GetAppInfoValue(QLatin1String(key), QStringLiteral("T")) == u"T"; };
    TRecalcOptions options;
    options.Retail = on("PURCHASE_RECALCSALEPRICES");
    options.Wholesale = on("PURCHASE_WHRECALCSALEPRICES");
    options.RetailMode = GetAppInfoInt(QStringLiteral("PURCHASE_RECALCMODE"), 2);
    options.WholesaleMode = GetAppInfoInt(QStringLiteral("PURCHASE_WHRECALCMODE"), 2);
    // Labels and customer prices depend on retail re-pricing. With Retail off, && stops before
    // on(), so these two keys are not even read.
    options.PrintLabel = options.Retail && on("PURCHASE_PRINTLABEL");
    options.CustomerPrices = options.Retail && on("PURCHASE_CUSTPRICES");
    options.ShowFinancial = on("SHOW_RECALC_FINANCIAL");
    return options;
}

QList<TCustomerPriceRow> ReadCustomerPrices(fb::Transaction &transaction, const QString &barcode)
{
    // The outer joins keep a price that has no ITEMPRICE or CUSTOMERPRICE partner. The reads below
    // go by column position, so the select list and the indexes must change together.
    fb::Query query(&transaction,
                    QStringLiteral("SELECT GP.IP_ID, GP.ACC_PRICEID, GP.IP_PRICE, IP.IT_DESC, IP.IP_CDISC, CP.CP_DESC "
                                   "FROM GETPRICE(:BARCODE, -3, 0) GP "
                                   "LEFT OUTER JOIN ITEMPRICE IP ON IP.IP_ID = GP.IP_ID "
                                   "LEFT OUTER JOIN CUSTOMERPRICE CP ON CP.CP_ID = GP.ACC_PRICEID "
                                   "ORDER BY GP.ACC_PRICEID"));
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.execute();
    QList<TCustomerPriceRow> rows;
    while (query.next()) {
        TCustomerPriceRow row;
        row.Update.IpId = int(query.asInt64(0));
        row.Update.PriceId = int(query.asInt64(1));
        row.Update.OldPrice = query.asDouble(2);
        row.Update.Barcode = barcode;
        row.Desc = query.asString(3);
        row.Update.Discount = query.asDouble(4);
        row.PriceList = query.asString(5).trimmed();
        rows.append(row);
    }
    return rows;
}

QVariant FindSuggestedPrice(TDataSet &lines, const QString &barcode)
{
    const TField *barcodeField = lines.FindField(QStringLiteral("it_barcode"));
    const TField *priceField = lines.FindField(QStringLiteral("IT_SUGGPRICE"));
    if (!lines.Active() || !barcodeField || !priceField)
        return {};
    for (int row = 0; row < lines.RecordCount(); ++row) {
        if (lines.ValueAt(row, *barcodeField).toString().trimmed() != barcode)
            continue;
        // A matching row without a price does not end the search; a later row of the same barcode
        // may carry one. The barcode asked for must come trimmed, since just the row's side is
        // trimmed above.
        const QVariant price = lines.ValueAt(row, *priceField);
        if (!price.isNull() && price.toDouble() != 0)
            return price;
    }
    return {};
}

namespace {

// Runs one statement; a failure is noted with the barcode it concerns.
void Attempt(QStringList &failures, const QString &barcode, const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const std::exception &error) {
        failures.append(QCoreApplication::translate("PriceRecalc", "Κωδικός %1: %2")
                            .arg(barcode, QString::fromUtf8(error.what())));
    }
}

void Run(fb::Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    fb::Query query(&transaction, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.execute();
}

} // namespace

QStringList WritePriceChanges(fb::Transaction &transaction, const TRecalcOptions &options,
                              const QList<TPriceLineUpdate> &lines, const QList<TCustomerPriceUpdate> &customerPrices,
                              const QDate &workingDate)
{
    QStringList failures;
    if (options.Retail) {
        // The common price goes first, by item; the pass below then sets each line's own row by
        // IP_ID, so its NewPrice has the last word.
        for (const TPriceLineUpdate &line : lines) {
            if (!line.CommonPrice || line.NewPrice == line.OldPrice)
                continue;
            Attempt(failures, line.Barcode, [&] {
                QVariantMap params = {{QStringLiteral("IP_PRICE"), line.NewPrice},
                                      {QStringLiteral("IP_DATEVALID1"), workingDate},
                                      {QStringLiteral("IT_ID"), line.ItId}};
                QString set = QStringLiteral("IP_PRICE = :IP_PRICE, ");
                if (options.Wholesale) {
                    set += QStringLiteral("IP_WHPRICE = :IP_WHPRICE, ");
                    params.insert(QStringLiteral("IP_WHPRICE"), line.NewWhPrice);
                }
                // A row that starts today is left alone unless the working date is today too, so
                // saving under an earlier working date does not move its start back.
                Run(transaction,
                    QStringLiteral("UPDATE ITEMPRICE SET ") + set +
                        QStringLiteral("IP_DATEVALID1 = :IP_DATEVALID1, IP_UPDATETYPE = 3, "
                                       "IP_UPDATETIME = CURRENT_TIMESTAMP, IP_PRICEDATE = CURRENT_TIMESTAMP "
                                       "WHERE IT_ID = :IT_ID AND ACC_PRICEID = 0 AND IP_DATEVALID2 IS NULL AND "
                                       "(IP_DATEVALID1 <> CURRENT_DATE OR IP_DATEVALID1 = :IP_DATEVALID1)"),
                    params);
            });
        }
    }
    for (const TPriceLineUpdate &line : lines) {
        if (options.Retail) {
            Attempt(failures, line.Barcode, [&] {
                // The price test in WHERE leaves version and timestamps as they are when the row
                // already has this price.
                Run(transaction,
                    QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = :IP_PRICE, IP_UPDATETIME = CURRENT_TIMESTAMP, "
                                   "IP_PRICEDATE = CURRENT_TIMESTAMP, IP_UPDATETYPE = 3, "
                                   "IP_VERSION = GEN_ID(PRICEVER_SEQ, 1) WHERE IP_ID = :IP_ID AND IP_PRICE <> :IP_PRICE"),
                    {{QStringLiteral("IP_PRICE"), line.NewPrice}, {QStringLiteral("IP_ID"), line.IpId}});
            });
            Attempt(failures, line.Barcode, [&] {
                Run(transaction,
                    QStringLiteral("UPDATE ITEM SET IT_MARKUP = :IT_MARKUP, IT_SUGGPRICE = :IT_SUGGPRICE WHERE IT_ID = :IT_ID"),
                    {{QStringLiteral("IT_MARKUP"), line.Markup}, {QStringLiteral("IT_SUGGPRICE"), line.SuggPrice},
                     {QStringLiteral("IT_ID"), line.ItId}});
                // Both statements share one Attempt: if the first fails, the date is not stamped.
                // An empty or 0 suggestion is stored too, but gets no date.
                if (!line.SuggPrice.isNull() && line.SuggPrice.toDouble() != 0)
                    Run(transaction, QStringLiteral("UPDATE ITEM SET IT_SUGGDATE = CURRENT_TIMESTAMP WHERE IT_CODE = :IT_CODE"),
                        {{QStringLiteral("IT_CODE"), line.ItCode}});
            });
        }
        if (options.Wholesale) {
            Attempt(failures, line.Barcode, [&] {
                Run(transaction,
                    QStringLiteral("UPDATE ITEMPRICE SET IP_WHPRICE = :IP_WHPRICE, IP_VERSION = GEN_ID(PRICEVER_SEQ, 1) "
                                   "WHERE IP_ID = :IP_ID AND IP_WHPRICE <> :IP_WHPRICE"),
                    {{QStringLiteral("IP_WHPRICE"), line.NewWhPrice}, {QStringLiteral("IP_ID"), line.IpId}});
            });
            Attempt(failures, line.Barcode, [&] {
                Run(transaction, QStringLiteral("UPDATE ITEM SET IT_WHMARKUP = :IT_WHMARKUP WHERE IT_ID = :IT_ID"),
                    {{QStringLiteral("IT_WHMARKUP"), line.WhMarkup}, {QStringLiteral("IT_ID"), line.ItId}});
            });
        }
    }
    for (const TCustomerPriceUpdate &row : customerPrices) {
        if (row.NewPrice == row.OldPrice)
            continue;
        Attempt(failures, row.Barcode, [&] {
            Run(transaction,
                QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = :IP_PRICE, IP_DATEVALID1 = :IP_DATEVALID1, "
                               "IP_CDISC = :IP_CDISC, IP_UPDATETYPE = 3, IP_UPDATETIME = CURRENT_TIMESTAMP "
                               "WHERE IP_ID = :IP_ID AND ACC_PRICEID = :ACC_PRICEID"),
                {{QStringLiteral("IP_PRICE"), row.NewPrice}, {QStringLiteral("IP_DATEVALID1"), workingDate},
                 {QStringLiteral("IP_CDISC"), row.Discount}, {QStringLiteral("IP_ID"), row.IpId},
                 {QStringLiteral("ACC_PRICEID"), row.PriceId}});
        });
    }
    return failures;
}
