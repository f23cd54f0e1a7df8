/*
 * Tests the head office windows against a fixture database: connection settings, FTP and Skype
 * parameters, the dialog that sends the daily reports, and the turnover view. Each test seeds
 * settings or tables, opens the real form, works its controls or datasets and then reads back what
 * was stored. Message boxes are answered by a script that also records their texts, so no test
 * waits for a user and the wording can be checked. Some tests save a picture of the window in the
 * program folder; nothing is asserted on it.
 */
#include <connectors/importforms/DailyZForms.h>
#include <connectors/importforms/HeadOfficeParamForms.h>
#include <connectors/importforms/HeadOfficePrmForm.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/security/SLib.h>
#include <core/settings/MainState.h>
#include <core/ModalResult.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/registrywindows.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

// Every message box answered Yes and recorded.
class HeadOfficeFormsTest : public DataModTest
{
protected:
    void TearDown() override
    {
        // The windows close while the scripted answers are still active, so a question asked on
        // closing would not block the run. The database fixture goes last because the forms work
        // on it.
        windows.CloseAll();
        answers.Stop();
        DataModTest::TearDown();
    }
    template <class Form>
    Form &open()
    {
        return windows.Open<Form>();
    }
    static void exec(const QString &sql)
    {
        fb::ExecuteWrite(DataMod->IBTransaction, sql);
        // Commits the seeded rows so that forms reading through another transaction find them as
        // well.
        DataMod->IBTransaction.commitRetaining();
    }

    TScriptedAnswers answers{mrYes};
    TRegistryWindows windows;
};

// The lock box is in the list of disabled controls itself, so a locked form offers no way to
// unlock it.
TEST_F(HeadOfficeFormsTest, ALockedSettingsFormCannotBeChangedNorUnlocked)
{
    SetAppInfoValue(QStringLiteral("LOCKPARAMS"), QStringLiteral("T"));
    // An enabled send box normally enables its date, as the next test shows. With this setting on,
    // a disabled date is due to the lock and not to an unticked box.
    SetAppInfoValue(QStringLiteral("SEND_UPDATES"), QStringLiteral("T"));
    THestPrmForm &form = open<THestPrmForm>();
    // The element type is written out because the controls have different classes, from which no
    // common list type could be deduced.
    for (QWidget *control : std::initializer_list<QWidget *>{
             form.EdCode, form.EdDesc, form.EdSerial, form.EdAddress, form.EdDatabase, form.EdPCName, form.PCBox,
             form.SendBox, form.SendBox1, form.EdDate, form.EdDate1, form.LblDate, form.LblDate1, form.LockBox})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(form.LockBox->isChecked());
}

TEST_F(HeadOfficeFormsTest, TheSettingsStoreEveryKeyAndADateOnlyWithItsBox)
{
    // A known older date for the second report. It must survive the save, because that report's
    // send box stays unticked.
    SetAppInfoDate(QStringLiteral("DAILYBAR_LASTDATE"), QDate(2020, 5, 5).startOfDay());
    THestPrmForm &form = open<THestPrmForm>();
    EXPECT_FALSE(form.EdDate->isEnabled()) << "a date is enabled only with its send box";
    EXPECT_TRUE(form.LockBox->isEnabled());
    // The values go into the dataset behind the form, not into the edits, so the test covers what
    // ParamOKClick stores from the row.
    TFIBDataSet &row = *form.PrmFDS;
    row.Edit();
    row.FieldByName(QStringLiteral("HCODE")).SetAsString(QStringLiteral("ΚΕΝ"));
    row.FieldByName(QStringLiteral("HSERIAL")).SetAsInteger(1003000001);
    row.FieldByName(QStringLiteral("HDATABASE")).SetAsString(QStringLiteral("/data/head.fdb"));
    // click() and not setChecked(), because only a click emits the clicked signal, as a real
    // user's would.
    form.SendBox->click();
    row.FieldByName(QStringLiteral("ZDATE")).SetValue(QDate(2024, 3, 1));
    // Entered on purpose without ticking the second box. The save must ignore it, so the last
    // check still finds 5 May 2020 and not 2 March 2024.
    row.FieldByName(QStringLiteral("BDATE")).SetValue(QDate(2024, 3, 2));
    EXPECT_TRUE(form.EdDate->isEnabled());
    form.PCBox->click();
    EXPECT_FALSE(form.EdPCName->text().isEmpty()) << "ticking the box names this computer";
    form.grab().save(ProgramFolder() + QStringLiteral("/h87b-hestprm.png"));
    form.ParamOKClick();
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("HESTOVACODE"), QString()), QStringLiteral("ΚΕΝ"));
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("HESTOVASERIAL"), 0), 1003000001);
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("HESTOVADATABASE"), QString()), QStringLiteral("/data/head.fdb"));
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("SEND_UPDATES"), QString()), QStringLiteral("T"));
    // An unticked box is stored as an explicit "F" and does not leave the key missing.
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("SEND_UPDATES1"), QString()), QStringLiteral("F"));
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("HESTOVAPCENABLE"), QString()), QStringLiteral("T"));
    EXPECT_EQ(GetAppInfoDate(QStringLiteral("DAILYZ_LASTDATE"), {}).date(), QDate(2024, 3, 1));
    EXPECT_EQ(GetAppInfoDate(QStringLiteral("DAILYBAR_LASTDATE"), {}).date(), QDate(2020, 5, 5));
}

