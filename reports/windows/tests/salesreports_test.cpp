/*
 * Checks report windows by their results: which rows reach the print dialog, how they are grouped
 * and what their columns add up to. Most tests add documents to the database, open a window, set
 * DATE1 and DATE2, press OK and read Rows from the fixture. The tests of the cash desk choice also
 * look at the condition the window builds and at input it must refuse. Two parameterised suites at
 * the end put one sale and its return through several windows, so that the same figures are
 * expected of each of them.
 */
#include "reportwindowsfixture.h"

#include <reports/windows/ReceiptReportConventions.h>

#include <framework/recordforms/MultiSelect.h>

#include <core/data/EAbort.h>
#include <core/data/memdata.h>

#include <QCheckBox>
#include <QListWidget>

#include <gtest/gtest.h>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// 3 March 2024 was a Sunday and 4 March a Monday, so the two ends of the week are covered. Result
// columns count from 0, which makes index 1 DW_ID. The last next() must fail: the join may give
// each document one weekday row and no more.
TEST_F(ReportWindowsTest, WeekdaysRunFromMondayOneToSundaySeven)
{
    AddDocument(1, QDate(2024, 3, 3), u"10:00"_s, 5);
    AddDocument(2, QDate(2024, 3, 4), u"10:00"_s, 5);
    fb::Query query(&DataMod->IBTransaction,
                    u"SELECT R.RC_ID, DW.DW_ID, DW.DW_NAME FROM RECEIPT R "_s + WeekdayJoin() + u" ORDER BY R.RC_ID"_s);
    query.execute();
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.asInt64(1), 7);
    EXPECT_EQ(query.asString(2), u"Κυριακή");
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.asInt64(1), 1);
    EXPECT_FALSE(query.next());
}

// Blanks around the numbers are dropped, so " 1, 3 ,4" becomes "1,3,4". An empty text, an empty
// place between commas, a sign or any other character in these samples makes the whole list fail.
TEST(ReceiptConventions, NumberListsAcceptOnlyWholeNumbers)
{
    QString numbers;
    EXPECT_TRUE(ParseNumberList(u" 1, 3 ,4"_s, numbers));
    EXPECT_EQ(numbers, u"1,3,4");
    // The list ends up inside the text of an IN condition, where "1) OR (1=1" would close the
    // bracket early and change what is selected.
    for (const QString &bad : {u"1,a"_s, u""_s, u"1;2"_s, u"1) OR (1=1"_s, u"1,,2"_s, u"-1"_s})
        EXPECT_FALSE(ParseNumberList(bad, numbers)) << bad.toStdString();
}

struct CashChoice
{
    // Rows of the selector's list, counted from 0: rows 1 and 3 are desks 2 and 4.
    std::vector<int> ticked;
    QString condition; // empty: no cash condition
};

class CashSelectorTest : public ReportWindowsTest, public ::testing::WithParamInterface<CashChoice>
{
};

// Ticking every desk and ticking none must both mean all desks. The only document is at desk 2, so
// the row count shows whether the condition really took effect.
TEST_P(CashSelectorTest, AllOrNoDesksAddNoConditionAndSomeDesksTheirList)
{
    for (int desk = 1; desk <= 5; ++desk)
        AddCashDesk(desk);
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 10, 0, 2);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TReportSales1"_s));
    ASSERT_TRUE(form);
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 31));
    auto *conventions = form->findChild<TReceiptReportConventions *>();
    ASSERT_TRUE(conventions);
    // Takes the selector's place on screen: ticks the rows of the case and presses its OK button,
    // since the dialog is never really run. Any other dialog is cancelled.
    Answer = [&](QDialog &dialog) {
        auto *selector = qobject_cast<TMultiSelector *>(&dialog);
        if (!selector)
            return int(mrCancel);
        // An ASSERT cannot stand here, because it returns without a value and this lambda returns
        // int.
        EXPECT_EQ(selector->ItemCount(), 5);
        for (int row : GetParam().ticked)
            selector->CheckListBox->item(row)->setCheckState(Qt::Checked);
        selector->BtnOkClick();
        return int(mrOk);
    };
    conventions->DBEdit1DblClick();
    // Without this reset the lambda above would also answer the print dialog, and Rows would stay
    // empty.
    Answer = nullptr;
    form->BtnOKClick();
    EXPECT_EQ(conventions->AllCash, GetParam().condition.isEmpty());
    if (GetParam().condition.isEmpty())
        EXPECT_FALSE(form->PrmCondition.contains(u"CA_NO IN"_s)) << form->PrmCondition.toStdString();
    else
        EXPECT_TRUE(form->PrmCondition.contains(GetParam().condition)) << form->PrmCondition.toStdString();
    // Looking for the digit 2 is enough here because the desks run from 1 to 5.
    EXPECT_EQ(Rows.size(), GetParam().condition.isEmpty() || GetParam().condition.contains(u'2') ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Desks, CashSelectorTest,
                         ::testing::Values(CashChoice{{0, 1, 2, 3, 4}, {}}, CashChoice{{}, {}},
                                           CashChoice{{1, 3}, u"CA_NO IN (2,4)"_s}));

