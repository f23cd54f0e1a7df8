/*
 * Tests the report list window in two layers. The first calls the static helpers of
 * TReportListForm with plain strings: removing comments, finding the table's qualifier, building
 * the record condition, putting it into the statement, accepting a single SELECT and choosing a
 * separator. The second stores reports in a private database, opens a list of one mode and runs a
 * report, then judges the run by its return value, the collected messages and the text file it
 * wrote. Later tests also stop a report while it runs, close the list under it, and check user
 * rights and the hook that opens the list for a record.
 */
#include <framework/output/ReportListForm.h>
#include <framework/login/LoginSession.h>
#include <framework/recordforms/GenDbForm.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/params.h>
#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>
#include <core/ui/MessageAnswerer.h>

#include "usersqlattacks.h"

#include <framework/output/UserSql.h>
#include <framework/output/UserSqlRunBar.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/longstatement.h>
#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Shared by the comment and the record filter tests. The name becomes the last part of the test
// name, so within a suite it must be unique and hold only letters, digits or underscores.
struct TextCase
{
    const char *name;
    QString input;
    QString expected;
};

// Empty on purpose: GoogleTest joins TEST_P and its cases by the class name, so a class of its own
// keeps these cases apart from those of the filter test, which use the same struct.
class ReportStripCommentsTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ReportStripCommentsTest, RemovesComments)
{
    EXPECT_EQ(TReportListForm::StripComments(GetParam().input), GetParam().expected);
}

// A line comment ends at the line feed, which stays, while the carriage return before it goes with
// the comment: "A --x\r\nB" becomes "A \nB". A block comment leaves nothing in its place, and an
// unclosed one takes the rest of the text with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportStripCommentsTest,
    ::testing::Values(
        TextCase{"LineCommentKeepsLineFeed", QStringLiteral("SELECT A -- the a\r\nFROM T"),
                 QStringLiteral("SELECT A \nFROM T")},
        TextCase{"LineCommentAtEnd", QStringLiteral("SELECT A FROM T -- end"), QStringLiteral("SELECT A FROM T ")},
        TextCase{"SameCommentTwice", QStringLiteral("A --x\r\nB --x\r\nC"), QStringLiteral("A \nB \nC")},
        TextCase{"BareLineFeedEndsComment", QStringLiteral("SELECT A -- c\nFROM T WHERE B=1"),
                 QStringLiteral("SELECT A \nFROM T WHERE B=1")},
        TextCase{"BlockComment", QStringLiteral("SELECT /* cols */A/**/ FROM T"), QStringLiteral("SELECT A FROM T")},
        TextCase{"UnclosedBlockEndsText", QStringLiteral("SELECT A FROM T /* open"), QStringLiteral("SELECT A FROM T ")},
        TextCase{"NoComment", QStringLiteral("SELECT A FROM T"), QStringLiteral("SELECT A FROM T")}),
    [](const auto &info) { return std::string(info.param.name); });

class ReportRecordFilterTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ReportRecordFilterTest, PutsConditionIntoStatement)
{
    EXPECT_EQ(TReportListForm::AddRecordFilter(GetParam().input, QStringLiteral("IT.IT_ID=5")), GetParam().expected);
}

// The expected texts are in capitals throughout, and their double spaces are part of the
// comparison. With a WHERE, the condition goes behind each one, also inside a subquery. Without
// one, a new WHERE goes in front of GROUP or ORDER, or on a line of its own at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRecordFilterTest,
    ::testing::Values(
        TextCase{"BehindWhere", QStringLiteral("select it.it_code from item it where it.it_active='a'"),
                 QStringLiteral("SELECT IT.IT_CODE FROM ITEM IT WHERE IT.IT_ID=5 AND  IT.IT_ACTIVE='A'")},
        TextCase{"EveryWhereOfSubQuery",
                 QStringLiteral("select * from item it where exists (select 1 from dual where 1=1)"),
                 QStringLiteral("SELECT * FROM ITEM IT WHERE IT.IT_ID=5 AND  EXISTS (SELECT 1 FROM DUAL WHERE "
                                "IT.IT_ID=5 AND  1=1)")},
        TextCase{"InFrontOfGroup", QStringLiteral("select it_code from item it group by it_code"),
                 QStringLiteral("SELECT IT_CODE FROM ITEM IT WHERE IT.IT_ID=5 GROUP  BY IT_CODE")},
        TextCase{"InFrontOfOrder", QStringLiteral("select it_code from item it order by 1"),
                 QStringLiteral("SELECT IT_CODE FROM ITEM IT WHERE IT.IT_ID=5 ORDER  BY 1")},
        TextCase{"OnLineOfItsOwn", QStringLiteral("select it_code\r\nfrom item it"),
                 QStringLiteral("SELECT IT_CODE\r\nFROM ITEM IT\r\nWHERE IT.IT_ID=5")}),
    [](const auto &info) { return std::string(info.param.name); });

