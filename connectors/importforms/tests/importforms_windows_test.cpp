/*
 * Runs the refresh, export, update and text import windows from opening to OK and checks their
 * counters, messages, database rows, INI values and written files. The windows get their connector
 * from a shared holder, which makes it through the factory; the fixture registers a scripted
 * connector there that carries the test's own items, parties and link state. SetUp also redirects
 * the print dialog and the INI path, and TearDown puts these program-wide settings back. The
 * update tests change over to the text-file connector and look at the files that a day's sale
 * leaves in the program folder.
 */
#include <connectors/imports/tests/scriptedconnector.h>
#include <connectors/imports/tests/importsdb.h>

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/ErpUpdateRuns.h>
#include <connectors/files/AsciiDM.h>
#include <connectors/importforms/ImpAsciiImportFrm.h>
#include <connectors/importforms/ImpRefreshItemFrm.h>
#include <connectors/importforms/ImpRefreshPartyFrm.h>
#include <connectors/importforms/ImpUpdateFrm.h>
#include <connectors/importforms/ImportForms.h>
#include <connectors/imports/RunRecord.h>

#include <core/appfolder.h>
#include <core/settings/MainState.h>
#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ModalResult.h>
#include <framework/maintenance/PrintDestination.h>
#include <framework/recordforms/ProjClss.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/pacedinput.h>
#include <testsupport/scriptedanswers.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <core/text/exportfiles.h>
#include <testsupport/scopedhook.h>

#include <cerrno>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// The VATREF row in SetUp carries the same number in RM_ID, which ties its VAT key to this
// connector, so the two must change together.
constexpr int ScriptedKind = 6;

// The VAT key decides whether the item is taken: "1" is the one key that VATREF knows in these
// tests, and another one makes the item an error.
TRemoteItemRecord ItemRecord(const QString &code, const QString &barcode, const QString &vatKey = QStringLiteral("1"))
{
    TRemoteItemRecord r;
    r.Code = code;
    r.Barcode = barcode;
    r.Description = QStringLiteral("ΕΙΔΟΣ ") + code;
    r.VatCode = vatKey;
    r.RetailPrice = 2;
    r.Markup = r.IvRatio = r.FixQuantity = r.StickerPrice = r.SuggestedPrice = -1;
    r.Points = r.ItemType = r.BarcodeType = r.Department = r.WeighMode = -1;
    return r;
}

class ImportWindowsTest : public ImportsDbTest
{
protected:
    void SetUp() override
    {
        ImportsDbTest::SetUp();
        // The former factory and dialog are copied before they are replaced, as TearDown restores
        // them from these copies.
        savedFactory = ErpConnectorFactory();
        savedDialog = PrintDestinationDialog();
        // Reads connects, items and parties when a connector is made, not when SetUp runs. A test
        // can therefore set them in its body, but a change made later does not reach a connector
        // that already exists.
        ErpConnectorFactory()[ScriptedKind] = [this](int) {
            auto connector = std::make_unique<TScriptedConnector>(ScriptedKind);
            connector->Connected = connects;
            connector->Items = items;
            connector->Parties = parties;
            // A borrowed pointer to the latest connector; the caller gets the object itself. Tests
            // look through it at what the window asked for, or use null to show that no connector
            // was made.
            made = connector.get();
            return connector;
        };
        // No connector is made in advance, so the holder makes one through this call when a window
        // first needs it, and again after a window has freed it.
        holder.Recreate = [this] { return holder.Create(ScriptedKind); };
        SetErpConnectors(&holder);
        SetProgramIniPath(QDir(dir.path()).filePath(QStringLiteral("hestova.INI")));
        // Takes the place of the print dialog and keeps the title and the last visible column of
        // each row, so a test can see what a review button would have shown.
        PrintDestinationDialog() = [this](TDataSet &data, const QString &title, QWidget *, TPrintDestination) {
            shownTitle = title;
            shownRows.clear();
            QList<TField *> visible;
            for (TField *field : data.Fields())
                if (field->Visible())
                    visible << field;
            // The check for visible columns comes first, as last() must not be called on an empty
            // list.
            for (data.First(); !visible.isEmpty() && !data.Eof(); data.Next())
                shownRows << visible.last()->AsString();
        };
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, 'Β', 13, 13)"));
        // Ties the connector's key '1' to VAT 1. Key '9' has no row, which the item refresh test
        // uses to get its error.
        exec(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (1, 6, '1', 1)"));
    }
    void TearDown() override
    {
        // The shared pointer is cleared before the connector is released, so nothing can reach a
        // holder that goes away with the fixture. The database is torn down last, after the
        // connector that may still use it.
        SetErpConnectors(nullptr);
        holder.Release();
        ErpConnectorFactory() = savedFactory;
        PrintDestinationDialog() = savedDialog;
        SetProgramIniPath(QString());
        ImportsDbTest::TearDown();
    }

