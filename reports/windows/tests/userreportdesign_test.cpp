/*
 * Exercises the logic behind a designer for user-written reports: checking and preparing a query,
 * keeping the stored column and parameter rows in step with it, and writing, reading and importing
 * a report definition. The tests that need a server open a TUserSqlSession on the DataModTest
 * fixture; the others work on plain values or on TdxMemData rows held in memory. SampleDefinition
 * supplies the definition used for encoding, validating and importing, and each test changes its
 * own copy. PropertyRowsTest builds the column and parameter sets, and DefinitionImportTest adds a
 * report row to them so that an import has rows to replace.
 */
#include <reports/windows/UserReportDesign.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/EConvertError.h>
#include <core/text/codepages.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

namespace {

// How a designer run ends: the query runs; the checks of the text refuse it; the
// server refuses it (the report user may not read what it reads).
enum class Outcome { Runs, Refused, ServerRefuses };

// One row of the case table. The name becomes the last part of the gtest test name, so it must be
// unique in the table and contain only characters gtest accepts there, which rules out spaces and
// hyphens.
struct GuardCase
{
    const char *name;
    QString sql;
    Outcome outcome;
};

// The fixture comes from DataModTest and the case from WithParamInterface. TestWithParam would
// bring in a second testing::Test base, so the interface is mixed in on its own.
class DesignerGuardTest : public DataModTest, public ::testing::WithParamInterface<GuardCase>
{
};

// The designer runs a text only when it is one SELECT without a forbidden word
// standing alone anywhere, and the server runs it as the report user.
TEST_P(DesignerGuardTest, RunsOnlyOneReadingSelect)
{
    // Declared before the query that uses its transaction, so it is destroyed after that query.
    TUserSqlSession session;
    TPreparedQuery prepared;
    // Starting from Refused covers the case where PrepareDesignerQuery returns false: the block
    // below is skipped and nothing else has to record the result.
    Outcome outcome = Outcome::Refused;
    try {
        // Preparing sits inside the try together with executing and fetching, because the server
        // may object at any of these steps and all of them count as ServerRefuses.
        if (PrepareDesignerQuery(session, GetParam().sql, prepared)) {
            fb::Query query(&session.Transaction(), prepared.Sql);
            query.execute();
            // The rows are read to the end because Firebird can raise an error while it produces
            // them, after execute has returned. Only a complete read counts as Runs.
            while (query.next()) {
            }
            outcome = Outcome::Runs;
        }
    } catch (const fb::DatabaseError &error) {
        // Firebird reports a missing permission as -551. Another database error, such as a syntax
        // error, also ends as ServerRefuses but fails here, so a case cannot pass for the wrong
        // reason.
        EXPECT_EQ(error.sqlCode(), -551) << error.message().toStdString();
        outcome = Outcome::ServerRefuses;
    }
    // Compared as integers so that a failure prints readable numbers: 0 for Runs, 1 for Refused
    // and 2 for ServerRefuses.
    EXPECT_EQ(int(outcome), int(GetParam().outcome));
}

// UPDATED_AT and deleted_x contain forbidden words inside longer names and must run, while the
// same words standing alone are refused. Two cases put a harmless occurrence first and the
// forbidden one later, so a check that stopped at its first hit would fail them. An unclosed
// comment swallows the rest of the text, which leaves SELECT 1 AS A FROM DUAL to run. The three
// ServerRefuses cases pass the check of the text and are stopped only by the rights of the report
// user.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesignerGuardTest,
    ::testing::Values(
        GuardCase{"ColumnNamedUpdatedAt", QStringLiteral("SELECT 1 AS UPDATED_AT FROM DUAL"), Outcome::Runs},
        GuardCase{"WordInsideQuotesOfAName", QStringLiteral("select it_code, it_desc as deleted_x from item"), Outcome::Runs},
        GuardCase{"StartsWithDelete", QStringLiteral("DELETE FROM ITEM"), Outcome::Refused},
        GuardCase{"SecondStatementAfterLiteral",
                  QStringLiteral("SELECT 'UPDATEX' FROM DUAL; UPDATE ITEM SET IT_DESC = 'x'"), Outcome::Refused},
        GuardCase{"LaterOccurrenceStandsAlone",
                  QStringLiteral("SELECT 1 AS UPDATED_AT FROM DUAL WHERE 'a' IN ('b', 'c') ,UPDATE"), Outcome::Refused},
        GuardCase{"ForbiddenTableName", QStringLiteral("SELECT * FROM APPINFO"), Outcome::Refused},
        GuardCase{"ExecuteBlock", QStringLiteral("EXECUTE BLOCK AS BEGIN END"), Outcome::Refused},
        GuardCase{"OnlyComments", QStringLiteral("-- nothing\r\n/* at all */"), Outcome::Refused},
        GuardCase{"UnclosedCommentEndsTheText", QStringLiteral("SELECT 1 AS A FROM DUAL /* DELETE FROM ITEM"), Outcome::Runs},
        GuardCase{"GeneratorAfterALineFeed", QStringLiteral("SELECT IT_ID FROM ITEM WHERE\nGEN_ID(ITEM_SEQ, 1) > 0"),
                  Outcome::Refused},
        GuardCase{"NextValueFor", QStringLiteral("SELECT NEXT VALUE FOR ITEM_SEQ FROM DUAL"), Outcome::Refused},
        GuardCase{"ForbiddenWordInParentheses", QStringLiteral("SELECT * FROM ITEM WHERE 1 IN (SELECT 1 FROM(APPINFO))"),
                  Outcome::Refused},
        GuardCase{"PasswordHashThroughAnAlias", QStringLiteral("SELECT U.USER_KEY AS K FROM USERS U"), Outcome::Refused},
        GuardCase{"EveryColumnOfTheOperators", QStringLiteral("SELECT * FROM USERS"), Outcome::ServerRefuses},
        GuardCase{"OperatorCodesReadTheOperatorsTable", QStringLiteral("SELECT USER_CODE, USER_NAME FROM USERS"),
                  Outcome::ServerRefuses},
        GuardCase{"HashThroughADerivedTable",
                  QStringLiteral("SELECT C3 || '' AS K FROM (SELECT * FROM USERS) "
                                 "T(C0, C1, C2, C3, C4, C5, C6, C7, C8, C9)"),
                  Outcome::ServerRefuses},
        GuardCase{"ItemsThroughADerivedTable", QStringLiteral("SELECT D.C FROM (SELECT IT_CODE FROM ITEM) D(C)"),
                  Outcome::Runs}),
    [](const auto &info) { return std::string(info.param.name); });

