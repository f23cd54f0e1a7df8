/*
 * Stores shop orders as receipts with their sale lines, and shop customers as accounts. New rows
 * take their id from a generator first, so the id can be written into the row and handed back to
 * the caller. A receipt has to be inserted before its lines, because each line carries the
 * receipt's id as DocumentId. Refused writes come back as -1 or false, while errors of the reads,
 * including the one that fetches an id, are not caught. Nothing here commits.
 */
#include "OrderDB.h"

#include <documents/model/DocumentRowWriter.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QVariantMap>

#include <cstdlib>

// Tells whether a receipt already carries this shop id, which lets a caller skip an order that was
// imported before.
bool TOrderDB::OrderExists(int eshopId)
{
    auto query = fb::SelectRows(Transaction(), QStringLiteral("SELECT * FROM RECEIPT WHERE ESHOP_ID =:ESHOP_ID "),
                                {{QStringLiteral("ESHOP_ID"), eshopId}});
    return query->next();
}

// Advances the generator by 1 and returns the new value. Generators stand outside transactions in
// Firebird, so a rollback does not give the number back and gaps in the ids are normal. The name
// is joined into the SQL because an identifier cannot be a parameter; pass fixed names only.
int TOrderDB::NextId(const QString &generator)
{
    const QVariant id = fb::SelectValue(Transaction(), u"SELECT GEN_ID(" + generator + u", 1) AS ID FROM DUAL");
    return id.isValid() && !id.isNull() ? id.toInt() : -1;
}

QString TOrderDB::ReceiptBarcode(int site, int documentId)
{
    // Site 1 and document 123 give "R", then 1000000000 - 1 = 999999999, then 00000123:
    // "R99999999900000123". The absolute value keeps a minus sign out for sites above 1000000000.
    // The padding is a minimum width, so a document id of more than eight digits lengthens the
    // barcode.
    return u"R" + QString::number(std::llabs(1000000000LL - site)) + QStringLiteral("%1").arg(documentId, 8, 10, QLatin1Char('0'));
}

int TOrderDB::InsertReceipt(const TOrderRec &order)
{
    const int id = NextId(QStringLiteral("RECEIPT_SEQ"));
    // The whole chain runs inside the callback, so a database error raised while the row is built
    // or inserted becomes false with LastError set. Write calls it immediately, which is why
    // capturing id and order by reference works.
    const bool stored = Write([&] {
        TDocumentRowWriter receipt(Transaction(), TDocumentTable::Receipt, dwPartnerImport);
        receipt.Set(QStringLiteral("RC_ID"), id)
            .Set(QStringLiteral("RC_DATE"), order.Date)
            .Set(QStringLiteral("RC_TIME"), order.Time)
            .Set(QStringLiteral("RC_POS"), order.SiteNumber)
            .Set(QStringLiteral("RC_KIND"), order.Kind)
            .Set(QStringLiteral("RC_OPERATOR"), order.Operator)
            .Set(QStringLiteral("RC_VALUE"), order.Value)
            .Set(QStringLiteral("RC_NO"), QStringLiteral("%1").arg(order.Number, 6, 10, QLatin1Char('0')))
            .Set(QStringLiteral("ACC_ID"), order.Account)
            .Set(QStringLiteral("DS_ID"), order.Series)
            .Set(QStringLiteral("RC_DISC"), order.Discount)
            .Set(QStringLiteral("RC_MEMO"), order.Memo)
            .Set(QStringLiteral("RC_STATE"), order.State)
            .Set(QStringLiteral("CA_POS"), order.CashDesk)
            .Set(QStringLiteral("PA_ID"), 0)
            .Set(QStringLiteral("RC_VATFLAG"), 1)
            .Set(QStringLiteral("SD_ID"), 0)
            .Set(QStringLiteral("WH_ID"), 1)
            .Set(QStringLiteral("RC_BARCODE"), ReceiptBarcode(order.SiteNumber, id))
            .Set(QStringLiteral("RC_REFDOC"), QString(u"MagentoID-" + QString::number(order.EshopId)))
            .Set(QStringLiteral("WH_ID2"), QVariant())
            .Set(QStringLiteral("ESHOP_ID"), order.EshopId);
        // The VAT analysis is not computed.
        for (int slot = 1; slot <= 8; ++slot) {
            // The slot number completes the column name, so the loop sets sixteen columns to 0,
            // RC_TOTNV1 to RC_TOTNV8 and RC_TOTFV1 to RC_TOTFV8.
            receipt.Set(QStringLiteral("RC_TOTNV%1").arg(slot), 0);
            receipt.Set(QStringLiteral("RC_TOTFV%1").arg(slot), 0);
        }
        // What the other partner imports write: as the table keeps a column an order leaves out.
        receipt.Set(QStringLiteral("RC_PRINTED"), QStringLiteral("F"))
            .Set(QStringLiteral("RC_TRANSD"), QStringLiteral("F"))
            .Set(QStringLiteral("TR_ID"), QVariant())
            .Set(QStringLiteral("RC_PTDEB"), QVariant())
            .Set(QStringLiteral("RC_PTDEB2"), QVariant())
            .Set(QStringLiteral("RC_PTCRED"), QVariant())
            .Set(QStringLiteral("RC_PTCRED2"), QVariant())
            .Insert();
    });
    // After a refusal the generated id is used up, but no receipt carries it, so -1 tells the
    // caller not to add lines.
    return stored ? id : -1;
}

