#pragma once

#include <connectors/odbc/OdbcConnection.h>

#include <QList>
#include <QString>
#include <QVariantList>

#include <gtest/gtest.h>

// A schema of its own in the PostgreSQL peer holding the Smile tables the jobs
// use, with identity keys. The ERP gives every new PurchDocs and PurchOrders
// header its line slots: here a trigger creates FixtureSlots.n empty slots.
// Skipped without the peer (HESTOVA_ODBC_TEST).
class SmilePeerTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void run(const QString &sql, const QVariantList &values = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    // A connection string reaching this test's schema, as the link "odbcdb" would.
    QString link() const;

    QString target;
    QString schema;
    odbc::Connection admin;
};