// Tests the word check by itself, without a session, so the boundaries of a word can be tried
// apart from the server's answer.
TEST(DesignerWords, EveryOccurrenceOfAForbiddenWordIsLookedAt)
{
    // UPDATED_AT begins with UPDATE and DROPS with DROP, but in both a letter follows the word, so
    // neither stands alone.
    EXPECT_TRUE(IsQueryAllowed(QStringLiteral("SELECT UPDATED_AT, DROPS FROM T")));
    // The search has to go on past UPDATED_AT to reach DROP. There a tab precedes the word and the
    // text ends after it, and both count as word boundaries.
    EXPECT_FALSE(IsQueryAllowed(QStringLiteral("SELECT UPDATED_AT FROM T WHERE X IN (SELECT Y FROM Z),\tDROP")));
    // The word is the entire text, so the start of the text must count as a boundary as well as
    // the end.
    EXPECT_FALSE(IsQueryAllowed(QStringLiteral("COMMIT")));
    // Here the boundaries are a comma in front and a carriage return behind, not spaces.
    EXPECT_FALSE(IsQueryAllowed(QStringLiteral("SELECT A\n,INSERT\r")));
    // The sizes of the three lists are pinned, so adding or removing a word means changing these
    // numbers too.
    EXPECT_EQ(ForbiddenWords().size(), 8);
    EXPECT_EQ(SqlKeywords().size(), 28);
    EXPECT_EQ(SqlFunctions().size(), 11);
}

