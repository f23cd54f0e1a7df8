/*
 * Shows optional columns in several report windows and checks the values they bring. One
 * parameterized test runs over a table of cases: for each, the fixture builds the same set of
 * documents, the test opens the window for the whole working year, switches the columns on,
 * presses OK, picks a row by a key column and compares its cells. The cases share this data, so an
 * amount changed in SetUp can alter the expected values of several windows at once. Columns are
 * made visible before OK because the joins of a report may depend on them.
 */
#include "reportwindowsfixture.h"

#include <reports/forms/ReportColumns.h>

#include <core/settings/MainState.h>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// An optional column set of a window: the columns shown besides the default
// ones, the row picked by the value of a key column, and what that row holds.
struct OptionalColumnCase
{
    const char *Window;
    // Each name must exist among the window's columns; an unknown one stops the case with the name
    // in the failure text.
    std::vector<const char *> Show;
    const char *Key;
    // Compared with the trimmed text of the key column. When several rows match, the last one is
    // used, so the value should identify a single row or rows that agree in the expected cells.
    QString KeyValue;
    // The type of the value selects the comparison: a double is compared with a small tolerance,
    // anything else as trimmed text. Amounts are therefore written as 50.0 and not as 50.
    std::vector<std::pair<const char *, QVariant>> Expected;
};

// Found by GoogleTest through argument-dependent lookup; it makes a failing case readable as
// window, key and value where the default would be a dump of bytes.
void PrintTo(const OptionalColumnCase &item, std::ostream *os)
{
    *os << item.Window << " by " << item.Key << '=' << item.KeyValue.toStdString();
}

// In March of the working year: a purchase of 100 (classes 1 and 2, with a
// deliverer, the operator, both warehouses and two payment rows), a sale of 62
// (classes 1 and 3, paid in two ways, with a seller, a loyalty card and a gift) and an expense
// of 24.80; a second purchase on the 8th buys the item at 1.20, and an order
// to the supplier on the 9th waits for 3 of it. A purchase of the year before
// is outside every period.
class OptionalColumnsTest : public ReportWindowsTest, public ::testing::WithParamInterface<OptionalColumnCase>
{
protected:
    void SetUp() override
    {
        ReportWindowsTest::SetUp();
        // The year comes from the program's working date and not from a constant, so all dates
        // below, and the fiscal year, move along with it.
        m_year = GetWorkingDate().date().year();
        Exec(u"INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
             "VALUES (7, '%1', 'Χρήση %1', '%1-01-01', '%1-12-31')"_s.arg(m_year));
        for (int month = 1; month <= 12; ++month) {
            // The last day of a month is the first day plus one month minus one day, which handles
            // months of any length: 1 February becomes 1 March and then 28 or 29 February.
            const QDate first(m_year, month, 1);
            Exec(u"INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                 "VALUES (%1, 7, 1, %1, 'Μήνας %1', '%2', '%3')"_s.arg(month)
                     .arg(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate)));
        }
        // Account 601 is the party of every document below, while 602 appears as the deliverer.
        // Their codes differ, so a column that joined the wrong account would show P1 in place of
        // D2.
        Exec(u"INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, REC_VERSION) "
             "VALUES (601, 'P1', 'Προμηθευτής Α', 1, '099999999', 0)"_s);
        Exec(u"INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) "
             "VALUES (602, 'D2', 'Διανομέας Β', 1, 0)"_s);
        Exec(u"INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_COMMITION, REC_VERSION) "
             "VALUES (1, 'S1', 'Νίκος', 5, 0)"_s);
        Exec(
            u"INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (12, 2, 'Κάρτα', 1, 42)"_s);
        Exec(u"INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) "
             "VALUES (901, 1, 'K1', 'Καφέδες', 0)"_s);
        AddCashDesk(1);
        Exec(u"UPDATE CASH SET CA_FISCNO = 'ΦΜ123' WHERE CA_POS = 1"_s);
        AddItem(1, u"A1"_s, u"111"_s);
        Exec(u"UPDATE ITEM SET IT_STOCKPOS = 'Α-12', IF1_ID = 901 WHERE IT_ID = 1"_s);
        Exec(u"UPDATE ITEMPRICE SET IT_DESC2 = 'Καφές φίλτρου' WHERE IP_ID = 1"_s);

