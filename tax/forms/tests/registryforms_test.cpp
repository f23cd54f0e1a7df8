/*
 * Exercises the tax registry forms, the look-up hooks and the CPV code form from the outside:
 * settings and rows go into the database, the stub is given its answer, and a click or a field
 * change then sets off the real request. Results are read back from the widgets, the datasets, the
 * stored settings and the requests the stub recorded. The stub's answer has to be in place before
 * the action that calls it, and settings before the form that reads them is opened. Modal dialogs
 * are closed by a helper or replaced through a form's ExecDialog, because nobody is there to press
 * a button.
 */
#include <testsupport/net/httpsstub.h>

#include <core/appfolder.h>
#include <tax/forms/AccountAfmForm.h>
#include <tax/forms/AfmInfoForms.h>
#include <tax/forms/BranchInfoParamForm.h>
#include <tax/forms/CpvCodesForm.h>

#include <items/parties/PartyLookupHooks.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbquery.h>
#include <core/security/SLib.h>
#include <core/settings/AppSettings.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

std::string RegistryAnswer(const std::string &inner)
{
    // The inner text goes in as it is, so callers must pass well-formed XML and write a literal
    // ampersand as &amp;.
    return "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><srvc:result>"
        + inner + "</srvc:result></env:Body></env:Envelope>";
}

// Several values are awkward on purpose: the name has a run of four spaces and an escaped
// ampersand, the street number has 20 digits, and there are two activities. The tests below check
// how each is squeezed, unescaped, cut or counted.
const std::string FullAnswer = RegistryAnswer(
    "<error_code/><onomasia>ΑΛΦΑ    ΒΗΤΑ &amp; ΣΙΑ Ο.Ε.</onomasia><commer_title>ΑΛΦΑ</commer_title>"
    "<doy>1104</doy><doy_descr>Δ΄ ΑΘΗΝΩΝ</doy_descr><postal_address>ΕΡΜΟΥ</postal_address>"
    "<postal_address_no>12345678901234567890</postal_address_no><postal_zip_code>10563</postal_zip_code>"
    "<postal_area_description>ΑΘΗΝΑ</postal_area_description><normal_vat_system_flag>Y</normal_vat_system_flag>"
    "<deactivation_flag_descr>ΕΝΕΡΓΟΣ ΑΦΜ</deactivation_flag_descr>"
    "<firm_act_descr>ΛΙΑΝΙΚΟ ΕΜΠΟΡΙΟ ΤΡΟΦΙΜΩΝ ΚΑΙ ΠΟΤΩΝ</firm_act_descr><firm_act_descr>ΑΛΛΟ</firm_act_descr>");