// Returns the id of the price row with this barcode, or -1 when there is none.
int TOrderDB::GetItemPriceId(const QString &barcode)
{
    const QVariant id = fb::SelectValue(Transaction(),
        QStringLiteral("SELECT IP_ID FROM ITEMPRICE WHERE IT_BARCODE=:IT_BARCODE"), {{QStringLiteral("IT_BARCODE"), barcode}});
    return id.isValid() && !id.isNull() ? id.toInt() : -1;
}

bool TOrderDB::InsertItemSale(const TOrderLineRec &line)
{
    const int id = NextId(QStringLiteral("ITEMSALE_SEQ"));
    // An unknown barcode does not stop the line: it is written with IP_ID -1 and keeps its
    // barcode. Both lookups run outside Write, so their database errors reach the caller as
    // exceptions.
    const int priceId = GetItemPriceId(line.Barcode);
    return Write([&] {
        TDocumentRowWriter(Transaction(), TDocumentTable::ItemSale, dwPartnerImport)
            .Set(QStringLiteral("RC_ID"), line.DocumentId)
            .Set(QStringLiteral("IS_POS"), line.SiteNumber)
            .Set(QStringLiteral("IS_QUANT"), line.Quantity)
            .Set(QStringLiteral("IS_VALUE"), line.Value)
            .Set(QStringLiteral("IT_BARCODE"), line.Barcode)
            .Set(QStringLiteral("IS_KIND"), 0)
            .Set(QStringLiteral("IP_ID"), priceId)
            .Set(QStringLiteral("IS_PRICE"), line.Price)
            .Set(QStringLiteral("IS_DISCP"), 0)
            .Set(QStringLiteral("IS_DISC"), line.Discount)
            .Set(QStringLiteral("IS_NETVALUE"), 0)
            .Set(QStringLiteral("IS_ID"), id)
            .Set(QStringLiteral("IS_QUANT2"), 0)
            .Set(QStringLiteral("IS_DATE"), line.Date)
            .Set(QStringLiteral("IS_TIME"), line.Time)
            .Set(QStringLiteral("ACC_ID"), 0)
            .Set(QStringLiteral("VAT_CODE"), QStringLiteral("Β"))
            .Set(QStringLiteral("VAT_DATA"), QVariant())
            .Insert();
    });
}

// Looks among accounts of type 2 only, the type CustomerParams writes, so a customer inserted here
// is found again on the next order.
int TOrderDB::FindCustomer(int eshopId)
{
    const QVariant id = fb::SelectValue(Transaction(),
        QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ESHOP_ID=:ESHOP_ID AND ACC_TYPE = 2"),
        {{QStringLiteral("ESHOP_ID"), eshopId}});
    return id.isValid() && !id.isNull() ? id.toInt() : -1;
}

