#include "mydatafixture.h"

#include <tax/mydata/AnswerJournal.h>
#include <tax/mydata/MyDataLib.h>
#include <tax/mydata/MyDataSender.h>
#include <tax/mydata/MyDataTransmission.h>

#include <core/appfolder.h>
#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AnswerJournal, KeepsOpenEntriesWithTheirAnswerAndGoesWhenAllAreFinished)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("J.JOURNAL"));
    TAnswerJournal journal(path);
    const QString first = journal.Begin(QStringLiteral("send"), QStringLiteral("1/1"),
                                        {{QStringLiteral("SERIES"), QStringLiteral("ΑΛΠ")}});
    const QString second = journal.Begin(QStringLiteral("cancel"), QStringLiteral("2/1"), {});
    journal.RecordAnswer(first, QByteArray("<ok>\n\"€\"</ok>"));

    // A line cut short by the end of the program is skipped.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("{\"event\":\"begin\",\"id\":\"x");
    }
    std::vector<TAnswerJournal::TEntry> entries = TAnswerJournal(path).Pending();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Operation, "send");
    EXPECT_EQ(entries[0].Fields.value(QStringLiteral("SERIES")), "ΑΛΠ");
    EXPECT_TRUE(entries[0].Answered);
    EXPECT_EQ(entries[0].Answer, QByteArray("<ok>\n\"€\"</ok>"));
    EXPECT_FALSE(entries[1].Answered);
    EXPECT_EQ(journal.PendingFor(QStringLiteral("2/1")).size(), 1u);

    {
        // The next line starts on a line of its own after the cut one.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("\n");
    }
    journal.Finish(first);
    EXPECT_TRUE(QFile::exists(path));
    journal.Finish(second);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(MyDataPcRights, ComputerNamesAreComparedIgnoringCase)
{
    struct Case
    {
        const char *list, *pc;
        bool allowed;
    } cases[] = {{"", "POS1", false},          {"POS1,pos2", "POS2", true}, {"POS1,pos2", "pos1", true},
                 {"POS1, pos2 ", "POS2", true}, {"POS1", "POS", false},     {"POS1,", "", false}};
    for (const Case &c : cases)
        EXPECT_EQ(MyDataPcAllowed(QString::fromUtf8(c.list), QString::fromUtf8(c.pc)), c.allowed)
            << c.list << " / " << c.pc;
}

class MyDataSending : public MyDataDocumentsTest
{
protected:
    std::unique_ptr<TMyDataSender> sender(const QString &pc = QStringLiteral("pos1"))
    {
        auto result = std::make_unique<TMyDataSender>(TMyDataSettings::Read(), DataMod->IBase, pc);
        result->LoggedUserId = 1;
        result->LockTimeoutSeconds = 0;
        return result;
    }

    QStringList myData() const
    {
        QStringList rows;
        auto query = fb::SelectRows(DataMod->IBTransaction,
                                    QStringLiteral("SELECT RC_ID, MY_MARK, MY_UID, MY_METHOD, USER_ID, "
                                                   "MY_CANCELATIONMARK, MY_CANCELATIONDATE, MY_QRURL FROM MYDATA "
                                                   "ORDER BY MY_ID"));
        while (query->next()) {
            QStringList cells;
            for (int i = 0; i < query->columnCount(); ++i)
                cells << (query->isNull(i) ? QStringLiteral("-") : query->value(i).toString());
            rows << cells.join(u' ');
        }
        DataMod->IBTransaction.commitRetaining();
        return rows;
    }

    QString journalPath() const { return QDir(ProgramFolder()).filePath(TMyDataSender::JournalFileName()); }
};

TEST_F(MyDataSending, SecondSendUpdatesTheOneRowForTheLoggedInUser)
{
    addRetailReceipt(10);
    stub->Answer(200, Accepted(QStringLiteral("400001"), QStringLiteral("U1")));
    auto first = sender();
    first->LoggedUserId = 1;
    ASSERT_TRUE(first->SendInvoice("<InvoicesDoc/>", 10, 1, 1));
    EXPECT_EQ(first->SentMark, "400001");
    EXPECT_EQ(myData(), QStringList{"10 400001 U1 0 1 - - https://example.test/qr?m=1"});

    exec(QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_NO, USER_ACTIVE) "
                        "VALUES (2, '2', 'Ταμίας', 0, 2, 'T')"));
    stub->Answer(200, Accepted(QStringLiteral("400002"), QStringLiteral("U2")));
    auto second = sender();
    second->LoggedUserId = 2;
    ASSERT_TRUE(second->SendInvoice("<InvoicesDoc/>", 10, 1, 1));
    EXPECT_EQ(myData(), QStringList{"10 400002 U2 0 2 - - https://example.test/qr?m=1"});
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'LAST_MARK'")).toString(),
              "400002");
    // The headers carry the unscrambled key.
    EXPECT_EQ(stub->Requests().back().Header("Ocp-Apim-Subscription-Key"), "key-secret-42");
    EXPECT_FALSE(QFile::exists(journalPath()));
}

