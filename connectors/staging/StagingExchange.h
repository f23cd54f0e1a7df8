#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <core/db/fbstatementcache.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class TDocumentRowWriter;
class TRemoteDbaseDM;
class TZeuxiRemoteDbaseDM;

namespace fb {
class Query;
class Transaction;
} // namespace fb

// One line of the exchange's error list: the failing row's key (item code,
// barcode, feature, account or ERP document code) and the reason.
struct TStagingErrorLine
{
    QString Barcode; // up to 25 characters
    QString Comment; // up to 100 characters
};

// The work of the staging exchange window without the window: the imports from
// the SM_O_ tables into the site database and the exports of the site's data
// into the SM_I_ tables, with their counters and error list. Each operation
// returns true when an error ended it. The Firebird statements are prepared
// once per exchange and kept.
class TStagingExchange final
{
public:
    // transaction: the window's own transaction on the site database.
    explicit TStagingExchange(fb::Transaction &transaction);
    ~TStagingExchange();
    TStagingExchange(const TStagingExchange &) = delete;
    TStagingExchange &operator=(const TStagingExchange &) = delete;

    // The main window's current connector; the operations do nothing unless it is the staging one.
    TRemoteDbaseDM *Connector = nullptr;
    // Whether the connector answered connected (the item and delivery-note imports need it).
    bool Connected = false;
    // The export range, both days included.
    QDate Date1, Date2;
    // The site number (RC_POS and CA_POS of the imported delivery notes).
    int SiteNumber = 0;

    // Counters by number (Counter0 ... Counter59 of the window).
    std::array<int, 60> Counter{};
    QList<TStagingErrorLine> Errors;

    // Shows a step name in the window's caption and lets it repaint.
    std::function<void(const QString &text)> ShowProgress;
    // Writes the counters into the window and lets it repaint.
    std::function<void()> RefreshCounters;

    // Appends an error line unless the last line has the same key (an empty list
    // reads as an empty key); whether it appended.
    bool AddError(const QString &key, const QString &text);

    bool RunItemImport();
    bool RunSupplierImport();
    bool RunCustomerImport();
    bool RunDeliveryNoteImport();
    bool RunCustomerExport();
    bool RunRetailSalesExport();
    bool RunRetailVatExport();
    bool RunRetailCollectionsExport();
    bool RunTradeDocumentsExport();
    bool RunPaymentsExport();
    bool RunStockTransfersExport();
    bool RunAdjustmentsExport();
    bool RunRetailStatsExport();

private:
    TZeuxiRemoteDbaseDM *staging() const;
    // The statement of sql on the window's transaction, prepared on first use.
    fb::Query &query(const QString &sql);
    // The first row sql selects with params, every column; nothing when it selects none.
    std::optional<QVariantList> firstRow(const QString &sql, const QVariantMap &params);
    // Runs sql once with params (a write); false on a database error, whose text goes to error.
    bool write(const QString &sql, const QVariantMap &params, QString *error = nullptr);
    void progress(const QString &step);
    void counters();
    void commit();
    void setReadDone();
    // Runs one step that may throw; true when it threw (the error is traced).
    bool guarded(const QString &operation, const std::function<void()> &step);

    // Item import.
    void recreateImportTable();
    void handleItemFeature();
    void resolveItemIds();
    std::optional<int> findItemId(const QString &code);
    void handleItem();
    void insertItem();
    void updateItem();
    void insertItemPrice();
    void updateItemPrice(double oldPrice);
    void deactivateMissingItems();
    QVariantMap itemValues() const;

    // Account import.
    bool runAccountImport(int accountType);
    void handleAccountFeature(int accountType);
    void handleAccount(int accountType);

    // Delivery-note import.
    void handleStockLine();
    // A new note: passed by when stored (or claimed by another run), else claimed and its header written.
    void startNote();
    // Commits the note being written, whose lines are all in.
    void finishNote();
    // A read that stopped: the note being written is taken back whole and listed.
    void abandonNote();
    int lookupInt(const QString &sql, const QVariantMap &params);
    void insertDeliveryNote();
    void insertDeliveryNoteLine();
    // Inserts the writer's row; false on a database error.
    bool insertRow(TDocumentRowWriter &writer);

    // Exports.
    // The statement of sql run with the export range as DATE1 and DATE2.
    fb::Query &openRange(const QString &sql);
    bool runExport(const QString &caption, bool (TZeuxiRemoteDbaseDM::*clear)(),
                   const std::function<void(TZeuxiRemoteDbaseDM &)> &fill);
    // Warns, once per exchange and desk number, about the documents of the range
    // meeting condition (on R, RECEIPT, and DK, its DOCKIND) whose number (RC_POS)
    // has no cash desk with a branch: they go without their SiteCode, and the
    // retail ones not at all.
    void warnDesklessDocuments(const QString &condition);

    fb::Transaction &m_transaction;
    fb::StatementCache m_queries;
    // The delivery notes' row writers, prepared at the first row.
    std::unique_ptr<TDocumentRowWriter> m_noteWriter, m_noteLineWriter;

    // Item import tracking.
    QString m_lastItemCode;
    int m_itemRowsHandled = 0;
    bool m_importTableFailed = false;
    // Delivery-note tracking.
    QDate m_lastDocDate;
    int m_lastDocNumber = -1;
    bool m_importing = false;
    bool m_noteRefused = false;
    QString m_noteCode; // the ERP's code of the note being read
    qint64 m_rcId = 0;
    int m_rcPos = 0;
    // Desk numbers already warned about.
    std::set<int> m_warnedDesks;
};
