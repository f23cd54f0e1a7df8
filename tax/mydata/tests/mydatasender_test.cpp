/*
 * Checks how tax documents are sent, cancelled and looked up, against a scripted HTTPS stub and a
 * test database. Most tests add a receipt, tell the stub what to answer, call a new sender and
 * then compare three traces: the rows of MYDATA, the requests the stub recorded and the journal
 * file. The journal ties the steps together: a send with an unknown outcome leaves an open line
 * there, and a later sender settles it from the recorded answer or from the platform's list
 * instead of posting again. Two fixtures replace the fixed answers with a script, one that loses
 * sends and one that remembers what it took and misbehaves on demand.
 */
#include "mydatafixture.h"

#include <tax/mydata/AnswerJournal.h>
#include <tax/mydata/EMyDataError.h>
#include <tax/mydata/MyDataLib.h>
#include <tax/mydata/MyDataSender.h>
#include <tax/mydata/MyDataTransmission.h>

#include <core/appfolder.h>
#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <regex>

namespace {

TEST(AnswerJournal, KeepsOpenEntriesWithTheirAnswerAndGoesWhenAllAreFinished)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("J.JOURNAL"));
    TAnswerJournal journal(path);
    const QString first = journal.Begin(QStringLiteral("send"), QStringLiteral("1/1"),
                                        {{QStringLiteral("SERIES"), QStringLiteral("ΑΛΠ")}});
    const QString second = journal.Begin(QStringLiteral("cancel"), QStringLiteral("2/1"), {});
    // The answer holds a line break, quotes and a character outside ASCII, the things that could
    // break a record kept on one line. It must come back byte for byte, because a later start
    // stores the document from these bytes alone.
    journal.RecordAnswer(first, QByteArray("<ok>\n\"€\"</ok>"));

    // A line cut short by the end of the program is skipped.
    {
        // The block closes the file before the journal is read: QFile buffers its writes, and the
        // destructor brings the cut text to the disk.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("{\"event\":\"begin\",\"id\":\"x");
    }
    // A second journal object on the same path has seen none of the calls above, so what it lists
    // was rebuilt from the file. The entries stand in the order of their Begin calls: index 0 is
    // the answered send, index 1 the cancellation without an answer.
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
        // A Finish record written straight behind the cut text would share its line and be skipped
        // with it. The first entry would then stay open and the file would never go.
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("\n");
    }
    // One finished entry of two leaves the file in place, the second removes it. The tests further
    // down rely on this: a missing journal file means that no operation is left open.
    journal.Finish(first);
    EXPECT_TRUE(QFile::exists(path));
    journal.Finish(second);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(MyDataPcRights, ComputerNamesAreComparedIgnoringCase)
{
    // The list is split at commas, blanks around a name do not count and the whole name must
    // match: "POS1, pos2 " admits POS2, but "POS1" does not admit POS. An empty list admits
    // nobody, and the empty piece after the comma in "POS1," does not admit a computer without a
    // name.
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

// Common ground of the sending fixtures below: it builds senders on the test's own database
// connection and reads back what they stored. A test normally takes a new sender for each step, so
// that a later step depends on the database and the journal rather than on members left from the
// earlier call.
class MyDataSending : public MyDataDocumentsTest
{
protected:
    // The settings are read again at each call, so a test that changes one has to do it before it
    // asks for the sender.
    std::unique_ptr<TMyDataSender> sender(const QString &pc = QStringLiteral("pos1"))
    {
        auto result = std::make_unique<TMyDataSender>(TMyDataSettings::Read(), DataMod->IBase, pc);
        result->LoggedUserId = 1;
        // With zero, a store that meets a locked row gives up instead of waiting. The test that
        // holds a row frees it only after the send has returned, on the same thread, so waiting
        // could not help.
        result->LockTimeoutSeconds = 0;
        return result;
    }

    // Gives each row of MYDATA as one line of cells parted by blanks, oldest row first. A null
    // shows as "-" and an empty text as nothing, which keeps the two apart: "10 400009 U9 0 1 - -
    // " has no cancellation mark or date (null) and an empty QR address after the last blank.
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

// The second send finds the document's row and overwrites it: mark 400001 becomes 400002 and
// USER_ID goes from 1 to 2, while the number of rows stays at one. Comparing the whole list, not
// just its first row, is what would show a second row.
TEST_F(MyDataSending, SecondSendUpdatesTheOneRowForTheLoggedInUser)
{
    addRetailReceipt(10);
    const QString uid = RetailUid(10);
    stub->Answer(200, Accepted(QStringLiteral("400001"), uid));
    auto first = sender();
    first->LoggedUserId = 1;
    ASSERT_TRUE(first->SendInvoice(RetailInvoice(10), 10, 1, 1));
    EXPECT_EQ(first->SentMark, "400001");
    EXPECT_EQ(myData(), QStringList{"10 400001 " + uid + " 0 1 - - https://example.test/qr?m=1"});

    exec(QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_NO, USER_ACTIVE) "
                        "VALUES (2, '2', 'Ταμίας', 0, 2, 'T')"));
    stub->Answer(200, Accepted(QStringLiteral("400002"), uid));
    auto second = sender();
    second->LoggedUserId = 2;
    ASSERT_TRUE(second->SendInvoice(RetailInvoice(10), 10, 1, 1));
    EXPECT_EQ(myData(), QStringList{"10 400002 " + uid + " 0 2 - - https://example.test/qr?m=1"});
    // The newest mark is also kept in APPINFO. A look-up for a lost answer starts from this value,
    // so it has to move on with the stored send.
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'LAST_MARK'")).toString(),
              "400002");
    // The headers carry the unscrambled key.
    EXPECT_EQ(stub->Requests().back().Header("Ocp-Apim-Subscription-Key"), "key-secret-42");
    EXPECT_FALSE(QFile::exists(journalPath()));
}

