/*
 * Opens the bank form for a session in user group 2 and checks what a row of USERRIGHT takes away:
 * menu items, the controller's rights, the records listed and the warnings shown. The row is
 * written first, then the form is created, given its tag and shown, so both are in place at the
 * first show. The last test needs no form: it fills a memory dataset and checks the parameter text
 * built from it.
 */
#include "genform_fixture.h"

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ShortcutParam.h>

#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/data/memdata.h>

#include <testsupport/scopedhook.h>

#include <QAction>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Stands both in JOB_ID of the granted rows and in the form's tag, which ties the form to its row.
constexpr int BankRightId = 60501;

// The rights word of USERRIGHT and the five menu items it leaves enabled.
struct RightsCase
{
    const char *name;
    int urData;  // -1: no row for the group
    // A flag is true while its bit is clear: a set bit takes the right away.
    bool window, add, edit, remove, view;
};

class GenDbFormRightsTest : public GenFormTest, public ::testing::WithParamInterface<RightsCase>
{
protected:
    void SetUp() override
    {
        GenFormTest::SetUp();
        CurrentLoginSession().UserGroupId = 2;
    }
    void TearDown() override
    {
        // The group set on the session outlives the fixture, so it goes back to 0 for the next
        // test.
        CurrentLoginSession().UserGroupId = 0;
        GenFormTest::TearDown();
    }
    void grant(int jobId, int group, int urData)
    {
        exec(QStringLiteral("INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_ON, UR_DATA, REC_VERSION)"
                            " VALUES (GEN_ID(USERRIGHT_SEQ, 1), %1, %2, 'T', %3, 1)")
                 .arg(group)
                 .arg(jobId)
                 .arg(urData));
    }
};

TEST_P(GenDbFormRightsTest, RightsWordDisablesTheMenuItems)
{
    const RightsCase &c = GetParam();
    if (c.urData >= 0)
        grant(BankRightId, 2, c.urData);
    // Group 1 has all five bits set. If the form took this row for group 2, the NoRow and Zero
    // cases would fail.
    grant(BankRightId, 1, 31);
    TBankForm &f = create(1, 1);
    f.SetTag(BankRightId);
    show();
    EXPECT_EQ(f.RecEnable->isEnabled(), c.window);
    EXPECT_EQ(f.RecNew->isEnabled(), c.add);
    EXPECT_EQ(f.RecEdit->isEnabled(), c.edit);
    EXPECT_EQ(f.RecDel->isEnabled(), c.remove);
    EXPECT_EQ(f.RecView->isEnabled(), c.view);
    const T_GenBase::TRights &rights = f.Controller()->Rights;
    EXPECT_EQ(rights.Insert, c.add);
    EXPECT_EQ(rights.Edit, c.edit);
    EXPECT_EQ(rights.Delete, c.remove);
    EXPECT_EQ(rights.View, c.view);
    // Without the view right the list stays empty.
    EXPECT_EQ(f.BankFDS->RecordCount(), c.view ? 3 : 0);
}

// The bits are 1 window, 2 insert, 4 edit, 8 delete and 16 view, so 18 = 2 + 16 turns off new and
// view, and 31 turns off all five. A missing row and a word of 0 both leave everything enabled.
INSTANTIATE_TEST_SUITE_P(
    Words, GenDbFormRightsTest,
    ::testing::Values(RightsCase{"NoRow", -1, true, true, true, true, true},
                      RightsCase{"Zero", 0, true, true, true, true, true},
                      RightsCase{"Window", 1, false, true, true, true, true},
                      RightsCase{"Insert", 2, true, false, true, true, true},
                      RightsCase{"Edit", 4, true, true, false, true, true},
                      RightsCase{"Delete", 8, true, true, true, false, true},
                      RightsCase{"View", 16, true, true, true, true, false},
                      RightsCase{"InsertAndView", 18, true, false, true, true, false},
                      RightsCase{"All", 31, false, false, false, false, false}),
    [](const ::testing::TestParamInfo<RightsCase> &info) { return std::string(info.param.name); });

