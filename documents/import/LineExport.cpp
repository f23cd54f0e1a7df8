/*
 * Builds fixed-width export lines and finds the price to put in them. A TExportPricer settles its
 * choice on construction: a cost choice fixes the fiscal year, a stored price prepares one query,
 * and the document's price needs neither. PriceOf then branches in the same way, so the
 * constructor and PriceOf must agree on which choices have a query. Costs go through
 * ItemCostPrice, which builds its statement anew for each item.
 */
#include "LineExport.h"

#include <core/data/dataseterror.h>
#include <core/db/fbquery.h>

#include <QCoreApplication>

namespace {

QString Fixed(double value, int decimals, QChar separator)
{
    // QString::number writes a point whatever the locale, so the separator can be replaced
    // afterwards. 12.5 with 3 decimals and a comma becomes "12,500" with two blanks in front.
    QString text = QString::number(value, 'f', decimals);
    if (separator != u'.')
        text.replace(u'.', separator);
    return text.rightJustified(8, u' ');
}

} // namespace

QString FormatExportLine(const QString &barcode, double quantity, double price, double discount,
                         const QString &comment, QChar decimalSeparator)
{
    // The widths add up to 25 + 8 + 8 + 8 + 39 and four blanks, 92 in all, as long as each number
    // fits its 8 characters.
    return barcode.left(25).leftJustified(25, u' ') + u' ' + Fixed(quantity, 3, decimalSeparator) + u' ' +
           Fixed(price, 2, decimalSeparator) + u' ' + Fixed(discount, 3, decimalSeparator) + u' ' +
           comment.left(39).leftJustified(39, u' ');
}

QString UnknownCostModeText(int costMode)
{
    return QCoreApplication::translate("TLineExport", "Άγνωστος τρόπος κοστολόγησης (COST_MODE = %1)").arg(costMode);
}

int PreviousFiscalYearId(fb::Transaction &transaction, int fiscalYearId)
{
    // Candidates are the years with a smaller FY_ID; the start date only decides which of them
    // comes first.
    const QVariant id = fb::SelectValue(
        transaction, QStringLiteral("SELECT FY_ID FROM FISCALYEAR WHERE FY_ID < :NY_ID ORDER BY FY_DATE1 DESC"),
        {{QStringLiteral("NY_ID"), fiscalYearId}});
    return id.isValid() && !id.isNull() ? id.toInt() : 0;
}

double ItemCostPrice(fb::Transaction &transaction, int costMode, int itemId, int fiscalYearId)
{
    QString sql;
    switch (costMode) {
    case 0:
        sql = QStringLiteral("SELECT IT_ABUYPRICE AS IT_COST FROM ITEMFIN (:ITEM_ID, :FY_ID, -1)");
        break;
    case 1:
        sql = QStringLiteral("SELECT IT_LBUYPRICE AS IT_COST FROM ITEMFIN2 (:ITEM_ID, :FY_ID)");
        break;
    case 2:
        // The condition on FY_ID makes this statement take the same two parameters as the others,
        // so one call below serves all three. With a year of 0 it returns no row and the cost is
        // 0.
        sql = QStringLiteral("SELECT IT_SUGGCOST AS IT_COST FROM ITEM WHERE IT_ID = :ITEM_ID AND 0 <> :FY_ID");
        break;
    default:
        throw DataSetError(UnknownCostModeText(costMode));
    }
    const QVariant cost = fb::SelectValue(
        transaction, sql, {{QStringLiteral("ITEM_ID"), itemId}, {QStringLiteral("FY_ID"), fiscalYearId}});
    return cost.isValid() && !cost.isNull() ? cost.toDouble() : 0;
}

// FiscalYear stays -1 except for the two cost choices, and Query stays null except for the three
// stored prices. The transaction is held by reference and must outlive the pricer.
struct TExportPricer::Impl
{
    fb::Transaction &Transaction;
    TExportPrice Choice;
    int CostMode;
    int FiscalYear = -1;
    std::unique_ptr<fb::Query> Query;
};

TExportPricer::TExportPricer(fb::Transaction &transaction, TExportPrice choice, int costMode, int currentFiscalYear)
    : m(new Impl{transaction, choice, costMode, -1, nullptr})
{
    switch (choice) {
    case TExportPrice::CostThisYear:
        m->FiscalYear = currentFiscalYear;
        break;
    case TExportPrice::CostPreviousYear:
        // Gives 0 when there is no earlier year; PriceOf still asks for the cost with that 0.
        m->FiscalYear = PreviousFiscalYearId(transaction, currentFiscalYear);
        break;
    case TExportPrice::Retail:
        m->Query = std::make_unique<fb::Query>(
            &transaction, QStringLiteral("SELECT IP_PRICE AS PRICE FROM ITEMPRICE WHERE IT_ID = :ITID"));
        break;
    case TExportPrice::Suggested:
        m->Query = std::make_unique<fb::Query>(
            &transaction, QStringLiteral("SELECT IT_SUGGPRICE AS PRICE FROM ITEM WHERE IT_ID = :ITID"));
        break;
    case TExportPrice::Wholesale:
        m->Query = std::make_unique<fb::Query>(
            &transaction, QStringLiteral("SELECT IP_WHPRICE AS PRICE FROM ITEMPRICE WHERE IT_ID = :ITID"));
        break;
    case TExportPrice::Document:
        break;
    }
}

// Defined here because unique_ptr can delete Impl only where the type is complete; the header only
// declares it.
TExportPricer::~TExportPricer() = default;

double TExportPricer::PriceOf(int itemId, double documentPrice)
{
    switch (m->Choice) {
    case TExportPrice::Document:
        return documentPrice;
    case TExportPrice::CostThisYear:
    case TExportPrice::CostPreviousYear:
        return ItemCostPrice(m->Transaction, m->CostMode, itemId, m->FiscalYear);
    // Retail, suggested and wholesale prices go on to the prepared query. A new choice that has no
    // query in the constructor must return before this point, or a null pointer is used.
    default:
        break;
    }
    m->Query->setParam(QStringLiteral("ITID"), itemId);
    m->Query->execute();
    double price = 0;
    // An item without a row or with a NULL price is exported with 0. Of several ITEMPRICE rows the
    // first one returned counts, as the query sets no order.
    if (m->Query->next() && !m->Query->isNull(0))
        price = m->Query->asDouble(0);
    m->Query->close();
    return price;
}
