/*
 * Runs the report windows against a database and checks the in-memory tables behind some of them.
 * The window tests store their rows first, open a window by its object name, set criteria and run
 * it, then judge it by the rows, messages and dialogs the fixture has collected. The remaining
 * tests use no window or server: they feed small hand-made tables to the colour/size, period and
 * journal builders, where each sum can be worked out by hand. Messages pile up across runs, so a
 * test that runs a window twice clears them in between.
 */
#include "reportwindowsfixture.h"

#include <testsupport/fiscalyear.h>

#include <reports/windows/MemoryReports.h>

#include <core/data/memdata.h>
#include <core/settings/MainState.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every window of the menus opens and runs on the template database: its query is one the server takes.
class EveryReportWindowTest : public ReportWindowsTest, public ::testing::WithParamInterface<const char *>
{
};

// The parameter serves twice: it is the key that opens the window and the object name the window
// must carry. A new window is covered here only once its name is in the list below.
TEST_P(EveryReportWindowTest, OpensAndRunsWithoutAFailure)
{
    TReportFormBase *form = Open(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->objectName(), QString::fromLatin1(GetParam()));
    Run(*form);
    // A run may stay silent or say that no records were found, as the database need not hold rows
    // for a report. Any other text, such as a server error, fails and names the window.
    for (const QString &message : std::as_const(Messages))
        EXPECT_EQ(message, u"Δεν βρέθηκαν Εγγραφές...") << GetParam();
    // This compares pointers, not contents: after the run the window must report the very data set
    // its ReportSrc is bound to.
    EXPECT_EQ(form->ReportSource(), form->ReportSrc->DataSet());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, EveryReportWindowTest,
    ::testing::Values("TReportItem1Form", "TReportItem2Form", "TMultipleItemPrices", "TReportNewPriceForm",
                      "TReportNewItemForm", "TReportMetricPriceList", "TRepItCostForm", "TReportItemVAT",
                      "TReportStock1", "TReportStockRemain", "TColorSizeReportRemain", "TReportStockReorder",
                      "TReportStockInventory", "TReportStockBalance", "TReportStockDBalance", "TReportCustomer",
                      "TReportSupplier", "TReportCustRemain", "TReportSuppRemain", "TReportCustomerBalance",
                      "TReportSupplierBalance", "TReportCustPeriodBalance", "TReportSuppPeriodBalance",
                      "TCustPerRemRep", "TSupPerRemRep", "TReportCustomRemain", "TReportSupplierRemain",
                      "TReportAccountBalance", "TReportBillRemain", "TCustomerJurn", "TSuplierJurn",
                      "TReportcustomerJournal", "TReportsuplierJournal", "TReportItemJournal",
                      "TReportCustomerStatement", "TReportSupplierStatement", "TReportItemStatement",
                      "TReportSales1", "TReportSales2", "TReportSalesJournal", "TReportSalesOrder",
                      "TReportSalesSeller", "TSalesItem", "TReportSalewith", "TReportSalesCash", "TReportSalesDaily",
                      "TReportSalesHour2", "TReportSalesItemHour", "TRCasDetail"));

// One pair of entered codes with what it must produce, both as SQL text and as items found.
struct CodeRangeCase
{
    const char *from;
    const char *to;
    // These are exact pieces of the SQL. The list has to be complete, because its length is also
    // compared with how often the column occurs in the condition.
    QStringList conditions;
    // Keep these in ascending order, since the test sorts the codes it finds before comparing.
    QStringList codes;
};

class ItemCodeRangeTest : public ReportWindowsTest, public ::testing::WithParamInterface<CodeRangeCase>
{
};

TEST_P(ItemCodeRangeTest, TheCodeRangeGivesItsConditionsOnTheItemCode)
{
    // The three codes lie on both sides of the ranges tested: D1 sorts after C, so it must drop
    // out of the range A to C while A1 and B1 stay.
    AddItem(1, u"A1"_s, u"111"_s);
    AddItem(2, u"B1"_s, u"222"_s);
    AddItem(3, u"D1"_s, u"333"_s);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TReportItem1Form"_s));
    ASSERT_TRUE(form);
    SetParameter(*form, u"ITCODE1"_s, QString::fromLatin1(GetParam().from));
    SetParameter(*form, u"ITCODE2"_s, QString::fromLatin1(GetParam().to));
    form->BtnOKClick();
    for (const QString &condition : GetParam().conditions)
        EXPECT_TRUE(form->PrmCondition.contains(condition)) << form->PrmCondition.toStdString();
    // Counting the column catches a surplus condition that the loop above would miss, for instance
    // one made from the empty upper bound.
    EXPECT_EQ(form->PrmCondition.count(u"IT.IT_CODE"_s), GetParam().conditions.size());
    QStringList codes;
    for (const QVariantMap &row : Rows)
        codes.append(row.value(u"IT_CODE"_s).toString());
    codes.sort();
    EXPECT_EQ(codes, GetParam().codes);
}

