/*
 * Notices when a save has altered an item's current price or barcode and sends its shelf label to
 * be printed. BeforeCacheUpd and AfterCacheUpd form a pair around one save and must run on the
 * same object, since the first leaves in its fields what the second compares against. The offer
 * and the print command both read the current price row first, then end in the prompt handler or
 * in PrintVForm.
 */
#include "ItemLabelOffer.h"

#include "PrintVForm.h"

#include <core/data/displayformat.h>
#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>

#include <QCoreApplication>

namespace {

const char *const LabelTitle = "Ετικέτα είδους";

QString PriceText(double price)
{
    // QString::number writes a point whatever the locale, so the swap is exact: 3.5 becomes
    // "3.50", then "3,50" where the separator is a comma.
    return QString::number(price, 'f', 2).replace(QLatin1Char('.'), ProgramFormatSettings().decimalSeparator);
}

} // namespace

TCurrentPriceRow CurrentPriceRow(fb::Transaction &transaction, const QString &barcode)
{
    fb::Query query(&transaction, QStringLiteral("SELECT IP_ID, IP_PRICE FROM GETPRICE(:BARCODE, 0, 0)"));
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.execute();
    // With no row the defaults stay: id 0, price 0, Found false. A row whose price is null also
    // gives 0, but with Found true.
    TCurrentPriceRow row;
    if (query.next()) {
        row.Found = true;
        row.IpId = int(query.asInt64(0));
        row.Price = query.isNull(1) ? 0.0 : query.asDouble(1);
        query.close();
    }
    return row;
}

TItemLabelPromptHandler &ItemLabelPromptHandler()
{
    static TItemLabelPromptHandler handler;
    return handler;
}

bool TItemLabelOffer::OfferEnabled()
{
    return GetAppInfoValue(QStringLiteral("PRINT_LABEL_QUESTION"), QStringLiteral("F")) != QLatin1String("F");
}

void TItemLabelOffer::BeforeCacheUpd(fb::Transaction &transaction, const QString &barcode)
{
    if (!OfferEnabled())
        return;
    LabelBarcode = barcode;
    // A barcode without a price row is remembered as 0, so a first price of 2.50 later counts as a
    // change.
    LabelPrice = CurrentPriceRow(transaction, barcode).Price;
}

bool TItemLabelOffer::AfterCacheUpd(fb::Transaction &transaction, const TLabelPriceRow &row)
{
    if (!OfferEnabled())
        return false;
    const TCurrentPriceRow current = CurrentPriceRow(transaction, row.Barcode);
    if (current.Price == LabelPrice && row.Barcode == LabelBarcode)
        return false;
    Offer(transaction, current, row);
    return true;
}

bool TItemLabelOffer::Print(fb::Transaction &transaction, const TLabelPriceRow &row)
{
    const TCurrentPriceRow current = CurrentPriceRow(transaction, row.Barcode);
    // One missing id is enough to go through Offer, whose result is not reported: that path
    // answers true.
    if (LabelPrinterId > 0 && LabelFormId > 0) {
        return PrintVForm({ &transaction, 2, current.IpId, false,
            QCoreApplication::translate("TItemForm", LabelTitle), LabelFormId, LabelPrinterId, 0 });
    }
    Offer(transaction, current, row);
    return true;
}

void TItemLabelOffer::Offer(
    fb::Transaction &transaction, const TCurrentPriceRow &current, const TLabelPriceRow &row)
{
    if (!ItemLabelPromptHandler()) {
        PrintVForm({ &transaction, 2, current.IpId, false,
            QCoreApplication::translate("TItemForm", LabelTitle), LabelFormId, LabelPrinterId, 0 });
        return;
    }
    TItemLabelPrompt prompt;
    prompt.ItemPriceId = current.IpId;
    prompt.Description = row.Description;
    prompt.Code = row.ItemCode;
    prompt.Barcode = row.Barcode;
    prompt.PriceText = PriceText(row.Price);
    // Found keeps a missing row from showing as 0.00. With 5.00 in the row and 4.00 in force, the
    // prompt shows 4.00 marked as an offer.
    if (current.Found && row.Price != current.Price) {
        prompt.PriceText = PriceText(current.Price);
        prompt.OfferPrice = true;
    }
    prompt.PrinterId = LabelPrinterId;
    prompt.FormId = LabelFormId;
    ItemLabelPromptHandler()(prompt);
    if (prompt.KeepAsDefault) {
        LabelPrinterId = prompt.PrinterId;
        LabelFormId = prompt.FormId;
    }
}