// Follows one query through preparation and checks each part of the TPreparedQuery it fills: the
// cleaned text, the parameter names, the column descriptions and the plan.
TEST_F(DataModTest, DesignerQueryKnowsItsCommentsParamsColumnsAndPlan)
{
    TUserSqlSession session;
    TPreparedQuery prepared;
    // Both line comments stand in front of a line break. Stripping must end at that break: if it
    // ran further, the FROM or GROUP BY line would be lost and the query could not be prepared.
    ASSERT_TRUE(PrepareDesignerQuery(session,
                                     QStringLiteral("SELECT IT.IT_CODE, COUNT(*) AS N -- x\r\n"
                                                    "FROM ITEM IT WHERE IT.IT_CODE LIKE :CODE -- x\r\n"
                                                    "GROUP BY IT.IT_CODE"),
                                     prepared));
    EXPECT_FALSE(prepared.Sql.contains(u"--"));
    // The parameter is listed by its bare name, without the colon it carries in the text.
    EXPECT_EQ(prepared.Params, QStringList{QStringLiteral("CODE")});
    ASSERT_EQ(prepared.Columns.size(), 2);
    EXPECT_EQ(prepared.Columns[0].Name, u"IT_CODE");
    // The origin names the table itself, ITEM, although the query refers to it by the alias IT.
    EXPECT_EQ(prepared.Columns[0].Origin, u"ITEM.IT_CODE");
    EXPECT_EQ(prepared.Columns[0].Type, 1);
    EXPECT_EQ(prepared.Columns[0].Width, 25);
    EXPECT_EQ(prepared.Columns[1].Name, u"N");
    // COUNT(*) is computed and comes from no table column, so its origin stays empty.
    // SyncFieldProperties has to cope with such columns.
    EXPECT_TRUE(prepared.Columns[1].Origin.isEmpty());
    EXPECT_EQ(prepared.Columns[1].Type, 25);
    EXPECT_TRUE(prepared.Plan.startsWith(u"PLAN")) << prepared.Plan.toStdString();

    // An unknown column passes the check of the words and fails at the server, which surfaces as
    // an exception. A caller therefore has two ways of failing to handle: false for a refused text
    // and DatabaseError for one the server rejects.
    EXPECT_THROW(PrepareDesignerQuery(session, QStringLiteral("SELECT NOPE FROM ITEM"), prepared),
                 fb::DatabaseError);
}

TEST(DesignerTexts, ElapsedTimeAndDefaultFormats)
{
    EXPECT_EQ(ElapsedText(0), u"00:00.000");
    // 62003 milliseconds are 1 minute (60000), 2 seconds (2000) and 3 milliseconds, each padded
    // with zeros to a fixed width.
    EXPECT_EQ(ElapsedText(62003), u"01:02.003");
    // There is no hours part: minutes simply run past 59, so 75 minutes stay 75 and do not become
    // 1:15.
    EXPECT_EQ(ElapsedText(75 * 60000 + 999), u"75:00.999");
    EXPECT_EQ(DefaultFieldFormat(8), u"0.00");
    EXPECT_EQ(DefaultFieldFormat(9), u"dd/mm/yyyy");
    EXPECT_EQ(DefaultFieldFormat(10), u"HH:nn:ss");
    // A type without a default format gives an empty text, not an error.
    EXPECT_TRUE(DefaultFieldFormat(3).isEmpty());
}

// Column and parameter rows held in memory, shaped like REPORTFIELDS and REPORTPARAMS.
class PropertyRowsTest : public ::testing::Test
{
protected:
    // The columns are added before each set is opened, and both sets start empty, so the first
    // sync in a test can only append.
    void SetUp() override
    {
        fields.AddField(QStringLiteral("RPF_FIELD"), ftString, 39);
        fields.AddField(QStringLiteral("RPF_FIELDNAME"), ftString, 39);
        fields.AddField(QStringLiteral("RPF_FTYPE"), ftInteger);
        fields.AddField(QStringLiteral("RPF_WIDTH"), ftInteger);
        fields.AddField(QStringLiteral("RPF_ORIGIN"), ftString, 69);
        fields.AddField(QStringLiteral("RPF_FORMAT"), ftString, 39);
        fields.AddField(QStringLiteral("RPF_ALIGNMENT"), ftInteger);
        fields.AddField(QStringLiteral("RPF_RESULT"), ftInteger);
        fields.Open();
        params.AddField(QStringLiteral("RPP_PARAM"), ftString, 39);
        params.AddField(QStringLiteral("RPP_NAME"), ftString, 39);
        params.AddField(QStringLiteral("RPP_FTYPE"), ftInteger);
        params.AddField(QStringLiteral("RPP_DEFAULTVALUE"), ftString, 39);
        params.Open();
    }