// In the first case the asterisk turns into a LIKE with a percent sign and the empty second code
// adds nothing. In the second both bounds are inclusive text comparisons, so a code C1 would
// already lie above the bound C.
INSTANTIATE_TEST_SUITE_P(Codes, ItemCodeRangeTest,
                         ::testing::Values(CodeRangeCase{"A*", "", {u"IT.IT_CODE LIKE 'A%'"_s}, {u"A1"_s}},
                                           CodeRangeCase{"A", "C", {u"IT.IT_CODE>='A'"_s, u"IT.IT_CODE<='C'"_s},
                                                         {u"A1"_s, u"B1"_s}}));

TEST_F(ReportWindowsTest, NewPricesOfOneDayReachItsEnd)
{
    // The four prices stand around 1 March: one second before it, at its first instant, in its
    // evening and just after its end. Only the middle two belong to the day.
    AddItem(1, u"A1"_s, u"111"_s);
    Exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_UPDATETIME) VALUES "
         "(10, 1, '10', 1, '2024-02-29 23:59:59')"_s);
    Exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_UPDATETIME) VALUES "
         "(11, 1, '11', 1, '2024-03-01 00:00:00')"_s);
    Exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_UPDATETIME) VALUES "
         "(12, 1, '12', 1, '2024-03-01 18:30:00')"_s);
    Exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_UPDATETIME) VALUES "
         "(13, 1, '13', 1, '2024-03-02 00:00:01')"_s);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TReportNewPriceForm"_s));
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
    // Both dates are the same day. An upper bound taken as midnight of that date would lose the
    // price of 18:30, which is the case this test guards.
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 1));
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 2u);
    // The rows are read by position, so the report must also list the earlier price first.
    EXPECT_EQ(Rows[0].value(u"IT_BARCODE"_s).toString(), u"11");
    EXPECT_EQ(Rows[1].value(u"IT_BARCODE"_s).toString(), u"12");
    EXPECT_EQ(form->SubTitle, u"Χρονική Περίοδος: 01/03/2024 - 01/03/2024");
}

// A source of colour/size rows as the report's query gives them.
void AddSizeRow(TdxMemData &source, const QString &code, const QString &color, const QString &size, int scale,
                double in, double out)
{
    // The values go into the record that Append starts and are stored by Post. The matrix shows
    // the difference of the two quantities, so 5 in and 1 out count as 4.
    source.Append();
    source.FieldByName(u"IT_CODE"_s).SetValue(code);
    source.FieldByName(u"IT_DESC"_s).SetValue(u"Μπλούζα"_s);
    source.FieldByName(u"IP_COLOR"_s).SetValue(color);
    source.FieldByName(u"IP_SIZE"_s).SetValue(size);
    source.FieldByName(u"SZ_ID"_s).SetValue(scale);
    source.FieldByName(u"ITL_Q1"_s).SetValue(in);
    source.FieldByName(u"ITL_Q2"_s).SetValue(out);
    source.Post();
}

