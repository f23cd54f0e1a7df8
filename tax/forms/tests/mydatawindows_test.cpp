/*
 * Drives the tax windows through their public methods and widgets while a stub stands in for the
 * platform, giving scripted answers and recording requests. MyDataWindows adds to the base fixture
 * a computer allowed to send and message boxes that answer themselves; SavedDocumentChannels adds
 * the program's own wiring of the send after a save. The tests then compare three things: the
 * messages collected, the requests the stub received and the rows committed to the database. A
 * window that says one thing and sends or stores another therefore fails.
 */
#include <tax/mydata/tests/mydatafixture.h>
#include <tax/mydata/tests/mydatatestfiles.h>

#include <tax/forms/MyDataDetailsFrm.h>
#include <tax/forms/MyDataFrm.h>
#include <tax/forms/MyDataPrm.h>
#include <tax/forms/MyDataSendFrm.h>
#include <tax/forms/MyDataService.h>
#include <tax/forms/ProviderEntryPoints.h>
#include <tax/forms/TaxForms.h>

#include <tax/mydata/AnswerJournal.h>
#include <tax/mydata/MyDataInvoiceBuilder.h>
#include <tax/mydata/MyDataTransmission.h>

#include <documents/model/DocumentTransmission.h>
#include <framework/recordforms/ProjClss.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/text/environment.h>
#include <core/ui/MessageAnswerer.h>

#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedhook.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Common ground for the window tests: this computer has the right to send, and no message box
// waits for a user.
class MyDataWindows : public MyDataDocumentsTest
{
protected:
    void SetUp() override
    {
        MyDataDocumentsTest::SetUp();
        // Stored in lower case on purpose of the comparison: the right to send must not depend on
        // the case of the computer's name. A test that needs a computer without rights overwrites
        // this setting.
        setAppInfoData(QStringLiteral("MYDATAPC"), GetPCName().toLower());
    }

    // Every message box is answered with its default button and remembered.
    QStringList messages;
    // Declared after messages, because its callback writes to that list: members are destroyed in
    // reverse order, so the list outlives the answerer.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        // The same as pressing Enter, so a question's default decides whether a test goes on to
        // send.
        return request.defaultButton;
    }};

    // Shows a window offscreen and writes its picture for a look.
    static void grab(QWidget &window, const char *name)
    {
        // The events are processed before the picture is taken so that showing and laying out are
        // finished. The picture is not compared with anything; tests also use this call simply to
        // have the window shown.
        window.show();
        QCoreApplication::processEvents();
        window.grab().save(ProgramFolder() + QStringLiteral("/h74-%1.png").arg(QLatin1String(name)));
    }

    QStringList listedDocuments(TMyDataForm &form)
    {
        // Moves the list's cursor through to the end and leaves it there. The order of the result
        // is the order of the list, and the tests compare it.
        QStringList documents;
        for (form.ListFDS->First(); !form.ListFDS->Eof(); form.ListFDS->Next())
            documents << form.ListFDS->FieldByName(QStringLiteral("RC_DOC")).AsString();
        return documents;
    }
};

TEST_F(MyDataWindows, ComputerWithoutRightsSeesOnlyTheNoRightsLine)
{
    // Takes back the right that SetUp gave to this computer.
    setAppInfoData(QStringLiteral("MYDATAPC"), QString());
    addRetailReceipt(10);
    TMyDataSendForm form;
    // A bare root element is enough as XML, since the refusal has to come before anything is sent.
    form.SendInvoice("<InvoicesDoc/>", 10, 1, 1);
    ASSERT_EQ(form.ErrorList->count(), 1);
    EXPECT_EQ(form.ErrorList->item(0)->text(), "Δεν υπάρχουν δικαιώματα αποστολής γι αυτόν τον υπολογιστή.");
    EXPECT_TRUE(stub->Requests().empty());
    grab(form, "send-norights");
}

TEST_F(MyDataWindows, DocumentsSendAfterASaveByTheirSeriesMode)
{
    addRetailReceipt(10);
    TFormRegistry registry;
    // RegisterTaxForms overwrites hooks shared by the whole process. The guard is made before that
    // call so that it can put the earlier ones back when the test ends.
    const TScopedHook<TDocumentTransmission> keep{DocumentTransmission()};
    RegisterTaxForms(registry);
    EXPECT_TRUE(registry.IsRegistered(QStringLiteral("TMyDataForm")));
    EXPECT_TRUE(registry.IsRegistered(QStringLiteral("TMyDataServiceForm")));
    EXPECT_TRUE(registry.IsRegistered(QStringLiteral("TMyDataParamForm")));
    // Ready before the first attempt, so that a send which ought not to happen would succeed and
    // show up in the stub's requests.
    stub->Answer(200, Accepted(QStringLiteral("400001"), RetailUid(10)));

    // Mode 2 asks with No as the default: Enter sends nothing.
    TTransmissionOutcome outcome = TransmitSavedDocument({10, 1, 1, true, SendMode::AskNo});
    EXPECT_EQ(messages, QStringList{"Να αποσταλεί το παραστατικό στην ΑΑΔΕ;"});
    EXPECT_TRUE(outcome.Notice.isEmpty());
    EXPECT_TRUE(stub->Requests().empty());

    // The same document again with a mode that does not ask: the question is not answered
    // differently, it is left out.
    outcome = TransmitSavedDocument({10, 1, 1, true, SendMode::Always});
    EXPECT_EQ(postsTo("SendInvoices"), 1);
    // Reads what was committed, so a mark left in an open transaction would not pass.
    EXPECT_EQ(committed(QStringLiteral("SELECT MY_MARK FROM MYDATA WHERE RC_ID = 10")).toString(), "400001");
}