    // The update window over the text files of the program folder: choose sets its
    // boxes, then OK is pressed; the window while it lives.
    QPointer<TUpdateForm> updateOverTextFiles(const std::function<void(TUpdateForm &)> &choose)
    {
        // The text-file connector writes into the program folder, so the temporary folder takes
        // its place for the run and the former one is put back before returning.
        const QString programFolder = ProgramFolder();
        SetProgramFolder(dir.path());
        // Kind 4 is bound to the text-file connector and Recreate is turned to it, so the scripted
        // connector plays no part in this run. TearDown undoes the factory entry.
        ErpConnectorFactory()[4] = [](int kind) { return std::make_unique<TAsciiDbaseDM>(kind); };
        holder.Recreate = [this] { return holder.Create(4); };
        auto *update = new TUpdateForm;
        // Becomes null by itself when the window is deleted, so the caller can tell a window that
        // closed after its run from one that stayed open to show errors.
        QPointer<TUpdateForm> alive(update);
        update->show();
        choose(*update);
        update->BtnOK->click();
        // Events left behind by the click are handled before returning, so that a window that has
        // closed is really gone when the caller looks at the pointer.
        QCoreApplication::processEvents();
        SetProgramFolder(programFolder);
        return alive;
    }

    TErpConnectorHolder holder;
    std::map<int, TErpConnectorMaker> savedFactory;
    TPrintDestinationDialog savedDialog;
    QTemporaryDir dir;
    bool connects = true;
    QList<TRemoteItemRecord> items;
    QList<TRemoteCustomerRecord> parties;
    TScriptedConnector *made = nullptr;
    QString shownTitle;
    QStringList shownRows;
};

TEST_F(ImportWindowsTest, TheItemRefreshWindowRunsCountsAndReviewsItsRun)
{
    // N1 has the VAT key that is known, and W1 has key 9, which leads to no VAT rate. The run thus
    // has one item to take and one to refuse.
    items = {ItemRecord(QStringLiteral("N1"), QStringLiteral("5201")),
             ItemRecord(QStringLiteral("W1"), QStringLiteral("5202"), QStringLiteral("9"))};
    auto *form = new TRefreshItemForm;
    QPointer<TRefreshItemForm> alive(form);
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ανανέωση Ειδών Αποθήκης"));
    EXPECT_FALSE(form->Counters[0][4]->isVisible()) << "the error box is hidden at first";
    form->BtnOK->click();
    ASSERT_TRUE(form->Done());
    // With nothing typed in, the window asks for the mask "*" and key field 0.
    EXPECT_EQ(made->LastMask, QStringLiteral("*"));
    EXPECT_EQ(made->LastKeyField, 0);
    // Counters are right-aligned in eight characters. N1 counts in the first box, W1 in the error
    // box, which only now becomes visible, and the third box reads 2.
    EXPECT_EQ(form->Counters[0][0]->text(), QStringLiteral("       1"));
    EXPECT_EQ(form->Counters[0][2]->text(), QStringLiteral("       2"));
    EXPECT_TRUE(form->Counters[0][4]->isVisible());
    EXPECT_EQ(form->Counters[0][4]->text(), QStringLiteral("       1"));
    EXPECT_TRUE(form->DurationLabel->text().startsWith(QStringLiteral("Συνολική διάρκεια :(")));
    ASSERT_TRUE(form->BtnPriceChanges->isVisible());
    ASSERT_TRUE(form->BtnItemChanges->isVisible());
    ASSERT_TRUE(form->BtnErrors->isVisible());
    form->grab().save(ProgramFolder() + QStringLiteral("/refresh_item_form.png"));

    // Each review button goes through the print hook of SetUp, which overwrites the title and rows
    // of the one before, so they are checked after each click.
    form->BtnPriceChanges->click();
    EXPECT_EQ(shownTitle, QStringLiteral("Ανανέωση τιμών - Τελευταίες αλλαγές"));
    EXPECT_EQ(shownRows.size(), 1);
    form->BtnItemChanges->click();
    EXPECT_EQ(shownTitle, QStringLiteral("Αλλαγές στοιχείων ειδών"));
    EXPECT_EQ(shownRows, QStringList{QStringLiteral("ΕΙΔΟΣ N1")});
    form->BtnErrors->click();
    // The error row gives the reason, the code and the description in one text.
    EXPECT_EQ(shownRows, QStringList{QStringLiteral("Λανθασμένα στοιχεία (Κωδ. ΦΠΑ) W1 ΕΙΔΟΣ W1")});
    // The counts are read from the INI file itself, opened after the run at the path set in SetUp,
    // so they show what was written to disk.
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("PRICES/NEW_ITEMS")).toString(), QStringLiteral("1"));
    EXPECT_EQ(ini.value(QStringLiteral("PRICES/NEW_PRICES")).toString(), QStringLiteral("1"));
    EXPECT_EQ(ini.value(QStringLiteral("PRICES/DOUBLE_BARCODES")).toString(), QStringLiteral("0"));

    // The first OK leaves this window open so that the run can be reviewed; it takes a second one
    // to close it.
    form->BtnOK->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(alive.isNull()) << "a second OK closes the window";
    EXPECT_EQ(holder.Current(), nullptr) << "the window frees the connector";
}

