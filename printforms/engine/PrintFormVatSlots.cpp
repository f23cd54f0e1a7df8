/*
 * Finds the VAT rate of each stored slot total of one receipt by comparing amounts, not slot
 * numbers. The header gives the VAT flag and the slots' net and VAT; the receipt's lines, summed
 * by the database, are gathered twice, per VAT code and per applied rate. Each slot then takes the
 * rate of the first group whose two sums agree with its own. All reading goes through the caller's
 * transaction.
 */
#include "PrintFormVatSlots.h"

#include <core/db/fbquery.h>

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Sums that tell a slot from another: stored with three decimals, summed from
// amounts of two.
constexpr double SlotTolerance = 0.005;

// Lines of one VAT code or one applied rate: their net and VAT and their rate.
struct TLineGroup
{
    double Net = 0.0;
    double Vat = 0.0;
    double Rate = 0.0;
    // Turns false once lines of different rates meet under one code; such a group has no single
    // rate to give and is kept out of the matching.
    bool OneRate = true;
};

// Pass first as true for a fresh group: its Rate is still the default 0, and a first line at 24
// would otherwise count as a second rate and clear OneRate.
void Add(TLineGroup &group, double net, double vat, double rate, bool first)
{
    if (!first && std::fabs(group.Rate - rate) > 0.0001)
        group.OneRate = false;
    group.Net += net;
    group.Vat += vat;
    group.Rate = rate;
}

} // namespace

std::array<std::optional<double>, 9> DocumentVatSlotRates(fb::Transaction &transaction, int rcId, int rcPos)
{
    std::array<std::optional<double>, 9> rates{};
    const QVariantMap key{{QStringLiteral("ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}};
    const auto header = fb::SelectRows(
        transaction,
        QStringLiteral("SELECT RC_VATFLAG, RC_TOTNV1, RC_TOTNV2, RC_TOTNV3, RC_TOTNV4, RC_TOTNV5, RC_TOTNV6, "
                       "RC_TOTNV7, RC_TOTNV8, RC_TOTFV1, RC_TOTFV2, RC_TOTFV3, RC_TOTFV4, RC_TOTFV5, RC_TOTFV6, "
                       "RC_TOTFV7, RC_TOTFV8 FROM RECEIPT WHERE RC_ID = :ID AND RC_POS = :RC_POS"),
        key);
    if (!header->next())
        return rates;
    const int vatFlag = header->value(0).toInt();

    // The reduced rates by code, for a document of VAT regime 2.
    QHash<QString, double> reduced;
    if (vatFlag == 2) {
        const auto vat = fb::SelectRows(transaction, QStringLiteral("SELECT VAT_CODE, VAT_DATA2 FROM VAT"));
        while (vat->next())
            if (!reduced.contains(vat->value(0).toString()))
                reduced.insert(vat->value(0).toString(), vat->value(1).toDouble());
    }

    QMap<QString, TLineGroup> byCode;
    std::vector<TLineGroup> byRate;
    const auto lines = fb::SelectRows(
        transaction,
        QStringLiteral("SELECT VAT_CODE, VAT_DATA, SUM(IS_NETVALUE), SUM(IS_VALUE), COUNT(*), COUNT(IS_NETVALUE), "
                       "COUNT(IS_VALUE) FROM ITEMSALE WHERE RC_ID = :ID AND IS_POS = :RC_POS "
                       "GROUP BY VAT_CODE, VAT_DATA"),
        key);
    while (lines->next()) {
        // COUNT(*) takes in null amounts, the two column counts do not: 3 against 2 drops the
        // whole group.
        const qint64 count = lines->value(4).toLongLong();
        // Lines without their stored amounts add up to nothing that can be compared.
        if (lines->value(5).toLongLong() != count || lines->value(6).toLongLong() != count)
            continue;
        const QString code = lines->value(0).toString();
        // Flag 2 gives 0 for a code that VAT does not hold.
        const double rate = vatFlag == 0 ? 0.0 : vatFlag == 2 ? reduced.value(code) : lines->value(1).toDouble();
        const double net = lines->value(2).toDouble();
        const double vat = lines->value(3).toDouble() - net;
        // Must be asked before byCode[code], which inserts the missing entry.
        const bool firstOfCode = !byCode.contains(code);
        Add(byCode[code], net, vat, rate, firstOfCode);
        auto same = std::find_if(byRate.begin(), byRate.end(),
                                 [rate](const TLineGroup &group) { return std::fabs(group.Rate - rate) <= 0.0001; });
        if (same == byRate.end())
            byRate.push_back({net, vat, rate, true});
        else
            Add(*same, net, vat, rate, false);
    }

    std::vector<TLineGroup> candidates;
    for (const TLineGroup &group : std::as_const(byCode))
        if (group.OneRate)
            candidates.push_back(group);
    // Rate groups come last, so they decide only where no code group fits, as when two codes at 24
    // share one slot.
    candidates.insert(candidates.end(), byRate.begin(), byRate.end());
    for (int slot = 1; slot <= 8; ++slot) {
        // Column 0 is the flag: slot 3 has its net in column 3 and its VAT in column 11.
        const double net = header->value(slot).toDouble();
        const double vat = header->value(slot + 8).toDouble();
        if (std::fabs(net) < SlotTolerance && std::fabs(vat) < SlotTolerance)
            continue;
        for (const TLineGroup &group : candidates)
            if (std::fabs(group.Net - net) < SlotTolerance && std::fabs(group.Vat - vat) < SlotTolerance) {
                rates[size_t(slot)] = group.Rate;
                break;
            }
    }
    return rates;
}
