/*
 * Exercises the orders strip of the sales window, the deleting and settling of orders, the look-up
 * of the day's receipts, the add-on keys and the search dialog. Most cases run on a fixture that
 * fills a test database, hands one read-committed transaction to the code under test and checks
 * the outcome through a second transaction, so that uncommitted work does not count as done.
 * Message boxes are answered by the fixture and collected, so a case can check their text without
 * blocking. The cases on the remainder plan, the add-on bytes and the add-on screen need no
 * database and build their input in memory.
 */
#include "pos/window/TRetailAddOnScreen.h"
#include "pos/window/TRetailAddOns.h"
#include "pos/window/TRetailOrders.h"
#include "pos/window/TRetailOrdersPanel.h"

#include "pos/setup/RetailItemSearch.h"
#include "pos/setup/TouchKeyButton.h"

#include "core/datacontrols/dbgrid.h"

#include "core/data/DataMod.h"
#include "core/data/fibdataset.h"
#include "core/db/fbquery.h"
#include "core/db/fbtransaction.h"
#include "core/data/field.h"
#include "core/ui/MessageAnswerer.h"
#include "core/ModalResult.h"
#include "testsupport/datamodfixture.h"

#include "pos/window/tests/poswindowfixture.h"

#include <core/appfolder.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Read on a transaction of its own: only what was committed.
QVariant Committed(const QString &sql)
{
    fb::Transaction other(&DataMod->IBase);
    // With rec_version a row that another transaction has changed but not committed is read in its
    // last committed version, where the read would otherwise fail under nowait.
    other.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    const QVariant value = fb::SelectValue(other, sql);
    other.commit();
    return value;
}

