/*
 * Adds a new item with its price, reads an item's stock and bonus exclusion, finds couriers and
 * sellers, and recalls a stored receipt by its barcode. InsertNewItem opens and ends its own
 * transaction on the connection; the other database functions run in the caller's transaction and
 * never end it. GetItemStock and SelectCourier turn database errors into an empty answer, and
 * InsertNewItem reports those of its inserts as text, while the remaining lookups let them through
 * to the caller.
 */
#include "RetailItemServices.h"

#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

namespace {

// Null reads as 0, so ids from outer-joined tables can be compared and stored as plain numbers.
int IntOf(const fb::Query &query, int column)
{
    return query.isNull(column) ? 0 : int(query.asInt64(column));
}

} // namespace

QString MissingItemDataMessage()
{
    return QCoreApplication::translate("TRetailDBForm", "Ελλειπή στοιχεία είδους\r\nΗ εγγραφή δεν θα καταχωρηθεί");
}

int FindItemIdByCode(fb::Transaction &transaction, const QString &code)
{
    fb::Query query(&transaction, QStringLiteral("SELECT IT_ID FROM ITEM WHERE IT_CODE = :IT_CODE"));
    query.setParam(QStringLiteral("IT_CODE"), code);
    query.execute();
    return query.next() ? int(query.asInt64(0)) : -1;
}

bool InsertNewItem(fb::Connection &connection, const TNewRetailItem &item, const QDate &workingDate,
                   QString &errorText)
{
    bool priceOk = false;
    // A comma counts as the decimal point: "1,50" gives 1.5, while "1.234,50" becomes "1.234.50"
    // and fails to convert. An empty text leaves priceOk false, so a missing price is refused, but
    // a typed 0 is accepted.
    const double price = item.PriceText.trimmed().isEmpty()
                             ? 0.0
                             : QString(item.PriceText.trimmed()).replace(u',', u'.').toDouble(&priceOk);
    if (item.Description.trimmed().isEmpty() || item.Code.trimmed().isEmpty() || !priceOk) {
        errorText = MissingItemDataMessage();
        return false;
    }
    // Item and price share one transaction, so that an item is never stored without its price row:
    // a failure of the second insert takes back the first.
    fb::Transaction transaction(&connection);
    transaction.start();
    try {
        fb::Query insertItem(&transaction,
                             QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, DP_NO, IT_ACTIVE, "
                                            "IT_COMMENTS, ITT_ID, REC_DATE) VALUES (GEN_ID(ITEM_SEQ,1), :IT_CODE, :IT_DESC, "
                                            ":IT_DESC2, :VAT_ID, :DP_NO, :IT_ACTIVE, :IT_COMMENTS, :ITT_ID, :REC_DATE)"));
        insertItem.setParam(QStringLiteral("IT_CODE"), item.Code);
        insertItem.setParam(QStringLiteral("IT_DESC"), item.Description);
        insertItem.setParam(QStringLiteral("IT_DESC2"), item.Description);
        insertItem.setParam(QStringLiteral("VAT_ID"), item.VatId);
        insertItem.setParam(QStringLiteral("DP_NO"), item.DepartmentNo);
        insertItem.setParam(QStringLiteral("IT_ACTIVE"), QStringLiteral("A"));
        insertItem.setParam(QStringLiteral("IT_COMMENTS"), item.Comments);
        insertItem.setParam(QStringLiteral("ITT_ID"), 0);
        insertItem.setParam(QStringLiteral("REC_DATE"), workingDate);
        insertItem.execute();

        fb::Query insertPrice(
            &transaction,
            QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IP_DATEVALID1, IP_UPDATETIME, IT_BARCODE, IT_DESC, "
                           "IT_DESC2, VAT_CODE, IP_PRICE, IP_POINT, ACC_PRICEID, IP_WHPRICE, IP_UPDATETYPE, IP_ACTIVE, "
                           "DP_NO, ITT_ID) VALUES (GEN_ID(ITEMPRICE_SEQ,1), :IT_ID, :D, :D, :IT_BARCODE, :IT_DESC, "
                           ":IT_DESC, :VAT_CODE, :IP_PRICE, :IP_POINT, 0, 0, 7, 'A', :DP_NO, 0)"));
        // The item's id came from the generator inside the INSERT, so it is looked up by code.
        // This works before the commit because a transaction sees its own changes, and it is why
        // the item must be inserted first.
        insertPrice.setParam(QStringLiteral("IT_ID"), FindItemIdByCode(transaction, item.Code));
        // One value fills both IP_DATEVALID1 and IP_UPDATETIME, as the statement names :D twice;
        // :IT_DESC likewise fills both descriptions.
        insertPrice.setParam(QStringLiteral("D"), workingDate);
        insertPrice.setParam(QStringLiteral("IT_BARCODE"), item.Barcode);
        insertPrice.setParam(QStringLiteral("IT_DESC"), item.Description);
        insertPrice.setParam(QStringLiteral("VAT_CODE"), item.VatCode);
        insertPrice.setParam(QStringLiteral("IP_PRICE"), price);
        insertPrice.setParam(QStringLiteral("IP_POINT"), item.Points);
        insertPrice.setParam(QStringLiteral("DP_NO"), item.DepartmentNo);
        insertPrice.execute();
        transaction.commit();
    } catch (const std::exception &error) {
        transaction.rollback();
        errorText = QString::fromUtf8(error.what());
        return false;
    }
    return true;
}