// Four source rows must become three matrix rows, one for each item and colour, with the sizes
// spread over numbered columns.
TEST(ColorSizeMatrix, SizesFindTheirColumnAndUnknownSizesTheFirstFreeOne)
{
    TdxMemData source;
    for (const char *name : {"IT_CODE", "IT_DESC", "IP_COLOR", "IP_SIZE"})
        source.AddField(QString::fromLatin1(name), ftString, 39);
    source.AddField(u"SZ_ID"_s, ftInteger);
    source.AddField(u"ITL_Q1"_s, ftFloat);
    source.AddField(u"ITL_Q2"_s, ftFloat);
    source.Open();
    AddSizeRow(source, u"T1"_s, u"RED"_s, u"M"_s, 1, 5, 1);
    AddSizeRow(source, u"T1"_s, u"RED"_s, u"XL"_s, 1, 3, 0);
    AddSizeRow(source, u"T1"_s, u"BLUE"_s, u"S"_s, 1, 2, 0);
    AddSizeRow(source, u"T2"_s, u"RED"_s, u"42"_s, 0, 7, 0);

    TdxMemData table;
    DeclareColorSizeTable(table);
    AddSizeColumns(table, 10);
    // The second call with the same number must leave the table as it is, so columns can be
    // requested again before each run. Ten sizes mean Q1 to Q10 and D1 to D10, hence no Q11.
    AddSizeColumns(table, 10);
    EXPECT_TRUE(table.FindField(u"Q10"_s));
    EXPECT_TRUE(table.FindField(u"D10"_s));
    EXPECT_FALSE(table.FindField(u"Q11"_s));
    // Each quantity column has a partner for the size name. The lookup key of D1 is what ties it
    // to Q1.
    EXPECT_EQ(table.FieldByName(u"D1"_s).LookupKeyFields(), u"Q1");
    table.Open();
    // The function turns SZ_ID into the ordered size names. For scale 1, S, M and L own columns 1
    // to 3, so XL, which is not among them, takes column 4. Scale 0 has no names, which leaves
    // column 1 free for size 42.
    FillColorSizeMatrix(table, 10, source, [](int scale) {
        return scale == 1 ? QStringList{u"S"_s, u"M"_s, u"L"_s} : QStringList{};
    });
    // RED of T1 comes in two source rows, M and XL, that share one matrix row; BLUE of T1 and RED
    // of T2 make the other two.
    ASSERT_EQ(table.RecordCount(), 3);
    table.First();
    EXPECT_EQ(table.FieldByName(u"IP_COLOR"_s).AsString(), u"RED");
    // M is the second name of the scale, so its 5 - 1 = 4 lands in Q2. The XL quantity of 3 lands
    // in Q4, and the remainder of the row is 4 + 3 = 7.
    EXPECT_DOUBLE_EQ(table.FieldByName(u"Q2"_s).AsFloat(), 4);
    EXPECT_DOUBLE_EQ(table.FieldByName(u"Q4"_s).AsFloat(), 3);
    EXPECT_EQ(table.FieldByName(u"D2"_s).AsString(), u"M");
    EXPECT_DOUBLE_EQ(table.FieldByName(u"IT_REMAIN"_s).AsFloat(), 7);
    table.Next();
    EXPECT_EQ(table.FieldByName(u"IP_COLOR"_s).AsString(), u"BLUE");
    EXPECT_DOUBLE_EQ(table.FieldByName(u"Q1"_s).AsFloat(), 2);
    table.Next();
    // An item without a size scale puts every size into the first column.
    EXPECT_EQ(table.FieldByName(u"IT_CODE"_s).AsString(), u"T2");
    EXPECT_DOUBLE_EQ(table.FieldByName(u"Q1"_s).AsFloat(), 7);
}

TEST_F(ReportWindowsTest, TheColorSizeWindowBuildsTheSizesOfItsSetting)
{
    // The statement works whether or not the setting already exists. It runs before the window
    // opens so that the window cannot pick up an older number of sizes.
    Exec(u"UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('SIZE_NUMBER', 10) MATCHING (PRM_NAME)"_s);
    auto *form = qobject_cast<T_PrintBaseForm *>(Open(u"TColorSizeReportRemain"_s));
    form->BtnOKClick();
    auto *table = form->findChild<TdxMemData *>(u"ReportMDS"_s);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->FindField(u"Q10"_s));
    EXPECT_FALSE(table->FindField(u"Q11"_s));
    // The matrix is built in ReportMDS, yet the window still names ReportFDS as its source after
    // the run.
    EXPECT_EQ(form->ReportSource(), form->ReportFDS);

    // "Όλα" unchecked with no branch chosen adds no branch condition and the run goes on.
    auto *all = form->findChild<QCheckBox *>(u"AllBranchBox"_s);
    ASSERT_TRUE(all);
    // A click is used because setChecked would not emit the clicked signal, and a handler bound to
    // it would not run.
    all->click();
    EXPECT_FALSE(all->isChecked());
    // Without this the notice of the first run would be counted with that of the second.
    Messages.clear();
    form->BtnOKClick();
    EXPECT_FALSE(form->PrmCondition.contains(u"BR.BR_ID"_s)) << form->PrmCondition.toStdString();
    EXPECT_EQ(Messages, QStringList{u"Δεν βρέθηκαν Εγγραφές..."_s});
}

