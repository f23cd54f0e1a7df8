#pragma once

#include "RemoteRecords.h"

#include <QDateTime>
#include <QJsonArray>
#include <QObject>
#include <QString>

#include <functional>

class TFIBDataSet;
namespace odbc {
class Connection;
}

// The common base of every connector to a commercial (ERP) application: one
// vocabulary of imports and exports that the exchange windows call without
// knowing the ERP behind it. Imports fill an exchange record and fire an event;
// exports read the values they are given. The base does nothing and raises
// nothing; each connector overrides what its ERP offers.
class TRemoteDbaseDM : public QObject
{
    Q_OBJECT
public:
    using Event = std::function<void(TRemoteDbaseDM &connector)>;

    // backOfficeKind: the main window's connector kind, the RDB_ID of RDBData.
    explicit TRemoteDbaseDM(int backOfficeKind, QObject *parent = nullptr);
    ~TRemoteDbaseDM() override;

    // The parameter rows of the back-office type (RDBPRM1 joined to RDBPRM2).
    TFIBDataSet *RDBData = nullptr;

    TRemoteItemRecord RemoteItemRecord;
    TRemoteCustomerRecord RemoteCustomerRecord;
    TRemoteItemLinkRecord RemoteItemLinkRecord;
    TRemoteDocumentLineRecord RemoteDocumentLineRecord;

    Event OnItem;
    Event OnPrice;
    Event OnBarcode;
    Event OnItemsDone;
    Event OnPricesDone;
    Event OnBarcodesDone;
    Event OnCustomer;
    Event OnDocumentLine;

    // Set while an import or export call works; an import loop stops when the caller clears it.
    bool Running = false;
    // The records an import will deliver and those delivered so far (progress); 0 when unknown.
    int RecordCount = 0;
    int RecordNo = 0;
    // Set by the update window for a run the schedule started.
    bool Unattended = false;

    int BackOfficeKind() const { return m_backOfficeKind; }

    // Shows a connector's warning ("Άγνωστο ODBC Alias: ..."); the holder sets it
    // to the program's message box. Unset, the warning is only traced.
    std::function<void(const QString &text)> Warn;
    // The connector's ODBC link to the ERP database; nullptr for a connector without one.
    virtual odbc::Connection *OdbcDatabase() { return nullptr; }

    // Sets COM_ID and WS_ID on every Firebird dataset of the module; a set that
    // had such a parameter is closed before and opened after. Connectors call
    // it once their datasets are made.
    void DataModuleCreate();

    // Ok false; reopens RDBData on the back-office type. Connectors then read
    // their REMOTE row and open the link.
    virtual void LoadSettings(bool &ok);
    virtual void Disconnect() {}
    virtual void IsConnected(bool &ok) { ok = false; }
    virtual void ImportItems(const QString &source, int keyField);
    virtual void ImportItemLinks(const QString &source, int keyField);
    virtual void ImportPrices(const QString &source, int keyField);
    virtual void ImportSupplierPrices(const QString &source, int keyField);
    virtual void ImportDocuments(const QString &source, int keyField);
    // KeyField 0 item code, 1 barcode.
    virtual void BeginStockExport(int &keyField) { keyField = 0; }
    virtual void EndStockExport() {}
    // Kind 1 purchases, 2 sales.
    virtual void BeginDocumentExport(int kind);
    virtual void EndDocumentExport() {}
    // Kind 1 payments of purchases, 2 receipts of sales.
    virtual void BeginPaymentExport(int kind);
    virtual void EndPaymentExport() {}
    virtual void BeginCustomerExport() {}
    virtual void EndCustomerExport() {}
    // The number exported (0 or 1).
    virtual int ExportCustomer(const TRemoteCustomerRecord &record);
    // -1 nothing done, 0 failed, 1 inserted, 2 updated.
    virtual int ExportItem(const TRemoteItemRecord &record);
    virtual void BeginItemExport() {}
    virtual void EndItemExport() {}
    virtual void ExportStockLine(const QString &itemCode, const QString &barcode, const QDateTime &date,
                                 double quantity, double value, double netValue, int kind, int house, bool &ok);
    // One line of a document; the arguments as the update window passes them.
    struct DocumentLine
    {
        QString SeriesCode, DocNumber;
        QDateTime Date, Time;
        int RefKind = 0, House = 0;
        double DocDiscount = 0, DocValue = 0;
        QString AccountCode, ItemCode, Barcode;
        double Quantity = 0, Price = 0, DiscountPercent = 0, NetValue = 0, Value = 0;
        QString AccountName, AccountTaxId, AccountTaxOffice;
        double VatRate = 0;
        bool NewDocument = false;
        QString Pos, Colour;
        int SizeIndex = 0;
    };
    virtual void ExportDocumentLine(const DocumentLine &line, bool &ok);
    // One payment line of a document.
    struct Payment
    {
        QString SeriesCode, DocNumber;
        QDateTime Date, Time;
        int RefKind = 0;
        double Value = 0;
        int PayModeCode = 0;
        QString PayModeName;
        int PayKindId = 0;
        QString PayKindName, CardNumber, CardName;
        int Instalments = 0;
        QString AccountCode;
        bool NewDocument = false;
        QString Pos;
    };
    virtual void ExportPayment(const Payment &payment, bool &ok);
    virtual void ImportCustomers(const QString &source, int keyField);
    virtual void ImportSuppliers(const QString &source, int keyField);
    // Where the exports of this connector go, said to the user after a run (its
    // folder and the window it is set in); empty when the connector has nothing to say.
    virtual QString ExportDestination() const { return {}; }

    // A run of exports (the sales update's stock, documents and payments; the
    // customer export) reaches the ERP whole or not at all, together with the
    // marks its caller keeps of what was sent. The connector holds what the export
    // calls of a run gave it until the run ends:
    // - ExportRunError: not empty once something of the run could not be held (a
    //   file the folder refuses, a full disk); the run can no longer succeed.
    // - PrepareExportRun: everything held is complete (files written and synced
    //   aside); false with the words why.
    // - ExportRunFiles: the files held aside (TExportFile::Record), which the caller
    //   records beside its marks so that a later run can put them in place.
    // - CommitExportRun: before the caller commits its marks (a database ERP
    //   commits its own transaction here).
    // - PublishExportRun: after the caller committed (files take their names).
    // - RollbackExportRun: nothing of the run reaches the ERP.
    // The base holds nothing: a connector that writes at once answers success.
    virtual QString ExportRunError() const { return {}; }
    virtual bool PrepareExportRun(QString &error);
    virtual QJsonArray ExportRunFiles() const { return {}; }
    virtual bool CommitExportRun(QString &) { return true; }
    virtual bool PublishExportRun(QString &) { return true; }
    virtual void RollbackExportRun() {}
    // 0: the period was not handled as a whole.
    virtual int ExportPeriod(const QDateTime &dateFrom, const QDateTime &dateTo);
    virtual int CompleteExport() { return 0; }
    virtual int CloseExport() { return 0; }

    // Each word rewritten wholly in one script: a word with a Latin-only letter
    // and no Greek-only letter turns its Greek look-alikes Latin, any other word
    // turns its Latin look-alikes Greek. Blanks and the length stay.
    static QString ToLookAlikeScript(const QString &text);

protected:
    // Traces text and passes it to Warn.
    void warn(const QString &text) const;

private:
    int m_backOfficeKind;
};
