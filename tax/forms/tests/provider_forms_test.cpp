/*
 * Drives the provider windows and send functions over a private database, with a scripted provider
 * in place of a real one and message boxes answered by the test. A test fills Script() first and
 * acts afterwards, because the registered factory copies the script's values into a provider when
 * it creates one. What that provider is asked to send or pay comes back through callbacks into the
 * same script, so it can be checked after the provider is gone. SetUp resets the script, moves the
 * program folder to a temporary directory and catches opened links; TearDown restores the folder
 * and the opener.
 */
#include "../../providers/tests/scriptedprovider.h"

#include <tax/forms/ProviderDetailsFrm.h>
#include <tax/forms/ProviderEntryPoints.h>
#include <tax/forms/ProviderFrm.h>
#include <tax/forms/ProviderPrm.h>
#include <tax/forms/ProviderSendFrm.h>

#include <tax/providers/ProviderDocumentExchange.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/security/SLib.h>
#include <core/text/environment.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <documents/model/IssuerIdentity.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The provider the windows of a test get: the site's provider id 7 makes one
// scripted by the test.
struct TScript
{
    // PaymentOk and PaymentThrows are independent: a payment can be set to throw while PaymentOk
    // is true, which one of the refusal cases uses.
    bool PaymentOk = true;
    bool PaymentThrows = false;
    TResponseRec Payment;
    TResponseRec Document;
    TResponseRec Send;
    // Sent and Payments collect from every provider the factory makes, in call order, and outlive
    // those providers.
    std::vector<TScriptedProvider::TSent> Sent;
    QList<QByteArray> Payments;
    // Not owned. It points at the newest provider and may be read only while the form holding that
    // provider is alive.
    TScriptedProvider *Last = nullptr;
};
TScript &Script()
{
    // One script for the whole process, so values set by one test would reach the next if SetUp
    // did not reset it.
    static TScript script;
    return script;
}

void RegisterScriptedProvider()
{
    // The static initialiser registers the factory once per process, however many tests call this.
    // The factory reads Script() each time it runs, so it still sees the values of the current
    // test.
    static const bool registered = [] {
        RegisterInvProvider(7, u"scripted"_s, [] {
            auto provider = std::make_unique<TScriptedProvider>();
            provider->PaymentOk = Script().PaymentOk;
            provider->PaymentThrows = Script().PaymentThrows;
            provider->PaymentResponse = Script().Payment;
            provider->DocumentResponse = Script().Document;
            provider->SendResponse = Script().Send;
            // The callbacks capture nothing and go through Script(), so they stay valid for as
            // long as a provider lives.
            provider->OnSend = [](const TScriptedProvider::TSent &sent) { Script().Sent.push_back(sent); };
            provider->OnPayment = [](const QByteArray &json) { Script().Payments.append(json); };
            // Taken before the move below, which leaves the local pointer empty.
            Script().Last = provider.get();
            // The conversion is written out so that the lambda's deduced return type is a pointer
            // to the base class.
            return std::unique_ptr<TProvider>(std::move(provider));
        });
        return true;
    }();
    (void)registered;
}

