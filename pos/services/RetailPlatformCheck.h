#pragma once

#include <QString>

#include <map>
#include <memory>

class TRetailReceipt;
struct TPlatformItem;
struct TPlatformSeries;

namespace fb {
class Transaction;
}

// The till's check of a receipt against the tax platform's invoice: the receipt's
// lines (the one being entered with them) made into the invoice's lines by the rule
// the invoice builder sends by (documents/model/PlatformLines.h), so that the till
// lets through, and the device closes, only what can be sent. Each item and series
// is read once while the receipt lasts.
class TRetailPlatformCheck final
{
public:
    explicit TRetailPlatformCheck(fb::Transaction &transaction);
    ~TRetailPlatformCheck();
    TRetailPlatformCheck(const TRetailPlatformCheck &) = delete;
    TRetailPlatformCheck &operator=(const TRetailPlatformCheck &) = delete;

    // Why the receipt cannot be sent as its lines stand, in words for the cashier;
    // empty when it can, and for a series the platform does not receive. A line whose
    // returns outweigh the sales of its VAT rate and classification is refused as it
    // is entered; at the subtotal (closing) also a receipt whose lines cancel out
    // and leave the invoice none.
    QString Refusal(const TRetailReceipt &receipt, bool closing);

private:
    fb::Transaction &m_transaction;
    int m_seriesId = -1;
    std::unique_ptr<TPlatformSeries> m_series;
    std::map<int, TPlatformItem> m_items;
};