// Grouped account totals as the period analysis reads them.
TdxMemData &PeriodSource(TdxMemData &source)
{
    // The fields have to be defined before the table opens. The caller's own table is filled in
    // and returned, so it must outlive the reference.
    source.AddField(u"ACC_CODE"_s, ftString, 15);
    source.AddField(u"ACC_NAME"_s, ftString, 39);
    for (const char *name : {"ATL_TYPE", "FP_TYPE", "FP_NO"})
        source.AddField(QString::fromLatin1(name), ftInteger);
    source.AddField(u"V1"_s, ftFloat);
    source.AddField(u"V2"_s, ftFloat);
    source.Open();
    return source;
}

void AddTotal(TdxMemData &source, int type, int periodType, int period, double v1, double v2)
{
    // Every row carries the same account, so however many are added, the analysis must fold them
    // into one row.
    source.Append();
    source.FieldByName(u"ACC_CODE"_s).SetValue(u"C1"_s);
    source.FieldByName(u"ACC_NAME"_s).SetValue(u"Πελάτης"_s);
    source.FieldByName(u"ATL_TYPE"_s).SetValue(type);
    source.FieldByName(u"FP_TYPE"_s).SetValue(periodType);
    source.FieldByName(u"FP_NO"_s).SetValue(period);
    source.FieldByName(u"V1"_s).SetValue(v1);
    source.FieldByName(u"V2"_s).SetValue(v2);
    source.Post();
}

double Column(TdxMemData &table, const char *name)
{
    // This moves the table to its first row, so it suits tables with a single row and loses any
    // position the caller had.
    table.First();
    return table.FieldByName(QString::fromLatin1(name)).AsFloat();
}

