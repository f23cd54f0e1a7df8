/*
 * Tests the reports on commissions, daily accounts, collections per cash desk and sales against
 * purchases, along with the pivot table and the quoting helper they use. Most tests write a few
 * documents, lines and payments, open a window by class name, run it with BtnOKClick and compare
 * the rows the fixture collected. The CashPivot and ReportStoreCodes tests call their functions
 * directly, without a window or database rows.
 */
#include "reportwindowsfixture.h"

#include <reports/forms/ReportColumns.h>
#include <reports/forms/ReportLayout.h>
#include <reports/windows/CollectionReports.h>

#include <core/appfolder.h>
#include <core/data/EAbort.h>
#include <core/data/memdata.h>

#include <framework/recordforms/MultiSelect.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A column that is absent or null reads as 0, because an invalid QVariant converts to 0.
double Number(const QVariantMap &row, const char *name)
{
    return row.value(QLatin1String(name)).toDouble();
}

class CollectionReportsTest : public ReportWindowsTest
{
protected:
    void SetUp() override
    {
        ReportWindowsTest::SetUp();
        AddItem(1, u"A1"_s, u"111"_s);
    }

    // Returns null when the window cannot be opened or is of another type, so callers assert on it
    // before use.
    T_PrintForm *OpenForPeriod(const QString &className, const QDate &from, const QDate &to)
    {
        auto *form = qobject_cast<T_PrintForm *>(Open(className));
        if (form) {
            SetParameter(*form, u"DATE1"_s, from);
            SetParameter(*form, u"DATE2"_s, to);
        }
        return form;
    }

    // The fixture writes the first VAT class only; the other seven are zero.
    void ZeroOtherClasses()
    {
        QStringList zero;
        // Runs from 2 to 8 and writes the net and VAT column of each class in a single UPDATE.
        // Call it after the documents are added, since it changes only rows already there. A null
        // in one class would make a sum over the eight classes null.
        for (int n = 2; n <= 8; ++n)
            zero << u"RC_TOTNV%1 = 0, RC_TOTFV%1 = 0"_s.arg(n);
        Exec(u"UPDATE RECEIPT SET "_s + zero.join(u", "_s));
    }

    // The payment always belongs to position 1 and account 501. In the tests below kind 41 shows
    // up as cash and kind 42 as card.
    void AddPayment(int id, int document, int payKind, double value, const QDate &date)
    {
        Exec(u"INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID, REC_VERSION) "
             "VALUES (%1, %2, 1, %3, %4, '%5', '10:00', 501, 0)"_s.arg(id)
                 .arg(document)
                 .arg(payKind)
                 .arg(value)
                 .arg(date.toString(Qt::ISODate)));
    }
};

// The rate is 5%, so net sales of 200 earn 10. The second document, of kind 47, is a return of 50:
// the net falls to 150 and the commission to 7.5.
TEST_F(CollectionReportsTest, SellerCommissionFollowsNetSalesAndReturns)
{
    Exec(u"INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_COMMITION, REC_VERSION) VALUES (1, 'S1', 'Νίκος', 5, 0)"_s);
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 200);
    AddLine(1, 1, 1, 0, 2, 200);
    Exec(u"UPDATE ITEMSALE SET SL_ID = 1"_s);
    auto *form = OpenForPeriod(u"TSalesCommition"_s, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(form);
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].value(u"SL_CODE"_s).toString(), u"S1");
    EXPECT_DOUBLE_EQ(Number(Rows[0], "NET_VALUE"), 200);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "TOT_NET_COMM"), 10);

    AddDocument(2, QDate(2024, 3, 6), u"11:00"_s, 50, 47);
    AddLine(2, 2, 1, 47, 1, 50);
    // Repeated because the line just added has no seller yet; without it the return would not
    // count against S1.
    Exec(u"UPDATE ITEMSALE SET SL_ID = 1"_s);
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "NET_VALUE"), 150);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "TOT_NET_COMM"), 7.5);
}

