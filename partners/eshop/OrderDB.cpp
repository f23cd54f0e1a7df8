#include "OrderDB.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QVariantMap>

#include <cstdlib>

bool TOrderDB::OrderExists(int eshopId)
{
    auto query = fb::SelectRows(Transaction(), QStringLiteral("SELECT * FROM RECEIPT WHERE ESHOP_ID =:ESHOP_ID "),
                                {{QStringLiteral("ESHOP_ID"), eshopId}});
    return query->next();
}

int TOrderDB::NextId(const QString &generator)
{
    const QVariant id = fb::SelectValue(Transaction(), u"SELECT GEN_ID(" + generator + u", 1) AS ID FROM DUAL");
    return id.isValid() && !id.isNull() ? id.toInt() : -1;
}

QString TOrderDB::ReceiptBarcode(int site, int documentId)
{
    return u"R" + QString::number(std::llabs(1000000000LL - site)) + QStringLiteral("%1").arg(documentId, 8, 10, QLatin1Char('0'));
}

int TOrderDB::InsertReceipt(const TOrderRec &order)
{
    const int id = NextId(QStringLiteral("RECEIPT_SEQ"));
    QVariantMap params{{QStringLiteral("RC_ID"), id},
                       {QStringLiteral("RC_DATE"), order.Date},
                       {QStringLiteral("RC_TIME"), order.Time},
                       {QStringLiteral("RC_POS"), order.SiteNumber},
                       {QStringLiteral("RC_KIND"), order.Kind},
                       {QStringLiteral("RC_OPERATOR"), order.Operator},
                       {QStringLiteral("RC_VALUE"), order.Value},
                       {QStringLiteral("RC_NO"), QStringLiteral("%1").arg(order.Number, 6, 10, QLatin1Char('0'))},
                       {QStringLiteral("ACC_ID"), order.Account},
                       {QStringLiteral("DS_ID"), order.Series},
                       {QStringLiteral("RC_DISC"), order.Discount},
                       {QStringLiteral("RC_MEMO"), order.Memo},
                       {QStringLiteral("RC_STATE"), order.State},
                       {QStringLiteral("CA_POS"), order.CashDesk},
                       {QStringLiteral("PA_ID"), 0},
                       {QStringLiteral("RC_VATFLAG"), 1},
                       {QStringLiteral("SD_ID"), 0},
                       {QStringLiteral("WH_ID"), 1},
                       {QStringLiteral("RC_BARCODE"), ReceiptBarcode(order.SiteNumber, id)},
                       {QStringLiteral("RC_REFDOC"), QString(u"MagentoID-" + QString::number(order.EshopId))},
                       {QStringLiteral("WH_ID2"), QVariant()},
                       {QStringLiteral("ESHOP_ID"), order.EshopId}};
    for (int i = 1; i <= 8; ++i) {
        params.insert(QStringLiteral("RC_TOTNV%1").arg(i), 0);
        params.insert(QStringLiteral("RC_TOTFV%1").arg(i), 0);
    }
    const bool stored = Write(
        QStringLiteral(
            "INSERT INTO RECEIPT (RC_ID, RC_DATE, RC_TIME, RC_POS, RC_KIND, RC_OPERATOR, RC_VALUE, RC_NO, ACC_ID, DS_ID, "
            "RC_DISC, RC_MEMO,  RC_STATE, CA_POS, PA_ID, RC_VATFLAG, SD_ID, WH_ID, RC_BARCODE, RC_REFDOC,RC_TOTNV1, "
            "RC_TOTNV2, RC_TOTNV3, RC_TOTNV4, RC_TOTNV5, RC_TOTNV6, RC_TOTNV7, RC_TOTNV8, RC_TOTFV1, RC_TOTFV2, RC_TOTFV3, "
            "RC_TOTFV4, RC_TOTFV5, RC_TOTFV6, RC_TOTFV7, RC_TOTFV8, WH_ID2, ESHOP_ID) VALUES (:RC_ID, :RC_DATE, :RC_TIME, "
            ":RC_POS, :RC_KIND,:RC_OPERATOR, :RC_VALUE, :RC_NO, :ACC_ID, :DS_ID, :RC_DISC, :RC_MEMO,  :RC_STATE, :CA_POS, "
            ":PA_ID, :RC_VATFLAG, :SD_ID, :WH_ID, :RC_BARCODE, :RC_REFDOC,:RC_TOTNV1, :RC_TOTNV2, :RC_TOTNV3, :RC_TOTNV4, "
            ":RC_TOTNV5, :RC_TOTNV6, :RC_TOTNV7, :RC_TOTNV8, :RC_TOTFV1, :RC_TOTFV2, :RC_TOTFV3, :RC_TOTFV4, :RC_TOTFV5, "
            ":RC_TOTFV6, :RC_TOTFV7, :RC_TOTFV8, :WH_ID2, :ESHOP_ID) "),
        params);
    return stored ? id : -1;
}

