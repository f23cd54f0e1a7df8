/*
 * Prices the lines of a document being turned into another and builds the texts that go with it.
 * TransformLinePrice takes the price from one source per rule: the source line itself, GETPRICE,
 * the item record, the item cost or ReadLastPurchasePrice. The reads run on the caller's
 * transaction and nothing is kept between calls. MassTransformLine and TransformedReference only
 * build strings.
 */
#include "DocumentTransform.h"

#include <core/data/ItemCost.h>
#include <core/db/fbquery.h>

#include <QCoreApplication>

namespace {

QString trTransform(const char *text)
{
    return QCoreApplication::translate("TDocumentForm", text);
}

// QString::number writes a dot whatever the locale, and the replace makes it a comma: 12.5 at
// width 8 with 3 decimals gives two spaces and 12,500. A longer number is not cut.
QString CommaNumber(double value, int width, int decimals)
{
    return QString::number(value, 'f', decimals).replace(u'.', u',').rightJustified(width, u' ');
}

} // namespace

QStringList TransformRuleTexts()
{
    // The order must follow the values of TTransformRule.
    return {trTransform("Προεπιλεγμένη τιμή (παραστατικό)"), trTransform("Προτεινόμενη τιμή (σειρά)"),
            trTransform("Τιμή κόστους τρέχουσας χρήσης"),    trTransform("Τιμή κόστους προηγούμενης χρήσης"),
            trTransform("Λιανική τιμή"),                     trTransform("Ενδεικτική τιμή λιανικής"),
            trTransform("Χονδρική τιμή"),                    trTransform("Τελευταία τιμή αγοράς")};
}

double ReadLastPurchasePrice(fb::Transaction &transaction, const QString &barcode)
{
    // The DK_TYPE condition drops rows whose outer joins found no kind. The kind is that of the
    // series, not the header's RC_KIND. IS_ID decides between lines of the same date, and a null
    // price becomes 0.
    return fb::SelectValue(transaction,
                           QStringLiteral("SELECT FIRST 1 I.IS_PRICE FROM ITEMPRICE IP LEFT OUTER JOIN ITEMSALE I "
                                          "ON I.IP_ID = IP.IP_ID LEFT OUTER JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                                          "LEFT OUTER JOIN RECEIPT R ON R.RC_ID = I.RC_ID AND R.RC_POS = I.IS_POS "
                                          "LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                                          "LEFT OUTER JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
                                          "WHERE IP.IT_BARCODE = :BARCODE AND (DK.DK_TYPE = 1 OR DK.DK_TYPE = 9 "
                                          "OR DK.DK_TYPE = 11) ORDER BY R.RC_DATE DESC, I.IS_ID DESC"),
                           {{QStringLiteral("BARCODE"), barcode}})
        .toDouble();
}

std::optional<double> TransformLinePrice(fb::Transaction &transaction, TTransformRule rule,
                                         const TTransformSourceLine &line, const TTransformPriceContext &context)
{
    const auto price = [&](const char *column) {
        // A column name cannot be a bound parameter, so it is joined into the text.
        return fb::SelectValue(transaction,
                               QStringLiteral("SELECT ") + QLatin1String(column)
                                   + QStringLiteral(" FROM GETPRICE(:BARCODE, 0, :ACCPRICEID)"),
                               {{QStringLiteral("BARCODE"), line.Barcode}, {QStringLiteral("ACCPRICEID"), context.AccPriceId}})
            .toDouble();
    };
    switch (rule) {
    case TTransformRule::DocumentPrice:
        return line.Price;
    case TTransformRule::SeriesPrice:
        return std::nullopt;
    case TTransformRule::CurrentCost:
        return ReadItemCost(transaction, line.ItemId, context.FiscalYearId, context.CostMode);
    case TTransformRule::PreviousCost: {
        // Among years with a lower id, the one that starts last; when there is none, year 0 is
        // passed on.
        const QVariant previous = fb::SelectValue(
            transaction, QStringLiteral("SELECT FIRST 1 FY_ID FROM FISCALYEAR WHERE FY_ID < :NY_ID ORDER BY FY_DATE1 DESC"),
            {{QStringLiteral("NY_ID"), context.FiscalYearId}});
        return ReadItemCost(transaction, line.ItemId, previous.isNull() ? 0 : previous.toInt(), context.CostMode);
    }
    case TTransformRule::RetailPrice:
        return price("IP_PRICE");
    case TTransformRule::SuggestedRetail:
        return fb::SelectValue(transaction, QStringLiteral("SELECT IT_SUGGPRICE FROM ITEM WHERE IT_ID = :ITID"),
                               {{QStringLiteral("ITID"), line.ItemId}})
            .toDouble();
    case TTransformRule::WholesalePrice:
        return price("IP_WHPRICE");
    case TTransformRule::LastPurchase:
        return ReadLastPurchasePrice(transaction, line.Barcode);
    }
    return std::nullopt;
}

QString MassTransformLine(const QString &barcode, double quantity, double value, const QString &reference)
{
    // Only the barcode is cut to its width; a longer quantity, value or reference pushes the line
    // past 53 characters.
    return barcode.left(25).leftJustified(25, u' ') + u' ' + CommaNumber(quantity, 8, 3) + u' '
        + CommaNumber(value, 8, 2) + u' ' + reference.rightJustified(9, u' ');
}

QString TransformedReference(const QString &sourceRefDoc, const QString &target)
{
    const QString saved = QStringLiteral("@ ") + target;
    // A source text of blanks only is dropped; any other is kept untrimmed, so "@ A1" with target
    // B2 gives "@ A1, @ B2".
    return sourceRefDoc.trimmed().isEmpty() ? saved : sourceRefDoc + QStringLiteral(", ") + saved;
}