// Saves a picture for people to look at. The result of save is not checked, so a failed write does
// not fail a test, and a second grab under the same name replaces the first.
void Grab(QWidget &window, const char *name)
{
    window.grab().save(QDir(ProgramFolder()).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

} // namespace

// A private database with the registry's credentials stored, the registry and the
// cloud service on one HTTPS stub, and every message box answered and recorded.
class RegistryFormsTest : public DataModTest
{
protected:
    // One certificate set serves the whole suite, while each test gets its own stub built on it.
    static void SetUpTestSuite() { certificates = std::make_unique<TTestCertificates>(QStringLiteral("Forms CA")); }
    static void TearDownTestSuite() { certificates.reset(); }
    void SetUp() override
    {
        DataModTest::SetUp();
        // A fatal failure here makes gtest skip the test body but still run TearDown, which copes
        // with an empty window list and a null stub.
        ASSERT_TRUE(certificates->IsValid());
        qputenv("HESTOVA_HTTPS_CA_FILE", QFile::encodeName(certificates->CaFile()));
        stub = std::make_unique<THttpsStub>(*certificates);
        // chopped(1) drops the last character of the stub's base address before it becomes the
        // registry address.
        qputenv("HESTOVA_TAX_REGISTRY_URL", stub->Url().chopped(1).toUtf8());
        SetAppInfoValue(QStringLiteral("AFMINFO_USERNAME"), QStringLiteral("USR"));
        SetAppInfoValue(QStringLiteral("AFMINFO_AFM"), QStringLiteral("123456789"));
        // The password holds & and < so that a request built without XML escaping would show up.
        // It is stored scrambled, because the code under test unscrambles what it reads.
        SetAppInfoValue(QStringLiteral("AFMINFO_PASSWORD"), ScrambledPasswordText(QStringLiteral("p&w<1")));
    }
    void TearDown() override
    {
        // Forms go first, while the data module and the stub they may still use exist. The base
        // class, set up first, is torn down last.
        for (QWidget *window : windows)
            delete window;
        answers.Stop();
        qunsetenv("HESTOVA_TAX_REGISTRY_URL");
        qunsetenv("HESTOVA_HTTPS_CA_FILE");
        stub.reset();
        DataModTest::TearDown();
    }

    template <class Form>
    Form &open()
    {
        auto *form = new Form;
        // TearDown deletes each window itself, so a form that also deleted itself on closing would
        // be freed twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        windows.append(form);
        form->show();
        // Lets the events queued by show() run, so that a test sees the form as a user would.
        QApplication::processEvents();
        return *form;
    }
    void exec(const QString &sql) { fb::ExecuteWrite(DataMod->IBTransaction, sql); }
    QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }

    static std::unique_ptr<TTestCertificates> certificates;
    std::unique_ptr<THttpsStub> stub;
    QList<QWidget *> windows;
    // Message boxes are answered with OK unless a test assigns other answers.
    TScriptedAnswers answers{mrOk};
};

std::unique_ptr<TTestCertificates> RegistryFormsTest::certificates;

TEST_F(RegistryFormsTest, ParameterFormShowsThePasswordMaskedAndStoresItScrambled)
{
    // The form's dataset holds the password in plain text, the edit hides it, and the stored
    // setting is scrambled. Each of the three is checked apart.
    auto &form = open<TAFMInfoParamForm>();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Παράμετροι αναζήτησης στοιχείων επιχειρήσεων"));
    EXPECT_EQ(form.PrmFDS->FieldByName(QStringLiteral("AFMINFO_PASSWORD")).AsString(), QStringLiteral("p&w<1"));
    EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.AfmEdit->text(), QStringLiteral("123456789"));
    Grab(form, "tax-afminfo-params");
    // The dataset may already be in edit state once the form is open, so Edit is called only when
    // it is not.
    if (form.PrmFDS->State() != dsEdit)
        form.PrmFDS->Edit();
    form.PrmFDS->FieldByName(QStringLiteral("AFMINFO_PASSWORD")).SetAsString(QStringLiteral("νέος"));
    form.SaveParams();
    const QString stored = GetAppInfoValue(QStringLiteral("AFMINFO_PASSWORD"), QString());
    EXPECT_FALSE(stored.contains(QStringLiteral("νέος")));
    // The check above would also pass if nothing had been stored, since the default is an empty
    // string. Unscrambling the value back to the new password proves that it was saved.
    EXPECT_EQ(PasswordFromScrambledText(stored), QStringLiteral("νέος"));
}

