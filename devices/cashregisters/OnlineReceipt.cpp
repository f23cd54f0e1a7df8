#include "OnlineReceipt.h"

#include <documents/model/DocumentPosting.h>
#include <documents/model/LoyaltyRules.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>

#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

void SpreadSubtotalAdjustment(std::vector<TOnlineSaleLine> &lines, double totalAfter, double x)
{
    if (x == 0.0)
        return;
    double after = totalAfter;
    double before = totalAfter - x;
    for (TOnlineSaleLine &line : lines) {
        if (line.Kind == 6)
            continue;
        const double v = line.Value;
        double w = before != 0.0 ? v * after / before : v * totalAfter / (totalAfter - x);
        w = RoundAmount(w);
        after -= w;
        before -= v;
        if (w != v) {
            line.Disc = v - w;
            line.DiscP = v != 0.0 ? (v - w) * 100.0 / v : 0.0;
            line.Value = w;
        }
    }
}

void SpreadNetValues(TOnlineReceipt &receipt, const std::array<double, 9> &rates, const TVatCategoryOf &categoryOf)
{
    std::array<double, 9> gross{};
    std::vector<int> categories;
    categories.reserve(receipt.Lines.size());
    for (const TOnlineSaleLine &line : receipt.Lines) {
        const int k = categoryOf(line.VatCode);
        categories.push_back(k);
        if (k >= 1 && k <= 8)
            gross[k] += line.Value;
    }
    std::array<double, 9> net{};
    for (int k = 1; k <= 8; ++k)
        net[k] = RoundAmount(gross[k] * 100.0 / (100.0 + rates[k]));
    std::array<double, 9> restGross = gross;
    std::array<double, 9> restNet = net;
    for (size_t i = 0; i < receipt.Lines.size(); ++i) {
        const int k = categories[i];
        if (k < 1 || k > 8)
            continue;
        TOnlineSaleLine &line = receipt.Lines[i];
        const double v = line.Value;
        double share = 0.0;
        if (restGross[k] != 0.0)
            share = v * restNet[k] / restGross[k];
        else if (gross[k] != 0.0)
            share = v * net[k] / gross[k];
        share = RoundAmount(share);
        restNet[k] -= share;
        restGross[k] -= v;
        line.NetValue = share;
    }
    for (int k = 1; k <= 8; ++k) {
        receipt.TotNV[k] = net[k];
        receipt.TotFV[k] = RoundAmount(gross[k] - net[k]);
    }
}

qint32 PeekReceiptNumber(fb::Transaction &transaction, qint32 registerNo)
{
    if (!transaction.isActive())
        transaction.start();
    fb::Query query(&transaction, u"SELECT CR_SEQ FROM CRSEQUENCE WHERE CR_NO = :CR_NO"_s);
    query.setParam(u"CR_NO"_s, registerNo);
    query.execute();
    const qint32 last = query.next() && !query.isNull(0) ? static_cast<qint32>(query.asInt64(0)) : 0;
    return last + 1;
}