// The mode says which table the statement is searched for: 1 is ITEM, 2 is ACCOUNT and 3 is
// RECEIPT in these cases. An empty qualifier means that no usable name was found.
struct QualifierCase
{
    const char *name;
    int mode;
    QString sql;
    QString qualifier;
};

class ReportRecordQualifierTest : public ::testing::TestWithParam<QualifierCase>
{
};

TEST_P(ReportRecordQualifierTest, NamesTheTableOfTheKindAsTheStatementDoes)
{
    EXPECT_EQ(TReportListForm::RecordQualifier(GetParam().sql, GetParam().mode), GetParam().qualifier);
}

// An alias wins over the table name, because SQL no longer accepts the table name once an alias is
// given. The words after a table need care: WHERE and ORDER are not aliases, ITEMSALE is not ITEM,
// v.item is a column, and 'ITEM IT' inside a literal does not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRecordQualifierTest,
    ::testing::Values(
        QualifierCase{"UsualAlias", 1, QStringLiteral("select it.it_code from item it"), QStringLiteral("IT")},
        QualifierCase{"TableWithoutAlias", 1, QStringLiteral("SELECT IT_CODE, IT_DESC FROM ITEM"),
                      QStringLiteral("ITEM")},
        QualifierCase{"OwnAlias", 1, QStringLiteral("select i.it_code from item i join vat v on v.vat_id = i.vat_id"),
                      QStringLiteral("I")},
        QualifierCase{"AliasAfterAs", 1, QStringLiteral("select x.it_code from item as x"), QStringLiteral("X")},
        QualifierCase{"TableBeforeWhere", 1, QStringLiteral("select it_code from item\r\nwhere it_desc = 'ITEM IT'"),
                      QStringLiteral("ITEM")},
        QualifierCase{"TableInList", 1, QStringLiteral("select it_code from item, vat"), QStringLiteral("ITEM")},
        QualifierCase{"OtherTableOnly", 1, QStringLiteral("select s.is_qty from itemsale s"), QString()},
        QualifierCase{"ColumnNamedLikeTable", 1, QStringLiteral("select v.item from vat v"), QString()},
        QualifierCase{"DocumentAlias", 3, QStringLiteral("select d.rc_value from receipt d order by 1"),
                      QStringLiteral("D")},
        QualifierCase{"DocumentBeforeOrder", 3, QStringLiteral("SELECT RC_DATE FROM RECEIPT\nORDER BY RC_DATE"),
                      QStringLiteral("RECEIPT")},
        QualifierCase{"PartyAlias", 2, QStringLiteral("select a.acc_code from account a"), QStringLiteral("A")},
        QualifierCase{"QuotedAliasIsNotUsed", 1, QStringLiteral("select \"a b\".it_code from item \"a b\""), QString()},
        QualifierCase{"GeneralList", 0, QStringLiteral("select it_code from item"), QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReportRecordCondition, ByKindAndCardCodeAsParameter)
{
    // The last argument replaces the usual alias of the kind; the calls further down leave it out
    // and get IT, R, C, B or CD.
    EXPECT_EQ(TReportListForm::RecordCondition(1, 5, 0, QStringLiteral("ITEM")), u"ITEM.IT_ID=5");
    // A document row needs both numbers, the id and the position: 7 and 2 give RC_ID=7 AND
    // RC_POS=2.
    EXPECT_EQ(TReportListForm::RecordCondition(3, 7, 2, QStringLiteral("D")), u"D.RC_ID=7 AND D.RC_POS=2");
    EXPECT_EQ(TReportListForm::RecordCondition(1, 5, 0), u"IT.IT_ID=5");
    EXPECT_EQ(TReportListForm::RecordCondition(3, 7, 2), u"R.RC_ID=7 AND R.RC_POS=2");
    EXPECT_EQ(TReportListForm::RecordCondition(4, 3, 0), u"C.CA_POS=3");
    EXPECT_EQ(TReportListForm::RecordCondition(6, 12, 0), u"B.BR_SN=12");
    // The card code is text, so the condition names a parameter instead of carrying the value;
    // CardCodeGoesInAsParameter shows the effect in a real run.
    EXPECT_EQ(TReportListForm::RecordCondition(5, 0, 0), u"CD.CD_CODE=:RECORD_CD_CODE");
    // Mode 0 is the general list, which has no record to filter by, so even an id of 5 gives no
    // condition.
    EXPECT_TRUE(TReportListForm::RecordCondition(0, 5, 0).isEmpty());
    // With an empty condition the statement comes back untouched, without even the change to
    // capitals seen in the filter cases.
    EXPECT_EQ(TReportListForm::AddRecordFilter(QStringLiteral("select 1 from dual"), QString()), u"select 1 from dual");
}

TEST(ReportStatementText, OnlyOneSelect)
{
    EXPECT_TRUE(TReportListForm::IsSingleSelectText(QStringLiteral("  select * from item")));
    EXPECT_TRUE(TReportListForm::IsSingleSelectText(QStringLiteral("WITH X AS (SELECT 1 A FROM DUAL) SELECT A FROM X")));
    // A semicolon inside a literal does not separate statements, and one at the very end, with
    // blanks behind it, is accepted. Text after a semicolon makes it a second statement, as in the
    // DELETE case below.
    EXPECT_TRUE(TReportListForm::IsSingleSelectText(QStringLiteral("select 'a;b' from dual;  ")));
    EXPECT_FALSE(TReportListForm::IsSingleSelectText(QStringLiteral("update item set it_desc = 'x'")));
    EXPECT_FALSE(TReportListForm::IsSingleSelectText(QStringLiteral("execute block as begin end")));
    EXPECT_FALSE(TReportListForm::IsSingleSelectText(QStringLiteral("select 1 from dual; delete from item")));
    EXPECT_FALSE(TReportListForm::IsSingleSelectText(QString()));
}

TEST(ReportSeparators, ByChoice)
{
    EXPECT_EQ(TReportListForm::SeparatorText(0, QString()), QString());
    EXPECT_EQ(TReportListForm::SeparatorText(2, QString()), u"\t");
    EXPECT_EQ(TReportListForm::SeparatorText(3, QString()), u";");
    // Choice 5 takes the second argument as the separator itself, while choice 6 reads it as a
    // character code: "124" gives "|", and "x", which is no number, gives nothing.
    EXPECT_EQ(TReportListForm::SeparatorText(5, QStringLiteral("||")), u"||");
    EXPECT_EQ(TReportListForm::SeparatorText(6, QStringLiteral("124")), u"|");
    EXPECT_EQ(TReportListForm::SeparatorText(6, QStringLiteral("x")), QString());
}

// Reports over the items of a private database, written as text files into a
// temporary folder; message boxes are collected.
class ReportListTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // A failed assertion here ends SetUp, and GoogleTest then skips the test body, so no
        // report runs without a folder to write to.
        ASSERT_TRUE(m_dir.isValid());
        // The Greek descriptions also exercise the code page conversion of the output file. Of the
        // three codes only aXb fits the pattern a%b, which the parameter test relies on.
        addItem(5, QStringLiteral("A5"), QStringLiteral("Καφές"));
        addItem(6, QStringLiteral("aXb"), QStringLiteral("Τσάι"));
        addItem(7, QStringLiteral("C7"), QStringLiteral("Ζάχαρη"));
    }

    void exec(const QString &sql, const QVariantMap &params = {})
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.setParam(it.key(), it.value());
        query.execute();
        // The commit makes the rows visible to other transactions, such as the one a report runs
        // in, and the retaining form keeps this shared transaction usable for the next call.
        DataMod->IBTransaction.commitRetaining();
    }

    void addItem(int id, const QString &code, const QString &desc)
    {
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, REC_VERSION) "
                            "VALUES (:ID, :CODE, :DESC, :DESC, 1, CURRENT_DATE, 1)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("CODE"), code}, {QStringLiteral("DESC"), desc}});
    }

    // A text report (";" between columns) of the mode into out.txt, with the
    // definitions of the item code and description columns.
    void addReport(int id, int mode, const QString &sql)
    {
        // Print mode 3 is the text file and separator 3 the semicolon, the same choice as in
        // SeparatorText. The statement is stored as bytes in the Greek Windows code page, and the
        // path ends with a slash because the file name is stored apart from it.
        exec(QStringLiteral("INSERT INTO REPORT (RP_ID, RP_CODE, RP_DESC, RP_QUERY, RP_MODE, RP_PRINTMODE, RP_PATH, "
                            "RP_FILENAME, RP_SEPID) VALUES (:ID, :CODE, 'Είδη', :QUERY, :MODE, 3, :PATH, 'out.txt', 3)"),
             {{QStringLiteral("ID"), id},
              {QStringLiteral("CODE"), QString::number(id)},
              {QStringLiteral("QUERY"), QVariant(ConvertCodePage(sql, CodePageWindowsGreek))},
              {QStringLiteral("MODE"), mode},
              {QStringLiteral("PATH"), QString(m_dir.path() + u'/')}});
        // A run ends without output when a column has no definition, so the test reports name
        // their columns IT_CODE and IT_DESC, whatever table they read.
        addField(id, QStringLiteral("IT_CODE"), QStringLiteral("ITEM.IT_CODE"));
        addField(id, QStringLiteral("IT_DESC"), QStringLiteral("ITEM.IT_DESC"));
    }

    void addField(int reportId, const QString &field, const QString &origin)
    {
        // The id comes from the sequence, so that several reports in one test can have their
        // definitions side by side.
        exec(QStringLiteral("INSERT INTO REPORTFIELDS (RPF_ID, RP_ID, RPF_FIELD, RPF_FIELDNAME, RPF_ORIGIN, RPF_WIDTH) "
                            "VALUES (GEN_ID(REPORTFIELD_SEQ, 1), :RP_ID, :FIELD, :FIELD, :ORIGIN, 10)"),
             {{QStringLiteral("RP_ID"), reportId}, {QStringLiteral("FIELD"), field}, {QStringLiteral("ORIGIN"), origin}});
    }

    QString outputText() const
    {
        QFile file(m_dir.filePath(QStringLiteral("out.txt")));
        // A missing file and an empty one both give an empty string, so the tests that expect no
        // output accept either.
        return file.open(QIODevice::ReadOnly) ? ConvertCodePage(file.readAll(), CodePageWindowsGreek) : QString();
    }

    std::unique_ptr<TReportListForm> openList(int mode)
    {
        auto form = std::make_unique<TReportListForm>(nullptr, mode);
        // The unique_ptr owns the window; if closing also deleted it, it would be freed twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->EnsureCreated();
        return form;
    }

    QStringList m_messages;
    // The callback writes to m_messages, which is declared before it and is therefore built
    // earlier and destroyed later.
    MessageAnswerer m_answerer{[this](const MessageRequest &request) {
        m_messages << request.text;
        return int(mrOk);
    }};
    // GoogleTest builds a new fixture object for each test, so every test starts with an empty
    // folder and cannot read the out.txt of another one.
    QTemporaryDir m_dir;
};

