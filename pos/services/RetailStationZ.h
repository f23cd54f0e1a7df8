#pragma once

#include "RetRep.h"

#include <QDateTime>

#include <array>
#include <optional>
#include <stdexcept>

namespace fb {
class Transaction;
}

// The day totals that a station without a fiscal device keeps for itself: the
// sales receipts no Z report of it has counted yet, by VAT category, and the Z
// report rows (ZREPORT) that close its days. Which receipts a Z report counted is
// kept beside it (ZREPORTRECEIPT, one row per receipt), never read from the
// clocks, so that each receipt is in one Z report whatever the clocks said.
// Each Z report also keeps the receipts' record version (RECEIPT.REC_VERSION, which
// every insert and update of a receipt takes anew) up to which every receipt of
// the station stood settled and seen by it (ZR_RCVERSION): the next X and Z read
// only the station's receipts above it (RECEIPT_INDX_POSVERSION), the day's and
// any changed since, however many the database holds. A receipt that was being
// written, or committed after the Z report's transaction began, stays above it.
// Assumed of the surroundings: a receipt becomes one of the station's sales
// receipts only through a change of its own row (a series that changes its kind
// afterwards does not bring its older receipts into a Z report).
struct TStationZTotals
{
    qint32 Pos = 0;
    // The number the next Z report of the station takes.
    qint32 ZNo = 1;
    // The record version the station's last Z report counted up to; none before
    // its first, or when that one kept none (the reads then take every receipt).
    std::optional<qint64> CountedVersion;
    // The time of the station's last Z report; invalid before its first.
    QDateTime Since;
    QDateTime Until;
    qint32 Receipts = 0;
    std::array<double, 8> Net {};
    std::array<double, 8> Vat {};

    double Total() const;
};

// Another Z report of the station was stored while this one was taken: this one
// stored nothing. what() holds the words for the cashier (UTF-8).
class EStationZTaken final : public std::runtime_error
{
public:
    explicit EStationZTaken(qint32 pos);
};

// The station's sales receipts that no Z report of it has counted. Until is now,
// or the time of the latest of them when that is later.
TStationZTotals ReadStationZTotals(fb::Transaction &transaction, qint32 pos, const QDateTime &now);
// What a Z report of the station starts from (its number, the last one's time and
// record version), without the sums, which StoreStationZReport reads as it counts.
TStationZTotals ReadStationZStart(fb::Transaction &transaction, qint32 pos, const QDateTime &now);

// Stores the station's Z report number totals.ZNo in the transaction, with every
// sales receipt of the station that no Z report has counted (those the totals were
// read from and any stored since) counted by it; totals become the sums of the
// receipts it counted. When another transaction stored a Z report of the station
// meanwhile (the same number, or one of the same receipts), it waits for that
// transaction and throws EStationZTaken once it committed; the caller rolls back.
void StoreStationZReport(fb::Transaction &transaction, TStationZTotals &totals);

// The totals as the lines of an X report (running totals) or a Z report.
TReportLines StationZReportLines(const TStationZTotals &totals, bool zReport, int width);
