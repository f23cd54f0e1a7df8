/*
 * Drives the settings, item and sales windows of the Zuv bridge, and the two jobs its timer runs,
 * against a test database and real files. Each test opens a window through show, presses its
 * buttons by calling their handlers, and gives the answers to message boxes in advance. The
 * results are then read back from the stored settings, the exchange files, the log and the RECEIPT
 * table.
 */
#include <partners/forms/AristaForms.h>
#include <partners/forms/AristaFrm.h>
#include <partners/forms/AristaParamFrm.h>
#include <partners/forms/AristaSaleFrm.h>

#include <core/appfolder.h>
#include <partners/zuv/ZuvSalesImport.h>
#include <partners/zuv/tests/zuvfixture.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dateedit.h>
#include <core/text/codepages.h>
#include <core/ModalResult.h>

#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Keeps the window under test in a guarded pointer, because a window may destroy itself when it
// closes while a test still has to ask about it.
class AristaFormsTest : public ZuvTest
{
protected:
    void SetUp() override
    {
        ZuvTest::SetUp();
        // The windows and jobs load the settings from the database themselves, so the fixture's
        // values must be stored before any of them starts.
        settings.Save();
    }

    void TearDown() override
    {
        // Does nothing when the window has already gone, since the QPointer is then null. It comes
        // before the base teardown, so no window outlives the fixture it works on.
        delete Window.data();
        ZuvTest::TearDown();
    }

    // Creates the window on the heap and leaves its deletion to the window itself or to TearDown.
    // Window follows only the latest one.
    template <typename Form> Form *show()
    {
        auto *form = new Form;
        Window = form;
        form->show();
        // Lets the pending show and layout events run, so the test sees the window as a user
        // would.
        QApplication::processEvents();
        return form;
    }

    // Writes the file under the name the import looks for in the sales folder, in the Greek
    // Windows code page. Opening for writing empties an earlier file, so each call replaces the
    // whole content.
    void writeSalesFile(const QString &text) const
    {
        QFile file(ZuvSalesFileName(settings.SalesPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ConvertCodePage(text, CodePageWindowsGreek));
    }

    QPointer<QWidget> Window;
};

TEST_F(AristaFormsTest, SettingsWindowLoadsAndStoresTheBridgeKeys)
{
    SetAppInfoValue(QStringLiteral("ZUV_SALES"), QStringLiteral("T"));
    // The empty path is what the folder chooser below must receive as its starting folder.
    SetAppInfoData(QStringLiteral("ZUV_ITEM_PATH"), QString());
    auto *form = show<TAristaParamForm>();
    form->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("aristaparamform.png")));
    EXPECT_EQ(form->PrmFDS->FieldByName(QStringLiteral("DSID")).AsInteger(), 5);
    EXPECT_EQ(form->PrmFDS->FieldByName(QStringLiteral("ZUV_POS2")).AsString(), QStringLiteral("02"));
    EXPECT_TRUE(form->SalesCheckBox->isChecked());
    EXPECT_FALSE(form->ItemCheckBox->isChecked());

    // Replaces the system folder dialog, so it has to be set before the browse button is clicked.
    form->ChooseFolder = [](const QString &start) {
        EXPECT_EQ(start, QString());
        return QStringLiteral("/srv/zuv");
    };
    // The browse button puts the record into edit.
    form->OpenSBtn->click();
    form->ItemCheckBox->click();
    form->PrmFDS->FieldByName(QStringLiteral("ZUV_RCPOS1")).SetAsInteger(9);
    // Answers the one question that storing the changed settings asks.
    const TScriptedAnswers store{mrYes};
    form->ParamOKClick();
    const TZuvSettings stored = TZuvSettings::Load();
    // The chosen folder "/srv/zuv" is stored with a closing slash, so a file name can be appended
    // directly.
    EXPECT_EQ(stored.ItemPath, QStringLiteral("/srv/zuv/"));
    EXPECT_TRUE(stored.Items);
    EXPECT_TRUE(stored.Sales);
    EXPECT_EQ(stored.RcPos1, 9);
    // A setting the test did not touch must come through the save unchanged.
    EXPECT_EQ(stored.DsId, 5);
}

TEST_F(AristaFormsTest, ItemWindowPreviewsExportsAndReportsAnUnwritableFolder)
{
    auto *form = show<TAristaForm>();
    TScriptedAnswers answers;
    // OK before "Προβολή": the list is closed and nothing happens.
    form->BtnOKClick();
    EXPECT_TRUE(answers.Asked.isEmpty());

    form->PreviewBtnClick();
    form->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("aristaform.png")));
    EXPECT_EQ(form->ItemQry->RecordCount(), 3);

    // A folder that cannot be made: the error, and the window stays.
    SetAppInfoData(QStringLiteral("ZUV_ITEM_PATH"), db.path() + QStringLiteral("/no/"));
    // Yes starts the export and OK closes the error box that follows; the texts below check that
    // order.
    answers = {mrYes, mrOk};
    form->BtnOKClick();
    EXPECT_EQ(answers.Texts(), (QStringList{QStringLiteral("Επιβεβαίωση ενημέρωσης"),
                                            QStringLiteral("Σφάλμα κατά την εγγραφή του αρχείου")}));
    EXPECT_FALSE(Window.isNull());
    EXPECT_TRUE(form->isVisible());

    // The same window now succeeds, which shows that the path is read at each export and not kept
    // from the opening.
    SetAppInfoData(QStringLiteral("ZUV_ITEM_PATH"), settings.ItemPath);
    answers = {mrYes};
    form->BtnOKClick();
    QApplication::processEvents();
    EXPECT_TRUE(QFile::exists(ZuvItemFileName(settings.ItemPath)));
    // A closed window may be destroyed already or only hidden, so either state is accepted.
    EXPECT_TRUE(Window.isNull() || !Window->isVisible());
}