TEST(PeriodAnalysis, OpeningRowsNetOutAndMovementsFallBeforeWithinOrUpToThePeriod)
{
    TdxMemData source;
    PeriodSource(source);
    // The two opening rows give 100 debit against 150 credit, which nets to 50 credit and leaves
    // the debit side at 0. The movement of 20 is in period 1. The row with 500 has another period
    // type and must not show up in any figure.
    AddTotal(source, 0, 1, 1, 60, 150);
    AddTotal(source, 0, 1, 1, 40, 0);
    AddTotal(source, 1, 1, 1, 20, 0);
    AddTotal(source, 1, 2, 1, 500, 0);
    // The same rows are read with period 2 and then period 1 chosen. Each pass gets a fresh table,
    // as rows add up in it and a shared one would hold both passes.
    for (int k : {2, 1}) {
        TdxMemData table;
        DeclarePeriodAnalysisTable(table, false);
        table.Open();
        for (source.First(); !source.Eof(); source.Next())
            AddPeriodAnalysisRow(table, source, 1, k);
        ASSERT_EQ(table.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(Column(table, "PRDEBREM"), 0);
        EXPECT_DOUBLE_EQ(Column(table, "PRCREDREM"), 50);
        if (k == 2) {
            // With period 2 chosen, the 20 of period 1 falls before it, and the balance up to
            // there is 20 - 50 = -30.
            EXPECT_DOUBLE_EQ(Column(table, "DEBBPER"), 20);
            EXPECT_DOUBLE_EQ(Column(table, "REMBPER"), -30);
            EXPECT_DOUBLE_EQ(Column(table, "DEBPER"), 0);
        } else {
            EXPECT_DOUBLE_EQ(Column(table, "DEBBPER"), 0);
            // With period 1 chosen, the same 20 falls within it. The balance after the period is
            // again -30, as no other movement counts.
            EXPECT_DOUBLE_EQ(Column(table, "DEBPER"), 20);
            EXPECT_DOUBLE_EQ(Column(table, "RESPER"), 20);
            EXPECT_DOUBLE_EQ(Column(table, "REMAPER"), -30);
        }
    }
}

TJournalRow Document(const QDate &date, double value, double paid)
{
    // The amounts are stored as given. Which of them ends up as debit or credit is settled later
    // by the supplier flag of the journal.
    TJournalRow row;
    row.rc_date = date;
    row.ds_code = u"ΤΙΜ"_s;
    row.ds_desc = u"Τιμολόγιο"_s;
    row.rc_value = value;
    row.pt_value = paid;
    return row;
}

// The journal of a list of opening and document rows.
void Journal(TdxMemData &table, std::vector<TJournalRow> opening, std::vector<TJournalRow> documents,
             const QDate &date1, bool supplier)
{
    // Each list has its own position, so the builder can use up the opening rows and the documents
    // independently.
    size_t o = 0;
    size_t d = 0;
    // Each reader copies the next row and returns true, or returns false at the end of its list
    // and leaves the row untouched. The lambdas refer to local variables, so they are valid only
    // during this call.
    BuildJournal(
        table, [&](TJournalRow &row) { return o < opening.size() ? (row = opening[o++], true) : false; },
        [&](TJournalRow &row) { return d < documents.size() ? (row = documents[d++], true) : false; }, date1,
        supplier);
}

QStringList Captions(TdxMemData &table)
{
    QStringList captions;
    // The walk leaves the table at its end, so callers must move to a row before they read fields.
    for (table.First(); !table.Eof(); table.Next())
        captions.append(table.FieldByName(u"ds_desc"_s).AsString());
    return captions;
}

// The first day has two documents and closes with 10 + 5 = 15. The last day's single document is
// followed directly by the final totals of 22 and 3, with no day total between.
TEST(AccountJournal, DaysEndWithTheirTotalsAndTheJournalWithTheTotals)
{
    TdxMemData table;
    DeclareJournalTable(table);
    // The null date means the journal has no start, so nothing is carried forward.
    Journal(table, {}, {Document(QDate(2024, 3, 1), 10, 0), Document(QDate(2024, 3, 1), 5, 0),
                        Document(QDate(2024, 3, 2), 7, 3)},
            QDate(), false);
    EXPECT_EQ(Captions(table),
              (QStringList{u"Τιμολόγιο"_s, u"Τιμολόγιο"_s, u"Σύνολα ημέρας"_s, u"Τιμολόγιο"_s, u"Σύνολα"_s}));
    table.RecNo();
    table.First();
    // Two steps from the first row lead to the day total, which carries the date of its day.
    table.MoveBy(2);
    EXPECT_DOUBLE_EQ(table.FieldByName(u"rc_value"_s).AsFloat(), 15);
    EXPECT_EQ(table.FieldByName(u"rc_date"_s).AsDate(), QDate(2024, 3, 1));
    table.Last();
    EXPECT_DOUBLE_EQ(table.FieldByName(u"rc_value"_s).AsFloat(), 22);
    EXPECT_DOUBLE_EQ(table.FieldByName(u"pt_value"_s).AsFloat(), 3);
}

TEST(AccountJournal, RowsBeforeThePeriodFoldIntoOneCarriedForwardRow)
{
    TdxMemData table;
    DeclareJournalTable(table);
    // The opening row has a caption of its own that must not appear in the journal, because the
    // row is absorbed into the carried forward one.
    TJournalRow opening = Document(QDate(2024, 1, 1), 100, 0);
    opening.ds_desc = u"ΑΠΟΓΡΑΦΗ"_s;
    Journal(table, {opening},
            {Document(QDate(2024, 2, 10), 10, 0), Document(QDate(2024, 2, 20), 0, 30), Document(QDate(2024, 3, 2), 7, 0)},
            QDate(2024, 3, 1), false);
    EXPECT_EQ(Captions(table), (QStringList{u"Εκ μεταφοράς"_s, u"Τιμολόγιο"_s, u"Σύνολα"_s}));
    table.First();
    // The carried forward row takes the date of the period's start. It holds 100 + 10 = 110 on one
    // side and 30 on the other, from the opening row and the two February documents.
    EXPECT_EQ(table.FieldByName(u"rc_date"_s).AsDate(), QDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(table.FieldByName(u"rc_value"_s).AsFloat(), 110);
    EXPECT_DOUBLE_EQ(table.FieldByName(u"pt_value"_s).AsFloat(), 30);
}

// For a supplier the two amounts change sides: the invoice of 100 given as rc_value appears in
// pt_value, and the payment of 40 appears in rc_value. The totals follow the swapped columns.
TEST(AccountJournal, ASupplierInvoiceIsCreditAndAPaymentDebit)
{
    TdxMemData table;
    DeclareJournalTable(table);
    Journal(table, {}, {Document(QDate(2024, 3, 1), 100, 0), Document(QDate(2024, 3, 1), 0, 40)}, QDate(), true);
    table.First();
    EXPECT_DOUBLE_EQ(table.FieldByName(u"pt_value"_s).AsFloat(), 100);
    EXPECT_EQ(table.FieldByName(u"pt_value"_s).DisplayLabel(), u"Πίστωση");
    EXPECT_DOUBLE_EQ(table.FieldByName(u"rc_value"_s).AsFloat(), 0);
    table.Next();
    EXPECT_DOUBLE_EQ(table.FieldByName(u"rc_value"_s).AsFloat(), 40);
    table.Last();
    EXPECT_EQ(table.FieldByName(u"ds_desc"_s).AsString(), u"Σύνολα");
    EXPECT_DOUBLE_EQ(table.FieldByName(u"rc_value"_s).AsFloat(), 40);
    EXPECT_DOUBLE_EQ(table.FieldByName(u"pt_value"_s).AsFloat(), 100);
}

TEST_F(ReportWindowsTest, TheMemoryJournalsOfferNoCriteriaAndListTheirDocuments)
{
    // The doubled quote is the SQL spelling of one quote, so the stored name holds a single one.
    Exec(u"INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) "
         "VALUES (900, 'C900', 'Πελάτης Ο''Νηλ', 2, 0)"_s);
    AddDocument(1, QDate(2024, 3, 1), u"10:00"_s, 10, 0, 1, 900);
    AddDocument(2, QDate(2024, 3, 1), u"11:00"_s, 5, 0, 1, 900);
    AddDocument(3, QDate(2024, 3, 2), u"10:00"_s, 7, 0, 1, 900);
    for (const QString &name : {u"TCustomerJurn"_s, u"TSuplierJurn"_s}) {
        auto *form = qobject_cast<T_PrintBaseForm *>(Open(name));
        ASSERT_TRUE(form);
        EXPECT_FALSE(form->FilterButton->isVisible()) << name.toStdString();
    }
    auto *form = qobject_cast<T_PrintBaseForm *>(Open(u"TCustomerJurn"_s));
    // A name with a quote stays one quoted text.
    SetParameter(*form, u"NAME"_s, u"Πελάτης Ο'Ν*"_s);
    form->BtnOKClick();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    QStringList captions;
    for (const QVariantMap &row : Rows)
        captions.append(row.value(u"DS_DESC"_s).toString());
    // Two documents, their day total, the document of the next day and the final totals make five
    // rows.
    EXPECT_EQ(captions.size(), 5) << captions.join(u'|').toStdString();
    // Reading with value gives an empty text when the row is absent, so a short list fails the
    // comparison without stopping the program.
    EXPECT_EQ(captions.value(2), u"Σύνολα ημέρας");
    EXPECT_EQ(captions.value(4), u"Σύνολα");
    EXPECT_EQ(form->ReportSource(), form->ReportFDS);
}

TEST_F(ReportWindowsTest, AFailedStatementIsToldAndTheNextRunStillBuildsTheBalances)
{
    Exec(u"INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) "
         "VALUES (900, 'C900', 'Πελάτης', 2, 0)"_s);
    auto *form = qobject_cast<T_PrintBaseForm *>(Open(u"TReportCustomRemain"_s));
    // The condition names a column that does not exist, which makes the server refuse a statement
    // while the balances are being built.
    form->FilterCondition = u"NOSUCHCOLUMN = 1"_s;
    // This window tells the message and also lets the exception out, so both are checked. No
    // dialog may open, and the source must be ReportFDS even after the failure.
    EXPECT_ANY_THROW(form->BtnOKClick());
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'|').toStdString();
    EXPECT_TRUE(Messages.constFirst().contains(u"NOSUCHCOLUMN"_s, Qt::CaseInsensitive))
        << Messages.constFirst().toStdString();
    EXPECT_EQ(Dialogs, 0);
    EXPECT_EQ(form->ReportSource(), form->ReportFDS);
    Messages.clear();
    form->FilterCondition.clear();
    // The second run shows that the failed one left nothing behind that blocks it. Catching here
    // adds the collected messages to the failure, which a bare exception would not show.
    try {
        form->BtnOKClick();
    } catch (...) {
        ADD_FAILURE() << Messages.join(u'|').toStdString();
    }
    // The account has no documents, so a run that works ends with the notice of no records.
    EXPECT_EQ(Messages, QStringList{u"Δεν βρέθηκαν Εγγραφές..."_s});
}

TEST_F(ReportWindowsTest, ARejectedQueryIsToldWithTheServersWordsOrTheConfigurableMessage)
{
    auto *simple = qobject_cast<T_PrintBaseForm *>(Open(u"TReportStockDBalance"_s));
    simple->FilterCondition = u"NOSUCHCOLUMN = 1"_s;
    // Unlike the balances above, a refused report query is only told: an exception from this call
    // would fail the test.
    simple->BtnOKClick();
    ASSERT_EQ(Messages.size(), 1);
    // The server's wording and letter case may vary, so only the column name is looked for.
    EXPECT_TRUE(Messages.constFirst().contains(u"NOSUCHCOLUMN"_s, Qt::CaseInsensitive))
        << Messages.constFirst().toStdString();
    Messages.clear();
    auto *configurable = qobject_cast<T_PrintForm *>(Open(u"TReportCustomer"_s));
    configurable->FilterCondition = u"NOSUCHCOLUMN = 1"_s;
    configurable->BtnOKClick();
    // A T_PrintForm window replaces the server's text with its own fixed message, so here the
    // whole message is compared.
    EXPECT_EQ(Messages, QStringList{u"Η εκτύπωση δεν μπορεί να πραγματοποιηθεί"_s});
    EXPECT_EQ(Dialogs, 0);
}

} // namespace