// The provider windows over a private database; message boxes answered from a script.
class ProviderFormsTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        RegisterScriptedProvider();
        Script() = TScript();
        // The id must equal the one given to RegisterInvProvider, or the windows would not get the
        // scripted provider.
        SetAppInfoInt(u"PROVIDER_ID"_s, 7);
        // This computer is put on the list of those that may send; a test of the refusal
        // overwrites the value with another name.
        SetAppInfoData(u"PROVIDER_PC"_s, GetPCName());
        // Kept before the folder is replaced, so that TearDown can put it back.
        m_folder = ProgramFolder();
        SetProgramFolder(dir.path());
        DataMod->ExecSQL(u"INSERT INTO CASH (CA_ID, CA_POS, BR_ID) VALUES (1, 1, 1)"_s, true);
        // Series 1 and account 601 are what addDocument() refers to, so both have to be ready
        // before a test adds a document.
        DataMod->ExecSQL(u"UPDATE DOCSERIES SET INV_CODE = '11.1' WHERE DS_ID = 1"_s, true);
        DataMod->ExecSQL(u"INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (601, 'C601', "
                         "'Πελάτης', 1)"_s,
                         true);
        opened.clear();
        // The opener is shared by the whole process. The replacement records the address and
        // reports success, so no test starts a browser or a PDF viewer.
        m_opener = ProviderDesktopOpener();
        ProviderDesktopOpener() = [this](const QUrl &url) {
            opened << url.toString();
            return true;
        };
    }
    void TearDown() override
    {
        // The replacement captures this fixture, so it must be gone before the fixture is
        // destroyed.
        ProviderDesktopOpener() = m_opener;
        SetProgramFolder(m_folder);
        DataModTest::TearDown();
    }

    // A saved document of series 1 with one line at 24 % and, when paid, a cash payment.
    static void addDocument(int id, const QString &number, bool paid = true)
    {
        // The id serves as the key of the payment, the document and the line alike, so each call
        // needs an id not used before in the test.
        if (paid)
            DataMod->ExecSQL(u"INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, "
                             "ACC_ID, REC_VERSION) VALUES (%1, %1, 1, 41, 1, 12.4, CURRENT_DATE, '10:00', 601, 0)"_s
                                 .arg(id),
                             true);
        DataMod->ExecSQL(u"INSERT INTO RECEIPT (RC_ID, RC_POS, RC_NO, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, "
                         "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, REC_VERSION) VALUES (%1, 1, '%2', "
                         "CURRENT_DATE, '10:00', 1, 1, 601, 0, 0, 'F', 1, 12.4, 0)"_s.arg(id)
                             .arg(number),
                         true);
        // The amounts agree: net 10 at 24 % gives 2.4 VAT and 12.4 in all, the same as the
        // document's value and the payment.
        DataMod->ExecSQL(u"INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_QUANT, IS_PRICE, VAT_DATA, IS_NETVALUE, "
                         "IS_VALUE, IS_DATE, IS_TIME, ACC_ID, REC_VERSION) VALUES (%1, %1, 1, 1, 12.4, 24, 10, 12.4, "
                         "CURRENT_DATE, '10:00', 601, 0)"_s.arg(id),
                         true);
    }

    // The account a send needs, as the settings window stores it.
    static void setProviderAccount()
    {
        // These are the four values the bulk send names when they are missing. The password and
        // the key are stored scrambled, the user name and the address as plain text.
        SetAppInfoValue(u"PROVIDER_USERNAME"_s, u"shop"_s);
        SetAppInfoValue(u"PROVIDER_PASSWORD"_s, ScrambledPasswordText(u"κωδικός"_s));
        SetAppInfoValue(u"PROVIDER_KEY"_s, ScrambledPasswordText(u"sub-key-1"_s));
        SetAppInfoValue(u"PROVIDER_URL"_s, u"https://127.0.0.1:9/"_s);
    }

    QTemporaryDir dir;
    TScriptedAnswers answers{int(mrOk)};
    // The addresses given to the opener, in order; a refused link or file must leave no entry.
    QStringList opened;

private:
    QString m_folder;
    std::function<bool(const QUrl &)> m_opener;
};