    // Collects one column over all rows, in row order and as text. A null integer comes back as an
    // empty string. The walk leaves the cursor of the shared set behind the last row, so a test
    // must position it again before editing.
    QStringList column(const char *name)
    {
        QStringList values;
        for (fields.First(); !fields.Eof(); fields.Next())
            values.append(fields.FieldByName(QLatin1String(name)).AsString());
        return values;
    }

    TdxMemData fields;
    TdxMemData params;
};

TEST_F(PropertyRowsTest, ASecondRunKeepsTheUsersPropertiesAppendsNewAndDropsRemovedColumns)
{
    // Each entry gives name, origin, type and width, the same four values that a prepared query
    // reports for its columns.
    SyncFieldProperties(fields, {{QStringLiteral("IT_CODE"), QStringLiteral("ITEM.IT_CODE"), 1, 25},
                                 {QStringLiteral("AMOUNT"), QString(), 8, 15},
                                 {QStringLiteral("IT_DESC"), QStringLiteral("ITEM.IT_DESC"), 1, 50}});
    // AMOUNT arrives with an empty origin, and its own name is stored in that place.
    EXPECT_EQ(column("RPF_ORIGIN"), (QStringList{QStringLiteral("ITEM.IT_CODE"), QStringLiteral("AMOUNT"),
                                                 QStringLiteral("ITEM.IT_DESC")}));
    EXPECT_EQ(column("RPF_FORMAT"), (QStringList{QString(), QStringLiteral("0.00"), QString()}));
    // Back to the first row, IT_CODE, because the column() calls above moved the cursor to the end
    // and Edit works on the current row.
    fields.First();
    fields.Edit();
    fields.FieldByName(QStringLiteral("RPF_FIELDNAME")).SetAsString(QStringLiteral("Κωδικός"));
    fields.FieldByName(QStringLiteral("RPF_WIDTH")).SetAsInteger(12);
    fields.FieldByName(QStringLiteral("RPF_RESULT")).SetAsInteger(5);
    fields.Post();

    // The second run repeats IT_CODE and AMOUNT, leaves out IT_DESC and brings D, so one call
    // covers keeping, dropping and appending.
    SyncFieldProperties(fields, {{QStringLiteral("IT_CODE"), QStringLiteral("ITEM.IT_CODE"), 1, 25},
                                 {QStringLiteral("AMOUNT"), QString(), 8, 15},
                                 {QStringLiteral("D"), QString(), 9, 10}});
    EXPECT_EQ(column("RPF_FIELD"),
              (QStringList{QStringLiteral("IT_CODE"), QStringLiteral("AMOUNT"), QStringLiteral("D")}));
    EXPECT_EQ(column("RPF_FIELDNAME"),
              (QStringList{QStringLiteral("Κωδικός"), QStringLiteral("AMOUNT"), QStringLiteral("D")}));
    // The query reports 25 for IT_CODE again, yet the user's 12 must survive. AMOUNT keeps its 15,
    // and the new D takes 10 from the query.
    EXPECT_EQ(column("RPF_WIDTH"), (QStringList{QStringLiteral("12"), QStringLiteral("15"), QStringLiteral("10")}));
    // RPF_RESULT is left null on rows the user has not touched, whereas RPF_ALIGNMENT below is
    // filled with 0.
    EXPECT_EQ(column("RPF_RESULT"), (QStringList{QStringLiteral("5"), QString(), QString()}));
    EXPECT_EQ(column("RPF_FORMAT"), (QStringList{QString(), QStringLiteral("0.00"), QStringLiteral("dd/mm/yyyy")}));
    EXPECT_EQ(column("RPF_ALIGNMENT"), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
}

// The name alone does not identify a column. Both runs deliver CODE, but the origin changes from
// ITEM.IT_CODE to ACCOUNT.ACC_CODE, so the first row must not live on under its old origin.
TEST_F(PropertyRowsTest, AColumnOfTheSameNameFromAnotherTableIsANewRow)
{
    SyncFieldProperties(fields, {{QStringLiteral("CODE"), QStringLiteral("ITEM.IT_CODE"), 1, 25}});
    SyncFieldProperties(fields, {{QStringLiteral("CODE"), QStringLiteral("ACCOUNT.ACC_CODE"), 1, 25}});
    EXPECT_EQ(column("RPF_ORIGIN"), QStringList{QStringLiteral("ACCOUNT.ACC_CODE")});
}

// Parameters are matched by name. D1 keeps the label and type the user gave it, D2 disappears, and
// CODE is appended with its own name as label and type 0.
TEST_F(PropertyRowsTest, ParametersFollowTheQuery)
{
    SyncParams(params, {QStringLiteral("D1"), QStringLiteral("D2")});
    params.First();
    params.Edit();
    params.FieldByName(QStringLiteral("RPP_NAME")).SetAsString(QStringLiteral("Από"));
    params.FieldByName(QStringLiteral("RPP_FTYPE")).SetAsInteger(3);
    params.Post();
    SyncParams(params, {QStringLiteral("D1"), QStringLiteral("CODE")});
    // Joining three values per row lets a single comparison check the number of rows, their order
    // and their contents.
    QStringList rows;
    for (params.First(); !params.Eof(); params.Next())
        rows.append(params.FieldByName(QStringLiteral("RPP_PARAM")).AsString() + u'/'
                    + params.FieldByName(QStringLiteral("RPP_NAME")).AsString() + u'/'
                    + params.FieldByName(QStringLiteral("RPP_FTYPE")).AsString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("D1/Από/3"), QStringLiteral("CODE/CODE/0")}));
}

