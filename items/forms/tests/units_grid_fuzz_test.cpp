// "Μονάδες Μέτρησης" under generated sequences of keys, clicks and commands, compared with the
// model of a code table's grid, its MyData cell a look-up list: a few seeds here, thousands in
// the long run; the sequences the runs found, shrunk to their shortest, are kept as cases.
#include <testsupport/forms/itemsidefixture.h>

#include <framework/recordforms/AuxForm.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/gridfuzz/codetablegrid.h>

#include <gtest/gtest.h>


namespace {

// The columns as the model knows them; the MyData list's items as the database holds them.
QList<TModelColumn> UnitColumns()
{
    TModelColumn myData { QStringLiteral("MSU_NAME"), TModelColumn::List };
    const std::unique_ptr<fb::Query> units = fb::SelectRows(DataMod->IBTransaction,
        QStringLiteral("SELECT MSU_CODE, MSU_NAME FROM MYDATA_MEASUREMENTUNIT ORDER BY MSU_CODE"));
    while (units->next()) {
        myData.ItemValues << units->asString(0).trimmed();
        myData.Items << units->asString(1).trimmed();
    }
    return { { QStringLiteral("SU_CODE"), TModelColumn::Text, 3, true }, { QStringLiteral("SU_DESC"), TModelColumn::Text, 19 },
        myData };
}

std::unique_ptr<TGridModel> UnitsModel()
{
    TCodeTableRules rules;
    rules.Seed = { { QStringLiteral("ΤΕΜ"), QStringLiteral("Τεμάχια"), QStringLiteral("1") },
        { QStringLiteral("KG"), QStringLiteral("Κιλά"), QStringLiteral("2") } };
    // The window lists the units by code.
    rules.OrderBy = 0;
    return std::make_unique<TCodeTableModel>(UnitColumns(), rules);
}

class UnitsGridFuzz : public ItemSideTest
{
protected:
    void SetUp() override
    {
        ItemSideTest::SetUp();
        // Each box comes in front of the window, takes the focus and gives it back, as a box does.
        answers.InFront = true;
        grid = std::make_unique<TCodeTableUnderTest>(
            QStringLiteral("Μονάδες Μέτρησης"), [this] { return &aux(open("TStockUnitsForm")); },
            [this] {
                execute(QStringLiteral("DELETE FROM STOCKUNIT"));
                execute(QStringLiteral("INSERT INTO STOCKUNIT (SU_ID, SU_CODE, SU_DESC, MSU_CODE) "
                                       "VALUES (GEN_ID(STOCKUNIT_SEQ, 1), 'ΤΕΜ', 'Τεμάχια', '1')"));
                execute(QStringLiteral("INSERT INTO STOCKUNIT (SU_ID, SU_CODE, SU_DESC, MSU_CODE) "
                                       "VALUES (GEN_ID(STOCKUNIT_SEQ, 1), 'KG', 'Κιλά', '2')"));
            },
            [] {
                return ReadStoredRows(
                    QStringLiteral("SELECT SU_CODE, SU_DESC, MSU_CODE FROM STOCKUNIT ORDER BY SU_ID"), UnitColumns());
            },
            UnitsModel, answers);
    }

    void TearDown() override
    {
        grid.reset();
        ItemSideTest::TearDown();
    }

    std::unique_ptr<TCodeTableUnderTest> grid;
};

TEST_F(UnitsGridFuzz, GeneratedSequencesStoreWhatTheModelSays)
{
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 12, 16);
    ExpectNoFailures(FuzzGrid(*grid, seeds.From, seeds.Count, seeds.Length, seeds.Long), grid->Name());
}