TEST_F(RegistryFormsTest, HookLooksUpAndTellsAFailedCallApart)
{
    // The guards take hold of both hooks before InstallTaxRegistryHooks replaces them; built after
    // it, they would start from the installed ones.
    const TScopedHook lookup(PartyLookupHooks().LookupTaxId);
    const TScopedHook show(PartyLookupHooks().ShowTaxRegistryEntry);
    InstallTaxRegistryHooks();
    stub->Answer(200, FullAnswer);
    // The number carries a closing tag, which would end its element early if it were put into the
    // request unescaped.
    TTaxRegistryRequest request = TaxRegistryRequestFromSettings(QStringLiteral("0940</ns3:afm_called_for>"));
    EXPECT_EQ(request.Password, QStringLiteral("p&w<1"));
    const TTaxRegistryEntry entry = PartyLookupHooks().LookupTaxId(request);
    // The answer has an empty error_code element, which must count as success. The four spaces in
    // the name come back as two, and &amp; as a plain ampersand.
    EXPECT_TRUE(entry.ErrorCode.isEmpty());
    EXPECT_EQ(entry.Name, QStringLiteral("ΑΛΦΑ  ΒΗΤΑ & ΣΙΑ Ο.Ε."));
    EXPECT_EQ(entry.TaxOfficeCode, QStringLiteral("1104"));
    EXPECT_EQ(entry.VatSystemFlag, QStringLiteral("Y"));
    // The main activity is the first of the two firm_act_descr elements, while the list keeps
    // both.
    EXPECT_EQ(entry.MainActivity, QStringLiteral("ΛΙΑΝΙΚΟ ΕΜΠΟΡΙΟ ΤΡΟΦΙΜΩΝ ΚΑΙ ΠΟΤΩΝ"));
    EXPECT_EQ(entry.Activities.size(), 2);
    const auto requests = stub->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("<ns1:Password>p&amp;w&lt;1</ns1:Password>"), std::string::npos);
    EXPECT_NE(requests[0].body.find("<ns3:afm_called_for>0940&lt;/ns3:afm_called_for&gt;</ns3:afm_called_for>"),
              std::string::npos);

    // The body is not XML, so the failure has to be reported from the HTTP status. A filled
    // ErrorCode is what tells a caller that the entry holds no data, and the empty name shows that
    // nothing was carried over from the earlier look-up.
    stub->Answer(503, "busy");
    const TTaxRegistryEntry failed = PartyLookupHooks().LookupTaxId(request);
    EXPECT_FALSE(failed.ErrorCode.isEmpty());
    EXPECT_TRUE(failed.ErrorText.contains(QStringLiteral("503"))) << failed.ErrorText.toStdString();
    EXPECT_TRUE(failed.Name.isEmpty());
}

TEST_F(RegistryFormsTest, DialogShowsTheAnswerAndTheVatRegime)
{
    // The flag is compared with its case: Y shows the normal regime, while y and an empty flag
    // both show the exemption.
    const struct
    {
        const char *flag, *shown;
    } cases[] = {{"Y", "Κανονικό"}, {"y", "Απαλλαγή"}, {"", "Απαλλαγή"}};
    for (const auto &c : cases) {
        // There is no error_code element at all here, and the look-up must still succeed.
        stub->Answer(200, RegistryAnswer(std::string("<onomasia>ΟΝΟΜΑ</onomasia><normal_vat_system_flag>") + c.flag
                                         + "</normal_vat_system_flag><firm_act_descr>ΕΝΑ</firm_act_descr>"));
        // A new dialog for each case keeps the text of the previous one from satisfying the
        // checks.
        TAFMInfoForm dialog;
        dialog.Request = AfmRequestFromSettings(QStringLiteral("094014201"));
        ASSERT_TRUE(dialog.LookupAFM());
        EXPECT_TRUE(dialog.RefusalText().isEmpty());
        // Must exist before exec(), which blocks until the dialog is closed. The checks run while
        // the dialog is on screen, and done(mrOk) then ends exec() with the value expected below.
        ModalDialogAnswerer closer([&](QWidget *shown) {
            EXPECT_EQ(dialog.VatCodeEdit->text(), QString::fromUtf8(c.shown)) << c.flag;
            EXPECT_EQ(dialog.NameEdit->text(), QStringLiteral("ΟΝΟΜΑ"));
            EXPECT_EQ(dialog.ListBox1->count(), 1);
            EXPECT_TRUE(dialog.CategoryEdit->text().isEmpty());
            Grab(dialog, "tax-afminfo-dialog");
            static_cast<QDialog *>(shown)->done(mrOk);
        });
        EXPECT_EQ(dialog.exec(), mrOk);
    }
}