TEST_F(ProviderFormsTest, SettingsKeepTheSecretsScrambledAndTheComputersAsCommaText)
{
    SetAppInfoValue(u"PROVIDER_KEY"_s, ScrambledPasswordText(u"sub-key-1"_s));
    SetAppInfoValue(u"PROVIDER_PASSWORD"_s, ScrambledPasswordText(u"κωδικός"_s));
    SetAppInfoValue(u"PROVIDER_TRANSMISSIONTYPE"_s, u"1"_s);
    SetAppInfoData(u"PROVIDER_PC"_s, u"TAMEIO1,TAMEIO2"_s);
    TProviderParamForm form;
    // The form lives on the stack, so closing it must not delete it as well. The other tests that
    // show such a form do the same.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    // The dataset holds the readable secrets while the form is open; only the edits mask them, and
    // the stored values are scrambled.
    EXPECT_EQ(form.PrmFDS->FieldByName(u"PROVIDER_KEY"_s).AsString(), u"sub-key-1"_s);
    EXPECT_EQ(form.PrmFDS->FieldByName(u"PROVIDER_PASSWORD"_s).AsString(), u"κωδικός"_s);
    EXPECT_EQ(form.KeyEdt->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.PasswordEdt->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.TransmissionCmb->currentText(), u"Δημιουργία αρχείου τιμολογίου PDF από τον Πάροχο"_s);
    EXPECT_EQ(form.ComputerCommaText(), u"TAMEIO1,TAMEIO2"_s);

    // SetAsString needs the dataset in edit state, and Edit() is called only when it is not there
    // already.
    if (form.PrmFDS->State() != dsEdit)
        form.PrmFDS->Edit();
    form.PrmFDS->FieldByName(u"PROVIDER_PASSWORD"_s).SetAsString(u"νέος"_s);
    form.AddComputerClick();
    // The index is not the stored value: stored "1" showed the PDF text above, while index 1 is
    // saved as "0".
    form.TransmissionCmb->setCurrentIndex(1);
    form.SaveParams();
    const QString stored = GetAppInfoValue(u"PROVIDER_PASSWORD"_s, QString());
    // Two checks are needed: the stored text must not show the password, and unscrambling it must
    // give the new one back.
    EXPECT_FALSE(stored.contains(u"νέος"_s));
    EXPECT_EQ(PasswordFromScrambledText(stored), u"νέος"_s);
    // AddComputerClick() appends this computer's name behind the two that were there, keeping
    // their order.
    EXPECT_EQ(GetAppInfoData(u"PROVIDER_PC"_s, QString()), u"TAMEIO1,TAMEIO2,"_s + GetPCName());
    EXPECT_EQ(GetAppInfoValue(u"PROVIDER_TRANSMISSIONTYPE"_s, QString()), u"0"_s);

    // An empty list: no computer may send.
    while (!form.ComputersMDS->IsEmpty())
        form.DeleteComputerClick();
    form.SaveParams();
    EXPECT_EQ(GetAppInfoData(u"PROVIDER_PC"_s, QString()), QString());
    // An empty list allows nobody; it does not mean that there is no restriction.
    EXPECT_FALSE(ComputerMaySendToProvider());
    form.grab().save(ProgramFolder() + u"/h75b-providerprm.png"_s);
}

// The bulk send on a site whose provider account is not filled in names what is
// missing and where it is set, and asks and sends nothing; with the account but
// nothing pending it says so without asking.
TEST_F(ProviderFormsTest, TheBulkSendSaysWhatIsMissingOrThatNothingIsPending)
{
    addDocument(701, u"000701"_s);
    {
        // The block ends this form before the rows are deleted and the account is set, so the
        // second form starts from the new state.
        TProviderForm form;
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        // One document is pending, so the missing account alone is what stops this send.
        ASSERT_EQ(form.ListFDS->RecordCount(), 1);
        form.SendPendingClick();
        // The whole list is compared, so a question asked before or after this message would fail
        // the test.
        EXPECT_EQ(answers.Texts(), QStringList{u"Το παραστατικό δεν στάλθηκε στον Πάροχο: δεν έχουν οριστεί «Ονομα "
                                               "χρήστη», «Κωδικός», «Subscription key», «Διεύθυνση URL». Συμπληρώστε "
                                               "τα στις «Ρυθμίσεις παρόχου»."_s});
        EXPECT_TRUE(Script().Sent.empty());
    }
    DataMod->ExecSQL(u"DELETE FROM ITEMSALE"_s, true);
    DataMod->ExecSQL(u"DELETE FROM PAYMENT"_s, true);
    DataMod->ExecSQL(u"DELETE FROM RECEIPT"_s, true);
    setProviderAccount();
    // Without this the exact comparison below would also find the message of the first form.
    answers.Asked.clear();
    // Yes is scripted although no question is expected: if one were asked, it would appear in the
    // texts compared below.
    answers = {int(mrYes)};
    TProviderForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    ASSERT_EQ(form.ListFDS->RecordCount(), 0);
    form.SendPendingClick();
    EXPECT_EQ(answers.Texts(), QStringList{u"Δεν υπάρχουν εκκρεμή παραστατικά για αποστολή."_s});
    EXPECT_TRUE(Script().Sent.empty());
}