TEST_F(ReportListTest, ItemReportIsLimitedToTheItemOfTheForm)
{
    // The comment at the end of the statement has to be gone before the record condition is added;
    // the check for ALL ITEMS below looks for it in capitals, as the final text is.
    addReport(1, 1, QStringLiteral("select it.it_code, it.it_desc from item it where it.it_id > 0 -- all items\r\n"));
    auto form = openList(1);
    // The record is set after the list is opened and before the run, which builds its condition
    // from it.
    form->RecordId = 5;
    ASSERT_TRUE(form->HasReports());

    ASSERT_TRUE(form->RunReport());
    EXPECT_TRUE(form->IBQuery->SelectSQL().contains(u"WHERE IT.IT_ID=5 AND  IT.IT_ID > 0"))
        << form->IBQuery->SelectSQL().toStdString();
    EXPECT_FALSE(form->IBQuery->SelectSQL().contains(u"ALL ITEMS"));
    // The separator follows every column, the last one too, and the line ends with CR and LF.
    EXPECT_EQ(outputText(), u"A5;Καφές;\r\n");
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(ReportListTest, ItemReportWithoutTheUsualAliasIsLimitedByItsTable)
{
    // The first report has no alias and must be limited by ITEM.IT_ID=6, the second by I.IT_ID=6.
    // The usual IT would be an unknown name in both.
    addReport(1, 1, QStringLiteral("SELECT IT_CODE, IT_DESC FROM ITEM"));
    addReport(2, 1, QStringLiteral("select i.it_code, i.it_desc from item i order by i.it_code"));
    auto form = openList(1);
    form->RecordId = 6;
    ASSERT_TRUE(form->HasReports());

    for (int row = 0; row < 2; ++row) {
        // Both reports must write the same line, so the file of the first pass is removed;
        // otherwise it could pass for the result of the second.
        QFile::remove(m_dir.filePath(QStringLiteral("out.txt")));
        // Record numbers start at 1, so the loop's row 0 selects the first report.
        form->ReportQry->SetRecNo(row + 1);
        ASSERT_TRUE(form->RunReport()) << m_messages.join(u'|').toStdString();
        EXPECT_EQ(outputText(), u"aXb;Τσάι;\r\n") << form->IBQuery->SelectSQL().toStdString();
    }
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();
}

TEST_F(ReportListTest, ItemReportThatDoesNotReadItemsSaysSoAndWritesNothing)
{
    // The columns carry the names that have definitions, so the run can only be refused for the
    // missing ITEM table and not for an undefined column.
    addReport(1, 1, QStringLiteral("select vat_id as it_code, vat_id as it_desc from vat"));
    auto form = openList(1);
    form->RecordId = 6;
    EXPECT_FALSE(form->RunReport());
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages.first().contains(u"ITEM")) << m_messages.first().toStdString();
    EXPECT_TRUE(outputText().isEmpty());
}