int TOrderDB::GetItemPriceId(const QString &barcode)
{
    const QVariant id = fb::SelectValue(Transaction(),
        QStringLiteral("SELECT IP_ID FROM ITEMPRICE WHERE IT_BARCODE=:IT_BARCODE"), {{QStringLiteral("IT_BARCODE"), barcode}});
    return id.isValid() && !id.isNull() ? id.toInt() : -1;
}

bool TOrderDB::InsertItemSale(const TOrderLineRec &line)
{
    const int id = NextId(QStringLiteral("ITEMSALE_SEQ"));
    return Write(
        QStringLiteral("INSERT INTO ITEMSALE (RC_ID, IS_POS, IS_QUANT, IS_VALUE, IT_BARCODE, IS_KIND, IP_ID, IS_PRICE,  "
                       "IS_DISCP, IS_DISC, IS_NETVALUE, IS_ID,  IS_QUANT2, IS_DATE, IS_TIME, ACC_ID, VAT_CODE)  VALUES "
                       "(:RC_ID, :IS_POS, :IS_QUANT, :IS_VALUE, :IT_BARCODE, :IS_KIND, :IP_ID, :IS_PRICE,  :IS_DISCP, "
                       ":IS_DISC, :IS_NETVALUE, :IS_ID,  :IS_QUANT2, :IS_DATE, :IS_TIME, :ACC_ID, :VAT_CODE)"),
        {{QStringLiteral("RC_ID"), line.DocumentId}, {QStringLiteral("IS_POS"), line.SiteNumber},
         {QStringLiteral("IS_QUANT"), line.Quantity}, {QStringLiteral("IS_VALUE"), line.Value},
         {QStringLiteral("IT_BARCODE"), line.Barcode}, {QStringLiteral("IS_KIND"), 0},
         {QStringLiteral("IP_ID"), GetItemPriceId(line.Barcode)}, {QStringLiteral("IS_PRICE"), line.Price},
         {QStringLiteral("IS_DISCP"), 0}, {QStringLiteral("IS_DISC"), line.Discount},
         {QStringLiteral("IS_NETVALUE"), 0}, {QStringLiteral("IS_ID"), id}, {QStringLiteral("IS_QUANT2"), 0},
         {QStringLiteral("IS_DATE"), line.Date}, {QStringLiteral("IS_TIME"), line.Time},
         {QStringLiteral("ACC_ID"), 0}, {QStringLiteral("VAT_CODE"), QStringLiteral("Β")}});
}

int TOrderDB::FindCustomer(int eshopId)
{
    const QVariant id = fb::SelectValue(Transaction(),
        QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ESHOP_ID=:ESHOP_ID AND ACC_TYPE = 2"),
        {{QStringLiteral("ESHOP_ID"), eshopId}});
    return id.isValid() && !id.isNull() ? id.toInt() : -1;
}

namespace OrderDBParams {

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
    params.remove(QStringLiteral("ACC_CODE"));
    params.insert(QStringLiteral("ACC_ADDR2"), QString());
    params.insert(QStringLiteral("ACC_MOBILE"), QString());
    return Write(
        QStringLiteral("UPDATE ACCOUNT SET ACC_NAME =:ACC_NAME, ACC_DNAME =:ACC_DNAME, ACC_AFM =:ACC_AFM, "
                       "ACC_VATFLAG =:ACC_VATFLAG, ACC_ADDR1 =:ACC_ADDR1, ACC_ADDR2 =:ACC_ADDR2, ACC_PHONE1 =:ACC_PHONE1, "
                       "ACC_PHONE2 =:ACC_PHONE2, ACC_MOBILE =:ACC_MOBILE, ACC_JOB =:ACC_JOB, ACC_AREA =:ACC_AREA, "
                       "ACC_ZIP =:ACC_ZIP, ACC_EMAIL =:ACC_EMAIL WHERE ESHOP_ID=:ESHOP_ID AND ACC_TYPE=:ACC_TYPE"),
        params);
}

int TOrderDB::StoreCustomer(const TCustRec &cust)
{
    const int found = FindCustomer(cust.EshopId);
    if (found > 0)
        return UpdateCustomer(cust) ? found : -1;
    return InsertCustomer(cust);
}
