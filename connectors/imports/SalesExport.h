#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class TRemoteDbaseDM;

namespace fb {
class Connection;
class Transaction;
}

// The boxes, dates and desks of "Ενημέρωση Εμπορικής Εφαρμογής".
struct TSalesExportOptions
{
    QDate DateFrom;                  // invalid: from the start
    QDate DateTo;                    // invalid: no upper limit
    bool StockDaily = true;          // "Αναλυτική ανά ημέρα"
    bool StockRetail = true;         // "Συμπεριλαμβάνονται αποδ.λιανικής" (stock)
    bool StockDocuments = false;     // "Συμπεριλαμβάνονται παραστατικά"
    bool StockPurchases = false;     // "Συμπεριλαμβάνονται αγορές" (stock)
    bool DocRetail = false;          // "Συμπεριλαμβάνονται αποδ.λιανικής" (documents)
    bool DocSales = true;            // "Συμπεριλαμβάνονται πωλήσεις"
    bool DocPurchases = false;       // "Συμπεριλαμβάνονται αγορές" (documents)
    bool IncludeExported = false;    // "Να περιληφθούν οι ήδη ενημερωμένες"
    QList<int> Desks;                // CA_NO; empty: all desks
    bool Unattended = false;
};

// What a run handed to the connector and the connector took.
struct TSalesExportCounts
{
    int StockLines = 0;
    int DocumentLines = 0;
    int Payments = 0;
    // The series whose documents the run would have sent as documents but for their
    // back-office kind (DS_REFKIND), which "Αντιστοίχιση Παραστατικών" gives.
    QStringList UnmappedSeries;
    // The files an earlier run marked as sent and this run put in place first.
    QStringList Placed;
    // The run ended after placing them (a run that replaces its files would have
    // replaced them before the ERP took them).
    bool EndedAfterPlacing = false;
    // What the run says at its end: the counts (then where they went, when the
    // connector tells), or that there was nothing to send; and the series left out
    // for want of a back-office kind.
    QString Text(const QString &destination) const;
};

// The sales update through the ERP connector: stock movements, documents and
// payments of the period, marking what was sent in ITEMSALE.IS_UPDTIME.
class TErpSalesExport final
{
public:
    TErpSalesExport(fb::Connection &database, TRemoteDbaseDM &connector);
    ~TErpSalesExport();

    TSalesExportOptions Option;
    // APPINFO RETAIL_DOCSERIES, read by Run.
    int RetailSeries = 0;
    // Which receipts are retail receipts (a condition on RECEIPT R), set by Run: those
    // of RetailSeries when it names a series, else those of the retail receipt kinds
    // (RetailReceiptCondition).
    QString RetailReceipts;
    // The working date: the stock marks and the date of a period without days.
    QDateTime WorkingDate = QDateTime::currentDateTime();
    // The clock of the document marks.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // "Είδος: <code> δεν ενημερώθηκε." per refused line, a payment the connector
    // refused, and the words of a failure that ended the run.
    QStringList Errors;
    TSalesExportCounts Sent;
    // Position and maximum of the progress bar; the label ("Πωλήσεις", "Αγορές", ...).
    std::function<void(int position, int maximum)> Progress;
    std::function<void(const QString &label)> Label;
    // Each step a run has passed ("stock", "payments 2", "documents 2", "recorded",
    // "committed", "published"), for tests that end a run there.
    std::function<void(const QString &step)> Step;

    // Steps 2 to 6 of a run on a connected connector, whole or not at all: the
    // files an earlier run of this computer left aside are put in place first; the
    // marks of every phase (IS_UPDTIME of the lines, PT_UPDTIME of the payments) and
    // the record of the run's files are committed together, and the files then take
    // their names. A failure (a file the folder refuses, a full disk, a mark that
    // fails) rolls everything back, leaves the ERP's files as they were, adds its
    // words to Errors and throws them.
    void Run();
    void ExportStockMovements();
    void ExportDocuments(int kind);
    void ExportPayments(int kind);

    // The series condition of the stock boxes (alias R for RECEIPT, DK for the line's
    // DOCKIND), retail receipts being those of the condition retailReceipts.
    static QString StockSeriesFilter(bool retail, bool documents, bool purchases, const QString &retailReceipts);
    // The retail receipts of RetailSeries: that series when one has the id, else the
    // retail receipt kinds (RETAIL_DOCSERIES is set by no window of this program).
    static QString RetailReceiptCondition(int retailSeries, bool seriesExists);
    // The position of a size in its scale: 1 when not found, 0 on an error.
    int GetSizePosition(const QVariant &sizeScale, const QString &sizeCode);

private:
    // The FROM and WHERE of the document lines of a kind (1 purchases, 2 sales) the
    // options select, whatever their series' back-office kind.
    QString documentLines(int kind, QVariantMap &params) const;
    // RetailReceipts, or the series RetailSeries when Run has not set it.
    QString retailReceipts() const;
    QString periodCondition(QVariantMap &params) const;
    QString desksCondition(const QString &column) const;
    void refused(const QString &itemCode);
    // A refused line: ends the run when the connector can no longer hold it.
    void refusedOrFailed(const QString &itemCode);
    void step(const QString &name);

    fb::Connection &m_database;
    TRemoteDbaseDM &m_connector;
    std::unique_ptr<fb::Transaction> m_transaction;
    // The key of the record of the run's files (ExportJournal.h) until they are in place.
    QString m_record;
};