TEST_F(AristaFormsTest, TimerItemJobWritesTodaysItemsSilently)
{
    // No answers are scripted, because the job has to finish without asking anything.
    const TScriptedAnswers noBoxes;
    RunZuvItemsJob(QDate::currentDate());
    QFile file(ZuvItemFileName(settings.ItemPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The three items of the fixture, changed today.
    EXPECT_EQ(file.readAll().count("\r\n"), 3);
}

TEST_F(AristaFormsTest, SalesWindowShowsTheErrorAndStaysTheTimerIsSilent)
{
    auto *form = show<TAristaSaleForm>();
    form->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("aristasaleform.png")));
    {
        TScriptedAnswers answers{mrOk};
        // No sales file has been written yet, so the import fails and its message names the file
        // it missed.
        form->BtnOKClick();
        ASSERT_EQ(answers.Texts().size(), 1);
        EXPECT_TRUE(answers.Texts().at(0).contains(QStringLiteral("zuv_sales.txt")));
        EXPECT_FALSE(Window.isNull());
    }
    {
        const TScriptedAnswers noBoxes;
        // With the file absent the job throws to its caller instead of showing a box.
        EXPECT_ANY_THROW(RunZuvSalesJob());
        // No item has barcode 4242, so the job ends without an exception and leaves the file in
        // place for the manual run below.
        writeSalesFile(QStringLiteral("01/05/2026 01 4242 1 1 0\r\n"));
        RunZuvSalesJob();
        EXPECT_TRUE(QFile::exists(ZuvSalesFileName(settings.SalesPath)));
    }
    TScriptedAnswers answers{mrOk};
    form->BtnOKClick();
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Άγνωστο Barcode: 4242")});
    // A stopped import ends the run like a complete one: the window closes.
    QApplication::processEvents();
    EXPECT_TRUE(Window.isNull() || !Window->isVisible());

    writeSalesFile(QStringLiteral("01/05/2026 01 123 1 1 0\r\n"));
    show<TAristaSaleForm>()->BtnOKClick();
    QApplication::processEvents();
    // A complete import removes its file, so the same sales are not read again.
    EXPECT_FALSE(QFile::exists(ZuvSalesFileName(settings.SalesPath)));
    // Exactly one receipt in series 5, so the stopped imports of barcode 4242 left none behind.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE DS_ID = 5")), QVariant(1));
}

// Nobody watches the task timer's run: what it refused or passed by goes to its
// log in the program folder, with the time of the run, and no box is shown.
TEST_F(AristaFormsTest, TheTimersRunWritesWhatItRefusedOrPassedByToItsLog)
{
    const TScriptedAnswers noBoxes;
    // The first run stores the receipt of 1 May, so the same line in the second file is a
    // duplicate.
    writeSalesFile(QStringLiteral("01/05/2026 01 123 1 1 0\r\n"));
    RunZuvSalesJob();
    writeSalesFile(QStringLiteral("01/05/2026 01 123 1 1 0\r\n02/05/2026 01 123 2x 1 0\r\n"));
    RunZuvSalesJob();
    QFile log(TZuvSalesImport::LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The good first run logs nothing. The second logs the bad field, the receipt of 2 May it
    // spoils and the duplicate of 1 May.
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    // Only the end of the line is compared, as it starts with the time of the run.
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(" Αρχείο %1, γραμμή 2, πεδίο 4 (ποσότητα): δεν είναι αριθμός "
                                                    "«2x». Η γραμμή δεν καταχωρήθηκε.")
                                         .arg(ZuvSalesFileName(settings.SalesPath))))
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(" Το παραστατικό με ημερομηνία 02/05/2026 και ταμείο 01 δεν "
                                                    "καταχωρήθηκε.")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral(" Το παραστατικό με ημερονηνία 01/05/2026 είναι ήδη καταχωρημένο")));
    // The stamp takes 23 characters: 10 for the date, a space, and 12 for the time with
    // milliseconds.
    EXPECT_TRUE(QDateTime::fromString(lines.at(0).left(23), QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz")).isValid());
    EXPECT_TRUE(QFile::exists(ZuvSalesFileName(settings.SalesPath))) << "the file stays for the refused receipt";
}

} // namespace
