#pragma once

#include <connectors/erp/BinaryRecord.h>
#include <connectors/erp/RdbDM.h>

#include "OdbcExportRun.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

// The connector of back-office type 6: the interface tables of the Atlantis
// ERP's SQL database over ODBC. Items come from Z1_MATERIAL_KESTRANO, changed
// since the last import; document lines, payments, receipts and customers go
// into the ERP's import tables; the document import reads ERP documents
// through OpenDocumentList, OpenDocument, FindDocSeries and GetDocSeriesType.
class TAtlantisDM : public TRemoteDbaseDM
{
    Q_OBJECT
public:
    explicit TAtlantisDM(int backOfficeKind = 6, QObject *parent = nullptr);
    ~TAtlantisDM() override;

    // Ok true; the REMOTE row of kind 6, then the link. A failed link shows
    // "Άγνωστο ODBC Alias: " and the data source name.
    void LoadSettings(bool &ok) override;
    void Disconnect() override;
    void IsConnected(bool &ok) override;
    // The rows changed since LDATEUPDITM; LDATEUPDITM moves to the working date
    // only when the read reached its end.
    void ImportItems(const QString &mask, int keyField) override;
    void BeginDocumentExport(int kind) override;
    // Statement errors reach the caller.
    void ExportDocumentLine(const DocumentLine &line, bool &ok) override;
    void EndDocumentExport() override { m_kind = 0; }
    void BeginPaymentExport(int kind) override;
    void ExportPayment(const Payment &payment, bool &ok) override;
    void EndPaymentExport() override { m_kind = 0; }
    // 1 when the statement ran (an existing code is left as it is), 0 when it raised.
    int ExportCustomer(const TRemoteCustomerRecord &record) override;
    // The document lines, payments and customers of a run go into the import
    // tables in one transaction of the link, committed by CommitExportRun
    // (RdbDM.h) or rolled back.
    bool CommitExportRun(QString &error) override { return m_run.Commit(error); }
    void RollbackExportRun() override { m_run.Rollback(); }

    // The TRADECODE of the ERP documents of the days Day1..Day2 (this system's
    // day numbers); their number, 0 on any error.
    int OpenDocumentList(int day1, int day2);
    QStringList DocumentList;
    // The lines of the ERP document; their number, 0 on any error.
    int OpenDocument(const QString &tradeCode);
    QList<QVariantMap> DocumentRows;
    // DS_ID of the local series whose DS_REFCODE is characters 3 to 7 of tradeCode; -1 when none.
    int FindDocSeries(const QString &tradeCode);
    // DK_TYPE of the series' document kind; 0 when none.
    int GetDocSeriesType(int dsId);
    // The ERP's day numbers are this system's plus this offset.
    int DateOffset() const { return dateDiff(); }

    // The ODBC connection string of the settings: empty without a data source;
    // the user only when not empty, the password only with a user.
    static QString ConnectionStringFor(const QString &dataSource, const QString &user, const QString &password);
    static QString ItemSelect(int since, const QString &mask, int keyField, QVariantList &params);
    static QString CustomerInsertSql();

    std::unique_ptr<odbc::Connection> SQLSrvDB;
    TBinaryRecord Settings;

protected:
    // The connection string of the settings; tests point it at their own peer.
    virtual QString connectionString() const;

private:
    int dateDiff() const;

    int m_kind = 0;
    QString m_table;
    int m_nextSeq = 1;
    int m_lineNumber = 0;
    QString m_paymentDocument;
    TOdbcExportRun m_run;
};