        const QDate day(m_year, 3, 5);
        // Documents 1 and 4 are purchases, 2 is the sale, 3 the expense, 5 the order and 6 the
        // purchase of the year before. The reports show them under the numbers A1 to A6.
        AddDocument(1, day, u"10:00"_s, 100, 23, 1, 601);
        AddDocument(2, day, u"11:00"_s, 62, 0, 1, 601);
        AddDocument(3, day, u"12:00"_s, 24.8, 71, 1, 601);
        AddDocument(4, QDate(m_year, 3, 8), u"10:00"_s, 6, 23, 1, 601);
        AddDocument(5, QDate(m_year, 3, 9), u"10:00"_s, 0, 21, 1, 601);
        AddDocument(6, QDate(m_year - 1, 12, 31), u"10:00"_s, 1000, 23, 1, 601);
        QStringList zero;
        for (int n = 1; n <= 8; ++n)
            zero << u"RC_TOTNV%1 = 0, RC_TOTFV%1 = 0"_s.arg(n);
        // Sets all eight net and VAT classes to zero on every document. It has no WHERE, so it
        // must come before the updates below, which fill in the classes each document really uses.
        Exec(u"UPDATE RECEIPT SET RC_OPERATOR = 1, WH_ID = 1, "_s + zero.join(u", "_s));
        // The classes add up to the document's total: 50 + 12 + 30 + 8 = 100, of which 80 is net
        // and 20 is VAT.
        Exec(u"UPDATE RECEIPT SET ACC2_ID = 602, WH_ID2 = 1, RC_TOTNV1 = 50, RC_TOTFV1 = 12, RC_TOTNV2 = 30, "
             "RC_TOTFV2 = 8 WHERE RC_ID = 1"_s);
        // Shares the deliverer D2 with document 1 on purpose: if the period let this document in,
        // the net value of D2 would be 880 and not 80.
        Exec(u"UPDATE RECEIPT SET ACC2_ID = 602, RC_TOTNV1 = 800, RC_TOTFV1 = 200 WHERE RC_ID = 6"_s);
        // Again the classes match the total, 40 + 10 + 10 + 2 = 62, with 50 net and 12 VAT.
        Exec(u"UPDATE RECEIPT SET SL_ID = 1, RC_CARDNO = 'C1', RC_TOTNV1 = 40, RC_TOTFV1 = 10, RC_TOTNV3 = 10, "
             "RC_TOTFV3 = 2 WHERE RC_ID = 2"_s);
        Exec(u"UPDATE RECEIPT SET RC_TOTNV1 = 20, RC_TOTFV1 = 4.8 WHERE RC_ID = 3"_s);
        Exec(u"UPDATE RECEIPT SET RC_TOTNV1 = 5, RC_TOTFV1 = 1 WHERE RC_ID = 4"_s);
        // Two payments for document 1 (60 + 40 = 100) and two for document 2 (40 + 22 = 62). A
        // report that joined them without need would list or add up each of these documents twice.
        for (const auto &[id, document, mode, kind, value] :
            std::vector<std::tuple<int, int, int, int, int>> {
                { 1, 1, 1, 41, 60 }, { 2, 1, 12, 42, 40 }, { 3, 2, 1, 41, 40 }, { 4, 2, 12, 42, 22 } })
            Exec(u"INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PM_ID, PK_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID, "
                 "REC_VERSION) VALUES (%1, %2, 1, %3, %4, %5, '%6', '10:00', 601, 0)"_s.arg(id)
                     .arg(document)
                     .arg(mode)
                     .arg(kind)
                     .arg(value)
                     .arg(day.toString(Qt::ISODate)));

        AddLine(1, 1, 1, 23, 10, 10);
        Exec(u"UPDATE ITEMSALE SET IS_PRICE = 1, IS_COMMENT = 'Παρτίδα 7' WHERE IS_ID = 1"_s);
        // Five pieces for 6.00 give the buying price of 1.20. This purchase is later than the one
        // at 1.00, so it decides the item's last buying price.
        AddLine(2, 4, 1, 23, 5, 6);
        AddLine(3, 2, 1, 0, 2, 62);
        AddLine(4, 5, 1, 21, 3, 0);
        Exec(u"UPDATE ITEMSALE SET SL_ID = 1, VAT_CODE = '1', VAT_DATA = 24, IS_COMMENT = 'Δώρο' WHERE IS_ID = 3"_s);