TEST_F(RegistryFormsTest, CompanyIdentityFromTheRegistryIsCutToItsColumns)
{
    SetAppInfoValue(QStringLiteral("COMPANY_AFM"), QStringLiteral("094014201"));
    SetAppInfoValue(QStringLiteral("COMPANY_PHONE1"), QStringLiteral("2101234567"));
    // Reloads the settings in memory after the two direct writes, before the form is opened.
    LoadAppSettings();
    auto &form = open<TBranchInfoParamForm>();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Στοιχεία καταστήματος"));
    EXPECT_EQ(form.Edit(QStringLiteral("COMPANYAFM"))->text(), QStringLiteral("094014201"));
    EXPECT_EQ(form.Edit(QStringLiteral("COMPANYCOUNTRY"))->text(), QStringLiteral("GR"));
    Grab(form, "tax-branch-info");
    stub->Answer(200, FullAnswer);
    int shown = 0;
    // Stands in for the modal dialog: it counts the call, checks the number that was looked up and
    // accepts the data as a user pressing OK would.
    form.ExecDialog = [&shown](TAFMInfoForm &dialog) {
        ++shown;
        EXPECT_EQ(dialog.AFMEdit->text(), QStringLiteral("094014201"));
        return int(mrOk);
    };
    form.BitBtn2Click();
    EXPECT_EQ(shown, 1);
    const auto text = [&form](const char *column) {
        return form.PrmFDS->FieldByName(QLatin1String(column)).AsString();
    };
    // The name fits its column, but the 20-digit street number is cut to its first 15 characters,
    // 123456789012345.
    EXPECT_EQ(text("COMPANYBRANCHNAME"), QStringLiteral("ΑΛΦΑ  ΒΗΤΑ & ΣΙΑ Ο.Ε."));
    EXPECT_EQ(text("COMPANYADDRESSNO"), QStringLiteral("123456789012345"));
    EXPECT_EQ(text("COMPANYCITY"), QStringLiteral("ΑΘΗΝΑ"));
    EXPECT_EQ(text("COMPANYDOY"), QStringLiteral("Δ΄ ΑΘΗΝΩΝ"));
    // The registry's answer has no telephone, so the one stored before must survive the fill.
    EXPECT_EQ(text("COMPANYPHONE1"), QStringLiteral("2101234567"));
    EXPECT_TRUE(answers.Asked.isEmpty());
    form.SaveParams();
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("COMPANY_BRANCHNAME"), QString()), QStringLiteral("ΑΛΦΑ  ΒΗΤΑ & ΣΙΑ Ο.Ε."));
    // The test does not call LoadAppSettings again, so SaveParams itself must have brought the
    // settings in memory up to date.
    EXPECT_EQ(AppSettings().Company.ZipCode, QStringLiteral("10563"));
    EXPECT_EQ(AppSettings().Company.Phone1, QStringLiteral("2101234567"));
}