// The refusal must come before any work: EAbort is thrown, one message names the rejected text, no
// dialog is run and the report's dataset is not open.
TEST_F(ReportWindowsTest, ACashListThatIsNotNumbersIsRefusedAndNothingRuns)
{
    AddCashDesk(1);
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 10);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TReportSales1"_s));
    ASSERT_TRUE(form);
    auto *conventions = form->findChild<TReceiptReportConventions *>();
    // Set by hand, as no selector is used here, so that the window does not count as one for all
    // desks.
    conventions->AllCash = false;
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 31));
    SetParameter(*form, u"CASH"_s, u"1,a"_s);
    EXPECT_THROW(form->BtnOKClick(), EAbort);
    EXPECT_EQ(Dialogs, 0);
    // Must stop the test on failure, because constFirst needs a list that is not empty.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.constFirst().contains(u"1,a"_s));
    EXPECT_FALSE(form->RepFDS->Active());

    // The simple window that takes typed desk numbers refuses them the same way.
    auto *hours = qobject_cast<T_PrintBaseForm *>(Open(u"TReportSalesHour2"_s));
    SetParameter(*hours, u"CASH"_s, u"1) OR (1=1"_s);
    EXPECT_THROW(hours->BtnOKClick(), EAbort);
    EXPECT_EQ(Dialogs, 0);
}

// With ZERO_TIME at 6, a document from before six in the morning belongs to the previous day. The
// setting is stored before the window is opened.
TEST_F(ReportWindowsTest, TheStatisticalDateCountsEarlyDocumentsOnTheDayBefore)
{
    Exec(u"UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('ZERO_TIME', 6) MATCHING (PRM_NAME)"_s);
    AddCashDesk(1);
    AddDocument(1, QDate(2024, 3, 5), u"05:30"_s, 10);
    AddDocument(2, QDate(2024, 3, 5), u"07:00"_s, 20);
    AddDocument(3, QDate(2024, 3, 6), u"02:00"_s, 40);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TReportSales1"_s));
    auto *box = form->findChild<QCheckBox *>(u"zDateCbox"_s);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isChecked());
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 5));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 5));
    form->BtnOKClick();
    double total = 0;
    for (const QVariantMap &row : Rows)
        total += row.value(u"TOT_VALUE"_s).toDouble();
    // For 5 March the 05:30 document moves to the 4th and drops out, while the one at 02:00 on the
    // 6th moves in: 20 + 40 = 60.
    EXPECT_DOUBLE_EQ(total, 60);

    // Unticking the box goes back to calendar dates: 10 + 20 = 30, without the document of the
    // 6th.
    box->click();
    form->BtnOKClick();
    total = 0;
    for (const QVariantMap &row : Rows)
        total += row.value(u"TOT_VALUE"_s).toDouble();
    EXPECT_DOUBLE_EQ(total, 30);
}

// Documents at 09:05 and 09:40 share one bucket, with 2 receipts and sales of 30. Hours without
// documents give no row, so only two rows come back.
TEST_F(ReportWindowsTest, HourBucketsCountDocumentsAndReturnsLowerTheSales)
{
    AddCashDesk(1);
    AddDocument(1, QDate(2024, 3, 5), u"09:05"_s, 10);
    AddDocument(2, QDate(2024, 3, 5), u"09:40"_s, 20);
    AddDocument(3, QDate(2024, 3, 5), u"17:10"_s, 5);
    auto *form = qobject_cast<T_PrintBaseForm *>(Open(u"TReportSalesHour2"_s));
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 5));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 5));
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[0].value(u"ZONE"_s).toString(), u"09:00-09:59");
    EXPECT_EQ(Rows[0].value(u"RECEIPT"_s).toInt(), 2);
    EXPECT_DOUBLE_EQ(Rows[0].value(u"SALES"_s).toDouble(), 30);
    EXPECT_EQ(Rows[1].value(u"ZONE"_s).toString(), u"17:00-17:59");
    EXPECT_EQ(Rows[1].value(u"RECEIPT"_s).toInt(), 1);
    EXPECT_EQ(form->ReportSource(), form->ReportFDS);

    // The return is stored as a positive 8 and only its kind, 47, marks it. It raises the receipt
    // count to 3 but lowers the sales to 30 - 8 = 22.
    AddDocument(4, QDate(2024, 3, 5), u"09:50"_s, 8, 47);
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[0].value(u"RECEIPT"_s).toInt(), 3);
    EXPECT_DOUBLE_EQ(Rows[0].value(u"SALES"_s).toDouble(), 22);
}

