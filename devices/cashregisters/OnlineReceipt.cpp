/*
 * Completes a receipt rung on a cash register and stores it. Two functions work on the lines in
 * memory: one shares a subtotal change among their values, the other derives net and VAT amounts
 * from those values and so has to run after it. StoreOnlineReceipt then numbers the receipt and
 * writes and posts its rows in one transaction. Apart from the net total for posting it computes
 * no amounts, so the receipt must be complete when it gets there.
 */
#include "OnlineReceipt.h"

#include <documents/model/DocumentPosting.h>
#include <documents/model/DocumentRowWriter.h>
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
        // Negative lines can bring the running total to zero before the last line; the ratio of
        // the whole receipt then serves instead.
        double w = before != 0.0 ? v * after / before : v * totalAfter / (totalAfter - x);
        w = RoundAmount(w);
        after -= w;
        before -= v;
        // Disc is positive for a discount and negative for a markup: 10.00 lowered to 9.83 gives
        // Disc 0.17 and DiscP 1.7.
        if (w != v) {
            line.Disc = v - w;
            line.DiscP = v != 0.0 ? (v - w) * 100.0 / v : 0.0;
            line.Value = w;
        }
    }
}

// Rounds the net of each category first and then fits the lines to it by running remainders. Lines
// of 10 and 5 at rate 24 have a net of 15 * 100 / 124 = 12.10; the first gets 10 * 12.10 / 15 =
// 8.07 and the second the remaining 4.03. Rounded on their own they would give 8.06 and 4.03,
// which is 0.01 short.
void SpreadNetValues(TOnlineReceipt &receipt, const std::array<double, 9> &rates, const TVatCategoryOf &categoryOf)
{
    std::array<double, 9> gross{};
    std::vector<int> categories;
    categories.reserve(receipt.Lines.size());
    for (const TOnlineSaleLine &line : receipt.Lines) {
        const int k = categoryOf(line.VatCode);
        // Kept by index so that the second pass groups the lines exactly as the sums did. A line
        // outside 1..8 enters no total and keeps its NetValue.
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
        // The remaining gross can be zero with lines still to come, as after the first of 5, 5 and
        // -5; the ratio of the whole category then applies. In a category with a gross of zero
        // such a line gets a net of 0.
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

// Reserves nothing: another caller can see the same number until a receipt is stored. A null
// CR_SEQ counts as 0, like a missing row. A transaction started here is left open for the caller.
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
    // The changed row stays locked until the transaction ends, so no other transaction can take
    // the same number meanwhile, and a rollback gives the number back.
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
    TDocumentRowWriter header(transaction, TDocumentTable::Receipt, dwRegister);
    header.ByServer(u"RC_UPDTIME"_s, TServerValue::CurrentTimestamp);
    header.Set(u"RC_ID"_s, receipt.RcId);
    header.Set(u"RC_POS"_s, receipt.RcPos);
    header.Set(u"CA_POS"_s, receipt.RcPos);
    header.Set(u"RC_DATE"_s, receipt.Date);
    header.Set(u"RC_TIME"_s, receipt.Time);
    header.Set(u"RC_NO"_s, receipt.Number.left(9));
    header.Set(u"RC_OPERATOR"_s, receipt.Operator);
    header.Set(u"RC_KIND"_s, 0);
    header.Set(u"RC_CURRENCY"_s, 0);
    header.Set(u"RC_VALUE"_s, receipt.Value);
    header.Set(u"RC_CURRVALUE"_s, receipt.Value);
    header.Set(u"RC_PRINTED"_s, u"T"_s);
    header.Set(u"RC_STATE"_s, 0);
    header.Set(u"RC_VATFLAG"_s, 1);
    header.Set(u"RC_DISC"_s, 0);
    header.Set(u"ACC_ID"_s, receipt.AccId);
    header.Set(u"DS_ID"_s, receipt.DsId);
    header.Set(u"PA_ID"_s, receipt.PaId);
    header.Set(u"SD_ID"_s, 0);
    // Without a card both columns are NULL, so "F" is written only for a card whose visit does not
    // count.
    header.Set(u"RC_CARDNO"_s, receipt.CardNo.isEmpty() ? QVariant() : QVariant(receipt.CardNo));
    header.Set(u"RC_CARDCNT"_s, receipt.CardNo.isEmpty() ? QVariant() : QVariant(receipt.CountVisit ? u"T"_s : u"F"_s));
    header.Set(u"RC_PTDEB"_s, receipt.PtDeb);
    header.Set(u"RC_PTDEB2"_s, receipt.PtDeb2);
    header.Set(u"RC_PTCRED"_s, receipt.PtCred);
    header.Set(u"RC_PTCRED2"_s, receipt.PtCred2);
    for (int k = 1; k <= 8; ++k) {
        header.Set(u"RC_TOTNV%1"_s.arg(k), receipt.TotNV[k]);
        header.Set(u"RC_TOTFV%1"_s.arg(k), receipt.TotFV[k]);
    }
    header.Insert();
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
        // Needs TotNV as SpreadNetValues fills it; the NetValue of the lines, posted below, comes
        // from there too.
        for (int k = 1; k <= 8; ++k)
            posted.NetTotal += receipt.TotNV[k];
        TDocumentPosting posting(transaction, TPostingSwitches::FromSettings(), LocalWarehouse());

        TDocumentRowWriter line(transaction, TDocumentTable::ItemSale, dwRegister);
        line.ByServer(u"IS_ID"_s, TServerValue::NextKey).ByServer(u"IS_UPDTIME"_s, TServerValue::CurrentTimestamp);
        line.Set(u"IS_QUANT2"_s, 0).Set(u"IS_PFLAG"_s, 0);
        for (const TOnlineSaleLine &row : receipt.Lines) {
            line.Set(u"RC_ID"_s, receipt.RcId);
            line.Set(u"IS_POS"_s, receipt.RcPos);
            line.Set(u"IS_QUANT"_s, row.Quantity);
            line.Set(u"IS_VALUE"_s, row.Value);
            line.Set(u"IT_BARCODE"_s, row.Barcode);
            line.Set(u"IS_KIND"_s, row.Kind);
            line.Set(u"IP_ID"_s, row.PriceId != 0 ? QVariant(row.PriceId) : QVariant());
            line.Set(u"VAT_CODE"_s, row.VatCode.left(1));
            line.Set(u"VAT_DATA"_s, row.VatRate);
            line.Set(u"IS_PRICE"_s, row.Price);
            line.Set(u"IS_DISCP"_s, row.DiscP);
            line.Set(u"IS_DISC"_s, row.Disc);
            line.Set(u"IS_NETVALUE"_s, row.NetValue);
            line.Set(u"IS_DATE"_s, receipt.Date);
            line.Set(u"IS_TIME"_s, receipt.Time);
            line.Set(u"ACC_ID"_s, receipt.AccId);
            line.Insert();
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

        TDocumentRowWriter payment(transaction, TDocumentTable::Payment, dwRegister);
        payment.ByServer(u"PT_ID"_s, TServerValue::NextKey);
        for (const TOnlinePayment &row : receipt.Payments) {
            payment.Set(u"RC_ID"_s, receipt.RcId);
            payment.Set(u"PT_POS"_s, receipt.RcPos);
            payment.Set(u"PK_ID"_s, row.PkId);
            payment.Set(u"PT_VALUE"_s, row.Value);
            payment.Set(u"PT_CURRVALUE"_s, row.Value);
            payment.Set(u"PT_DATE"_s, receipt.Date);
            payment.Set(u"PT_TIME"_s, receipt.Time);
            payment.Set(u"ACC_ID"_s, receipt.AccId);
            payment.Insert();
            const TPostedPayment postedPayment{receipt.AccId, row.PkId, row.Value, receipt.Date};
            posting.PostPaymentChange(&postedPayment, &posted, nullptr, nullptr);
        }

        WriteHeader(transaction, receipt);
        for (const TOnlinePresent &present : receipt.Presents)
            InsertReceiptPresent(transaction, receipt.RcId, receipt.RcPos, present.PresentId, present.BonusId,
                                 present.Description);
        transaction.commit();
    } catch (...) {
        // The transaction may already have ended when the error arrives, so it is rolled back only
        // while active. The number taken went back with the rollback, so the receipt shows its
        // proposed one again.
        if (transaction.isActive())
            transaction.rollback();
        receipt.RcId = proposed;
        throw;
    }
}