// Orders of the series 60 ("ΠΑΡ") with their customers, lines and payments, read
// on a read-committed transaction as the sales window reads them.
class RetailOrdersTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        Exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, 'A', 24, 24, 1)"));
        // Two series are needed so that the cases can show that documents of series 50 stay out of
        // the list of series 60, and that a series code narrows a receipt search.
        Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, REC_VERSION) "
                            "VALUES (60, 'ΠΑΡ', 'Παραγγελία', 0, 'F', 0, 1)"));
        Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, REC_VERSION) "
                            "VALUES (50, 'ΑΛΠ', 'Απόδειξη', 0, 'F', 0, 1)"));
        // Customer 900 has a mobile number and 901 has none; the search for 6944 depends on that
        // difference.
        Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM, ACC_PHONE1, ACC_MOBILE) "
                            "VALUES (900, 2, 'Π900', 'Παπαδόπουλος', '094014201', '2101234567', '6944111222')"));
        Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM, ACC_PHONE1) "
                            "VALUES (901, 2, 'Π901', 'Γεωργίου', '099999999', '2310555666')"));
        // Gives barcodes 5201, 5202 and 5203 at prices 2, 4 and 6. The amounts expected further
        // down follow from these, for example 4,00 for two pieces of item 1.
        for (int id = 1; id <= 3; ++id)
            addItem(id, QStringLiteral("520%1").arg(id), 2.0 * id);
        // The transaction is set up here but not started. A case that calls the reading functions
        // itself starts and commits it; cases that go through the panel leave that to the panel.
        transaction.setConnection(&DataMod->IBase);
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    }

    void TearDown() override
    {
        // A failed ASSERT leaves a case before its commit, so a transaction still open is rolled
        // back before the base fixture is torn down.
        if (transaction.isActive())
            transaction.rollback();
        DataModTest::TearDown();
    }

    static void addItem(int id, const QString &barcode, double price)
    {
        AddRetailItem(id, barcode, price);
    }

    // An order (state 1) or a document (state 0) of series dsId numbered no, with a
    // payment of its value.
    static void addOrder(int rcId, const QString &no, int accId, const QString &vehicle = QString(), int state = 1,
                         int dsId = 60, int kind = 46)
    {
        // The time is 08:00 plus rcId seconds, so order 1 is at 08:00:01 and order 2 at 08:00:02:
        // times are distinct and rise with the id. An empty vehicle is stored as NULL, not as an
        // empty string.
        Exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VALUE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VEHICLE, REC_VERSION) VALUES (:ID, 1, "
                            "CURRENT_DATE, :TIME, :KIND, :DS, :NO, :ACC, :STATE, 0, 0, 'F', 1, :VEHICLE, 1)"),
             {{QStringLiteral("ID"), rcId}, {QStringLiteral("TIME"), QTime(8, 0).addSecs(rcId)},
              {QStringLiteral("KIND"), kind}, {QStringLiteral("DS"), dsId}, {QStringLiteral("NO"), no},
              {QStringLiteral("ACC"), accId}, {QStringLiteral("STATE"), state},
              {QStringLiteral("VEHICLE"), vehicle.isEmpty() ? QVariant() : QVariant(vehicle)}});
        // The payment takes the receipt's id as its own PT_ID, which gives each document made here
        // exactly one payment and lets a case find it by RC_ID.
        Exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID, "
                            "REC_VERSION) VALUES (:ID, :ID, 1, 1, 10, CURRENT_DATE, CURRENT_TIME, :ACC, 1)"),
             {{QStringLiteral("ID"), rcId}, {QStringLiteral("ACC"), accId}});
    }

    // Copies barcode and price from the ITEMPRICE row and works out the value from them: price row
    // 2 at 4.00 with quantity 3 gives 12. An ipId without a price row inserts nothing and raises
    // no error, so the item must exist first. The line's customer is 900 whatever the order's
    // customer is, and empty add-ons are stored as NULL.
    static void addLine(int isId, int rcId, int ipId, double quantity, const QByteArray &addOns = {})
    {
        Exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, IS_PRICE, "
                            "IS_VALUE, VAT_CODE, VAT_DATA, IS_DATE, IS_TIME, ACC_ID, IS_ADDONS, REC_VERSION) "
                            "SELECT :IS, :RC, 1, 0, IP_ID, IT_BARCODE, :Q, IP_PRICE, IP_PRICE * :Q, 'A', 24, "
                            "CURRENT_DATE, CURRENT_TIME, 900, :ADDONS, 1 FROM ITEMPRICE WHERE IP_ID = :IP"),
             {{QStringLiteral("IS"), isId}, {QStringLiteral("RC"), rcId}, {QStringLiteral("Q"), quantity},
              {QStringLiteral("IP"), ipId}, {QStringLiteral("ADDONS"), addOns.isEmpty() ? QVariant() : QVariant(addOns)}});
    }

    // Counts through Committed(), so a delete that was made but not committed still shows the
    // rows.
    static int count(const QString &sql) { return Committed(sql).toInt(); }

    // Lets the event loop (the poll timer) run until done() holds, at most 5 s.
    static bool WaitFor(const std::function<bool()> &done)
    {
        // The condition is asked before each wait of 10 ms, so a condition that already holds
        // costs no time.
        for (int i = 0; i < 500 && !done(); ++i)
            QTest::qWait(10);
        // Asked once more after the loop, so that a change arriving during the last wait still
        // counts.
        return done();
    }

    // Builds a panel in engine state 3, a state in which the strip may show. It is neither shown
    // nor polling yet; a case turns on what it needs. A series of -1 stands for a station without
    // a second series.
    std::unique_ptr<TRetailOrdersPanel> panel(qint32 series)
    {
        auto orders = std::make_unique<TRetailOrdersPanel>(transaction, DataMod->IBase);
        orders->resize(700, 220);
        orders->SetSeries(series);
        orders->SetEngineState(3);
        return orders;
    }

    // Belongs to the fixture so that it outlives the panels, which are local to the cases.
    fb::Transaction transaction;
    // Declared before the answerer, whose handler appends to it, so the list is still there when
    // the answerer is destroyed.
    QList<MessageRequest> boxes;
    // Answers Yes where the box offers it and OK otherwise, so no case waits for a user. A case
    // that needs a No has to replace the panel's Confirm instead.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        boxes << request;
        return request.buttons.contains(mrYes) ? int(mrYes) : int(mrOk);
    }};
};

TEST_F(RetailOrdersTest, WithoutASecondSeriesNothingIsPolledAndTheStripNeverShows)
{
    // An order is present, so the empty list below comes from the missing series and not from an
    // empty table.
    addOrder(1, QStringLiteral("101"), 900);
    auto orders = panel(-1);
    orders->show();
    orders->SetPolling(true);
    EXPECT_FALSE(orders->Polling());
    orders->Poll();
    EXPECT_TRUE(orders->Orders().empty());
    EXPECT_FALSE(orders->GridOrder->isVisible());
    EXPECT_FALSE(orders->PanelOrder->isVisible());
}

