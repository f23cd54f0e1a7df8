/*
 * Runs the waiter link over real sockets: FakeHandheld clients send wire records to a
 * T_TCPConnectionDM, the module answers them, and the tests read the replies in order. WaiterLink
 * joins link and module and records what reaches the owner's callbacks. Direct answers come back
 * through takeOne, while records for all handhelds wait in the link's queue until flush runs its
 * timer by hand. Orders wait in the module's own queue until its Timer1Timer is called. Each test
 * must take the replies it causes, or a later takeOne reads the wrong record.
 */
#include "links_fixture.h"

#include <devices/links/FNBRemoteModuleDM.h>
#include <devices/links/TCPConnectionDM.h>

#include <testsupport/datamodfixture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Byte(int value)
{
    return QByteArray(1, static_cast<char>(value));
}

// Builds the body that names a bill: table as two little-endian bytes, bill index as one, then
// four bytes of status if given. TableBill(3, 0, 7) gives 03 00 00 07 00 00 00; without the status
// it is the three-byte form expected in a bill-removed record.
QByteArray TableBill(int table, int billIndex, std::optional<qint32> status = std::nullopt)
{
    QByteArray payload;
    AppendLe16(payload, static_cast<quint16>(table));
    payload.append(static_cast<char>(billIndex));
    if (status)
        AppendLe32(payload, *status);
    return payload;
}

// A waiter link listening on loopback with a test owner in place of the waiter
// server: it records logins and posted orders and serves the data files it is given.
class WaiterLink
{
public:
    WaiterLink()
    {
        module.ConnectionModule = &link;
        module.ProgramFolder = folder.path();
        // The factory wraps the one device member, so the docked test can look at the files in it
        // after the transfer.
        module.ActiveSyncFactory
            = [this] { return std::make_unique<TActiveSyncRapi>(std::make_unique<MemoryDevice>(device)); };
        module.OnLogin = [this](TUserConnection *connection, bool in) {
            // The handler reads the connection on logout too, so the object must still be alive
            // when OnLogin is called with false.
            logins.push_back({ connection->UserId, in });
            lastAddress = connection->Address;
        };
        module.OnPostOrder = [this](int table, int bill, int order, quint32 stamp) {
            posted.push_back({ table, bill, order, stamp });
        };
        module.OnGetDataFile = [this](int kind, qint32 version, QByteArray &data, QByteArray &index) {
            versions.push_back(version);
            // operator[] adds an empty pair for a kind the test did not set, so such a kind yields
            // empty data and an empty index.
            data = files[kind].first;
            index = files[kind].second;
        };
        // Undocked is the starting point, so files travel over the socket unless a test docks the
        // device before its update request.
        device.docked = false;
    }
    // Deactivates while the members still exist: the callbacks write to logins, posted and
    // versions, which are destroyed before module.
    ~WaiterLink() { module.Deactivate(); }

    bool activate() { return module.Activate(0); }
    std::unique_ptr<FakeHandheld> handheld(int waiter)
    {
        auto h = std::make_unique<FakeHandheld>(link.ServerPort());
        h->send(LOGIN_RECORD, Byte(waiter));
        // Takes the login reply off the socket, so the test's first takeOne gets the answer to its
        // own request.
        h->takeOne();
        return h;
    }
    // The records every handheld gets from the next flush.
    void flush() { link.Timer1Timer(); }

    struct Posted
    {
        int table, bill, order;
        quint32 stamp;
        bool operator==(const Posted &) const = default;
    };

    QTemporaryDir folder;
    MemoryStorage device;
    T_TCPConnectionDM link;
    // Declared after link and so destroyed before it, because ConnectionModule points at link.
    T_FNBRemoteModuleDM module;
    std::vector<std::pair<int, bool>> logins;
    QString lastAddress;
    std::vector<Posted> posted;
    std::vector<qint32> versions;
    std::map<int, std::pair<QByteArray, QByteArray>> files;
};

class WaiterLinkTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can rely on a listening
    // link.
    void SetUp() override { ASSERT_TRUE(w.activate()); }

    // The table exchange a handheld runs for one uploaded table; answers the program's reply.
    WireRecord upload(FakeHandheld &h, const QByteArray &table)
    {
        h.send(TABLE_UPDATE_RECORD, table);
        return h.takeOne();
    }

    WaiterLink w;
};

