#pragma once

#include <QDate>
#include <QtGlobal>

#include <functional>

namespace fb {
class Transaction;
}

// Builds the two daily reports a store sends to its head office: the day totals
// per VAT class (DAILYZ) and the day's sales per barcode and VAT rate
// (DAILYBARCODE), for the days after a start date and before the server's today.
// Each build runs on the caller's transaction: committed (retaining) when it
// succeeds, rolled back (retaining) when it fails, so a failure leaves the table
// as it was.
class TDailyZBuilder final
{
public:
    TDailyZBuilder(fb::Transaction &transaction, qint64 site);

    enum class Outcome { Nothing, Written, Failed };

    // The day totals of the days after from; LastTotalsDay is the last day written
    // (from when none).
    Outcome BuildDailyTotals(const QDate &from);
    // The item sales of the days after from; LastItemSalesDay likewise.
    Outcome BuildDailyItemSales(const QDate &from);
    // Empties this site's rows of a report after a send, committed retaining; the rows
    // a head office received from its branches stay. A failure is ignored.
    void ClearSentTotals();
    void ClearSentItemSales();

    // The value of the day's receipts with a card number.
    double CardSalesValue(const QDate &day);

    QDate LastTotalsDay;
    QDate LastItemSalesDay;

private:
    void ClearSent(const QString &sql);
    // Rolls back (retaining); a failure of the rollback itself is ignored.
    void RollBack();

    fb::Transaction &m_transaction;
    qint64 m_site;
};

// What the daily-report dialog asks for: which reports, from which dates.
struct TDailyZRequest
{
    bool Totals = false;
    bool ItemSales = false;
    QDate TotalsFrom;
    QDate ItemSalesFrom;
};

// The head-office connection as the daily reports use it.
struct TDailyZSender
{
    // Sets or clears both send flags of the connection module.
    std::function<void(bool on)> SetSendFlags;
    std::function<bool()> SendTotals;
    std::function<bool()> SendItemSales;
};

// What a run did: whether it sent (the dialog closes with OK) and the last-sent
// dates to store (invalid: stays as it is).
struct TDailyZRunResult
{
    bool Sent = false;
    bool BuildFailed = false;
    QDate NewTotalsDate;
    QDate NewItemSalesDate;
};

// Builds the asked reports and, when rows were written and a sender exists,
// sends them, works out the dates that move, and empties the sent tables whether
// the send succeeded or not. Without rows or sender nothing is sent and the rows
// stay for the next run.
TDailyZRunResult RunDailyZReports(TDailyZBuilder &builder, const TDailyZRequest &request,
                                  const TDailyZSender *sender);