TEST_F(ReportListTest, GeneralListIsOneWindowThatEscapeClosesWithReadableColumns)
{
    addReport(1, 0, QStringLiteral("select it.it_code, it.it_desc from item it"));
    // A QPointer turns null when the window is destroyed, which lets the test handle both a window
    // that deletes itself on closing and one that is only hidden.
    QPointer<TReportListForm> first = TReportListForm::CreateGeneralList();
    ASSERT_TRUE(first);
    first->show();
    QApplication::processEvents();
    // While the first window is open a second request gets nullptr, not the existing window.
    EXPECT_EQ(TReportListForm::CreateGeneralList(), nullptr);
    EXPECT_EQ(first->ReportQry->RecordCount(), 1);
    for (int column = 0; column < 4; ++column)
        EXPECT_GE(first->GrdList->columnWidth(column), 100) << column;

    first->activateWindow();
    first->GrdList->setFocus();
    // The key goes to the grid, where the focus normally is, so the test also shows that the grid
    // does not swallow Escape.
    QTest::keyClick(first->GrdList, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(!first || !first->isVisible());
    if (first)
        delete first.data();
    // Once the first window is gone the list can be opened again, so the limit to one window must
    // not outlast it.
    QPointer<TReportListForm> second = TReportListForm::CreateGeneralList();
    EXPECT_TRUE(second);
    delete second.data();
}

TEST_F(ReportListTest, RecordListShowsReadableColumnsAndEscapeClosesIt)
{
    addReport(1, 1, QStringLiteral("select it.it_code, it.it_desc from item it"));
    const TScopedHook opener(ReportListOpener(), nullptr);
    TReportListForm::InstallReportListOpener();
    QList<int> widths;
    bool shown = false;
    // The opener shows a modal window and does not return until it is closed. The checks are
    // therefore queued first and run inside the event loop of that window.
    QTimer::singleShot(0, [&] {
        auto *list = qobject_cast<TReportListForm *>(QApplication::activeModalWidget());
        // If no modal widget is reported, a visible list among the top level windows will do.
        if (!list) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *l = qobject_cast<TReportListForm *>(w); l && l->isVisible())
                    list = l;
        }
        // Leaving here keeps shown false, and the assertion after the opener call then fails the
        // test.
        if (!list)
            return;
        shown = true;
        // The widths are copied out now, because the list may no longer exist when the opener
        // returns.
        for (int column = 0; column < 4; ++column)
            widths << list->GrdList->columnWidth(column);
        list->GrdList->setFocus();
        // Escape ends the modal loop; without it the opener call below would not come back.
        QTest::keyClick(list->GrdList, Qt::Key_Escape);
    });
    TReportRecord record;
    record.Kind = 1;
    record.RecordId = 5;
    ReportListOpener()(nullptr, record);
    ASSERT_TRUE(shown);
    ASSERT_EQ(widths.size(), 4);
    for (int width : widths)
        EXPECT_GE(width, 100);
}

