/*
 * Tests the dialog that saves a set of exchange settings as a scenario in the SYNCHROSET table.
 * SetUp stores scenario A and fills settings with values that differ from that row, so a test can
 * tell which of the two ended up in the table. Each test opens the form with dialog(), edits
 * through its dataset, saves with save() and reads the row back with stored(). The replies to the
 * form's questions are set in answers beforehand, and texts() gives the questions that were asked.
 */
#include <exchange/branches/ScenarioDialogs.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <testsupport/forms/itemsidefixture.h>

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Joined with a bar, so one comparison checks the texts, their number and their order.
std::string text(const QStringList &texts)
{
    return texts.join(u'|').toStdString();
}

// The save dialog over SYNCHROSET with one stored scenario "A".
class ScenarioSaveTest : public ItemSideTest
{
protected:
    void SetUp() override
    {
        ItemSideTest::SetUp();
        // SI_CODE and SS_BRANCHCHECK are left out, so a row that still ends in two empty parts
        // shows that the settings were not written.
        execute(QStringLiteral("INSERT INTO SYNCHROSET (SS_CODE, SS_DESC, SS_IMPCHECK, SS_COMMIT) "
                               "VALUES ('A', 'Πρωί', 'FFF', 100)"));
        settings.ImpCheck = QStringLiteral("TFT");
        settings.ExpCheck = QStringLiteral("FT");
        settings.BranchCheck = QStringLiteral("ST1,ST2");
        // The doubled quote checks that a text holding quotes itself reaches the column unaltered.
        settings.ImpFilters = QStringLiteral(" AND DS_CODE IN ('O''R')") + QChar(30);
        settings.ExpFilters = QString(QChar(30));
        settings.ItemScenario = QStringLiteral("S1");
        settings.Commit = 500;
    }

    // An empty current opens the form for a new scenario. The form is listed in windows and not
    // deleted here, so the returned reference outlives the call.
    TSynchroSetSaveFrm &dialog(const QString &current)
    {
        auto *form = new TSynchroSetSaveFrm(current, settings);
        windows.append(form);
        form->show();
        QApplication::processEvents();
        return *form;
    }

    static bool save(TSynchroSetSaveFrm &form)
    {
        // Set by hand, so that a test which only calls Edit and changes no field still goes
        // through the save.
        form.SetModified(true);
        const bool saved = form.SaveRecord();
        QApplication::processEvents();
        return saved;
    }

    QString stored(const char *code)
    {
        // In SQL a NULL operand makes the whole concatenation NULL, hence COALESCE on the two
        // columns that scenario A leaves unset.
        return committed(QStringLiteral("SELECT SS_DESC || '|' || SS_IMPCHECK || '|' || SS_COMMIT || '|' || "
                                        "COALESCE(SI_CODE, '') || '|' || COALESCE(SS_BRANCHCHECK, '') FROM SYNCHROSET "
                                        "WHERE SS_CODE = '%1'")
                             .arg(QLatin1String(code)))
            .toString();
    }

    TScenarioSettings settings;
};

TEST_F(ScenarioSaveTest, NewScenarioTakesTheNextCodeAndTheWindowsSettings)
{
    execute(QStringLiteral("INSERT INTO SYNCHROSET (SS_CODE, SS_DESC) VALUES ('EV01', 'Βράδυ')"));
    auto &form = dialog(QString());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Αποθήκευση σεναρίου"));
    form.GoInsert();
    // The star is replaced as soon as the field is set, before any save: EV01 is stored, so EV*
    // becomes EV02.
    form.ScenarioFDS->FieldByName(QStringLiteral("SS_CODE")).SetAsString(QStringLiteral("EV*"));
    EXPECT_EQ(form.ScenarioFDS->FieldByName(QStringLiteral("SS_CODE")).AsString(), QStringLiteral("EV02"));
    form.ScenarioFDS->FieldByName(QStringLiteral("SS_DESC")).SetAsString(QStringLiteral("Νύχτα"));
    ASSERT_TRUE(save(form)) << text(texts());
    EXPECT_EQ(stored("EV02"), QStringLiteral("Νύχτα|TFT|500|S1|ST1,ST2"));
    EXPECT_EQ(committed(QStringLiteral("SELECT SS_IMPFILTERS FROM SYNCHROSET WHERE SS_CODE = 'EV02'")).toString(),
              settings.ImpFilters)
        << "the filter is stored as it stands";
    EXPECT_EQ(form.SavedCode, QStringLiteral("EV02"));
    EXPECT_EQ(form.SavedDesc, QStringLiteral("Νύχτα"));
    EXPECT_FALSE(texts().contains(QStringLiteral("Επιβεβαίωση Αντικατάστασης Σεναρίου"))) << "a new code asks nothing";
}

TEST_F(ScenarioSaveTest, SavingOverAStoredScenarioAsksAndNoKeepsItsSettings)
{
    auto &form = dialog(QStringLiteral("A"));
    EXPECT_TRUE(form.CurrentDiffers());
    ASSERT_EQ(form.ScenarioFDS->FieldByName(QStringLiteral("SS_CODE")).AsString(), QStringLiteral("A"));
    form.ScenarioFDS->Edit();
    form.ScenarioFDS->FieldByName(QStringLiteral("SS_DESC")).SetAsString(QStringLiteral("Πρωινό"));
    // Used in order: Yes to saving the changes, No to replacing the stored settings.
    answers = {mrYes, mrNo};
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(text(texts()), "Να καταχωρηθούν οι μεταβολές;|Επιβεβαίωση Αντικατάστασης Σεναρίου");
    EXPECT_EQ(stored("A").toStdString(), "Πρωινό|FFF|100||") << "No keeps the settings, the description is saved";

    form.ScenarioFDS->Edit();
    // Yes to both this time. No field is edited, so only the settings change, from FFF and 100 to
    // TFT and 500.
    answers = {mrYes, mrYes};
    ASSERT_TRUE(save(form));
    EXPECT_EQ(stored("A").toStdString(), "Πρωινό|TFT|500|S1|ST1,ST2");
    EXPECT_FALSE(form.CurrentDiffers());
}

TEST_F(ScenarioSaveTest, DuplicateCodeIsRefusedAndTheStoredScenarioKept)
{
    auto &form = dialog(QString());
    form.GoInsert();
    form.ScenarioFDS->FieldByName(QStringLiteral("SS_CODE")).SetAsString(QStringLiteral("A"));
    form.ScenarioFDS->FieldByName(QStringLiteral("SS_DESC")).SetAsString(QStringLiteral("Άλλο"));
    EXPECT_FALSE(save(form));
    ASSERT_FALSE(texts().isEmpty());
    EXPECT_EQ(stored("A"), QStringLiteral("Πρωί|FFF|100||"));
    // Still one row: the refused record was not added beside A.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM SYNCHROSET")).toInt(), 1);
}

} // namespace
