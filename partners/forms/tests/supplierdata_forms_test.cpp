/*
 * Drives the price list, offer, settings, flyer template and mass sales export windows against a
 * test database, and checks both what the windows hold and what reaches the tables, the exported
 * files and the message boxes. The fixture commits one supplier and one price list, and the tests
 * add items, settings or an FTP row before the step that reads them. File and error dialogs are
 * replaced through callbacks on the forms, while modal windows are answered from a helper or a
 * timer because the call that opens them does not return until they close. Message texts gather in
 * one shared list, so a test clears it before each step whose messages it counts.
 */
#include <partners/forms/DiscountForm.h>
#include <partners/forms/DiscountParamForm.h>
#include <partners/forms/PriceListForm.h>
#include <partners/forms/PriceListForms.h>
#include <partners/forms/PriceListFtp.h>
#include <partners/forms/PriceListParamForm.h>
#include <partners/forms/FlyerTemplateParamForm.h>
#include <partners/forms/Send2SalesForm.h>

#include <items/forms/SupplierForm.h>

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/ListForm.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/data/EAbort.h>
#include <core/data/field.h>
#include <core/security/SLib.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/text/codepages.h>
#include <core/ModalResult.h>

#include <testsupport/itemsfixture.h>
#include <testsupport/loopbackftpserver.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>
#include <testsupport/scopedhook.h>
#include <core/text/exportfiles.h>

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <tuple>

#include <cerrno>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Supplier 50 with code S1 and price list 7 are the fixed points of the tests: the ids 50 and 7 in
// the checks and settings below refer to these two rows.
class SupplierDataFormsTest : public ItemsTest
{
protected:
    // The base fixture comes first because it provides the database the inserts need. The account
    // goes in before the price list that refers to it through ACC_ID 50. The closing commit and
    // restart leave the rows stored and a transaction open for the test's own statements.
    void SetUp() override
    {
        ItemsTest::SetUp();
        exec(u"INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME) VALUES (50, 'S1', 1, 'Προμηθευτής Α')"_s);
        exec(u"INSERT INTO PRICELIST (PL_ID, PL_CODE, PL_NAME, PL_ACTIVE, PL_DATE1, PL_DATE2, ACC_ID, REC_VERSION) "
             "VALUES (7, 'P1', 'Χειμώνας', 'T', '2020-01-01', '2030-12-31', 50, 0)"_s);
        DataMod->IBTransaction.commit();
        DataMod->IBTransaction.start();
    }

    template <typename Form> std::unique_ptr<Form> open()
    {
        // The unique_ptr owns the form, so deletion on close has to be switched off, or a close
        // would delete the object a second time. EnsureCreated follows show, and the tests touch
        // datasets and controls after both have run.
        auto form = std::make_unique<Form>();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        form->EnsureCreated();
        return form;
    }

    // An FTP row of the loopback server.
    void addFtpRow(quint16 port)
    {
        // The port is an argument because it is known once the server has started, so this runs
        // after Start. FTP_ID 3 is the value the tests put into SUPP_FTP and DISC_FTP. The
        // password is stored in the scrambled form, as ScrambledPasswordText gives it. The single
        // arg call fills %1 first, and the next call fills %2 and %3 together.
        exec(u"INSERT INTO FTP (FTP_ID, FTP_CODE, FTP_DESC, FTP_IP, FTP_PORT, FTP_USERNAME, FTP_PASSWORD, FTP_PASSIVE) "
             "VALUES (3, 'F', 'Διακομιστής', '127.0.0.1', %1, '%2', '%3', 'T')"_s.arg(port)
                 .arg(LoopbackFtpServer::User, ScrambledPasswordText(LoopbackFtpServer::Password)));
        DataMod->IBTransaction.commit();
        DataMod->IBTransaction.start();
    }

    // Answers message boxes with mrYes and keeps what was asked. A test that expects silence
    // checks that Asked is empty and prints the texts if it is not.
    TScriptedAnswers answers{mrYes};
};