TEST_F(ImportWindowsTest, TheScheduledUpdateRunsTheRefreshHiddenAndANonConnectingLinkWritesNothing)
{
    TFormRegistry registry;
    RegisterImportForms(registry);
    // Registering the forms must also have put the scheduled runs in place. The test stops here if
    // it has not, as the next lines call them.
    ASSERT_TRUE(ErpUpdateRuns().RefreshItems);
    items = {ItemRecord(QStringLiteral("H1"), QStringLiteral("5301"))};
    ErpUpdateRuns().RefreshItems();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'H1'")).toInt(), 1);
    EXPECT_EQ(holder.Current(), nullptr);

    // Takes effect because the run above freed its connector: the next one is made anew and reads
    // this flag.
    connects = false;
    items = {ItemRecord(QStringLiteral("H2"), QStringLiteral("5302"))};
    ErpUpdateRuns().RefreshItems();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'H2'")).toInt(), 0);
    EXPECT_EQ(made->ImportCalls, 0);
    // The refresh without a link ends quietly, but the export has to throw, so that its caller
    // knows the period was not sent.
    EXPECT_THROW(ErpUpdateRuns().ExportPeriod(TErpExportRun{}), std::exception)
        << "a scheduled export without a link fails and is tried again";
}

TEST_F(ImportWindowsTest, TheCustomerRefreshStagesThePartiesAndCloses)
{
    TRemoteCustomerRecord party;
    party.Code = QStringLiteral("K1");
    party.Name = QStringLiteral("ΠΕΛΑΤΗΣ ΕΝΑ");
    parties = {party};
    auto *form = new TRefreshCustomerForm;
    QPointer<TRefreshCustomerForm> alive(form);
    form->show();
    EXPECT_EQ(form->Pages->tabText(form->Pages->currentIndex()), QStringLiteral("Επλογές"));
    form->grab().save(ProgramFolder() + QStringLiteral("/refresh_customer_form.png"));
    // One OK is enough here: this window closes after its run, unlike the item refresh, which
    // stays open for review.
    form->BtnOK->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_TYPE = 2 AND ACC_CODE = 'K1'")).toString(),
              QStringLiteral("ΠΕΛΑΤΗΣ ΕΝΑ"));
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("CUSTOMERS/NEW_CUSTOMERS")).toString(), QStringLiteral("1"));

    auto *empty = new TRefreshSupplierForm;
    empty->show();
    EXPECT_EQ(empty->windowTitle(), QStringLiteral("Ανανέωση Προμηθευτών"));
    empty->MaskEdit->clear();
    // Cleared just before the click, so a connector made by that click could not be mistaken for
    // the one of the customer run.
    made = nullptr;
    empty->BtnOK->click();
    EXPECT_EQ(made, nullptr) << "an empty mask contacts no connector";
}