// With no earlier send there is no UID and no QR address to keep, so the new row holds the mark
// given by the caller, MY_METHOD 1 and the cancellation's own mark. USER_ID stays null here, and
// only the day of the answer's date and time is stored.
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

// The cancellation is added to the row of the send: mark, UID, user, QR address and MY_METHOD 0
// stay as they were. This answer carries no cancellation date, so the current day is stored in its
// place.
TEST_F(MyDataSending, CancellingASentDocumentKeepsItsMark)
{
    addRetailReceipt(10);
    stub->Answer(200, Accepted(QStringLiteral("400001"), RetailUid(10)));
    ASSERT_TRUE(sender()->SendInvoice(RetailInvoice(10), 10, 1, 1));
    stub->Answer(200, "<ResponseDoc><response><statusCode>Success</statusCode><cancellationMark>500001"
                      "</cancellationMark></response></ResponseDoc>");
    ASSERT_TRUE(sender()->CancelInvoice(QStringLiteral("400001"), 1, 10));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(myData(),
        QStringList{"10 400001 " + RetailUid(10) + " 0 1 500001 " + today + " https://example.test/qr?m=1"});
}

// A cancellation goes out only with the document's own mark: an empty mark, a mark
// the database keeps on another document or one other than the document's own is
// refused before anything is sent, and nothing is written.
struct CancelMarkCase
{
    // Becomes the last part of the test's name. GoogleTest accepts only letters, digits and
    // underscores there and needs a different name for each case.
    const char *name;
    // The mark handed to CancelInvoice for document 10. In this test 400001 is document 10's own,
    // 400002 belongs to document 11 and 400009 is held by neither.
    const char *mark;
    bool ownSent;       // document 10 was sent and keeps mark 400001
    const char *refusal; // the error shown; empty: the cancellation goes out
};

class MyDataCancelMark : public MyDataSending, public ::testing::WithParamInterface<CancelMarkCase>
{
};

TEST_P(MyDataCancelMark, OnlyTheDocumentsOwnMarkIsCancelled)
{
    const CancelMarkCase &c = GetParam();
    addRetailReceipt(10);
    addRetailReceipt(11);
    // Document 11 is sent in every case, so there is always another holder of a mark. Document 10
    // is sent only when ownSent is set; otherwise it has no row that could contradict the mark
    // given.
    stub->Answer(200, Accepted(QStringLiteral("400002"), RetailUid(11)));
    ASSERT_TRUE(sender()->SendInvoice(RetailInvoice(11), 11, 1, 1));
    if (c.ownSent) {
        stub->Answer(200, Accepted(QStringLiteral("400001"), RetailUid(10)));
        ASSERT_TRUE(sender()->SendInvoice(RetailInvoice(10), 10, 1, 1));
    }
    const QStringList before = myData();
    const std::size_t requests = stub->Requests().size();

    // The stub is ready to confirm the cancellation even in the cases that must be refused. A
    // request that slipped through would therefore succeed and show up both in the request count
    // and in the rows.
    stub->Answer(200, "<ResponseDoc><response><statusCode>Success</statusCode><cancellationMark>500001"
                      "</cancellationMark></response></ResponseDoc>");
    auto s = sender();
    const bool cancelled = s->CancelInvoice(QString::fromUtf8(c.mark), 1, 10);
    const QString refusal = QString::fromUtf8(c.refusal);
    if (refusal.isEmpty()) {
        ASSERT_TRUE(cancelled);
        ASSERT_EQ(stub->Requests().size(), requests + 1);
        EXPECT_NE(stub->Requests().back().target.find("CancelInvoice?mark=" + std::string(c.mark)), std::string::npos);
        // There are two rows in both accepted cases: either document 10 had one from its send, or
        // the cancellation inserted it. Document 11 was stored first, so it is the first row and
        // document 10 the last.
        const QStringList after = myData();
        ASSERT_EQ(after.size(), 2);
        EXPECT_TRUE(after.last().startsWith(QStringLiteral("10 ") + QString::fromUtf8(c.mark)))
            << after.last().toStdString();
        EXPECT_TRUE(after.last().contains(QStringLiteral(" 500001 "))) << "the cancellation is on document 10";
        EXPECT_EQ(after.first(), before.first()) << "document 11 keeps its row as it was";
        return;
    }
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(stub->Requests().size(), requests) << "nothing goes to the platform";
    EXPECT_EQ(myData(), before) << "nothing is written";
    ASSERT_EQ(s->Response().Errors.size(), 1u);
    EXPECT_EQ(s->Response().Errors[0].Message, refusal);
}

// The cases also fix the order of the checks. Mark 400002 on document 10, whose own is 400001,
// breaks two rules, and the message names the other holder, so that check comes before the
// comparison with the own mark. Mark 400009 is held by nobody and gets as far as that comparison.
// Blanks count as no mark. Without a row for document 10, a mark that no other document holds is
// let through.
INSTANTIATE_TEST_SUITE_P(Marks, MyDataCancelMark,
    ::testing::Values(CancelMarkCase{"EmptyMark", "", true, "Δεν δόθηκε Μ.ΑΡ.Κ. για την ακύρωση: η ακύρωση δεν στάλθηκε."},
        CancelMarkCase{"BlankMark", "  ", false, "Δεν δόθηκε Μ.ΑΡ.Κ. για την ακύρωση: η ακύρωση δεν στάλθηκε."},
        CancelMarkCase{"AnotherDocumentsMark", "400002", true,
            "Η Μ.ΑΡ.Κ. 400002 ανήκει στο παραστατικό ΑΛΠ 11: η ακύρωση δεν στάλθηκε."},
        CancelMarkCase{"AnotherDocumentsMarkOnADocumentWithoutRow", "400002", false,
            "Η Μ.ΑΡ.Κ. 400002 ανήκει στο παραστατικό ΑΛΠ 11: η ακύρωση δεν στάλθηκε."},
        CancelMarkCase{"NotTheDocumentsOwnMark", "400009", true,
            "Η Μ.ΑΡ.Κ. του παραστατικού είναι 400001, όχι 400009: η ακύρωση δεν στάλθηκε."},
        CancelMarkCase{"TheDocumentsOwnMark", "400001", true, ""},
        CancelMarkCase{"AMarkOfADocumentWithoutRow", "400001", false, ""}),
    [](const ::testing::TestParamInfo<CancelMarkCase> &info) { return std::string(info.param.name); });