// The send after a save, as the program wires it, on a computer set up for one
// channel, both or neither: what the user sees and what goes out.
class SavedDocumentChannels : public MyDataWindows
{
protected:
    void SetUp() override
    {
        MyDataWindows::SetUp();
        addRetailReceipt(10);
        // After the base set-up and with keep already holding the earlier hooks, as it is a member
        // and was built before SetUp runs.
        RegisterTaxForms(registry);
        m_folder = ProgramFolder();
        // A temporary folder becomes the program folder, so files looked up there start out
        // missing and nothing is left behind. The real path is remembered first for TearDown.
        SetProgramFolder(folder.path());
        stub->Answer(200, Accepted(QStringLiteral("400001"), RetailUid(10)));
    }
    void TearDown() override
    {
        // Put back before the fixture is destroyed, because the temporary folder is removed with
        // it.
        SetProgramFolder(m_folder);
        MyDataWindows::TearDown();
    }

    // The save's transmission with every dialog it opens closed at once.
    TTransmissionOutcome saved()
    {
        // Without it a failure dialog would wait in its own event loop and the test would hang.
        // Rejecting stands for the user closing the dialog.
        ModalDialogAnswerer closer([](QWidget *window) {
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
        });
        const TTransmissionOutcome outcome = TransmitSavedDocument({10, 1, 1, true, SendMode::Always});
        // Copied before closer goes out of scope. An empty list means that no dialog was opened
        // during the save.
        dialogs = closer.Answered;
        return outcome;
    }

    // A member and not a local, so that the hooks are restored after TearDown and also when a test
    // stops early.
    const TScopedHook<TDocumentTransmission> keep{DocumentTransmission()};
    TFormRegistry registry;
    QTemporaryDir folder;
    QStringList dialogs;

private:
    QString m_folder;
};

TEST_F(SavedDocumentChannels, AComputerThatUsesNeitherChannelSavesInSilence)
{
    // Neither list names this computer: one holds another name and the other is empty. saved()
    // uses the mode that does not ask, so the silence comes from the lists and not from the mode.
    setAppInfoData(QStringLiteral("MYDATAPC"), QStringLiteral("ELSEWHERE"));
    setAppInfoData(QStringLiteral("PROVIDER_PC"), QString());
    const TTransmissionOutcome outcome = saved();
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(dialogs, QStringList());
    EXPECT_TRUE(outcome.ProviderResult.isEmpty());
    EXPECT_TRUE(stub->Requests().empty());
}

TEST_F(SavedDocumentChannels, WhatTheTaxPlatformLacksIsSaidOnceNamingItsSettings)
{
    // The right to send stays as SetUp left it, so it is the account that stops the send here.
    // Both values are emptied to see them named together in one message instead of two.
    setAppInfo(QStringLiteral("MYDATA_USERNAME"), QString());
    setAppInfo(QStringLiteral("MYDATA_KEY"), QString());
    saved();
    EXPECT_EQ(messages, QStringList{"Το παραστατικό δεν στάλθηκε στην ΑΑΔΕ: δεν έχουν οριστεί «Ονομα χρήστη», "
                                    "«Subscription key». Συμπληρώστε τα στις «Ρυθμίσεις ηλεκτρονικών βιβλίων ΑΑΔΕ»."});
    EXPECT_EQ(dialogs, QStringList());
    EXPECT_TRUE(stub->Requests().empty());
}

// The provider's JSON is not built (so none of its warnings shows) before it is
// known that this computer sends and has the account to send with.
TEST_F(SavedDocumentChannels, WhatTheProviderLacksIsSaidOnceBeforeAnyJsonIsBuilt)
{
    // The two channels swap roles: the tax platform's list no longer names this computer and the
    // provider's does.
    setAppInfoData(QStringLiteral("MYDATAPC"), QStringLiteral("ELSEWHERE"));
    setAppInfoData(QStringLiteral("PROVIDER_PC"), GetPCName());
    // The expected message names four settings although one is emptied here; the other three have
    // no value in this fixture to begin with.
    setAppInfo(QStringLiteral("PROVIDER_URL"), QString());
    const TTransmissionOutcome outcome = saved();
    EXPECT_EQ(messages, QStringList{"Το παραστατικό δεν στάλθηκε στον Πάροχο: δεν έχουν οριστεί «Ονομα χρήστη», "
                                    "«Κωδικός», «Subscription key», «Διεύθυνση URL». Συμπληρώστε τα στις «Ρυθμίσεις "
                                    "παρόχου»."});
    EXPECT_EQ(dialogs, QStringList());
    EXPECT_TRUE(outcome.ProviderResult.isEmpty());
    EXPECT_TRUE(stub->Requests().empty());
}