TEST_F(WaiterLinkTest, LoginIsAcceptedAndLogoutDropsTheHandheld)
{
    FakeHandheld h(w.link.ServerPort());
    h.send(LOGIN_RECORD, Byte(5));
    const WireRecord reply = h.takeOne();
    EXPECT_EQ(reply.type, RESPONSE_RECORD);
    // Replies carry a running number: 0 for the login here, 1 for the logout below.
    EXPECT_EQ(reply.sequence, 0);
    EXPECT_EQ(reply.payload, Byte(1));
    ASSERT_EQ(w.link.GetConnectionCount(), 1);
    // Connections are counted from 1, unlike bills and orders, which start at 0.
    EXPECT_EQ(w.link.GetConnection(1)->UserId, 5);

    h.send(LOGOUT_RECORD);
    EXPECT_EQ(h.takeOne().sequence, 1);
    EXPECT_EQ(w.logins, (std::vector<std::pair<int, bool>> { { 5, true }, { 5, false } }));
    EXPECT_EQ(w.lastAddress, QStringLiteral("127.0.0.1"))
        << "the logout handler reads the removed connection";
    EXPECT_EQ(w.link.GetConnectionCount(), 0);
}

TEST_F(WaiterLinkTest, DataTextsGoOutInAcknowledgedChunks)
{
    QByteArray items(45000, '\0');
    // The pattern repeats every 253 bytes, which does not divide the chunk size: 19000 % 253 is
    // 25, so the second chunk starts with 25 and a repeated or swapped chunk would show in the
    // final comparison.
    for (int i = 0; i < items.size(); ++i)
        items[i] = static_cast<char>(i % 253);
    w.files[1] = { items, QByteArray("indexof8") };
    const auto h = w.handheld(1);

    QByteArray request;
    // Three versions of four bytes each make the 12-byte request. The owner is asked once for
    // each, in this order, but just kind 1 has content, so the other two add no chunks.
    for (qint32 version : { 11, 12, 13 })
        AppendLe32(request, version);
    h->send(UPDATE_REQUEST_RECORD, request);
    EXPECT_EQ(h->takeOne().type, UPDATE_BEGIN_RECORD);
    h->send(UPDATE_BEGIN_RECORD);

    QByteArray received;
    // A chunk's payload starts with two bytes: 0 for data or 1 for index, then a chunk number that
    // starts again at 1 for the index. The 45000 data bytes split into 19000, 19000 and 7000, and
    // the index text is 8 bytes.
    const std::vector<std::pair<int, int>> chunks = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 1 } };
    const std::vector<int> sizes = { 19000, 19000, 7000, 8 };
    for (size_t i = 0; i < chunks.size(); ++i) {
        // The echoed UPDATE_BEGIN_RECORD releases the first chunk; each later one needs a response
        // to the chunk before it.
        if (i > 0)
            h->send(RESPONSE_RECORD, Byte(1));
        const WireRecord chunk = h->takeOne();
        ASSERT_EQ(chunk.type, UPDATE_DATA_RECORD);
        EXPECT_EQ(static_cast<int>(chunk.payload.at(0)), chunks[i].first);
        EXPECT_EQ(static_cast<int>(chunk.payload.at(1)), chunks[i].second);
        EXPECT_EQ(chunk.payload.size() - 2, sizes[i]);
        if (chunks[i].first == 0)
            received.append(chunk.payload.mid(2));
        EXPECT_TRUE(h->waiting().isEmpty()) << "each chunk waits for the handheld's answer";
    }
    EXPECT_EQ(received, items);
    EXPECT_EQ(w.versions, (std::vector<qint32> { 11, 12, 13 }));
    h->send(RESPONSE_RECORD, Byte(1));
    EXPECT_EQ(h->takeOne().type, UPDATE_END_RECORD);
    h->send(RESPONSE_RECORD, Byte(1));
    EXPECT_EQ(h->takeOne().type, UPDATE_END_RECORD) << "no transfer under way";
}

