#include "documentsfixture.h"

#include <documents/model/DocumentRowWriter.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/storedrows.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using RowWriterTest = DocumentsTest;

constexpr TDocumentWriters AllWriters =
    dwWindow | dwStockCount | dwAccount | dwHeadless | dwTill | dwRegister | dwTransfer;

// The writers' column lists hold every column of the three tables but the ones no
// writer fills, so a column added to the schema shows here until it is listed; and
// every writer's columns begin with the table's key.
TEST_F(RowWriterTest, TheColumnListsCoverTheSchemaAndBeginWithTheKey)
{
    const struct
    {
        TDocumentTable table;
        QStringList unwritten;
    } tables[] = {
        {TDocumentTable::Receipt, {QStringLiteral("REC_VERSION")}},
        {TDocumentTable::ItemSale, {QStringLiteral("IS_TEMPDISCP4"), QStringLiteral("REC_VERSION")}},
        {TDocumentTable::Payment, {QStringLiteral("REC_VERSION")}},
    };
    for (const auto &test : tables) {
        const QString name = DocumentTableName(test.table);
        SCOPED_TRACE(name.toStdString());
        QStringList schema;
        for (const QString &row :
             StoredRows(DataMod->IBTransaction,
                        QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) AS F FROM RDB$RELATION_FIELDS "
                                       "WHERE RDB$RELATION_NAME = :T ORDER BY RDB$FIELD_NAME"),
                        {{QStringLiteral("T"), name}}))
            schema << row.mid(2);
        QStringList listed = DocumentColumns(test.table, AllWriters) + test.unwritten;
        listed.sort();
        EXPECT_EQ(listed, schema);

        const QStringList key = DocumentKey(test.table);
        for (TDocumentWriters writer : { dwWindow, dwAccount, dwHeadless, dwTill, dwRegister, dwTransfer,
                 dwWaiter, dwPartnerImport, dwStaging, dwStoreTerminal, dwPartnerSales }) {
            const QStringList columns = DocumentColumns(test.table, writer);
            if (!columns.isEmpty()) {
                EXPECT_EQ(columns.mid(0, key.size()), key) << writer;
            }
        }
    }
}

// A writer refuses a column it does not write and a row that leaves one of its
// columns without a value before anything reaches the database; the values set
// stay for the next row and the server's columns take its value in every row.
TEST_F(RowWriterTest, AColumnOutsideTheWriterOrWithoutAValueIsRefusedAndValuesStayForTheNextRow)
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    if (!transaction.isActive())
        transaction.start();
    TDocumentRowWriter payment(transaction, TDocumentTable::Payment, dwRegister);
    EXPECT_THROW(payment.Set(QStringLiteral("PT_CARDNO"), QStringLiteral("4111")), std::logic_error)
        << "the registers write no card number";
    payment.ByServer(QStringLiteral("PT_ID"), TServerValue::NextKey);
    EXPECT_THROW(payment.Set(QStringLiteral("PT_ID"), 5), std::logic_error) << "the key is the generator's";
    payment.Set(QStringLiteral("RC_ID"), 7)
        .Set(QStringLiteral("PT_POS"), 1)
        .Set(QStringLiteral("PT_VALUE"), 10)
        .Set(QStringLiteral("PT_CURRVALUE"), 10)
        .Set(QStringLiteral("PT_DATE"), March)
        .Set(QStringLiteral("PT_TIME"), QTime(9, 0))
        .Set(QStringLiteral("ACC_ID"), 10);
    EXPECT_THROW(payment.Insert(), std::logic_error) << "PK_ID has no value";
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM PAYMENT")).toInt(), 0);

    payment.Set(QStringLiteral("PK_ID"), 41);
    payment.Insert();
    payment.Set(QStringLiteral("PK_ID"), 42).Set(QStringLiteral("PT_VALUE"), 2.5);
    payment.Insert();
    EXPECT_THROW(payment.ByServer(QStringLiteral("PT_DATE"), TServerValue::CurrentTimestamp), std::logic_error)
        << "the statement is prepared already";
    transaction.commitRetaining();
    EXPECT_EQ(StoredRows(transaction,
                         QStringLiteral("SELECT PT_ID, RC_ID, PK_ID, PT_VALUE, PT_CURRVALUE, PT_DATE FROM PAYMENT "
                                        "ORDER BY PT_ID")),
              (QStringList{QStringLiteral("PT_ID=1; RC_ID=7; PK_ID=41; PT_VALUE=10.000; PT_CURRVALUE=10.000; "
                                          "PT_DATE=2026-03-10"),
                           QStringLiteral("PT_ID=2; RC_ID=7; PK_ID=42; PT_VALUE=2.500; PT_CURRVALUE=10.000; "
                                          "PT_DATE=2026-03-10")}));
}

} // namespace