// The hour must still give a row although its quantities cancel out: 1 from the sale and -1 from
// the return.
TEST_F(ReportWindowsTest, ASaleAndAReturnLineInOneHourCountNoItems)
{
    AddItem(1, u"A1"_s, u"111"_s);
    AddDocument(1, QDate(2024, 3, 5), u"09:05"_s, 2);
    AddDocument(2, QDate(2024, 3, 5), u"09:30"_s, -2);
    AddLine(1, 1, 1, 0, 1, 2);
    AddLine(2, 2, 1, 3, -1, -2);
    // This line has quantity 1 but kind 2, and must not count as a piece; otherwise the hour would
    // come to 1 instead of 0.
    AddLine(3, 2, 1, 2, 1, -0.5);
    auto *form = qobject_cast<T_PrintBaseForm *>(Open(u"TReportSalesItemHour"_s));
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 5));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 5));
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].value(u"RC_HOUR"_s).toString(), u"09:00 - 09:59");
    EXPECT_EQ(Rows[0].value(u"ITEMS"_s).toInt(), 0);
    EXPECT_DOUBLE_EQ(Rows[0].value(u"ISQUANT"_s).toDouble(), 0);
}

// Ticking the analysis box must make the date the second group and the second column, after the
// cash desk.
TEST_F(ReportWindowsTest, TheAnalysisGroupsByCashDeskThenDate)
{
    AddCashDesk(1);
    AddCashDesk(2);
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 10, 0, 1);
    AddDocument(2, QDate(2024, 3, 6), u"10:00"_s, 20, 0, 1);
    AddDocument(3, QDate(2024, 3, 5), u"11:00"_s, 5, 0, 2);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TReportSalesCash"_s));
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 31));
    auto *analysis = form->findChild<QCheckBox *>(u"DateCbox"_s);
    ASSERT_TRUE(analysis);
    analysis->click();
    const TReportColumn *desk = FindColumn(form->Columns, u"CA_DESC"_s);
    const TReportColumn *date = FindColumn(form->Columns, u"RC_DATE"_s);
    ASSERT_TRUE(desk && date);
    EXPECT_EQ(desk->GRP1, 1);
    EXPECT_EQ(desk->AA, 1);
    EXPECT_EQ(date->GRP1, 2);
    EXPECT_EQ(date->AA, 2);
    EXPECT_TRUE(date->VISIBLE);
    form->BtnOKClick();
    // Desk 1 comes first with its two dates in order. Desk 2 follows although its document is
    // dated the 5th, which shows that the desk sorts before the date.
    ASSERT_EQ(Rows.size(), 3u);
    EXPECT_EQ(Rows[0].value(u"CA_DESC"_s).toString(), u"Ταμείο 1");
    EXPECT_EQ(Rows[0].value(u"RC_DATE"_s).toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(Rows[1].value(u"RC_DATE"_s).toDate(), QDate(2024, 3, 6));
    EXPECT_EQ(Rows[2].value(u"CA_DESC"_s).toString(), u"Ταμείο 2");
    // The second group level of the print dialog must have its field too, or the date would be
    // grouped in the columns only.
    EXPECT_EQ(form->PrinterDialog->GroupLevels[1].Field != nullptr, true);

    // A second click has to undo the grouping by date.
    analysis->click();
    EXPECT_EQ(FindColumn(form->Columns, u"RC_DATE"_s)->GRP1, 0);
}

// Document 1 holds both items and document 2 only the second. Asking for what was sold with
// barcode 111 gives both lines of document 1, and a second run must give exactly the same rows.
TEST_F(ReportWindowsTest, ItemsSoldTogetherGiveTheSameRowsTwice)
{
    AddItem(1, u"A1"_s, u"111"_s);
    AddItem(2, u"B1"_s, u"222"_s);
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 4);
    AddDocument(2, QDate(2024, 3, 5), u"11:00"_s, 2);
    AddLine(1, 1, 1, 0, 1, 2);
    AddLine(2, 1, 2, 0, 1, 2);
    AddLine(3, 2, 2, 0, 1, 2);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TReportSalewith"_s));
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 5));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 5));
    SetParameter(*form, u"BARCODE2"_s, u"111"_s);
    form->BtnOKClick();
    const std::vector<QVariantMap> first = Rows;
    ASSERT_EQ(first.size(), 2u) << form->RepFDS->SelectSQL().toStdString();
    // This A1 is the document number that AddDocument makes from id 1, not the item code of the
    // same spelling.
    for (const QVariantMap &row : first)
        EXPECT_EQ(row.value(u"RC_NO"_s).toString(), u"A1");
    // Emptied so that the comparison cannot pass on rows left over from the first run.
    Rows.clear();
    form->BtnOKClick();
    EXPECT_EQ(Rows, first);

    // A null barcode lifts the restriction, so all three lines are listed.
    SetParameter(*form, u"BARCODE2"_s, QVariant());
    form->BtnOKClick();
    EXPECT_EQ(Rows.size(), 3u);
}