// An accepted document whose PDF the print did not make: the upload says what it
// needs at once instead of waiting for a file that will not come.
TEST_F(SavedDocumentChannels, AnUploadWithoutThePrintedPdfSaysWhatItNeeds)
{
    setAppInfoData(QStringLiteral("PROVIDER_PC"), GetPCName());
    // Type 0 is the one that has the printed PDF uploaded, as the expected message explains.
    setAppInfo(QStringLiteral("PROVIDER_TRANSMISSIONTYPE"), QStringLiteral("0"));
    TTransmissionOutcome accepted;
    // A result that is not empty stands for a document the provider accepted.
    accepted.ProviderResult = QStringLiteral("400002");
    // The series goes into the file name in Latin letters: ΑΛΠ with number 10 is looked for as
    // ALP10.pdf. The temporary program folder has no such file.
    UploadProviderFile(accepted, QStringLiteral("ΑΛΠ"), QStringLiteral("10"), 10, 1);
    EXPECT_EQ(messages, QStringList{"Το PDF του παραστατικού δεν στάλθηκε στον Πάροχο: δεν βρέθηκε το αρχείο "
                                    "«ALP10.pdf» στο φάκελο «_Invoices». Με τύπο μετάδοσης «Αποστολή τιμολογίου PDF "
                                    "στον Πάροχο» το παραστατικό τυπώνεται στον εκτυπωτή «Kestrano Print to PDF»· ο "
                                    "τύπος μετάδοσης ορίζεται στις «Ρυθμίσεις παρόχου»."});

    // A computer that does not send to the provider has nothing to upload.
    messages.clear();
    setAppInfoData(QStringLiteral("PROVIDER_PC"), QStringLiteral("ELSEWHERE"));
    UploadProviderFile(accepted, QStringLiteral("ΑΛΠ"), QStringLiteral("10"), 10, 1);
    EXPECT_EQ(messages, QStringList());
}

TEST_F(MyDataWindows, AcceptedSendWhoseStoreFailsTellsTheMark)
{
    addRetailReceipt(10);
    stub->Answer(200, Accepted(QStringLiteral("400001"), RetailUid(10)));
    TMyDataSendContext context = MyDataProgramContext();
    // With no waiting time the store fails at once on the held row instead of delaying the test.
    context.LockTimeoutSeconds = 0;
    // The first send has to succeed, because it creates the row that is held next.
    ASSERT_EQ(SendDocumentToMyData(10, 1, 1, true, 3, context).Mark, "400001");
    auto holder = holdMyDataRow(10);
    stub->Answer(200, Accepted(QStringLiteral("400002"), RetailUid(10)));
    // The platform has accepted the document, so its mark is returned even though it could not be
    // stored.
    EXPECT_EQ(SendDocumentToMyData(10, 1, 1, true, 3, context).Mark, "400002");
    // Frees the row; otherwise the later attempt to store the mark would fail in the same way.
    holder.reset();
    // One message for both sends: the first went through quietly, and the second has to give the
    // mark to the user since the database does not hold it yet.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("400002"))) << messages[0].toStdString();

    // The next start stores it.
    SettleMyDataJournal(false);
    EXPECT_EQ(committed(QStringLiteral("SELECT MY_MARK FROM MYDATA WHERE RC_ID = 10")).toString(), "400002");
}

