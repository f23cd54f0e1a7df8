/*
 * Drives the store terminal protocol without a network: a packet written by WirePacket goes into
 * the recording link, whose OnRecord hands it to the store module, and the answers are picked out
 * of the link's sent list. The tests take the part of the application by setting the module's
 * callbacks, which supply prices, file chunks and login decisions or receive finished orders.
 * Uploads and file transfers span several records, so the module keeps state between calls and the
 * order of the sends matters.
 */
#include "links_fixture.h"

#include <devices/links/STORERemoteModuleDM.h>

#include <devices/drivers/peripherals/StoreOrder.h>

#include <gtest/gtest.h>

namespace {

class StoreRecordSetTest : public ::testing::Test
{
protected:
    StoreRecordSetTest()
    {
        store.ConnectionModule = &link;
        // Has to be connected before the first send, since the link itself does not know the store
        // protocol.
        link.OnRecord = [this](TUserConnection *connection, const TConnectionPacket &packet) {
            store.ProcessRecord(connection, packet);
        };
    }

    // The terminal sends a record; what the back office answered it.
    std::vector<TConnectionPacket> send(qint32 type, const QByteArray &payload, qint32 length = -1)
    {
        // The answers are appended to link.sent before ReceivePacket returns, so whatever lies
        // beyond the old size belongs to this record.
        const size_t before = link.sent.size();
        link.ReceivePacket(&terminal, WirePacket(type, payload, 0, length));
        std::vector<TConnectionPacket> replies;
        for (size_t i = before; i < link.sent.size(); ++i)
            replies.push_back(link.sent[i].packet);
        return replies;
    }

    // Takes int so that values above 127, such as 0xFF, can be listed without a narrowing error.
    static QByteArray bytes(std::initializer_list<int> values)
    {
        QByteArray result;
        for (int value : values)
            result.append(char(value));
        return result;
    }

    RecordingConnectionDM link;
    T_STORERemoteModuleDM store;
    QObject terminal;
};

TEST_F(StoreRecordSetTest, PriceLookUps)
{
    QString asked;
    QString answer;
    store.OnDataRequest = [&](int kind, const QString &key, QString &result) {
        EXPECT_EQ(kind, T_STORERemoteModuleDM::PriceRequest);
        asked = key;
        result = answer;
    };
    // The fourth byte is the length, 6, of the barcode behind it.
    const QByteArray request = bytes({ 0, 0, 0, 6 }) + QByteArray("5201'%");
    struct Case
    {
        QString answer;
        qint32 type;
        QByteArray payload;
    };
    // "1,5" is 150 hundredths, 0x96 in little-endian order. Text that is not a number still gets a
    // price record, holding -1 (four FF bytes), whereas an empty answer gets a plain RESPONSE with
    // 0.
    for (const Case &c : { Case { QStringLiteral("1,5"), ASKPRICE_RECORD, bytes({ 0x96, 0, 0, 0 }) },
             Case { QStringLiteral("abc"), ASKPRICE_RECORD, bytes({ 0xFF, 0xFF, 0xFF, 0xFF }) },
             Case { QString(), RESPONSE_RECORD, bytes({ 0 }) } }) {
        answer = c.answer;
        const auto replies = send(ASKPRICE_RECORD, request);
        ASSERT_EQ(replies.size(), 1u) << qPrintable(c.answer);
        EXPECT_EQ(replies[0].RecordType, c.type) << qPrintable(c.answer);
        EXPECT_EQ(replies[0].Payload.toHex(), c.payload.toHex()) << qPrintable(c.answer);
    }
    // The barcode is handed over as it came, quote and "%" included.
    EXPECT_EQ(asked, QStringLiteral("5201'%"));

    // Without a callback the look-up must be refused like an unknown barcode, not left unanswered,
    // or the terminal would wait.
    store.OnDataRequest = nullptr;
    const auto refused = send(ASKPRICE_RECORD, request);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Payload, bytes({ 0 }));
}

// 0,125 is 12.5 hundredths and goes down to 12, while 0,375 is 37.5 and goes up to 38. Both values
// are exact in binary, so the tie is real. -1 reports empty text and a price too large for the
// result.
TEST(TerminalPrice, HundredthsRoundHalfToEven)
{
    EXPECT_EQ(TerminalPriceHundredths(QStringLiteral("1,5")), 150);
    EXPECT_EQ(TerminalPriceHundredths(QStringLiteral("0,125")), 12);
    EXPECT_EQ(TerminalPriceHundredths(QStringLiteral("0,375")), 38);
    EXPECT_EQ(TerminalPriceHundredths(QStringLiteral("")), -1);
    EXPECT_EQ(TerminalPriceHundredths(QStringLiteral("1e300")), -1);
}