TEST_F(RetailOrdersTest, TwoOrdersBecomingThreeAreListedAtTheNextTick)
{
    addOrder(1, QStringLiteral("101"), 900, QStringLiteral("ΙΚΑ1234"));
    addOrder(2, QStringLiteral("102"), 901);
    addOrder(3, QStringLiteral("900"), 901, QString(), 0); // a closed document
    addOrder(4, QStringLiteral("103"), 901, QString(), 1, 50); // another series
    auto orders = panel(60);
    orders->show();
    // The normal interval of one second is checked before the case shortens it to 5 ms to keep the
    // waiting brief.
    EXPECT_EQ(orders->TimerOrders->interval(), 1000);
    EXPECT_FALSE(orders->Polling());
    orders->SetPolling(true);
    ASSERT_TRUE(orders->Polling());
    orders->TimerOrders->setInterval(5);
    ASSERT_TRUE(WaitFor([&] { return orders->Orders().size() == 2; }));
    EXPECT_TRUE(orders->GridOrder->isVisible());
    EXPECT_EQ(orders->OrderMDS->item(0, 3)->text(), QStringLiteral("101"));
    EXPECT_EQ(orders->OrderMDS->item(1, 5)->text(), QStringLiteral("Γεωργίου"));
    // No row was selected by the case: after a poll fills the list, the current order is the first
    // one.
    EXPECT_EQ(orders->Current()->AccAfm, QStringLiteral("094014201"));
    EXPECT_EQ(orders->Current()->Vehicle, QStringLiteral("ΙΚΑ1234"));
    EXPECT_EQ(orders->Current()->DsDesc, QStringLiteral("Παραγγελία"));

    // Added while the panel is polling; its read-committed transaction has to see rows committed
    // after the first poll.
    addOrder(5, QStringLiteral("104"), 900);
    ASSERT_TRUE(WaitFor([&] { return orders->Orders().size() == 3; }));
    EXPECT_EQ(orders->OrderMDS->rowCount(), 3);
    EXPECT_EQ(orders->OrderMDS->item(2, 3)->text(), QStringLiteral("104"));
    // The picture is there to be looked at; whether it was saved is not checked.
    orders->grab().save(ProgramFolder() + QStringLiteral("/hestova-orders-panel.png"));

    // In payment (4, 5) and in state 9 the strip goes; back in sale it comes again.
    for (const auto &[state, shown] : {std::pair{4, false}, {5, false}, {9, false}, {6, true}, {1, true}}) {
        orders->SetEngineState(state);
        EXPECT_EQ(orders->GridOrder->isVisible(), shown) << state;
        EXPECT_EQ(orders->PanelOrder->isVisible(), shown) << state;
    }
}

TEST_F(RetailOrdersTest, TheSearchKeepsMatchingOrdersAndNothingFoundBringsTheListBackAtTheNextTick)
{
    addOrder(1, QStringLiteral("101"), 900);
    addOrder(2, QStringLiteral("102"), 901, QStringLiteral("ΑΒΓ6944"));
    // Matches nothing in the search below: it has no vehicle, and customer 901 has no mobile
    // number.
    addOrder(3, QStringLiteral("103"), 901);
    auto orders = panel(60);
    orders->show();
    orders->Poll();
    ASSERT_EQ(orders->Orders().size(), 3u);

    // 6944 is order 1's mobile and order 2's vehicle.
    EXPECT_EQ(orders->Search(QStringLiteral("*6944*")), 1);
    // Search() returned 1 although two orders match, so its result tells found from not found (-1)
    // and is not a count.
    ASSERT_EQ(orders->Orders().size(), 2u);
    EXPECT_EQ(orders->Orders()[0].RcNo, QStringLiteral("101"));
    EXPECT_EQ(orders->Orders()[1].RcNo, QStringLiteral("102"));
    EXPECT_EQ(orders->OrderMDS->rowCount(), 2);
    EXPECT_EQ(orders->Search(QStringLiteral("*0000*")), -1);
    EXPECT_TRUE(orders->Orders().empty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().text, QStringLiteral("Δεν βρέθηκαν εγγραφές"));
    // The case never turned polling on; the search that found nothing did, so that the full list
    // can come back.
    EXPECT_TRUE(orders->Polling());
    orders->Poll();
    // The poll drops the search pattern as well: all three orders are listed, not just those that
    // matched last.
    EXPECT_EQ(orders->Orders().size(), 3u);
}