// Follows a price list from import through saving to export, and then repeats the export with a
// write failure to show that the earlier file survives.
TEST_F(SupplierDataFormsTest, PriceListImportIsSavedWithTheListAndExportedFixedWidth)
{
    // With the value 2 the lines are split at semicolons, as the input below needs. Tests that
    // leave the setting alone pass lines split at spaces.
    SetAppInfoInt(u"SUPP_SEPARATOR"_s, 2);
    DataMod->IBTransaction.commitRetaining();
    auto form = open<TPriceListForm>();
    ASSERT_FALSE(form->PriceListFDS->IsEmpty());
    // Of these three lines B alone is taken. Barcodes of 25 and 30 characters are passed over
    // without a message, even though the 25 character line also lacks fields. The next call shows
    // the boundary, as 24 characters are accepted, and that a second import adds to the lines of
    // the first, which makes two records.
    form->ImportLines({u"B;1,20;2.50;0;0"_s, QString(25, u'1') + u";9"_s, QString(30, u'7') + u";1;1;0;0"_s});
    form->ImportLines({QString(24, u'2') + u";3;4;5;6"_s});
    EXPECT_TRUE(answers.Asked.isEmpty()) << answers.Texts().join(u'|').toStdString();
    EXPECT_EQ(form->PriceListDataFDS->RecordCount(), 2);
    ASSERT_TRUE(form->Controller()->SaveRecord()) << answers.Texts().join(u'|').toStdString();
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM PRICELISTDATA WHERE PL_ID = 7"_s).toInt(), 2);
    // The first line mixes both decimal signs on purpose: 1,20 and 2.50 have to arrive as 1.2 and
    // 2.5.
    EXPECT_DOUBLE_EQ(committed(u"SELECT PLD_BUYPRICE FROM PRICELISTDATA WHERE IT_BARCODE = 'B'"_s).toDouble(), 1.2);
    EXPECT_DOUBLE_EQ(committed(u"SELECT PLD_SALEPRICE FROM PRICELISTDATA WHERE IT_BARCODE = 'B'"_s).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(committed(u"SELECT PLD_DISCP FROM PRICELISTDATA WHERE IT_BARCODE = 'B'"_s).toDouble(), 0);
    form->grab().save(ProgramFolder() + u"/h83-pricelist-form.png"_s);

    QTemporaryDir dir;
    const QString file = dir.filePath(u"out.txt"_s);
    // Stands in for the file dialog. The proposed name is the PL_NAME of the list with .txt added,
    // and the path returned is where the export goes.
    form->AskSaveFile = [&](QWidget *, const QString &proposed) {
        EXPECT_EQ(proposed, u"Χειμώνας.txt"_s);
        return file;
    };
    form->ExportClickClick();
    // The barcode takes 25 columns and each of the four amounts 9, right-aligned with three
    // decimals and a comma. That makes 61 characters, or 63 bytes with the line end.
    const QByteArray exported("B                            1,200    2,500    0,000    0,000\r\n"
                              "222222222222222222222222     3,000    4,000    5,000    6,000\r\n");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), exported);
    // Closed so that the same QFile can be opened again after the second export, and so that no
    // handle stays on the file while that export runs.
    written.close();

    // A disk that fills inside the second line: the box says why and the file
    // holds the earlier export, byte for byte.
    {
        // The limit of 70 bytes lies past the first line's 63 and so 7 bytes into the second. The
        // hook lives in its own block, so the fault covers this one export and is gone before the
        // file is read back.
        const TScopedHook faults(ExportFileFaults(), TExportFileFaults{0, 70, 0, QString()});
        answers.Asked.clear();
        form->ExportClickClick();
    }
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts().front().contains(u"No space left on device"_s)) << answers.Texts().front().toStdString();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), exported);
}

// Two items whose barcodes share a beginning, each with its current price row.
void AddLookupItems()
{
    // Starts a transaction when none is active, so the helper works whatever state the caller left
    // behind.
    const auto run = [](const QString &sql) {
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        fb::ExecuteWrite(DataMod->IBTransaction, sql);
    };
    // The id serves as item key, price key and part of the code, so 9001 becomes item C9001 with
    // price row 9001. Both barcodes begin with 52000, which is what lets one pattern match two
    // items.
    for (const auto &[id, barcode, name] : {std::tuple{9001, "520001", "Γάλα"}, std::tuple{9002, "520002", "Τυρί"}}) {
        run(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
            "VALUES (%1, 'C%1', '%2', '%2', 1, CURRENT_DATE)"_s.arg(id).arg(QString::fromUtf8(name)));
        run(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE, IP_DATEVALID1) "
            "VALUES (%1, %1, '%2', '%3', 1, CURRENT_DATE)"_s.arg(id).arg(QLatin1String(barcode), QString::fromUtf8(name)));
    }
    // The offers' look-up lists only items of a known VAT category.
    run(u"UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, 'Β', 13, 13, 0) "
        "MATCHING (VAT_ID)"_s);
    // Committed before the callers open their form or type a barcode, with a new transaction
    // started for the statements that follow.
    DataMod->IBTransaction.commit();
    DataMod->IBTransaction.start();
}

// One typed barcode and the state of the line that must follow from it. An empty barcode here also
// tells TypeBarcodes that the input is unknown and has to be refused.
struct TypedBarcodeCase
{
    QString typed;
    bool picked;         // the pick list was shown (its last row is chosen)
    QString barcode;     // the line's barcode afterwards
    QString description; // and its description
};

// An exact barcode fills the line directly. The pattern 52000* fits both items, so the pick list
// opens and its last row, 520002, is taken. 999 fits nothing and leaves the line empty.
const TypedBarcodeCase TypedBarcodeCases[] = {
    {u"520001"_s, false, u"520001"_s, u"Γάλα"_s},
    {u"52000*"_s, true, u"520002"_s, u"Τυρί"_s},
    {u"999"_s, false, QString(), QString()},
};