// A database that cannot be asked which document holds the mark (the connection is
// gone) leaves the cancellation unsent, with the reason, rather than sent unchecked.
TEST_F(MyDataSending, ACancellationWhoseMarkCannotBeCheckedIsNotSent)
{
    addRetailReceipt(10);
    stub->Answer(200, Accepted(QStringLiteral("400001"), RetailUid(10)));
    ASSERT_TRUE(sender()->SendInvoice(RetailInvoice(10), 10, 1, 1));
    const std::size_t requests = stub->Requests().size();
    stub->Answer(200, "<ResponseDoc><response><statusCode>Success</statusCode><cancellationMark>500001"
                      "</cancellationMark></response></ResponseDoc>");

    // This connection is given the database's name but is not opened here, so the check of the
    // mark fails on it. The fixture's own connection keeps working, and the rows can still be read
    // afterwards.
    fb::Connection gone;
    gone.setDatabaseName(DataMod->IBase.databaseName());
    TMyDataSender s(TMyDataSettings::Read(), gone, QStringLiteral("pos1"));
    s.LoggedUserId = 1;
    // Starts as true so that a call which throws, and so assigns nothing, cannot pass for a
    // refusal in the check below.
    bool cancelled = true;
    EXPECT_NO_THROW(cancelled = s.CancelInvoice(QStringLiteral("400001"), 1, 10));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(stub->Requests().size(), requests) << "nothing goes to the platform";
    ASSERT_EQ(s.Response().Errors.size(), 1u);
    EXPECT_TRUE(s.Response().Errors[0].Message.startsWith(QStringLiteral("Ο έλεγχος της Μ.ΑΡ.Κ. δεν ολοκληρώθηκε")))
        << s.Response().Errors[0].Message.toStdString();
    EXPECT_EQ(myData().size(), 1);
    // The two dashes are the null cancellation mark and date, as in "10 400001 <uid> 0 1 - -
    // <address>".
    EXPECT_TRUE(myData().first().contains(QStringLiteral(" - - "))) << "no cancellation recorded";
}

TEST_F(MyDataSending, ComputerNotAllowedPostsNothing)
{
    addRetailReceipt(10);
    // An empty list admits no computer. It is cleared before the sender is made, and both
    // operations must then stop before any request, which is why no answer is prepared in the
    // stub.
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
    // A rejection is a definite answer: the document was not taken, so its journal line is closed
    // and the document may be sent again later. An answer that leaves the outcome unknown keeps
    // the line open instead.
    EXPECT_FALSE(s->SendInvoice("<InvoicesDoc/>", 10, 1, 1));
    ASSERT_EQ(s->Response().Errors.size(), 1u);
    EXPECT_EQ(s->Response().Errors[0].Code, "101");
    EXPECT_EQ(myData(), QStringList());
    EXPECT_FALSE(QFile::exists(journalPath()));
}