TEST_F(CollectionReportsTest, SellerAndCategoryListsTakeOnlyNumbers)
{
    auto *form = OpenForPeriod(u"TSalesCommition"_s, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(form);
    SetParameter(*form, u"SELLER"_s, u"1, 3"_s);
    SetParameter(*form, u"ITEMGROUP"_s, u"7"_s);
    form->BtnOKClick();
    EXPECT_TRUE(form->PrmCondition.contains(u"SL.SL_ID IN (1,3)")) << form->PrmCondition.toStdString();
    EXPECT_TRUE(form->PrmCondition.contains(u"ITF.IF_ID IN (7)")) << form->PrmCondition.toStdString();

    // One entry that is not a number stops the run: EAbort is thrown, no dialog appears and the
    // single message quotes the text typed.
    SetParameter(*form, u"SELLER"_s, u"1) OR (1=1"_s);
    // Clears what the first run may have left, so that the counts below belong to the refused list
    // only.
    Messages.clear();
    Dialogs = 0;
    EXPECT_THROW(form->BtnOKClick(), EAbort);
    EXPECT_EQ(Dialogs, 0);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(u"1) OR (1=1"));
}

TEST_F(CollectionReportsTest, SellerAndCategorySelectorsFillTheirListsWithIds)
{
    Exec(u"INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_COMMITION, REC_VERSION) VALUES (11, 'S1', 'Νίκος', 5, 0)"_s);
    Exec(u"INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_COMMITION, REC_VERSION) VALUES (12, 'S2', 'Μαρία', 5, 0)"_s);
    Exec(u"INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES (901, 1, 'ZA', 'Παπούτσια', 0)"_s);
    // Belongs to feature table 2, so the category selector must not offer it; the row before it,
    // in table 1, must appear.
    Exec(u"INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES (902, 2, 'ZB', 'Άλλος πίνακας', 0)"_s);
    auto *form = OpenForPeriod(u"TSalesCommition"_s, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(form);
    auto *sellers = form->findChild<QLineEdit *>(u"SELLER"_s);
    auto *groups = form->findChild<QLineEdit *>(u"ITEMGROUP"_s);
    ASSERT_TRUE(sellers && groups);

    QStringList offered;
    QString tick;
    // The lambda captures by reference, so changing tick between two double clicks decides what is
    // ticked next, and offered holds the entries of the latest dialog only.
    Answer = [&](QDialog &dialog) {
        auto *selector = qobject_cast<TMultiSelector *>(&dialog);
        if (!selector)
            return int(mrCancel);
        offered.clear();
        for (int row = 0; row < selector->CheckListBox->count(); ++row) {
            QListWidgetItem *item = selector->CheckListBox->item(row);
            offered << item->text();
            // Compares the end of the text because other characters may stand before the code in
            // brackets.
            if (item->text().endsWith(tick))
                item->setCheckState(Qt::Checked);
        }
        selector->BtnOkClick();
        return int(mrOk);
    };
    const auto doubleClick = [](QWidget *edit) {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(2, 2), edit->mapToGlobal(QPointF(2, 2)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &event);
    };

    tick = u"(S2) Μαρία"_s;
    doubleClick(sellers);
    ASSERT_EQ(offered.size(), 2) << offered.join(u'|').toStdString();
    EXPECT_TRUE(offered[0].endsWith(u"(S1) Νίκος"_s)) << offered[0].toStdString();
    EXPECT_TRUE(offered[1].endsWith(u"(S2) Μαρία"_s)) << offered[1].toStdString();
    tick = u"(ZA) Παπούτσια"_s;
    doubleClick(groups);
    // The list is searched for the two entries rather than counted, so further categories of table
    // 1 do no harm.
    const QString shown = offered.join(u'|');
    EXPECT_TRUE(shown.contains(u"(ZA) Παπούτσια"_s)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"(ZB) Άλλος πίνακας"_s)) << shown.toStdString();
    Answer = nullptr;

    form->BtnOKClick();
    // The field receives the ids, 12 and 901, and not the codes S2 and ZA that the dialog shows.
    EXPECT_TRUE(form->PrmCondition.contains(u"SL.SL_ID IN (12)")) << form->PrmCondition.toStdString();
    EXPECT_TRUE(form->PrmCondition.contains(u"ITF.IF_ID IN (901)")) << form->PrmCondition.toStdString();
}