// The document of 10 is paid with 6 in mode 1 and 4 in mode 12. Once the pay mode column is shown,
// it has to appear as two rows.
TEST_F(ReportWindowsTest, ADocumentWithTwoPaymentsIsListedOncePerPayMode)
{
    AddCashDesk(1);
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 10);
    Exec(u"INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) VALUES (1, 1, 1, 41, 1, 6, '2024-03-05', '10:00', 501)"_s);
    Exec(u"INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (12, 2, 'Κάρτα', 1, 42)"_s);
    Exec(
        u"INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) VALUES (2, 1, 1, 42, 12, 4, '2024-03-05', '10:00', 501)"_s);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TReportSales1"_s));
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 5));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 5));
    TReportColumn *mode = FindColumn(form->Columns, u"PM_DESC"_s);
    ASSERT_TRUE(mode);
    // Set before OK is pressed, so that the run already includes the column.
    mode->VISIBLE = true;
    form->BtnOKClick();
    EXPECT_EQ(Rows.size(), 2u);
}

} // namespace

namespace {

// An item column of a report window: the window, the column that counts what was
// sold of the item, and what it must count.
struct ItemColumnCase
{
    const char *window;
    // Written in upper case, because KeepRows stores the field names that way.
    const char *column;
    double sold = 1; // pieces, or the net value where the column holds one
    bool seller = false; // the documents of a seller of 5 % commission, the column chosen
};

// GoogleTest finds this through the argument's type and uses it to print the case in its messages.
void PrintTo(const ItemColumnCase &c, std::ostream *os)
{
    *os << c.window << '.' << c.column;
}

class TillReturnItemColumns : public ReportWindowsTest, public ::testing::WithParamInterface<ItemColumnCase>
{
};

// Two pieces sold at the till and one of them returned at the till, the return a
// document of the retail return kind (47) whose line carries the till's sale kind 0:
// each item column counts one piece sold (net 10,00), as the stock holds it.
TEST_P(TillReturnItemColumns, ATillReturnTakesBackWhatItsSaleCounted)
{
    AddCashDesk(1);
    AddItem(1, u"A1"_s, u"111"_s);
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 20);
    AddLine(1, 1, 1, 0, 2, 20);
    AddDocument(2, QDate(2024, 3, 6), u"11:00"_s, 10, 47);
    // Quantity and value are positive and the line kind is that of a sale, so only the document's
    // kind 47 tells the return apart. Expected are 2 - 1 = 1 piece and 20 - 10 = 10 net.
    AddLine(2, 2, 1, 0, 1, 10);
    TReportFormBase *form = Open(QString::fromLatin1(GetParam().window));
    ASSERT_TRUE(form);
    if (GetParam().seller) {
        Exec(u"INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_COMMITION, REC_VERSION) VALUES (1, 'S1', 'Νίκος', 5, 0)"_s);
        // Without a WHERE clause this gives the seller to the sale and the return alike.
        // Commission is then 5 % of the net 10, which is 0.5.
        Exec(u"UPDATE RECEIPT SET SL_ID = 1"_s);
        auto *columns = qobject_cast<T_PrintForm *>(form);
        ASSERT_TRUE(columns);
        TReportColumn *column = FindColumn(columns->Columns, QString::fromLatin1(GetParam().column));
        ASSERT_TRUE(column);
        column->VISIBLE = true;
    }
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 31));
    Run(*form);
    ASSERT_FALSE(Rows.empty()) << Messages.join(u'|').toStdString();
    // Sale and return fall on different days and may land in separate rows, so the sum over all
    // rows is what counts.
    double counted = 0;
    for (const QVariantMap &row : Rows) {
        // A missing column would read as 0 and quietly distort the sum, so it has to fail here.
        ASSERT_TRUE(row.contains(QString::fromLatin1(GetParam().column)));
        counted += row.value(QString::fromLatin1(GetParam().column)).toDouble();
    }
    EXPECT_DOUBLE_EQ(counted, GetParam().sold);
}