// The list window's bulk send: a site without the platform's key is told what is
// missing and where it is set, and nothing goes out; then the send says how many
// documents were accepted, and a second one that nothing is left to send.
TEST_F(MyDataWindows, BulkSendSaysWhatIsMissingWhatWentAndWhenNothingIsLeft)
{
    addRetailReceipt(10);
    // The acceptance is set before the key is removed, so the empty request list after the first
    // click is due to the window and not to a missing answer.
    stub->Answer(200, Accepted(QStringLiteral("400001"), RetailUid(10)));
    setAppInfo(QStringLiteral("MYDATA_KEY"), QString());
    TMyDataForm form;
    grab(form, "bulk-send");
    ASSERT_EQ(listedDocuments(form).size(), 1);
    form.SendPendingClick();
    // The list holds this text alone: what is missing is told before the user is asked to confirm.
    EXPECT_EQ(messages, QStringList{"Το παραστατικό δεν στάλθηκε στην ΑΑΔΕ: δεν έχουν οριστεί «Subscription key». "
                                    "Συμπληρώστε τα στις «Ρυθμίσεις ηλεκτρονικών βιβλίων ΑΑΔΕ»."});
    EXPECT_TRUE(stub->Requests().empty());

    messages.clear();
    // The setting holds the key in its stored form, so the plain text has to go through StoredKey
    // first.
    setAppInfo(QStringLiteral("MYDATA_KEY"), TMyDataSettings::StoredKey(QStringLiteral("key-secret-42")));
    form.SendPendingClick();
    // The answerer took the default button and the send went on, so this question defaults to
    // sending, unlike the one asked after a save in mode 2.
    EXPECT_EQ(messages, (QStringList{"Να αποσταλούν τα παραστατικά στην ΑΑΔΕ;", "Στάλθηκαν 1 από 1 εκκρεμή παραστατικά."}));
    EXPECT_EQ(postsTo("SendInvoices"), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT MY_MARK FROM MYDATA WHERE RC_ID = 10")).toString(), "400001");

    messages.clear();
    form.SendPendingClick();
    EXPECT_EQ(messages, QStringList{"Δεν υπάρχουν εκκρεμή παραστατικά για αποστολή."});
    // Still the one request of the click before: a document with a mark is not sent again.
    EXPECT_EQ(postsTo("SendInvoices"), 1);
    form.close();
}

TEST_F(MyDataWindows, ListShowsDeliveryNotesFromTheStartDateOnly)
{
    const QDate today = QDate::currentDate();
    addSeries(105, QStringLiteral("ΔΑ"), QStringLiteral("9.3"), 0, QStringLiteral("T"));
    addSeries(103, QStringLiteral("ΤΔΑ"), QStringLiteral("1.1"));
    // Three documents around a start date of yesterday: delivery note 50 is older than it,
    // delivery note 51 is newer, and 30 is as old as 50 but of another type.
    addDocument(50, 105, QStringLiteral("50"), 900, today.addDays(-5), 10, 2.4);
    addDocument(51, 105, QStringLiteral("51"), 900, today, 10, 2.4);
    addDocument(30, 103, QStringLiteral("30"), 900, today.addDays(-5), 10, 2.4);
    // The date goes into the column PRM_DATE, which the last argument names.
    setAppInfo(QStringLiteral("MYDATA_DOCDATE"), today.addDays(-1).toString(Qt::ISODate), "PRM_DATE");

    TMyDataForm form;
    // Widens the period shown so that documents of five days ago fall inside it. Without this, 50
    // could be missing because of the period and not because of the start date.
    form.MoveFirstDateBack(10);
    grab(form, "list");
    // 30 stays although it is older than the start date, so the date applies to delivery notes and
    // not to the other types.
    EXPECT_EQ(listedDocuments(form), (QStringList{"ΤΔΑ30", "ΔΑ51"}));
    // Filter 2 leaves the delivery notes and filter 1 the others; 50 must not come back under
    // either.
    form.SetTypeFilter(2);
    EXPECT_EQ(listedDocuments(form), QStringList{"ΔΑ51"});
    form.SetTypeFilter(1);
    EXPECT_EQ(listedDocuments(form), QStringList{"ΤΔΑ30"});
    form.close();
}

TEST_F(MyDataWindows, ListWindowFindsASendWhoseAnswerWasLost)
{
    addRetailReceipt(10);
    // A last known mark below the 400009 that the stub will report for the lost document.
    setAppInfo(QStringLiteral("LAST_MARK"), QStringLiteral("399990"));
    stub->Script([](const THttpsStub::Request &request) {
        THttpsStub::Reply reply;
        // The send's connection is dropped without a reply, so the sender cannot tell whether the
        // document arrived. Other requests get an invoice with the series, number, date and type
        // of document 10, as if it had.
        if (request.target.find("SendInvoices") != std::string::npos)
            reply.drop = true;
        else
            reply.body = "<RequestedDoc><invoicesDoc><invoice><uid>U9</uid><mark>400009</mark><issuer><vatNumber>"
                         "094000000</vatNumber></issuer><invoiceHeader><series>ΑΛΠ</series><aa>10</aa><issueDate>"
                + QDate::currentDate().toString(Qt::ISODate).toStdString()
                + "</issueDate><invoiceType>11.1</invoiceType></invoiceHeader></invoice></invoicesDoc></RequestedDoc>";
        return reply;
    });
    // The send's failure dialog is closed as soon as it shows.
    ModalDialogAnswerer closer([](QWidget *window) {
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
    });
    // Without an answer there is no mark to return, and the next line checks that no row was
    // stored on a guess.
    EXPECT_EQ(SendDocumentToMyData(10, 1, 1, true, 3, MyDataProgramContext()).Mark, QString());
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM MYDATA")).toInt(), 0);

    TMyDataForm form;
    // Opening the list is what settles the document: nothing else happens between the empty table
    // above and the mark read below.
    grab(form, "list-settled");
    EXPECT_EQ(committed(QStringLiteral("SELECT MY_MARK FROM MYDATA WHERE RC_ID = 10")).toString(), "400009");
    // The mark was found by asking, not by sending a second time, which would risk a duplicate.
    EXPECT_EQ(postsTo("SendInvoices"), 1);
    form.ListFDS->First();
    // The list itself has to show the mark too, not just the table behind it.
    EXPECT_EQ(form.ListFDS->FieldByName(QStringLiteral("MY_MARK")).AsString(), "400009");
    form.close();
}

TEST_F(MyDataWindows, SettingsStoreTheComputersInOrderAndTheKeyScrambled)
{
    TMyDataParamForm form;
    // The form is a local object; with this attribute on, Qt would delete it on closing and it
    // would then be destroyed a second time.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    grab(form, "settings");
    // Edit is called only when the record is not being edited already, since the form may have put
    // it in that state when it was shown.
    if (form.PrmFDS->State() != dsEdit)
        form.PrmFDS->Edit();
    form.PrmFDS->FieldByName(QStringLiteral("MYDATAKEY")).SetValue(QStringLiteral("very-secret-key"));
    // Closing and reopening empties the memory table, so the stored list will consist of the two
    // names added below.
    form.PcMDS->Close();
    form.PcMDS->Open();
    for (const char *pc : {"POS1", "pos2"}) {
        form.PcMDS->Append();
        form.PcMDS->FieldByName(QStringLiteral("PC")).SetValue(QLatin1String(pc));
        // Each row is posted before the next one is appended; a row still being edited is not yet
        // part of the table.
        form.PcMDS->Post();
    }
    EXPECT_EQ(form.KeyEdit->echoMode(), QLineEdit::Password);
    form.SaveParams();
    // Makes the saved values visible to the queries through committed().
    DataMod->IBTransaction.commitRetaining();

    // Stored in the order of the rows and with the case as typed.
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_DATA FROM APPINFO WHERE PRM_NAME = 'MYDATAPC'")).toString(),
              "POS1,pos2");
    const TMyDataSettings settings = TMyDataSettings::Read();
    EXPECT_TRUE(MyDataPcAllowed(settings.AllowedPcs, QStringLiteral("POS1")));
    // The name was entered as pos2, so the comparison has to ignore case.
    EXPECT_TRUE(MyDataPcAllowed(settings.AllowedPcs, QStringLiteral("POS2")));
    EXPECT_EQ(settings.Key, "very-secret-key");
    // Looks for the key in both text columns of every setting. CONTAINING ignores case in
    // Firebird, so a copy in capitals would be found as well, while the check above shows that the
    // key can still be read back.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM APPINFO WHERE PRM_VALUE CONTAINING 'very-secret' "
                                       "OR PRM_DATA CONTAINING 'very-secret'"))
                  .toInt(),
              0);
}