TEST_F(MyDataSending, CancellingADocumentWithoutARowInsertsOneInCancelMode)
{
    addRetailReceipt(10);
    stub->Answer(200, "<ResponseDoc><response><statusCode>Success</statusCode><cancellationMark>500001"
                      "</cancellationMark><cancellationDate>2026-03-11T10:00:00</cancellationDate></response>"
                      "</ResponseDoc>");
    ASSERT_TRUE(sender()->CancelInvoice(QStringLiteral("400001"), 1, 10));
    EXPECT_EQ(myData(), QStringList{"10 400001 - 1 - 500001 2026-03-11 "});
    EXPECT_NE(stub->Requests().back().target.find("CancelInvoice?mark=400001"), std::string::npos);
}

TEST_F(MyDataSending, CancellingASentDocumentKeepsItsMark)
{
    addRetailReceipt(10);
    stub->Answer(200, Accepted(QStringLiteral("400001")));
    ASSERT_TRUE(sender()->SendInvoice("<InvoicesDoc/>", 10, 1, 1));
    stub->Answer(200, "<ResponseDoc><response><statusCode>Success</statusCode><cancellationMark>500001"
                      "</cancellationMark></response></ResponseDoc>");
    ASSERT_TRUE(sender()->CancelInvoice(QStringLiteral("400001"), 1, 10));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(myData(), QStringList{"10 400001 UID1 0 1 500001 " + today + " https://example.test/qr?m=1"});
}

TEST_F(MyDataSending, ComputerNotAllowedPostsNothing)
{
    addRetailReceipt(10);
    setAppInfoData(QStringLiteral("MYDATAPC"), QString());
    auto refused = sender();
    EXPECT_FALSE(refused->SendAllowed());
    EXPECT_FALSE(refused->SendInvoice("<InvoicesDoc/>", 10, 1, 1));
    EXPECT_FALSE(refused->CancelInvoice(QStringLiteral("1"), 1, 10));
    EXPECT_TRUE(stub->Requests().empty());
}

TEST_F(MyDataSending, RejectedDocumentListsThePlatformsErrorsAndStoresNothing)
{
    addRetailReceipt(10);
    stub->Answer(200, "<ResponseDoc><response><statusCode>ValidationError</statusCode><errors><error><message>"
                      "Counterpart is mandatory</message><code>101</code></error></errors></response></ResponseDoc>");
    auto s = sender();
    EXPECT_FALSE(s->SendInvoice("<InvoicesDoc/>", 10, 1, 1));
    ASSERT_EQ(s->Response().Errors.size(), 1u);
    EXPECT_EQ(s->Response().Errors[0].Code, "101");
    EXPECT_EQ(myData(), QStringList());
    EXPECT_FALSE(QFile::exists(journalPath()));
}

TEST_F(MyDataSending, MarkOfAFailedStoreIsToldAndStoredAtTheNextStart)
{
    addRetailReceipt(10);
    stub->Answer(200, Accepted(QStringLiteral("400001")));
    ASSERT_TRUE(sender()->SendInvoice("<InvoicesDoc/>", 10, 1, 1));
    // A second connection holds the row while the next send is accepted.
    fb::Connection other;
    other.setDatabaseName(db.path());
    other.setParams(DataMod->IBase.params());
    other.open();
    fb::Transaction lock(&other);
    lock.start();
    fb::Query hold(&lock, QStringLiteral("UPDATE MYDATA SET MY_TIME = MY_TIME WHERE RC_ID = 10"));
    hold.execute();

    stub->Answer(200, Accepted(QStringLiteral("400002"), QStringLiteral("U2")));
    auto blocked = sender();
    EXPECT_TRUE(blocked->SendInvoice("<InvoicesDoc/>", 10, 1, 1));
    EXPECT_EQ(blocked->SentMark, "400002");
    EXPECT_TRUE(blocked->StoreError.contains(QLatin1String("400002"))) << blocked->StoreError.toStdString();
    lock.rollback();
    other.close();
    EXPECT_EQ(myData().value(0).section(u' ', 1, 1), "400001");

    // The start-up settles the answered line without the network.
    const int requests = int(stub->Requests().size());
    EXPECT_EQ(sender()->SettleJournal(QString(), false), QStringList{"400002"});
    EXPECT_EQ(myData().value(0).section(u' ', 1, 2), "400002 U2");
    EXPECT_EQ(int(stub->Requests().size()), requests);
    EXPECT_FALSE(QFile::exists(journalPath()));
}

