/*
 * Exercises the OK Markets windows and their unattended jobs: item import, sales and accounting
 * export, parameters, offers and the label wizard. Input files are written in the chain's
 * fixed-column layout, either to the database folder or to the directory that the loopback FTP
 * server publishes, and results are checked in the tables, the log lines and the files left on
 * both sides. Tests that need the server call startFtp() first and skip when it cannot start. Much
 * of the checking concerns which files survive a failure, since an unsent or unprocessed file has
 * to be there for the next run.
 */
#include <partners/forms/OKExpGLFrm.h>
#include <partners/forms/OKExpSalesFrm.h>
#include <partners/forms/OKForms.h>
#include <partners/forms/OKImpItemFrm.h>
#include <partners/forms/OKMixMatchFrm.h>
#include <partners/forms/OKPrm.h>
#include <partners/forms/OKPrintItemWizard.h>
#include <items/labels/PrintVForm.h>
#include <testsupport/scopedhook.h>
#include <partners/ordering/OkMarketsMode.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/security/SLib.h>
#include <core/text/codepages.h>
#include <core/ModalResult.h>
#include <partners/okmarkets/tests/okdatabasetest.h>
#include <testsupport/loopbackftpserver.h>
#include <testsupport/scriptedanswers.h>

#include <core/datacontrols/dbgrid.h>

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QSpinBox>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace OkMarketsFormsTest {

// Every line, the last one included, ends in CR LF, and the text is converted to single bytes
// before writing. The function returns void because ASSERT_TRUE needs that; a failed open ends
// this helper but not the test that called it.
void WriteLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ConvertCodePage(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), CodePageNone));
}

// Builds one fixed-column record on 130 blanks. Each replace() removes as many characters as it
// inserts, so later columns keep their offsets: barcode 5201234567890 fills 8 to 20, and code
// 100200 fills 28 to 33, right up to the description at 34. A code longer than six characters
// would be cut by the description that is written after it.
QString ItemLine(const QString &barcode, const QString &code, const QString &desc)
{
    QString line(130, u' ');
    line.replace(8, barcode.size(), barcode);
    line.replace(28, code.size(), code);
    line.replace(34, desc.size(), desc);
    line.replace(92, 6, QStringLiteral("000129"));
    line.replace(117, 1, QStringLiteral("2"));
    return line;
}

// The OK Markets windows over a template database, with the chain's FTP server
// simulated on loopback (FTP row 1, folder "ok").
class OkMarketsFormsTest : public OkDatabaseTest
{
protected:
    // The base class prepares the database before the settings are stored. OK_FTPID is 1, the key
    // of the row that startFtp() inserts; a test that never calls it runs with a setting that
    // points to no inserted row.
    void SetUp() override
    {
        OkDatabaseTest::SetUp();
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkdir(QStringLiteral("ok"));
        SetAppInfoValue(QStringLiteral("OK_SHOPNO"), QStringLiteral("123"));
        SetAppInfoValue(QStringLiteral("OK_ITEM_FTPFOLDER"), QStringLiteral("ok"));
        SetAppInfoInt(QStringLiteral("OK_FTPID"), 1);
    }

    // The port is known only once the server runs, so the FTP row is written after the start. The
    // password goes in through ScrambledPasswordText(), the form in which the column holds it. The
    // last arg() takes user and password together, so a percent sign in one cannot be mistaken for
    // a place marker of the other.
    bool startFtp()
    {
        QString reason;
        if (!server.Start(root.path(), reason))
            return false;
        exec(QStringLiteral("INSERT INTO FTP (FTP_ID, FTP_CODE, FTP_DESC, FTP_IP, FTP_PORT, FTP_USERNAME, FTP_PASSWORD, "
                            "FTP_PASSIVE) VALUES (1, 'OK', 'ΟΚ Markets', '127.0.0.1', %1, '%2', '%3', 'T')")
                 .arg(server.Port())
                 .arg(LoopbackFtpServer::User, ScrambledPasswordText(LoopbackFtpServer::Password)));
        return true;
    }