// Types each case into the barcode of a new line of lines, shown in grid.
void TypeBarcodes(TDataSet &lines, QWidget *grid, TScriptedAnswers &answers)
{
    // The user types in the line grid: the pick list gives the focus back there.
    grid->window()->activateWindow();
    // Focus is set after the window is activated, and the events are processed so that both have
    // taken effect before the first barcode is typed.
    grid->setFocus();
    QApplication::processEvents();
    for (const TypedBarcodeCase &c : TypedBarcodeCases) {
        SCOPED_TRACE(c.typed.toStdString());
        answers.Asked.clear();
        lines.Append();
        // Has to exist before SetText, because the pick list runs modally inside that call. It
        // goes to the last row and double-clicks, which chooses the row and closes the list. For
        // cases without a pick list it stays idle, and its Answered count is then 0.
        ModalDialogAnswerer picker([](QWidget *dialog) {
            auto *list = qobject_cast<T_ListForm *>(dialog);
            ASSERT_NE(list, nullptr);
            list->SrcList->DataSet()->Last();
            list->GrdListDblClick();
        });
        const bool known = !c.barcode.isEmpty();
        // An unknown barcode is refused by an EAbort out of SetText, so the assignment itself must
        // throw. The message has been shown by then and is checked below.
        if (known)
            lines.FieldByName(u"IT_BARCODE"_s).SetText(c.typed);
        else
            EXPECT_THROW(lines.FieldByName(u"IT_BARCODE"_s).SetText(c.typed), EAbort);
        EXPECT_EQ(picker.Answered.size(), c.picked ? 1 : 0);
        EXPECT_EQ(lines.FieldByName(u"IT_BARCODE"_s).AsString(), c.barcode);
        EXPECT_EQ(lines.FieldByName(u"IT_DESC"_s).AsString(), c.description);
        EXPECT_EQ(answers.Texts(), known ? QStringList() : QStringList{u"Δεν βρέθηκαν σχετικές εγγραφές\r\n(Barcode)"_s});
        // Drops the line so that the next case starts on an empty one and no typed line is left in
        // the dataset for the import checks of the callers.
        lines.Cancel();
    }
}

// The supplier window opened from the price list is the supplier window with its
// own rights: a group denied suppliers altogether deletes none there.
TEST_F(SupplierDataFormsTest, TheSupplierOpenedFromTheListTakesTheSupplierWindowsRights)
{
    // The right belongs to user group 1 and job 30001. The session is put into that group below,
    // and 30001 is the Tag the supplier window must report for the right to apply to it.
    exec(u"INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_ON, UR_DATA) VALUES (GEN_ID(USERRIGHT_SEQ, 1), 1, 30001, 'T', 31)"_s);
    DataMod->IBTransaction.commitRetaining();
    // Taken before UserGroupId is changed, because the session is shared by the whole process and
    // the group must not carry over into other tests.
    const TScopedHook<TLoginSession> session{CurrentLoginSession()};
    CurrentLoginSession().UserGroupId = 1;
    // The price list opens the supplier window by its registered name, so the factory has to be in
    // place before the double-click. It is taken out again at the end of the test.
    FormRegistry().Register(u"TSupplierForm"_s, [] { return new TSupplierForm; });
    auto form = open<TPriceListForm>();
    // The starting values are the opposite of what is expected, so the test fails if the timer
    // does not find the window, rather than passing on untouched variables.
    int tag = 0;
    bool deletes = true;
    bool edits = true;
    QTimer poll;
    // SupplCodeDblClick blocks while the supplier window is open, so the window is examined from a
    // timer that runs inside its event loop. Ticks that come before it is the active modal window
    // return and try again 10 ms later.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *supplier = qobject_cast<TSupplierForm *>(QApplication::activeModalWidget());
        if (!supplier)
            return;
        // Stopped first so that no further tick handles the window again. The tag and button
        // states are copied out because the window no longer exists when they are checked, and the
        // close lets the double-click return.
        poll.stop();
        tag = supplier->Tag();
        deletes = supplier->RecDel->isEnabled();
        edits = supplier->RecEdit->isEnabled();
        supplier->close();
    });
    poll.start(10);
    form->SupplCodeDblClick();
    // The window deletes itself once closed: before this test's database goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FormRegistry().Unregister(u"TSupplierForm"_s);
    EXPECT_EQ(tag, 30001);
    EXPECT_FALSE(deletes);
    EXPECT_FALSE(edits);
}