INSTANTIATE_TEST_SUITE_P(Reports, TillReturnItemColumns,
                         ::testing::Values(ItemColumnCase{"TReportSales2", "IS_QUANT"},
                                           ItemColumnCase{"TReportSalesJournal", "IS_QUANT"},
                                           ItemColumnCase{"TReportSalesSeller", "IS_QUANT"},
                                           ItemColumnCase{"TSalesItem", "TOT_QUANT"},
                                           ItemColumnCase{"TSalesReportTop", "TOT_QUANT"},
                                           ItemColumnCase{"TReportItemJournal", "OUTQ"},
                                           ItemColumnCase{"TReportStockDBalance", "OQ"},
                                           ItemColumnCase{"TReportSalesItemHour", "ISQUANT"},
                                           ItemColumnCase{"TReportSalesItemGroup", "TOT_QUANT"},
                                           ItemColumnCase{"TSalesCommition", "NET_VALUE", 10},
                                           ItemColumnCase{"TReportSalesSeller", "SELLERCOMMITION", 0.5, true}),
                         [](const ::testing::TestParamInfo<ItemColumnCase> &info) {
                             // Test names may hold only letters, digits and underscores, hence no
                             // dot as in PrintTo. The column is part of the name because one
                             // window occurs twice.
                             return std::string(info.param.window) + '_' + info.param.column;
                         });

} // namespace

namespace {

// A takings column of a report window and what the fixture's day comes to there.
struct PaymentColumnCase
{
    const char *window;
    const char *column;
};

void PrintTo(const PaymentColumnCase &c, std::ostream *os)
{
    *os << c.window << '.' << c.column;
}

class TillReturnPaymentColumns : public ReportWindowsTest, public ::testing::WithParamInterface<PaymentColumnCase>
{
};

// 20,00 taken in cash for a sale at the till, 10,00 paid back in cash on its
// return at the till (stored under the receiving pay kind 41, as the till stores
// it) and 5,00 on a credit note (under the paying kind 47): each takings column
// comes to 5,00, what the drawer and the customer's account hold.
TEST_P(TillReturnPaymentColumns, CashPaidBackCountsAgainstTheTakings)
{
    AddCashDesk(1);
    AddItem(1, u"A1"_s, u"111"_s);
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 20);
    AddDocument(2, QDate(2024, 3, 5), u"11:00"_s, 10, 47);
    // AddDocument files kind 44 under series 1, as it does every kind but 47.
    AddDocument(3, QDate(2024, 3, 5), u"12:00"_s, 5, 44);
    // Payment, document and id go together: payment 1 belongs to document 1. All values are
    // positive, so the reports must take the direction from the kinds: 20 - 10 - 5 = 5. Payment 2
    // has the same pay kind as the sale and differs only through its document's kind, 47.
    for (const auto &[id, payKind, value] : {std::tuple{1, 41, 20.0}, std::tuple{2, 41, 10.0}, std::tuple{3, 47, 5.0}})
        Exec(u"INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID, REC_VERSION) "
             "VALUES (%1, %1, 1, %2, 1, %3, '2024-03-05', '10:00', 501, 0)"_s.arg(id)
                 .arg(payKind)
                 .arg(value));
    TReportFormBase *form = Open(QString::fromLatin1(GetParam().window));
    ASSERT_TRUE(form);
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 31));
    Run(*form);
    ASSERT_FALSE(Rows.empty()) << Messages.join(u'|').toStdString();
    // Summed over the rows, because a window may list the payments one by one or already totalled.
    double takings = 0;
    for (const QVariantMap &row : Rows) {
        ASSERT_TRUE(row.contains(QString::fromLatin1(GetParam().column)));
        takings += row.value(QString::fromLatin1(GetParam().column)).toDouble();
    }
    // The tolerance of half a cent absorbs rounding in the sums of doubles.
    EXPECT_NEAR(takings, 5, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Reports, TillReturnPaymentColumns,
                         ::testing::Values(PaymentColumnCase{"TRepHFS", "PT_VALUE"}, PaymentColumnCase{"TRepHFS", "CASHV"},
                                           PaymentColumnCase{"TReportPayment01", "TOT"},
                                           PaymentColumnCase{"TRCasDetail", "PT_VALUE"}),
                         [](const ::testing::TestParamInfo<PaymentColumnCase> &info) {
                             // TRepHFS is checked for two columns, so the window name alone would
                             // give two tests the same name.
                             return std::string(info.param.window) + '_' + info.param.column;
                         });

} // namespace