TEST_F(HeadOfficeFormsTest, ConnectionTestResultsHaveTheirMessages)
{
    const std::pair<int, const char *> cases[] = {{1, "Επιτυχής σύνδεσης"}, {0, "Αποτυχία σύνδεσης"},
                                                  {-1, "Δεν βρέθηκε η απομακρυσμένη βάση"}, {-2, "Configuration error"},
                                                  {-3, "Ασυμφωνία SN"}, {-5, "Ελλιπή στοιχεία"}};
    // The result is printed on a mismatch, so a failure names the code whose text is wrong.
    for (const auto &[result, text] : cases)
        EXPECT_EQ(THestPrmForm::TestResultText(result), QString::fromUtf8(text)) << result;
    THestPrmForm &form = open<THestPrmForm>();
    // No settings were filled in, so the test button must end with the message for incomplete
    // data.
    form.TestBtnClick();
    // Stops the test here if no message appeared, since constLast() needs a list that is not
    // empty.
    ASSERT_FALSE(answers.Texts().isEmpty());
    EXPECT_EQ(answers.Texts().constLast(), QStringLiteral("Ελλιπή στοιχεία")) << "an empty code is incomplete";
}

TEST_F(HeadOfficeFormsTest, TheFtpPasswordIsStoredScrambledAndShownPlain)
{
    TFTPParamForm &form = open<TFTPParamForm>();
    TFIBDataSet &ftp = *form.FtpFDS;
    ftp.Insert();
    ftp.FieldByName(QStringLiteral("FTP_CODE")).SetAsString(QStringLiteral("F1"));
    ftp.FieldByName(QStringLiteral("FTP_IP")).SetAsString(QStringLiteral("127.0.0.1"));
    ftp.FieldByName(QStringLiteral("FTP_PORT")).SetAsInteger(21);
    // The password goes through the edit and not the dataset, since it is the form that converts
    // it when saving.
    form.EdPassword->setText(QStringLiteral("μυστικό"));
    form.PassiveBox->setChecked(true);
    form.grab().save(ProgramFolder() + QStringLiteral("/h87b-ftpprm.png"));
    ASSERT_TRUE(form.SaveRecord());
    // Compared with the result of the scrambling function itself, so the test does not depend on
    // how the stored text looks.
    EXPECT_EQ(committed(QStringLiteral("SELECT FTP_PASSWORD FROM FTP WHERE FTP_CODE = 'F1'")).toString(),
              ScrambledPasswordText(QStringLiteral("μυστικό")));
    EXPECT_EQ(committed(QStringLiteral("SELECT FTP_PASSIVE FROM FTP WHERE FTP_CODE = 'F1'")).toString(),
              QStringLiteral("T"));
    // A second form reads the record from the database, which shows that the password is turned
    // back into plain text on loading and was not merely left in the first edit.
    TFTPParamForm &again = open<TFTPParamForm>();
    ASSERT_FALSE(again.FtpFDS->IsEmpty());
    EXPECT_EQ(again.EdPassword->text(), QStringLiteral("μυστικό"));
    EXPECT_TRUE(again.PassiveBox->isChecked());
}

TEST_F(HeadOfficeFormsTest, TheSkypeSwitchIsStoredAsTOrF)
{
    TSkypeParamForm &form = open<TSkypeParamForm>();
    // With nothing stored yet the switch is off, so the "T" found below can only come from the
    // click.
    EXPECT_FALSE(form.EnableBox->isChecked());
    form.EnableBox->click();
    form.ParamOKClick();
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("SKYPE_ENABLE"), QString()), QStringLiteral("T"));
}