namespace OrderDBParams {

// The values shared by insert and update. The one customer name fills both ACC_NAME and ACC_DNAME.
// ACC_ID is not included, because only the insert has one to add.
QVariantMap CustomerParams(const TCustRec &cust)
{
    return {{QStringLiteral("ACC_CODE"), cust.Code},       {QStringLiteral("ACC_TYPE"), 2},
            {QStringLiteral("ACC_NAME"), cust.Name},       {QStringLiteral("ACC_DNAME"), cust.Name},
            {QStringLiteral("ACC_AFM"), cust.Afm},         {QStringLiteral("ACC_VATFLAG"), 1},
            {QStringLiteral("ACC_ADDR1"), cust.Address},   {QStringLiteral("ACC_PHONE1"), cust.Phone1},
            {QStringLiteral("ACC_PHONE2"), cust.Phone2},   {QStringLiteral("ACC_ZIP"), cust.Postcode},
            {QStringLiteral("ACC_JOB"), cust.Profession},  {QStringLiteral("ACC_AREA"), cust.Area},
            {QStringLiteral("ACC_EMAIL"), cust.Email},     {QStringLiteral("ESHOP_ID"), cust.EshopId}};
}

} // namespace OrderDBParams

int TOrderDB::InsertCustomer(const TCustRec &cust)
{
    const int id = NextId(QStringLiteral("ACCOUNT_SEQ"));
    QVariantMap params = OrderDBParams::CustomerParams(cust);
    params.insert(QStringLiteral("ACC_ID"), id);
    const bool stored = Write(
        QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME, ACC_DNAME, ACC_AFM, ACC_VATFLAG, "
                       "ACC_ADDR1, ACC_PHONE1, ACC_PHONE2, ACC_ZIP, ACC_JOB, ACC_AREA, ACC_EMAIL, ESHOP_ID) VALUES "
                       "(:ACC_ID, :ACC_CODE, :ACC_TYPE, :ACC_NAME, :ACC_DNAME, :ACC_AFM, :ACC_VATFLAG, :ACC_ADDR1, "
                       ":ACC_PHONE1, :ACC_PHONE2,:ACC_ZIP, :ACC_JOB, :ACC_AREA, :ACC_EMAIL, :ESHOP_ID)"),
        params);
    return stored ? id : -1;
}

bool TOrderDB::UpdateCustomer(const TCustRec &cust)
{
    QVariantMap params = OrderDBParams::CustomerParams(cust);
    // An existing account keeps its code, and the UPDATE has no such parameter, so the shared
    // value is taken out again.
    params.remove(QStringLiteral("ACC_CODE"));
    // The shop record has no second address or mobile number here; both columns are overwritten
    // with empty text, so values entered by hand are lost on update.
    params.insert(QStringLiteral("ACC_ADDR2"), QString());
    params.insert(QStringLiteral("ACC_MOBILE"), QString());
    // ESHOP_ID and ACC_TYPE serve only to select the row here. They are the same two conditions
    // FindCustomer uses, so the account updated is the one it found.
    return Write(
        QStringLiteral("UPDATE ACCOUNT SET ACC_NAME =:ACC_NAME, ACC_DNAME =:ACC_DNAME, ACC_AFM =:ACC_AFM, "
                       "ACC_VATFLAG =:ACC_VATFLAG, ACC_ADDR1 =:ACC_ADDR1, ACC_ADDR2 =:ACC_ADDR2, ACC_PHONE1 =:ACC_PHONE1, "
                       "ACC_PHONE2 =:ACC_PHONE2, ACC_MOBILE =:ACC_MOBILE, ACC_JOB =:ACC_JOB, ACC_AREA =:ACC_AREA, "
                       "ACC_ZIP =:ACC_ZIP, ACC_EMAIL =:ACC_EMAIL WHERE ESHOP_ID=:ESHOP_ID AND ACC_TYPE=:ACC_TYPE"),
        params);
}

// Returns the account id for use in the receipt, or -1 when the write was refused. A known
// customer is rewritten each time without comparing fields first, unlike the items in TItemDB.
int TOrderDB::StoreCustomer(const TCustRec &cust)
{
    const int found = FindCustomer(cust.EshopId);
    if (found > 0)
        return UpdateCustomer(cust) ? found : -1;
    return InsertCustomer(cust);
}