// Covers the two ways a barcode enters a price list: typed, where an unknown one is refused, and
// imported, where an unknown one is kept.
TEST_F(SupplierDataFormsTest, BarcodesTypedIntoThePriceListLinesAreLookedUp)
{
    AddLookupItems();
    auto form = open<TPriceListForm>();
    // The record has to be in edit state on the record page before TypeBarcodes can append lines
    // and give the line grid the focus.
    ASSERT_TRUE(form->Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord));
    TypeBarcodes(*form->PriceListDataFDS, form->PriceListDataGrid, answers);

    // Imported lines: a known barcode brings its item, an unknown one is kept as typed.
    answers.Asked.clear();
    // No separator is configured here, so the fields are split at spaces. The typed lines were
    // cancelled, which is why exactly these two are counted.
    form->ImportLines({u"520002 3 4 0 0"_s, u"XYZ 1 1 0 0"_s});
    EXPECT_TRUE(answers.Asked.isEmpty()) << answers.Texts().join(u'|').toStdString();
    ASSERT_EQ(form->PriceListDataFDS->RecordCount(), 2);
    form->PriceListDataFDS->First();
    EXPECT_EQ(form->PriceListDataFDS->FieldByName(u"IT_DESC"_s).AsString(), u"Τυρί"_s);
    EXPECT_EQ(form->PriceListDataFDS->FieldByName(u"IT_ID"_s).AsInteger(), 9002);
    form->PriceListDataFDS->Next();
    EXPECT_EQ(form->PriceListDataFDS->FieldByName(u"IT_BARCODE"_s).AsString(), u"XYZ"_s);
    EXPECT_TRUE(form->PriceListDataFDS->FieldByName(u"IT_DESC"_s).IsNull());
    // The import must leave look-ups switched on, since barcodes typed after it still depend on
    // them.
    EXPECT_FALSE(form->Controller()->LookupsDisabled);
    ASSERT_TRUE(form->Controller()->SaveRecord());
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM PRICELISTDATA WHERE PL_ID = 7 AND IT_BARCODE IN ('520002', 'XYZ')"_s)
                  .toInt(),
              2);
}

// Runs the same typed barcodes through the offer window, then checks the supplier look-up for a
// typed code and for imported lines.
TEST_F(SupplierDataFormsTest, BarcodesAndSuppliersTypedIntoTheOfferEntryAreLookedUp)
{
    AddLookupItems();
    auto form = open<TDiscountForm>();
    ASSERT_TRUE(form->Controller()->RunAction(T_GenBase::acNew, T_GenBase::pgRecord));
    TypeBarcodes(*form->Discount2FDS, form->DiscountGrid, answers);

    // A supplier code typed into a line brings the account's key and name with it: S1 gives 50.
    // The line is cancelled so that it does not count among the imported ones.
    form->Discount2FDS->Append();
    form->Discount2FDS->FieldByName(u"ACC_CODE"_s).SetText(u"S1"_s);
    EXPECT_EQ(form->Discount2FDS->FieldByName(u"ACC_ID"_s).AsInteger(), 50);
    EXPECT_EQ(form->Discount2FDS->FieldByName(u"ACC_NAME"_s).AsString(), u"Προμηθευτής Α"_s);
    form->Discount2FDS->Cancel();

    // The supplier is not part of the imported lines but is set on the form, and each line takes
    // it. XYZ therefore gets account 50 although its barcode is unknown.
    form->SupplierCode = u"S1"_s;
    answers.Asked.clear();
    form->ImportLines({u"520001 01.03.2017 31.03.2017 10 0"_s, u"XYZ 01.03.2017 31.03.2017 5 0"_s});
    EXPECT_TRUE(answers.Asked.isEmpty()) << answers.Texts().join(u'|').toStdString();
    ASSERT_EQ(form->Discount2FDS->RecordCount(), 2);
    form->Discount2FDS->First();
    EXPECT_EQ(form->Discount2FDS->FieldByName(u"IT_DESC"_s).AsString(), u"Γάλα"_s);
    EXPECT_EQ(form->Discount2FDS->FieldByName(u"ACC_NAME"_s).AsString(), u"Προμηθευτής Α"_s);
    form->Discount2FDS->Next();
    EXPECT_EQ(form->Discount2FDS->FieldByName(u"IT_BARCODE"_s).AsString(), u"XYZ"_s);
    EXPECT_EQ(form->Discount2FDS->FieldByName(u"ACC_ID"_s).AsInteger(), 50);
    form->grab().save(ProgramFolder() + u"/h83c-discount-lookups.png"_s);
}

