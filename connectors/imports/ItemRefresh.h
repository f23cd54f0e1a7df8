#pragma once

#include <connectors/erp/StagingTable.h>

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class TRemoteDbaseDM;
struct TRemoteItemRecord;

namespace fb {
class Connection;
class Query;
class StatementCache;
class Transaction;
}

// The item refresh from the ERP connector ("Ανανέωση Ειδών Αποθήκης"): the
// connector's item, price and barcode records are staged in TMP_IMPORT and every
// 1,000 records (and at the end of each stream) applied to ITEM and ITEMPRICE by
// set statements, prepared once per stream. Each stream starts on a table
// dropped and created again, a table of this connection's own rows; between its
// batches the table is emptied by a DELETE, which keeps the prepared statements
// valid. A failing statement of a
// pass counts 0 and the run goes on.
class TItemRefresh final
{
public:
    enum Row { Items = 0, Prices = 1 };
    struct Options
    {
        bool NewItems = true;          // "Καταχώρηση νέων ειδών"
        bool UpdatePrices = true;      // "Ανανέωση σταθερών στοιχείων - τιμών"
        bool UpdateShortDesc = true;   // "Ανανέωση συνοπτικής περιγραφής"
    };
    struct Counters
    {
        int Inserted[2] = {0, 0};
        int Changed[2] = {0, 0};
        int Records[2] = {0, 0};
        int Progress[2] = {0, 0};
        int Errors[2] = {0, 0}; // every error added; double barcodes (and unknown codes)
        int BarcodeRecords = 0;
        int BarcodesChanged = 0;
    };
    struct ErrorLine
    {
        QString Barcode;
        QString Comment;
    };

    // backOfficeKind: the RM_ID of the VAT keys (VATREF).
    TItemRefresh(fb::Connection &database, int backOfficeKind);
    ~TItemRefresh();

    Options Option;
    Counters Count;
    QList<ErrorLine> Errors;
    // MAX(IP_VERSION) of ITEMPRICE and MAX(REC_VERSION) of ITEM before and after the run.
    qint64 PriceMarkBefore = 0, PriceMarkAfter = 0;
    qint64 ItemMarkBefore = 0, ItemMarkAfter = 0;
    // Replaces a zero price date of an item record; the server date by default.
    QDate ServerDate;
    // Called every 25 item or price records and after every other counter change.
    std::function<void()> Progress;

    // The whole run against a connected connector: VAT map, marks, the six
    // handlers and ImportItems(mask, keyField). An empty mask runs nothing.
    void Run(TRemoteDbaseDM &connector, const QString &mask, int keyField);

    // The steps of Run, for callers that feed the records themselves.
    void Start();
    void StageItemRecord(const TRemoteItemRecord &record);
    void FinishItems();
    void StagePriceRecord(const TRemoteItemRecord &record);
    void FinishPrices();
    void StageBarcodeRecord(const TRemoteItemRecord &record);
    void FinishBarcodes();
    void ReadMarks(qint64 &priceMark, qint64 &itemMark);

    // The "CREATE TABLE" of the staging table, TMP_IMPORT of 30 columns.
    static QString CreateTableSql();
    // Its 30 columns in the order of a staged row's values.
    static QStringList StagedColumnNames();
    // The rows of a version range for the review buttons (:FROM_VERSION, :TO_VERSION).
    static QString PriceChangesSql();
    static QString ItemChangesSql();

private:
    enum Stream { ItemStream, PriceStream, BarcodeStream };
    void beforeRecord(Stream stream);
    void applyBatch(Stream stream, bool emptyAfter = false);
    void recreateTable();
    void insertStaged(const QVariantList &values);
    void writeStaged();
    void addError(const QString &barcode, const QString &comment, int row);
    void bumpProgress(TRemoteDbaseDM *connector, Row row);
    void tick(int counter);
    int run(const QString &name, const std::function<int()> &pass);

    // Item passes (ItemRefreshPasses.cpp).
    int newItems();
    void wrongVatErrors();
    void missingCodes();
    int newPriceRows();
    int classification();
    void doubleBarcodes();
    int descriptiveData(int subPass);
    int itemPrices(int subPass);
    // Price passes.
    int scheduledPrices();
    int priceChanges();
    void unknownCodes();
    // Barcode pass.
    int barcodeData();

    fb::Connection &m_database;
    int m_backOfficeKind;
    std::unique_ptr<fb::Transaction> m_transaction;
    // The staged rows not yet written to TMP_IMPORT.
    std::unique_ptr<StagingRows> m_staging;
    // The statements of the passes over the current TMP_IMPORT.
    std::unique_ptr<fb::StatementCache> m_statements;
    // TMP_IMPORT was created anew and nothing has been staged in it since.
    bool m_tableFresh = false;
    // The staged feature codes (tables 1-4) and volume codes of the item stream.
    StagedCodes m_codes{5};
    // VATREF.VR_DATA -> (VAT_ID, VAT_CODE).
    std::map<QString, std::pair<int, QString>> m_vat;
    int m_streamCounter[3] = {0, 0, 0};
    TRemoteDbaseDM *m_connector = nullptr;
};
