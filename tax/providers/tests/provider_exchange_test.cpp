/*
 * Checks how the result of sending a document is stored, retried and recovered, using a scripted
 * provider in place of a real one. An exchange sends the document, writes the outcome to a row of
 * PROVIDER, and keeps in a journal file what could not be stored. The tests read the row back over
 * a separate connection and look at the journal to see that nothing is lost or doubled. The last
 * part covers the PDF files: the upload of the site's own file and the download of the provider's,
 * each limited to plain names inside the invoices folder.
 */
#include "scriptedprovider.h"
#include <testsupport/net/httpsstub.h>

#include <tax/providers/InvProvider.h>
#include <tax/providers/ProviderDocumentExchange.h>
#include <tax/providers/ProviderDocumentStore.h>
#include <tax/providers/ProviderFiles.h>

#include <tax/mydata/AnswerJournal.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/environment.h>

#include <testsupport/datamodfixture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The other values are derived from the mark, so mark 400001 gives AUTH-400001. A stored row can
// then be matched to the answer it came from.
TResponseRec ExchangeAccepted(const QString &mark)
{
    TResponseRec response;
    response.Mark = mark;
    response.Uid = u"UID-"_s + mark;
    response.AuthenticationCode = u"AUTH-"_s + mark;
    response.QrCode = u"https://provider.example/qr/"_s + mark;
    response.PublishStatus = u"2"_s;
    response.RawResponse = u"{\"mark\":\""_s + mark + u"\"}"_s;
    return response;
}

// The values are the code, the message and the category, with the last two fields left empty. The
// code -1 stands for a connection that gave no answer at all, as opposed to a refusal by the
// provider.
TErrorRec ExchangeNoAnswer()
{
    return {u"-1"_s, u"Connection refused"_s, u"Communication error"_s, {}, {}};
}

// The id is repeated inside the JSON, so a test can tell whether a resend used the old document
// text or merely the old id.
QByteArray ExchangeJson(const QString &id)
{
    return (u"{\"externalSystemId\":\""_s + id + u"\",\"identifier\":\"Parochos\"}"_s).toUtf8();
}

// The exchanges of one document (RC_ID 501, RC_POS 1) over a private database and journal.
class ProviderExchangeTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        // This computer is the second entry of a comma-separated list, so being allowed must not
        // depend on being first or alone.
        SetAppInfoData(u"PROVIDER_PC"_s, u"OTHER-PC,"_s + GetPCName().toLower());
        DataMod->ExecSQL(u"INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                         "RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, REC_VERSION) VALUES (501, 1, CURRENT_DATE, "
                         "'10:00', 1, 1, 1, 0, 0, 'F', 1, 24.8, 0)"_s,
                         true);
    }

    std::unique_ptr<TProviderDocumentExchange> exchange()
    {
        // The exchange takes ownership, while the test keeps a plain pointer for scripting and
        // inspection. That pointer is valid as long as the returned exchange lives. A second call
        // points it at a new provider with empty records, so scripted answers have to be set
        // again.
        auto scripted = std::make_unique<TScriptedProvider>();
        provider = scripted.get();
        return std::make_unique<TProviderDocumentExchange>(std::move(scripted), DataMod->IBase, journalPath());
    }

    // Two exchanges made in one test use the same file, which is how the second finds what the
    // first left unfinished.
    QString journalPath() const { return m_folder.filePath(u"providerjournal.txt"_s); }

    // "mark|auth|extid|publish" of the document's rows.
    QStringList rows() const
    {
        QStringList found;
        // A connection of its own sees committed data only, so a row that the exchange wrote but
        // did not commit would not be reported.
        fb::Connection connection;
        connection.setDatabaseName(db.path());
        connection.open();
        fb::Transaction transaction(&connection);
        auto query = fb::SelectRows(transaction,
            u"SELECT PR_MARK, PR_AUTHENTICATION_CODE, PR_EXTERNAL_SYSTEMID, PR_PUBLISH_STATUS FROM PROVIDER "
            "WHERE RC_ID = 501 AND RC_POS = 1"_s);
        while (query->next())
            found << (query->value(0).toString() + u'|' + query->value(1).toString() + u'|'
                      + query->value(2).toString() + u'|' + query->value(3).toString());
        // The query is closed before the commit, so no cursor is open on the transaction when it
        // ends.
        query->close();
        transaction.commit();
        return found;
    }

    TScriptedProvider *provider = nullptr;
    QTemporaryDir m_folder;
};