// Runs the download twice on one form, first for a file the server does not hold and then for one
// it does, and checks that neither run leaves a local copy.
TEST_F(SupplierDataFormsTest, FtpImportDownloadsIntoTheProgramFolderAndRemovesTheCopy)
{
    QTemporaryDir root;
    QString reason;
    LoopbackFtpServer server;
    // Where the server cannot start, the test is skipped with the reason, because that says
    // nothing about the import.
    if (!server.Start(root.path(), reason))
        GTEST_SKIP() << reason.toStdString();
    QDir(root.path()).mkpath(u"lists"_s);
    QFile remote(root.filePath(u"lists/prices.txt"_s));
    ASSERT_TRUE(remote.open(QIODevice::WriteOnly));
    remote.write("C 2 3 0 0\r\n");
    remote.close();
    addFtpRow(server.Port());
    SetAppInfoInt(u"SUPP_FTP"_s, 3);
    // From the folder lists this name leads to the root, where no prices.txt exists, as the file
    // was written to lists/prices.txt. The download must fail with one message, no lines and no
    // local file.
    SetAppInfoValue(u"SUPP_FILE"_s, u"../prices.txt"_s);
    SetAppInfoValue(u"SUPP_FOLDER"_s, u"lists"_s);
    DataMod->IBTransaction.commitRetaining();

    auto form = open<TPriceListForm>();
    form->ImportFromFtp();
    EXPECT_EQ(form->PriceListDataFDS->RecordCount(), 0) << "the server holds no such file";
    EXPECT_EQ(answers.Texts(), QStringList{u"Σφάλμα κατά την λήψη του αρχείου"_s});
    EXPECT_FALSE(QFile::exists(TSupplierFtpDownload::LocalFile(u"../prices.txt"_s)));

    answers.Asked.clear();
    // The form stays open while the setting changes, so the second import shows that the file name
    // is read again on each run.
    SetAppInfoValue(u"SUPP_FILE"_s, u"prices.txt"_s);
    DataMod->IBTransaction.commitRetaining();
    form->ImportFromFtp();
    EXPECT_TRUE(answers.Asked.isEmpty());
    ASSERT_EQ(form->PriceListDataFDS->RecordCount(), 1);
    EXPECT_EQ(form->PriceListDataFDS->FieldByName(u"IT_BARCODE"_s).AsString(), u"C"_s);
    // The local copy carries the prefix $$$ in the program folder and must be gone once its lines
    // are in the dataset.
    EXPECT_FALSE(QFile::exists(QDir(ProgramFolder()).filePath(u"$$$prices.txt"_s)));
}

// Importing the same file a second time through a new form must update the stored offers, so two
// rows remain after two runs and not four.
TEST_F(SupplierDataFormsTest, OffersImportedTwiceUpdateTheSameOffers)
{
    // The fields are barcode, first date, last date, percentage, amount and an optional comment.
    // The sample mixes dots and hyphens in the dates, has an empty line that is passed over and
    // uses a decimal comma, so 1,5 must be stored as 1.5.
    const QStringList file{u"B 01.03.2017 31-03-2017 10 0 spring"_s, u""_s, u"C 01.03.2017 31.03.2017 0 1,5"_s};
    for (int run = 0; run < 2; ++run) {
        auto form = open<TDiscountForm>();
        form->SupplierCode = u"S1"_s;
        form->ImportLines(file);
        EXPECT_EQ(form->Discount2FDS->RecordCount(), 2);
        if (run == 0)
            form->grab().save(ProgramFolder() + u"/h83-discount-form.png"_s);
        ASSERT_TRUE(form->Controller()->SaveRecord());
    }
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM DISCOUNT"_s).toInt(), 2);
    EXPECT_EQ(committed(u"SELECT DSC_COMMENT FROM DISCOUNT WHERE IT_BARCODE = 'B'"_s).toString(), u"spring"_s);
    // Joining the two dates in SQL gives them as year-month-day text, which shows that day and
    // month were not exchanged: 01.03.2017 is 1 March.
    EXPECT_EQ(committed(u"SELECT DSC_DATE1 || ' ' || DSC_DATE2 FROM DISCOUNT WHERE IT_BARCODE = 'B'"_s).toString(),
              u"2017-03-01 2017-03-31"_s);
    EXPECT_DOUBLE_EQ(committed(u"SELECT DSC_DISCV FROM DISCOUNT WHERE IT_BARCODE = 'C'"_s).toDouble(), 1.5);
}

// Without a known supplier no line can be stored, so each is listed in a single message and the
// error button appears, even though the line itself is readable.
TEST_F(SupplierDataFormsTest, AnUnknownSupplierListsEveryLine)
{
    auto form = open<TDiscountForm>();
    form->SupplierCode = u"NOPE"_s;
    form->ImportLines({u"B 01.03.2017 31-03-2017 10 0"_s});
    EXPECT_EQ(form->Discount2FDS->RecordCount(), 0);
    EXPECT_TRUE(form->ErrorBtn->isVisibleTo(form.get()));
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts().front().startsWith(u"Δεν βρέθηκαν/αναγνώστηκαν οι εγγραφές:\r\nB 01.03.2017"_s));
}