// The sequences the generated runs failed on, shrunk to their shortest (model columns: 0 the
// code, 1 the description, 2 the MyData list).
const char *const UnitsKeptCases[] = {
        // Row 2's Περιγραφή, a row typed with a unit picked by Down in its list, Insert, a
        // fourth row typed, the window closed with Ναι.
        "{@1.1}{Down}3{Tab}Litra{Tab}{Down}{Tab}{Ins}4{Tab}Gramma{Tab}{Close:Yes}",
        // The same as a clerk typed it, the question Insert asks answered by its Tab: the empty
        // row Insert dropped had the focus in its cell, and the box gave it back to the grid,
        // whose new row takes the keys after.
        "{@1.1}{Down}3{Tab}Litra{Tab}{Down}{Tab}{Ins}Gramma{Tab}{Close:Yes}",
        // Both from Μεταβολή, as the walk through the program began.
        "{Edit}{@1.1}{Down}3{Tab}Litra{Tab}{Down}{Tab}{Ins}4{Tab}Gramma{Tab}{Close:Yes}",
        "{Edit}{@1.1}{Down}3{Tab}Litra{Tab}{Down}{Tab}{Ins}Gramma{Tab}{Close:Yes}",
        // Letters typed one after another into the open list search for an item that starts
        // with all of them: none does, and the first letter's item stays highlighted, taken by
        // a close, Enter, a click on another row or Tab.
        "{@0.2}ΛΜ{Close:Yes}", "{Enter}{Enter}ΜΛ{Enter}{Ok}", "{Tab}{Enter}ΜΛ{@0.0}{Esc}",
        "{@1.1}{Enter}ΜΛ{Delete}{Ok}",
        // A click on the open list's own cell closes the list; Αποδοχή then saves and closes.
        "{Down}{Enter}{Tab}{@1.2}{Ok}",
        // The item a button's click closed the list on shows in the cell, not yet taken:
        // Escape puts it back and the window stays; the list opened again starts from it, and
        // Escape in that list leaves it the cell's choice.
        "{@0.2}Μ{Delete}{Esc}{Ok}", "{@0.2}Μ{Delete}{@0.2}{Esc}{Ok}",
        // Escape in the open list takes nothing.
        "{@1.2}Μ{Esc}{Close:Yes}",
        // Enter on an emptied table starts its first row with the cursor in Κωδικός.
        "{Delete}{Delete}{Enter}I{Ok}",
        // A row refused for want of its code keeps its cell open, its text selected: the next
        // key replaces it.
        "{Ins}{Enter}E{@1.0}H{@2.0}N{Close:Yes}",
        // Every row deleted, then Insert (a save that keeps the changes for the next) or Tab on
        // the emptied table: the deletes stay pending, and Escape or Αποδοχή stores them.
        "{Delete}{Delete}{Ins}{Esc}", "{Delete}{Delete}{Ins}{Ok}", "{Down}W{@0.0}{Delete}{Delete}{Tab}{Ok}",
        // The list of a new row's empty cell, searched in and closed with Escape, opened again
        // by a click: it highlights its first item again, which a search that finds nothing
        // leaves highlighted and Insert takes (a row without its code, refused).
        "{@1.0}{Down}{Tab}{Enter}Μ{Esc}{@2.2}Λ{Ins}{Ok}",
        // Αποδοχή clicked while the MyData list is open is heard at once: the list closes on
        // the item moved to, the cell takes it, and the window saves and closes.
        "{@1.1}{Tab}{Down}{Ok}",
};

class UnitsKeptSequences : public UnitsGridFuzz, public testing::WithParamInterface<const char *>
{
};

TEST_P(UnitsKeptSequences, StoreWhatTheModelSays)
{
    const TSequenceResult result = RunSequence(*grid, ParseSteps(QString::fromUtf8(GetParam())));
    EXPECT_TRUE(result.Ambiguity.isEmpty()) << result.Ambiguity.toStdString();
    EXPECT_FALSE(result.Failed()) << result.Failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Found, UnitsKeptSequences, testing::ValuesIn(UnitsKeptCases));

// The same, played as a person's keys and clicks on a real display (run by UnitsGridOnDisplay
// in a process of its own): a few seeds and every kept sequence.
TEST_F(UnitsGridFuzz, DISABLED_OnTheDisplay)
{
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 5, 16);
    if (qEnvironmentVariableIsEmpty("HESTOVA_GRID_STEPS"))
        ExpectNoFailures(FuzzGrid(*grid, seeds.From, seeds.Count, seeds.Length, seeds.Long), grid->Name());
    if (!seeds.Long)
        ExpectKeptSequences(*grid, KeptCases(UnitsKeptCases));
}

TEST(UnitsGridOnDisplay, GeneratedAndKeptSequences)
{
    RunOnRealDisplay("UnitsGridFuzz.DISABLED_OnTheDisplay", 1200, GridRunByHand());
}

} // namespace