TEST_F(ProviderExchangeTest, FailureMarkersAreClassifiedByWhatTheProviderMayHold)
{
    // The marker may stand anywhere in the text, and "TimeOut" takes precedence: "X TimeOut
    // Failure_1" gives 3, not 1. An ordinary code and empty text give 0, meaning no failure.
    const struct
    {
        QString Text;
        qint32 Kind;
    } cases[] = {{TransmissionFailureText(), 1}, {u"TimeOut"_s, 3}, {u"... Transmission Failure_2"_s, 2},
                 {u"X TimeOut Failure_1"_s, 3}, {u"ABC123"_s, 0}, {QString(), 0}};
    for (const auto &item : cases)
        EXPECT_EQ(ProviderFailureKind(item.Text), item.Kind) << item.Text.toStdString();
}

TEST_F(ProviderExchangeTest, AComputerNotListedSendsNothing)
{
    // Replaces the list from SetUp and has to be done before the exchange is made, because Allowed
    // is checked without any further call.
    SetAppInfoData(u"PROVIDER_PC"_s, u"OTHER-PC"_s);
    auto send = exchange();
    EXPECT_FALSE(send->Allowed);
    EXPECT_FALSE(send->SendDocument(u"A1"_s, ExchangeJson(u"A1"_s), 1, 1, 501, 0));
    // Refusing is not enough: the provider must not have been called, and no row may suggest that
    // a send was tried.
    EXPECT_TRUE(provider->Sent.empty());
    EXPECT_EQ(send->View.ErrorLines, QStringList{u"Δεν υπάρχουν δικαιώματα αποστολής γι αυτόν τον υπολογιστή."_s});
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ProviderExchangeTest, NoAnswerStoresTheTransmissionFailureThenASuccessCompletesTheSameRow)
{
    auto send = exchange();
    provider->SendOk = false;
    provider->SendError = ExchangeNoAnswer();
    EXPECT_FALSE(send->SendDocument(u"A1"_s, ExchangeJson(u"A1"_s), 1, 1, 501, 0));
    // The row has no mark, holds the failure text in place of an authentication code and keeps the
    // id A1. The id is what lets the next attempt complete this row.
    ASSERT_EQ(rows(), QStringList{u"|"_s + TransmissionFailureText() + u"|A1|"_s});
    EXPECT_EQ(ProviderFailureKind(TransmissionFailureText()), 1);
    EXPECT_TRUE(send->View.StatusFailed);
    EXPECT_EQ(send->View.ErrorLines.last(), u"[Communication error] - -1 : Connection refused"_s);

    // The error is cleared along with the flag, since the scripted provider would otherwise still
    // carry the old one.
    provider->SendOk = true;
    provider->SendError = {};
    provider->SendResponse = ExchangeAccepted(u"400001"_s);
    EXPECT_TRUE(send->SendDocument(u"A1"_s, ExchangeJson(u"A1"_s), 1, 1, 501, 0));
    EXPECT_EQ(send->ResultMark, u"400001"_s);
    EXPECT_EQ(send->View.Status, u"Success"_s);
    // Updated, not duplicated; the series is not public-sector, so no publish status.
    EXPECT_EQ(rows(), QStringList{u"400001|AUTH-400001|A1|"_s});
    // A stored result must leave the journal, or a later pass would try to store it again.
    EXPECT_TRUE(TAnswerJournal(journalPath()).Pending().empty());
}

