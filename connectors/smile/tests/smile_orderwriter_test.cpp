/*
 * Checks how order items become numbered purchase orders in the peer database, and how a weekday
 * picks the cross-docking supplier. The fixture seeds one supplier and a number counter standing
 * at 41, so the first order a test creates is ΠΑΡ000042. A test builds a writer on an open
 * connection, passes items to Run with the selected sales order lines and a limit of lines per
 * order, then reads the tables back. Errors and warnings arrive through callbacks that fill the
 * fixture's lists.
 */
#include "smilepeer.h"

#include <connectors/smile/SmileOrderWriter.h>

#include <connectors/odbc/OdbcConnection.h>

#include <QSet>

#include <thread>

namespace {

TEST(CrossDockingSupplier, FollowsTheDayOfTheWeek)
{
    EXPECT_EQ(CrossDockingSupplier(QDate(2024, 3, 6)), QStringLiteral("03178")); // Wednesday
    // Sunday counts as 0 here, although QDate::dayOfWeek() returns 7 for it.
    EXPECT_EQ(CrossDockingSupplier(QDate(2024, 3, 10)), QStringLiteral("00178")); // Sunday
    EXPECT_EQ(CrossDockingSupplier(QDate(2024, 3, 9)), QStringLiteral("06178")); // Saturday
}

class SmileOrderWriterTest : public SmilePeerTest
{
protected:
    void SetUp() override
    {
        SmilePeerTest::SetUp();
        if (IsSkipped())
            return;
        // The id 5, the code and the kind 7 match the series member below. trnNum holds the last
        // number given out, not the next one.
        run(QStringLiteral("INSERT INTO Trnums (trnFileId, trnCode, trnNum, trnKind, trnFile) "
                           "VALUES (5, 'ΠΑΡ', 41, 7, 2)"));
        run(QStringLiteral("INSERT INTO Supplier (pFileId, pCode, pName) VALUES (17, '00173', 'A')"));
        link_.Open(link());
    }

    TSmileOrderWriter writer(odbc::Connection &connection)
    {
        // The callbacks keep a pointer to the fixture, so the writer must not outlive the test
        // that asked for it.
        return TSmileOrderWriter(connection, series, QDate(2024, 3, 6), QDate(2024, 3, 7),
                                 {[this](const QString &text) { errors << text; },
                                  [this](const QString &text) { warnings << text; }});
    }

    static QList<TSmileOrderItem> Items(const QString &supplier, int count)
    {
        QList<TSmileOrderItem> items;
        // Item i has id 100 + i, quantity i and price 2.5, which makes every line's value
        // different and shows in the totals which items an order took.
        for (int i = 1; i <= count; ++i)
            items << TSmileOrderItem{supplier, 100 + i, double(i), 2.5, 1, 24};
        return items;
    }