// The platform answers a send by dropping the connection; it did take the document.
class LostAnswer : public MyDataSending
{
protected:
    void SetUp() override
    {
        MyDataSending::SetUp();
        setAppInfo(QStringLiteral("LAST_MARK"), QStringLiteral("399990"));
        stub->Script([](const THttpsStub::Request &request) {
            THttpsStub::Reply reply;
            if (request.target.find("SendInvoices") != std::string::npos) {
                reply.drop = true;
            } else if (request.target.find("RequestTransmittedDocs?mark=399989") != std::string::npos) {
                reply.body = "<RequestedDoc><invoicesDoc><invoice><uid>U9</uid><mark>400009</mark>"
                             "<issuer><vatNumber>094000000</vatNumber><country>GR</country><branch>0</branch>"
                             "</issuer><invoiceHeader><series>ΑΛΠ</series><aa>" + std::to_string(matchNumber)
                    + "</aa><issueDate>" + QDate::currentDate().toString(Qt::ISODate).toStdString()
                    + "</issueDate><invoiceType>11.1</invoiceType></invoiceHeader></invoice></invoicesDoc>"
                      "</RequestedDoc>";
            } else {
                reply.status = 500;
            }
            return reply;
        });
    }
    static inline int matchNumber = 10;
};

TEST_F(LostAnswer, SendWithoutAnswerIsFoundOnThePlatformInsteadOfSentAgain)
{
    addRetailReceipt(10);
    auto first = sender();
    EXPECT_FALSE(first->SendInvoice("<InvoicesDoc/>", 10, 1, 1));
    EXPECT_EQ(myData(), QStringList());
    // Without the network nothing can be decided.
    EXPECT_EQ(sender()->SettleJournal(QString(), false), QStringList());
    ASSERT_EQ(TAnswerJournal(journalPath()).Pending().size(), 1u);

    auto again = sender();
    EXPECT_TRUE(again->SendInvoice("<InvoicesDoc/>", 10, 1, 1));
    EXPECT_EQ(again->SentMark, "400009");
    EXPECT_EQ(myData(), QStringList{"10 400009 U9 0 1 - - "});
    EXPECT_EQ(postsTo("SendInvoices"), 1);
    EXPECT_FALSE(QFile::exists(journalPath()));
}

TEST_F(LostAnswer, SendNotOnThePlatformIsDroppedAndTheDocumentStaysUnsent)
{
    matchNumber = 77;
    addRetailReceipt(10);
    EXPECT_FALSE(sender()->SendInvoice("<InvoicesDoc/>", 10, 1, 1));
    EXPECT_EQ(sender()->SettleJournal(QString(), true), QStringList());
    matchNumber = 10;
    EXPECT_EQ(myData(), QStringList());
    EXPECT_FALSE(QFile::exists(journalPath()));
}

TEST_F(MyDataSending, SendDocumentToMyDataAsksByModeAndReturnsTheMark)
{
    addRetailReceipt(10);
    stub->Answer(200, Accepted(QStringLiteral("400001")));
    std::vector<bool> asked;
    bool answer = false;
    TMyDataSendContext context;
    context.Connection = &DataMod->IBase;
    context.PcName = QStringLiteral("POS1");
    context.LoggedUserId = 1;
    context.Ask = [&](bool yesDefault) {
        asked.push_back(yesDefault);
        return answer;
    };
    int failures = 0;
    context.ShowFailure = [&failures](TMyDataSender &) { ++failures; };

    EXPECT_EQ(SendDocumentToMyData(10, 1, 1, true, 2, context).Mark, QString());
    EXPECT_EQ(SendDocumentToMyData(10, 1, 1, true, 4, context).Mark, QString());
    EXPECT_EQ(asked, std::vector<bool>{false});
    EXPECT_TRUE(stub->Requests().empty());

    answer = true;
    const TMyDataSendOutcome sent = SendDocumentToMyData(10, 1, 1, true, 1, context);
    EXPECT_EQ(sent.Mark, "400001");
    EXPECT_EQ(sent.QrUrl, "https://example.test/qr?m=1");
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
    const std::string body = stub->Requests().back().body;
    EXPECT_NE(body.find("<invoiceType>11.1</invoiceType>"), std::string::npos);

    stub->Answer(500, "");
    EXPECT_EQ(SendDocumentToMyData(10, 1, 1, false, 3, context).Mark, QString());
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(SendDocumentToMyData(10, 1, 1, true, 3, context).Mark, QString());
    EXPECT_EQ(failures, 1);
}

} // namespace