TEST_F(ProviderFormsTest, TheListSkipsADocumentWithAMyDataMarkInTheBulkSend)
{
    addDocument(701, u"000701"_s);
    addDocument(702, u"000702"_s);
    // This gives document 702 a myDATA mark of its own without any provider row, which is enough
    // for the bulk send to leave it out.
    DataMod->ExecSQL(u"INSERT INTO MYDATA (MY_ID, MY_DATE, MY_TIME, RC_ID, RC_POS, MY_MARK) "
                     "VALUES (1, CURRENT_DATE, '10:00', 702, 1, '400000000702')"_s,
                     true);
    setProviderAccount();
    TProviderForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    // Both documents are listed; the one with the mark is skipped by the send, not hidden from the
    // list.
    ASSERT_EQ(form.ListFDS->RecordCount(), 2);
    form.ListFDS->First();
    // Documents without a mark come first.
    EXPECT_EQ(form.ListFDS->FieldByName(u"RC_ID"_s).AsInteger(), 701);
    form.grab().save(ProgramFolder() + u"/h75b-providerlist.png"_s);

    answers = {int(mrYes)};
    // Set before the send, because the factory copies the response when it creates the provider.
    Script().Send.Mark = u"400000000701"_s;
    form.SendPendingClick();
    const QStringList texts = answers.Texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), u"Να αποσταλούν τα παραστατικά στον Πάροχο;"_s);
    for (const QString &text : texts)
        EXPECT_FALSE(text.startsWith(u"Παρουσιάστηκε σφάλμα"_s)) << text.toStdString();
    // Only the document without any mark went, with an id of its own.
    ASSERT_EQ(Script().Sent.size(), 1u);
    // Follows source, invoice, invoiceHeader in the sent JSON. A missing level gives an empty
    // object, so a wrong structure shows up as a failed comparison and not as a crash.
    const QJsonObject header = QJsonDocument::fromJson(Script().Sent[0].Json)
                                   .object()[u"source"_s][u"invoice"_s][u"invoiceHeader"_s]
                                   .toObject();
    // toInt() gives 0 for a JSON string, so this also holds that the number is sent as a number,
    // without the leading zeros of 000701.
    EXPECT_EQ(header[u"aa"_s].toInt(), 701);
    EXPECT_EQ(Script().Sent[0].ExternalSystemId.size(), 32);
    form.ListFDS->First();
    // The list shows the provider's mark after the send without being reopened by the test.
    EXPECT_EQ(form.ListFDS->FieldByName(u"PR_MARK"_s).AsString(), u"400000000701"_s);
    // The total counts only what was pending: two documents are listed, but 702 had its mark,
    // which leaves 1 of 1.
    EXPECT_EQ(texts.last(), u"Στάλθηκαν 1 από 1 εκκρεμή παραστατικά."_s);

    // The series is not public-sector and no despatch note: the B2B and B2C items share its documents.
    int listed = 0;
    for (const int item : {1, 2, 3, 4}) {
        form.TypeChange(item);
        // Items 1 and 4 must be empty. Items 2 and 3 may hold any number here, as the sum after
        // the loop checks them together.
        EXPECT_TRUE(item == 2 || item == 3 || form.ListFDS->RecordCount() == 0) << item;
        listed += form.ListFDS->RecordCount();
    }
    // Both documents are found once over the four items: none is lost and none is listed under two
    // of them.
    EXPECT_EQ(listed, 2);
}