TEST_F(ReportListTest, ParameterStarBecomesPercent)
{
    addReport(2, 0, QStringLiteral("select it.it_code, it.it_desc from item it where it.it_code like :pcode"));
    exec(QStringLiteral("INSERT INTO REPORTPARAMS (RPP_ID, RP_ID, RPP_PARAM, RPP_NAME, RPP_DEFAULTVALUE) "
                        "VALUES (1, 2, 'PCODE', 'Κωδικός', 'x')"));
    auto form = openList(0);
    QList<TReportParamValue> asked;
    // Takes the place of the parameter dialog. It keeps a copy of the offered values before
    // changing one, so the default x can be checked, and returning true stands for confirming.
    form->ParameterEditor = [&asked](QList<TReportParamValue> &values) {
        asked = values;
        values[0].Value = QStringLiteral("a*b");
        return true;
    };

    ASSERT_TRUE(form->RunReport());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Name, u"Κωδικός");
    EXPECT_EQ(asked[0].Value, u"x");
    // The star typed by the user reaches the server as the LIKE wildcard: a*b becomes a%b, which
    // matches aXb but neither A5 nor C7.
    EXPECT_EQ(form->IBQuery->ParamByName(QStringLiteral("PCODE")).AsString(), u"a%b");
    EXPECT_EQ(outputText(), u"aXb;Τσάι;\r\n");

    // Returning false stands for a cancelled dialog. The file of the first run has to go first, or
    // the check for empty output would find its text.
    form->ParameterEditor = [](QList<TReportParamValue> &) { return false; };
    QFile::remove(form->LastFileName());
    EXPECT_FALSE(form->RunReport());
    EXPECT_TRUE(outputText().isEmpty());
}