        Exec(u"INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, REC_VERSION) VALUES ('C1', 'Πελάτης', '2024-01-01', 1)"_s);
        Exec(u"INSERT INTO PRESENT (PR_ID, PR_CODE, PR_DESC, PR_TYPE, PR_MODE, PR_COMMENT) "
             "VALUES (1, 'K', 'Κούπα', 0, 0, 'Κούπα καφέ με το λογότυπο')"_s);
        // Ties the gift to document 2, the one that carries card C1, so the journal can show the
        // gift's comment on the card's row.
        Exec(u"INSERT INTO RECEIPTPRESENT (RC_ID, RC_POS, PR_ID, RP_DESC) VALUES (2, 1, 1, 'Κούπα')"_s);
    }

    int m_year = 0;
};

TEST_P(OptionalColumnsTest, ShowTheirValuesOnTheChosenRow)
{
    const OptionalColumnCase &item = GetParam();
    auto *form = qobject_cast<T_PrintForm *>(Open(QLatin1String(item.Window)));
    ASSERT_TRUE(form);
    // The period is the whole working year, which takes in documents 1 to 5 and leaves out
    // document 6 of 31 December before it.
    SetParameter(*form, u"DATE1"_s, QDate(m_year, 1, 1));
    SetParameter(*form, u"DATE2"_s, QDate(m_year, 12, 31));
    for (const char *name : item.Show) {
        TReportColumn *column = FindColumn(form->Columns, QLatin1String(name));
        ASSERT_TRUE(column) << name;
        column->VISIBLE = true;
    }
    form->BtnOKClick();
    // Points into Rows, so Rows must not change until the last comparison is done.
    const QVariantMap *found = nullptr;
    for (const QVariantMap &row : Rows)
        if (row.value(QLatin1String(item.Key)).toString().trimmed() == item.KeyValue)
            found = &row;
    ASSERT_TRUE(found) << Rows.size() << " rows; " << Messages.join(u'|').toStdString();
    // The purchase of the year before stays out of the period.
    for (const QVariantMap &row : Rows)
        EXPECT_NE(row.value(u"RC_NO"_s).toString().trimmed(), u"A6");
    // Reads the cells by column name from the delivered row; default columns can be checked along
    // with the ones switched on above.
    for (const auto &[name, expected] : item.Expected) {
        const QVariant value = found->value(QLatin1String(name));
        if (expected.typeId() == QMetaType::Double)
            EXPECT_NEAR(value.toDouble(), expected.toDouble(), 1e-6) << name;
        else
            EXPECT_EQ(value.toString().trimmed(), expected.toString()) << name;
    }
}

