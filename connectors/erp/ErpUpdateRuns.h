#pragma once

#include <QDateTime>

#include <functional>

// How the scheduled update sets up the export window: the period, the boxes
// and the unattended flag it passes to the connector.
struct TErpExportRun
{
    QDateTime DateFrom;   // empty: from the start
    QDateTime DateTo;
    bool UpdateStockInclRetail = false;
    bool UpdateSalesInclRetail = true;
    bool UpdateSalesInclDoc = true;
    bool UpdateDocPurchase = true;
    bool Unattended = true;
};

// The two jobs of a scheduled ERP update, filled by the windows that do them:
// the item refresh (its OK action, hidden) and the export of the period. A job
// reports a failure by throwing.
struct TErpUpdateRuns
{
    std::function<void()> RefreshItems;
    std::function<void(const TErpExportRun &run)> ExportPeriod;
};

TErpUpdateRuns &ErpUpdateRuns();