TEST_F(RetailOrdersTest, DeletingAnOrderRemovesItWholeOrLeavesItWholeWhenTheDatabaseRefuses)
{
    addOrder(1, QStringLiteral("101"), 900);
    addLine(11, 1, 1, 2);
    addLine(12, 1, 2, 1);
    addOrder(2, QStringLiteral("102"), 901);
    addLine(21, 2, 3, 1);
    auto orders = panel(60);
    QStringList asked;
    // Replaces the question to the user, keeps its three texts for the check below and answers
    // yes.
    orders->Confirm = [&asked](const QString &text, const QString &line1, const QString &line2) {
        asked << text << line1 << line2;
        return true;
    };
    orders->Poll();
    ASSERT_EQ(orders->Orders().size(), 2u);

    // A header the database will not delete: payments and lines stay with it.
    Exec(QStringLiteral("CREATE EXCEPTION E_ORDER_KEPT 'kept'"));
    // Refuses the delete of receipt 1 alone, so order 2 can still be deleted in the same case.
    // Lines or payments removed before the header fails must come back with the rollback.
    Exec(QStringLiteral("CREATE TRIGGER RECEIPT_KEEP_1 FOR RECEIPT ACTIVE BEFORE DELETE POSITION 9 AS BEGIN "
                        "IF (OLD.RC_ID = 1) THEN EXCEPTION E_ORDER_KEPT; END"));
    // Works on the first row, order 1, as no other row has been chosen.
    EXPECT_FALSE(orders->DeleteCurrent());
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Να διαγραφεί η παραγγελία"), QStringLiteral("ΝΑ ΔΙΑΓΡΑΦΕΙ Η "),
                                  QStringLiteral("ΠΑΡΑΓΓΕΛΙΑ;")}));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().text, QStringLiteral("Η παραγγελία δεν διαγράφηκε"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE RC_ID = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAYMENT WHERE RC_ID = 1")), 1);
    // The refused order stays in the list too, so the strip and the database still agree.
    EXPECT_EQ(orders->Orders().size(), 2u);

    // The second order goes with its lines and payment; the first stays listed.
    orders->GridOrder->setCurrentIndex(orders->OrderMDS->index(1, 0));
    // The row chosen in the grid decides which order goes: row 1 is order 2.
    EXPECT_TRUE(orders->DeleteCurrent());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE RC_ID = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAYMENT WHERE RC_ID = 2")), 0);
    // The list has already lost the order without a further Poll() from the case.
    ASSERT_EQ(orders->Orders().size(), 1u);
    EXPECT_EQ(orders->Orders()[0].RcId, 1);

    // No: nothing is deleted.
    orders->Confirm = [](const QString &, const QString &, const QString &) { return false; };
    // False is returned for a No just as for the refused delete above, so the result alone does
    // not tell the two apart.
    EXPECT_FALSE(orders->DeleteCurrent());
    EXPECT_EQ(orders->Orders().size(), 1u);
}

TEST_F(RetailOrdersTest, AnOrderSoldExceptOneLineKeepsThatLineWithItsRemainingQuantity)
{
    addOrder(1, QStringLiteral("101"), 900);
    addLine(11, 1, 1, 2);
    addLine(12, 1, 2, 3);
    addLine(13, 1, 3, 1);
    transaction.start();
    const std::vector<TRetailOrderLine> lines = ReadRetailOrderLines(transaction, 1, 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].ItId, 2);
    // This is the price of one piece, 4.00, and not the value of the line, which is 12 for three
    // pieces.
    EXPECT_DOUBLE_EQ(lines[1].ItemPrice, 4.0);
    // The reading ends here; the settlement below is given the database, not this transaction.
    transaction.commit();

    // Item 1 and item 3 sold whole, one of the three of item 2 left.
    const std::vector<TRetailConvertedLine> sold{{1, 2, 0, 0}, {2, 3, 1, 4.0}, {3, 1, 0, 0}};
    int asked = 0;
    // An entry of sold holds the item, the quantity taken over from the order, the quantity left
    // and the value left. So {2, 3, 1, 4.0} means three pieces taken over, of which one worth 4.00
    // is left. The callback is the question whether the whole order should go; false keeps what is
    // left.
    ASSERT_TRUE(SettleConvertedOrder(DataMod->IBase, 1, 1, sold, [&asked] {
        ++asked;
        return false;
    }));
    // Asked once for the order, not once for each line.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Committed(QStringLiteral("SELECT LIST(IS_ID || ':' || CAST(IS_QUANT AS INTEGER) || ':' || "
                                       "CAST(IS_VALUE AS INTEGER)) FROM ITEMSALE WHERE RC_ID = 1"))
                  .toString(),
              QStringLiteral("12:1:4"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID = 1")), 1);

    // Answered Yes the order goes whole.
    ASSERT_TRUE(SettleConvertedOrder(DataMod->IBase, 1, 1, {{2, 1, 1, 4.0}}, [] { return true; }));
    // One piece was still left, yet a yes removes the header and the remaining line together.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE RC_ID = 1")), 0);
}