// The supplier file is read through the main window's Smile reader: closing the
// window frees it, and the next window that reads a file gets one made anew.
TEST_F(ImportWindowsTest, TheSupplierFileWindowFreesTheSmileReaderWhenItCloses)
{
    // The Smile reader is a connector of its own kind, so it gets its own factory entry, and this
    // one is not recorded in made.
    ErpConnectorFactory()[SmileConnectorKind] = [](int kind) { return std::make_unique<TScriptedConnector>(kind); };
    // The reader is made before the customer window opens, so the pointer shows whether closing
    // that window has freed it.
    const QPointer<TRemoteDbaseDM> kept(holder.Smile());
    auto *customers = new TRefreshCustomerForm;
    customers->show();
    customers->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(kept.isNull()) << "a window that reads no file leaves the reader alone";

    auto *form = new TRefreshSupplier2Form;
    QPointer<TRefreshSupplier2Form> alive(form);
    form->show();
    // Watched through a QPointer, which turns null when the reader is deleted. Comparing addresses
    // would not do, as a new reader may get the address of the old one.
    const QPointer<TRemoteDbaseDM> reader(holder.Smile());
    ASSERT_FALSE(reader.isNull());
    form->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(reader.isNull()) << "closing frees the Smile reader";
    EXPECT_NE(holder.Smile(), nullptr);
}