TEST_F(ReportListTest, StatementsOtherThanOneSelectAreRefused)
{
    const QString refused = QStringLiteral("Μία εκτύπωση εκτελεί μόνο μία εντολή SELECT");
    // An UPDATE, a SELECT with an UPDATE behind it, and a block each get the same message.
    for (const QString &sql : {QStringLiteral("update item set it_desc = 'x'"),
                               QStringLiteral("select 1 from dual; update item set it_desc = 'x'"),
                               QStringLiteral("execute block as begin update item set it_desc = 'x'; end")}) {
        // The table is emptied in each pass, so the id can be used again and the new report is the
        // only one in the list.
        exec(QStringLiteral("DELETE FROM REPORT"));
        addReport(3, 0, sql);
        auto form = openList(0);
        m_messages.clear();
        EXPECT_FALSE(form->RunReport()) << sql.toStdString();
        EXPECT_EQ(m_messages, QStringList{refused}) << sql.toStdString();
    }
    // No description may have become x, which shows that the refusal came before any of the
    // updates took effect.
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                              QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_DESC = 'x'")).toInt(), 0);
}

// A generator call or a secret column named in the text is refused with a plain
// message before the statement reaches the server.
TEST_F(ReportListTest, GeneratorCallsAndSecretColumnsAreRefused)
{
    const QString refused = QStringLiteral("Μία εκτύπωση εκτελεί μόνο μία εντολή SELECT");
    const QString secret = QStringLiteral("Μία εκτύπωση δεν διαβάζει κωδικούς πρόσβασης");
    // A step of 0 reads the generator without moving it.
    const auto generator = [] {
        return fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT GEN_ID(ITEM_SEQ, 0) FROM DUAL")).toLongLong();
    };
    const qint64 before = generator();
    // The first two cases reach the generator by the function, placed behind a line break, and by
    // NEXT VALUE FOR. The third names columns of the operators' table and gets a message of its
    // own.
    const struct
    {
        QString sql;
        QString message;
    } cases[] = {
        {QStringLiteral("select it.it_code, it.it_desc from item it where\ngen_id(item_seq, -1000) < 0"), refused},
        {QStringLiteral("select it.it_code, next value for item_seq as it_desc from item it"), refused},
        {QStringLiteral("select u.user_key as it_code, u.user_salt as it_desc from users u"), secret},
    };
    for (const auto &c : cases) {
        exec(QStringLiteral("DELETE FROM REPORT"));
        addReport(9, 0, c.sql);
        auto form = openList(0);
        m_messages.clear();
        EXPECT_FALSE(form->RunReport()) << c.sql.toStdString();
        EXPECT_EQ(m_messages, QStringList{c.message}) << c.sql.toStdString();
        EXPECT_TRUE(outputText().isEmpty()) << c.sql.toStdString();
    }
    // Generators stand outside transactions, so a rollback would not undo a step of -1000. Only an
    // unchanged value shows that the call never ran.
    EXPECT_EQ(generator(), before);
}

// What the text does not name is refused by the server: the report runs as the
// report user, who may not read the operators, however the statement reaches them
// (here past the plan text the server gives out, and through a derived table).
TEST_F(ReportListTest, ReportsReadingTheOperatorsAreRefusedByTheServer)
{
    exec(QStringLiteral("UPDATE USERS SET USER_KEY = 'SECRET-HASH'"));
    for (const QString &sql :
         {LongPlanAttackText(), QStringLiteral("select * from users"),
          QStringLiteral("select c3 || '' as it_code, c4 || '' as it_desc from (select * from users) t(c0, c1, c2, c3, "
                         "c4, c5, c6, c7, c8, c9)")}) {
        exec(QStringLiteral("DELETE FROM REPORT"));
        addReport(9, 0, sql);
        auto form = openList(0);
        m_messages.clear();
        // Here RunReport does not return false: the server's error passes through it as an
        // exception and no message box appears. A run that comes back normally is a failure.
        try {
            form->RunReport();
            ADD_FAILURE() << "ran: " << sql.left(80).toStdString();
        } catch (const fb::DatabaseError &error) {
            // Code -551 is Firebird's answer to a missing privilege, so a syntax error or an
            // unknown column would not satisfy this test.
            EXPECT_EQ(error.sqlCode(), -551) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(u"USERS")) << error.message().toStdString();
        }
        EXPECT_TRUE(m_messages.isEmpty());
        EXPECT_TRUE(outputText().isEmpty());
    }
}

struct StopCase
{
    const char *name;
    bool byKey;      // Escape in the window, else a click on "Διακοπή"
    bool overServer; // a sorted report on the test server, else a count embedded
};

// GoogleTest finds this function by the type of its argument and prints the case name instead of
// the raw bytes of the struct. It has to stay in the namespace of StopCase.
void PrintTo(const StopCase &stop, std::ostream *out)
{
    *out << stop.name;
}