TEST(RetailOrderRemainderTest, OrderLinesWithoutASoldLineOfTheirItemAreDeleted)
{
    // The plan is made from the line id and the item id, so the other fields keep their defaults.
    auto line = [](qint32 isId, qint32 itId) {
        TRetailOrderLine l;
        l.IsId = isId;
        l.ItId = itId;
        return l;
    };
    const std::vector<TRetailOrderLine> order{line(1, 7), line(2, 8), line(3, 7), line(4, 9)};
    // Each sold line of item 7 takes the next order line of item 7; the line of item 8
    // passed over and the one after the last match go.
    TRetailOrderRemainder plan = PlanRetailOrderRemainder({{7, 1, 1, 2}, {7, 2, 2, 5}}, order);
    EXPECT_EQ(plan.Deleted, (std::vector<qint32>{2, 4}));
    ASSERT_EQ(plan.Updated.size(), 2u);
    EXPECT_EQ(plan.Updated[0].IsId, 1);
    EXPECT_EQ(plan.Updated[1].IsId, 3);
    EXPECT_DOUBLE_EQ(plan.Updated[1].Quantity, 2);
    EXPECT_DOUBLE_EQ(plan.Updated[1].Value, 5);
    // Lines not taken over from the order (no CONVQUANT) do not take an order line.
    plan = PlanRetailOrderRemainder({{8, 0, 1, 1}, {9, 1, 1, 3}}, order);
    EXPECT_EQ(plan.Deleted, (std::vector<qint32>{1, 2, 3}));
    ASSERT_EQ(plan.Updated.size(), 1u);
    EXPECT_EQ(plan.Updated[0].IsId, 4);
}

TEST_F(RetailOrdersTest, AReceiptOfTheDayIsFoundByNumberAndReadWithItsLines)
{
    addOrder(7, QStringLiteral("555"), 900, QString(), 0, 50, 46);
    addLine(71, 7, 1, 2);
    addLine(72, 7, 2, 1);
    // Has the same number 555 as receipt 7 but another series, so the number alone is ambiguous.
    addOrder(8, QStringLiteral("555"), 901, QString(), 0, 60, 49);
    Exec(QStringLiteral("UPDATE RECEIPT SET RC_TRANSD = 'T', RC_REFDOC = 'ΤΔΑ 12' WHERE RC_ID = 8"));
    // The production document is tied to its receipt by the comment alone, which holds the series
    // code directly followed by the number: ΑΛΠ555.
    Exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
                        "RC_VATFLAG, RC_PRINTED, PA_ID, RC_COMMENT, REC_VERSION) VALUES (9, 1, CURRENT_DATE, "
                        "CURRENT_TIME, 180, 50, '1', 900, 0, 0, 'F', 1, 'Παραγωγή ΑΛΠ555', 1)"));
    transaction.start();
    const QDate today = QDate::currentDate();
    // An empty series code searches in all series and so finds both receipts; with ΠΑΡ only
    // receipt 8 is left.
    std::vector<TRetailFoundReceipt> found = FindRetailReceipts(transaction, QStringLiteral("555"), QString(), today);
    ASSERT_EQ(found.size(), 2u);
    found = FindRetailReceipts(transaction, QStringLiteral("555"), QStringLiteral("ΠΑΡ"), today);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].Transformed);
    EXPECT_EQ(found[0].RefDoc, QStringLiteral("ΤΔΑ 12"));
    EXPECT_TRUE(FindRetailReceipts(transaction, QStringLiteral("555"), QString(), today.addDays(-1)).empty());

    TRetailReceiptCopy copy;
    ASSERT_TRUE(ReadRetailReceiptCopy(transaction, QStringLiteral("555"), QStringLiteral("ΑΛΠ"), 1, today, copy));
    EXPECT_EQ(copy.RcId, 7);
    EXPECT_EQ(copy.AccAfm, QStringLiteral("094014201"));
    ASSERT_EQ(copy.Lines.size(), 2u);
    EXPECT_EQ(copy.Lines[0].Sale.Barcode, QStringLiteral("5201"));
    EXPECT_DOUBLE_EQ(copy.Lines[0].Sale.Quantity, 2);
    EXPECT_EQ(copy.Lines[1].Sale.ItId, 2);
    // The receipts were stored with RC_POS 1, so asking for 2 finds nothing even though number,
    // series and day fit.
    EXPECT_FALSE(ReadRetailReceiptCopy(transaction, QStringLiteral("555"), QStringLiteral("ΑΛΠ"), 2, today, copy));

    // Starts at -1 so that the 9 below can only have come from the search.
    qint32 production = -1;
    EXPECT_TRUE(FindProductionDocument(transaction, 1, today, QStringLiteral("ΑΛΠ"), QStringLiteral("555"), production));
    EXPECT_EQ(production, 9);
    // A receipt 555 exists in series ΠΑΡ, but no production document names it in its comment.
    EXPECT_FALSE(FindProductionDocument(transaction, 1, today, QStringLiteral("ΠΑΡ"), QStringLiteral("555"), production));
    transaction.commit();
}