TEST_F(ImportWindowsTest, TheCustomerExportSaysWhenItCannotConnect)
{
    // Has to be set before the window is made, as it tries the link while opening: its label gives
    // the failure before OK is pressed. OK then just closes the window.
    connects = false;
    auto *form = new TCustomerToRDBForm;
    QPointer<TCustomerToRDBForm> alive(form);
    form->show();
    EXPECT_EQ(form->CountLabel->text(), QStringLiteral("ΔΕΝ ΕΓΙΝΕ ΣΥΝΔΕΣΗ"));
    form->grab().save(ProgramFolder() + QStringLiteral("/customer_to_rdb_form.png"));
    form->BtnOK->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(ImportWindowsTest, TheUpdateWindowsOpenWithTheirPeriods)
{
    auto *update = new TUpdateForm;
    update->show();
    // The window opens with the daily stock update ticked and the purchase documents not, so the
    // other tests need to tick only what they add to this.
    EXPECT_TRUE(update->StockDaily->isChecked());
    EXPECT_FALSE(update->DocPurchases->isChecked());
    update->grab().save(ProgramFolder() + QStringLiteral("/update_form.png"));
    update->close();

    auto *update2 = new TUpdate2Form;
    update2->show();
    EXPECT_EQ(update2->FileEdit->text(), QStringLiteral("./ITEMSALE.ASC"));
    update2->grab().save(ProgramFolder() + QStringLiteral("/update2_form.png"));
    update2->close();
}

// The update over the default text-file connector on a new database: nothing to
// send leaves no empty files in the exchange folder and says so.
TEST_F(ImportWindowsTest, TheUpdateOverTheTextFilesSaysWhenThereWasNothingToSend)
{
    TScriptedAnswers answers{std::optional<int>(int(mrOk))};
    // The purchase documents are ticked on top of the defaults, so stock and documents are both
    // asked for and neither finds anything to send.
    const QPointer<TUpdateForm> alive =
        updateOverTextFiles([](TUpdateForm &update) { update.DocPurchases->setChecked(true); });
    EXPECT_EQ(answers.Texts(),
              QStringList{QStringLiteral("Δεν βρέθηκαν κινήσεις για ενημέρωση της εμπορικής εφαρμογής· δεν γράφτηκε "
                                         "τίποτα.")});
    // A run without movements must leave no .ASC file, not even an empty one, and it closes the
    // window as a successful run does.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.ASC")}, QDir::Files), QStringList());
    EXPECT_TRUE(alive.isNull());
}

// A day's sale of the till on a new site, as the update over the default text-file
// connector sends it with the window's boxes: the series of the till's receipts is
// no RETAIL_DOCSERIES (nothing sets it), and a new series has no back-office kind.
struct UpdateBoxes
{
    const char *Name;
    bool EveryBox;  // every box ticked, else the window's defaults
    int RefKind;    // DS_REFKIND of the receipts' series ("Κωδ.Κίνησης")
    const char *Files; // the files written, in name order
    const char *Said;  // what the run says at its end, before the folder
};

// GoogleTest finds this function through the type's namespace. Without it the parameter of a
// failing case would be printed as raw bytes.
void PrintTo(const UpdateBoxes &boxes, std::ostream *out)
{
    *out << boxes.Name;
}

class UpdateOfTheDaysSale : public ImportWindowsTest, public ::testing::WithParamInterface<UpdateBoxes>
{
protected:
    // The day's receipt as the till stores it, on a series of that back-office kind.
    void seedDaysSale(int refKind)
    {
        // Receipt, line and payment carry the working date and agree in their amounts: 2 x 3.72 =
        // 7.44, which is 6 net plus 24% or 1.44. IS_UPDTIME is left out of the line, so it starts
        // as null, which is how a line that has not been sent is known.
        const QString today = GetWorkingDate().date().toString(Qt::ISODate);
        for (const QString &sql : {
                 QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (1, 'K1', 'Καφές', "
                                "'Καφές', 1)"),
                 QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE) VALUES (11, 1, 'K1')"),
                 QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (10, 2, 'C000', 'Λιανική')"),
                 QStringLiteral("INSERT INTO CASH (CA_ID, CA_NO, CA_POS, CA_HOUSE) VALUES (1, 1, 1, 1)"),
                 QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_REFKIND, DS_REFCODE) VALUES "
                                "(5, 'ΑΛΠ', 'Απόδειξη Λιανικής', 0, %1, 'ΑΛ')")
                     .arg(refKind),
                 // The receipt as the till stores it: 2 x 3,72 in cash.
                 QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                                "RC_STATE, CA_POS, RC_VALUE, RC_VATFLAG, PA_ID, RC_CURRENCY, RC_TOTNV1, RC_TOTFV1) VALUES "
                                "(1, 1, '%1', '10:00', 0, 5, '000001', 10, 0, 1, 7.44, 1, 0, 0, 6, 1.44)")
                     .arg(today),
                 QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, "
                                "IS_PRICE, IS_VALUE, IS_NETVALUE, VAT_CODE, VAT_DATA, IS_DATE, IS_TIME, ACC_ID) VALUES "
                                "(1, 1, 1, 0, 11, 'K1', 2, 3.72, 7.44, 6, 'Β', 24, '%1', '10:00', 10)")
                     .arg(today),
                 QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, "
                                "ACC_ID) VALUES (1, 1, 1, 41, 1, 7.44, '%1', '10:00', 10)")
                     .arg(today)})
            exec(sql);
    }
    // The day's sale, then the update window over the text files of the program
    // folder with the boxes' choices, OK pressed; the window while it lives.
    QPointer<TUpdateForm> runOverTextFiles(const UpdateBoxes &boxes)
    {
        seedDaysSale(boxes.RefKind);
        // The sale is already stored by now, as the run reads it when OK is pressed. Without
        // EveryBox nothing is touched, so the window's defaults decide.
        return updateOverTextFiles([&boxes](TUpdateForm &update) {
            // The search goes down through nested panels and tab pages, so the boxes there are
            // ticked too. A new check box on the window therefore also changes the cases with
            // EveryBox.
            if (boxes.EveryBox)
                for (QCheckBox *box : update.findChildren<QCheckBox *>())
                    box->setChecked(true);
        });
    }
};