// Lines whose amounts cannot be read are refused and listed by file, line and
// field; the readable lines around them are imported.
TEST_F(SupplierDataFormsTest, UnreadableAmountsRefuseTheirLinesByName)
{
    SetAppInfoInt(u"SUPP_SEPARATOR"_s, 2);
    DataMod->IBTransaction.commitRetaining();
    auto prices = open<TPriceListForm>();
    QStringList shown;
    // Replaces the error window and collects its messages. The whole dataset is walked, so an
    // unexpected second error would show up in the comparison.
    prices->ShowErrors = [&shown](TDataSet &errors, const QString &) {
        for (errors.First(); !errors.Eof(); errors.Next())
            shown << errors.FieldByName(u"COMMENT"_s).AsString();
    };
    // The two discount fields may be missing, as the first line is accepted with three fields. The
    // sale price may not: the second line ends after field 2 and is refused for its empty field 3.
    // The name passed as second argument appears in the message.
    prices->ImportLines({u"B;1,20;2.50"_s, u"C;1,20"_s}, u"list.txt"_s);
    EXPECT_EQ(prices->PriceListDataFDS->RecordCount(), 1);
    EXPECT_EQ(shown, QStringList{u"Αρχείο list.txt, γραμμή 2, πεδίο 3 (τιμή πώλησης): κενό πεδίο. Η γραμμή δεν "
                                 u"καταχωρήθηκε."_s});

    AddLookupItems();
    // The separator set above is that of the price lists. The offer lines still split at spaces
    // with it in force.
    auto offers = open<TDiscountForm>();
    offers->SupplierCode = u"S1"_s;
    answers.Asked.clear();
    offers->ImportLines({u"520001 01.03.2017 31.03.2017 10 0"_s, u"520002 01.03.2017 31.03.2017 5 x"_s},
                        u"offers.txt"_s);
    EXPECT_EQ(offers->Discount2FDS->RecordCount(), 1);
    EXPECT_TRUE(offers->ErrorBtn->isVisibleTo(offers.get()));
    ASSERT_EQ(offers->ErrorMDS->RecordCount(), 1);
    offers->ErrorMDS->First();
    EXPECT_EQ(offers->ErrorMDS->FieldByName(u"BARCODE"_s).AsString(), u"520002"_s);
    EXPECT_EQ(offers->ErrorMDS->FieldByName(u"COMMENT"_s).AsString(),
              u"Αρχείο offers.txt, γραμμή 2, πεδίο 5 (έκπτωση αξιακή): δεν είναι αριθμός «x». Η γραμμή δεν "
              u"καταχωρήθηκε."_s);
}

// Fills the two settings windows through their datasets and checks the keys under which SaveParams
// stores each value.
TEST_F(SupplierDataFormsTest, SettingsWindowsStoreTheirKeys)
{
    auto prices = open<TPriceListParamForm>();
    prices->grab().save(ProgramFolder() + u"/h83-pricelist-settings.png"_s);
    ASSERT_TRUE(prices->PrmFDS->Active());
    // The dataset may already be in edit state when the window opens, so Edit is called just when
    // it is not.
    if (prices->PrmFDS->State() != dsEdit)
        prices->PrmFDS->Edit();
    prices->PrmFDS->FieldByName(u"SEPARATOR"_s).SetAsInteger(4);
    prices->PrmFDS->FieldByName(u"SEPCHAR"_s).SetAsString(u"|"_s);
    prices->PrmFDS->FieldByName(u"PLID"_s).SetAsInteger(7);
    prices->RunOnStartupCBox->setChecked(true);
    prices->SaveParams();
    // Field names and keys differ: SEPARATOR goes to SUPP_SEPARATOR, SEPCHAR to SUPP_SEPARATORCHAR
    // and PLID to SUPP_PRICELISTID.
    EXPECT_EQ(GetAppInfoInt(u"SUPP_SEPARATOR"_s, 0), 4);
    EXPECT_EQ(GetAppInfoValue(u"SUPP_SEPARATORCHAR"_s, {}), u"|"_s);
    EXPECT_EQ(GetAppInfoInt(u"SUPP_PRICELISTID"_s, 0), 7);
    EXPECT_EQ(GetAppInfoValue(u"SUPP_RUNONSTARTUP"_s, {}), u"T"_s);

    auto offers = open<TDiscountParamForm>();
    if (offers->PrmFDS->State() != dsEdit)
        offers->PrmFDS->Edit();
    offers->PrmFDS->FieldByName(u"ACCCODE"_s).SetAsString(u"S1"_s);
    offers->SaveParams();
    EXPECT_EQ(GetAppInfoValue(u"DISC_ACCCODE"_s, {}), u"S1"_s);
    // The check box was not touched, and an unticked box is stored as F rather than left without a
    // value.
    EXPECT_EQ(GetAppInfoValue(u"DISC_RUNONSTARTUP"_s, {}), u"F"_s);
}

