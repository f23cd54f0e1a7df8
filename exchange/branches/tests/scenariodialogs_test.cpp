/*
 * Checks two dialogs for exchange scenarios. One turns a stored SQL condition on document series
 * into ticks and back into text; the other hands over the settings of the scenario its dataset
 * stands on. The tables are filled before a dialog is made, and the tests then drive its dataset
 * and methods directly.
 */
#include <exchange/branches/ScenarioDialogs.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/data/fibdataset.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

namespace {

class ScenarioDialogsTest : public DataModTest
{
protected:
    // Commits after every statement but keeps the transaction open, so the test and the dialogs
    // can go on using it.
    void exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }
};

// The purchase filter survives the dialog: series ticked from the stored text,
// one switched by a double click, the text rebuilt with every code quoted.
TEST_F(ScenarioDialogsTest, PurchaseSeriesFilterIsReadTickedAndRebuilt)
{
    // Kinds of type 1 are purchases. The ids are looked up because they belong to the test
    // database.
    const int purchaseKind = fb::SelectValue(DataMod->IBTransaction,
                                             QStringLiteral("SELECT MIN(DK_ID) FROM DOCKIND WHERE DK_TYPE = 1"))
                                 .toInt();
    const int salesKind = fb::SelectValue(DataMod->IBTransaction,
                                          QStringLiteral("SELECT MIN(DK_ID) FROM DOCKIND WHERE DK_TYPE <> 1"))
                              .toInt();
    // MIN over no rows gives null, which becomes 0, so this stops the test when there is no
    // purchase kind.
    ASSERT_GT(purchaseKind, 0);
    // Series already in the database would upset the exact count of 2 below.
    exec(QStringLiteral("DELETE FROM DOCSERIES"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (801, 'ΤΑ', 'Τιμολόγια', %1)")
             .arg(purchaseKind));
    // The code holds a quote, O'R. It must be doubled in the filter text and read back as a single
    // one.
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (802, 'O''R', 'Άλλη', %1)")
             .arg(purchaseKind));
    // A series of another kind, which the dialog must leave out.
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (803, 'ΠΩΛ', 'Πωλήσεις', %1)")
             .arg(salesKind));

    EXPECT_TRUE(TBrUpdateImpParams::RowHasParameters(1));
    EXPECT_FALSE(TBrUpdateImpParams::RowHasParameters(2));
    TBrUpdateImpParams dialog;
    dialog.ParseSeriesFilter(QStringLiteral(" AND DS_CODE IN ('O''R')"));
    EXPECT_EQ(dialog.SeriesMDS->RecordCount(), 2) << "purchase series only";
    EXPECT_EQ(dialog.BuildSeriesFilter(), QStringLiteral(" AND DS_CODE IN ('O''R')"));
    ASSERT_TRUE(dialog.SeriesMDS->Locate(QStringLiteral("DS_CODE"), QStringLiteral("ΤΑ")));
    // RecNo counts from 1 and model rows from 0, hence the - 1. Column 2 shows the tick as Ναι or
    // Όχι.
    const QModelIndex chosen = dialog.SeriesGrid->model()->index(dialog.SeriesMDS->RecNo() - 1, 2);
    EXPECT_EQ(chosen.data().toString(), QStringLiteral("Όχι"));
    dialog.SeriesGridDblClick(chosen);
    EXPECT_EQ(dialog.SeriesGrid->model()->index(dialog.SeriesMDS->RecNo() - 1, 2).data().toString(), QStringLiteral("Ναι"));
    // The whole text is compared, so the order counts too: O'R comes before ΤΑ, although ΤΑ was
    // inserted first.
    EXPECT_EQ(dialog.BuildSeriesFilter(), QStringLiteral(" AND DS_CODE IN ('O''R','ΤΑ')"));
    dialog.grab().save(ProgramFolder() + QStringLiteral("/h69a-impparams.png"));
}

TEST_F(ScenarioDialogsTest, LoadDialogHandsOverTheCurrentScenario)
{
    // The database starts without scenarios, so the two below are the only ones.
    EXPECT_FALSE(ScenariosExist(DataMod->IBTransaction));
    exec(QStringLiteral("INSERT INTO SYNCHROSET (SS_CODE, SS_DESC, SS_IMPCHECK, SS_EXPCHECK, SS_BRANCHCHECK, SS_COMMIT, "
                        "SI_CODE, SS_IMPFILTERS, SS_EXPFILTERS) VALUES ('B', 'Βράδυ', 'TF', 'FT', 'ST1,ST2', 500, 'S1', "
                        "' AND DS_CODE IN (''ΤΑ'')', '')"));
    // Inserted after B, yet the dialog must open on A, so the list does not follow the order of
    // insertion.
    exec(QStringLiteral("INSERT INTO SYNCHROSET (SS_CODE, SS_DESC) VALUES ('A', 'Πρωί')"));
    EXPECT_TRUE(ScenariosExist(DataMod->IBTransaction));
    TSynchroSetLoadFrm dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ανάκτηση αποθηκευμένου σεναρίου"));
    EXPECT_EQ(dialog.Code(), QStringLiteral("A"));
    // Moves from A to B. ReadScenario takes the row the dataset stands on, and Code and Desc
    // follow it.
    dialog.ScenarioFDS->Next();
    const TScenarioSettings settings = dialog.ReadScenario();
    EXPECT_EQ(dialog.Code(), QStringLiteral("B"));
    EXPECT_EQ(dialog.Desc(), QStringLiteral("Βράδυ"));
    EXPECT_EQ(settings.ImpCheck, QStringLiteral("TF"));
    EXPECT_EQ(settings.ExpCheck, QStringLiteral("FT"));
    EXPECT_EQ(settings.BranchCheck, QStringLiteral("ST1,ST2"));
    EXPECT_EQ(settings.ImpFilters, QStringLiteral(" AND DS_CODE IN ('ΤΑ')")) << "the leading blank and quotes kept";
    EXPECT_EQ(settings.ItemScenario, QStringLiteral("S1"));
    EXPECT_EQ(settings.Commit, 500);
}

} // namespace