TEST_P(UpdateOfTheDaysSale, TheTextFilesGetTheDaysSale)
{
    const UpdateBoxes &boxes = GetParam();
    TScriptedAnswers answers{std::optional<int>(int(mrOk))};
    runOverTextFiles(boxes);

    // The run must end with one message and no more; the test stops here otherwise, as the checks
    // below read the first text.
    ASSERT_EQ(answers.Texts().size(), 1) << answers.Texts().join(u'|').toStdString();
    // Only the start is compared, since the folder named after it differs from run to run.
    EXPECT_TRUE(answers.Texts().first().startsWith(QString::fromUtf8(boxes.Said)))
        << answers.Texts().first().toStdString();
    // A series the back office has no kind for is named, with the window that gives it one.
    EXPECT_EQ(answers.Texts().first().contains(QStringLiteral("σειρών ΑΛΠ δεν στάλθηκαν ως παραστατικά")),
              boxes.EveryBox && boxes.RefKind == 0)
        << answers.Texts().first().toStdString();
    const QDir folder(dir.path());
    // The names are sorted, so they can be compared with the list of the case as one text; a file
    // too many fails as well as one too few.
    EXPECT_EQ(folder.entryList({QStringLiteral("*.ASC")}, QDir::Files, QDir::Name).join(u' ').toStdString(),
              boxes.Files);
    // The day's line reaches the stock file with its item code and quantity.
    QFile stock(folder.filePath(QStringLiteral("ITEMSALE.ASC")));
    ASSERT_TRUE(stock.open(QIODevice::ReadOnly));
    const QString stockText = QString::fromLatin1(stock.readAll());
    EXPECT_TRUE(stockText.startsWith(QStringLiteral("K1"))) << stockText.toStdString();
    // Either decimal sign is accepted, as the quantity is what matters here.
    EXPECT_TRUE(stockText.contains(QStringLiteral("2.00")) || stockText.contains(QStringLiteral("2,00")))
        << stockText.toStdString();
    // Only the case with kind 1 and each box ticked writes SALESDOC.ASC, so the file is opened in
    // that case alone.
    if (boxes.RefKind > 0 && boxes.EveryBox) {
        QFile documents(folder.filePath(QStringLiteral("SALESDOC.ASC")));
        ASSERT_TRUE(documents.open(QIODevice::ReadOnly));
        EXPECT_TRUE(documents.readAll().contains("K1"));
    }
    // The line is marked as sent in each of the three cases, also where only the stock file was
    // written and the series gave no document.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE IS_UPDTIME IS NULL")).toInt(), 0);
}

// The update window over a folder that refuses its files, as a user meets it: the
// box says why in words, the failure is counted on the errors page (never "0"),
// and nothing is written or marked.
TEST_P(UpdateOfTheDaysSale, AFolderThatRefusesTheFilesIsAFailureInWordsAndCounted)
{
    TScriptedAnswers answers{std::optional<int>(int(mrOk))};
    QPointer<TUpdateForm> update;
    {
        // The fault is in force only inside this block, so the file functions work normally again
        // for the checks. EROFS is the error whose system text, "Read-only file system", has to
        // appear in the message.
        const TScopedHook faults(ExportFileFaults(), TExportFileFaults{EROFS, -1, 0, QString()});
        update = runOverTextFiles(GetParam());
    }
    ASSERT_EQ(answers.Texts().size(), 1) << answers.Texts().join(u'|').toStdString();
    EXPECT_TRUE(answers.Texts().first().contains(QStringLiteral("Read-only file system")))
        << answers.Texts().first().toStdString();
    EXPECT_TRUE(answers.Texts().first().contains(QStringLiteral("Τίποτα δεν στάλθηκε")));
    // After a failure the window stays open to show its errors page, unlike after a run that
    // succeeds. The checks below need it alive, and the test has to delete it itself.
    ASSERT_TRUE(update);
    EXPECT_EQ(update->ErrorCount->text(), QStringLiteral("1"));
    EXPECT_EQ(update->Pages->currentWidget(), update->ErrorsPage);
    // The picture goes into the same folder as the exchange files would; the check below looks for
    // *.ASC only, so it is not counted.
    update->grab().save(QDir(dir.path()).filePath(QStringLiteral("update-refused.png")));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.ASC")}, QDir::Files).isEmpty());
    // Nothing may be marked as sent when no file was written, or the sale would be left out of the
    // next run.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE IS_UPDTIME IS NOT NULL")).toInt(), 0);
    delete update.data();
}

