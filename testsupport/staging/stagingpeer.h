#pragma once

#include <connectors/staging/StagingExchange.h>
#include <connectors/staging/ZeuxiDM.h>

#include <connectors/odbc/OdbcConnection.h>

#include <testsupport/datamodfixture.h>

#include <QStringList>

#include <memory>
#include <ostream>

// Test output shows texts as they are.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral("\n")).toStdString() << ']';
}

// A copy of the template database and a schema of its own in the PostgreSQL
// peer holding the SM_O_ and SM_I_ tables; REMOTE row 7 names that schema, so
// parallel runs never meet. Skipped without the peer (HESTOVA_ODBC_TEST).
class StagingPeerTest : public DataModTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements in the peer's schema (autocommit).
    void pg(const QString &sql);
    // The rows of a peer query, columns joined by "|", NULL as "<null>".
    QStringList pgRows(const QString &sql);
    // Runs a statement on the site database and keeps the main transaction open.
    static void exec(const QString &sql);
    static QVariant value(const QString &sql);
    // The site's VAT category A (id 1), known to the ERP as "1".
    static void addSiteVat();
    // An item with one price row (item and price row ids the same).
    static void addItem(int id, const QString &code, const QString &barcode, double price = 1);

    // The connection string of the peer's schema (what REMOTE row 7 holds).
    QString connectionString() const;
    // Stores REMOTE row 7 with the connection string and the given references.
    void storeSettings(const std::function<void(TBinaryRecord &)> &edit = {});
    // A connector with the stored settings loaded, and an exchange on the main transaction.
    void connect();
    // A new exchange on the same connector, as the window opened again after the first has closed.
    void reopen();

    QString schema;
    odbc::Connection admin;
    std::unique_ptr<TZeuxiRemoteDbaseDM> connector;
    std::unique_ptr<TStagingExchange> exchange;
    QStringList warnings;
};
