// The statements of items and accounts end where the totals stand: the posting, the
// rebuild, ITEMSTATEMENT and ACCOUNTSTATEMENT read one rule, for returns of the till
// (a return document whose lines carry the till's sale kinds, its cash paid back
// under the receiving pay kind), credit notes paid back under either pay kind, mixed
// receipts, payments of another party and converted pending documents.

#include "documentsfixture.h"

#include <documents/model/DocumentTotals.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <testsupport/olderposting.h>
#include <testsupport/upgradesection.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Series of this test beside the fixture's: the till's receipt (kind 0), the retail
// return (47) and the credit note (44).
constexpr int TillSeries = 13;
constexpr int ReturnSeries = 14;
constexpr int CreditSeries = 15;

struct StoredDocument
{
    int Series = TillSeries;
    QList<DocumentsTest::Line> Lines;
    QList<DocumentsTest::Payment> Payments;
    int State = 0;
    QDate Date = March;
};

struct StatementCase
{
    const char *name;
    QList<StoredDocument> documents;
    // What the customer (10) owes at the end, as the totals keep it.
    double balance;
    // The stock of item 1 at the end.
    double stock;
};

void PrintTo(const StatementCase &c, std::ostream *os)
{
    *os << c.name;
}

// A sale of 10,00 at the till and its return at the till: the return's line of the
// sale kind 0, its cash paid back under the receiving pay kind 41.
const StoredDocument TillSale{TillSeries, {{11, 1, 10, 0}}, {{41, 12.4}}};
const StoredDocument TillReturn{ReturnSeries, {{11, 1, 10, 0}}, {{41, 12.4}}};

QList<StoredDocument> SaleAndReturns(int returns)
{
    QList<StoredDocument> documents{TillSale};
    for (int i = 0; i < returns; ++i)
        documents.append(TillReturn);
    return documents;
}

const StatementCase StatementCases[] = {
    {"ASaleAndItsTillReturn", SaleAndReturns(1), 0, 0},
    {"OneSaleAndEightTillReturns", SaleAndReturns(8), 0, 7},
    // A credit note of 10,00 net (12,40) paid back 5,00 under the receiving pay kind
    // and 7,40 under the paying one.
    {"ACreditNotePaidBackUnderBothPayKinds",
     {{CreditSeries, {{11, 1, 10, 44}}, {{41, 5}, {47, 7.4}}}}, 0, 1},
    // A sale and a taken-back line in one receipt of the till.
    {"AMixedReceipt", {{TillSeries, {{11, 2, 20, 0}, {11, -1, -10, 3}}, {{41, 12.4}}}}, 0, -1},
    // An invoice paid in part by its party and in part by another (11), and one of a
    // converted pending document, whose header alone posts.
    {"PaymentsOfTwoPartiesAndAConvertedPendingDocument",
     {{10, {{11, 3, 30, 1}}, {{41, 20}, {41, 4, 11}, {41, 2, 0}}},
      {10, {{12, 1, 5, 1}}, {}, 2, QDate(2026, 5, 4)}},
     30 * 1.24 + 5 * 1.24 - 22, -3},
};

QString rowText(const fb::Query &query)
{
    QStringList values;
    for (int i = 0; i < query.columnCount(); ++i)
        values << QString::number(query.isNull(i) ? 0.0 : query.asDouble(i), 'f', 2);
    return values.join(u' ');
}
QString texts(const QString &sql)
{
    DocumentsTest::value(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    return query.next() ? rowText(query) : QString();
}
// The figures of the last row; zeros when the statement has no row.
QString lastRow(const QString &sql)
{
    DocumentsTest::value(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    QString last;
    while (query.next())
        last = rowText(query);
    if (last.isEmpty()) {
        QStringList zeros;
        for (int i = 0; i < query.columnCount(); ++i)
            zeros << QStringLiteral("0.00");
        last = zeros.join(u' ');
    }
    return last;
}

// "in-quantity out-quantity in-value out-value" of an item as ITEMFIN sums the
// totals, and as the last row of its statement carries them.
QString itemTotals(int item)
{
    return texts(QStringLiteral("SELECT IT_QUANT0 + IT_INQUANT, IT_OUTQUANT, IT_VALUE0 + IT_INVALUE, IT_OUTVALUE "
                                "FROM ITEMFIN(%1, 1, -1)")
                     .arg(item));
}
QString itemStatementEnd(int item, const QDate &from)
{
    return lastRow(QStringLiteral("SELECT IS_PINQUANT, IS_POUTQUANT, IS_PINVALUE, IS_POUTVALUE "
                                  "FROM ITEMSTATEMENT(%1, '%2', '2026-12-31')")
                       .arg(item)
                       .arg(from.toString(Qt::ISODate)));
}
// "debit credit" of an account.
QString accountTotals(int account)
{
    return texts(QStringLiteral("SELECT ACC_DEBIT1, ACC_CREDIT1 FROM ACCOUNTFIN(%1, 1)").arg(account));
}
QString accountStatementEnd(int account, const QDate &from)
{
    return lastRow(QStringLiteral("SELECT ACC_PDEBIT, ACC_PCREDIT FROM ACCOUNTSTATEMENT(%1, '%2', '2026-12-31', 0)")
                       .arg(account)
                       .arg(from.toString(Qt::ISODate)));
}

// The fixture with a second customer and the series of the till, its returns and the credit notes.
class StatementSeriesTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (11, 2, 'C002', 'Πελάτης Β')"));
        for (const auto &[series, kind] : {std::pair{TillSeries, 0}, std::pair{ReturnSeries, 47}, std::pair{CreditSeries, 44}})
            exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                                "DS_PRINTMODE) VALUES (%1, 'Σ%1', 'Σειρά %1', %2, 0, 'T', 0, 4)")
                     .arg(series)
                     .arg(kind));
    }
};