double GetItemStock(fb::Transaction &transaction, int itemId, int fiscalYearId)
{
    try {
        fb::Query query(&transaction, QStringLiteral("SELECT IT_REMAIN FROM ITEMFIN (:IT_ID, :FY_ID, -1)"));
        query.setParam(QStringLiteral("IT_ID"), itemId);
        query.setParam(QStringLiteral("FY_ID"), fiscalYearId);
        query.execute();
        // No row, a Null and a database error all give 0, so the caller cannot tell them from an
        // item whose stock is really 0.
        return query.next() && !query.isNull(0) ? query.asDouble(0) : 0.0;
    } catch (const std::exception &) {
        return 0.0;
    }
}

bool GetItemAttributes(fb::Transaction &transaction, const QString &barcode, const TBonusRuleExclusions &rule)
{
    fb::Query query(&transaction,
                    QStringLiteral("SELECT IP.IT_BARCODE, IT.VAT_ID, IT.ITT_ID, IT.IF1_ID, IT.IF2_ID, IT.IF3_ID, IT.IF4_ID "
                                   "FROM ITEMPRICE IP LEFT OUTER JOIN ITEM IT ON IT.IT_ID=IP.IT_ID  WHERE IP.IT_BARCODE "
                                   "=:IT_BARCODE"));
    query.setParam(QStringLiteral("IT_BARCODE"), barcode);
    query.execute();
    if (query.next()) {
        // One match is enough to answer true. The ids are read through IntOf, so an item without a
        // VAT, type or category id compares as 0 and matches a rule that holds 0 there. Only the
        // first price row of the barcode is looked at.
        if (IntOf(query, 1) == rule.VatId || IntOf(query, 2) == rule.ItemTypeId)
            return true;
        // Columns 3 to 6 are IF1_ID to IF4_ID, each compared with the rule's category at the same
        // position: IF2_ID with Category[1], for example.
        for (int n = 0; n < 4; ++n)
            if (IntOf(query, 3 + n) == rule.Category[n])
                return true;
    }
    query.close();
    // Reached when the item's own ids did not match, or when the barcode has no price row; the
    // barcode can still be listed for the rule itself.
    fb::Query listed(&transaction, QStringLiteral("SELECT BI_ID FROM BONUSITEM WHERE BI_BARCODE =:BARCODE AND "
                                                  "BN_ID=:BN_ID AND BI_TYPE=1"));
    listed.setParam(QStringLiteral("BARCODE"), barcode);
    listed.setParam(QStringLiteral("BN_ID"), rule.RuleId);
    listed.execute();
    return listed.next();
}