namespace {

// The fiscal year of the working date with its twelve accounting periods (FP_ID 1..12).
void AddWorkingYear(const std::function<void(const QString &)> &exec)
{
    // The year follows the working date, so tests that depend on the current periods do not age.
    AddFiscalYear(exec, 7, GetWorkingDate().date().year());
}

} // namespace

TEST_F(ReportWindowsTest, ThePeriodAnalysisWindowReadsTheTotalsOfItsYear)
{
    // The year must exist before the window opens, since the window lists its periods and the
    // totals below refer to them by FP_ID.
    AddWorkingYear([this](const QString &sql) { Exec(sql); });
    Exec(u"INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) VALUES (900, 'C900', 'Πελάτης', 2, 0)"_s);
    Exec(u"INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) VALUES (900, 0, 1, 100, 150)"_s);
    Exec(u"INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) VALUES (900, 1, 1, 20, 0)"_s);
    Exec(u"INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) VALUES (900, 1, 2, 7, 2)"_s);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TCustPerRemRep"_s));
    ASSERT_TRUE(form);
    auto *periods = form->findChild<QComboBox *>(u"FPType1cb"_s);
    ASSERT_TRUE(periods);
    ASSERT_EQ(periods->count(), 12);
    // The last period is preselected. Index 1 below is therefore the second period, counted from
    // zero.
    EXPECT_EQ(periods->currentIndex(), 11);
    periods->setCurrentIndex(1);
    form->BtnOKClick();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    ASSERT_EQ(Rows.size(), 1u);
    const QVariantMap &row = Rows.front();
    // The opening totals 100 and 150 net to 50 credit. Period 1 adds 20 before the chosen period,
    // giving -30; period 2 adds 7 - 2 = 5, which leaves -25.
    EXPECT_DOUBLE_EQ(row.value(u"PRCREDREM"_s).toDouble(), 50);
    EXPECT_DOUBLE_EQ(row.value(u"DEBBPER"_s).toDouble(), 20);
    EXPECT_DOUBLE_EQ(row.value(u"REMBPER"_s).toDouble(), -30);
    EXPECT_DOUBLE_EQ(row.value(u"RESPER"_s).toDouble(), 5);
    EXPECT_DOUBLE_EQ(row.value(u"REMAPER"_s).toDouble(), -25);
    EXPECT_EQ(form->ReportSource(), form->ReportFDS);
}