class StatementsTest : public StatementSeriesTest, public ::testing::WithParamInterface<StatementCase>
{
};

// Each statement ends where its totals stand, from the year's start and from a day
// within it (the running sums, or the balance brought forward, then carry what came
// before), the totals as the saves posted them and as the rebuild makes them again.
TEST_P(StatementsTest, EachStatementEndsWhereTheTotalsStand)
{
    for (const StoredDocument &document : GetParam().documents)
        ASSERT_TRUE(saveNew(*station, document.Series, document.Date, document.Lines, document.Payments, document.State)
                        .Saved);
    const QString customer = accountTotals(10);
    const QStringList debitCredit = customer.split(u' ');
    ASSERT_EQ(debitCredit.size(), 2);
    EXPECT_NEAR(debitCredit[0].toDouble() - debitCredit[1].toDouble(), GetParam().balance, 0.005) << customer.toStdString();
    EXPECT_NEAR(texts(QStringLiteral("SELECT IT_REMAIN FROM ITEMFIN(1, 1, -1)")).toDouble(), GetParam().stock, 0.0005);

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as posted" : "as rebuilt");
        // An item statement lists the movements from its first day, the running sums
        // carrying what came before; a window after the last movement has no row.
        for (int item : {1, 2})
            for (const QDate &from : {QDate(2026, 1, 1), QDate(2026, 3, 1)})
                EXPECT_EQ(itemStatementEnd(item, from), itemTotals(item)) << "item " << item;
        for (int account : {10, 11})
            for (const QDate &from : {QDate(2026, 1, 1), QDate(2026, 4, 1)})
                EXPECT_EQ(accountStatementEnd(account, from), accountTotals(account)) << "account " << account;
        fb::Transaction &transaction = DataMod->IBTransaction;
        RebuildYearTotals(transaction, 1, 1);
        transaction.commitRetaining();
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, StatementsTest, ::testing::ValuesIn(StatementCases),
                         [](const ::testing::TestParamInfo<StatementCase> &info) { return std::string(info.param.name); });

// The last sale of an item, its date and price (ITEMFIN2, and ITEMPFIN2 of its
// price row): a return at the till, whose line carries the sale kind, is no sale;
// a credit note neither.
TEST_F(StatementSeriesTest, TheLastSaleIsNoReturn)
{
    ASSERT_TRUE(saveNew(*station, TillSeries, March, {{11, 2, 20, 0}}, {{41, 24.8}}).Saved);
    ASSERT_TRUE(saveNew(*station, ReturnSeries, QDate(2026, 4, 2), {{11, 1, 12, 0}}, {{41, 14.88}}).Saved);
    ASSERT_TRUE(saveNew(*station, CreditSeries, QDate(2026, 4, 3), {{11, 1, 15, 44}}, {{47, 18.6}}).Saved);
    EXPECT_EQ(texts(QStringLiteral("SELECT IT_LSALEDATE - CAST('2026-03-10' AS DATE), IT_LSALEPRICE FROM ITEMFIN2(1, 1)")),
              QStringLiteral("0.00 10.00"));
    EXPECT_EQ(texts(QStringLiteral("SELECT IT_LSALEDATE - CAST('2026-03-10' AS DATE), IT_LSALEPRICE FROM ITEMPFIN2(11, 1)")),
              QStringLiteral("0.00 10.00"));
}

struct CarriedOverCase
{
    const char *name;
    // ONLINE_UPDATE: whether the saves keep the totals at the site.
    bool posting;
};

void PrintTo(const CarriedOverCase &c, std::ostream *os)
{
    *os << c.name;
}

class CarriedOverReturnsBySwitch : public DocumentsTest, public ::testing::WithParamInterface<CarriedOverCase>
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        for (const auto &[series, kind] : {std::pair{TillSeries, 0}, std::pair{ReturnSeries, 47}, std::pair{CreditSeries, 44}})
            exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                                "DS_PRINTMODE) VALUES (%1, 'Σ%1', 'Σειρά %1', %2, 0, 'T', 0, 4)")
                     .arg(series)
                     .arg(kind));
    }
};