TEST_F(ProviderExchangeTest, PublicSectorSeriesKeepThePublishStatus)
{
    // The receipt from SetUp belongs to series 1, so this makes the document a public-sector one.
    // The publish status 2 from the answer is now stored, where other series leave the column
    // empty.
    DataMod->ExecSQL(u"UPDATE DOCSERIES SET DS_B2G = 'T' WHERE DS_ID = 1"_s, true);
    auto send = exchange();
    provider->SendResponse = ExchangeAccepted(u"400002"_s);
    EXPECT_TRUE(send->SendDocument(u"B1"_s, ExchangeJson(u"B1"_s), 1, 1, 501, 0));
    EXPECT_EQ(rows(), QStringList{u"400002|AUTH-400002|B1|2"_s});
    // The refresh changes the publish status alone; the mark, the code and the id stay as they
    // were.
    EXPECT_TRUE(send->RefreshPublishStatus(u"B1"_s, 501, 1));
    EXPECT_EQ(rows(), QStringList{u"400002|AUTH-400002|B1|3"_s});
}

TEST_F(ProviderExchangeTest, AKnownDocumentAnsweredNoShowsTheErrorAndKeepsTheIdWithoutAMark)
{
    auto send = exchange();
    QStringList asked;
    // Answers no to the question and records it. The capture by reference is fine as long as the
    // list outlives the sends.
    send->AskRecover = [&](const QString &question) {
        asked << question;
        return false;
    };
    provider->SendOk = false;
    // This error code says the document already exists at the provider, and it is what brings up
    // the recovery question instead of a plain failure.
    provider->SendError = {u"00010011"_s, u"Υπάρχει ήδη"_s, u"Provider Business error"_s, {}, u"{}"_s};
    EXPECT_FALSE(send->SendDocument(u"C1"_s, ExchangeJson(u"C1"_s), 1, 1, 501, 0));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), u"Σφάλμα : 00010011\r\nΥπάρχει ήδη Να γίνει ανάκτηση των δεδομένων του;"_s);
    EXPECT_TRUE(provider->Recovered.isEmpty());
    // The id is kept so that the document can still be recovered later, but with neither a mark
    // nor a failure text the row does not claim a result.
    EXPECT_EQ(rows(), QStringList{u"||C1|"_s});
    EXPECT_EQ(send->View.ErrorLines.last(), u"[Provider Business error] - 00010011 : Υπάρχει ήδη"_s);
}

TEST_F(ProviderExchangeTest, AnAcceptanceWhoseRowIsLockedIsToldAndStoredLaterFromTheJournal)
{
    auto send = exchange();
    provider->SendOk = false;
    provider->SendError = ExchangeNoAnswer();
    // A first failed send creates the row. Without it there would be nothing for the other
    // connection to lock.
    send->SendDocument(u"D1"_s, ExchangeJson(u"D1"_s), 1, 1, 501, 0);
    ASSERT_EQ(rows().size(), 1);

    // Another workstation holds the row.
    fb::Connection other;
    other.setDatabaseName(db.path());
    other.open();
    // The update is left uncommitted, which holds the row against other writers until the rollback
    // further down.
    fb::Transaction lock(&other);
    fb::ExecuteWrite(lock, u"UPDATE PROVIDER SET PR_STATUS = 'x' WHERE RC_ID = 501"_s);

    provider->SendOk = true;
    provider->SendError = {};
    provider->SendResponse = ExchangeAccepted(u"400003"_s);
    // The call reports failure although the provider accepted, because the result is not in the
    // database. The mark is still handed back, so the user can be told it exists.
    EXPECT_FALSE(send->SendDocument(u"D1"_s, ExchangeJson(u"D1"_s), 1, 1, 501, 0));
    EXPECT_EQ(send->ResultMark, u"400003"_s);
    EXPECT_TRUE(send->View.StatusFailed);
    EXPECT_TRUE(send->View.ErrorLines.last().startsWith(u"Το αποτέλεσμα του Παρόχου δεν αποθηκεύτηκε στη βάση"_s));
    // The lock has to go before the journal is replayed, since that writes to the same row.
    lock.rollback();
    other.close();

    TAnswerJournal journal(journalPath());
    ASSERT_EQ(journal.Pending().size(), 1u);
    // Storing from the journal needs no new send: it writes the recorded answer to the existing
    // row and then removes the entry.
    EXPECT_TRUE(TProviderDocumentExchange::StoreJournalResults(send->Store(), journal));
    EXPECT_EQ(rows(), QStringList{u"400003|AUTH-400003|D1|"_s});
    EXPECT_TRUE(journal.Pending().empty());
}