// The defaults send the stock line alone. With each box ticked and kind 1 the document and the
// payment go too, so the counts are 1, 1 and 1. With kind 0 the same boxes give 1, 0 and 0, since
// the series has no kind to send its documents under.
INSTANTIATE_TEST_SUITE_P(Boxes, UpdateOfTheDaysSale,
    ::testing::Values(
        UpdateBoxes { "TheWindowsDefaults", false, 0, "ITEMSALE.ASC",
            "Στάλθηκαν στην εμπορική εφαρμογή: γραμμές αποθήκης 1, γραμμές παραστατικών 0, πληρωμές 0." },
        UpdateBoxes { "EveryBoxOnASeriesTheBackOfficeKnows", true, 1, "ITEMSALE.ASC RECEIPT.ASC SALESDOC.ASC",
            "Στάλθηκαν στην εμπορική εφαρμογή: γραμμές αποθήκης 1, γραμμές παραστατικών 1, πληρωμές 1." },
        UpdateBoxes { "EveryBoxOnANewSeries", true, 0, "ITEMSALE.ASC",
            "Στάλθηκαν στην εμπορική εφαρμογή: γραμμές αποθήκης 1, γραμμές παραστατικών 0, πληρωμές 0." }),
    [](const ::testing::TestParamInfo<UpdateBoxes> &info) { return std::string(info.param.Name); });

TEST_F(ImportWindowsTest, TheAsciiImportWindowAsksForAFileAndTakesTheDefinitionsFile)
{
    // The line break inside the definition is built from the character codes 13 and 10, as an
    // ordinary Firebird string literal has no escape for it.
    exec(QStringLiteral("INSERT INTO IMPORT (IMP_ID, IMP_CODE, IMP_DESC, IMP_DATA) VALUES (1, 'K', 'Κάρτες', "
                        "'FileName=/srv/cards.txt' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Table=CARDMODE')"));
    auto *form = new TAsciiImportForm;
    form->show();
    TScriptedAnswers answers{std::optional<int>(int(mrOk))};
    // OK is pressed while the file box is still empty: the window asks for a name and stays open,
    // so the test can go on with it.
    form->BtnOK->click();
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Δεν έχει ορισθεί όνομα αρχείου")});
    // Picks the first definition, whose FileName line then fills the file box.
    form->ChooseDefinition(0);
    EXPECT_EQ(form->FileEdit->text(), QStringLiteral("/srv/cards.txt"));
    form->grab().save(ProgramFolder() + QStringLiteral("/ascii_import_form.png"));
    form->close();
}

} // namespace

namespace {

// Every date box of the update windows takes a date typed as digits at a clerk's pace,
// blank ("έως" of a new run) or holding a date, and with or without its separators.
TEST_F(ImportWindowsTest, TheUpdateWindowsDateBoxesTakeTypedDates)
{
    struct Box
    {
        const char *Name;
        std::function<QDateEdit *(QWidget *)> Edit;
    };
    // The function returns nothing, so a failed ASSERT inside leaves only this call and the test
    // goes on with the next box.
    const auto run = [](QWidget *window, QDateEdit *box, const char *name) {
        window->show();
        window->activateWindow();
        // Typed keys reach the widget that has the focus in the active window, so the window must
        // be active before the first one is sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << name;
        // The second date is typed over the first, so each box is also tried while it holds a
        // date.
        for (const char *typed : { "15122026", "03/04/2027" }) {
            box->setFocus();
            QApplication::processEvents();
            // The Tab at the end leaves the box, so the date is read after the entry has been
            // completed.
            TPacedInput().Keys(QString::fromLatin1(typed) + QStringLiteral("{Tab}")).Play();
            // The expected date comes from the same digits without separators, day before month:
            // "03/04/2027" becomes "03042027", the third of April.
            EXPECT_EQ(box->date(), QDate::fromString(QString::fromLatin1(typed).remove(u'/'), QStringLiteral("ddMMyyyy")))
                << name << " " << typed << ": " << box->text().toStdString();
        }
    };
    auto *update = new TUpdateForm;
    QPointer<TUpdateForm> alive(update);
    // Checked before typing, as this box is the blank case; if it opened with a date, the run
    // below would no longer cover that.
    ASSERT_TRUE(update->DateTo->text().trimmed().isEmpty()) << "a new run's \"έως\" is blank";
    run(update, update->DateTo, "TUpdateForm έως");
    run(update, update->DateFrom, "TUpdateForm από");
    update->close();
    auto *update2 = new TUpdate2Form;
    run(update2, update2->DateTo, "TUpdate2Form έως");
    update2->close();
    QApplication::processEvents();
}

} // namespace
