/*
 * Checks how a report's SQL is generated: a column table is built from the dataset fields and the
 * directives in the query's comment, then the select text is rewritten from that table.
 * SalesColumns gives each test a new table, which matters because the rewrite also writes into the
 * table it is given. The rewrite cases share one test body and vary the select text, the changes
 * to the columns, and the fragments the result must hold or lack.
 */
#include <reports/forms/ReportColumns.h>
#include <reports/forms/ReportQuery.h>

#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/data/sqlmarkers.h>
#include <core/text/sqlconditions.h>

#include <QDate>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The sales report of the worked example: receipts by day with their cash desk
// and value, grouped by day and sorted by day and time.
const QString SalesSql = u"SELECT R.*, CA.CA_DESC, R.RC_VALUE*DK.DK_ST_OVF AS TOT_VALUE\n"
                         "FROM RECEIPT R JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND "
                         "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
                         "WHERE /*FLT1*/ DK.DK_TYPE = 2\n"
                         "/*GRP1*/\n"
                         "/*ORD1*/\n"
                         "/*\nGROUP:RC_DATE,'Σύνολο ημέρας',T,T,F\nORDER:RC_DATE,\nORDER:RC_TIME,\n*/"_s;

// The persistent fields of the sales report: the four the user shows, and two hidden ones.
void AddSalesFields(TDataSet &data)
{
    // The order of these calls matters: visible fields are numbered 1 to 4 as added and hidden
    // ones follow, so RC_ID, though added first, ends up as 5.
    data.AddField(u"RC_ID"_s, ftInteger).SetVisible(false);
    data.AddField(u"RC_DATE"_s, ftDate).SetDisplayLabel(u"Ημερομηνία"_s);
    data.AddField(u"RC_TIME"_s, ftTime).SetDisplayLabel(u"Ώρα"_s);
    data.AddField(u"CA_DESC"_s, ftString, 19).SetDisplayLabel(u"Ταμείο"_s);
    TField &value = data.AddField(u"TOT_VALUE"_s, ftBCD, 2);
    value.SetDisplayLabel(u"Αξία"_s);
    // The builder splits this into the sum code 1 and the inner expression, dropping the alias;
    // the rewrite puts SUM and alias back.
    value.SetOrigin(u"SUM(R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS TOT_VALUE"_s);
    data.AddField(u"RC_NO"_s, ftString, 9).SetVisible(false);
}

TReportColumns SalesColumns()
{
    TFIBDataSet data;
    AddSalesFields(data);
    return BuildReportColumns(data, SalesSql);
}

// Throws with the field name when the column is missing, so a failing test says which one instead
// of following a null pointer.
TReportColumn &Column(TReportColumns &columns, const char *name)
{
    TReportColumn *column = FindColumn(columns, QString::fromLatin1(name));
    if (!column)
        throw std::runtime_error(name);
    return *column;
}

TEST(ReportColumnsTest, TheWorkedExampleBuildsItsColumnTableFromFieldsAndDirectives)
{
    TReportColumns columns = SalesColumns();
    ASSERT_EQ(columns.size(), 6u);
    const TReportColumn &value = Column(columns, "TOT_VALUE");
    EXPECT_EQ(value.AGR, 1);
    EXPECT_EQ(value.ORIGIN, u"R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F");
    EXPECT_TRUE(value.NUM);
    const TReportColumn &date = Column(columns, "RC_DATE");
    // The three flags of the GROUP directive land in GRPTOTALS, GRPHEADER and GRPNEWPAGE, in that
    // order. ORDER lines are numbered as they come, so RC_DATE gets 1 and RC_TIME 2.
    EXPECT_EQ(date.GRP1, 1);
    EXPECT_EQ(date.TOTALNAME, u"Σύνολο ημέρας");
    EXPECT_EQ(date.GRPTOTALS, u"T");
    EXPECT_EQ(date.GRPHEADER, u"T");
    EXPECT_EQ(date.GRPNEWPAGE, u"F");
    EXPECT_EQ(date.ORD1, 1);
    EXPECT_EQ(Column(columns, "RC_TIME").ORD1, 2);
    EXPECT_EQ(Column(columns, "RC_TIME").DISPLAYFORMAT, u"hh:nn:ss");
    // Visible rows first in insertion order, hidden after them.
    EXPECT_EQ(date.AA, 1);
    EXPECT_EQ(value.AA, 4);
    EXPECT_EQ(Column(columns, "RC_ID").AA, 5);
    EXPECT_EQ(Column(columns, "RC_NO").AA, 6);
}