TEST_F(MyDataSending, MarkOfAFailedStoreIsToldAndStoredAtTheNextStart)
{
    addRetailReceipt(10);
    stub->Answer(200, Accepted(QStringLiteral("400001"), RetailUid(10)));
    ASSERT_TRUE(sender()->SendInvoice(RetailInvoice(10), 10, 1, 1));
    // A second connection holds the row while the next send is accepted.
    auto holder = holdMyDataRow(10);

    stub->Answer(200, Accepted(QStringLiteral("400002"), RetailUid(10), QStringLiteral("https://example.test/qr?m=2")));
    auto blocked = sender();
    // The result is true although the row could not be written, because the platform did accept
    // the document. The failure is told through StoreError, which names the new mark, and the
    // journal keeps the answer for later.
    EXPECT_TRUE(blocked->SendInvoice(RetailInvoice(10), 10, 1, 1));
    EXPECT_EQ(blocked->SentMark, "400002");
    EXPECT_TRUE(blocked->StoreError.contains(QLatin1String("400002"))) << blocked->StoreError.toStdString();
    // The lock has to go before the journal is settled, otherwise that store would meet it as
    // well. Until then the row keeps the mark of the first send.
    holder.reset();
    EXPECT_EQ(myData().value(0).section(u' ', 1, 1), "400001");

    // The start-up settles the answered line without the network.
    const int requests = int(stub->Requests().size());
    // False forbids the look-up. It is not needed here: the open line already holds the platform's
    // answer, so mark 400002 and the UID come from the journal and the request count does not
    // change.
    EXPECT_EQ(sender()->SettleJournal(QString(), false), QStringList{"400002"});
    EXPECT_EQ(myData().value(0).section(u' ', 1, 2), "400002 " + RetailUid(10));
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
        // The look-up asks from one below the last known mark, so 399990 leads to a request with
        // mark=399989. The script knows only that request; one starting from any other mark gets
        // status 500 and settles nothing.
        setAppInfo(QStringLiteral("LAST_MARK"), QStringLiteral("399990"));
        stub->Script([](const THttpsStub::Request &request) {
            THttpsStub::Reply reply;
            if (request.target.find("SendInvoices") != std::string::npos) {
                reply.drop = true;
            } else if (request.target.find("RequestTransmittedDocs?mark=399989") != std::string::npos) {
                // Neither U9 nor 400009 appears in an answer to a send, so a row that holds them
                // can only have been filled from this list. The number in the header decides
                // whether the entry is taken for the document: changing it alone makes the match
                // fail.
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
    // The document number the list shows. It is static because the script captures nothing, and so
    // it outlives a single test: one that changes it has to put 10 back.
    static inline int matchNumber = 10;
};

TEST_F(LostAnswer, SendWithoutAnswerIsFoundOnThePlatformInsteadOfSentAgain)
{
    addRetailReceipt(10);
    auto first = sender();
    EXPECT_FALSE(first->SendInvoice(RetailInvoice(10), 10, 1, 1));
    EXPECT_EQ(myData(), QStringList());
    // Without the network nothing can be decided.
    EXPECT_EQ(sender()->SettleJournal(QString(), false), QStringList());
    ASSERT_EQ(TAnswerJournal(journalPath()).Pending().size(), 1u);

    // SendInvoice first settles the document's open line. The list shows the document, so the call
    // takes over mark 400009 and returns true without posting, and the count of posts stays at
    // one.
    auto again = sender();
    EXPECT_TRUE(again->SendInvoice(RetailInvoice(10), 10, 1, 1));
    EXPECT_EQ(again->SentMark, "400009");
    EXPECT_EQ(myData(), QStringList{"10 400009 U9 0 1 - - "});
    EXPECT_EQ(postsTo("SendInvoices"), 1);
    EXPECT_FALSE(QFile::exists(journalPath()));
}

TEST_F(LostAnswer, SendNotOnThePlatformIsDroppedAndTheDocumentStaysUnsent)
{
    // The look-up itself succeeds here but shows document 77, not 10. A complete list without the
    // document is an answer too: it was not taken, so the line is dropped and no mark is returned.
    matchNumber = 77;
    addRetailReceipt(10);
    EXPECT_FALSE(sender()->SendInvoice(RetailInvoice(10), 10, 1, 1));
    EXPECT_EQ(sender()->SettleJournal(QString(), true), QStringList());
    // Only EXPECT checks stand before this line, and they do not end the test when they fail, so
    // the number is put back in that case too.
    matchNumber = 10;
    EXPECT_EQ(myData(), QStringList());
    EXPECT_FALSE(QFile::exists(journalPath()));
}

TEST_F(MyDataSending, SendDocumentToMyDataAsksByModeAndReturnsTheMark)
{
    addRetailReceipt(10);
    stub->Answer(200, Accepted(QStringLiteral("400001"), RetailUid(10)));
    std::vector<bool> asked;
    bool answer = false;
    TMyDataSendContext context;
    context.Connection = &DataMod->IBase;
    context.PcName = QStringLiteral("POS1");
    context.LoggedUserId = 1;
    // Records the default offered with each question, so the list shows both how often the user
    // was asked and whether yes or no was proposed.
    context.Ask = [&](bool yesDefault) {
        asked.push_back(yesDefault);
        return answer;
    };
    int failures = 0;
    context.ShowFailure = [&failures](TMyDataSender &) { ++failures; };

    // The fifth argument is the mode. Modes 2 and 4 together lead to a single question, with no as
    // the default, and neither sends anything while the answer is no. Mode 1 further down asks
    // with yes as the default, so the list grows from {false} to {false, true}.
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
    // Both calls fail and return an empty mark. The fourth argument decides whether ShowFailure is
    // called: with false the count stays at 0, with true it becomes 1.
    EXPECT_EQ(SendDocumentToMyData(10, 1, 1, false, 3, context).Mark, QString());
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(SendDocumentToMyData(10, 1, 1, true, 3, context).Mark, QString());
    EXPECT_EQ(failures, 1);
}

// A platform that takes every document posted to it and then answers as the test
// tells it: the answer of a send may be lost, empty, without status or mark,
// another document's (the one sent before, or its partner's: 1 and 2, 3 and 4, ...),
// or late; a look-up may fail, be empty, or page on without end.
class MisbehavingPlatform : public MyDataSending
{
public:
    enum class Send { Answer, Lost, Empty, NoStatus, NoMark, Foreign, ServerError, Swapped, Late };
    enum class Look { List, Fail, Empty, NotAList, Endless, SameToken };

protected:
    // One accepted post. A document posted twice leaves two of these with different marks when
    // marks are counted up, and that is how the tests detect a double send.
    struct Taken
    {
        std::string aa, uid;
        long long mark = 0;
    };

    void SetUp() override
    {
        MyDataSending::SetUp();
        stub->Script([this](const THttpsStub::Request &request) { return answer(request); });
    }

    THttpsStub::Reply answer(const THttpsStub::Request &request)
    {
        // Guards the list of taken documents, which takenMarks reads under the same lock. The
        // mutex is not recursive, so nothing called from here may lock it again.
        std::lock_guard lock(mutex);
        THttpsStub::Reply reply;
        std::smatch found;
        if (request.target.find("SendInvoices") != std::string::npos) {
            std::regex_search(request.body, found, std::regex("<aa>([0-9]+)</aa>"));
            // Both the previous document and the question whether this number was posted before
            // must be settled before the push_back below. Afterwards the last entry would be the
            // current document, and each post would look like a repeat.
            const Taken previous = taken.empty() ? Taken() : taken.back();
            const int number = std::stoi(found[1].str());
            const bool again = std::any_of(
                taken.begin(), taken.end(), [&found](const Taken &t) { return t.aa == found[1].str(); });
            // The document is taken before the kind of answer is chosen. Even a dropped connection
            // or a status 500 therefore leaves it on the platform with a mark, and a later look-up
            // can find it.
            const Taken now { found[1].str(),
                TResponseXML::SentInvoiceUids(QByteArray::fromStdString(request.body)).value(0).toStdString(),
                marksByNumber ? MarkOf(number) : nextMark++ };
            taken.push_back(now);
            // documentKind decides only for the first post of a number; a repeated post falls back
            // to sendKind. That one goes by the count of posts, starting at 0.
            const Send kind = documentKind && !again ? documentKind(number) : sendKind(sends);
            ++sends;
            switch (kind) {
            case Send::Answer:
                reply.body = Accepted(QString::number(now.mark), QString::fromStdString(now.uid));
                break;
            case Send::Lost:
                reply.drop = true;
                break;
            case Send::Empty:
                break;
            case Send::NoStatus:
                reply.body = "<ResponseDoc><response><index>1</index></response></ResponseDoc>";
                break;
            case Send::NoMark:
                reply.body = "<ResponseDoc><response><index>1</index><invoiceUid>" + now.uid
                    + "</invoiceUid><statusCode>Success</statusCode></response></ResponseDoc>";
                break;
            case Send::Foreign:
                // Needs an earlier post. For the very first one the previous entry is empty, with
                // mark 0 and no UID, so the tests use this kind only from the second post on.
                reply.body = Accepted(QString::number(previous.mark), QString::fromStdString(previous.uid));
                break;
            case Send::ServerError:
                reply.status = 500;
                break;
            case Send::Swapped: {
                // Odd numbers pair with the next one and even numbers with the one before: 1 gets
                // 400002 and 2 gets 400001. The partner may not have been posted yet, so its mark
                // has to follow from its number, which holds only with marksByNumber set.
                const int partner = number % 2 ? number + 1 : number - 1;
                reply.body = Accepted(QString::number(MarkOf(partner)), RetailUid(partner));
                break;
            }
            case Send::Late:
                reply.body = Accepted(QString::number(now.mark), QString::fromStdString(now.uid));
                reply.delayMs = LateMs;
                break;
            }
            return reply;
        }
        if (request.target.find("RequestTransmittedDocs") == std::string::npos) {
            reply.status = 404;
            return reply;
        }
        ++looks;
        std::regex_search(request.target, found, std::regex("mark=(-?[0-9]+)"));
        const long long after = std::stoll(found[1].str());
        std::size_t offset = 0;
        // The continuation key is simply the position of the next document in the list. The first
        // request carries none and starts at 0.
        if (std::regex_search(request.target, found, std::regex("nextPartitionKey=([0-9]+)")))
            offset = std::stoul(found[1].str());
        switch (lookKind(looks - 1)) {
        case Look::Fail:
            reply.status = 500;
            return reply;
        case Look::Empty:
            return reply;
        case Look::NotAList:
            reply.body = "<html><body>Service Unavailable</body></html>";
            return reply;
        case Look::Endless:
            // Pages of someone else's documents that always promise more.
            reply.body = "<RequestedDoc><continuationToken><nextPartitionKey>" + std::to_string(offset + 1)
                + "</nextPartitionKey><nextRowKey>r</nextRowKey></continuationToken><invoicesDoc>"
                + invoiceXml({ "999999", "U0", 1 }) + "</invoicesDoc></RequestedDoc>";
            return reply;
        // The same key comes back on each page, so a caller that follows it gets nowhere. The
        // endless kind above counts its key up instead, and there only a limit on pages or time
        // can end the look-up.
        case Look::SameToken:
            reply.body = "<RequestedDoc><continuationToken><nextPartitionKey>7</nextPartitionKey>"
                         "<nextRowKey>r</nextRowKey></continuationToken></RequestedDoc>";
            return reply;
        case Look::List:
            break;
        }
        // The documents after the mark, two a page.
        std::vector<Taken> listed;
        for (const Taken &t : taken)
            if (t.mark > after)
                listed.push_back(t);
        std::string body = "<RequestedDoc>";
        // With five documents, offset 0 gives the first two and key 2, offset 2 the next two and
        // key 4. Offset 4 gives the fifth without a key, since 4 + 2 is not below 5, and the
        // absent key marks the last page.
        if (offset + 2 < listed.size())
            body += "<continuationToken><nextPartitionKey>" + std::to_string(offset + 2)
                + "</nextPartitionKey><nextRowKey>r</nextRowKey></continuationToken>";
        body += "<invoicesDoc>";
        for (std::size_t i = offset; i < std::min(listed.size(), offset + 2); ++i)
            body += invoiceXml(listed[i]);
        reply.body = body + "</invoicesDoc></RequestedDoc>";
        return reply;
    }

    // Only UID, mark and number differ between entries; issuer, series, day and type are the same
    // for all of them. A look-up can therefore not tell two documents apart by those.
    static std::string invoiceXml(const Taken &t)
    {
        return "<invoice><uid>" + t.uid + "</uid><mark>" + std::to_string(t.mark)
            + "</mark><issuer><vatNumber>094000000</vatNumber><country>GR</country><branch>0</branch></"
              "issuer>"
              "<invoiceHeader><series>ΑΛΠ</series><aa>"
            + t.aa + "</aa><issueDate>" + QDate::currentDate().toString(Qt::ISODate).toStdString()
            + "</issueDate><invoiceType>11.1</invoiceType></invoiceHeader></invoice>";
    }

    // The mark the platform gives document number n when marks go by number.
    static long long MarkOf(int number) { return 400000 + number; }

    // One send as the window makes it: an unreadable answer reaches the caller.
    bool send(TMyDataSender &sender, int rcId)
    {
        try {
            return sender.SendInvoice(RetailInvoice(rcId), rcId, 1, 1);
        } catch (const EMyDataError &) {
            return false;
        }
    }

    // The marks the platform gave each document, by RC_ID.
    std::map<int, std::vector<long long>> takenMarks()
    {
        std::lock_guard lock(mutex);
        std::map<int, std::vector<long long>> marks;
        for (const Taken &t : taken)
            marks[std::stoi(t.aa)].push_back(t.mark);
        return marks;
    }

    // The mark MYDATA holds for each document, by RC_ID.
    std::map<int, QString> storedMarks() const
    {
        // A document without a row is missing from the map, and one with a row but no mark shows
        // "-". Callers that index the result with a missing number get an empty text.
        std::map<int, QString> marks;
        for (const QString &row : myData())
            marks[row.section(u' ', 0, 0).toInt()] = row.section(u' ', 1, 1);
        return marks;
    }

    std::mutex mutex;
    std::vector<Taken> taken;
    long long nextMark = 400001;
    bool marksByNumber = false;
    // Has to stay well above the client time-out of the test that uses it (1000 ms). It is also
    // that test's upper bound for a send, which proves that the late answer was not waited for.
    static constexpr int LateMs = 2500;
    int sends = 0, looks = 0;
    // Called with the position of the post, counted from 0 over all documents. The script reads it
    // at each request, so a test may replace it between two sends.
    std::function<Send(int)> sendKind = [](int) { return Send::Answer; };
    // The answer to the first post of a document, by its number (overrides sendKind).
    std::function<Send(int number)> documentKind;
    std::function<Look(int)> lookKind = [](int) { return Look::List; };
};

class UnsettlingAnswer : public MisbehavingPlatform, public ::testing::WithParamInterface<int>
{
};

// Each answer leaves the fate of a document the platform did take unknown: it is
// not sent again while the look-up fails, and is then stored with its own mark.
TEST_P(UnsettlingAnswer, DocumentIsNotSentAgainAndGetsItsOwnMark)
{
    const Send kind = Send(GetParam());
    addRetailReceipt(9);
    addRetailReceipt(10);
    // The second post, position 1, is document 10's. Document 9 goes first and is answered
    // properly, so that there is an earlier mark, 400001, for the answer that names another
    // document, while document 10's own mark is 400002.
    sendKind = [kind](int n) { return n == 1 ? kind : Send::Answer; };
    bool lookupsFail = true;
    lookKind = [&lookupsFail](int) { return lookupsFail ? Look::Fail : Look::List; };

    auto s = sender();
    ASSERT_TRUE(send(*s, 9));
    EXPECT_FALSE(send(*s, 10));
    // The same sender has just sent document 9, so its mark must have been cleared. In the foreign
    // case the answer even reports success with mark 400001, which must not be taken for document
    // 10's.
    EXPECT_EQ(s->SentMark, QString());
    EXPECT_NE(s->Response().Status, MyDataSuccess);
    EXPECT_EQ(storedMarks(), (std::map<int, QString> { { 9, "400001" } }));
    ASSERT_EQ(TAnswerJournal(journalPath()).PendingFor(TMyDataSender::DocumentKey(10, 1)).size(), 1u);

    // The look-up fails: the document stays as it is and nothing is posted.
    EXPECT_FALSE(send(*sender(), 10));
    // One post for each of the two documents. A third would mean that document 10 was sent again
    // while its fate was unknown.
    EXPECT_EQ(postsTo("SendInvoices"), 2);
    EXPECT_EQ(storedMarks(), (std::map<int, QString> { { 9, "400001" } }));
    EXPECT_FALSE(TAnswerJournal(journalPath()).Pending().empty());

    // The look-up answers: the platform holds it.
    lookupsFail = false;
    auto again = sender();
    EXPECT_TRUE(send(*again, 10));
    EXPECT_EQ(again->SentMark, "400002");
    // A document found by the look-up leaves the sender as an ordinary success does, with no error
    // left over, so the caller needs no separate path for it.
    EXPECT_EQ(again->Response().Status, MyDataSuccess);
    EXPECT_TRUE(again->Response().Errors.empty());
    EXPECT_EQ(postsTo("SendInvoices"), 2);
    EXPECT_EQ(storedMarks(), (std::map<int, QString> { { 9, "400001" }, { 10, "400002" } }));
    EXPECT_FALSE(QFile::exists(journalPath()));
}

INSTANTIATE_TEST_SUITE_P(MyDataSending, UnsettlingAnswer,
    ::testing::Values(int(MisbehavingPlatform::Send::Lost), int(MisbehavingPlatform::Send::Empty),
        int(MisbehavingPlatform::Send::NoStatus), int(MisbehavingPlatform::Send::NoMark),
        int(MisbehavingPlatform::Send::Foreign), int(MisbehavingPlatform::Send::ServerError)));

struct LookupCase
{
    int look; // MisbehavingPlatform::Look
    int pageLimit; // the sender's LookupPageLimit
    int secondsPerAsk; // how far the clock moves on each reading
    int maxLookups; // the requests the look-up may make
};

class FailingLookup : public MisbehavingPlatform, public ::testing::WithParamInterface<LookupCase>
{
};

// A look-up that cannot tell whether the platform holds the document keeps it
// from being sent again, and ends within its bounds.
TEST_P(FailingLookup, KeepsTheDocumentUnsentUntilTheLookupAnswers)
{
    const LookupCase c = GetParam();
    addRetailReceipt(10);
    sendKind = [](int n) { return n == 0 ? Send::Lost : Send::Answer; };
    // Even an endless platform ends after a thousand pages here, so that a
    // look-up without bounds shows as a document sent twice, not as a hang.
    lookKind = [this, c](int n) { return n < 1000 ? Look(c.look) : Look::List; };
    EXPECT_FALSE(send(*sender(), 10));
    // Starts the count again, so that the bounds below cover only the look-up of the second
    // attempt.
    looks = 0;

    auto s = sender();
    s->LookupPageLimit = c.pageLimit;
    QDateTime now = QDateTime::currentDateTimeUtc();
    // Each reading moves the clock on, so a time limit is reached without real waiting. With 50
    // seconds a reading, a few pages are enough; with 0 the time stands still and only the other
    // bounds can end the look-up.
    s->Clock = [&now, c] { return now = now.addSecs(c.secondsPerAsk); };
    EXPECT_FALSE(send(*s, 10));
    EXPECT_EQ(postsTo("SendInvoices"), 1);
    EXPECT_LE(looks, c.maxLookups);
    // At least one request shows that the document was held back by a look-up that failed, not by
    // one that was never made.
    EXPECT_GE(looks, 1);
    EXPECT_EQ(myData(), QStringList());
    EXPECT_EQ(TAnswerJournal(journalPath()).Pending().size(), 1u);
    EXPECT_FALSE(s->Response().Errors.empty());

    lookKind = [](int) { return Look::List; };
    auto later = sender();
    EXPECT_TRUE(send(*later, 10));
    EXPECT_EQ(later->SentMark, "400001");
    EXPECT_EQ(postsTo("SendInvoices"), 1);
}

// A failure, an empty body and a page that is no list each end the look-up at once. The endless
// list is stopped by the page limit of 5 in one case and by the clock in the other, where 5000
// pages would be allowed. A repeated key may cost two requests, since only the second page can
// show the repetition.
INSTANTIATE_TEST_SUITE_P(MyDataSending, FailingLookup,
    ::testing::Values(LookupCase { int(MisbehavingPlatform::Look::Fail), 200, 0, 1 },
        LookupCase { int(MisbehavingPlatform::Look::Empty), 200, 0, 1 },
        LookupCase { int(MisbehavingPlatform::Look::NotAList), 200, 0, 1 },
        LookupCase { int(MisbehavingPlatform::Look::Endless), 5, 0, 5 },
        LookupCase { int(MisbehavingPlatform::Look::Endless), 5000, 50, 4 },
        LookupCase { int(MisbehavingPlatform::Look::SameToken), 200, 0, 2 }));

// A send whose answer was lost is found on the platform after the document got
// the mark of another submission (another station's send): that mark stays.
TEST_F(MisbehavingPlatform, OldLineIsNotSettledAgainstAnotherSubmissionsMark)
{
    addRetailReceipt(10);
    sendKind = [](int) { return Send::Lost; };
    EXPECT_FALSE(send(*sender(), 10));
    // Stands for the send of another station: it writes mark 400050 straight into the document's
    // row while the journal still holds the line of the lost send, which the platform knows under
    // 400001.
    TMyDataAnswer other;
    other.InvoiceMark = QStringLiteral("400050");
    other.InvoiceUid = QStringLiteral("U10");
    ASSERT_TRUE(sender()->StoreResult(other, 10, 1, 1, false));

    // The look-up finds 400001, but the row already has a mark and keeps it. The call returns the
    // mark that stands, and the line is closed so that it does not come up again.
    EXPECT_EQ(sender()->SettleJournal(QString(), true), QStringList { "400050" });
    EXPECT_EQ(storedMarks(), (std::map<int, QString> { { 10, "400050" } }));
    EXPECT_FALSE(QFile::exists(journalPath()));
}

// Thirty documents against a platform that answers badly in every way it can:
// each is taken once and stored with the mark the platform gave it.
TEST_F(MisbehavingPlatform, EveryDocumentIsTakenOnceAndStoredWithItsOwnMark)
{
    const Send sendCycle[] = { Send::Answer, Send::Lost, Send::Foreign, Send::Empty, Send::NoStatus,
        Send::NoMark, Send::ServerError };
    const Look lookCycle[]
        = { Look::Fail, Look::List, Look::Endless, Look::Empty, Look::List, Look::NotAList, Look::SameToken };
    // The two cycles advance separately, one for each post and one for each requested page. The
    // behaviour can therefore change in the middle of a list that spans several pages.
    sendKind = [&](int n) { return sendCycle[n % std::size(sendCycle)]; };
    lookKind = [&](int n) { return lookCycle[n % std::size(lookCycle)]; };
    const int documents = 30;
    for (int rcId = 1; rcId <= documents; ++rcId)
        addRetailReceipt(rcId);
    for (int rcId = 1; rcId <= documents; ++rcId) {
        // Tries again until the document has a mark in MYDATA. A document without a row gives an
        // empty text here, and the limit of 20 ends the loop if one is never settled.
        for (int attempt = 0; attempt < 20 && storedMarks()[rcId].isEmpty(); ++attempt) {
            auto s = sender();
            s->LookupPageLimit = 8;
            send(*s, rcId);
        }
    }
    const std::map<int, std::vector<long long>> platform = takenMarks();
    const std::map<int, QString> stored = storedMarks();
    ASSERT_EQ(int(platform.size()), documents);
    for (const auto &[rcId, marks] : platform) {
        // The platform lists a mark for each post it took, so a second entry means the document
        // was sent twice. Comparing with the stored mark then rules out that it got another
        // document's.
        ASSERT_EQ(marks.size(), 1u) << "document " << rcId;
        EXPECT_EQ(stored.at(rcId), QString::number(marks.front())) << "document " << rcId;
    }
    EXPECT_FALSE(QFile::exists(journalPath()));
}

// Twelve documents against a platform that swaps the answers of pairs (1 gets 2's,
// 2 gets 1's), loses the third of each four and answers the fourth after the
// time-out: each document ends with its own mark or open, never another's, each is
// taken once, and no send waits for the late answer.
TEST_F(MisbehavingPlatform, SwappedLostAndLateAnswersLeaveEveryDocumentItsOwnMark)
{
    // Document 1 is answered with 2's mark before 2 has been posted, so marks must follow from the
    // numbers instead of being counted up.
    marksByNumber = true;
    documentKind = [](int number) {
        const Send kinds[] = { Send::Swapped, Send::Swapped, Send::Lost, Send::Late };
        // Documents 1, 5 and 9 start a group of four: number 7 gives (7 - 1) % 4 = 2 and is lost,
        // number 8 gives 3 and comes late. Only the first post of each is answered this way.
        return kinds[(number - 1) % 4];
    };
    const int documents = 12;
    for (int rcId = 1; rcId <= documents; ++rcId)
        addRetailReceipt(rcId);
    qint64 longest = 0;
    for (int rcId = 1; rcId <= documents; ++rcId) {
        for (int attempt = 0; attempt < 3 && storedMarks()[rcId].isEmpty(); ++attempt) {
            auto s = sender();
            s->Client().TimeoutMs = 1000;
            QElapsedTimer clock;
            clock.start();
            const bool sent = send(*s, rcId);
            // Measures the whole call, including any look-up made within it, because that is how
            // long the user would wait.
            longest = std::max(longest, clock.elapsed());
            // What the window shows as sent is the document's own mark.
            if (sent) {
                EXPECT_EQ(s->SentMark, QString::number(MarkOf(rcId))) << "document " << rcId;
            }
        }
    }
    int own = 0, open = 0, other = 0;
    const std::map<int, QString> stored = storedMarks();
    for (int rcId = 1; rcId <= documents; ++rcId) {
        const auto row = stored.find(rcId);
        if (row == stored.end())
            ++open;
        else if (row->second == QString::number(MarkOf(rcId)))
            ++own;
        else
            ++other;
    }
    const std::string outcome = std::to_string(own) + " own, " + std::to_string(open) + " open, "
        + std::to_string(other) + " another's; longest send " + std::to_string(longest) + " ms";
    RecordProperty("outcome", outcome);
    EXPECT_EQ(other, 0) << outcome;
    // An open document would do no harm during the attempts, but by the end all twelve must be
    // settled with their own mark. The look-ups work normally here, so three attempts have to be
    // enough.
    EXPECT_EQ(own, documents) << outcome;
    for (const auto &[rcId, marks] : takenMarks())
        EXPECT_EQ(marks.size(), 1u) << "document " << rcId;
    EXPECT_LT(longest, LateMs) << outcome;
    EXPECT_FALSE(QFile::exists(journalPath()));
}

// The database keeps a mark on one document: a send whose answer ties a mark that
// another document holds leaves this one open for the look-up, and rows without a
// mark do not collide.
TEST_F(MisbehavingPlatform, AMarkAnotherDocumentHoldsIsNotStoredAgain)
{
    addRetailReceipt(10);
    addRetailReceipt(11);
    addRetailReceipt(12);
    TMyDataAnswer held;
    held.InvoiceMark = QStringLiteral("400001");
    held.InvoiceUid = RetailUid(10);
    ASSERT_TRUE(sender()->StoreResult(held, 10, 1, 1, false));

    // Document 11's answer ties 400001 to it; the platform's list says the same.
    setAppInfo(QStringLiteral("LAST_MARK"), QStringLiteral("399990"));
    // Replaces the fixture's script, so its list of taken documents and its counters stay unused
    // in this test. The requests are counted from the stub's own record instead.
    stub->Script([](const THttpsStub::Request &request) {
        THttpsStub::Reply reply;
        if (request.target.find("SendInvoices") != std::string::npos)
            reply.body = Accepted(QStringLiteral("400001"), RetailUid(11));
        else
            reply.body = "<RequestedDoc><invoicesDoc><invoice><uid>" + RetailUid(11).toStdString()
                + "</uid><mark>400001</mark><issuer><vatNumber>094000000</vatNumber></issuer><invoiceHeader>"
                  "<series>ΑΛΠ</series><aa>11</aa><issueDate>"
                + QDate::currentDate().toString(Qt::ISODate).toStdString()
                + "</issueDate><invoiceType>11.1</invoiceType></invoiceHeader></invoice></invoicesDoc></RequestedDoc>";
        return reply;
    });
    auto s = sender();
    // The answer carries document 11's UID, so it does belong to this send; what fails is storing
    // mark 400001, which document 10 holds. The one look-up made within the same call brings the
    // same mark, so the send ends unsettled with its line open, and the message names the holder.
    EXPECT_FALSE(s->SendInvoice(RetailInvoice(11), 11, 1, 1));
    EXPECT_EQ(s->SentMark, QString());
    EXPECT_NE(s->Response().Status, MyDataSuccess);
    ASSERT_EQ(s->Response().Errors.size(), 1u);
    EXPECT_TRUE(s->Response().Errors[0].Message.contains(QStringLiteral("ΑΛΠ 10")))
        << s->Response().Errors[0].Message.toStdString();
    EXPECT_EQ(storedMarks(), (std::map<int, QString> { { 10, "400001" } }));
    EXPECT_EQ(TAnswerJournal(journalPath()).PendingFor(TMyDataSender::DocumentKey(11, 1)).size(), 1u);
    EXPECT_EQ(postsTo("SendInvoices"), 1);
    EXPECT_EQ(postsTo("RequestTransmittedDocs"), 1);

    // Rows without a mark (a classification of a document not yet sent) are many.
    TMyDataAnswer unmarked;
    // Only the classification mark is set, so MY_MARK stays null in both rows. The rule of one
    // document for each mark must not apply to nulls, otherwise the second store would fail.
    unmarked.ClassificationMark = QStringLiteral("500001");
    EXPECT_TRUE(sender()->StoreResult(unmarked, 11, 1, 0, false));
    unmarked.ClassificationMark = QStringLiteral("500002");
    EXPECT_TRUE(sender()->StoreResult(unmarked, 12, 1, 0, false));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM MYDATA WHERE MY_MARK IS NULL")).toInt(), 2);
}

// A cancellation or classification the platform answers with Success but without
// its mark is not known to be done: nothing is stored and the user is told.
TEST_F(MyDataSending, SuccessWithoutTheOperationsMarkIsNotAccepted)
{
    addRetailReceipt(10);
    // The one prepared answer serves all three calls below. Each needs a mark of its own kind in
    // it, so a Success status alone must not count.
    stub->Answer(200, "<ResponseDoc><response><index>1</index><statusCode>Success</statusCode></response>"
                      "</ResponseDoc>");
    auto s = sender();
    // No document holds 400001 and document 10 has no row, so the check of the mark lets the
    // cancellation go out. It is the answer that makes it fail.
    EXPECT_FALSE(s->CancelInvoice(QStringLiteral("400001"), 1, 10));
    EXPECT_NE(s->Response().Status, MyDataSuccess);
    EXPECT_EQ(s->SendExpensesClassification("<ExpensesClassificationsDoc/>", QStringLiteral("400002"), 1, 10),
              QString());
    EXPECT_EQ(s->RejectExpensesClassification("<ExpensesClassificationsDoc/>", QStringLiteral("400002"), 1, 10),
              QString());
    EXPECT_NE(s->Response().Status, MyDataSuccess);
    EXPECT_EQ(myData(), QStringList());
}

} // namespace