TEST_F(StoreRecordSetTest, PingsLoginsAndLogouts)
{
    const auto ping = send(PING_RECORD, bytes({ 1 }));
    ASSERT_EQ(ping.size(), 1u);
    EXPECT_EQ(ping[0].RecordType, PING_RECORD);
    EXPECT_EQ(ping[0].Payload, bytes({ 1 }));

    QStringList events;
    store.OnCheckLogin = [&](const QString &login, bool &accepted) {
        events << QStringLiteral("check ") + login;
        accepted = login == QStringLiteral("ok");
    };
    store.OnUserLogin = [&](TUserConnection *connection, bool loggedIn) {
        events << QStringLiteral("login %1 %2").arg(loggedIn).arg(connection->UserId);
    };
    // The payload is the user id 7, the length 2 and then the login text.
    auto accepted = send(LOGIN_RECORD, bytes({ 7, 2 }) + QByteArray("ok"));
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].Payload, bytes({ 1 }));
    EXPECT_EQ(link.GetConnectionCount(), 1);
    EXPECT_EQ(link.GetConnection(1)->UserId, 7);

    auto logout = send(LOGOUT_RECORD, QByteArray());
    // The answer to a logout is still sent although the connection is gone afterwards; the next
    // record from the same terminal opens a new one.
    ASSERT_EQ(logout.size(), 1u);
    EXPECT_EQ(logout[0].Payload, bytes({ 1 }));
    EXPECT_EQ(link.GetConnectionCount(), 0);

    // Refused: told to the owner and to the terminal, then the connection goes.
    auto refused = send(LOGIN_RECORD, bytes({ 8, 2 }) + QByteArray("no"));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].RecordType, RESPONSE_RECORD);
    EXPECT_EQ(refused[0].Payload, bytes({ 0 }));
    EXPECT_EQ(link.GetConnectionCount(), 0);
    // The logout reports the user id 7 once more. The refused login reports 0 and not 8, so the id
    // is not taken over before the check has passed.
    EXPECT_EQ(events,
        (QStringList { QStringLiteral("check ok"), QStringLiteral("login 1 7"), QStringLiteral("login 0 7"),
            QStringLiteral("check no"), QStringLiteral("login 0 0") }));

    // A throwing check is swallowed; the login stands.
    store.OnCheckLogin = [](const QString &, bool &) { throw std::runtime_error("broken"); };
    auto swallowed = send(LOGIN_RECORD, bytes({ 9, 0 }));
    ASSERT_EQ(swallowed.size(), 1u);
    EXPECT_EQ(swallowed[0].Payload, bytes({ 1 }));
}

TEST_F(StoreRecordSetTest, AnUploadInChunksBecomesOneOrder)
{
    // A stream of about 250,000 bytes: a header, one section of many lines.
    QByteArray stream;
    // The header is one byte, four integers and the line count, then the section name with its
    // length in front: 1 + 16 + 4 + 2 = 23 bytes.
    stream.append(char(0));
    for (int value : { 1, 4, 5, 2026 })
        AppendLe32(stream, value);
    const int lines = 5200;
    AppendLe32(stream, lines);
    stream.append(char(1)).append('S');
    // A line takes 3 bytes for "C1" with its length, 14 for the 13-digit barcode, 11 for the
    // description, 20 for five integers and 1 for an empty text: 49 bytes, so 5200 lines and the
    // header make 254823.
    for (int i = 0; i < lines; ++i) {
        const QByteArray barcode = QByteArray::number(5200000000000LL + i);
        stream.append(char(2)).append("C1");
        stream.append(char(barcode.size())).append(barcode);
        stream.append(char(10)).append("Descriptn!");
        for (int value : { 100, 1000 + i, 0, 0, 0 })
            AppendLe32(stream, value);
        stream.append(char(0));
    }
    ASSERT_GT(stream.size(), 230000);

    std::vector<int> counts;
    std::vector<QString> lastBarcodes;
    store.OnOrderReceived = [&](TSTOREOrder &order) {
        counts.push_back(order.GetLineCount());
        lastBarcodes.push_back(order.GetLine(order.GetLineCount() - 1).Barcode);
    };
    // Cuts the stream into five chunks, the last of 14823 bytes. 60000 is no multiple of 49, so
    // lines are split across chunks and can be parsed only from the joined buffer.
    const qsizetype chunk = 60000;
    EXPECT_EQ(send(RAW_DATA_RECORD, stream.left(chunk)).size(), 1u);
    for (qsizetype at = chunk; at < stream.size(); at += chunk)
        EXPECT_EQ(send(RAW_DATA_CONTINUE, stream.mid(at, chunk)).size(), 1u);
    EXPECT_GT(store.BufferCapacity(), 200000);
    const auto end = send(RAW_DATA_END, QByteArray());
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].Payload, bytes({ 1 }));
    // One call with the full line count: the order is handed over at RAW_DATA_END and not chunk by
    // chunk.
    ASSERT_EQ(counts, std::vector<int> { lines });
    EXPECT_EQ(lastBarcodes[0], QStringLiteral("5200000005199"));

    // A cut upload is acknowledged and dropped; the buffer starts empty again.
    send(RAW_DATA_RECORD, stream.left(1000));
    send(RAW_DATA_END, QByteArray());
    // 1000 bytes hold the header and 19 whole lines of the 5200 announced; such a partial order
    // must not reach the callback.
    EXPECT_EQ(counts.size(), 1u);
    EXPECT_EQ(store.BufferCapacity(), 0);
}