    // Gives the path on disk of a file in the server's "ok" folder, so tests can plant and inspect
    // remote files without an FTP client.
    QString remote(const QString &name) const { return QDir(root.path()).filePath(QStringLiteral("ok/") + name); }

    // Declared before the server and therefore destroyed after it: the server is gone before its
    // directory is removed.
    QTemporaryDir root;
    LoopbackFtpServer server;
};

TEST_F(OkMarketsFormsTest, AChosenItemFileIsImportedLoggedAndDeleted)
{
    const QString file = QDir(db.folder()).filePath(QStringLiteral("items.txt"));
    WriteLines(file, {ItemLine(QStringLiteral("5201234567890"), QStringLiteral("100200"), QStringLiteral("Γάλα"))});
    TOkImportItemForm form;
    form.ChooseOpenFile = [&file](const QString &) { return file; };
    TScriptedAnswers answers;
    // One list serves both clicks. The first click takes No and stops; the second takes Yes for
    // the import and No for printing labels. That is why the label question is found at index 2.
    answers = {mrNo, mrYes, mrNo};
    form.FileButtonClick();
    EXPECT_TRUE(form.LogLines().isEmpty()) << "No leaves everything as it was";
    form.FileButtonClick();
    EXPECT_EQ(answers.Texts().value(0), QStringLiteral("Να γίνει εισαγωγή του αρχείου ειδών;"));
    EXPECT_EQ(answers.Texts().value(2), QStringLiteral("Εκτύπωση αλλαγών τιμών;")) << "the new barcode asks for labels";
    EXPECT_EQ(form.LogLines(), (QStringList{QStringLiteral("Εισαγωγή αρχείου: ") + file,
                                            QStringLiteral("Νέος κωδικός: 100200"),
                                            QStringLiteral("Νέο barcode: 5201234567890")}));
    EXPECT_FALSE(QFile::exists(file)) << "the chosen file is deleted after the run";
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_SUPCODE = '100200'")).toInt(), 1);
    // The window is never shown, so isVisible() would be false for any child. isHidden() tells
    // whether the panel itself was hidden.
    EXPECT_TRUE(form.ErrorPanel->isHidden());
    form.grab().save(ProgramFolder() + QStringLiteral("/ok_import_items.png"));
}

TEST_F(OkMarketsFormsTest, TheChainsItemFileIsDeletedOnTheServerOnlyAfterARunThatWentThrough)
{
    if (!startFtp())
        GTEST_SKIP() << "no loopback FTP server";
    WriteLines(remote(QStringLiteral("pos123")),
               {ItemLine(QStringLiteral("5201234567890"), QStringLiteral("100200"), QStringLiteral("Γάλα"))});
    TScriptedAnswers answers;
    // The four answers cover two runs: Yes and OK for the one that fails, where OK dismisses the
    // error, then Yes and No for the one that succeeds, where No declines the labels.
    answers = {mrYes, mrOk, mrYes, mrNo};
    {
        // The feature keys run into stored features: the run stops and the chain's file stays.
        value(QStringLiteral("SELECT GEN_ID(ITEMFEATURE_SEQ, -GEN_ID(ITEMFEATURE_SEQ, 0)) FROM DUAL"));
        // The sequence now stands at zero, since adding the negative of its own value cancels it:
        // at 57 it would be moved by -57. The next key it hands out is therefore one that is
        // already taken.
        TOkImportItemForm form;
        form.FtpButtonClick();
        EXPECT_TRUE(QFile::exists(remote(QStringLiteral("pos123"))));
        EXPECT_EQ(answers.Asked.size(), 2) << "the stopping error is shown";
        EXPECT_EQ(answers.Asked.value(1).text, form.LogLines().value(form.LogLines().size() - 1));
        // Moves the sequence well past the stored keys so the second run can insert. Firebird
        // sequences are not undone by a rollback, so this repair has to be made explicitly.
        value(QStringLiteral("SELECT GEN_ID(ITEMFEATURE_SEQ, 1000) FROM DUAL"));
    }
    TOkImportItemForm form;
    form.FtpButtonClick();
    EXPECT_FALSE(QFile::exists(remote(QStringLiteral("pos123"))));
    // One price row after two runs over the same file: the run that stopped left no barcode behind
    // to be doubled.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = '5201234567890'")).toInt(), 1);
    EXPECT_TRUE(form.LogLines().contains(QStringLiteral("Λήψη αρχείου pos123")));
}