// Three ways to get no data are tried in turn: a refusal by the registry, an HTTP error and an
// empty service address. Each must give one message, open no dialog and leave the old name in
// place.
TEST_F(RegistryFormsTest, CompanyIdentityStaysOnARefusalOrAFailedCall)
{
    SetAppInfoValue(QStringLiteral("COMPANY_AFM"), QStringLiteral("094014201"));
    SetAppInfoValue(QStringLiteral("COMPANY_BRANCHNAME"), QStringLiteral("ΠΑΛΙΑ"));
    LoadAppSettings();
    auto &form = open<TBranchInfoParamForm>();
    int shown = 0;
    form.ExecDialog = [&shown](TAFMInfoForm &) { return ++shown, int(mrOk); };
    stub->Answer(200, RegistryAnswer("<error_code>RG_WS_PUBLIC_WRONG_AFM</error_code>"
                                     "<error_descr>Λάθος ΑΦΜ</error_descr>"));
    form.BitBtn2Click();
    stub->Answer(500, "<env:Fault/>");
    form.BitBtn2Click();
    // Sets the variable to an empty value instead of removing it; TearDown removes it.
    qputenv("HESTOVA_TAX_REGISTRY_URL", QByteArray());
    form.BitBtn2Click();
    EXPECT_EQ(shown, 0);
    const QStringList texts = answers.Texts();
    // Stops the test here if a message is missing, since the lines below index the list.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("RG_WS_PUBLIC_WRONG_AFM\r\nΛάθος ΑΦΜ"));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("500"))) << texts[1].toStdString();
    EXPECT_TRUE(texts[2].contains(QStringLiteral("TaxRegistryUrl"))) << texts[2].toStdString();
    EXPECT_EQ(form.PrmFDS->FieldByName(QStringLiteral("COMPANYBRANCHNAME")).AsString(), QStringLiteral("ΠΑΛΙΑ"));
}

TEST_F(RegistryFormsTest, BulkRefreshSkipsRemovedAccountsAndListsItsErrors)
{
    // Each row has a part to play: 901 is taken off the list, 902 is updated, 903 is refused and
    // 904 is a supplier (type 1), which the customer form must not touch.
    for (const QString &row : {QStringLiteral("901, 'C1', 'ΠΑΛΙΟ 1', 2, '094014201', 2"),
                               QStringLiteral("902, 'C2', 'ΠΑΛΙΟ 2', 2, '094014202', 1"),
                               QStringLiteral("903, 'C3', 'ΠΑΛΙΟ 3', 2, '094014203', 1"),
                               QStringLiteral("904, 'S1', 'ΠΡΟΜ', 1, '094014204', 1")})
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, ACC_VATFLAG, "
                            "REC_VERSION) VALUES (") + row + QStringLiteral(", 0)"));
    DataMod->IBTransaction.commitRetaining();
    auto &form = open<TCustomerAfmForm>();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Αναζήτηση βασικών στοιχείων μητρώου πελατών"));
    EXPECT_EQ(form.TotalLbl->text(), QStringLiteral("3"));
    Grab(form, "tax-account-refresh");
    // Removes the current account. The list is in code order, so that is C1: the total drops from
    // 3 to 2 and the code joins the "-1" that is always excluded.
    form.N1Click();
    EXPECT_EQ(form.TotalLbl->text(), QStringLiteral("2"));
    EXPECT_EQ(form.ExcludedCodes, (QStringList{QStringLiteral("-1"), QStringLiteral("C1")}));
    stub->Answer(200, FullAnswer);
    QStringList asked;
    form.Lookup = [&asked](const TRequestInfo &request) {
        asked.append(request.AfmCalledFor);
        EXPECT_EQ(request.UserName, QStringLiteral("USR"));
        // Numbers ending in 3 are refused without a request; the others go through the real
        // LookupAFM to the stub. Called must be true, or RefreshAccount would report a failed call
        // instead of a refusal.
        if (request.AfmCalledFor.endsWith(u'3')) {
            TAfmLookupResult refused;
            refused.Called = true;
            refused.Response.ErrorCode = QStringLiteral("RG_WS_PUBLIC_WRONG_AFM");
            return refused;
        }
        return LookupAFM(request);
    };
    // The one question expected is the confirmation, and Yes lets the run start.
    answers = {mrYes};
    form.BtnOKClick();
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Να γίνει ανανέωση των στοιχείων;")});
    EXPECT_EQ(asked, (QStringList{QStringLiteral("094014202"), QStringLiteral("094014203")}));
    EXPECT_FALSE(form.BtnOK->isEnabled());
    // The counter covers accounts handled, not accounts written, so the refused one is included.
    EXPECT_EQ(form.DoneLbl->text(), QStringLiteral("2"));
    EXPECT_EQ(form.TotalLbl->text(), QStringLiteral("2"));
    EXPECT_FALSE(form.BtnError->isHidden());
    ASSERT_EQ(form.ErrorMDS->RecordCount(), 1);
    form.ErrorMDS->First();
    EXPECT_EQ(form.ErrorMDS->FieldByName(QStringLiteral("AFM")).AsString(), QStringLiteral("094014203"));
    EXPECT_EQ(form.ErrorMDS->FieldByName(QStringLiteral("COMMENT")).AsString(),
              QStringLiteral("Δεν βρέθηκαν στοιχεία γι αυτό το ΑΦΜ"));
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 902")).toString(),
              QStringLiteral("ΑΛΦΑ  ΒΗΤΑ & ΣΙΑ Ο.Ε."));
    // The activity is cut to 29 characters, which here ends just after the space that follows the
    // third word; that space is kept.
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_JOB FROM ACCOUNT WHERE ACC_ID = 902")).toString(),
              QStringLiteral("ΛΙΑΝΙΚΟ ΕΜΠΟΡΙΟ ΤΡΟΦΙΜΩΝ ΚΑΙ "));
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 901")).toString(),
              QStringLiteral("ΠΑΛΙΟ 1"));
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 903")).toString(),
              QStringLiteral("ΠΑΛΙΟ 3"));
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 904")).toString(),
              QStringLiteral("ΠΡΟΜ"));

    // The error button leads to a modal printer dialog. Cancelling it lets BtnErrorClick return,
    // and the recorded class name proves which dialog came up.
    ModalDialogAnswerer closer([](QWidget *dialog) { static_cast<QDialog *>(dialog)->done(mrCancel); });
    form.BtnErrorClick();
    EXPECT_EQ(closer.Answered, QStringList{QStringLiteral("T_PrinterDialog")});
}