TEST_F(WaiterLinkTest, ADockedHandheldGetsTheFilesThroughTheCradle)
{
    w.device.docked = true;
    w.device.files[QStringLiteral("\\superwaba\\waiter\\users.dat")] = "stale";
    w.files[1] = { "ITEMS", "IIDX" };
    w.files[3] = { "USERS", {} };
    const auto h = w.handheld(1);
    // Twelve zero bytes are three versions of 0.
    h->send(UPDATE_REQUEST_RECORD, QByteArray(12, '\0'));
    EXPECT_EQ(h->takeOne().type, UPDATE_BEGIN_RECORD);
    h->send(UPDATE_BEGIN_RECORD);
    // The end record follows the begin record directly: with the device docked no data chunks
    // cross the socket.
    EXPECT_EQ(h->takeOne().type, UPDATE_END_RECORD);

    // The whole file map is compared, so the stale users.dat must be replaced, and the empty index
    // of kind 3 and the unset kind must leave no file behind.
    const std::map<QString, QByteArray> expected = {
        { QStringLiteral("\\superwaba\\waiter\\items.dat"), "ITEMS" },
        { QStringLiteral("\\superwaba\\waiter\\items.idx"), "IIDX" },
        { QStringLiteral("\\superwaba\\waiter\\users.dat"), "USERS" },
    };
    EXPECT_EQ(w.device.files, expected);
    EXPECT_TRUE(QDir(w.folder.path()).entryList(QDir::Files).isEmpty())
        << "the written files are removed again";
}

TEST_F(WaiterLinkTest, AHandheldReportingAnUnknownTableIsAskedForItOnce)
{
    const auto h = w.handheld(1);
    QByteArray entries;
    for (int table : { 5, 6 }) {
        // Each entry is six bytes: the table number and two more 16-bit values, little-endian.
        AppendLe16(entries, static_cast<quint16>(table));
        AppendLe16(entries, 1);
        AppendLe16(entries, 0);
    }
    h->send(TABLE_UPDATE_BEGIN, entries);
    const WireRecord ask = h->takeOne();
    EXPECT_EQ(ask.type, TABLE_UPDATE_GETTABLE);
    // 0500 is table 5 in little-endian order, the first entry in the list.
    EXPECT_EQ(ask.payload.toHex(), QByteArray("0500"));
    EXPECT_TRUE(w.link.GetConnection(1)->Held);

    // The handheld moves on without sending table 5. The exchange then ends, with no request for
    // table 6, and Held is cleared with it.
    h->send(TABLE_UPDATE_NEXT);
    EXPECT_EQ(h->takeOne().type, TABLE_UPDATE_END);
    EXPECT_FALSE(w.link.GetConnection(1)->Held);
}

TEST_F(WaiterLinkTest, TheProgramSendsItsNewerTableAndEndsWhenInStep)
{
    const auto a = w.handheld(1);
    const QByteArray table
        = HandheldTable(3, 2, 4, { { 1, 0, { { 1, 100, { OrderLine(10, FNBLinePosted) } } } } });
    const WireRecord echo = upload(*a, table);
    // A handheld that never reported its tables gets the program's copy back.
    EXPECT_EQ(echo.type, TABLE_UPDATE_RECORD);
    // The two forms differ in where one number stands: the handheld puts it at offset 4, the
    // program at the end. Here two bytes are cut at offset 4 and 04 00 is appended, the 4 being
    // the third argument of HandheldTable above.
    QByteArray programForm = table;
    programForm.remove(4, 2);
    AppendLe16(programForm, 4);
    EXPECT_EQ(echo.payload.toHex(), programForm.toHex());

    const auto b = w.handheld(2);
    // An empty list reports no tables, so the table uploaded by the first handheld is sent at
    // once.
    b->send(TABLE_UPDATE_BEGIN);
    EXPECT_EQ(b->takeOne().payload, programForm);
    b->send(TABLE_UPDATE_NEXT);
    EXPECT_EQ(b->takeOne().type, TABLE_UPDATE_END);
}