TEST_F(ReportWindowsTest, AWarehouseChoosesTheWarehouseViewAndNamesItsColumns)
{
    AddItem(1, u"A1"_s, u"111"_s);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TReportStockRemain"_s));
    ASSERT_TRUE(form);
    auto *warehouses = form->findChild<QComboBox *>(u"WhouseCBox"_s);
    auto *perBarcode = form->findChild<QCheckBox *>(u"cboxRemPerBC"_s);
    ASSERT_TRUE(warehouses && perBarcode);
    EXPECT_EQ(warehouses->itemText(0), u"-");
    EXPECT_EQ(form->ReportSource()->objectName(), u"ReportFDS");
    const int central = warehouses->findText(u"Κεντρική Αποθήκη"_s);
    // findText gives -1 for an absent name and entry 0 stands for no warehouse, so only a greater
    // index is a real choice.
    ASSERT_GT(central, 0);
    warehouses->setCurrentIndex(central);
    // The source changes with the selection itself, before any run. A warehouse and the balance
    // per barcode exclude each other, so choosing one disables the other.
    EXPECT_EQ(form->ReportSource()->objectName(), u"ReportWHFDS");
    EXPECT_FALSE(perBarcode->isEnabled());
    EXPECT_EQ(FindColumn(form->Columns, u"IT_REMAIN1"_s)->DISPLAYLABEL, u"Υπ. Κεντρική Αποθήκη");
    form->BtnOKClick();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    // The item has no documents and must still be listed.
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows.front().value(u"IT_CODE"_s).toString(), u"A1");

    // Returning to the dash restores the plain source. Only then is the barcode box available
    // again for the opposite check.
    warehouses->setCurrentIndex(0);
    EXPECT_EQ(form->ReportSource()->objectName(), u"ReportFDS");
    perBarcode->click();
    EXPECT_EQ(form->ReportSource()->objectName(), u"ReportBcFDS");
    EXPECT_FALSE(warehouses->isEnabled());
}