TEST_F(SupplierDataFormsTest, FlyerTemplatesKeepTheirCheckBoxAndTheLastFolder)
{
    SetAppInfoValue(u"LAST_PATH"_s, u"/tmp/flyers/"_s);
    DataMod->IBTransaction.commitRetaining();
    auto form = open<TExcelProspectusParamForm>();
    form->grab().save(ProgramFolder() + u"/h83-prospectus-settings.png"_s);
    ASSERT_TRUE(form->Controller()->RunAction(T_GenBase::acNew, T_GenBase::pgRecord));
    form->ProspectusExcelFDS->FieldByName(u"PE_CODE"_s).SetAsString(u"F1"_s);
    QString askedIn;
    // The empty path returned is the answer of a cancelled dialog. It must leave LAST_PATH as it
    // was, which the last check confirms, and the folder handed in must be the one stored there.
    form->AskWorkbook = [&](QWidget *, const QString &folder) {
        askedIn = folder;
        return QString();
    };
    form->OpenDialogClick();
    EXPECT_EQ(askedIn, u"/tmp/flyers/"_s);
    ASSERT_TRUE(form->Controller()->SaveRecord());
    // Neither column was set by the test. The SQL concatenation would be null if either were null,
    // so F0 proves that the new record received both defaults.
    EXPECT_EQ(committed(u"SELECT PE_COMMONPRICE || PE_TYPE FROM PROSPECTUSEXCEL WHERE PE_CODE = 'F1'"_s).toString(),
              u"F0"_s);
    EXPECT_EQ(GetAppInfoValue(u"LAST_PATH"_s, {}), u"/tmp/flyers/"_s);
}

