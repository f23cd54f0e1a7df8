/*
 * Covers the way from customer orders to aggregate purchase orders, first in TSmileOrderConversion
 * and then through TOrderConvForm. A run loads the open order lines, merges them per item, can net
 * them against stock and reservations, and after two dialogs writes the purchase order and marks
 * the customer lines it took. The form fixture builds on the one for the conversion, so both work
 * on the same customers, items and orders. Dialogs, messages and printing are replaced by
 * functions that record or answer.
 */
#include "smilepeer.h"

#include <connectors/smile/OrdConv.h>
#include <connectors/smile/OrdConv3.h>
#include <connectors/smile/OrdConvL.h>
#include <connectors/smile/OrdConvS.h>
#include <connectors/smile/SmileOrderConversion.h>

#include <framework/recordforms/MultiSelect.h>

#include <core/appfolder.h>
#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

// Halves go up, 2.5 to 3, and anything that would round to 0 becomes 1, so the result can be used
// as a divisor.
TEST(SmileLotSize, RoundsTheUnitsPerPackToAtLeastOne)
{
    const QList<QPair<double, double>> cases{{0.4, 1}, {11.6, 12}, {0, 1}, {12, 12}, {2.5, 3}};
    for (const auto &[unitsRel, lot] : cases)
        EXPECT_DOUBLE_EQ(SmileLotSize(unitsRel), lot) << unitsRel;
}

// With the first two parts equal, the parent flag decides before the last part: the member Z comes
// before the parent A. The parts are filled up to a fixed length of 34, so they line up when keys
// are compared as text.
TEST(SmileItemSortKey, PutsGroupMembersBeforeTheirParentWithinASection)
{
    const QString member = SmileItemSortKey(QStringLiteral("00173"), QStringLiteral("R1"), false, QStringLiteral("Z"));
    const QString parent = SmileItemSortKey(QStringLiteral("00173"), QStringLiteral("R1"), true, QStringLiteral("A"));
    EXPECT_LT(member, parent);
    EXPECT_EQ(parent.size(), 34);
}

// Customer orders over the Smile peer: items of suppliers 00173 and 00802, a
// group parent P with its member M, an item of unit "02".
class SmileOrderRunTest : public SmilePeerTest
{
protected:
    void SetUp() override
    {
        SmilePeerTest::SetUp();
        if (IsSkipped())
            return;
        run(QStringLiteral("INSERT INTO Customer (cFileId, cCode, cName) VALUES (1, 'C1', 'Πελάτης 1'), "
                           "(2, 'C2', 'Πελάτης 2')"));
        run(QStringLiteral("INSERT INTO VAT VALUES (1, '1', 24)"));
        // sRelCode ties an item to its group: M names P, while the others name themselves. A comes
        // in packs of 6, W has the unit 02 and X belongs to the other supplier, so one line of
        // each is enough to test its rule.
        run(QStringLiteral(
            "INSERT INTO StockItem (sFileId, sCode, sName, sRelCode, sUnitOM, sUnitsRel, sStandcost, sVATCode, "
            "sSupplier, sFeature1) VALUES "
            "(101, 'A', 'Είδος Α', 'A', '01', 6, 2, '1', '00173', 'R1'), "
            "(102, 'P', 'Ομάδα', 'P', '01', 1, 1, '1', '00173', 'R2'), "
            "(103, 'M', 'Μέλος', 'P', '01', 1, 1, '1', '00173', 'R2'), "
            "(104, 'W', 'Ζυγιζόμενο', 'W', '02', 1, 1, '1', '00173', 'R3'), "
            "(105, 'X', 'Άλλου', 'X', '01', 1, 1, '1', '00802', 'R1')"));
        // Only orders 1 and 2 fit the criteria. Order 3 fails by its status, order 4 by its series
        // and order 5 by its date; the last one serves as an earlier order in the test of
        // reservations.
        run(QStringLiteral("INSERT INTO SalesOrders (soFileId, cFileId, soDocum, soDate, soStatus) VALUES "
                           "(1, 1, 'ΠΑΖ000001', '2024-03-06', '2'), (2, 2, 'ΠΑΖ000002', '2024-03-06', '5'), "
                           "(3, 1, 'ΠΑΖ000003', '2024-03-06', '1'), (4, 1, 'ΑΛΛ000001', '2024-03-06', '2'), "
                           "(5, 2, 'ΠΑΖ000004', '2024-03-01', '2')"));
        connection.Open(link());
    }