TEST_F(ProviderFormsTest, AStoredTimeOutIsRecoveredInsteadOfSentAgain)
{
    addDocument(703, u"000703"_s);
    // The state after a send whose answer never came: a failure marker and the id it was sent
    // with, but no mark.
    DataMod->ExecSQL(u"INSERT INTO PROVIDER (PR_ID, PR_DATE, PR_TIME, RC_ID, RC_POS, PR_AUTHENTICATION_CODE, "
                     "PR_EXTERNAL_SYSTEMID) VALUES (1, CURRENT_DATE, '10:00', 703, 1, 'TimeOut', 'ABCDEF01')"_s,
                     true);
    TProviderDetailsForm details;
    QString json;
    details.BuildDocumentJson(u"ABCDEF01"_s, 703, 1, json);
    EXPECT_FALSE(json.isEmpty());
    details.show();
    EXPECT_TRUE(details.DelayWarning->isVisible()); // a stored failure marker and no mark
    EXPECT_FALSE(details.PdfBtn->isVisible());
    details.grab().save(ProgramFolder() + u"/h75b-providerdetails.png"_s);
    // The send form and its provider go with the command: what they did is kept here.
    QStringList recovered;
    std::vector<TScriptedProvider::TSent> sent;
    // The factory builds the form around its own provider, so this test does not go through the
    // registered one or Script().
    details.SendFormFactory = [&] {
        auto provider = std::make_unique<TScriptedProvider>();
        // The answer to the recovery: the platform does know the document, under the id stored
        // with the time-out, and returns its mark.
        provider->DocumentResponse.Mark = u"400000000703"_s;
        provider->DocumentResponse.ExternalSystemId = u"ABCDEF01"_s;
        provider->OnRecover = [&](const QString &id) { recovered << id; };
        provider->OnSend = [&](const TScriptedProvider::TSent &one) { sent.push_back(one); };
        return std::make_unique<TProviderSendForm>(std::move(provider), DataMod->IBase,
                                                   QDir(dir.path()).filePath(u"journal.txt"_s));
    };
    QString shownStatus;
    // Stands in for showing the form and copies the status at once, since the form does not
    // outlive the command.
    details.ShowSendForm = [&](TProviderSendForm &form) { shownStatus = form.StatusEdt->text(); };
    answers = {int(mrYes)};
    details.SendClick();
    // The stored id is asked for once and nothing is sent, so the document cannot be registered a
    // second time.
    EXPECT_EQ(recovered, QStringList{u"ABCDEF01"_s});
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(shownStatus, u"Success"_s);
    // Filtered because other boxes may appear as well; only the question before the send is
    // checked.
    const QStringList questions = answers.Texts().filter(u"Να αποσταλεί"_s);
    ASSERT_EQ(questions.size(), 1);
    const QString asked = questions.first();
    EXPECT_TRUE(asked.startsWith(u"Να αποσταλεί το παραστατικό "_s)) << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(u"000703;"_s)) << asked.toStdString();
}

TEST_F(ProviderFormsTest, ADocumentWithoutPaymentsIsReportedAndNotSent)
{
    // The false leaves out the PAYMENT row; the document and its line are the same as in the other
    // tests.
    addDocument(704, u"000704"_s, false);
    // The fourth argument says whether failures are shown in a box; with true the reason can be
    // read from the answered texts.
    const TProviderSendResult result = SendDocumentToProvider(u"K704"_s, 704, 1, true, 3, 1);
    EXPECT_TRUE(result.Mark.isEmpty());
    const QStringList texts = answers.Texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), u"Παρουσιάστηκε σφάλμα στη δημιουργία του ψηφιακού παραστατικού \r\nΔεν υπάρχουν πληρωμές"_s);
    // The document fails while it is being built, before the provider is asked to send.
    EXPECT_TRUE(Script().Sent.empty());
}

