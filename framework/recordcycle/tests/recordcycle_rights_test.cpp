/*
 * Checks the path from a USERRIGHT row to what the user may do. The first suite stores a rights
 * word, reads it through ReadUserRights and runs actions on the record cycle, expecting a warning
 * and no change where the word denies them. The others compare the rights read for missing rows,
 * invalid ids and the commands kept for the supervisor group. The right words are sums of denied
 * bits: 1 window, 2 insert, 4 edit, 8 delete, 16 view.
 */
#include "recordcyclefixture.h"

#include <framework/recordcycle/UserRights.h>

#include <core/data/DataMod.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// RightHolder has no special rule for this id, so the group's row applies as it stands.
constexpr int JobId = 4711;
// The operator's group; group 1 has every right denied on the same window.
constexpr int GroupId = 2;

struct RightsCase
{
    int urData;
    T_GenBase::TAction action;
    QString warning; // empty: allowed
};

// GoogleTest finds this overload by the argument's type and prints it for a failed case.
void PrintTo(const RightsCase &c, std::ostream *os)
{
    *os << "UR_DATA " << c.urData << ", action " << c.action;
}

class RecordCycleRightsTest : public RecordCycleTest, public ::testing::WithParamInterface<RightsCase>
{
};

// The operator's group reads its rights from USERRIGHT; a denied action shows
// its warning and changes nothing.
TEST_P(RecordCycleRightsTest, DeniedActionsWarnAndChangeNothing)
{
    const RightsCase &c = GetParam();
    exec(QStringLiteral("INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_ON, UR_DATA, REC_VERSION) VALUES (9001, 2, %1, 'T', %2, 0)")
             .arg(JobId)
             .arg(c.urData));
    // 30 is 2 + 4 + 8 + 16, the four rights of the cycle, for another group on the same window. A
    // read that ignored UG_ID could return this row and deny the actions that should pass.
    exec(QStringLiteral("INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_ON, UR_DATA, REC_VERSION) VALUES (9002, 1, %1, 'T', 30, 0)")
             .arg(JobId));
    T_GenBase &gb = open();
    gb.Rights = ReadUserRights(DataMod->IBTransaction, JobId, GroupId).CycleRights();

    form->FilterAnswers = {QStringLiteral("RI_CODE = 'A1'")};
    // Edit and delete need a current record, so the list is opened first. View is granted for this
    // step so that a row denying it could not stop the preparation.
    if (c.action == T_GenBase::acEdit || c.action == T_GenBase::acDelete) {
        gb.Rights.View = true;
        ASSERT_TRUE(gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList));
    }
    // Taken after the preparation, so that it compares the denied action alone.
    const TFormState before = gb.State();
    // The allowed delete asks its question and needs this answer. A denied action must stop before
    // any question, so its warning is the one message counted below.
    answers = {mrYes};
    const bool done = gb.RunAction(c.action, T_GenBase::pgKeep);
    if (c.warning.isEmpty()) {
        EXPECT_TRUE(done);
        // An allowed action ends here because the delete with UR_DATA 2 does remove a row, and the
        // count of three below would not hold.
        return;
    }
    EXPECT_FALSE(done);
    ASSERT_EQ(answers.Asked.size(), 1);
    EXPECT_EQ(answers.Asked.at(0).text, c.warning);
    EXPECT_EQ(answers.Asked.at(0).icon, MessageIcon::Warning);
    EXPECT_EQ(gb.State(), before);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RCITEM")).toInt(), 3);
}

// 18 denies insert and view together, and each action must name its own right. 1 denies only the
// window, which CycleRights does not pass on, so a search still runs.
INSTANTIATE_TEST_SUITE_P(
    UrData, RecordCycleRightsTest,
    ::testing::Values(RightsCase{2, T_GenBase::acNew, QStringLiteral("Δεν επιτρέπεται καταχώρηση νέων εγγραφών")},
                      RightsCase{4, T_GenBase::acEdit, QStringLiteral("Δεν επιτρέπεται μεταβολή εγγραφών")},
                      RightsCase{8, T_GenBase::acDelete, QStringLiteral("Δεν επιτρέπεται διαγραφή εγγραφών")},
                      RightsCase{16, T_GenBase::acBrowse, QStringLiteral("Δεν επιτρέπεται προβολή εγγραφών")},
                      RightsCase{18, T_GenBase::acSearch, QStringLiteral("Δεν επιτρέπεται προβολή εγγραφών")},
                      RightsCase{18, T_GenBase::acNew, QStringLiteral("Δεν επιτρέπεται καταχώρηση νέων εγγραφών")},
                      RightsCase{0, T_GenBase::acNew, QString()},
                      RightsCase{1, T_GenBase::acSearch, QString()},
                      RightsCase{2, T_GenBase::acDelete, QString()}),
    [](const ::testing::TestParamInfo<RightsCase> &info) {
        // Test names must be unique and alphanumeric; 18 occurs twice, and the action number tells
        // the two apart.
        return "UrData" + std::to_string(info.param.urData) + "Action" + std::to_string(info.param.action);
    });