    // Takes rows of order, line number, item, quantity and comment. A NULL comment marks a line
    // not yet taken; otherwise it holds the code of the purchase order that took it.
    void lines(const QString &values) { run(QStringLiteral("INSERT INTO SlOrdTrans (soFileId, sloNum, sFileId, sloQuant, sloComm) VALUES ") + values); }

    TSmileOrderCriteria criteria() const
    {
        TSmileOrderCriteria c;
        c.fromDate = c.toDate = QDate(2024, 3, 6);
        c.suppliers = {QStringLiteral("00173")};
        c.series = {QStringLiteral("ΠΑΖ")};
        return c;
    }

    // Returns the first row with the code, or null. The pointer leads into conversion.Items, so it
    // must not be used after another Load or Merge.
    const TSmileOrderItemRow *item(const TSmileOrderConversion &conversion, const QString &code)
    {
        for (const TSmileOrderItemRow &row : conversion.Items)
            if (row.sCode == code)
                return &row;
        return nullptr;
    }

    odbc::Connection connection;
};

TEST_F(SmileOrderRunTest, LoadsTheOpenUntakenLinesAndMergesTheOrdersLeftOn)
{
    // Of the eight lines three remain: 5 and 7 of A and 2 of M. X has another supplier, the line
    // with 9 is already taken, and the last three belong to orders that do not fit.
    lines(QStringLiteral("(1, 1, 101, 5, NULL), (1, 2, 105, 1, NULL), (2, 1, 101, 7, NULL), (2, 4, 103, 2, NULL), "
                         "(2, 5, 101, 9, 'ΠΑΡ000009'), (3, 1, 101, 50, NULL), (4, 1, 101, 60, NULL), "
                         "(5, 1, 101, 70, NULL)"));
    TSmileOrderConversion conversion(connection);
    ASSERT_TRUE(conversion.Load(criteria()));
    EXPECT_EQ(conversion.LineCap, 4);
    ASSERT_EQ(conversion.Orders.size(), 2);
    EXPECT_EQ(conversion.Orders[0].ordCode, QStringLiteral("ΠΑΖ000001"));
    EXPECT_EQ(conversion.Orders[0].lines, 1);
    EXPECT_EQ(conversion.Orders[1].lines, 2);
    // 7 of A and 2 of M; the 9 already taken would have made it 18.
    EXPECT_DOUBLE_EQ(conversion.Orders[1].quant, 9);
    // Before Merge there is a row per order line, so A still appears twice.
    EXPECT_EQ(conversion.Items.size(), 3);

    conversion.Merge();
    ASSERT_NE(item(conversion, QStringLiteral("A")), nullptr);
    EXPECT_DOUBLE_EQ(item(conversion, QStringLiteral("A"))->quant, 12) << "two orders of one item add up";
    EXPECT_DOUBLE_EQ(item(conversion, QStringLiteral("A"))->lotSize, 6);

    // Merge has folded the rows together, so a fresh Load is needed before trying another choice
    // of orders.
    ASSERT_TRUE(conversion.Load(criteria()));
    conversion.Orders[1].valid = false;
    conversion.Merge();
    EXPECT_DOUBLE_EQ(item(conversion, QStringLiteral("A"))->quant, 5) << "an order switched off adds nothing";
    EXPECT_EQ(item(conversion, QStringLiteral("M")), nullptr);
    // The lines of the order switched off stay in this list with orderSelected false, here the two
    // of order 2, although they no longer add to the items.
    const QList<TSmileCustomerLine> customerLines = conversion.CustomerLines();
    EXPECT_EQ(std::count_if(customerLines.cbegin(), customerLines.cend(),
                            [](const TSmileCustomerLine &line) { return !line.orderSelected; }),
              2);

    TSmileOrderCriteria again = criteria();
    again.reOrder = true;
    again.suppliers.clear();
    // The cross-docking supplier works by itself: with the supplier list empty, the line of X
    // still comes in.
    again.crossDocking = QStringLiteral("00802");
    ASSERT_TRUE(conversion.Load(again));
    EXPECT_EQ(conversion.Items.size(), 1) << "only the cross-docking supplier's line";
}