TEST_F(StoreRecordSetTest, FilesAreServedInChunks)
{
    QStringList chunks;
    int asked = -2;
    // Serves two kinds of question: a file number, where a non-empty result means the file exists,
    // and NextChunkRequest, where an empty result means there is nothing more.
    store.OnDataRequest = [&](int kind, const QString &, QString &result) {
        if (kind != T_STORERemoteModuleDM::NextChunkRequest) {
            asked = kind;
            result = kind == 3 ? QStringLiteral("items") : QString();
            return;
        }
        result = chunks.isEmpty() ? QString() : chunks.takeFirst();
    };
    // Outside a transfer a RESPONSE gets no answer.
    EXPECT_TRUE(send(RESPONSE_RECORD, bytes({ 1 })).empty());

    chunks = { QStringLiteral("AB"), QStringLiteral("Γ") };
    auto first = send(REQUEST_FILE, bytes({ 0, 0, 0, 3 }));
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].RecordType, REQUEST_FILE);
    // The first payload byte tells the place in the transfer: 1 for the first chunk, 2 for a
    // following one, 3 for the end, which carries no text. The terminal's RESPONSE asks for the
    // next piece.
    EXPECT_EQ(first[0].Payload, bytes({ 1, 0 }) + QByteArray("AB"));
    auto second = send(RESPONSE_RECORD, bytes({ 1 }));
    ASSERT_EQ(second.size(), 1u);
    // The Greek capital gamma travels as the single byte 0xC3 of code page 1253, not as UTF-8.
    EXPECT_EQ(second[0].Payload, bytes({ 2, 0, 0xC3 }));
    auto last = send(RESPONSE_RECORD, bytes({ 1 }));
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].Payload, bytes({ 3, 0 }));
    EXPECT_FALSE(store.FileTransfer());

    // A file whose first chunk is empty: acknowledged, the next RESPONSE ends it.
    auto empty = send(REQUEST_FILE, bytes({ 0, 0, 0, 3 }));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].RecordType, RESPONSE_RECORD);
    // The transfer stays open after the acknowledgement, otherwise the next RESPONSE would get no
    // answer and the terminal no end mark.
    EXPECT_TRUE(store.FileTransfer());
    auto ended = send(RESPONSE_RECORD, bytes({ 1 }));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].Payload, bytes({ 3, 0 }));

    // An unknown file is refused.
    auto unknown = send(REQUEST_FILE, bytes({ 0, 0, 0, 9 }));
    // File 9 gets an empty result from the callback, so the refusal is a 0 and no transfer is
    // opened.
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].Payload, bytes({ 0 }));
    EXPECT_FALSE(store.FileTransfer());
}

// Needs no connection module. Names are padded to 22 characters, and the text for an unknown type
// has the same width.
TEST(StoreRecordNames, KnownAndUnknown)
{
    T_STORERemoteModuleDM store;
    EXPECT_EQ(store.GetRecordName(ASKPRICE_RECORD), QStringLiteral("ASKPRICE_RECORD       "));
    EXPECT_EQ(store.GetRecordName(REQUEST_FILE), QStringLiteral("REQUEST_FILE          "));
    EXPECT_EQ(store.GetRecordName(99), QStringLiteral("UNKNOWN COMMAND:    99"));
}

} // namespace
