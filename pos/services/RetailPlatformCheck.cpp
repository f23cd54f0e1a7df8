/*
 * Checks whether a receipt's lines can go to the tax platform as an invoice and returns the
 * cashier's refusal text, or an empty string. Refusal turns the receipt's lines into platform
 * inputs, attaches the item data and lets PlatformLines and PlatformLineRefusals judge them.
 * Series and items stay cached between calls, so repeated checks of a growing receipt read only
 * what is new.
 */
#include "RetailPlatformCheck.h"

#include <pos/engine/RetailRecords.h>
#include <pos/engine/TRetailReceipt.h>

#include <documents/model/PlatformLines.h>

#include <QCoreApplication>

#include <set>
#include <vector>

TRetailPlatformCheck::TRetailPlatformCheck(fb::Transaction &transaction)
    : m_transaction(transaction)
{
}

TRetailPlatformCheck::~TRetailPlatformCheck() = default;

QString TRetailPlatformCheck::Refusal(const TRetailReceipt &receipt, bool closing)
{
    // A new receipt reads its series and items again.
    const int seriesId = receipt.Header().TransSeries;
    // A receipt with at most one line counts as new, so the cached items go together with the
    // series even when the series id is the same.
    if (!m_series || seriesId != m_seriesId || receipt.Lines().size() <= 1) {
        m_series = std::make_unique<TPlatformSeries>(ReadPlatformSeries(m_transaction, seriesId));
        m_seriesId = seriesId;
        m_items.clear();
    }
    if (m_series->InvoiceType.isEmpty())
        return {};
    // The lines the store writes: every line but the total discount and the ones
    // still pending, as their totals stand.
    std::vector<TPlatformInput> inputs;
    // Runs parallel to inputs: entry i is the item id of inputs[i], so both must be appended
    // together.
    std::vector<int> itemOf;
    std::set<int> unread;
    for (const TSaleLine &sale : receipt.Lines()) {
        const TSalesRec &line = sale.rec;
        if (qint32(line.Kind) < 0 || line.Kind == SaleLineKind::TotalDiscount)
            continue;
        TPlatformInput input;
        input.Kind = qint32(line.Kind);
        input.Quantity = line.Quantity;
        input.Net = line.NetAmount;
        // Taken as the difference, so net and VAT add up to the line's amount: 12.40 gross with
        // 10.00 net gives 2.40.
        input.Vat = line.Amount - line.NetAmount;
        input.VatRate = line.VatRate;
        input.VatCode = VatCodeText(line.VatCode);
        inputs.push_back(input);
        itemOf.push_back(line.ItemId);
        if (line.ItemId > 0 && !m_items.count(line.ItemId))
            unread.insert(line.ItemId);
    }
    for (const auto &[id, item] : ReadPlatformItems(m_transaction, unread))
        m_items[id] = item;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // A line whose item was not found, or whose id is not positive, keeps the default Item.
        const auto found = m_items.find(itemOf[i]);
        if (found != m_items.end())
            inputs[i].Item = found->second;
    }
    // The first refusal that applies is returned. While lines are still being entered, one for an
    // invoice without lines is passed over, since later lines may change that.
    for (const TPlatformRefusal &refusal : PlatformLineRefusals(*m_series, PlatformLines(*m_series, inputs))) {
        if (refusal.NoLines && !closing)
            continue;
        return refusal.Text + QStringLiteral("\r\n")
            + (refusal.NoLines ? QCoreApplication::translate("TRetailPlatformCheck", "Ακυρώστε την απόδειξη.")
                               : QCoreApplication::translate("TRetailPlatformCheck",
                                                             "Η επιστροφή εκδίδεται με απόδειξη επιστροφής."));
    }
    return {};
}