TEST_F(OkMarketsFormsTest, TheSalesJobSendsTheDaysSalesAndAFailedUploadIsNoSuccess)
{
    if (!startFtp())
        GTEST_SKIP() << "no loopback FTP server";
    // The receipt is built from the outside in: customer, payment type, series, till and item come
    // first, because the receipt and its line refer to them by key.
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (10, 2, 'C1', 'Πελάτης')"));
    exec(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC) VALUES (1, '1', 'Μετρητά')"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (20, 'ΑΛ', 'Λιανική', 0)"));
    exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS) VALUES (11, 1, 'Ταμείο Α', 1)"));
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, IT_FLAGS) VALUES (1, 'A1', 'Α', "
                        "'Α', 1, 0)"));
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1) VALUES (1, 1, '111111', "
                        "CURRENT_DATE)"));
    exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
                        "RC_VATFLAG, PA_ID) VALUES (1, 1, '2024-03-05', '10:00:00', 0, 20, '5', 10, 0, 1, 1)"));
    exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, IS_NETVALUE, "
                        "IS_VALUE, IS_DATE, IS_TIME, ACC_ID) VALUES (1, 1, 1, 0, 1, '111111', 1, 1, 1.24, '2024-03-05', "
                        "'10:00:00', 10)"));
    // No folder of this name exists under the server's root, so the upload fails although the
    // server itself answers.
    SetAppInfoValue(QStringLiteral("OK_ITEM_FTPFOLDER"), QStringLiteral("missing"));
    EXPECT_FALSE(OkMarketsSalesJob(QDate(2024, 3, 5), QDate(2024, 3, 6)));
    EXPECT_TRUE(QFile::exists(QDir(db.folder()).filePath(QStringLiteral("OK_MasterSalesData_123"))))
        << "the unsent file stays for the next run";
    SetAppInfoValue(QStringLiteral("OK_ITEM_FTPFOLDER"), QStringLiteral("ok"));
    // The one receipt is dated 5 March, so the range from 6 to 7 March finds none. Whatever
    // arrives on the server can only be the file the failed run left in the database folder.
    EXPECT_TRUE(OkMarketsSalesJob(QDate(2024, 3, 6), QDate(2024, 3, 7)));
    EXPECT_TRUE(QFile::exists(remote(QStringLiteral("OK_MasterSalesData_123"))))
        << "a run without receipts still sends the file left over";
    // Removing the uploaded copy makes the next check meaningful: a file found afterwards must
    // come from the third run.
    QFile::remove(remote(QStringLiteral("OK_MasterSalesData_123")));
    EXPECT_TRUE(OkMarketsSalesJob(QDate(2024, 3, 5), QDate(2024, 3, 6)));
    QFile sent(remote(QStringLiteral("OK_MasterSalesData_123")));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    // The line starts with the series code ΑΛ and the till's key 11, not its number 1. The date is
    // written day first with the time at midnight, although the receipt was made at 10:00. The
    // item appears as shop number 123 joined to item code A1.
    EXPECT_TRUE(sent.readAll().startsWith(ConvertCodePage(QStringLiteral("ΑΛ_POS11_000001\t05/03/2024 00:00:00\t1\t123_A1"),
                                                          CodePageNone)));
    EXPECT_FALSE(QFile::exists(QDir(db.folder()).filePath(QStringLiteral("OK_MasterSalesData_123"))));
}

TEST_F(OkMarketsFormsTest, TheSalesWindowListsTheDaysReceipts)
{
    TOKExportSalesForm form;
    form.show();
    // The shop number comes from the setting stored in SetUp(); nothing is typed into the window.
    EXPECT_EQ(form.ShopNo, QStringLiteral("123"));
    EXPECT_TRUE(form.DBGrid1->isVisible());
    form.grab().save(ProgramFolder() + QStringLiteral("/ok_export_sales.png"));
}