TEST_F(ReportWindowsTest, TheBalanceAsOfADateIsTheRunningBalanceAfterTheLatestMovement)
{
    // The account number replaces each %1 in the text, giving codes C900 and C901. Account 901
    // gets no documents and so must be missing from the balances.
    for (int account : {900, 901})
        Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) "
                            "VALUES (%1, 'C%1', 'Πελάτης %1', 2, 0)")
                 .arg(account));
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 30, 42, 1, 900);
    AddDocument(2, QDate(2024, 3, 10), u"10:00"_s, 20, 42, 1, 900);
    AddDocument(3, QDate(2024, 4, 2), u"10:00"_s, 70, 42, 1, 900);
    auto *form = qobject_cast<T_PrintBaseForm *>(Open(u"TReportCustomRemain"_s));
    SetParameter(*form, u"FDATE"_s, QDate(2024, 1, 1));
    SetParameter(*form, u"LDATE"_s, QDate(2024, 3, 31));
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 1u) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Rows.front().value(u"ACC_CODE"_s).toString(), u"C900");
    // Up to 31 March the documents give 30 + 20 = 50. The 70 of April lies after the chosen date,
    // so the latest movement is that of 10 March.
    EXPECT_DOUBLE_EQ(Rows.front().value(u"ACC_PREMAIN"_s).toDouble(), 50);
    EXPECT_EQ(Rows.front().value(u"LASTDATE"_s).toDate(), QDate(2024, 3, 10));
    EXPECT_EQ(form->ReportSource(), form->ReportFDS);

    auto *statement = qobject_cast<T_PrintBaseForm *>(Open(u"TReportCustomerStatement"_s));
    SetParameter(*statement, u"FDATE"_s, QDate(2024, 1, 1));
    SetParameter(*statement, u"LDATE"_s, QDate(2024, 12, 31));
    SetParameter(*statement, u"CODE1"_s, u"C900"_s);
    SetParameter(*statement, u"CODE2"_s, u"C901"_s);
    statement->BtnOKClick();
    // Rows holds only the latest run, so the row of the balances report is not counted. With the
    // whole year chosen the last running balance is 50 + 70 = 120.
    ASSERT_EQ(Rows.size(), 3u) << Messages.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(Rows.back().value(u"ACC_PREMAIN"_s).toDouble(), 120);
    EXPECT_EQ(statement->SubTitle, u"Χρονική περίοδος 01/01/2024 - 31/12/2024");
}

TEST_F(ReportWindowsTest, TheItemCardListsItsLinesInTheOrderOfItsRunningBalance)
{
    AddWorkingYear([this](const QString &sql) { Exec(sql); });
    AddItem(1, u"A1"_s, u"111"_s);
    // Using the working date keeps the movements inside the fiscal year just added.
    const QDate day = GetWorkingDate().date();
    // One day's purchases (kind 23) and sales (kind 43), stored in this order.
    const struct
    {
        int Kind;
        double Quantity;
    } moves[] = {{23, 10}, {43, 3}, {23, 5}, {43, 4}, {43, 1}, {23, 2}};
    int id = 0;
    for (const auto &move : moves) {
        ++id;
        // All documents share one date and one time, so neither can put them in order. The rising
        // number, used for both the document and its line, is what tells them apart.
        AddDocument(id, day, u"10:00"_s, move.Quantity, move.Kind, 1, 501);
        AddLine(id, id, 1, move.Kind, move.Quantity, move.Quantity);
    }
    auto *form = Open(u"TReportItemStatement"_s);
    ASSERT_TRUE(form);
    Run(*form);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    std::vector<double> balances;
    for (const QVariantMap &row : Rows)
        balances.push_back(row.value(u"IS_PREMAIN"_s).toDouble());
    // Purchases add and sales subtract: 10, 10 - 3 = 7, 7 + 5 = 12, 12 - 4 = 8, 8 - 1 = 7, 7 + 2 =
    // 9. Grouping the lines by kind would break this sequence. Small whole numbers are exact as
    // doubles, so plain equality is enough.
    EXPECT_EQ(balances, (std::vector<double>{10, 7, 12, 8, 7, 9}));
}