TEST_F(RecordCycleTest, NoRowOrNoRightIdRestrictsNothing)
{
    // 0 and -3 return before the database is asked, while 4711 goes through the query and finds no
    // row.
    for (int jobId : {0, -3, JobId}) {
        const TUserRights rights = ReadUserRights(DataMod->IBTransaction, jobId, 2);
        EXPECT_TRUE(rights.Window && rights.Insert && rights.Edit && rights.Delete && rights.View) << jobId;
    }
    const TUserRights bits = TUserRights::FromData(31);
    EXPECT_FALSE(bits.Window || bits.Insert || bits.Edit || bits.Delete || bits.View);
}

// The windows that set passwords and grant rights are the supervisors' group's;
// another group has them only by a grant of its own (a row whose bit 0 is
// clear); the password, the masked fields and the rights tree it never has.
struct HolderCase
{
    const char *Name;
    int JobId;
    int Group;
    int Row; // UR_DATA of the group's row; -1: none
    int Rights;
};

class RightHolders : public RecordCycleTest, public ::testing::WithParamInterface<HolderCase>
{
};

TEST_P(RightHolders, TheSupervisorsWindowsGoToAGroupOnlyByAGrant)
{
    const HolderCase &c = GetParam();
    // Zero is a stored row that denies nothing, which is a grant here, so only -1 may skip the
    // insert.
    if (c.Row >= 0)
        exec(QStringLiteral("INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_ON, UR_DATA, REC_VERSION) "
                            "VALUES (9101, %1, %2, 'T', %3, 0)")
                 .arg(c.Group)
                 .arg(c.JobId)
                 .arg(c.Row));
    const TUserRights rights = ReadUserRights(DataMod->IBTransaction, c.JobId, c.Group);
    // Packs the flags back into a word, the reverse of FromData, so one comparison covers all
    // five: with only Delete false the result is 8.
    const int denied = (rights.Window ? 0 : 1) | (rights.Insert ? 0 : 2) | (rights.Edit ? 0 : 4) | (rights.Delete ? 0 : 8)
                       | (rights.View ? 0 : 16);
    EXPECT_EQ(denied, c.Rights);
    // The same case without the database, which separates a wrong rule from a wrongly read row.
    EXPECT_EQ(EffectiveRightData(c.JobId, c.Group, c.Row >= 0 ? std::optional<int>(c.Row) : std::nullopt), c.Rights);
}

// Each grantable window is tried without a row, giving 31, and with row 0, giving 0. The three
// reserved ids give 31 even with row 0. Group 0 keeps its own word, and the ordinary id 30001
// takes the row as it is, so 12 denies edit and delete.
INSTANTIATE_TEST_SUITE_P(
    Holders, RightHolders,
    ::testing::Values(HolderCase{"UsersWithoutRow", 994001, 1, -1, 31}, HolderCase{"UsersGranted", 994001, 1, 0, 0},
                      HolderCase{"UsersGrantedWithoutDelete", 994001, 2, 8, 8},
                      HolderCase{"UsersRowHidden", 994001, 1, 1, 31}, HolderCase{"UsersSupervisor", 994001, 0, -1, 0},
                      HolderCase{"PosRightsWithoutRow", 739905, 3, -1, 31},
                      HolderCase{"PosRightsGranted", 739905, 3, 0, 0},
                      HolderCase{"HandheldRightsWithoutRow", 994005, 4, -1, 31},
                      HolderCase{"HandheldRightsSupervisorRow", 994005, 0, 2, 2},
                      HolderCase{"PasswordEvenGranted", 994002, 1, 0, 31},
                      HolderCase{"MaskedFieldsEvenGranted", 994003, 2, 0, 31},
                      HolderCase{"RightsTreeEvenGranted", 999999, 3, 0, 31},
                      HolderCase{"RightsTreeSupervisor", 999999, 0, -1, 0},
                      HolderCase{"OrdinaryWithoutRow", 30001, 1, -1, 0},
                      HolderCase{"OrdinaryRow", 30001, 1, 12, 12}),
    [](const ::testing::TestParamInfo<HolderCase> &info) { return std::string(info.param.Name); });

} // namespace