TEST_F(CollectionReportsTest, DailySheetSplitsCashAndCard)
{
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 150);
    AddPayment(1, 1, 41, 100, QDate(2024, 3, 5));
    AddPayment(2, 1, 42, 50, QDate(2024, 3, 5));
    ZeroOtherClasses();
    auto *form = OpenForPeriod(u"TRepHFS"_s, QDate(2024, 3, 5), QDate(2024, 3, 5));
    ASSERT_TRUE(form);
    TReportColumn *net = FindColumn(form->Columns, u"RC_TOTNV"_s);
    ASSERT_TRUE(net);
    // The column has to be switched on before the run for its value to be checked in the rows.
    net->VISIBLE = true;
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "PT_VALUE"), 150);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "CASHV"), 100);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "CARDV"), 50);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "CHECKV"), 0);
    // The net value of the header (120) once per payment row with the kind's
    // debit factor; the document has no warehouse, which changes nothing.
    EXPECT_DOUBLE_EQ(Number(Rows[0], "RC_TOTNV"), 240);
    EXPECT_FALSE(net->ORIGIN.contains(u"WH_ID"));

    auto *both = form->findChild<QCheckBox *>(u"ChkBoxIncome"_s);
    ASSERT_TRUE(both);
    both->setChecked(false);
    // Emptied first, so that rows of the earlier run are not taken for a result of this one.
    Rows.clear();
    form->BtnOKClick();
    EXPECT_TRUE(Rows.empty());
}

TEST_F(CollectionReportsTest, CollectionsOfTwoDesksOnOneDayMakeOneRow)
{
    AddCashDesk(1);
    AddCashDesk(2);
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 30, 0, 1);
    AddDocument(2, QDate(2024, 3, 5), u"11:00"_s, 20, 0, 2);
    // Desk 9 is never added to the cash desks, so its payment has no column to go to: 6 March
    // still gets a row, but with a total of 0.
    AddDocument(3, QDate(2024, 3, 6), u"11:00"_s, 5, 0, 9);
    AddPayment(1, 1, 41, 30, QDate(2024, 3, 5));
    AddPayment(2, 2, 42, 20, QDate(2024, 3, 5));
    AddPayment(3, 3, 41, 5, QDate(2024, 3, 6));
    auto *form = qobject_cast<T_PrintBaseForm *>(Open(u"TReportPayment01"_s));
    ASSERT_TRUE(form);
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 31));
    qsizetype columns = 0;
    // Two runs on the same form show that the desk columns are declared afresh and do not pile up;
    // the number of columns noted in the first run must hold in the second.
    for (int run = 0; run < 2; ++run) {
        form->BtnOKClick();
        ASSERT_EQ(Rows.size(), 2u);
        EXPECT_EQ(Rows[0].value(u"DATE"_s).toDate(), QDate(2024, 3, 5));
        EXPECT_DOUBLE_EQ(Number(Rows[0], "ID0"), 30);
        EXPECT_DOUBLE_EQ(Number(Rows[0], "ID1"), 20);
        EXPECT_DOUBLE_EQ(Number(Rows[0], "TOT"), 50);
        EXPECT_EQ(Rows[1].value(u"DATE"_s).toDate(), QDate(2024, 3, 6));
        EXPECT_DOUBLE_EQ(Number(Rows[1], "TOT"), 0);
        if (run == 0)
            columns = Rows[0].size();
        EXPECT_EQ(Rows[0].size(), columns);  // the second run reuses the columns
    }

    // The cash-desk edit and "Ανάλυση" are on the window but change nothing.
    auto *analysis = form->findChild<QCheckBox *>(u"AnalysisCbox"_s);
    ASSERT_TRUE(analysis);
    EXPECT_EQ(analysis->text(), u"Ανάλυση");
    analysis->setChecked(true);
    SetParameter(*form, u"CASH"_s, u"2"_s);
    form->grab().save(ProgramFolder() + u"/payment01_54.png"_s);
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "ID0"), 30);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "TOT"), 50);

    // Without cash the 30 of desk 1 goes and the card payment of 20 remains. 6 March had only a
    // cash payment, so its row disappears as well.
    form->findChild<QCheckBox *>(u"cBoxCash"_s)->setChecked(false);
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "ID0"), 0);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "TOT"), 20);
}