TEST_F(WaiterLinkTest, AnOrderQueuedBeforeAnEarlierBillClosedIsPostedForItsOwnBill)
{
    const auto h = w.handheld(1);
    const quint32 stamp1 = 0x12345678;
    const quint32 stamp2 = 0x9ABCDEF0;
    upload(*h,
        HandheldTable(3, 1, 1,
            { { 1, 0, { { 1, stamp1, { OrderLine(10, FNBLineNew) } } } },
                { 2, 0, { { 1, stamp2, { OrderLine(11, FNBLineNew), OrderLine(12, FNBLineNew) } } } } }));
    // One entry for each order, not for each line: three new lines in two orders give 2.
    EXPECT_EQ(w.module.PostQueueCount(), 2);
    TFNBTable *table = w.module.FindTable(3);
    ASSERT_TRUE(table);
    EXPECT_EQ(FNBLineStatus(table->GetBill(1)->GetOrder(0)->GetLine(1)), FNBLineQueued);

    // Status 7 closes bill 0, so the second bill moves from index 1 to 0 while its order is still
    // queued.
    h->send(SET_ORDERSTATUS_RECORD, TableBill(3, 0, 7));
    EXPECT_EQ(h->takeOne().payload, Byte(1));
    ASSERT_EQ(table->GetBillCount(), 1);

    w.module.Timer1Timer();
    w.module.Timer1Timer();
    // The stamp proves which order was posted: the entry of the closed bill is gone, and the other
    // is posted under its new index 0 with stamp2.
    EXPECT_EQ(w.posted, (std::vector<WaiterLink::Posted> { { 3, 0, 0, stamp2 } }));
    EXPECT_EQ(w.module.PostQueueCount(), 0);

    w.flush();
    const WireRecord removed = h->takeOne();
    EXPECT_EQ(removed.type, BILL_REMOVED_RECORD);
    // The index is the one the bill had when it closed, sent without a status.
    EXPECT_EQ(removed.payload, TableBill(3, 0));
}

TEST_F(WaiterLinkTest, AnOrderResentAfterQueuingIsNotQueuedAgain)
{
    const auto h = w.handheld(1);
    const QByteArray table
        = HandheldTable(4, 1, 1, { { 1, 0, { { 1, 77, { OrderLine(10, FNBLineNew) } } } } });
    upload(*h, table);
    w.module.Timer1Timer();
    ASSERT_EQ(w.posted.size(), 1u);
    // Stands in for the owner, whose callback here just records the order and does not mark it
    // posted.
    w.module.FindTable(4)->MarkOrderPosted(0, 0);

    // The same bytes still say the line is new, but the program's posted state wins and nothing is
    // queued.
    upload(*h, table);
    EXPECT_EQ(w.module.PostQueueCount(), 0);
    w.flush();
    EXPECT_EQ(h->takeOne().type, TABLE_RECORD) << "the program's copy goes back to every handheld";
}

TEST_F(WaiterLinkTest, BillStatusGoesToEveryHandheldAndAnUnknownTableChangesNothing)
{
    const auto a = w.handheld(1);
    const auto b = w.handheld(2);
    upload(*a, HandheldTable(8, 1, 1, { { 1, 0, {} } }));
    // Table 9 does not exist, yet the reply is still 1. Had its status been queued, it would be
    // the first record read after the flush, ahead of that for table 8.
    a->send(SET_ORDERSTATUS_RECORD, TableBill(9, 0, 3));
    EXPECT_EQ(a->takeOne().payload, Byte(1));
    a->send(SET_ORDERSTATUS_RECORD, TableBill(8, 0, 3));
    EXPECT_EQ(a->takeOne().payload, Byte(1));
    w.flush();
    // The handheld that set the status gets the record as well.
    for (FakeHandheld *h : { a.get(), b.get() }) {
        const WireRecord status = h->takeOne();
        EXPECT_EQ(status.type, SET_ORDERSTATUS_RECORD);
        EXPECT_EQ(status.payload, TableBill(8, 0, 3));
    }
    EXPECT_EQ(w.module.FindTable(8)->GetBill(0)->Status, 3);
}