TEST(ReportColumnsTest, TheWorkedExampleGivesItsGoldenText)
{
    TReportColumns columns = SalesColumns();
    QString condition;
    AddDateRangeCondition(condition, u"R.RC_DATE"_s, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The filter goes in before the rewrite: the condition takes the place of the FLT1 marker and
    // is joined to the existing DK_TYPE test with AND.
    const QString filtered = ApplyFilterMarkers(SalesSql, {condition.trimmed()});
    QString generated = RewriteReportQuery(filtered, columns);
    // Line breaks become blanks so that the text compares as one line; double blanks still count.
    // The GROUP BY and ORDER BY clauses stand before their markers, which stay in the text.
    generated.replace(u'\n', u' ');
    EXPECT_EQ(generated.toStdString(),
              u"SELECT RC_DATE,RC_TIME,CA_DESC,SUM(R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F)  AS TOT_VALUE "
              "FROM RECEIPT R JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS "
              "WHERE (R.RC_DATE>= '01.03.2024'  AND R.RC_DATE<= '31.03.2024') AND  DK.DK_TYPE = 2 "
              "GROUP BY RC_DATE,RC_TIME,CA_DESC/*GRP1*/ ORDER BY RC_DATE,RC_TIME/*ORD1*/ "
              "/* GROUP:RC_DATE,'Σύνολο ημέρας',T,T,F ORDER:RC_DATE, ORDER:RC_TIME, */"_s.toStdString());
    EXPECT_EQ(Column(columns, "RC_DATE").CC, 1);
    EXPECT_EQ(Column(columns, "CA_DESC").CC, 3);
    EXPECT_EQ(Column(columns, "TOT_VALUE").CC, 4);
}

TEST(ReportColumnsTest, DirectivesThatMatchNoColumnAreIgnoredAndUseNoNumber)
{
    TFIBDataSet data;
    AddSalesFields(data);
    // NOSUCH takes no group number, so CA_DESC gets 1, not 2; its flags NO, 1 and maybe read as F,
    // T and F. Field names match in any letter case, and rc_date is stored in capitals. The style
    // hbar gives 3 and the unknown donut 0, yet RC_NO still counts as series 2.
    const QString sql = u"SELECT * FROM RECEIPT /* GROUP:NOSUCH,'x',T,T,T\nGROUP:CA_DESC,'Ταμείο',NO,1,maybe\n"
                        "ORDER:RC_TIME,DESC\nCHARTSERIES:TOT_VALUE,hbar,rc_date\nCHARTSERIES:RC_NO,donut,\n"
                        "FIELD:rc_no,'Αριθμός',abc\nFIELD:EXTRA,'Επιπλέον',12\nSOMETHING:RC_ID */"_s;
    TReportColumns columns = BuildReportColumns(data, sql);
    EXPECT_EQ(Column(columns, "CA_DESC").GRP1, 1);
    EXPECT_EQ(Column(columns, "CA_DESC").GRPTOTALS, u"F");
    EXPECT_EQ(Column(columns, "CA_DESC").GRPHEADER, u"T");
    EXPECT_EQ(Column(columns, "CA_DESC").GRPNEWPAGE, u"F");
    EXPECT_EQ(Column(columns, "RC_TIME").ORD1, 1);
    EXPECT_EQ(Column(columns, "RC_TIME").SORT, 1);
    EXPECT_EQ(Column(columns, "TOT_VALUE").CHARTSERIES, 1);
    EXPECT_EQ(Column(columns, "TOT_VALUE").CHARTSTYLE, 3);
    EXPECT_EQ(Column(columns, "TOT_VALUE").CHARTXVAL, u"RC_DATE");
    EXPECT_EQ(Column(columns, "RC_NO").CHARTSERIES, 2);
    EXPECT_EQ(Column(columns, "RC_NO").CHARTSTYLE, 0);
    // A width that is no number is ignored; a directive of an unknown field adds a visible column.
    EXPECT_EQ(Column(columns, "RC_NO").DISPLAYLABEL, u"Αριθμός");
    EXPECT_EQ(Column(columns, "RC_NO").DISPLAYWIDTH, 9);
    const TReportColumn &extra = Column(columns, "EXTRA");
    EXPECT_TRUE(extra.VISIBLE);
    EXPECT_EQ(extra.DISPLAYWIDTH, 12);
    // The six dataset fields come first, so the row added by the directive is the seventh.
    EXPECT_EQ(extra.RecId, 7);
    EXPECT_EQ(Column(columns, "RC_ID").GRP1 + Column(columns, "RC_ID").ORD1, 0);
}

TEST(ReportColumnsTest, CountersAndAggregatedOriginsAreTakenApart)
{
    TFIBDataSet data;
    data.AddField(u"CODE"_s, ftString, 10);
    data.AddField(u"GEN_COUNTER"_s, ftInteger);
    data.AddField(u"GRP1_COUNTER"_s, ftInteger).SetOrigin(u"cast(0 as integer) as grp1_counter"_s);
    data.AddField(u"QTY"_s, ftInteger).SetOrigin(u"COUNT(IS_ID)"_s);
    data.AddField(u"PRICE"_s, ftFloat).SetOrigin(u"MAX(IS_PRICE) AS PRICE"_s);
    TReportColumns columns = BuildReportColumns(data, QString());
    // GEN_COUNTER has no origin of its own and gets the constant; GRP1_COUNTER's origin loses its
    // alias and is put in capitals.
    EXPECT_EQ(Column(columns, "GEN_COUNTER").AGR, -1);
    EXPECT_EQ(Column(columns, "GEN_COUNTER").ORIGIN, u"CAST(0 AS INTEGER)");
    EXPECT_EQ(Column(columns, "GRP1_COUNTER").ORIGIN, u"CAST(0 AS INTEGER)");
    // COUNT gives 5, even without an alias, and MAX gives 4; only the inner expression is left as
    // the origin.
    EXPECT_EQ(Column(columns, "QTY").AGR, 5);
    EXPECT_EQ(Column(columns, "QTY").ORIGIN, u"IS_ID");
    EXPECT_EQ(Column(columns, "PRICE").AGR, 4);
    EXPECT_EQ(Column(columns, "PRICE").ORIGIN, u"IS_PRICE");
}

// One rewrite case: a select text, changes to the sales columns, and a piece of
// the generated text it must (or must not) hold.
struct RewriteCase
{
    // Becomes part of the test's name, so googletest needs it unique and made of letters, digits
    // or underscores.
    const char *Name;
    QString Sql;
    // Runs before the rewrite; when null, the sales columns keep the group and order numbers they
    // were built with.
    std::function<void(TReportColumns &)> Change;
    // This and Absent are fragments, not whole texts; an empty one is not checked.
    QString Expected;
    QString Absent;
};

class RewriteTest : public testing::TestWithParam<RewriteCase>
{
};

// Shows the named columns in the given order and hides the rest, which continue the same count:
// with TOT_VALUE alone, it gets 1 and the other five get 2 to 6. An empty list hides everything.
// Each name must be in the table.
void ShowOnly(TReportColumns &columns, const QStringList &names)
{
    int aa = 0;
    for (const QString &name : names) {
        TReportColumn &column = *FindColumn(columns, name);
        column.VISIBLE = true;
        column.AA = ++aa;
    }
    for (TReportColumn &column : columns) {
        if (!names.contains(column.FIELDNAME)) {
            column.VISIBLE = false;
            column.AA = ++aa;
        }
    }
}

TEST_P(RewriteTest, GeneratesTheExpectedText)
{
    const RewriteCase &test = GetParam();
    TReportColumns columns = SalesColumns();
    if (test.Change)
        test.Change(columns);
    const QString generated = RewriteReportQuery(test.Sql, columns);
    if (!test.Expected.isEmpty()) {
        EXPECT_TRUE(generated.contains(test.Expected)) << generated.toStdString();
    }
    if (!test.Absent.isEmpty()) {
        EXPECT_FALSE(generated.contains(test.Absent)) << generated.toStdString();
    }
}

// The sales columns bring group and order numbers from SalesSql whatever text a case rewrites;
// left in place, they add RC_DATE and RC_TIME as sort keys.
const auto NoGroupsOrOrder = [](TReportColumns &columns) {
    for (TReportColumn &column : columns) {
        column.GRP1 = 0;
        column.ORD1 = 0;
    }
};

// The new select list comes from the sales columns, so the case's own list is cut up to the outer
// FROM; a FROM inside a sub-select does not end the cut. With neither a GRP1 marker nor a GROUP BY
// of its own, the text gets no GROUP BY, while sort keys are appended even without a marker or
// ORDER BY.
INSTANTIATE_TEST_SUITE_P(
    RewriteCases, RewriteTest,
    testing::Values(
        RewriteCase{"DistinctStays", u"SELECT DISTINCT R.RC_DATE, R.RC_TIME FROM RECEIPT R"_s, NoGroupsOrOrder,
                    u"SELECT DISTINCT RC_DATE,RC_TIME,CA_DESC,SUM("_s, {}},
        RewriteCase{"SubSelectCutOnlyToTheOuterFrom",
                    u"SELECT R.RC_DATE, (SELECT MAX(X.A) FROM X WHERE X.B = R.RC_ID) AS M FROM RECEIPT R"_s,
                    NoGroupsOrOrder, u"AS TOT_VALUE FROM RECEIPT R"_s, u"MAX(X.A)"_s},
        RewriteCase{"NoColumnSelectsAnEmptyText", u"SELECT R.* FROM RECEIPT R"_s,
                    [](TReportColumns &columns) {
                        // With every column hidden the list becomes an empty literal, so the
                        // statement still selects something.
                        NoGroupsOrOrder(columns);
                        ShowOnly(columns, {});
                    },
                    u"SELECT '' FROM RECEIPT R"_s, u"GROUP BY"_s},
        RewriteCase{"ExistingGroupByTakesThePlainColumnsAfterItsFirstItem",
                    u"SELECT R.* FROM RECEIPT R GROUP BY R.RC_KIND HAVING COUNT(*) > 0"_s, NoGroupsOrOrder,
                    u"GROUP BY R.RC_KIND,RC_DATE,RC_TIME,CA_DESC HAVING"_s, {}},
        RewriteCase{"KeysAppendedWithoutMarkerOrOrderBy", u"SELECT R.* FROM RECEIPT R"_s, nullptr,
                    u"FROM RECEIPT R ORDER BY RC_DATE,RC_TIME"_s, u"GROUP BY"_s},
        RewriteCase{"ExistingOrderByGetsTheKeysAfterItsFirstItem",
                    u"SELECT R.* FROM RECEIPT R ORDER BY R.RC_ID DESC"_s, nullptr,
                    u"ORDER BY R.RC_ID,RC_DATE,RC_TIME DESC"_s, {}},
        RewriteCase{"AGroupColumnWithAnExpressionIsOrderedByItsPosition", u"SELECT R.* FROM RECEIPT R /*ORD1*/"_s,
                    [](TReportColumns &columns) {
                        // With an origin set, the group column RC_DATE is ordered by its place in
                        // the select list, 1. RC_TIME has no origin set and keeps its name, and
                        // SORT 1 adds DESC.
                        FindColumn(columns, u"RC_DATE"_s)->ORIGIN = u"R.RC_DATE"_s;
                        FindColumn(columns, u"RC_TIME"_s)->SORT = 1;
                    },
                    u"ORDER BY 1,RC_TIME DESC/*ORD1*/"_s, {}},
        RewriteCase{"HiddenKeysStayOutAndHiddenParameterColumnsStayIn", u"SELECT R.* FROM RECEIPT R"_s,
                    [](TReportColumns &columns) {
                        NoGroupsOrOrder(columns);
                        // Hidden columns are otherwise left out. RC_NO is selected because its
                        // expression holds the parameter :DATE1, while the renamed column stays
                        // out.
                        FindColumn(columns, u"RC_ID"_s)->FIELDNAME = u"DW_ID"_s;
                        FindColumn(columns, u"RC_NO"_s)->ORIGIN = u"IIF(R.RC_DATE = :DATE1, 1, 0)"_s;
                    },
                    u"CA_DESC,IIF(R.RC_DATE = :DATE1, 1, 0) AS RC_NO,"_s, u"DW_ID"_s},
        RewriteCase{"AggregationOffListsPlainThenNumericColumns", u"SELECT R.* FROM RECEIPT R"_s,
                    [](TReportColumns &columns) {
                        NoGroupsOrOrder(columns);
                        // TOT_VALUE is the only summed column here, so 0 turns grouping off and
                        // its bare expression follows the plain columns.
                        FindColumn(columns, u"TOT_VALUE"_s)->AGR = 0;
                    },
                    u"SELECT RC_DATE,RC_TIME,CA_DESC,R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F AS TOT_VALUE FROM"_s,
                    u"GROUP BY"_s},
        RewriteCase{"AggregationWithoutPlainColumnsLeavesGroupByOut", u"SELECT R.* FROM RECEIPT R /*GRP1*/"_s,
                    [](TReportColumns &columns) {
                        NoGroupsOrOrder(columns);
                        // Only the sum is left, so there is nothing to group by, even though the
                        // text has a GRP1 marker.
                        ShowOnly(columns, {u"TOT_VALUE"_s});
                    },
                    u"SELECT SUM(R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F)  AS TOT_VALUE FROM"_s, u"GROUP BY"_s},
        RewriteCase{"IntegerSumsAreCast", u"SELECT R.* FROM RECEIPT R"_s,
                    [](TReportColumns &columns) {
                        NoGroupsOrOrder(columns);
                        // RC_ID is an integer field and, once visible, is summed without any SUM
                        // in its definition.
                        FindColumn(columns, u"RC_ID"_s)->VISIBLE = true;
                    },
                    u"CAST(SUM(RC_ID)  AS NUMERIC(12,1))  AS RC_ID"_s, {}}),
    [](const testing::TestParamInfo<RewriteCase> &info) { return std::string(info.param.Name); });

TEST(ReportColumnsTest, ADefaultSumStaysInTheColumnTable)
{
    TReportColumns columns = SalesColumns();
    FindColumn(columns, u"RC_ID"_s)->VISIBLE = true;
    // The returned text is ignored; what counts is that the rewrite leaves sum code 1 on RC_ID in
    // the table, while the text column CA_DESC has 0.
    RewriteReportQuery(u"SELECT R.* FROM RECEIPT R"_s, columns);
    EXPECT_EQ(FindColumn(columns, u"RC_ID"_s)->AGR, 1);
    EXPECT_EQ(FindColumn(columns, u"CA_DESC"_s)->AGR, 0);
}

} // namespace