std::optional<TPartyChoice> SelectCourier(fb::Transaction &transaction, const QString &code)
{
    try {
        fb::Query query(&transaction,
                        QStringLiteral("SELECT DLV_ID, DLV_CODE, DLV_DESC FROM DELIVER WHERE DLV_CODE = :DLV_CODE"));
        query.setParam(QStringLiteral("DLV_CODE"), code);
        query.execute();
        if (!query.next())
            return std::nullopt;
        // Code and description are cut to 5 and 23 characters, the same lengths ActiveSellers uses
        // for its TPartyChoice entries.
        return TPartyChoice{int(query.asInt64(0)), query.asString(1).left(5), query.asString(2).left(23)};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QList<TPartyChoice> ActiveSellers(fb::Transaction &transaction)
{
    QList<TPartyChoice> sellers;
    fb::Query query(&transaction, QStringLiteral("SELECT SL_ID, SL_CODE, SL_DESC FROM SELLER WHERE SL_ACTIVE='T'"));
    query.execute();
    while (query.next())
        sellers.append({int(query.asInt64(0)), query.asString(1).left(5), query.asString(2).left(23)});
    return sellers;
}

std::optional<TPartyChoice> FindActiveSeller(fb::Transaction &transaction, const QString &code)
{
    // Reads the whole list and compares in memory, with letter case counting. The codes compared
    // are those already cut by ActiveSellers, so a given code longer than five characters finds
    // nobody.
    const QList<TPartyChoice> sellers = ActiveSellers(transaction);
    for (const TPartyChoice &seller : sellers)
        if (seller.Code == code)
            return seller;
    return std::nullopt;
}

int FindReceiptByBarcode(fb::Transaction &transaction, const QString &barcode, int saleCount)
{
    // Tested before the database is asked: any count other than 1 gives 3, whether or not the
    // receipt exists.
    if (saleCount != 1)
        return 3;
    fb::Query query(&transaction, QStringLiteral("SELECT RC_KIND FROM RECEIPT WHERE RC_BARCODE=:BARCODE"));
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.execute();
    if (!query.next())
        return 2;
    // A receipt that exists gives 1 only for kind 59 and 4 for any other kind; 2 is left for an
    // unknown barcode.
    return query.asInt64(0) == 59 ? 1 : 4;
}

QList<TRecalledLine> RecallReceiptLines(fb::Transaction &transaction, const QString &barcode, QString &reference)
{
    // The outer joins keep a sold line even when its price, VAT or series row is not found; its
    // ids then become 0 through IntOf. No order is asked for, so the lines come as the server
    // returns them.
    fb::Query query(&transaction,
                    QStringLiteral(" SELECT  IP.IT_BARCODE, IP.IT_DESC2, IP.IP_ID, IP.DP_NO, ITS.IS_KIND, IP.IT_ID,  "
                                   "IP.ITT_ID, IP.IP_POINT, ITS.IS_PRICE, ITS.IS_QUANT, DS.DS_CODE, R.RC_NO, IP.VAT_CODE, "
                                   "VT.VAT_DATA  FROM RECEIPT R LEFT OUTER JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND "
                                   "ITS.IS_POS = R.RC_POS LEFT OUTER JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID LEFT OUTER "
                                   "JOIN VAT VT ON VT.VAT_CODE=IP.VAT_CODE LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID = "
                                   "R.DS_ID WHERE RC_BARCODE =:BARCODE"));
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.execute();
    QList<TRecalledLine> lines;
    while (query.next()) {
        // Series and number are the same on each row of a receipt, so the first one sets the
        // reference: series "A" and number 123 give "A123", cut to 15 characters. When no row is
        // found, reference keeps what the caller had in it.
        if (lines.isEmpty())
            reference = QString(query.asString(10) + query.asString(11)).left(15);
        TRecalledLine line;
        line.Barcode = query.asString(0).left(25);
        line.Description = query.asString(1).left(39);
        line.PriceId = IntOf(query, 2);
        line.DepartmentNo = IntOf(query, 3);
        // Kinds from 20 up are recalled as 0, lower ones as they are: 23 becomes 0 and 3 stays 3.
        line.Kind = IntOf(query, 4) >= 20 ? 0 : IntOf(query, 4);
        line.ItemId = IntOf(query, 5);
        line.ItemTypeId = IntOf(query, 6);
        line.Points = query.asDouble(7);
        line.Price = query.asDouble(8);
        line.Quantity = query.asDouble(9);
        line.VatRate = query.asDouble(13);
        const QString vatCode = query.asString(12);
        // An empty code is tested first because at(0) needs at least one character; the null
        // character then stands for no letter.
        line.VatLetter = vatCode.isEmpty() ? QChar(0) : vatCode.at(0);
        lines.append(line);
    }
    return lines;
}