TEST_F(ProviderExchangeTest, ADroppedConnectionWhoseRowWriteFailsIsSentAgainWithTheSameId)
{
    // The trigger makes each insert into PROVIDER fail, which imitates a database that refuses the
    // row while the rest of it works.
    DataMod->ExecSQL(u"CREATE EXCEPTION PROVIDER_TEST_REFUSED 'refused'"_s, true);
    DataMod->ExecSQL(u"CREATE TRIGGER PROVIDER_TEST_REFUSE FOR PROVIDER BEFORE INSERT AS "
                     "BEGIN EXCEPTION PROVIDER_TEST_REFUSED; END"_s,
                     true);
    auto send = exchange();
    provider->SendOk = false;
    provider->SendError = ExchangeNoAnswer();
    EXPECT_FALSE(send->SendDocument(u"E1"_s, ExchangeJson(u"E1"_s), 1, 1, 501, 0));
    EXPECT_TRUE(rows().isEmpty());
    // The storing error comes first in the list here, so the test looks at the first line and not
    // at the last.
    EXPECT_TRUE(send->View.ErrorLines.first().startsWith(u"Το αποτέλεσμα του Παρόχου δεν αποθηκεύτηκε στη βάση"_s));
    DataMod->ExecSQL(u"DROP TRIGGER PROVIDER_TEST_REFUSE"_s, true);

    // The save of the document passes a new key: the unfinished send keeps its own.
    auto again = exchange();
    // These settings go to the provider of the second exchange, whose list of sent documents
    // starts empty. That is why one entry is expected below.
    provider->SendOk = true;
    provider->SendError = {};
    provider->SendResponse = ExchangeAccepted(u"400004"_s);
    EXPECT_TRUE(again->SendDocument(u"E2"_s, ExchangeJson(u"E2"_s), 1, 1, 501, 0));
    ASSERT_EQ(provider->Sent.size(), 1u);
    // The call asked for E2, but the journal still had E1 open. Resending under E1, with the JSON
    // of that time, prevents the provider from holding the same document under two ids.
    EXPECT_EQ(provider->Sent[0].ExternalSystemId, u"E1"_s);
    EXPECT_EQ(provider->Sent[0].Json, ExchangeJson(u"E1"_s));
    EXPECT_EQ(rows(), QStringList{u"400004|AUTH-400004|E1|"_s});
    EXPECT_TRUE(TAnswerJournal(journalPath()).Pending().empty());
}

TEST_F(ProviderExchangeTest, RecoveryStoresTheMarkOnlyWhenOneCameBack)
{
    auto send = exchange();
    // An answer without a mark is a successful question with nothing found, so the call returns
    // true while no row is written. The caller has to look at the status text to tell the cases
    // apart.
    provider->DocumentResponse = TResponseRec();
    EXPECT_TRUE(send->RecoverDocument(u"F1"_s, 501, 1));
    EXPECT_EQ(send->View.Status, u"Απώλεια"_s);
    EXPECT_TRUE(rows().isEmpty());
    provider->DocumentResponse = ExchangeAccepted(u"400005"_s);
    EXPECT_TRUE(send->RecoverDocument(u"F1"_s, 501, 1));
    EXPECT_EQ(send->View.Status, u"Success"_s);
    EXPECT_EQ(rows(), QStringList{u"400005|AUTH-400005|F1|"_s});
}