// Amounts follow from SetUp. For the quarter holding March, NET_V1 is 50 from document 1 plus 5
// from document 4, hence 55, while the sale gives NET_V1S 40 and the expense NET_V1X 20. A window
// appears more than once where its joins differ: TReportPurchase1 without a pay-mode column gives
// one row of 100 for A1, and with PM_DESC a row for each payment, each still carrying the full
// 100.
INSTANTIATE_TEST_SUITE_P(
    ReportWindows, OptionalColumnsTest,
    ::testing::Values(
        // The payment rows are not joined without a pay-mode column: the total stays 100.
        OptionalColumnCase{"TReportPurchase1",
                           {"NET_V1", "NET_V2", "VAT_V2", "ACC_CODE1", "ACC_NAME1", "USER_CODE", "FP_NAME"},
                           "RC_NO",
                           u"A1"_s,
                           {{"NET_V1", 50.0}, {"NET_V2", 30.0}, {"VAT_V2", 8.0}, {"NET_V8", 0.0},
                            {"TOT_VALUE", 100.0}, {"ACC_CODE1", u"D2"_s}, {"ACC_NAME1", u"Διανομέας Β"_s},
                            {"USER_CODE", u"1"_s}, {"FP_NAME", u"Μήνας 3"_s}}},
        // With one: a row per payment row.
        OptionalColumnCase{"TReportPurchase1", {"PM_DESC", "PM_CODE"}, "PM_DESC", u"Κάρτα"_s,
                           {{"RC_NO", u"A1"_s}, {"PM_CODE", u"2"_s}, {"TOT_VALUE", 100.0}}},
        // The sales list likewise counts the sale paid in two ways once.
        OptionalColumnCase{"TReportSales1", {"NET_V3", "VAT_V3"}, "RC_NO", u"A2"_s,
                           {{"TOT_VALUE", 62.0}, {"NET_VALUE", 50.0}, {"NET_V3", 10.0}, {"VAT_V3", 2.0}}},
        OptionalColumnCase{"TReportSales1", {"PM_DESC"}, "PM_DESC", u"Κάρτα"_s, {{"TOT_VALUE", 62.0}}},
        // Purchases (both purchase documents), sales and expenses per class.
        OptionalColumnCase{"TPurchaseSales",
                           {"NET_V1", "VAT_V2", "NET_V1S", "VAT_V3S", "NET_V1X", "VAT_V1X"},
                           "TR_NAME",
                           u"Α Τρίμηνο"_s,
                           {{"NET_V1", 55.0}, {"VAT_V2", 8.0}, {"NET_V1S", 40.0}, {"VAT_V3S", 2.0},
                            {"NET_V1X", 20.0}, {"VAT_V1X", 4.8}, {"NET_V2X", 0.0}}},
        OptionalColumnCase{"TPurchaseSales", {"ACC_CODE1", "ACC_NAME1", "USER_NAME"}, "ACC_CODE1", u"D2"_s,
                           {{"ACC_NAME1", u"Διανομέας Β"_s}, {"USER_NAME", u"Διαχειριστής"_s},
                            {"NET_VALUE", 80.0}, {"VAT_SUMP", 20.0}, {"NET_VALUES", 0.0}}},
        // The last buying price of the working year is that of the 8th, 6.00 / 5.
        OptionalColumnCase{"TPurchaseItem",
                           {"IS_COMMENT", "IT_COST", "IF1_CODE", "WH_CODE", "WH2_CODE", "TOT_QUANT2", "FP_NAME"},
                           "IS_COMMENT",
                           u"Παρτίδα 7"_s,
                           {{"IT_COST", 1.2}, {"IF1_CODE", u"K1"_s}, {"WH_CODE", u"1"_s}, {"WH2_CODE", u"1"_s},
                            {"TOT_QUANT", 10.0}, {"TOT_QUANT2", -10.0}, {"FP_NAME", u"Μήνας 3"_s}}},
        OptionalColumnCase{"TReportPurchaseJournal", {"IT_STOCKPOS", "IS_GROSS", "ACC_CODE1"}, "RC_NO", u"A1"_s,
                           {{"IT_STOCKPOS", u"Α-12"_s}, {"IS_GROSS", 10.0}, {"ACC_CODE1", u"D2"_s}}},
        OptionalColumnCase{"TReportPurchaseOrder", {"IT_STOCKPOS"}, "IT_STOCKPOS", u"Α-12"_s,
                           {{"RC_NO", u"A5"_s}, {"IS_QUANT", 3.0}}},
        OptionalColumnCase{"TRVATDetailSales",
                           {"WH_CODE", "WH_DESC", "CA_FISCNO", "USER_CODE", "ACC_CODE", "SL_CODE", "BR_CODE"},
                           "CA_FISCNO",
                           u"ΦΜ123"_s,
                           {{"WH_DESC", u"Κεντρική Αποθήκη"_s}, {"USER_CODE", u"1"_s}, {"ACC_CODE", u"P1"_s},
                            {"SL_CODE", u"S1"_s}, {"BR_CODE", u"1"_s}, {"NET_VALUE", 50.0}, {"VAT_VALUE", 12.0}}},
        OptionalColumnCase{"TSalesCommition", {"VAT_DATA", "DK_DESC", "IS_COMMENT", "IT_DESC2"}, "SL_CODE", u"S1"_s,
                           {{"VAT_DATA", 24.0}, {"DK_DESC", u"Απόδειξη Λιανικής (Ταμειακή)"_s},
                            {"IS_COMMENT", u"Δώρο"_s}, {"IT_DESC2", u"Καφές φίλτρου"_s}, {"NET_VALUE", 62.0}}},
        OptionalColumnCase{"TReportLoyJournal", {"PR_COMMENT"}, "CD_CODE", u"C1"_s,
                           {{"PR_COMMENT", u"Κούπα καφέ με το λογότυπο"_s}, {"RP_DESC", u"Κούπα"_s}}}));

} // namespace