namespace {

// Adds 1 to the register's CR_SEQ in the transaction, creating its row with
// 1, and answers the number.
qint32 TakeReceiptNumber(fb::Transaction &transaction, qint32 registerNo)
{
    fb::Query update(&transaction, u"UPDATE CRSEQUENCE SET CR_SEQ = COALESCE(CR_SEQ, 0) + 1 "
                                   "WHERE CR_NO = :CR_NO RETURNING CR_SEQ"_s);
    update.setParam(u"CR_NO"_s, registerNo);
    update.execute();
    if (update.rowsAffected() > 0 && !update.isNull(0))
        return static_cast<qint32>(update.asInt64(0));
    fb::Query insert(&transaction, u"INSERT INTO CRSEQUENCE (CR_NO, CR_SEQ) VALUES (:CR_NO, 1)"_s);
    insert.setParam(u"CR_NO"_s, registerNo);
    insert.execute();
    return 1;
}

void WriteHeader(fb::Transaction &transaction, const TOnlineReceipt &receipt)
{
    QString columns = u"RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_NO, RC_OPERATOR, RC_KIND, RC_CURRENCY, "
                      "RC_VALUE, RC_CURRVALUE, RC_UPDTIME, RC_PRINTED, RC_STATE, RC_VATFLAG, RC_DISC, ACC_ID, DS_ID, "
                      "PA_ID, SD_ID, RC_CARDNO, RC_CARDCNT, RC_PTDEB, RC_PTDEB2, RC_PTCRED, RC_PTCRED2"_s;
    QString values = u":RC_ID, :RC_POS, :RC_POS, :RC_DATE, :RC_TIME, :RC_NO, :RC_OPERATOR, 0, 0, :RC_VALUE, "
                     ":RC_VALUE, CURRENT_TIMESTAMP, 'T', 0, 1, 0, :ACC_ID, :DS_ID, :PA_ID, 0, :RC_CARDNO, :RC_CARDCNT, :RC_PTDEB, "
                     ":RC_PTDEB2, :RC_PTCRED, :RC_PTCRED2"_s;
    for (int k = 1; k <= 8; ++k) {
        columns += u", RC_TOTNV%1, RC_TOTFV%1"_s.arg(k);
        values += u", :RC_TOTNV%1, :RC_TOTFV%1"_s.arg(k);
    }
    fb::Query insert(&transaction, u"INSERT INTO RECEIPT ("_s + columns + u") VALUES ("_s + values + u")"_s);
    insert.setParam(u"RC_ID"_s, receipt.RcId);
    insert.setParam(u"RC_POS"_s, receipt.RcPos);
    insert.setParam(u"RC_DATE"_s, receipt.Date);
    insert.setParam(u"RC_TIME"_s, receipt.Time);
    insert.setParam(u"RC_NO"_s, receipt.Number.left(9));
    insert.setParam(u"RC_OPERATOR"_s, receipt.Operator);
    insert.setParam(u"RC_VALUE"_s, receipt.Value);
    insert.setParam(u"ACC_ID"_s, receipt.AccId);
    insert.setParam(u"DS_ID"_s, receipt.DsId);
    insert.setParam(u"PA_ID"_s, receipt.PaId);
    insert.setParam(u"RC_CARDNO"_s, receipt.CardNo.isEmpty() ? QVariant() : QVariant(receipt.CardNo));
    insert.setParam(u"RC_CARDCNT"_s, receipt.CardNo.isEmpty() ? QVariant()
                                                              : QVariant(receipt.CountVisit ? u"T"_s : u"F"_s));
    insert.setParam(u"RC_PTDEB"_s, receipt.PtDeb);
    insert.setParam(u"RC_PTDEB2"_s, receipt.PtDeb2);
    insert.setParam(u"RC_PTCRED"_s, receipt.PtCred);
    insert.setParam(u"RC_PTCRED2"_s, receipt.PtCred2);
    for (int k = 1; k <= 8; ++k) {
        insert.setParam(u"RC_TOTNV%1"_s.arg(k), receipt.TotNV[k]);
        insert.setParam(u"RC_TOTFV%1"_s.arg(k), receipt.TotFV[k]);
    }
    insert.execute();
}

} // namespace