TEST_F(GenDbFormRightsTest, RefusedActionsShowTheirWarnings)
{
    grant(BankRightId, 2, 18);
    TBankForm &f = create(0, 1);
    f.SetTag(BankRightId);
    show();
    f.GoSearch();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Δεν επιτρέπεται προβολή εγγραφών")});
    // Emptied so that the next check sees only what F3 asks: without the view right the key does
    // nothing, and gives no warning either.
    answers.Asked.clear();
    key(Qt::Key_F3);
    EXPECT_TRUE(answers.Asked.isEmpty());
    EXPECT_EQ(f.FilterShown, 0);
    f.ToolNew->click();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Δεν επιτρέπεται καταχώρηση νέων εγγραφών")});
}

TEST_F(GenDbFormRightsTest, FormWithoutRightIdIsNeverRestricted)
{
    // All five bits are set for job 0, and the test gives the form no tag: such a row must not
    // restrict it.
    grant(0, 2, 31);
    TBankForm &f = open(1, 1);
    for (QAction *item : {f.RecEnable, f.RecNew, f.RecEdit, f.RecDel, f.RecView})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    EXPECT_FALSE(f.ToolReport->isVisible());
}

TEST_F(GenDbFormRightsTest, ReportButtonOpensNothingWithoutTheKindsKey)
{
    int opened = 0;
    // Counts the calls to the opener. The counter is declared first so that it outlives the hook
    // that refers to it.
    const TScopedHook opener(ReportListOpener(), [&opened](QWidget *, const TReportRecord &) { ++opened; });
    TBankForm &f = create(0, 1);
    f.SetReportKind(1);
    show();
    EXPECT_TRUE(f.ToolReport->isVisible());
    f.ToolReport->click();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(answers.Asked.isEmpty());
}

TEST(ShortcutParamTextTest, ParameterTextByKind)
{
    TdxMemData master;
    // SL_ID and WH_ID2 get no value below, which gives the two &N entries of kind 2.
    for (const char *name : {"IT_ID", "DS_ID", "CA_POS", "RC_OPERATOR", "PA_ID", "SL_ID", "SD_ID", "ACC_ID", "WH_ID", "WH_ID2"})
        master.AddField(QString::fromLatin1(name), ftInteger);
    master.AddField(QStringLiteral("ACC_CODE"), ftString, 15);
    master.AddField(QStringLiteral("RC_COMMENT"), ftString, 40);
    master.AddField(QStringLiteral("CD_CODE"), ftString, 15);
    master.Open();
    master.Append();
    // Writes into the current record, so it is called only between Append or Edit and the
    // following Post.
    auto set = [&master](const char *name, const QVariant &value) { master.FieldByName(QString::fromLatin1(name)).SetValue(value); };
    set("IT_ID", 42);
    set("DS_ID", 7);
    set("ACC_CODE", QStringLiteral("Π001"));
    set("CA_POS", 2);
    set("RC_OPERATOR", 5);
    set("PA_ID", 1);
    set("SD_ID", 3);
    set("RC_COMMENT", QStringLiteral("σχόλιο"));
    set("WH_ID", 4);
    set("ACC_ID", 900);
    set("CD_CODE", QStringLiteral("C12"));
    master.Post();
    const struct
    {
        int kind;
        QString text;
    } rows[] = {
        {1, QStringLiteral("42")},
        // The seller SL_ID is empty; WH_ID2 comes last without a comma.
        {2, QStringLiteral("7,Π001,2,5,1,&N,3,σχόλιο,4,&N")},
        {3, QStringLiteral("900")},
        {6, QStringLiteral("C12")},
        {0, QString()},
        {7, QString()},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ShortcutParamText(master, row.kind), row.text) << row.kind;

    // A comma in the comment is quoted, so the values after it keep their places.
    master.Edit();
    set("RC_COMMENT", QStringLiteral("α, β"));
    master.Post();
    const QString text = ShortcutParamText(master, 2);
    EXPECT_EQ(text, QStringLiteral("7,Π001,2,5,1,&N,3,\"α, β\",4,&N"));
    const QStringList values = SplitShortcutParam(text);
    // A plain split at commas would give 11 parts, as the comment holds one itself. The count is
    // asserted first because at() needs a valid index.
    ASSERT_EQ(values.size(), 10);
    EXPECT_EQ(values.at(7), QStringLiteral("α, β"));
    EXPECT_EQ(values.at(8), QStringLiteral("4"));
}

} // namespace
