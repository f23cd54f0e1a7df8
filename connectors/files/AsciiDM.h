#pragma once

#include <connectors/erp/BinaryRecord.h>
#include <connectors/erp/RdbDM.h>

#include <QMap>

#include <memory>

class TExportFile;

// The connector of back-office type 4: fixed-width text files in one folder.
// It reads the item and customer files the ERP leaves there (deleting them once
// read) and writes stock, document, payment and customer files for the ERP.
class TAsciiDbaseDM final : public TRemoteDbaseDM
{
    Q_OBJECT
public:
    explicit TAsciiDbaseDM(int backOfficeKind = 4, QObject *parent = nullptr);
    ~TAsciiDbaseDM() override;

    // Ok true; the REMOTE row of kind 4 over zeros with DOCSEP 1 and CODEF 0,
    // PATH with a trailing delimiter. A missing row keeps the settings as they are.
    void LoadSettings(bool &ok) override;
    void IsConnected(bool &ok) override { ok = true; }
    void ImportItems(const QString &mask, int keyField) override;
    void ImportCustomers(const QString &mask, int keyField) override;
    void BeginStockExport(int &keyField) override;
    void EndStockExport() override { closeExport(); }
    void BeginDocumentExport(int kind) override;
    void EndDocumentExport() override { closeExport(); }
    void BeginPaymentExport(int kind) override;
    void EndPaymentExport() override { closeExport(); }
    void BeginCustomerExport() override;
    void EndCustomerExport() override { closeExport(); }
    // 1 when the line was written, 0 when the file is not open or the write failed.
    int ExportCustomer(const TRemoteCustomerRecord &record) override;
    // The lines of a run are written aside (TExportFile): each file of the run is
    // put in place whole by PublishExportRun, or none is. Ok is true only when the
    // line reached its file aside.
    void ExportStockLine(const QString &itemCode, const QString &barcode, const QDateTime &date, double quantity,
                         double value, double netValue, int kind, int house, bool &ok) override;
    void ExportDocumentLine(const DocumentLine &line, bool &ok) override;
    void ExportPayment(const Payment &payment, bool &ok) override;

    // The exchange folder with a trailing "/" (the program folder for ".\").
    QString Folder() const;
    QString ExportDestination() const override;

    QString ExportRunError() const override { return m_runError; }
    bool PrepareExportRun(QString &error) override;
    QJsonArray ExportRunFiles() const override;
    bool PublishExportRun(QString &error) override;
    void RollbackExportRun() override;

    // The lines as written, without line end (before the code page).
    QString StockLine(const QString &itemCode, const QString &barcode, const QDateTime &date, double quantity,
                      double value, double netValue, int kind, int house) const;
    static QString DocumentLineText(const DocumentLine &line);
    static QString PaymentLineText(const Payment &payment);
    static QString CustomerLineText(const TRemoteCustomerRecord &record);
    // Series and number as the 11-character document id of the files.
    static QString DocumentId(const QString &seriesCode, const QString &docNumber);
    // Columns of one line of "ITEM.ASC" laid over the item record (fields the line does not carry keep theirs).
    static void ReadItemLine(const QString &line, TRemoteItemRecord &record);
    static void ReadCustomerLine(const QString &line, TRemoteCustomerRecord &record);

    TBinaryRecord Settings;

private:
    bool dosGreek() const;
    // Names the file of the export that begins; it is created (aside) with its
    // first line, so an export without lines leaves no file (and an earlier one as
    // it was). A file the run began before takes the new lines after its own.
    void openExport(const QString &name);
    void closeExport();
    bool writeLine(const QString &text);
    void endRun();
    // Reads the file line by line (converted, not blank) and deletes it.
    template<typename Handler>
    void readAndDelete(const QString &name, Handler handler);

    // The files of the run by name, written aside; the one the export in progress writes.
    QMap<QString, std::shared_ptr<TExportFile>> m_files;
    QString m_exportName;
    QString m_runError;
};
