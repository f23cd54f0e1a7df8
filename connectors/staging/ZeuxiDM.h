#pragma once

#include "ZeuxiRecords.h"

#include <connectors/erp/BinaryRecord.h>
#include <connectors/erp/RdbDM.h>

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

namespace odbc {
class Connection;
class Statement;
} // namespace odbc

// One failed row of a staging export: its key (document, item or account code)
// and the driver's text.
struct TZRowError
{
    QString Key;
    QString Text;
};

// The connector of kind 7: the link to the Entersoft ERP through its staging
// tables (SM_O_ read, SM_I_ emptied and refilled) over ODBC. Each reader walks
// one table and hands every row, unpacked into the connector's record, to the
// handler the caller set. Each export runs in one ODBC transaction: its empty
// writer starts it, locks the table (one export of a table at a time) and empties
// it, the insert writers buffer their records and send them as arrays,
// FinishExport sends the rest and commits.
class TZeuxiRemoteDbaseDM final : public TRemoteDbaseDM
{
    Q_OBJECT
public:
    static constexpr int Kind = 7;
    // Rows sent in one array by the insert writers.
    static constexpr int BatchRows = 500;

    explicit TZeuxiRemoteDbaseDM(int backOfficeKind = Kind, QObject *parent = nullptr);
    ~TZeuxiRemoteDbaseDM() override;

    // Shows the connection's failure when the settings are loaded (a warning box
    // in the program); the text is the driver's own, never the connection string.
    std::function<void(const QString &text)> Warning;
    // Told when the item handler fails on a row (the row's item code and the
    // error's text); the reader goes on with the next row.
    std::function<void(const QString &code, const QString &text)> OnItemError;

    // Base step, then REMOTE row 7 over the record held so far, then the
    // connection is (re)opened; a failure goes to Warning. ok is always true.
    void LoadSettings(bool &ok) override;
    // ok: the connection is open.
    void IsConnected(bool &ok) override;
    void Disconnect() override;
    // Opens the connection on the settings' connection string; throws odbc::Error.
    void Open();

    // The settings record (ConnectorSettings Zeuxi layout).
    TBinaryRecord Settings;
    QString ConnectionString() const;
    // Series reference cell 0 "Trade", 1 "Stock", 2 "Adjustment" of DS_ID 0-999;
    // "-" (not set) outside.
    QString SeriesReference(int seriesId, int cell) const;
    // The payment method code of PM_ID 0-255; empty outside.
    QString PayModeReference(int payModeId) const;
    // The DS_CODE of the delivery-note series of BR_ID 0-255; empty outside.
    QString BranchSeries(int branchId) const;

    // Current-row records of the readers.
    TZStockLinesRec StockLinesRec;
    TZItemRec ItemRec;
    TZFeatureRec FeatureRec;
    TZAccountRec SupplierRec, CustomerRec;
    TZAccountFeatureRec SupplierFeatureRec, CustomerFeatureRec;

    // Row handlers (OnItem is the base's) and the completion handler of every reader.
    Event OnStockLine;
    std::array<Event, 7> OnItemFeature;
    Event OnSupplier, OnCustomer;
    std::array<Event, 8> OnSupplierFeature, OnCustomerFeature;
    Event OnReadDone;

    // Readers: each walks its whole table; a failure to open or walk it is
    // thrown (odbc::Error) after OnReadDone has run.
    void ReadStockLines();
    void ReadItems();
    void ReadItemFamilies();
    void ReadItemGroups();
    void ReadItemCategories();
    void ReadItemSubCategories();
    void ReadItemSubSubCategories();
    void ReadItemTypes();
    void ReadItemCharacteristics();
    void ReadSuppliers();
    void ReadCustomers();
    // Trade-account features of suppliers (1) or customers (2), table 1-8:
    // city, postal code, district, region, country, group, tax office, profession.
    void ReadAccountFeatures(int accountType, int tableNo);

    // Empty writers: start the export's transaction and empty the table. False
    // when the table could not be emptied: the transaction is rolled back and
    // the export must insert nothing (LastError holds the driver's text).
    bool ClearCustomers();
    bool ClearDocumentRetail();
    bool ClearDocumentRetailZ();
    bool ClearDocumentRetailC();
    bool ClearDocumentTrade();
    bool ClearDocumentCashPayments();
    bool ClearDocumentStock();
    bool ClearDocumentAdjustment();
    bool ClearRetailItemStats();
    // Insert writers: buffer the record, sending a full batch.
    void InsertCustomer(TZAccountRec record);
    void InsertDocumentRetail(TZDocumentRetailRec record);
    void InsertDocumentRetailZ(TZDocumentRetailZRec record);
    void InsertDocumentRetailC(TZDocumentRetailCRec record);
    void InsertDocumentTrade(TZDocumentTradeRec record);
    void InsertDocumentCashPayment(TZDocumentCashRec record);
    void InsertDocumentStock(TZDocumentStockRec record);
    void InsertDocumentAdjustment(TZDocumentAdjustRec record);
    void InsertRetailItemStat(TZDocumentRetailStatRec record);
    // Sends what is buffered and commits the export (also after a failed source
    // query: the rows sent so far stay). False when a row or the commit failed.
    bool FinishExport();
    // The rows of the current (or last) export that the ERP refused.
    const QList<TZRowError> &RowErrors() const { return m_rowErrors; }
    QString LastError() const { return m_lastError; }
    // The staging table of the current (or last) export.
    QString ExportTable() const { return m_table; }

    // A text converted with "." or "," as the decimal separator; 0 when it is not a
    // number, a value that is not finite ("NaN", "inf") included.
    static double StrToFloatOrZero(const QString &text);
    static int StrToIntOrZero(const QString &text);
    // ACC_VATFLAG of a VATStatus (suppliers and customers differ for 3).
    static int VatFlagOfStatus(int vatStatus, int accountType);
    // VATStatus sent for a customer's ACC_VATFLAG.
    static int StatusOfVatFlag(int vatFlag);

private:
    struct Reader;
    void read(const QString &table, const QString &sql, const Event &handler, const std::function<void()> &clear,
              const std::function<void(const Reader &)> &fill, bool itemGuard);
    void readFeatures(const QString &table, int tableNo, const Event &handler);
    void readAccounts(const QString &table, int accountType);
    bool beginExport(const QString &table, const QString &insertSql);
    // Locks the table for the export's transaction (PostgreSQL or SQL Server); throws
    // odbc::Error for a database product whose lock is not known.
    void lockExportTable(const QString &table);
    void queue(const QVariantList &row, const QString &key);
    bool flush();

    std::unique_ptr<odbc::Connection> SQLSrvDB;
    std::unique_ptr<odbc::Statement> m_insert;
    QList<QVariantList> m_pending;
    QStringList m_pendingKeys;
    QList<TZRowError> m_rowErrors;
    QString m_lastError;
    QString m_table;
    bool m_exporting = false;
};