    TSmileOrderSeries series{5, QStringLiteral("ΠΑΡ"), 7, 5};
    odbc::Connection link_;
    QStringList errors;
    QStringList warnings;
};

TEST_F(SmileOrderWriterTest, FullSlotsStartTheNextNumberedOrder)
{
    // Two sales order lines ask for item 105, but only one of them is switched on in the selection
    // passed to Run.
    run(QStringLiteral("INSERT INTO SlOrdTrans (soFileId, sloNum, sFileId, sloQuant) VALUES "
                       "(1, 1, 101, 1), (2, 1, 105, 5), (3, 1, 105, 2)"));
    TSmileOrderWriter orders = writer(link_);
    orders.Run(Items(QStringLiteral("00173"), 5),
               {{1, 1, 101, true}, {2, 1, 105, true}, {3, 1, 105, false}}, 3);

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // With 3 lines to an order, items 1 to 3 give (1 + 2 + 3) * 2.5 = 15.00 and 3.60 VAT. Items 4
    // and 5 go to the next order with 9 * 2.5 = 22.50 and 5.40 VAT.
    EXPECT_EQ(rows(QStringLiteral("SELECT poDocum, pFileId, poStatus, poTransKind, poNetValue, poVATVal, "
                                  "poVlPrVAT01 FROM PurchOrders ORDER BY poDocum")),
              (QList<QVariantList>{{QStringLiteral("ΠΑΡ000042"), 17, QStringLiteral("2"), 7, 15.0, 3.6, 15.0},
                                   {QStringLiteral("ΠΑΡ000043"), 17, QStringLiteral("2"), 7, 22.5, 5.4, 22.5}}));
    // The second order fills only two lines; the condition on sFileId leaves out lines that hold
    // no item.
    EXPECT_EQ(rows(QStringLiteral("SELECT po.poDocum, pt.ploNum, pt.sFileId, pt.ploQuant FROM PrchOrdTrn pt "
                                  "JOIN PurchOrders po ON po.poFileId = pt.poFileId WHERE pt.sFileId <> 0 "
                                  "ORDER BY 1, 2")),
              (QList<QVariantList>{{QStringLiteral("ΠΑΡ000042"), 1, 101, 1.0},
                                   {QStringLiteral("ΠΑΡ000042"), 2, 102, 2.0},
                                   {QStringLiteral("ΠΑΡ000042"), 3, 103, 3.0},
                                   {QStringLiteral("ΠΑΡ000043"), 1, 104, 4.0},
                                   {QStringLiteral("ΠΑΡ000043"), 2, 105, 5.0}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT trnNum FROM Trnums")), (QList<QVariantList>{{43}}));
    // The line of the order switched off in the selection stays untaken.
    EXPECT_EQ(rows(QStringLiteral("SELECT soFileId, COALESCE(sloComm, '-') FROM SlOrdTrans ORDER BY soFileId")),
              (QList<QVariantList>{{1, QStringLiteral("ΠΑΡ000042")},
                                   {2, QStringLiteral("ΠΑΡ000043")},
                                   {3, QStringLiteral("-")}}));
    EXPECT_EQ(orders.CreatedMessage(), QStringLiteral("Δημιουργήθηκαν 2 νέες παραγγελίες:ΠΑΡ000042-ΠΑΡ000043"));
}

TEST_F(SmileOrderWriterTest, UnknownSupplierIsWarnedPerRowAndSkipped)
{
    TSmileOrderWriter orders = writer(link_);
    orders.Run(Items(QStringLiteral("99999"), 2), {}, 3);
    // Both rows name the same supplier, and each gives its own warning.
    EXPECT_EQ(warnings, QStringList(2, QStringLiteral("Δεν βρέθηκε ο προμηθευτής:99999")));
    EXPECT_TRUE(rows(QStringLiteral("SELECT poDocum FROM PurchOrders")).isEmpty());
    EXPECT_TRUE(orders.CreatedMessage().isEmpty());
}

TEST_F(SmileOrderWriterTest, AnOrderWithoutSlotsShowsTheMessageAndGoesOn)
{
    // The order header can still be inserted, but it gets no lines for the items to go into.
    run(QStringLiteral("UPDATE FixtureSlots SET n = 0"));
    TSmileOrderWriter orders = writer(link_);
    orders.Run(Items(QStringLiteral("00173"), 2), {}, 3);
    // Both items report the same number and one header with a zero total remains, so the second
    // item did not open another order.
    EXPECT_EQ(errors, QStringList(2, QStringLiteral("Σφάλμα στην καταχώρηση παραγγελίας:ΠΑΡ000042")));
    EXPECT_EQ(rows(QStringLiteral("SELECT poNetValue FROM PurchOrders")), (QList<QVariantList>{{0.0}}));
}

TEST_F(SmileOrderWriterTest, ARefusedHeaderLeavesTheCounter)
{
    // The series has kind 7, so the database itself refuses the header insert after the writer has
    // worked out the number.
    run(QStringLiteral("ALTER TABLE PurchOrders ADD CONSTRAINT no_kind_7 CHECK (poTransKind <> 7)"));
    TSmileOrderWriter orders = writer(link_);
    orders.Run(Items(QStringLiteral("00173"), 2), {}, 3);
    // One error for two items: a refused header ends the run, unlike an order without lines.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Σφάλμα στην καταχώρηση παραγγελίας:ΠΑΡ000042")});
    // The counter stays at 41, so the number of the refused order is not lost and can be given to
    // the next one.
    EXPECT_EQ(rows(QStringLiteral("SELECT trnNum FROM Trnums")), (QList<QVariantList>{{41}}));
    // The connection must return to auto-commit after the failure, or later statements on it would
    // wait in an open transaction.
    EXPECT_TRUE(link_.AutoCommit());
}

TEST_F(SmileOrderWriterTest, TwoConnectionsNeverShareANumber)
{
    const auto create = [this] {
        // Each thread opens a connection of its own, so the two writers meet only in the database,
        // as two stations would.
        odbc::Connection own;
        own.Open(link());
        // The callbacks do nothing because the fixture's lists have no lock and both threads would
        // append to them.
        TSmileOrderWriter orders(own, series, QDate(2024, 3, 6), QDate(2024, 3, 7), {[](const QString &) {},
                                                                                      [](const QString &) {}});
        // A limit of one line per order turns the 8 items into 8 orders, each taking a number from
        // the shared counter.
        orders.Run(Items(QStringLiteral("00173"), 8), {}, 1);
    };
    std::thread first(create);
    std::thread second(create);
    first.join();
    second.join();
    QSet<QString> codes;
    for (const QVariantList &row : rows(QStringLiteral("SELECT poDocum FROM PurchOrders")))
        codes << row.value(0).toString();
    // A number given out twice would shrink the set below 2 * 8 = 16. The counter agrees with it:
    // 41 + 16 = 57.
    EXPECT_EQ(codes.size(), 16);
    EXPECT_EQ(rows(QStringLiteral("SELECT trnNum FROM Trnums")), (QList<QVariantList>{{57}}));
}

} // namespace