void StoreOnlineReceipt(fb::Transaction &transaction, TOnlineReceipt &receipt)
{
    if (!transaction.isActive())
        transaction.start();
    const qint32 proposed = receipt.RcId;
    try {
        receipt.RcId = TakeReceiptNumber(transaction, receipt.RegisterNo);
        TPostedHeader posted;
        posted.RcId = receipt.RcId;
        posted.RcPos = receipt.RcPos;
        posted.Date = receipt.Date;
        posted.Kind = 0;
        posted.State = 0;
        posted.AccId = receipt.AccId;
        posted.Value = receipt.Value;
        for (int k = 1; k <= 8; ++k)
            posted.NetTotal += receipt.TotNV[k];
        TDocumentPosting posting(transaction, TPostingSwitches::FromSettings(), LocalWarehouse());

        fb::Query line(&transaction,
                       u"INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_QUANT, IS_VALUE, IT_BARCODE, IS_KIND, IP_ID, "
                       "VAT_CODE, VAT_DATA, IS_UPDTIME, IS_PRICE, IS_DISCP, IS_DISC, IS_NETVALUE, IS_QUANT2, IS_PFLAG, "
                       "IS_DATE, IS_TIME, ACC_ID) VALUES (GEN_ID(ITEMSALE_SEQ, 1), :RC_ID, :IS_POS, :IS_QUANT, "
                       ":IS_VALUE, :IT_BARCODE, :IS_KIND, :IP_ID, :VAT_CODE, :VAT_DATA, CURRENT_TIMESTAMP, :IS_PRICE, "
                       ":IS_DISCP, :IS_DISC, :IS_NETVALUE, 0, 0, :IS_DATE, :IS_TIME, :ACC_ID)"_s);
        line.prepare();
        for (const TOnlineSaleLine &row : receipt.Lines) {
            line.setParam(u"RC_ID"_s, receipt.RcId);
            line.setParam(u"IS_POS"_s, receipt.RcPos);
            line.setParam(u"IS_QUANT"_s, row.Quantity);
            line.setParam(u"IS_VALUE"_s, row.Value);
            line.setParam(u"IT_BARCODE"_s, row.Barcode);
            line.setParam(u"IS_KIND"_s, row.Kind);
            line.setParam(u"IP_ID"_s, row.PriceId != 0 ? QVariant(row.PriceId) : QVariant());
            line.setParam(u"VAT_CODE"_s, row.VatCode.left(1));
            line.setParam(u"VAT_DATA"_s, row.VatRate);
            line.setParam(u"IS_PRICE"_s, row.Price);
            line.setParam(u"IS_DISCP"_s, row.DiscP);
            line.setParam(u"IS_DISC"_s, row.Disc);
            line.setParam(u"IS_NETVALUE"_s, row.NetValue);
            line.setParam(u"IS_DATE"_s, receipt.Date);
            line.setParam(u"IS_TIME"_s, receipt.Time);
            line.setParam(u"ACC_ID"_s, receipt.AccId);
            line.execute();
            TPostedLine postedLine;
            if (row.PriceId != 0)
                postedLine.IpId = row.PriceId;
            if (row.ItemId != 0)
                postedLine.ItId = row.ItemId;
            postedLine.Barcode = row.Barcode;
            postedLine.Quant = row.Quantity;
            postedLine.NetValue = row.NetValue;
            postedLine.Kind = row.Kind;
            posting.PostItemSaleChange(&postedLine, &posted, nullptr, nullptr);
        }

        fb::Query payment(&transaction,
                          u"INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_CURRVALUE, PT_DATE, PT_TIME, "
                          "ACC_ID) VALUES (GEN_ID(PAYMENT_SEQ, 1), :RC_ID, :PT_POS, :PK_ID, :PT_VALUE, :PT_VALUE, "
                          ":PT_DATE, :PT_TIME, :ACC_ID)"_s);
        payment.prepare();
        for (const TOnlinePayment &row : receipt.Payments) {
            payment.setParam(u"RC_ID"_s, receipt.RcId);
            payment.setParam(u"PT_POS"_s, receipt.RcPos);
            payment.setParam(u"PK_ID"_s, row.PkId);
            payment.setParam(u"PT_VALUE"_s, row.Value);
            payment.setParam(u"PT_DATE"_s, receipt.Date);
            payment.setParam(u"PT_TIME"_s, receipt.Time);
            payment.setParam(u"ACC_ID"_s, receipt.AccId);
            payment.execute();
            const TPostedPayment postedPayment{receipt.AccId, row.PkId, row.Value, receipt.Date};
            posting.PostPaymentChange(&postedPayment, &posted, nullptr, nullptr);
        }

        WriteHeader(transaction, receipt);
        for (const TOnlinePresent &present : receipt.Presents)
            InsertReceiptPresent(transaction, receipt.RcId, receipt.RcPos, present.PresentId, present.BonusId,
                                 present.Description);
        transaction.commit();
    } catch (...) {
        if (transaction.isActive())
            transaction.rollback();
        receipt.RcId = proposed;
        throw;
    }
}