// The page "Χαρακτηρισμός εξόδων" offers the classification types, the VAT
// classification types and the categories of its lists; what is picked is
// stored under the keys the classification windows read, and shown again.
TEST_F(MyDataWindows, SettingsPickTheExpenseClassificationDefaultsFromTheirLists)
{
    // A small list of each kind in place of the delivered ones, so that each pick's filter shows.
    for (const char *sql : { "DELETE FROM MYDATA_CLASSIFICATIONTYPE", "DELETE FROM MYDATA_CLASSIFICATIONCATEGORY",
             "INSERT INTO MYDATA_CLASSIFICATIONTYPE (CLT_CODE, CLT_NAME, CLT_TYPE) VALUES "
             "('E3_561_001', 'Πωλήσεις', 1)",
             "INSERT INTO MYDATA_CLASSIFICATIONTYPE (CLT_CODE, CLT_NAME, CLT_TYPE) VALUES ('E3_102_001', "
             "'Αγορές', 2)",
             "INSERT INTO MYDATA_CLASSIFICATIONTYPE (CLT_CODE, CLT_NAME, CLT_TYPE) VALUES ('VAT_361', "
             "'Αγορές εσωτ.', 2)",
             "INSERT INTO MYDATA_CLASSIFICATIONCATEGORY (CLS_CODE, CLS_NAME, CLS_TYPE) VALUES "
             "('category1_1', 'Έσοδα', 1)",
             "INSERT INTO MYDATA_CLASSIFICATIONCATEGORY (CLS_CODE, CLS_NAME, CLS_TYPE) VALUES "
             "('category2_1', 'Αγορές', 2)" })
        exec(QString::fromUtf8(sql));
    // Leaves out empty entries, so a blank choice in a list does not count as an offer.
    const auto items = [](const QComboBox *pick) {
        QStringList texts;
        for (int i = 0; i < pick->count(); ++i)
            if (!pick->itemText(i).isEmpty())
                texts << pick->itemText(i);
        return texts;
    };
    {
        // In a block of its own, so that this form is gone before a second one reads the settings
        // afresh.
        TMyDataParamForm form;
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        grab(form, "settings-expenses");
        const int page = form.Pages->indexOf(form.ExpensesPage);
        ASSERT_GE(page, 0);
        EXPECT_TRUE(form.Pages->isTabVisible(page));
        EXPECT_EQ(form.Pages->tabText(page), "Χαρακτηρισμός εξόδων");
        // Each pick has to find exactly one of the rows inserted above: the first the type with
        // CLT_TYPE 1, the second the one whose code begins with VAT_, the third the category with
        // CLS_TYPE 1. E3_102_001 belongs to none of them.
        EXPECT_EQ(items(form.ExpTypePick), QStringList { "E3_561_001 Πωλήσεις" });
        EXPECT_EQ(items(form.ExpVatTypePick), QStringList { "VAT_361 Αγορές εσωτ." });
        EXPECT_EQ(items(form.ExpCategoryPick), QStringList { "category1_1 Έσοδα" });

        if (form.PrmFDS->State() != dsEdit)
            form.PrmFDS->Edit();
        // activated is sent by hand because Qt emits it when a user chooses an entry, not when
        // code changes the index.
        for (TDBLookupComboBox *pick : { form.ExpTypePick, form.ExpVatTypePick, form.ExpCategoryPick })
            Q_EMIT pick->activated(pick->findText(items(pick).value(0)));
        form.SaveParams();
        DataMod->IBTransaction.commitRetaining();
    }
    // What is stored is the code alone, without the name shown beside it.
    const std::pair<const char *, const char *> stored[] = { { "MYDATA_EXP_E3TYPE", "E3_561_001" },
        { "MYDATA_EXP_VATTYPE", "VAT_361" }, { "MYDATA_EXP_CATEGORY", "category1_1" } };
    for (const auto &[key, value] : stored)
        EXPECT_EQ(
            committed(
                QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = '%1'").arg(QLatin1String(key)))
                .toString(),
            QLatin1String(value))
            << key;

    TMyDataParamForm again;
    again.setAttribute(Qt::WA_DeleteOnClose, false);
    again.show();
    QCoreApplication::processEvents();
    // The full text is back although just the code was stored, so the form has looked the name up
    // again.
    EXPECT_EQ(again.ExpTypePick->currentText(), "E3_561_001 Πωλήσεις");
    EXPECT_EQ(again.ExpCategoryPick->currentText(), "category1_1 Έσοδα");
}

TEST_F(MyDataWindows, SettingsTestTheConnectionWithTheValuesShown)
{
    TMyDataParamForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    // An empty but well-formed answer is enough to count as a connection; no document has to
    // exist.
    stub->Answer(200, "<RequestedDoc></RequestedDoc>");
    EXPECT_EQ(form.TestConnectionClick(), "Επιτυχής σύνδεση.");
    // The request carries the user name as the form shows it. Nothing was saved before the click.
    EXPECT_EQ(stub->Requests().back().Header("aade-user-id"), "user-7");
    // The status 401 decides: a refused account is told as a failed connection and not as an error
    // of another kind.
    stub->Answer(401, "");
    EXPECT_EQ(form.TestConnectionClick(), "Αποτυχία σύνδεσης.");
}

TEST_F(MyDataWindows, BarcodeFileLooksUpTheFirstFieldOfEachLine)
{
    addSeries(103, QStringLiteral("ΤΔΑ"), QStringLiteral("1.1"));
    addItem(1);
    addDocument(30, 103, QStringLiteral("30"), 900, QDate::currentDate(), 10, 2.4, QStringLiteral("12345"));
    addLine(301, 30, 1, 24, 10, 2.4);
    addDocument(31, 103, QStringLiteral("31"), 900, QDate::currentDate(), 10, 2.4, QStringLiteral("67890"));
    addLine(311, 31, 1, 24, 10, 2.4);
    TMyDataServiceForm form;
    // Four lines for two documents: the first is cut at the blank after 12345, the second has its
    // leading blanks skipped, 99999 belongs to no document and the last line is empty.
    form.LoadBarcodes({QStringLiteral("12345 και άλλο κείμενο"), QStringLiteral("   67890"),
                       QStringLiteral("99999"), QString()});
    ASSERT_TRUE(form.ShowingResults());
    QStringList rows;
    for (form.ResultMDS->First(); !form.ResultMDS->Eof(); form.ResultMDS->Next())
        rows << form.ResultMDS->FieldByName(QStringLiteral("RC_DOC")).AsString();
    // The unknown number and the empty line add no row, and the order is that of the file.
    EXPECT_EQ(rows, (QStringList{"ΤΔΑ30", "ΤΔΑ31"}));

    // The batch: 30 is accepted, 31 refused.
    stub->Script([](const THttpsStub::Request &request) {
        THttpsStub::Reply reply;
        // The reply depends on the number found in the body, so the two documents must travel in
        // separate requests. The accepted answer repeats the uid computed from the very XML that
        // was sent.
        reply.body = request.body.find("<aa>30</aa>") != std::string::npos
            ? Accepted(QStringLiteral("400030"),
                TResponseXML::SentInvoiceUids(QByteArray::fromStdString(request.body)).value(0))
            : "<ResponseDoc><response><statusCode>ValidationError</statusCode><errors><error><message>x</message>"
              "<code>1</code></error></errors></response></ResponseDoc>";
        return reply;
    });
    form.SendClick(false);
    QStringList results;
    for (form.ResultMDS->First(); !form.ResultMDS->Eof(); form.ResultMDS->Next())
        results << form.ResultMDS->FieldByName(QStringLiteral("RC_RESULT")).AsString();
    // A refusal marks its own row and leaves the result of the other in place.
    EXPECT_EQ(results, (QStringList{"400030", "Αποτυχία αποστολής παραστατικού"}));
    grab(form, "service");
    form.close();
}

// A document whose returns outweigh the sales of a VAT rate: the invoice window's
// send tells why and sends nothing, and the batch marks its row without a request.
TEST_F(MyDataWindows, AnInvoiceWithANegativeGroupIsToldAndNotSent)
{
    addSeries(103, QStringLiteral("ΤΔΑ"), QStringLiteral("1.1"));
    addItem(1);
    addItem(2);
    // The totals look harmless: 10 - 5 gives a net value of 5 and 2.40 - 0.65 a VAT of 1.75,
    // together the 6.75 paid. It is the 13% rate taken alone that comes out at -5.00.
    addDocument(30, 103, QStringLiteral("30"), 900, QDate::currentDate(), 5, 1.75, QStringLiteral("12345"));
    addLine(301, 30, 1, 24, 10, 2.4);
    addLine(302, 30, 2, 13, -5, -0.65, 0, -1);
    addPayment(30, 30, 6.75);
    // An answer is ready so that a request made by mistake would be recorded and fail the check at
    // the end.
    stub->Answer(500, "");

    TMyDataDetailsForm details;
    details.BuildInvoice(30, 1);
    details.SendClick(false);
    // One message and no second about a failed send, as none was attempted.
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Το παραστατικό ΤΔΑ 30 δεν μπορεί να σταλεί στην ΑΑΔΕ")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("- ΦΠΑ 13%: καθαρή αξία -5.00, ΦΠΑ -0.65")));
    EXPECT_TRUE(details.SentMarkResult.isEmpty());

    TMyDataServiceForm service;
    service.LoadBarcodes({QStringLiteral("12345")});
    // The document does get its row in the batch; it is the send that refuses it.
    ASSERT_EQ(service.ResultMDS->RecordCount(), 1);
    service.SendClick(false);
    service.ResultMDS->First();
    EXPECT_EQ(service.ResultMDS->FieldByName(QStringLiteral("RC_RESULT")).AsString(),
              QStringLiteral("Δεν στάλθηκε: η ΑΑΔΕ δεν το δέχεται"));
    // Covers both windows, since the stub was not reset between them.
    EXPECT_TRUE(stub->Requests().empty());
}

TEST_F(MyDataWindows, InvoiceWindowShowsTheDocumentAndChecksItsXml)
{
    addRetailReceipt(10, 900);
    setAppInfo(QStringLiteral("MYDATA_INV_XSD"), QStringLiteral("InvoicesDoc-v1.0.10.xsd"));
    // The schema is read from the MyData folder under the program folder, so the files are put
    // there before the window is used.
    QDir(ProgramFolder()).mkpath(QStringLiteral("MyData"));
    for (const char *name : {"InvoicesDoc-v1.0.10.xsd", "incomeClassification-v1.0.10.xsd",
                             "expensesClassification-v1.0.10.xsd", "SimpleTypes-v1.0.10.xsd"})
        QFile::copy(SchemaPath(name), QDir(ProgramFolder()).filePath(QStringLiteral("MyData/") + QLatin1String(name)));
    TMyDataDetailsForm form;
    form.BuildInvoice(10, 1);
    EXPECT_EQ(form.LinesModel->rowCount(), 2);
    // isVisibleTo tells whether the group would show; the form itself is not open yet at this
    // point.
    EXPECT_FALSE(form.TaxesGroup->isVisibleTo(&form));
    grab(form, "details");
    // The second page holds the XML and the outcome of its check, which are examined after
    // switching to it.
    form.Pages->setCurrentIndex(1);
    EXPECT_TRUE(form.XmlEdit->toPlainText().contains(QLatin1String("<invoiceType>11.1</invoiceType>")));
    // A hidden panel means that the schema check had nothing to report; otherwise its text is
    // printed with the failure.
    EXPECT_FALSE(form.ValidationPanel->isVisibleTo(&form)) << form.ValidationText->toPlainText().toStdString();
    grab(form, "details-xml");

    // A QR address that is not a web address is not opened.
    exec(QStringLiteral("INSERT INTO MYDATA (MY_ID, MY_DATE, MY_TIME, RC_ID, RC_POS, MY_MARK, MY_QRURL) "
                        "VALUES (1, CURRENT_DATE, CURRENT_TIME, 10, 1, '400001', 'file:///etc/passwd')"));
    // Built again so that the window picks up the row just inserted with its address.
    form.BuildInvoice(10, 1);
    form.ConfirmClick();
    // The message takes the place of opening the address, which starts with file: and not with a
    // web scheme.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("δεν είναι διεύθυνση ιστού"))) << messages[0].toStdString();
}

// The window shows the tax totals the XML sends: two withheld taxes of 1.005 (one
// per VAT rate) are sent as two entries of 1.00, so the total shown is 2.00, not
// the 2.01 their running sum gives.
TEST_F(MyDataWindows, InvoiceWindowShowsTheTaxTotalsTheXmlSends)
{
    addRetailReceipt(10, 900);
    addItem(9, {}, 1, 4);
    addLine(109, 10, 9, 24, -1, 0);
    addLine(110, 10, 9, 13, -1, 0);
    // Written directly to get amounts with a third decimal, since the lines were added with -1.
    // The amounts are negative while the withheld total below is positive.
    exec(QStringLiteral("UPDATE ITEMSALE SET IS_NETVALUE = -1.005, IS_VALUE = -1.005 WHERE IS_ID IN (109, 110)"));
    TMyDataDetailsForm form;
    form.BuildInvoice(10, 1);
    const TInvoiceSummary &sent = form.Builder().Invoice().invoiceSummary;
    // Two entries, one for each of the VAT rates 24 and 13; merged into one they would not show
    // the difference in rounding.
    ASSERT_EQ(form.Builder().Invoice().taxesTotals.size(), 2u);
    EXPECT_EQ(sent.totalWithheldAmount, QStringLiteral("2.00"));
    EXPECT_TRUE(form.Builder().XmlText.contains(QStringLiteral("<totalWithheldAmount>2.00</totalWithheldAmount>")));
    // Pairs the name of an edit with the amount it has to show. The pointers lead into the form's
    // builder, so they hold while the form lives and is not built again.
    const std::pair<const char *, const QString *> shown[] = {
        {"T_TOTALWITHHELDAMOUNT", &sent.totalWithheldAmount}, {"T_TOTALFEESAMOUNT", &sent.totalFeesAmount},
        {"T_TOTALOTHERAMOUNT", &sent.totalOtherTaxesAmount},  {"T_TOTALSTAMPAMOUNT", &sent.totalStampDutyAmount},
        {"T_TOTALDEDUCTIONAMOUNT", &sent.totalDeductionsAmount}, {"T_TOTALGROSSVALUE", &sent.totalGrossValue}};
    for (const auto &[name, value] : shown) {
        const auto *edit = form.findChild<QLineEdit *>(QLatin1String(name));
        // ASSERT and not EXPECT: with a misspelt name the next line would dereference null.
        ASSERT_NE(edit, nullptr) << name;
        // Compared as text, so the number of decimals has to agree as well.
        EXPECT_EQ(edit->text(), *value) << name;
    }
}

// A fetched invoice opens read-only, its lines' VAT categories with their letters.
TEST_F(MyDataWindows, AFetchedInvoiceShowsItsVatLettersReadOnly)
{
    TInvoice invoice;
    invoice.invoiceHeader.invoiceType = QStringLiteral("1.1");
    for (const char *category : {"1", "4", "7"}) {
        TInvoiceDetails line;
        // Taken before the line is added, so the numbering runs 1, 2, 3.
        line.lineNumber = QString::number(invoice.invoiceDetails.size() + 1);
        line.vatCategory = QString::fromLatin1(category);
        invoice.invoiceDetails.push_back(line);
    }
    TMyDataDetailsForm form;
    form.ShowInvoice(invoice, QStringLiteral("<InvoicesDoc/>"));
    ASSERT_EQ(form.LinesModel->rowCount(), 3);
    // Column 3 shows the category code followed by its letter; the three codes were chosen to
    // cover a plain letter, one with a suffix and the last category used here.
    EXPECT_EQ(form.LinesModel->item(0, 3)->text(), QStringLiteral("1 Γ"));
    EXPECT_EQ(form.LinesModel->item(1, 3)->text(), QStringLiteral("4 Γ-Ν"));
    EXPECT_EQ(form.LinesModel->item(2, 3)->text(), QStringLiteral("7 Ε"));
    EXPECT_TRUE(form.XmlEdit->isReadOnly());
    // A fetched invoice is there to be read, so the send button must not be offered.
    EXPECT_FALSE(form.BtnSend->isVisibleTo(&form));
}

} // namespace