// Values are held by position, not by name, so their order matters. In Report, index 1 is RP_DESC,
// 2 is RP_PRINTMODE and 5 is RP_CODEPAGE; in a column row, index 5 is RPF_FORMAT; in a parameter
// row, index 3 is RPP_DEFAULTVALUE. The tests below change entries by these indexes.
TReportDefinition SampleDefinition()
{
    TReportDefinition definition;
    definition.Report = {QStringLiteral("R01"), QStringLiteral("Πωλήσεις"), QStringLiteral("5"), QStringLiteral("/out/"),
                         QStringLiteral("sales:DATE"), QStringLiteral("0"), QStringLiteral("3"), QString(),
                         QString(), QString(), QString(), QStringLiteral("0"), QStringLiteral("T"),
                         QStringLiteral("F"), QStringLiteral("F"), QString(), QString(), QStringLiteral("3"),
                         QStringLiteral("F")};
    // The semicolon closing the second line shows that SQL lines travel whole, while the other
    // sections split their lines at semicolons.
    definition.Sql = {QStringLiteral("SELECT IT_CODE, IT_DESC"), QStringLiteral("FROM ITEM -- όλα;")};
    definition.Columns = {{QStringLiteral("IT_CODE"), QStringLiteral("Κωδικός"), QStringLiteral("1"),
                           QStringLiteral("25"), QStringLiteral("ITEM.IT_CODE"), QString(), QStringLiteral("0"),
                           QString()}};
    definition.Params = {{QStringLiteral("CODE"), QStringLiteral("0"), QStringLiteral("Κωδικός"), QStringLiteral("A*")}};
    return definition;
}