TEST_F(SmileOrderRunTest, NetsTheGroupAgainstStockAndReservations)
{
    // The parent's group has stock 10 and a demand of 25, of which the member orders 8.
    lines(QStringLiteral("(1, 1, 102, 17, NULL), (1, 2, 103, 8, NULL), (1, 3, 104, 4, NULL), (2, 1, 101, 10, NULL)"));
    // Item, warehouse and stock. The 500 in warehouse 2 is there to show that it does not count:
    // with it, no A would have to be ordered.
    run(QStringLiteral("INSERT INTO StockHouses VALUES (102, 1, 10, 0), (103, 1, 0, 0), (104, 1, 100, 0), "
                       "(101, 1, 9, 0), (101, 2, 500, 0)"));
    // An earlier aggregate order reserved 3 of A.
    lines(QStringLiteral("(5, 1, 101, 3, 'ΠΑΡ000001')"));
    TSmileOrderConversion conversion(connection);
    TSmileOrderCriteria c = criteria();
    // The reservation period is separate from the order dates: 1 March finds the line taken from
    // order 5, while the demand comes from 6 March.
    c.remain = true;
    c.reservedFrom = QDate(2024, 3, 1);
    c.reservedTo = QDate(2024, 3, 1);
    ASSERT_TRUE(conversion.Load(c));
    // The calls keep this order: items are merged first, then reservations and stock are added to
    // the merged rows, and the quantities to order are worked out last from all of them.
    conversion.Merge();
    conversion.LoadReserved(c);
    conversion.LoadRemain();
    conversion.ComputeOrderQuantities(true);

    const TSmileOrderItemRow *member = item(conversion, QStringLiteral("M"));
    const TSmileOrderItemRow *parent = item(conversion, QStringLiteral("P"));
    const TSmileOrderItemRow *weighed = item(conversion, QStringLiteral("W"));
    const TSmileOrderItemRow *a = item(conversion, QStringLiteral("A"));
    ASSERT_TRUE(member && parent && weighed && a);
    // M has no stock, so its whole demand of 8 is ordered.
    EXPECT_DOUBLE_EQ(member->oQuant, 8);
    EXPECT_DOUBLE_EQ(parent->tQuant, 25);
    // The 8 ordered for the member count as available to the group: 10 in stock + 8 = 18. The
    // demand of 17 + 8 = 25 less 18 leaves 7 for the parent.
    EXPECT_DOUBLE_EQ(parent->remain, 18);
    EXPECT_DOUBLE_EQ(parent->oQuant, 7);
    EXPECT_DOUBLE_EQ(weighed->oQuant, 4) << "unit 02 orders what the customers ordered";
    // A: stock 9 of warehouse 1 less 3 reserved leaves 6 for a demand of 10; packs of 6.
    EXPECT_DOUBLE_EQ(a->lQuant, 3);
    // 10 - 6 = 4, which is not raised to a full pack; the second quantity gives it as a part of
    // one, 4 / 6.
    EXPECT_DOUBLE_EQ(a->oQuant, 4);
    EXPECT_DOUBLE_EQ(a->oQuant2, 4.0 / 6);
}

// Adds the window on top of the orders and items, with all its messages collected: errors and
// infos by themselves, warnings and transient notices in one list.
class OrderConvFormTest : public SmileOrderRunTest
{
protected:
    void SetUp() override
    {
        SmileOrderRunTest::SetUp();
        // The check is repeated because a return in the parent's SetUp does not end this one.
        if (IsSkipped())
            return;
        run(QStringLiteral("INSERT INTO StorTrnDesc VALUES (1, 'Παραγγελίες', 0), (2, 'Τιμολόγια', ?)"),
            {4.94065645841247e-323}); // the pattern 0x0A: flag 2 set
        run(QStringLiteral("INSERT INTO PurchDesc (PurDFileId, PurDskind) VALUES (1, 1), (2, 2)"));
        run(QStringLiteral("INSERT INTO SalesDesc VALUES (1, 1), (2, 2)"));
        // The order series "ΠAΡ" is typed with a Latin A: it still is the default one.
        run(QStringLiteral("INSERT INTO Trnums (trnFileId, trnCode, trnNum, trnKind, trnFile) VALUES "
                           "(1, 'ΑΓΟ', 5, 1, 2), (2, 'ΠAΡ', 41, 1, 2), (3, 'ΔΑΠ', 0, 2, 2), "
                           "(4, 'ΠΑΖ', 0, 1, 1), (5, 'ΑΛΛ', 0, 1, 1), (6, 'ΤΙΜ', 0, 2, 1)"));
        run(QStringLiteral("INSERT INTO Supplier (pFileId, pCode) VALUES (17, '00173')"));
        form = new TOrderConvForm(nullptr, &connection);
        form->ShowError = [this](const QString &text) { errors << text; };
        form->ShowWarning = [this](const QString &text) { warnings << text; };
        form->ShowTransient = [this](const QString &text) { warnings << text; };
        form->ShowInfo = [this](const QString &text) { infos << text; };
        form->show();
        form->EnsureCreated();
        // Both dates are set to the day of orders 1 and 2, since the window's own proposal would
        // depend on the day the test runs.
        form->Date1->setDate(QDate(2024, 3, 6));
        form->Date2->setDate(QDate(2024, 3, 6));
        // Switched off so that the tests start with the ordinary suppliers only.
        form->cBoxCross->setChecked(false);
    }
    void TearDown() override
    {
        delete form.data();
        SmileOrderRunTest::TearDown();
    }