TEST_F(OkMarketsFormsTest, TheParameterWindowShowsTheDefaultsAndStoresTheSettingsAndMaps)
{
    // The template may already hold VAT row 1, so the statement updates or inserts. Either way the
    // key exists for the mapping chosen further down.
    exec(QStringLiteral("UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, 'Γ', 24, 24) "
                        "MATCHING (VAT_ID)"));
    auto *form = new TOKParamForm;
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->Pages->count(), 7);
    EXPECT_TRUE(form->Flags.value(QStringLiteral("OK_CHECK_BARCODE"))->isChecked());
    EXPECT_FALSE(form->Flags.value(QStringLiteral("OK_REPLACE_2129"))->isChecked());
    EXPECT_EQ(form->CompanyEdit->text(), QStringLiteral("3"));
    EXPECT_EQ(form->RefGrids[0]->rowCount(), 9);
    EXPECT_EQ(form->RefGrids[1]->rowCount(), 8);
    EXPECT_EQ(form->RefGrids[2]->rowCount(), 13);
    form->grab().save(ProgramFolder() + QStringLiteral("/ok_params.png"));

    // Unticking "Ανανέωση τιμών" unticks both offer-price boxes; ticking it again leaves them.
    form->Flags.value(QStringLiteral("OK_UPDATE_PRICES"))->click();
    EXPECT_FALSE(form->Flags.value(QStringLiteral("OK_UPDATE_INSTORE_PRICES"))->isChecked());
    EXPECT_FALSE(form->Flags.value(QStringLiteral("OK_UPDATE_PROSPECTUS_PRICES"))->isChecked());
    form->Flags.value(QStringLiteral("OK_UPDATE_PRICES"))->click();
    EXPECT_FALSE(form->Flags.value(QStringLiteral("OK_UPDATE_INSTORE_PRICES"))->isChecked());

    form->ShopNoEdit->setText(QStringLiteral("456"));
    form->MarketsModeBox->setChecked(true);
    // The VAT code "2" renamed "2A" and mapped to VAT row 1.
    QTableWidget *vats = form->RefGrids[0];
    // The row is looked up by its code, so the test does not depend on the order of the grid. If
    // the code is absent, row ends equal to rowCount() and the assertion stops the test before a
    // null item is used.
    int row = 0;
    while (row < vats->rowCount() && vats->item(row, 0)->text() != u"2")
        ++row;
    ASSERT_LT(row, vats->rowCount());
    vats->item(row, 0)->setText(QStringLiteral("2A"));
    auto *pick = static_cast<QComboBox *>(vats->cellWidget(row, 2));
    // The combo entries carry the VAT key as their data, so the choice is made by key 1 and not by
    // position or caption.
    pick->setCurrentIndex(pick->findData(1));
    form->SetModified(true);
    // Built with a single answer instead of being assigned a list: any box that comes up is
    // answered Yes.
    TScriptedAnswers answers(mrYes);
    form->ParamOKClick();
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("OK_SHOPNO"), QString()), QStringLiteral("456"));
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("OK_UPDATE_INSTORE_PRICES"), QString()), QStringLiteral("F"));
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("OK_FTPID"), -1), 0) << "no FTP row chosen stores 0";
    EXPECT_TRUE(OkMarketsMode());
    // Together with the next check this shows that editing a code renames its entry: 2A is present
    // with its mapping and the old 2 is gone, not kept beside it.
    EXPECT_EQ(value(QStringLiteral("SELECT REF_ID FROM OKREF WHERE REF_TYPE = 1 AND OK_RDATA = '2A'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM OKREF WHERE REF_TYPE = 1 AND OK_RDATA = '2'")).toInt(), 0);
    delete form;
}