// Checks the export first through MassSalesExportLines alone and then through the window, which
// must produce the same lines from the selected documents.
TEST_F(SupplierDataFormsTest, MassSalesExportWritesTheLinesOfEachDocumentInTurn)
{
    exec(u"INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (901, 'ΤΔΑ', 'Δελτία', 1)"_s);
    exec(u"INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, RC_NO, RC_VATFLAG, "
         "PA_ID, REC_VERSION) VALUES (11, 1, CURRENT_DATE, CURRENT_TIME, 1, 901, 0, 0, '000123', 1, 0, 0)"_s);
    exec(u"INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, RC_NO, RC_VATFLAG, "
         "PA_ID, REC_VERSION) VALUES (12, 1, CURRENT_DATE, CURRENT_TIME, 1, 901, 0, 0, '000124', 1, 0, 0)"_s);
    exec(u"INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IT_BARCODE, IS_QUANT, IS_VALUE, IS_DATE, IS_TIME, ACC_ID, "
         "REC_VERSION) VALUES (1, 11, 1, '520001', 2, 3.5, CURRENT_DATE, CURRENT_TIME, 0, 0)"_s);
    exec(u"INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IT_BARCODE, IS_QUANT, IS_VALUE, IS_DATE, IS_TIME, ACC_ID, "
         "REC_VERSION) VALUES (2, 12, 1, '520002', 1, 10, CURRENT_DATE, CURRENT_TIME, 0, 0)"_s);
    // Each pair is a document's RC_ID and RC_POS. The result follows the order of the request, so
    // 12 comes before 11, and 13, which does not exist, adds no line.
    const QStringList lines = MassSalesExportLines(DataMod->IBTransaction, {{12, 1}, {11, 1}, {13, 1}});
    EXPECT_EQ(lines, (QStringList{u"520002                       1,000    10,00 ΤΔΑ000124"_s,
                                  u"520001                       2,000     3,50 ΤΔΑ000123"_s}));
    // The barcode takes 25 columns, quantity and value 9 each, and one space follows: 25 + 9 + 9 +
    // 1 = 44, where the series code and document number begin.
    EXPECT_EQ(lines.back().mid(44), u"ΤΔΑ000123"_s);
    EXPECT_EQ(lines.back().left(25), u"520001"_s.leftJustified(25, u' '));

    DataMod->IBTransaction.commit();
    DataMod->IBTransaction.start();
    auto form = open<TSend2SalesForm>();
    EXPECT_EQ(form->windowTitle(), u"Μαζική Εξαγωγή Παραστατικών"_s);
    EXPECT_FALSE(form->RecNew->isVisible());
    QTemporaryDir dir;
    form->SetAskFileName([&](QWidget *) { return dir.filePath(u"sales.txt"_s); });
    // Presses the export button and reads the file back, decoded from the Greek Windows code page
    // so that it can be compared with the Greek text above.
    const auto exported = [&] {
        form->ExportDataBtnClick();
        QFile written(dir.filePath(u"sales.txt"_s));
        EXPECT_TRUE(written.open(QIODevice::ReadOnly));
        return ConvertCodePage(written.readAll(), CodePageWindowsGreek);
    };
    // With nothing selected the export still writes a file, which holds one empty line.
    form->MasterGrid->clearSelection();
    EXPECT_EQ(exported(), u"\r\n"_s);
    // A folder that refuses the file: the box says why, the file stays as it was.
    {
        const TScopedHook faults(ExportFileFaults(), TExportFileFaults{EROFS, -1, 0, QString()});
        answers.Asked.clear();
        EXPECT_EQ(exported(), u"\r\n"_s);
    }
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts().front().contains(u"Read-only file system"_s)) << answers.Texts().front().toStdString();

    // The documents selected in the list in the order they were selected, then the
    // current one alone from the record page.
    form->Controller()->SetFilter(u"DOC.RC_ID IN (11, 12)"_s);
    ASSERT_TRUE(form->Controller()->RunAction(T_GenBase::acBrowse, T_GenBase::pgList));
    // Finds a document's row by its id, so the test does not depend on how the list is sorted.
    // Rows count from 0, and -1 means that the document is not listed.
    const auto rowOf = [&](int id) {
        for (int row = 0; row < form->DocumentFDS->RecordCount(); ++row)
            if (form->DocumentFDS->ValueAt(row, form->DocumentFDS->FieldByName(u"RC_ID"_s)).toInt() == id)
                return row;
        return -1;
    };
    ASSERT_GE(rowOf(11), 0);
    ASSERT_GE(rowOf(12), 0);
    ASSERT_EQ(form->MasterGrid->model()->rowCount(), 2);
    QItemSelectionModel *selection = form->MasterGrid->selectionModel();
    selection->clearSelection();
    // Selecting 12 before 11 matches the order of the lines computed above, so the exported text
    // can be compared with them directly.
    for (const int id : {12, 11})
        selection->select(form->MasterGrid->model()->index(rowOf(id), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->grab().save(ProgramFolder() + u"/h83c-send2sales-list.png"_s);
    EXPECT_EQ(exported(), lines.join(u"\r\n"_s) + u"\r\n"_s);

    // SetRecNo counts from 1 while rowOf counts from 0, hence the added 1. Document 11 becomes the
    // current one, and its line is the last of the computed lines.
    form->DocumentFDS->SetRecNo(rowOf(11) + 1);
    ASSERT_TRUE(form->Controller()->RunAction(T_GenBase::acBrowse, T_GenBase::pgRecord));
    QApplication::processEvents();
    form->grab().save(ProgramFolder() + u"/h83c-send2sales-record.png"_s);
    EXPECT_EQ(exported(), lines.back() + u"\r\n"_s);

    // A double-click on the customer opens no window here.
    int partyWindows = 0;
    // Counts the calls instead of opening a window. The double-click is then sent straight to the
    // customer field, and the count has to stay at 0.
    form->OpenPartyWindow = [&](const QString &, const QString &, int) { return ++partyWindows > 0; };
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(form->EdPartyCode, &click);
    EXPECT_EQ(partyWindows, 0);
}

// Runs both start-up downloads without opening a form in the test, so importing and saving have to
// happen inside the two functions.
TEST_F(SupplierDataFormsTest, StartUpDownloadsFillTheConfiguredListAndTheSuppliersOffers)
{
    QTemporaryDir root;
    QString reason;
    LoopbackFtpServer server;
    if (!server.Start(root.path(), reason))
        GTEST_SKIP() << reason.toStdString();
    QFile prices(root.filePath(u"prices.txt"_s));
    ASSERT_TRUE(prices.open(QIODevice::WriteOnly));
    prices.write("D 1 2 0 0\r\n");
    prices.close();
    QFile offers(root.filePath(u"offers.txt"_s));
    ASSERT_TRUE(offers.open(QIODevice::WriteOnly));
    // These dates use slashes, a third separator beside the dots and hyphens of the other offer
    // tests.
    offers.write("D 01/05/2024 31/05/2024 5 0\r\n");
    offers.close();
    addFtpRow(server.Port());
    SetAppInfoInt(u"SUPP_FTP"_s, 3);
    SetAppInfoValue(u"SUPP_FILE"_s, u"prices.txt"_s);
    // With no user to choose them, the target list and the supplier come from the settings: list 7
    // takes the prices, and the code S1 resolves to account 50 for the offers.
    SetAppInfoInt(u"SUPP_PRICELISTID"_s, 7);
    SetAppInfoInt(u"DISC_FTP"_s, 3);
    SetAppInfoValue(u"DISC_FILE"_s, u"offers.txt"_s);
    SetAppInfoValue(u"DISC_ACCCODE"_s, u"S1"_s);
    DataMod->IBTransaction.commitRetaining();

    EXPECT_TRUE(RunSupplierPriceListDownload());
    EXPECT_TRUE(RunSupplierOffersDownload());
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM PRICELISTDATA WHERE PL_ID = 7 AND IT_BARCODE = 'D'"_s).toInt(), 1);
    EXPECT_EQ(committed(u"SELECT ACC_ID FROM DISCOUNT WHERE IT_BARCODE = 'D'"_s).toInt(), 50);
    EXPECT_TRUE(answers.Asked.isEmpty()) << answers.Texts().join(u'|').toStdString();
    // A wildcard on the $$$ prefix covers the local copies of both downloads at once.
    EXPECT_TRUE(QDir(ProgramFolder()).entryList({u"$$$*"_s}).isEmpty());
}