// The fixture already derives from the GoogleTest base class through ReportListTest, so the
// parameter comes in through WithParamInterface; TestWithParam would bring in that base a second
// time.
class ReportListStopTest : public ServerOrEmbeddedTest<ReportListTest>, public ::testing::WithParamInterface<StopCase>
{
protected:
    bool overServer() const override { return GetParam().overServer; }
    QStringList madeUsers() const override { return {UserSqlUserName(DataMod->IBase)}; }
};

// A report that would run for minutes runs off the UI thread: the list shows that
// it runs and answers while it runs (the stop is had then), the key or the button
// stops it on the server, also a sort on a server (which the server's cancel does
// not reach), long before the watchdog would, without a word, nothing stays open
// (no statement, no transaction of the report user), and the next report of the
// list runs. How soon it stops and how long the window pauses meanwhile depend on
// the machine's load: bench/framework_reportstop.cpp measures them.
TEST_P(ReportListStopTest, ALongReportStopsAndTheNextOneRuns)
{
    // The list holds the long report first and a short one second; the test stops the first and
    // then moves to the second in the same window.
    addReport(1, 0, GetParam().overServer ? LongSortedProductSql() : LongCatalogueProductSql());
    addReport(2, 0, QStringLiteral("select it.it_code, it.it_desc from item it where it.it_id = 5"));
    auto form = openList(0);
    form->show();
    form->activateWindow();
    QApplication::processEvents();

    bool barShown = false;
    bool listDisabled = false;
    bool stopFocused = false;
    // The first function acts while RunReport is still at work in the second. It only notes what
    // it sees in the three flags, and the checks follow after the run.
    const TStoppedRun run = RunStoppedAfter(
        800,
        [&] {
            // The state is read before the key or click, since stopping hides the bar and enables
            // the list again.
            barShown = form->RunBar->isVisible();
            listDisabled = !form->GrdList->isEnabled();
            stopFocused = QApplication::focusWidget() == form->RunBar->StopButton;
            if (GetParam().byKey)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_Escape);
            else
                QTest::mouseClick(form->RunBar->StopButton, Qt::LeftButton);
        },
        [&] { return form->RunReport(); });

    EXPECT_FALSE(run.Result);
    // A negative StopAt means that the stop function was never called, so the three flags above
    // would say nothing.
    ASSERT_GE(run.StopAt, 0) << "nothing answered while the report ran";
    EXPECT_FALSE(run.WatchdogFired) << "the stop did not end the report";
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(listDisabled);
    EXPECT_TRUE(stopFocused);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();
    EXPECT_TRUE(outputText().isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->RunBar->isVisible());
    EXPECT_TRUE(form->GrdList->isEnabled());
    EXPECT_FALSE(form->IBQuery->Active());
    // Counts what the report user still has open on the server; a statement or transaction left
    // behind by the stop would show up here.
    EXPECT_EQ(OpenWorkOf(UserSqlUserName(DataMod->IBase)), 0);

    // The second report runs in the window that was just stopped, so the stop must not leave a
    // state that blocks the next run.
    form->ReportQry->SetRecNo(2);
    ASSERT_TRUE(form->RunReport()) << m_messages.join(u'|').toStdString();
    EXPECT_EQ(outputText(), u"A5;Καφές;\r\n");
}