TEST_F(OkMarketsFormsTest, AnUnreadableOffersWorkbookIsReportedAndTheOffersStay)
{
    // An offer from an earlier import. It must outlive the failed one, so existing offers may not
    // be cleared before the workbook has been read.
    exec(QStringLiteral("INSERT INTO GIFTGROUP (GG_ID, GG_DESC) VALUES (900, 'Παλιά')"));
    exec(QStringLiteral("INSERT INTO GIFT (GF_ID, GF_DESC, GF_TYPE, GG_ID) VALUES (900, 'Παλιά', 2, 900)"));
    const QString file = QDir(db.folder()).filePath(QStringLiteral("mixmatch.xlsx"));
    QFile bad(file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a workbook");
    // Closing flushes the text to disk; the window opens the same path by itself.
    bad.close();
    TOKMixMatchForm form;
    EXPECT_EQ(form.Heading->text(), QStringLiteral("Εργασία εισαγωγής προσφορών (Mix & Match)"));
    form.ChooseOpenFile = [&file](const QString &) { return file; };
    TScriptedAnswers answers;
    answers = {mrYes, mrOk};
    form.FileButtonClick();
    EXPECT_EQ(answers.Asked.size(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GIFT")).toInt(), 1);
    form.grab().save(ProgramFolder() + QStringLiteral("/ok_mixmatch.png"));
}

TEST_F(OkMarketsFormsTest, TheAccountingExportIsSentOnlyWhenAllThreeFilesWereUploaded)
{
    if (!startFtp())
        GTEST_SKIP() << "no loopback FTP server";
    // The accounting files have a folder setting of their own, separate from the one used for
    // items and sales.
    SetAppInfoValue(QStringLiteral("OK_ITEM_FTP_GL_FOLDER"), QStringLiteral("ok"));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM) VALUES (10, 1, 'S1', "
                        "'Προμηθευτής', '099999999')"));
    exec(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC) VALUES (1, '1', 'Μετρητά')"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_OK_CODE) VALUES (30, 'ΤΙΜ', 'Αγορά', "
                        "22, '1001')"));
    exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
                        "RC_VATFLAG, PA_ID) VALUES (1, 1, '2024-03-05', '10:00:00', 22, 30, 'A1', 10, 0, 1, 1)"));
    const QDate day(2024, 3, 5);
    // The dates in these names run year, day, month: 5 March 2024 becomes 20240503, not 20240305.
    const QString documents = QStringLiteral("Documents-from-20240503-to-20240503.csv");
    const QString payments = QStringLiteral("Payment-from-20240503-to-20240503.csv");
    // The server refuses the documents file: a folder stands under its name.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("ok/") + documents));
    EXPECT_FALSE(OkMarketsAccountingJob(day, day));
    // The payments file arrives although the documents file was refused, so one failed upload does
    // not hold back the others. The job as a whole still reports failure.
    EXPECT_TRUE(QFile::exists(remote(payments)));
    EXPECT_TRUE(QFile::exists(QDir(db.folder()).filePath(documents))) << "the unsent file stays for the next run";
    // rmdir() removes only an empty folder, so this also confirms that nothing was uploaded into
    // it.
    ASSERT_TRUE(QDir(root.path()).rmdir(QStringLiteral("ok/") + documents));
    EXPECT_TRUE(OkMarketsAccountingJob(day, day));
    QFile sent(remote(documents));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    // Shop number 123, supplier code S1 with tax number 099999999, and 1001 from DS_OK_CODE of the
    // series can be traced back to the rows and settings above.
    EXPECT_TRUE(sent.readAll().startsWith(QByteArray("DOCHDR;3;123;111;;S1;099999999;02;1001;")));
    EXPECT_FALSE(QFile::exists(QDir(db.folder()).filePath(documents)));
}

TEST_F(OkMarketsFormsTest, TheAccountingWindowShowsItsFivePages)
{
    TOKExportGLForm form;
    form.show();
    EXPECT_EQ(form.Pages->count(), 5);
    // Tab indexes start at 0, so this is the second page.
    EXPECT_EQ(form.Pages->tabText(1), QStringLiteral("Συγκετρωτικές Αποδειξεις"));
    form.grab().save(ProgramFolder() + QStringLiteral("/ok_export_gl.png"));
}

