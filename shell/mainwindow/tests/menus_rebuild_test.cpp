/*
 * Checks the rebuild command against a test database: it asks before deleting bad price rows, and
 * its dialog opens only if the operator agrees or there is nothing to delete. A counting dialog is
 * registered under the name the command opens, and a MessageAnswerer replies to the question. Bad
 * rows are counted through TRebuildCleanup before and after, so the tests see what was really
 * deleted.
 */
#include "../UtilityCommands.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/ui/MessageAnswerer.h>
#include <framework/recordforms/ProjClss.h>
#include <testsupport/datamodfixture.h>

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class RebuildCommandTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        FormRegistry().Register(QStringLiteral("T_RebuildForm"), [this] {
            auto *dialog = new QDialog;
            // The zero timer fires once an event loop runs, so a modal dialog closes itself
            // instead of blocking the test. The dialog is the timer's context, so nothing fires if
            // it is destroyed first.
            QTimer::singleShot(0, dialog, [this, dialog] {
                ++dialogsShown;
                dialog->reject();
            });
            return dialog;
        });
    }

    void TearDown() override
    {
        // The factory captures this fixture, so it must not stay registered after the test.
        FormRegistry().Unregister(QStringLiteral("T_RebuildForm"));
        DataModTest::TearDown();
    }

    void addPriceWithoutDate()
    {
        fb::Query insert(&DataMod->IBTransaction,
                         QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, VAT_CODE) VALUES (GEN_ID(ITEMPRICE_SEQ, 1), NULL)"));
        insert.execute();
        // TRebuildCleanup is given the database and not this transaction, so the row is committed
        // before anything counts it.
        DataMod->IBTransaction.commit();
        DataMod->IBTransaction.start();
    }

    qint64 badPrices()
    {
        // Starts a new transaction before each count, so none is left open from before the command
        // ran.
        DataMod->IBTransaction.commit();
        DataMod->IBTransaction.start();
        return TRebuildCleanup(DataMod->IBase).Count().Prices;
    }

    int dialogsShown = 0;
    QStringList questions;
};

struct RebuildCase
{
    const char *Name;
    int Answer;
    bool Deleted;
    int Dialogs;
};

class RebuildAnswer : public RebuildCommandTest, public ::testing::WithParamInterface<RebuildCase>
{
};

TEST_P(RebuildAnswer, DeletesOnlyAfterYes)
{
    const RebuildCase &c = GetParam();
    addPriceWithoutDate();
    // The database may already hold such rows, so the refusing cases compare with this number and
    // not with 1.
    const qint64 before = badPrices();
    ASSERT_GE(before, 1);
    {
        MessageAnswerer answerer([&](const MessageRequest &request) {
            questions.append(request.text);
            return c.Answer;
        });
        RunRebuildCommand(nullptr);
    }
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(badPrices(), c.Deleted ? 0 : before);
    EXPECT_EQ(dialogsShown, c.Dialogs);
}

INSTANTIATE_TEST_SUITE_P(Cases, RebuildAnswer,
                         ::testing::Values(RebuildCase{"Yes", mrYes, true, 1}, RebuildCase{"No", mrNo, false, 0},
                                           RebuildCase{"Cancel", mrCancel, false, 0}),
                         [](const ::testing::TestParamInfo<RebuildCase> &info) { return std::string(info.param.Name); });

TEST_F(RebuildCommandTest, CleanDatabaseAsksNothingAndShowsTheDialog)
{
    // Removes every counted kind first. A leftover of another kind could raise the question too,
    // hence the check of Total() as well as of the prices.
    TRebuildCleanup(DataMod->IBase).Run();
    ASSERT_EQ(badPrices(), 0);
    ASSERT_EQ(TRebuildCleanup(DataMod->IBase).Count().Total(), 0);
    {
        MessageAnswerer answerer([&](const MessageRequest &request) {
            questions.append(request.text);
            // If a question were asked after all, Cancel would also keep the dialog from opening.
            return int(mrCancel);
        });
        RunRebuildCommand(nullptr);
    }
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(dialogsShown, 1);
}

} // namespace