// The upgrade brings the totals the older build left to the rule, once: where the
// saves keep the totals, the items and accounts old returns touch get the figures
// the rebuild gives (a sale of 10,00 and its till return: stock 0 and balance 0,00
// where the older build left -2 and -24,80), the statements end there, a later delete
// of a carried-over return leaves the totals the rebuild gives, and a run of the step
// again changes nothing. Where the switch is off the totals are the last rebuild's,
// and the step leaves them to the next.
TEST_P(CarriedOverReturnsBySwitch, TheUpgradeBringsOldReturnsToTheRuleOnce)
{
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), GetParam().posting ? QStringLiteral("T") : QStringLiteral("F"));
    ASSERT_TRUE(saveNew(*station, TillSeries, March, {{11, 1, 10, 0}}, {{41, 12.4}}).Saved);
    ASSERT_TRUE(saveNew(*station, ReturnSeries, March, {{11, 1, 10, 0}}, {{41, 12.4}}).Saved);
    const int tillReturn = lastDocument();
    ASSERT_TRUE(saveNew(*station, CreditSeries, March, {{21, 1, 20, 44}}, {{41, 10}, {47, 14.8}}).Saved);
    const int creditNote = lastDocument();
    ASSERT_TRUE(saveNew(*station, TillSeries, QDate(2026, 5, 4), {{12, 2, 8, 0}}, {{41, 9.92}}).Saved);
    PostAsTheOlderBuild([](const QString &sql) { DataMod->ExecSQL(sql, true); });
    const QStringList older = totalRows();
    const auto stockAndBalance = [] {
        return QStringLiteral("%1 %2 %3")
            .arg(value(QStringLiteral("SELECT IT_REMAIN FROM ITEMFIN(1, 1, -1)")).toDouble())
            .arg(value(QStringLiteral("SELECT IT_REMAIN FROM ITEMFIN(2, 1, -1)")).toDouble())
            .arg(value(QStringLiteral("SELECT ACC_DEBIT1 - ACC_CREDIT1 FROM ACCOUNTFIN(10, 1)")).toDouble(), 0, 'f', 2);
    };
    ASSERT_EQ(stockAndBalance(), QStringLiteral("-4 1 -44.80")) << "the older build's figures";

    const TUpgradeSection step = UpgradeSectionHolding(QStringLiteral("ONLINE_UPDATE_ITEM"));
    ASSERT_FALSE(step.Before.isEmpty()) << "no upgrade step posts old returns again";
    // The upgrade keeps a copy of the file first: no other attachment while it runs.
    const auto upgrade = [this, &step] {
        station.reset();
        const QString failed = RunUpgradeFrom(step.Before);
        station = std::make_unique<Station>(databasePath(), DataMod->IBase.params());
        return failed.toStdString();
    };
    ASSERT_EQ(upgrade(), "");
    if (!GetParam().posting) {
        EXPECT_EQ(totalRows(), older) << "the totals of a site without posting wait for its rebuild";
        return;
    }
    const QStringList upgraded = totalRows();
    EXPECT_EQ(stockAndBalance(), QStringLiteral("-2 1 0.00"));
    fb::Transaction &transaction = DataMod->IBTransaction;
    RebuildYearTotals(transaction, 1, 1);
    transaction.commitRetaining();
    EXPECT_EQ(upgraded, totalRows()) << "the totals the rebuild gives";
    for (int item : {1, 2})
        EXPECT_EQ(itemStatementEnd(item, QDate(2026, 1, 1)), itemTotals(item));
    EXPECT_EQ(accountStatementEnd(10, QDate(2026, 1, 1)), accountTotals(10));

    // Run again (a run stopped after the step's commit and before its checkpoint's):
    // the same totals.
    ASSERT_EQ(upgrade(), "");
    EXPECT_EQ(totalRows(), upgraded);

    // Deleting the carried-over return and credit note un-posts what the totals now hold.
    for (int document : {tillReturn, creditNote}) {
        open(*station, document);
        ASSERT_TRUE(station->Save->Save(true).Saved);
    }
    const QStringList afterDeletes = totalRows();
    RebuildYearTotals(transaction, 1, 1);
    transaction.commitRetaining();
    EXPECT_EQ(afterDeletes, totalRows());
    EXPECT_EQ(stockAndBalance(), QStringLiteral("-3 0 0.00"));
}

INSTANTIATE_TEST_SUITE_P(Sites, CarriedOverReturnsBySwitch,
                         ::testing::Values(CarriedOverCase{"PostingOn", true}, CarriedOverCase{"PostingOff", false}),
                         [](const ::testing::TestParamInfo<CarriedOverCase> &info) { return std::string(info.param.name); });

} // namespace
