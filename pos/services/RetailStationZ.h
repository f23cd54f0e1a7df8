#pragma once

#include "RetRep.h"

#include <QDateTime>

#include <array>

namespace fb {
class Transaction;
}

// The day totals that a station without a fiscal device keeps for itself: the
// receipts it stored since its last Z report, by VAT category, and the Z report
// rows (ZREPORT) that close its days.
struct TStationZTotals
{
    qint32 Pos = 0;
    // The number the next Z report of the station takes.
    qint32 ZNo = 1;
    // The time of the station's last Z report; invalid before its first.
    QDateTime Since;
    QDateTime Until;
    qint32 Receipts = 0;
    std::array<double, 8> Net {};
    std::array<double, 8> Vat {};

    double Total() const;
};

// The station's sales receipts after its last Z report. Until is now, or the
// time of the latest of them when that is later: a Z report taken at Until
// covers every one of them and the next day starts after it.
TStationZTotals ReadStationZTotals(fb::Transaction &transaction, qint32 pos, const QDateTime &now);

// Stores the totals as the station's Z report number ZNo, taken at Until.
void StoreStationZReport(fb::Transaction &transaction, const TStationZTotals &totals);

// The totals as the lines of an X report (running totals) or a Z report.
TReportLines StationZReportLines(const TStationZTotals &totals, bool zReport, int width);