TEST_F(WaiterLinkTest, AnUploadingHandheldIsAnsweredWithResponses)
{
    const auto h = w.handheld(1);
    h->send(TABLE_UPDATE_REQUEST);
    EXPECT_EQ(h->takeOne().payload, Byte(1));
    h->send(TABLE_UPDATE_REQUEST);
    EXPECT_EQ(h->takeOne().payload, Byte(0)) << "its exchange is already open";
    // Inside an exchange the handheld opened itself, an upload is answered with a plain response,
    // not with the program's copy of the table.
    const WireRecord reply = upload(*h, HandheldTable(2, 1, 1, { { 1, 0, {} } }));
    EXPECT_EQ(reply.type, RESPONSE_RECORD);
    EXPECT_EQ(reply.payload, Byte(1));
    h->send(TABLE_UPDATE_END);
    h->send(TABLE_STATE, HandheldTable(2, 3, 6, { { 1, 0, {} } }));
    // TABLE_STATE gets no direct reply to wait for, so events are pumped until the link's queue
    // holds the record.
    PumpUntil([this] { return w.link.PostQueueCount() == 1; });
    w.flush();
    const WireRecord state = h->takeOne();
    EXPECT_EQ(state.type, TABLE_STATE);
    // The record went out in the program's form, with the 6 moved to the last two bytes.
    EXPECT_EQ(state.payload.right(2).toHex(), QByteArray("0600"));
}

TEST_F(WaiterLinkTest, BadInputFromOneHandheldLeavesTheOthersServed)
{
    // At 19000 bytes a chunk, 50000 bytes need three, so the handheld that vanishes after the
    // first leaves a transfer unfinished.
    w.files[1] = { QByteArray(50000, 'm'), {} };
    const auto truncated = w.handheld(1);
    const auto junk = w.handheld(2);
    auto vanishing = w.handheld(3);
    const auto good = w.handheld(4);

    QByteArray table = HandheldTable(6, 1, 1, { { 1, 0, { { 1, 5, { OrderLine(10, FNBLineNew) } } } } });
    // Cuts the tail off, so the counts in the record promise more than the bytes that follow.
    table.chop(40);
    upload(*truncated, table);
    EXPECT_EQ(w.module.GetTableCount(), 0) << "a record shorter than its counts is dropped whole";
    EXPECT_EQ(w.module.PostQueueCount(), 0);

    junk->sendRaw(QByteArray(300, '\xAB'));
    junk->sendRaw(WirePacket('z', "unknown"));

    vanishing->send(UPDATE_REQUEST_RECORD, QByteArray(12, '\0'));
    vanishing->takeOne();
    vanishing->send(UPDATE_BEGIN_RECORD);
    EXPECT_EQ(vanishing->takeOne().type, UPDATE_DATA_RECORD);
    // abort closes the socket at once, with the first chunk still unanswered.
    vanishing->socket().abort();
    vanishing.reset();
    PumpUntil([this] { return w.link.GetConnectionCount() == 3; });
    // Four logged in and one vanished; the one that sent junk still counts as connected.
    EXPECT_EQ(w.link.GetConnectionCount(), 3);

    good->send(LOGIN_RECORD, Byte(4));
    EXPECT_EQ(good->takeOne().payload, Byte(1));
    const WireRecord sent = upload(*good, HandheldTable(7, 1, 1, { { 1, 0, {} } }));
    EXPECT_EQ(sent.type, TABLE_UPDATE_RECORD);
    EXPECT_EQ(w.module.GetTableCount(), 1);
}

// The exit password comes from the database: APPINFO FNB_LOGOUT_PSW, stored with
// its default when missing.
class WaiterExitPasswordTest : public DataModTest
{
};

TEST_F(WaiterExitPasswordTest, TheExitPasswordGoesToEveryHandheld)
{
    // Created in the test body, after the fixture's database set-up, and so activated here and not
    // in SetUp.
    WaiterLink w;
    ASSERT_TRUE(w.activate());
    const auto a = w.handheld(1);
    const auto b = w.handheld(2);
    // The length is given because the text starts with a zero byte, which would otherwise end it.
    a->send(EXIT_PASSWORD_REQUEST, QByteArray("\x00\x01", 2));
    a->send(EXIT_PASSWORD_REQUEST, QByteArray("\x00\x00", 2));
    EXPECT_EQ(a->takeOne().payload, Byte(0)) << "only a request with byte 1 = 1 is answered";
    EXPECT_TRUE(a->waiting().isEmpty());
    w.flush();
    for (FakeHandheld *h : { a.get(), b.get() }) {
        const WireRecord password = h->takeOne();
        EXPECT_EQ(password.type, EXIT_PASSWORD);
        // The record carries the number as decimal text, while the database row holds it as an
        // integer.
        EXPECT_EQ(password.payload, QByteArray("8352"));
    }
    EXPECT_EQ(
        committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'FNB_LOGOUT_PSW'")).toInt(),
        8352);
}

} // namespace