TEST_F(OkMarketsFormsTest, TheLabelWizardPrintsEachMarkedRowAsManyTimesAsTheCopies)
{
    // The wizard's two combo boxes are later set by looking up key 1, so a printer and a label
    // form have to exist before it opens. The form's DK_ID of 2 is also the kind the print request
    // must carry.
    exec(QStringLiteral("INSERT INTO PRINTER (PR_ID, PR_DESC) VALUES (1, 'Ετικέτες')"));
    exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_DESC, DK_ID) VALUES (1, 'Ετικέτα ραφιού', 2)"));
    const QString file = QDir(db.folder()).filePath(QStringLiteral("items.txt"));
    WriteLines(file, {ItemLine(QStringLiteral("5201234567890"), QStringLiteral("100200"), QStringLiteral("Γάλα")),
                      ItemLine(QStringLiteral("5201234567891"), QStringLiteral("100201"), QStringLiteral("Τυρί")),
                      ItemLine(QStringLiteral("5201234567892"), QStringLiteral("100202"), QStringLiteral("Μέλι"))});
    {
        // The import creates the three new items whose labels the wizard then offers. The block
        // ends the import window and its scripted answers before the wizard opens.
        TOkImportItemForm import;
        import.ChooseOpenFile = [&file](const QString &) { return file; };
        TScriptedAnswers answers;
        answers = {mrYes, mrNo};
        import.FileButtonClick();
    }
    QList<int> printed;
    // Takes the place of real printing for the length of the test and records which row each
    // request is for. The list is declared before the hook, so it is still alive when the hook is
    // removed.
    const TScopedHook printing(PrintVFormHandler(), [&printed](const TPrintVFormRequest &request) {
        EXPECT_EQ(request.Kind, 2);
        EXPECT_EQ(request.Title, QStringLiteral("Ετικέτα είδους"));
        printed << request.RecordId;
        return true;
    });
    TOKPrintItemWizard wizard;
    wizard.OpenLists();
    ASSERT_EQ(wizard.RowCount(0), 3);
    EXPECT_EQ(wizard.CountLabel->text(), QStringLiteral("Βρέθηκαν 3 νέα καρτελάκια για εκτύπωση."));
    // Unmarks the second row of the first list, so two of the three new labels remain, which is
    // the 2 in the summary text.
    wizard.ToggleMark(0, 1);
    // BtnNo is the button that moves forward here: four presses pass the lists and reach the page
    // with the totals.
    for (int step = 0; step < 4; ++step)
        wizard.BtnNoClick();
    EXPECT_EQ(wizard.CountLabel->text(), QStringLiteral("Νέα καρτελάκια 2, μεταβολή 0, Instore 0, Φυλλάδιο 0"));
    EXPECT_TRUE(wizard.BtnOk->isEnabled());
    // BtnYes moves back: BtnOk is enabled on the last page and disabled again one step earlier, so
    // printing cannot start from there. The next BtnNo returns to the last page.
    wizard.BtnYesClick();
    EXPECT_TRUE(wizard.BtnNo->isEnabled());
    EXPECT_FALSE(wizard.BtnOk->isEnabled());
    wizard.BtnNoClick();
    wizard.grab().save(ProgramFolder() + QStringLiteral("/ok_label_wizard.png"));
    wizard.PrinterCombo->setCurrentIndex(wizard.PrinterCombo->findData(1));
    wizard.FormCombo->setCurrentIndex(wizard.FormCombo->findData(1));
    wizard.Copies->setValue(3);
    wizard.BtnOkClick();
    // Two marked rows at three copies each give six print requests, one per label and not one per
    // row.
    ASSERT_EQ(printed.size(), 6);
    EXPECT_EQ(printed.at(0), printed.at(2));
    EXPECT_NE(printed.at(2), printed.at(3)) << "the first row's three labels, then the second row's";
}

} // namespace OkMarketsFormsTest