    QPointer<TOrderConvForm> form;
    QStringList errors;
    QStringList warnings;
    QStringList infos;
};

TEST_F(OrderConvFormTest, OffersTheOrderSeriesWithTheirDefaults)
{
    ASSERT_EQ(form->PurSerCode->count(), 2) << "order series only (no flag 2)";
    // ΑΓΟ comes first in the table, so the selection is a real choice of default and not just the
    // first entry.
    EXPECT_EQ(form->PurSerCode->currentText(), QStringLiteral("ΠAΡ"));
    EXPECT_EQ(form->PurSerDesc->currentText(), QStringLiteral("Παραγγελίες"));
    ASSERT_EQ(form->OrdListBox->count(), 2);
    EXPECT_EQ(form->OrdListBox->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form->OrdListBox->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->PurDate2->date(), QDate::currentDate().addDays(1));
    // isVisibleTo asks about the panel's own state relative to the form and does not depend on the
    // form being on screen.
    EXPECT_FALSE(form->ReservedPanel->isVisibleTo(form));
    form->RemainCbox->setChecked(true);
    EXPECT_TRUE(form->ReservedPanel->isVisibleTo(form));
    form->grab().save(ProgramFolder() + QStringLiteral("/smile_orderconv.png"));

    form->TriangleSuppliers = {QStringLiteral("00401"), QStringLiteral("00402"), QStringLiteral("00403")};
    form->TriangleSelection = QStringLiteral("1,2,3");
    // Answers in place of the selection dialog that opens when the box is ticked. The numbers
    // count from 1, so 1,3 picks 00401 and 00403 and leaves out 00402.
    form->RunSelector = [](TMultiSelector &selector) { selector.Selection = QStringLiteral("1,3"); };
    form->cBox40x->setChecked(true);
    EXPECT_EQ(form->TriangleSelection, QStringLiteral("1,3"));
    form->cbox178->setChecked(false);
    form->cBoxCross->setChecked(true);
    EXPECT_EQ(form->Criteria(QDate(2024, 3, 6)).suppliers,
              (QStringList{QStringLiteral("00173"), QStringLiteral("00401"), QStringLiteral("00403")}));
    // The cross-docking supplier is passed in a field of its own and does not appear in the
    // supplier list above.
    EXPECT_EQ(form->Criteria(QDate(2024, 3, 6)).crossDocking, QStringLiteral("03178"));
}

TEST_F(OrderConvFormTest, NoOpenOrderWarnsAndKeepsTheWindow)
{
    // The orders exist but have no lines, which counts as finding nothing.
    form->BtnOKClick();
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Δεν βρέθηκαν σχετικές παραγγελίες")});
    EXPECT_TRUE(form->isVisible());
}

