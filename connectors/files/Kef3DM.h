#pragma once

#include <connectors/erp/BinaryRecord.h>
#include <connectors/erp/RdbDM.h>

#include "OdbcExportRun.h"

#include <QVariantList>

#include <memory>

namespace odbc {
class Statement;
}

// The connector of back-office type 2: works on the KEF3 ERP database through
// the ODBC data source named by the settings ("odbcdb"): imports items from
// StockItem, writes stock movements into StockTrans and sends the item master
// into StockItem.
class TKEF3RwDM : public TRemoteDbaseDM
{
    Q_OBJECT
public:
    explicit TKEF3RwDM(int backOfficeKind = 2, QObject *parent = nullptr);
    ~TKEF3RwDM() override;

    // Ok true; the REMOTE row of kind 2, then the link opened on its alias. A
    // failed link shows "Άγνωστο ODBC Alias: " and the alias.
    void LoadSettings(bool &ok) override;
    void Disconnect() override;
    void IsConnected(bool &ok) override;
    odbc::Connection *OdbcDatabase() override { return Kef3DB.get(); }
    void ImportItems(const QString &mask, int keyField) override;
    // The stock lines of a run go into StockTrans in one transaction of the link,
    // committed by CommitExportRun (RdbDM.h) or rolled back.
    void BeginStockExport(int &keyField) override;
    void EndStockExport() override;
    void ExportStockLine(const QString &itemCode, const QString &barcode, const QDateTime &date, double quantity,
                         double value, double netValue, int kind, int house, bool &ok) override;
    void BeginItemExport() override;
    void EndItemExport() override;
    // -1 nothing differs, 0 refused, 1 inserted, 2 updated.
    int ExportItem(const TRemoteItemRecord &record) override;
    bool CommitExportRun(QString &error) override { return m_run.Commit(error); }
    void RollbackExportRun() override { m_run.Rollback(); }

    // "DSN=" and the alias, braced where ODBC needs it.
    static QString ConnectionStringFor(const QString &alias);
    // The ERP column of the alternative item code: the stored name when it is a
    // plain identifier, "sFactCode" when it is empty or anything else.
    static QString AlternativeCodeColumn(const QString &stored);
    // The item import's statement for a mask ("*" any characters); the mask
    // becomes the one parameter when there is a condition.
    static QString ItemSelect(const QString &altColumn, int keyField, const QString &mask, QVariantList &params);

    std::unique_ptr<odbc::Connection> Kef3DB;
    TBinaryRecord Settings;

protected:
    // The connection string of the alias; tests point it at their own peer.
    virtual QString connectionString(const QString &alias) const;

private:
    std::unique_ptr<odbc::Statement> m_qry1;
    std::unique_ptr<odbc::Statement> m_qry2;
    std::unique_ptr<odbc::Statement> m_existQry;
    std::unique_ptr<odbc::Statement> m_insQry;
    std::unique_ptr<odbc::Statement> m_updQry;
    TOdbcExportRun m_run;
};