TEST_F(ProviderExchangeTest, TheOwnPdfIsUploadedOnlyWithTransmissionTypeZero)
{
    // The program folder is shared by the process, so it is remembered here and put back at the
    // end.
    const QString folder = ProgramFolder();
    SetProgramFolder(m_folder.path());
    QDir(m_folder.path()).mkpath(u"_Invoices"_s);
    QFile pdf(QDir(m_folder.path()).filePath(u"_Invoices/A0000012.pdf"_s));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    // The text is 13 bytes long, the size expected in the announcement below. The file is closed
    // first, so all of it is on disk when its size is read.
    pdf.write("%PDF-1.4 test");
    pdf.close();
    auto send = exchange();
    // Set after the exchange was made, so the setting is read at each upload and not once at the
    // start. With 1 the upload is not even announced.
    SetAppInfoValue(u"PROVIDER_TRANSMISSIONTYPE"_s, u"1"_s);
    EXPECT_FALSE(send->UploadDocumentFile(u"A0000012"_s, 501, 1, 0));
    EXPECT_TRUE(provider->Uploads.empty());
    SetAppInfoValue(u"PROVIDER_TRANSMISSIONTYPE"_s, u"0"_s);
    // The announced file; its PUT to the (empty) upload address fails.
    EXPECT_FALSE(send->UploadDocumentFile(u"A0000012"_s, 501, 1, 0));
    // The upload is announced before the file is sent, so one announcement is recorded although
    // the call as a whole fails.
    ASSERT_EQ(provider->Uploads.size(), 1u);
    EXPECT_EQ(provider->Uploads[0].FileName, u"A0000012.pdf"_s);
    EXPECT_EQ(provider->Uploads[0].FileSize, 13);
    // A name that leaves "_Invoices" is never read.
    EXPECT_FALSE(send->UploadDocumentFile(u"../A0000012"_s, 501, 1, 0));
    // The count is unchanged, so the name was refused before the provider was told of any file.
    EXPECT_EQ(provider->Uploads.size(), 1u);
    SetProgramFolder(folder);
}

// The provider's PDF download over loopback HTTPS.
class ProviderDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(certificates.IsValid());
        // Points the HTTPS client at the stub's own authority file, without which the loopback
        // certificate would not be accepted. TearDown removes the variable, so other tests are
        // unaffected.
        qputenv("HESTOVA_HTTPS_CA_FILE", QFile::encodeName(certificates.CaFile()));
        m_folder = ProgramFolder();
        SetProgramFolder(dir.path());
    }
    void TearDown() override
    {
        SetProgramFolder(m_folder);
        qunsetenv("HESTOVA_HTTPS_CA_FILE");
    }

    // Declared before the stub because the stub is built from it, and members are created in this
    // order.
    TTestCertificates certificates{u"provider-download"_s};
    THttpsStub stub{certificates};
    QTemporaryDir dir;
    QString m_folder;
};

TEST_F(ProviderDownloadTest, APlainNameIsWrittenUnderInvoicesAndAnythingElseNowhere)
{
    // The answer stays in place until it is replaced, so a bad name that did get through would
    // receive a real file and be noticed.
    stub.Answer(200, "%PDF-1.7 provider");
    ASSERT_TRUE(DownloadFileHttps(stub.Url(u"/files/1"_s), u"_Invoices"_s, u"INV_A12.pdf"_s));
    QFile file(QDir(dir.path()).filePath(u"_Invoices/INV_A12.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("%PDF-1.7 provider"));
    // Covers a parent step, both kinds of slash, the bare parent name and an empty one. The path
    // helper must give empty text for the same names, so that both follow one rule.
    for (const QString &name : {u"../x.pdf"_s, u"a/b.pdf"_s, u"a\\b.pdf"_s, u".."_s, QString()}) {
        EXPECT_FALSE(DownloadFileHttps(stub.Url(u"/files/1"_s), u"_Invoices"_s, name)) << name.toStdString();
        EXPECT_EQ(ProviderInvoiceFile(name), QString()) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(u"x.pdf"_s)));
    // The one request is the good download: the bad names were turned down before anything was
    // fetched.
    EXPECT_EQ(stub.Requests().size(), 1u);
    stub.Answer(404, "no");
    EXPECT_FALSE(DownloadFileHttps(stub.Url(u"/files/2"_s), u"_Invoices"_s, u"INV_A13.pdf"_s));
    // An error answer also has a body, "no", and this makes sure it is not saved as if it were the
    // PDF.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(u"_Invoices/INV_A13.pdf"_s)));
}

} // namespace