// Runs the whole path with one order switched off, and presses OK and tries to close the window
// while the orders are being written. Exactly one purchase order may come out of it.
TEST_F(OrderConvFormTest, WritesTheOrdersOfTheOrdersLeftOnOnceThoughOKIsPressedAgain)
{
    lines(QStringLiteral("(1, 1, 101, 5, NULL), (1, 2, 102, 2, NULL), (2, 1, 101, 7, NULL)"));
    QStringList shownOrders;
    form->RunOrderList = [&](TOrderConvOrderListForm &dialog) {
        // The second order is switched off; a click shows the lines of the first.
        dialog.OrderMDS->Last();
        // Acts on the current record, so the cursor has to be on the second order here and back on
        // the first before the click below.
        dialog.SetCurrentValid(false);
        dialog.resize(760, 460);
        dialog.grab().save(ProgramFolder() + QStringLiteral("/smile_orderconv_list.png"));
        dialog.OrderMDS->First();
        // The parameter named lines hides the fixture's lines() inside this function.
        dialog.ShowOrder = [&](TOrderConvOrderForm &lines) {
            for (lines.LinesMDS->First(); !lines.LinesMDS->Eof(); lines.LinesMDS->Next())
                shownOrders << lines.LinesMDS->FieldByName(QStringLiteral("sCode")).AsString();
        };
        dialog.GridClick();
        return 1;
    };
    QStringList reviewed;
    QList<QPair<QString, int>> printed;
    // Stands in for the review window. Answering 1 lets the writing go ahead; the test of the
    // cancelled review answers 2.
    form->RunReview = [&](TOrderConv3 &review) {
        review.resize(900, 480);
        review.grab().save(ProgramFolder() + QStringLiteral("/smile_orderconv_review.png"));
        for (review.OrderTrnMDS->First(); !review.OrderTrnMDS->Eof(); review.OrderTrnMDS->Next())
            reviewed << review.OrderTrnMDS->FieldByName(QStringLiteral("sCode")).AsString() + u'='
                            + QString::number(review.OrderTrnMDS->FieldByName(QStringLiteral("oQuant")).AsFloat());
        // Records title and row count instead of printing.
        review.Print = [&](TDataSet *data, const QString &title) { printed << qMakePair(title, data->RecordCount()); };
        review.PrintAnalysisClick();
        review.PrintAvailableClick();
        return 1;
    };
    int pressed = 0;
    bool closedMeanwhile = false;
    form->PumpEvents = [&] {
        // Only the first call presses OK and tries to close. The count goes up before the nested
        // press, so further calls made from within it do nothing.
        if (pressed++ == 0) {
            form->BtnOKClick();
            closedMeanwhile = form->close();
        }
    };
    form->BtnOKClick();

    EXPECT_EQ(shownOrders, (QStringList{QStringLiteral("A"), QStringLiteral("P")}));
    // A is 5 and not 12, because the 7 came from the order switched off. Stock is not taken into
    // account in this run, and 5 stays as it is although A comes in packs of 6.
    EXPECT_EQ(reviewed, (QStringList{QStringLiteral("A=5"), QStringLiteral("P=2")}));
    EXPECT_EQ(printed, (QList<QPair<QString, int>>{{QStringLiteral("Ανάλυση συγκεντρωτικής παραγγελίας "), 2},
                                                   {QStringLiteral("Ανάλυση διαθεσίμων"), 2}}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // One order for both items, with the next number after 41 and the supplier's id 17, dated
    // today.
    EXPECT_EQ(rows(QStringLiteral("SELECT poDocum, pFileId, poDate FROM PurchOrders")),
              (QList<QVariantList>{{QStringLiteral("ΠAΡ000042"), 17, QDate::currentDate()}}));
    EXPECT_EQ(infos, QStringList{QStringLiteral("Δημιουργήθηκαν 1 νέες παραγγελίες:ΠAΡ000042-ΠAΡ000042")});
    // Both lines of order 1 now carry the code of the purchase order, so a later run will not take
    // them again. The line of order 2 is still free.
    EXPECT_EQ(rows(QStringLiteral("SELECT soFileId, sloNum, COALESCE(sloComm, '-') FROM SlOrdTrans ORDER BY 1, 2")),
              (QList<QVariantList>{{1, 1, QStringLiteral("ΠAΡ000042")},
                                   {1, 2, QStringLiteral("ΠAΡ000042")},
                                   {2, 1, QStringLiteral("-")}}));
    EXPECT_FALSE(closedMeanwhile) << "the window stays while the orders are written";
    // The window may already have deleted itself, so the pointer is tested before it is used.
    EXPECT_FALSE(form && form->isVisible());
}

TEST_F(OrderConvFormTest, ACancelledReviewWritesNothing)
{
    lines(QStringLiteral("(1, 1, 101, 5, NULL)"));
    form->RunOrderList = [](TOrderConvOrderListForm &) { return 1; };
    // Anything already prepared is dropped on this answer: no order is stored and the window stays
    // open for another try.
    form->RunReview = [](TOrderConv3 &) { return 2; };
    form->BtnOKClick();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PurchOrders")), (QList<QVariantList>{{0}}));
    EXPECT_TRUE(form->isVisible());
}

} // namespace