// Column IDn belongs to the desk at place n of the list, not to the desk's number: desk 3 fills
// ID0 and desk 7 fills ID1. Entries may come in any desk order within a day and add up per desk,
// so 4 and 1 on 2 January make 5.
TEST(CashPivot, ColumnsFollowTheDesksAndRowsTheDates)
{
    TdxMemData table;
    const QList<TCashColumn> desks{{3, u"Ταμείο Α"_s}, {7, u"Ταμείο Β"_s}};
    DeclareCashPivot(table, desks);
    const int columns = table.FieldCount();
    FillCashPivot(table, desks,
                  {{QDate(2024, 1, 1), 7, 2.5}, {QDate(2024, 1, 1), 3, 1}, {QDate(2024, 1, 2), 3, 4},
                   {QDate(2024, 1, 2), 3, 1}});
    EXPECT_EQ(table.FieldByName(u"ID0"_s).DisplayLabel(), u"Ταμείο Α");
    EXPECT_EQ(table.FieldByName(u"TOT"_s).DefaultExpression(), u"SUM");
    ASSERT_EQ(table.RecordCount(), 2);
    table.First();
    EXPECT_DOUBLE_EQ(table.FieldByName(u"ID0"_s).AsFloat(), 1);
    EXPECT_DOUBLE_EQ(table.FieldByName(u"ID1"_s).AsFloat(), 2.5);
    EXPECT_DOUBLE_EQ(table.FieldByName(u"TOT"_s).AsFloat(), 3.5);
    table.Next();
    EXPECT_DOUBLE_EQ(table.FieldByName(u"ID0"_s).AsFloat(), 5);
    // A desk without entries on a date stays null and is not set to 0.
    EXPECT_TRUE(table.FieldByName(u"ID1"_s).IsNull());

    // Declaring again on a used table must replace the columns and drop the rows.
    DeclareCashPivot(table, desks);
    EXPECT_EQ(table.FieldCount(), columns);
    EXPECT_TRUE(table.IsEmpty());
}

// Month 3 closes the first quarter but opens the second pair of months, which tells the two
// groupings apart; November falls in the fourth quarter and the sixth pair. The document of 100
// splits into 80 net and 20 VAT, and with no purchases the VAT difference is the full 20.
TEST_F(CollectionReportsTest, MarchIsTheFirstQuarterAndTheSecondTwoMonthPeriod)
{
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 100);
    AddDocument(2, QDate(2024, 11, 5), u"10:00"_s, 10);
    ZeroOtherClasses();
    auto *form = OpenForPeriod(u"TPurchaseSales"_s, QDate(2024, 1, 1), QDate(2024, 12, 31));
    ASSERT_TRUE(form);
    TReportColumn *twoMonths = FindColumn(form->Columns, u"DI_NAME"_s);
    ASSERT_TRUE(twoMonths);
    twoMonths->VISIBLE = true;
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[0].value(u"TR_NAME"_s).toString(), u"Α Τρίμηνο");
    EXPECT_EQ(Rows[0].value(u"DI_NAME"_s).toString(), u"Β Δίμηνο");
    EXPECT_DOUBLE_EQ(Number(Rows[0], "NET_VALUES"), 80);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "VAT_SUMS"), 20);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "NET_VALUE"), 0);
    EXPECT_DOUBLE_EQ(Number(Rows[0], "VAT_DIF"), 20);
    EXPECT_EQ(Rows[1].value(u"TR_NAME"_s).toString(), u"Δ Τρίμηνο");
    EXPECT_EQ(Rows[1].value(u"DI_NAME"_s).toString(), u"ΣΤ Δίμηνο");
}

// The result is ready to stand inside an SQL IN list, with quotes around each code and not around
// the whole text.
TEST(ReportStoreCodes, AreQuotedOneByOne)
{
    EXPECT_EQ(QuoteList(u"A01,A02"_s), u"'A01','A02'");
}

} // namespace