INSTANTIATE_TEST_SUITE_P(Stops, ReportListStopTest,
                         ::testing::Values(StopCase{"ByEscape", true, false}, StopCase{"ByTheButton", false, false},
                                           StopCase{"ASortOverTheServerByEscape", true, true},
                                           StopCase{"ASortOverTheServerByTheButton", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Closing the list while a report runs stops the report and closes the list
// once it has ended.
TEST_F(ReportListTest, ClosingTheListWhileAReportRunsStopsItFirst)
{
    addReport(1, 0, LongCatalogueProductSql());
    // Unlike openList, this leaves the window's own handling of closing in place, and the QPointer
    // shows when it has deleted itself.
    QPointer<TReportListForm> form = new TReportListForm(nullptr, 0);
    form->EnsureCreated();
    form->show();
    bool closedAtOnce = true;
    // close() is called while the report runs and must answer false, as the window can only go
    // once RunReport has returned.
    const TStoppedRun run = RunStoppedAfter(500, [&] { closedAtOnce = form->close(); },
                                            [&] { return form->RunReport(); });
    EXPECT_FALSE(run.Result);
    EXPECT_FALSE(closedAtOnce);
    EXPECT_LT(run.EndAt - run.StopAt, 2000);
    EXPECT_FALSE(run.WatchdogFired);
    // The postponed close needs the event loop, and the deletion is a posted event that the next
    // line delivers explicitly.
    QTest::qWait(50);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    // Does nothing when the pointer is null as expected, and frees the window if the check above
    // failed.
    delete form.data();
}

TEST_F(ReportListTest, ReportRunsInReadOnlyTransaction)
{
    addReport(4, 0, QStringLiteral("select it.it_code, it.it_desc from item it"));
    auto form = openList(0);
    ASSERT_TRUE(form->RunReport());
    // The write goes through the report's own transaction and names an item that exists, so a
    // missing row cannot be what keeps it from succeeding.
    fb::Query write(form->IBQuery->Transaction(), QStringLiteral("UPDATE ITEM SET IT_DESC = 'x' WHERE IT_ID = 5"));
    EXPECT_ANY_THROW(write.execute());
}

TEST_F(ReportListTest, CardCodeGoesInAsParameter)
{
    exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, REC_VERSION) "
                        "VALUES ('C1', 'Πελάτης', CURRENT_DATE, 1)"));
    addReport(5, 5, QStringLiteral("select cd.cd_code as it_code, cd.cd_name as it_desc from card cd"));
    // addReport has defined the two columns with ITEM as their origin; they are replaced so that
    // they point to the CARD columns this report reads.
    exec(QStringLiteral("DELETE FROM REPORTFIELDS"));
    addField(5, QStringLiteral("IT_CODE"), QStringLiteral("CARD.CD_CODE"));
    addField(5, QStringLiteral("IT_DESC"), QStringLiteral("CARD.CD_NAME"));

    auto form = openList(5);
    // As a parameter the whole text is compared with the card code and matches nothing. Were it
    // joined into the statement, its quotes would end the literal and the condition would hold for
    // every card.
    form->RecordCode = QStringLiteral("X' OR '1'='1");
    EXPECT_FALSE(form->RunReport());
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Δεν βρέθηκαν εγγραφές")});

    form->RecordCode = QStringLiteral("C1");
    ASSERT_TRUE(form->RunReport());
    EXPECT_EQ(outputText(), u"C1;Πελάτης;\r\n");
}

TEST_F(ReportListTest, ColumnWithoutDefinitionEndsSilently)
{
    // IT_DESC2 exists in the table and is filled by addItem, but addReport defines only the other
    // two columns.
    addReport(6, 0, QStringLiteral("select it.it_code, it.it_desc, it.it_desc2 from item it"));
    auto form = openList(0);
    EXPECT_FALSE(form->RunReport());
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(outputText().isEmpty());
}

TEST_F(ReportListTest, ListShowsOnlyReportsOfItsKind)
{
    // The statement reads items although the report is of mode 2: the list goes by the stored mode
    // and not by the table in the text.
    addReport(7, 2, QStringLiteral("select it.it_code, it.it_desc from item it"));
    EXPECT_FALSE(openList(1)->HasReports());
    auto form = openList(2);
    ASSERT_TRUE(form->HasReports());
    EXPECT_EQ(form->ReportQry->FieldByName(QStringLiteral("PRINTMODE_TEXT")).AsString(), u"Αρχείο Κειμένου (.txt)");
}

TEST_F(ReportListTest, HiddenReportRightClosesTheReportButton)
{
    // Group 2 gets the value 1 for this right and group 3 the value 4, while group 1 gets no row
    // here. Only group 2 is refused, so a row alone does not take the right away.
    exec(QStringLiteral("INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_DATA, REC_VERSION) VALUES (900, 2, 991113, 1, 1)"));
    exec(QStringLiteral("INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_DATA, REC_VERSION) VALUES (901, 3, 991113, 4, 1)"));
    EXPECT_FALSE(TReportListForm::ReportsAllowed(2));
    EXPECT_TRUE(TReportListForm::ReportsAllowed(1));
    EXPECT_TRUE(TReportListForm::ReportsAllowed(3));
    // The main window's general list is refused to group 2 by every road.
    const TScopedHook<TLoginSession> session{CurrentLoginSession()};
    // CreateGeneralList takes no group, so the test changes the one in the current session.
    CurrentLoginSession().UserGroupId = 2;
    EXPECT_EQ(TReportListForm::CreateGeneralList(), nullptr);
    CurrentLoginSession().UserGroupId = 1;
    std::unique_ptr<TReportListForm> list(TReportListForm::CreateGeneralList());
    EXPECT_NE(list, nullptr);
}

TEST_F(ReportListTest, ReportButtonOpensNothingWithoutReportsOfTheKind)
{
    const TScopedHook opener(ReportListOpener(), nullptr);
    TReportListForm::InstallReportListOpener();
    ASSERT_TRUE(ReportListOpener());
    // The only report is of mode 2 and the record below of kind 1, so there is nothing to list.
    addReport(8, 2, QStringLiteral("select it.it_code, it.it_desc from item it"));
    TReportRecord record;
    record.Kind = 1;
    record.RecordId = 5;
    // The call must return by itself: no key press is queued here to close a modal window, as
    // there is in the test of the record list.
    ReportListOpener()(nullptr, record);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
