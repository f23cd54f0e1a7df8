/*
 * Builds the SQL for the lists of store documents and for a document's lines, and writes a
 * document out as fixed-width text. Both lists share one SELECT and differ in the filter put at
 * its marker; with groupZero the test on the user is left out. StoreDocumentLinesText runs the
 * lines' statement and has StoreDocumentLineText format each row.
 */
#include "StoreDocuments.h"

#include "StoreJson.h"

#include <core/db/fbquery.h>

#include <QStringList>
#include <QVariantMap>

namespace {

// A number with two decimals and the decimal comma, right-justified in 8.
QString TwoDecimals(double value)
{
    // 3.5 becomes "    3,50"; a number longer than 8 characters is not cut and widens the line.
    return QString::asprintf("%8.2f", value).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The documents with user, warehouse and line count, newest first; the filter
// goes at marker 1.
QString StoreDocumentsSql()
{
    // COUNT skips nulls, so a document without lines shows 0.
    return QStringLiteral(
        "SELECT SD.SD_ID, SD.SD_NAME, SD.SD_DATE, SD.SD_TIME, U.USER_NAME, WH.WH_DESC, COUNT(SDI.SDI_ID) AS ITEM_COUNT "
        "FROM STORE_DOC SD LEFT OUTER JOIN USERS U ON U.USER_ID=SD.USER_ID "
        "LEFT OUTER JOIN STORE_DOCITEM SDI ON SDI.SD_ID=SD.SD_ID "
        "LEFT OUTER JOIN WHOUSE WH ON WH.WH_ID=SD.WH_ID /*FLD1*/ "
        "GROUP BY SD.SD_ID, SD.SD_NAME, SD.SD_DATE, SD.SD_TIME, U.USER_NAME, WH.WH_DESC "
        "ORDER BY SD.SD_DATE DESC , SD.SD_TIME DESC");
}

} // namespace

QString StoreDocumentListSql(const QList<int> &types, bool groupZero)
{
    const QString filter = groupZero ? QStringLiteral("WHERE SD.SD_TYPE IN (/*FLD2*/) ")
                                     : QStringLiteral("WHERE SD.USER_ID=:USERID AND SD.SD_TYPE IN (/*FLD2*/) ");
    // The filter goes in first, because it carries marker 2. A caller has :USERID to bind only
    // when groupZero is false.
    return ReplaceFieldMarker(2, StoreDocTypeList(types), ReplaceFieldMarker(1, filter, StoreDocumentsSql()));
}

QString StoreDocumentBrowserSql(bool groupZero)
{
    return ReplaceFieldMarker(1,
                              groupZero ? QStringLiteral("WHERE SD.SD_TYPE = :SD_TYPE ")
                                        : QStringLiteral("WHERE SD.USER_ID=:USERID AND SD.SD_TYPE = :SD_TYPE "),
                              StoreDocumentsSql());
}

QString StoreDocumentLinesSql()
{
    // Both joins are inner: a line whose barcode GETPRICE finds no price for is left out here,
    // though the document list counts it.
    return QStringLiteral(
        "SELECT  SDI_ID,  SD_ID,  SDI_BARCODE,  SDI_PRICE,  SDI_QUANT,  IT.IT_CODE,  IT.IT_SUPCODE,  0 AS IT_REMAIN, "
        "IT.IT_COMPOQUANT,  IP.IT_DESC,  IP.IP_PRICE FROM STORE_DOCITEM SDI "
        "JOIN ITEMPRICE IP ON IP.IP_ID =(SELECT IP_ID FROM GETPRICE(SDI.SDI_BARCODE,1,0)) "
        "JOIN ITEM IT ON IT.IT_ID =IP.IT_ID WHERE SDI.SD_ID=:id");
}

bool IsGroupZeroUser(fb::Transaction &transaction, int userId)
{
    const QVariant group = fb::SelectValue(transaction, QStringLiteral("SELECT UG_ID FROM USERS WHERE USER_ID=:ID"),
                                           {{QStringLiteral("ID"), userId}});
    // A null value would turn into 0, so an unknown user or one without a group is ruled out
    // before the comparison.
    return group.isValid() && !group.isNull() && group.toInt() == 0;
}

QString StoreDocumentLineText(const QList<int> &types, QChar separator, const QString &barcode, double price,
                              double quantity, const QString &description)
{
    const QString code = barcode.leftJustified(15, QLatin1Char(' '));
    // Price lists are tested first, so types holding both kinds give the price form.
    if (types.contains(sdtPriceLists))
        return code + separator + TwoDecimals(price);
    if (types.contains(sdtOrders))
        return code + separator + TwoDecimals(quantity) + separator + description.leftJustified(39, QLatin1Char(' '));
    // Barcode 12345678 with quantity 2 and separator ; gives "12345678       ;    2,00".
    return code + separator + TwoDecimals(quantity);
}

QString StoreDocumentLinesText(fb::Transaction &transaction, int documentId, const QList<int> &types,
                               QChar separator)
{
    const auto lines = fb::SelectRows(transaction, StoreDocumentLinesSql(), {{QStringLiteral("id"), documentId}});
    const int barcode = lines->columnIndex(QStringLiteral("SDI_BARCODE"));
    const int price = lines->columnIndex(QStringLiteral("SDI_PRICE"));
    const int quantity = lines->columnIndex(QStringLiteral("SDI_QUANT"));
    const int description = lines->columnIndex(QStringLiteral("IT_DESC"));
    QStringList texts;
    while (lines->next()) {
        texts << StoreDocumentLineText(types, separator, lines->asString(barcode), lines->asDouble(price),
                                       lines->asDouble(quantity), lines->asString(description));
    }
    // No line break follows the last line, and a document without lines gives an empty text.
    return texts.join(QStringLiteral("\r\n"));
}