TEST(RetailAddOnCodecTest, ValuesAreLittleEndianAndOnlyWholeGroupsOfFourAreRead)
{
    // Each value takes four bytes, lowest first: 12 is 0C 00 00 00, and -15 in two's complement is
    // F1 FF FF FF.
    EXPECT_EQ(EncodeAddOnValues({12, -15}), QByteArray::fromHex("0C000000F1FFFFFF"));
    EXPECT_EQ(DecodeAddOns(QByteArray::fromHex("0C000000F1FFFFFF")), (std::vector<qint32>{12, -15}));
    // A tail of three bytes is not read past.
    EXPECT_EQ(DecodeAddOns(QByteArray::fromHex("0C000000F1FFFF")), (std::vector<qint32>{12}));
    EXPECT_TRUE(DecodeAddOns(QByteArray::fromHex("0C")).empty());
    // Rounds the number of keys up to a full row of four, so that the second section starts on a
    // row of its own: five keys fill one row and begin another, which makes 8 places. A full row
    // adds nothing, and no keys take no row.
    EXPECT_EQ(AddOnSecondSectionStart(5), 8);
    EXPECT_EQ(AddOnSecondSectionStart(8), 8);
    EXPECT_EQ(AddOnSecondSectionStart(0), 0);
}

// Group 100 ("Καφές", code 5) with five add-ons 11 to 15, group 200 with a code
// that is not a number.
std::vector<TAddOnRecord> AddOnRecords()
{
    // A record holds id, table number, code and description. Group 100 reaches its add-ons through
    // its numeric code, which is why group 200 with the code Χ has none to offer.
    std::vector<TAddOnRecord> records{{100, 13, QStringLiteral("5"), QStringLiteral("Καφές")},
                                      {200, 13, QStringLiteral("Χ"), QStringLiteral("Άλλα")}};
    const char *names[] = {"Ζάχαρη", "Γάλα", "Κανέλα", "Σαντιγί", "Πάγος"};
    for (int i = 0; i < 5; ++i)
        records.push_back({11 + i, 30005, QString::number(i + 1), QString::fromUtf8(names[i])});
    return records;
}

// Gives -1 when no key carries the tag, so a missing key shows up as a wrong colour instead of a
// null pointer being followed.
int KeyColor(const TRetailAddOnScreen &screen, qint32 tag)
{
    const TTouchKeyButton *key = screen.KeyOf(tag);
    return key ? key->KeyColor() : -1;
}