TEST(ReportDefinitionFile, IsWrittenInGreekWithCrLfAndReadBack)
{
    const QByteArray bytes = EncodeReportDefinition(SampleDefinition());
    const QString text = ConvertCodePage(bytes, CodePageWindowsGreek);
    // Every value is followed by a semicolon, the last one included, and an empty value leaves
    // only its semicolon. The five after the 3 are its own and those of the four empty values
    // behind it.
    EXPECT_TRUE(text.startsWith(u"[Section 1]\r\nR01;Πωλήσεις;5;/out/;sales:DATE;0;3;;;;;0;T;F;F;;;3;F;\r\n"
                                u"[Section 2]\r\nSELECT IT_CODE, IT_DESC\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"[Section 4]\r\nCODE;0;Κωδικός;A*;\r\n[End]\r\n")) << text.toStdString();
    // Looks at the raw bytes, because a mistake shared by both directions of the conversion would
    // cancel out in the round trip.
    EXPECT_TRUE(bytes.contains(QByteArray("\xd0\xf9\xeb\xde\xf3\xe5\xe9\xf2")));  // Πωλήσεις in 1253

    TReportDefinition read;
    ASSERT_TRUE(DecodeReportDefinition(bytes, read));
    const TReportDefinition sample = SampleDefinition();
    // Empty values compare equal even if they are read back as empty rather than null strings,
    // since QString's comparison makes no difference between the two.
    EXPECT_EQ(read.Report, sample.Report);
    EXPECT_EQ(read.Sql, sample.Sql);
    EXPECT_EQ(read.Columns, sample.Columns);
    EXPECT_EQ(read.Params, sample.Params);
}

TEST(ReportDefinitionFile, WithoutAValuesLineNothingIsRead)
{
    // Starts out filled, so that a failed read which overwrote the report values would show.
    TReportDefinition read = SampleDefinition();
    // The SQL is present, but [Section 1] has no line of values, and that alone makes the read
    // fail.
    EXPECT_FALSE(DecodeReportDefinition(QByteArray("[Section 1]\r\n[Section 2]\r\nSELECT 1 FROM DUAL\r\n[End]\r\n"),
                                        read));
    EXPECT_FALSE(DecodeReportDefinition(QByteArray(), read));
    EXPECT_EQ(read.Report, SampleDefinition().Report);

    // A file may end without [Section 3], [Section 4] and [End], and its values line may be
    // shorter than the full list; here it has three values.
    ASSERT_TRUE(DecodeReportDefinition(QByteArray("[Section 1]\r\nR9;Χ;1;\r\n[Section 2]\r\nSELECT 1 FROM DUAL\r\n"),
                                       read));
    EXPECT_EQ(read.Sql, QStringList{QStringLiteral("SELECT 1 FROM DUAL")});
    // The variable began with the sample's column and parameter rows, so the empty lists show that
    // a successful read replaces what was there.
    EXPECT_TRUE(read.Columns.isEmpty());
    EXPECT_TRUE(read.Params.isEmpty());
}

TEST(ReportDefinitionFile, AValueTheFormatCannotCarryIsNamed)
{
    TReportDefinition definition = SampleDefinition();
    // An empty answer means that everything can be written. The semicolon in the sample's SQL does
    // not count as an obstacle.
    EXPECT_TRUE(UnwritableDefinitionValue(definition).isEmpty());
    // A semicolon inside a value would be read back as the end of that value and shift all those
    // after it.
    definition.Report[1] = QStringLiteral("Πωλήσεις; ημέρας");
    EXPECT_EQ(UnwritableDefinitionValue(definition), u"RP_DESC");
    // The definition is built afresh before each further case, so the previous bad value cannot be
    // the one reported.
    definition = SampleDefinition();
    // A line break would cut the row in two, because each row takes exactly one line of the file.
    definition.Columns[0][5] = QStringLiteral("0.00\r\n");
    EXPECT_EQ(UnwritableDefinitionValue(definition), u"RPF_FORMAT");
    definition = SampleDefinition();
    definition.Params[0][3] = QStringLiteral("a;b");
    EXPECT_EQ(UnwritableDefinitionValue(definition), u"RPP_DEFAULTVALUE");
}

// The REPORT row in memory with the columns the file carries.
class DefinitionImportTest : public PropertyRowsTest
{
protected:
    // The base set-up must run first, because the sync calls at the end need the column and
    // parameter sets open.
    void SetUp() override
    {
        PropertyRowsTest::SetUp();
        // The columns come from the same list that the file format uses. Four of them are
        // integers, which take no size, and the rest are strings of 120.
        for (const QString &name : DefinitionReportColumns()) {
            const bool integer = name == u"RP_PRINTMODE" || name == u"RP_CODEPAGE" || name == u"RP_SEPID"
                                 || name == u"RP_MODE";
            report.AddField(name, integer ? ftInteger : ftString, integer ? 0 : 120);
        }
        report.AddField(QStringLiteral("FTP_ID"), ftInteger);
        report.Open();
        // The row is posted here, so the edit state expected after an import can only come from
        // the import itself.
        report.Append();
        report.FieldByName(QStringLiteral("RP_CODE")).SetAsString(QStringLiteral("OLD"));
        report.FieldByName(QStringLiteral("FTP_ID")).SetAsInteger(4);
        report.Post();
        // One old column and one old parameter, X and P, give the import something to replace.
        SyncFieldProperties(fields, {{QStringLiteral("X"), QString(), 1, 5}});
        SyncParams(params, {QStringLiteral("P")});
    }

    // The import hands over the SQL lines and its loading state through callbacks. Both are
    // recorded in members, so a test can check what was passed and in which order.
    void apply(const TReportDefinition &definition)
    {
        ApplyReportDefinition(definition, report, fields, params, [this](const QStringList &lines) { sql = lines; },
                              [this](bool on) { loading.append(on); });
    }

    TdxMemData report;
    QStringList sql;
    QList<bool> loading;
};

TEST_F(DefinitionImportTest, ReplacesTheRowsAndAssignsTheValuesInFileOrder)
{
    TReportDefinition definition = SampleDefinition();
    definition.Report[5] = QStringLiteral("x");  // RP_CODEPAGE: not a number, 0
    apply(definition);
    // The row is left in edit state: the import assigns the values but does not post them.
    EXPECT_EQ(report.State(), dsEdit);
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_CODE")).AsString(), u"R01");
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_PRINTMODE")).AsInteger(), 5);
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_CODEPAGE")).AsInteger(), 0);
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_SEPID")).AsInteger(), 3);
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_MODE")).AsInteger(), 3);
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_AUTOOPEN")).AsString(), u"T");
    EXPECT_EQ(report.FieldByName(QStringLiteral("FTP_ID")).AsInteger(), 4);  // not carried
    EXPECT_EQ(sql, definition.Sql);
    EXPECT_EQ(column("RPF_FIELD"), QStringList{QStringLiteral("IT_CODE")});
    EXPECT_EQ(column("RPF_FIELDNAME"), QStringList{QStringLiteral("Κωδικός")});
    EXPECT_EQ(column("RPF_RESULT"), QStringList{QStringLiteral("0")});
    // The loading callback is expected exactly twice, on and then off, which brackets the import.
    EXPECT_EQ(loading, (QList<bool>{true, false}));
    params.First();
    // A single row is left, so the old parameter P has gone.
    EXPECT_EQ(params.RecordCount(), 1);
    EXPECT_EQ(params.FieldByName(QStringLiteral("RPP_PARAM")).AsString(), u"CODE");
    EXPECT_EQ(params.FieldByName(QStringLiteral("RPP_DEFAULTVALUE")).AsString(), u"A*");
}

// Values are assigned one by one in file order, and a print mode that is no number raises
// EConvertError on the spot. RP_CODE and RP_DESC come before it and already hold the new values;
// RP_PATH, the SQL and the column rows come later and are still untouched. A bad RP_CODEPAGE, by
// contrast, becomes 0 and the import goes on.
TEST_F(DefinitionImportTest, ANonIntegerOutputKindStopsTheImportThere)
{
    TReportDefinition definition = SampleDefinition();
    definition.Report[2] = QStringLiteral("five");
    EXPECT_THROW(apply(definition), EConvertError);
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_CODE")).AsString(), u"R01");
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_DESC")).AsString(), u"Πωλήσεις");
    EXPECT_TRUE(report.FieldByName(QStringLiteral("RP_PATH")).IsNull());
    EXPECT_TRUE(sql.isEmpty());
    EXPECT_EQ(column("RPF_FIELD"), QStringList{QStringLiteral("X")});
}

} // namespace