TEST_F(HeadOfficeFormsTest, TheDailyDialogSendsMovesTheDateAndClosesWithOk)
{
    // Makes kind 0 a plain sale, so that the receipt of 5 inserted below counts in the totals.
    exec(QStringLiteral("UPDATE DOCKIND SET DK_TYPE = 2, DK_ST_OVF = 1, DK_ST_OQF = 1, DK_CANC_F = 1 WHERE DK_ID = 0"));
    const QDate day = QDate::currentDate().addDays(-1);
    exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                        "RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, REC_VERSION) VALUES (1, %1, '%2', '10:00', 0, 1, 1, "
                        "0, 1, 'F', 1, 5, 0)")
             .arg(MainState().SiteNumber)
             .arg(day.toString(Qt::ISODate)));
    // Three days before the receipt, so yesterday falls after the start and is included.
    SetAppInfoDate(QStringLiteral("DAILYZ_LASTDATE"), day.addDays(-3).startOfDay());
    auto *dialog = new TDailyZForm;
    // Hands the dialog over to the window keeper, so that TearDown closes it even when a check
    // fails.
    windows.Adopt(dialog);
    int sent = 0;
    // Replaces the search for a connection, so no head office is needed. Only the totals function
    // counts its calls; the other simply succeeds.
    dialog->FindSender = [&] {
        return std::optional<TDailyZSender>(
            TDailyZSender{[](bool) {}, [&] { return ++sent > 0; }, [] { return true; }});
    };
    EXPECT_EQ(dialog->EdTotalsDate->date(), day.addDays(-3));
    // No date was stored for the item sales, so the dialog falls back to 1 January 2000.
    EXPECT_EQ(dialog->EdItemsDate->date(), QDate(2000, 1, 1));
    dialog->ChkTotals->setChecked(true);
    dialog->show();
    QApplication::processEvents();
    dialog->grab().save(ProgramFolder() + QStringLiteral("/h87b-dailyz.png"));
    // The dialog asks before sending, and the scripted Yes lets it go on; the question itself is
    // checked below.
    dialog->BtnOk->click();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(dialog->result(), mrOk);
    EXPECT_TRUE(answers.Texts().contains(QStringLiteral("Να αποσταλούν οι αναφορές στο κεντρικό;")));
    // The stored date moves from three days before the receipt to the receipt's own day, the last
    // one sent. The next run would start after it.
    EXPECT_EQ(GetAppInfoDate(QStringLiteral("DAILYZ_LASTDATE"), {}).date(), day);
    // After a successful send the rows built for it are removed again.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM DAILYZ")).toInt(), 0);
}

TEST_F(HeadOfficeFormsTest, TheTurnoverViewListsTheBranchDaysWithTheirItemSales)
{
    // The branch's BR_SN 7 equals the site number in the daily rows, which is how the view can
    // show the code of the branch.
    exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (901, 'ΚΑΤ1', 'Πειραιάς', 7)"));
    exec(QStringLiteral("INSERT INTO DAILYZ (DZ_ID, DZ_DATE, DZ_POS, DZ_VALUE, DZ_RECEIPTCNT, REC_VERSION) "
                        "VALUES (1, '2024-03-01', 7, 150.5, 12, 0)"));
    exec(QStringLiteral("INSERT INTO DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE, DB_QUANT, DB_VALUE, REC_VERSION) "
                        "VALUES (1, '2024-03-01', 7, '520001', 3, 30, 0)"));
    // Same day but site 8: a detail list filtered by date alone would show this row as well and
    // fail the count of 1.
    exec(QStringLiteral("INSERT INTO DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE, DB_QUANT, DB_VALUE, REC_VERSION) "
                        "VALUES (2, '2024-03-01', 8, '520009', 9, 90, 0)"));
    TDailyZ &view = open<TDailyZ>();
    ASSERT_TRUE(view.DailyFDS->Active());
    // Checked before any field is read. With a single turnover row, the current record is that of
    // site 7 and the item list must follow it.
    ASSERT_FALSE(view.DailyFDS->IsEmpty());
    EXPECT_EQ(view.DailyFDS->FieldByName(QStringLiteral("BR_CODE")).AsString(), QStringLiteral("ΚΑΤ1"));
    ASSERT_TRUE(view.ItemsFDS->Active());
    EXPECT_EQ(view.ItemsFDS->RecordCount(), 1) << "only the same day's rows of the same site";
    EXPECT_EQ(view.ItemsFDS->FieldByName(QStringLiteral("DB_BARCODE")).AsString(), QStringLiteral("520001"));
    view.grab().save(ProgramFolder() + QStringLiteral("/h87b-dailyzview.png"));
}