TEST(RetailAddOnScreenTest, ChosenAddOnsAreStoredAndShownGreenWhenTheLineIsOpenedAgain)
{
    TRetailAddOnScreen screen;
    screen.SetRecords(AddOnRecords());
    screen.SetScale(1.0, 1.0, 1024);
    screen.ShowLine(100, 0, {});
    // Two headers and five keys in each section: extras in rows 1-2, removals in rows 3-4.
    ASSERT_EQ(screen.Keys().size(), 12u);
    // The keys are kept in drawing order: index 0 is the first header, 1 to 5 the extras, 6 the
    // second header and 7 to 11 the removals. A key's tag is the add-on's id for an extra and the
    // negated id for a removal.
    EXPECT_EQ(screen.Keys()[0]->text(), QStringLiteral("ΠΡΟΣΘΕΤΑ (Καφές)"));
    // Keys are 47 high and rows are 48 apart, so the fifth key, tag 15, starts a second row at 38
    // + 48 = 86.
    EXPECT_EQ(screen.KeyOf(11)->geometry(), QRect(4, 38, 95, 47));
    EXPECT_EQ(screen.KeyOf(15)->geometry(), QRect(4, 86, 95, 47));
    EXPECT_EQ(screen.Keys()[6]->text(), QStringLiteral("ΑΦΑΙΡΟΥΜΕΝΑ (Καφές)"));
    EXPECT_GT(screen.Keys()[6]->geometry().top(), screen.KeyOf(15)->geometry().bottom());
    // Two rows of extras (96), the second header (36) and the offset of the first row (38) put the
    // first removal at 170; the second row of removals follows at 218.
    EXPECT_EQ(screen.KeyOf(-11)->geometry(), QRect(4, 2 * 48 + 36 + 38, 95, 47));
    EXPECT_EQ(screen.KeyOf(-15)->geometry().top(), 3 * 48 + 36 + 38);
    EXPECT_LT(screen.Keys()[6]->geometry().bottom(), screen.KeyOf(-11)->geometry().top());

    screen.KeyOf(12)->click();
    screen.KeyOf(-15)->click();
    EXPECT_TRUE(screen.PendingChanges());
    const QByteArray text = screen.AddOnText();
    // Holds the extra 12 and then the removal -15, in the same bytes that an order line keeps.
    EXPECT_EQ(text, QByteArray::fromHex("0C000000F1FFFFFF"));
    screen.resize(screen.sizeHint());
    screen.grab().save(ProgramFolder() + QStringLiteral("/hestova-addons.png"));

    TRetailAddOnScreen reopened;
    reopened.SetRecords(AddOnRecords());
    reopened.ShowLine(100, 0, text);
    // Add-ons read from the line are its starting point and not a change; a change takes a click.
    EXPECT_FALSE(reopened.PendingChanges());
    EXPECT_EQ(KeyColor(reopened, 12), AddOnChosenColor);
    EXPECT_EQ(KeyColor(reopened, -15), AddOnChosenColor);
    // Extra and removal of the same add-on are separate choices: -15 is chosen while 15 stays
    // free, and 12 is chosen while -12 stays free.
    EXPECT_EQ(KeyColor(reopened, 15), AddOnFreeColor);
    EXPECT_EQ(KeyColor(reopened, -12), AddOnFreeColor);
    // Clicking a chosen key takes it off again.
    reopened.KeyOf(12)->click();
    EXPECT_EQ(KeyColor(reopened, 12), AddOnFreeColor);
    EXPECT_EQ(reopened.AddOnText(), QByteArray::fromHex("F1FFFFFF"));
}

TEST(RetailAddOnScreenTest, VoidLinesNoItemCodeAndGroupsWithoutANumberCode)
{
    TRetailAddOnScreen screen;
    // The one screen is used for all the lines below, so each ShowLine() must replace the keys and
    // choices of the line before.
    screen.SetRecords(AddOnRecords());
    // A void line keeps what it has but shows no group name.
    screen.ShowLine(100, 1, QByteArray::fromHex("0C000000"));
    EXPECT_EQ(screen.Keys()[0]->text(), QStringLiteral("ΠΡΟΣΘΕΤΑ "));
    EXPECT_EQ(KeyColor(screen, 12), AddOnChosenColor);
    // A void line without add-ons has none to choose.
    screen.ShowLine(100, 1, {});
    // What is left are the two section headers.
    EXPECT_EQ(screen.Keys().size(), 2u);
    // A line without an item code: a click changes nothing.
    screen.ShowLine(100, 0, {}, false);
    screen.KeyOf(11)->click();
    EXPECT_FALSE(screen.PendingChanges());
    EXPECT_EQ(KeyColor(screen, 11), AddOnFreeColor);
    // Values not of the group are ignored; a group code that is not a number gives headers only.
    screen.ShowLine(100, 0, QByteArray::fromHex("63000000"));
    // The bytes 63 00 00 00 are the value 99, which is none of the add-ons 11 to 15, so it is also
    // missing from the text that would be stored.
    EXPECT_TRUE(screen.AddOnText().isEmpty());
    screen.ShowLine(200, 0, {});
    ASSERT_EQ(screen.Keys().size(), 2u);
    EXPECT_EQ(screen.Keys()[1]->text(), QStringLiteral("ΑΦΑΙΡΟΥΜΕΝΑ (Άλλα)"));
}