// The send of a document that lacks values: a person is told once what is missing and,
// first, that the company's tax number is empty; an unattended send (no failures
// shown) puts neither in a box. The document is sent either way.
TEST_F(ProviderFormsTest, MissingValuesAreToldOnceOrLoggedWhenNobodyIsThere)
{
    // Called before and after the sends, so that the warnings counted here do not depend on other
    // tests, nor theirs on this one.
    ResetIssuerTaxIdWarnings();
    SetAppInfoValue(u"COMPANY_AFM"_s, QString());
    addDocument(705, u"000705"_s);
    addDocument(706, u"000706"_s);
    Script().Send.Mark = u"400000000705"_s;
    // Counts the boxes whose text contains the given words, over the whole test and not since the
    // last call.
    const auto told = [this](const QString &text) { return answers.Texts().filter(text).size(); };
    SendDocumentToProvider(u"K705"_s, 705, 1, true, 3, 1);
    EXPECT_EQ(told(u"στέλνεται στον Πάροχο χωρίς τιμή"_s), 1) << answers.Texts().join(u'|').toStdString();
    EXPECT_EQ(told(MissingIssuerTaxIdText()), 1) << answers.Texts().join(u'|').toStdString();
    const QString missing = answers.Texts().filter(u"στέλνεται στον Πάροχο χωρίς τιμή"_s).value(0);
    // The line was inserted without a measurement unit, and the message names the field together
    // with the line number.
    EXPECT_TRUE(missing.contains(u"\"measurementUnit\" (γραμμή 1)"_s)) << missing.toStdString();
    // The empty tax number has its own box, so the list of missing values must not repeat it.
    EXPECT_FALSE(missing.contains(u"\"vatNumber\": τα στοιχεία της επιχείρησης"_s)) << missing.toStdString();
    // With false nobody is there to read a box. The counts below stay at the 1 of the first send,
    // which shows that this one added none.
    SendDocumentToProvider(u"K706"_s, 706, 1, false, 3, 1);
    EXPECT_EQ(told(u"στέλνεται στον Πάροχο χωρίς τιμή"_s), 1) << answers.Texts().join(u'|').toStdString();
    EXPECT_EQ(told(MissingIssuerTaxIdText()), 1) << answers.Texts().join(u'|').toStdString();
    // No provider account is set in this test either, and both documents are still expected at the
    // provider.
    EXPECT_EQ(Script().Sent.size(), 2u);
    ResetIssuerTaxIdWarnings();
}

TEST_F(ProviderFormsTest, ACardPaymentIsGrantedOnlyWithSignatureAndUid)
{
    QString signature, clearText;
    // Eight fields, by position: number, issue time, series, key, net, paid amount, total and VAT.
    // The terminal, NSP code and invoice type may be absent, as they are here.
    const QStringList request{u"000012"_s, u"2026-12-13T10:00:00Z"_s, u"ΑΛ"_s, u"KEY1"_s,
                              u"10.00"_s,  u"12.40"_s,               u"12.40"_s, u"2.40"_s};
    Script().Payment.Signature = u"SIG"_s;
    Script().Payment.SignatureClearText = u"clear"_s;
    Script().Payment.Uid = u"UID1"_s;
    EXPECT_TRUE(ProviderRequestTillPayment(request, signature, clearText));
    EXPECT_EQ(signature, u"SIG"_s);
    EXPECT_EQ(clearText, u"clear"_s);

    // Three ways to be refused: the provider says no, it throws although PaymentOk is true, or it
    // agrees but gives no Uid. In the last case the signature alone is not enough.
    const struct
    {
        bool Ok, Throws;
        QString Uid;
    } refused[] = {{false, false, u"UID1"_s}, {true, true, u"UID1"_s}, {true, false, QString()}};
    for (const auto &item : refused) {
        Script().PaymentOk = item.Ok;
        Script().PaymentThrows = item.Throws;
        Script().Payment.Uid = item.Uid;
        EXPECT_FALSE(ProviderRequestTillPayment(request, signature, clearText));
        // The granted payment left "SIG" in this variable, so the first round shows that a refusal
        // clears it instead of leaving an old signature for the caller.
        EXPECT_TRUE(signature.isEmpty());
    }
}