TEST_F(RegistryFormsTest, CpvCodeFetchesItsDescriptionFromTheCloud)
{
    SetAppInfoValue(QStringLiteral("CLOUD_URL"), stub->Url(QStringLiteral("rest/100/")));
    SetAppInfoValue(QStringLiteral("CLOUD_USER"), QStringLiteral("CU"));
    SetAppInfoValue(QStringLiteral("CLOUD_KEY"), ScrambledPasswordText(QStringLiteral("key")));
    stub->Answer(200, "{\"cpv_desc\": \"Γάλα\"}");
    auto &form = open<TCPVCodesForm>();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Κωδικοί CPV"));
    TFIBDataSet &table = *form.DataTable;
    ASSERT_TRUE(table.Active());
    table.Append();
    // Setting the code is enough to fetch the description, which is already in the row before
    // Post.
    table.FieldByName(QStringLiteral("CPV_CODE")).SetText(QStringLiteral("15511000-3"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("CPV_DESC")).AsString(), QStringLiteral("Γάλα"));
    table.Post();
    Grab(form, "tax-cpv-codes");
    const auto requests = stub->Requests();
    // Exactly one request shows that Append and Post made none of their own.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/rest/101/cpvcode/15511000-3");
    // Basic authentication is the base64 of user, colon and key, so the stored key must have been
    // unscrambled first.
    EXPECT_EQ(requests[0].Header("Authorization"), "Basic " + QByteArray("CU:key").toBase64().toStdString());

    // The body holds a description, but with status 500 it must not be used.
    stub->Answer(500, "{\"cpv_desc\": \"όχι\"}");
    table.Append();
    table.FieldByName(QStringLiteral("CPV_CODE")).SetText(QStringLiteral("03/1"));
    EXPECT_TRUE(table.FieldByName(QStringLiteral("CPV_DESC")).AsString().isEmpty());
    EXPECT_THROW(table.Post(), DataSetError);
    // The slash inside the code is sent as %2F, so 03/1 stays one path segment.
    EXPECT_EQ(stub->Requests().back().target, "/rest/101/cpvcode/03%2F1");
    EXPECT_TRUE(answers.Asked.isEmpty());
}