TEST_F(RetailOrdersTest, AddOnRowsAndTheItemsGroupComeFromTheDatabase)
{
    Exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES "
                        "(100, 13, '5', 'Καφές', 1)"));
    Exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES "
                        "(12, 30005, '2', 'Γάλα', 1)"));
    // A feature of table 14, neither a group nor an add-on, which the loading below must leave
    // out.
    Exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES "
                        "(9007, 14, '2', 'Τμήμα', 1)"));
    // Ties item 2, barcode 5202, to group 100; items 1 and 3 stay without a group.
    Exec(QStringLiteral("UPDATE ITEM SET IF13_ID = 100 WHERE IT_ID = 2"));
    transaction.start();
    const std::vector<TAddOnRecord> records = LoadAddOnRecords(transaction);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Id, 100);
    EXPECT_EQ(records[1].Description, QStringLiteral("Γάλα"));
    EXPECT_EQ(AddOnGroupOfBarcode(transaction, QStringLiteral("5202")), 100);
    // An item without a group and an unknown barcode both give 0, so a caller cannot tell them
    // apart by the result.
    EXPECT_EQ(AddOnGroupOfBarcode(transaction, QStringLiteral("5201")), 0);
    EXPECT_EQ(AddOnGroupOfBarcode(transaction, QStringLiteral("none")), 0);
    transaction.commit();
}

TEST_F(RetailOrdersTest, TheOrderLinesShowInTheLineViewWithTheirAddOns)
{
    addOrder(1, QStringLiteral("101"), 900);
    addLine(11, 1, 1, 2, QByteArray::fromHex("0C000000"));
    auto orders = panel(60);
    orders->Poll();
    const std::vector<TRetailOrderLine> lines = orders->CurrentLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].AddOns, QByteArray::fromHex("0C000000"));
    QStandardItemModel model;
    FillOrderLineModel(model, lines);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.horizontalHeaderItem(1)->text(), QStringLiteral("Κωδικός / Barcode"));
    EXPECT_EQ(model.item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(model.item(0, 1)->text(), QStringLiteral("5201"));
    EXPECT_EQ(model.item(0, 3)->text(), QStringLiteral("2,000")) << "the grids' decimal mark";
    EXPECT_EQ(model.item(0, 5)->text(), QStringLiteral("4,00"));
    // The add-ons travel with the row as raw bytes under the barcode cell's user role, so they can
    // be read from the model without going back to the order.
    EXPECT_EQ(model.item(0, 1)->data(Qt::UserRole).toByteArray(), QByteArray::fromHex("0C000000"));
}

TEST_F(RetailOrdersTest, TheSearchDialogFindsItemsByPrefixAndCustomersByTaxId)
{
    TRetailItemSearch search;
    search.Prepare(1, QStringLiteral("520"));
    // Prepare() adds the asterisk to the typed text and runs the search at once, which is why the
    // dataset is already open.
    EXPECT_EQ(search.EdCode->text(), QStringLiteral("520*"));
    ASSERT_TRUE(search.SearchFDS->Active());
    EXPECT_EQ(search.SearchFDS->RecordCount(), 3);
    ASSERT_TRUE(search.TakeRow());
    // Only the prefix is checked, so the case does not depend on which of the three items comes
    // first.
    EXPECT_TRUE(search.Code().startsWith(QStringLiteral("520")));
    search.resize(search.sizeHint());
    search.grab().save(ProgramFolder() + QStringLiteral("/hestova-item-search.png"));
    EXPECT_EQ(search.SearchFDS->FieldByName(QStringLiteral("IP_PRICE")).DisplayLabel(), QStringLiteral("Λ.Τιμή"));
    // Tab out of the grid takes the row and closes with OK.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The key event is handed to the dialog directly, so the case needs neither focus nor a
    // visible window.
    EXPECT_TRUE(search.CMChildKey(&tab, search.Grid));
    EXPECT_EQ(search.result(), int(mrOk));

    search.Prepare(3, QStringLiteral("Π90"));
    ASSERT_TRUE(search.TakeRow());
    // Found by the account code Π900, but the code handed back for a customer is the tax id.
    EXPECT_EQ(search.Code(), QStringLiteral("094014201"));
    EXPECT_EQ(search.Name(), QStringLiteral("Παπαδόπουλος"));

    // Nothing found: no row to take and the dialog stays open.
    search.EdName->setText(QStringLiteral("Κανένας*"));
    search.Search(true);
    EXPECT_FALSE(search.TakeRow());
    // The customer taken before must not remain as the result, or a caller would go on with the
    // wrong one.
    EXPECT_TRUE(search.Code().isEmpty());
}

} // namespace