// Every field of the till's request reaches the provider's payment record: the
// card terminal's id and NSP code and the transaction type's invoice type with it.
TEST_F(ProviderFormsTest, ACardPaymentCarriesTheTerminalAndEveryFieldOfTheTill)
{
    // The issuer's tax number and branch are not among the till's fields; they are taken from
    // these settings.
    SetAppInfoValue(u"COMPANY_AFM"_s, u"094000000"_s);
    SetAppInfoValue(u"COMPANY_BRANCHNO"_s, u"3"_s);
    QString signature, clearText;
    Script().PaymentOk = true;
    Script().PaymentThrows = false;
    Script().Payment.Signature = u"SIG"_s;
    Script().Payment.Uid = u"UID1"_s;
    // The paid amount, 5.00, differs from the total, 12.40, so that the two cannot be mixed up
    // unnoticed.
    const QStringList request { u"000012"_s, u"2026-12-13T10:00:00Z"_s, u"ΑΛ"_s, u"KEY1"_s, u"10.00"_s,
        u"5.00"_s, u"12.40"_s, u"2.40"_s, u"T0042"_s, u"5"_s, u"11.1"_s };
    Script().Payments.clear();
    ASSERT_TRUE(ProviderRequestTillPayment(request, signature, clearText));
    ASSERT_EQ(Script().Payments.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(Script().Payments.last()).object();
    // The comparison includes the JSON type: "10.00" must arrive as the number 10, while "000012"
    // stays a string and keeps its zeros. A further field in the record would not fail the test.
    const std::pair<const char *, QJsonValue> expected[] = { { "externalSystemId", u"KEY1"_s },
        { "issuerVatNumber", u"094000000"_s }, { "invoiceIssueDate", u"2026-12-13T10:00:00Z"_s },
        { "companyBranch", u"3"_s }, { "invoiceType", u"11.1"_s }, { "invoiceSeries", u"ΑΛ"_s },
        { "invoiceAA", u"000012"_s }, { "netValue", 10.0 }, { "vatAmount", 2.4 }, { "totalValue", 12.4 },
        { "paymentAmount", 5.0 }, { "terminalId", u"T0042"_s }, { "nspCode", u"5"_s } };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(sent.value(QLatin1String(name)), value) << name;
}

TEST_F(ProviderFormsTest, LinksOpenOnlyAsWebAddressesAndPdfsOnlyFromInvoices)
{
    QDir(dir.path()).mkpath(u"_Invoices"_s);
    QFile pdf(QDir(dir.path()).filePath(u"_Invoices/INV1.pdf"_s));
    // The file must exist, since a name without a file is refused.
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF");
    pdf.close();
    EXPECT_TRUE(OpenProviderLink(u"https://provider.example/qr?id=1"_s));
    // Other schemes, a bare path and an empty link are refused, even where the desktop could open
    // them.
    for (const QString &link : {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"/bin/sh"_s, QString()})
        EXPECT_FALSE(OpenProviderLink(link)) << link.toStdString();
    EXPECT_TRUE(OpenProviderPdf(u"INV1.pdf"_s));
    // A name that climbs out of the invoice folder, one without a file, and none at all.
    for (const QString &name : {u"../INV1.pdf"_s, u"missing.pdf"_s, QString()})
        EXPECT_FALSE(OpenProviderPdf(name)) << name.toStdString();
    // The exact list shows that no refused item reached the opener. The PDF goes out as a file
    // address, which is accepted from OpenProviderPdf() but not as a link.
    EXPECT_EQ(opened, (QStringList{u"https://provider.example/qr?id=1"_s,
                                   QUrl::fromLocalFile(pdf.fileName()).toString()}));
}

TEST_F(ProviderFormsTest, ASendFormOfAComputerNotAllowedListsWhy)
{
    SetAppInfoData(u"PROVIDER_PC"_s, u"ELSEWHERE"_s);
    // Built without arguments, the form takes the registered provider, so Script().Last points at
    // it for as long as the form is in scope.
    TProviderSendForm form;
    EXPECT_FALSE(form.SendDocument(u"X1"_s, QByteArray("{}"), 1, 1, 1, 0));
    // Exactly one reason: the check of the computer ends the attempt before anything else can be
    // reported.
    ASSERT_EQ(form.ErrorList->count(), 1);
    EXPECT_EQ(form.ErrorList->item(0)->text(), u"Δεν υπάρχουν δικαιώματα αποστολής γι αυτόν τον υπολογιστή."_s);
    EXPECT_TRUE(Script().Last->Sent.empty());
    // Only now does the form take on the title of a failed send; SendDocument() itself just
    // returns false and fills the list.
    form.MakeFailureDialog();
    EXPECT_EQ(form.windowTitle(), u"Αποτυχία αποστολής παραστατικού στον Πάροχο"_s);
    form.grab().save(ProgramFolder() + u"/h75b-providersend.png"_s);
}

} // namespace
