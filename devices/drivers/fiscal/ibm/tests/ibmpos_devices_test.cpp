/*
 * Exercises the POS device objects on the fake library: the card record decoder, the Greek
 * conversion of the displays, and the system that turns library notifications into device objects.
 * The decoder and conversion tests need no running system. The others start TPosSystem through
 * PosSystemFixture, let the fake post messages to the system's window and call Pump, since posted
 * messages wait for the event loop. Results are read from the callbacks and from the Writes and
 * Ioctls that the fake records.
 */
#include "ibmpos_fakelibrary.h"

#include "devices/drivers/fiscal/ibm/PosFiscalPrinter.h"

#include <gtest/gtest.h>

namespace {

// An 8-byte card record header and its data.
QByteArray cardRecord(qint32 kind, quint16 status, const QByteArray &data, int claimedLength = -1)
{
    // The header is little-endian: kind in 4 bytes, status in 2, length in 2. Kind 1 with data 21
    // 3F gives 01 00 00 00, 00 00, 02 00, 21 3F. A claimedLength of 0 or more replaces the true
    // size, so a header can promise more data than follows.
    const quint16 length = quint16(claimedLength < 0 ? data.size() : claimedLength);
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((kind >> (8 * i)) & 0xFF);
    bytes += char(status & 0xFF);
    bytes += char(status >> 8);
    bytes += char(length & 0xFF);
    bytes += char(length >> 8);
    return bytes + data;
}

TEST(IbmPosCardRecords, DecodesTheRecordsThatLieWithinTheBytesRead)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        QString text;
    };
    // Byte arrays that hold zeros are built with an explicit length, because a plain literal would
    // end at the first zero. Texts of successive records are joined by a line break, and a later
    // record with a non-zero status also discards the text already decoded.
    const Case cases[] = {
        {"six-bit characters", cardRecord(1, 0, QByteArray("\x21\x3F", 2)), QStringLiteral("A-")},
        {"digits", cardRecord(2, 0, QByteArray("\x01\x02\x09", 3)), QStringLiteral("129")},
        {"two tracks", cardRecord(1, 0, QByteArray("\x21", 1)) + cardRecord(4, 0, QByteArray("\x05", 1)),
         QStringLiteral("A\r\n5")},
        {"other kinds add only the line break", cardRecord(3, 0, "xy") + cardRecord(2, 0, QByteArray("\x07", 1)),
         QStringLiteral("\r\n7")},
        {"a non-zero status empties the text", cardRecord(2, 0, QByteArray("\x01", 1)) + cardRecord(1, 3, "\x21"),
         QString()},
        {"a record longer than the data read is dropped",
         cardRecord(2, 0, QByteArray("\x01", 1)) + cardRecord(2, 0, QByteArray("\x02\x03", 2), 200),
         QStringLiteral("1")},
        {"a header cut short is dropped", cardRecord(2, 0, QByteArray("\x04", 1)) + QByteArray("\x01\x00\x00", 3),
         QStringLiteral("4")},
        {"nothing read", QByteArray(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TPosMSR::DecodeCardRecords(c.data), c.text) << c.name;
}

TEST(IbmPosText, DisplaysConvertGreekByTheirDeviceNumber)
{
    const TPosDisplay display36(0, 0, 36, 0, 0);
    const TPosDisplay display32(0, 0, 32, 0, 0);
    EXPECT_EQ(display36.ConvertText(QStringLiteral("ΑΒΓ")), QByteArray("\xA4\xA5\xA6"));
    // Display 32 gets plain Latin A and B for the Greek capitals of the same shape and a code of
    // its own only for Γ; display 36 gets a Greek code for all three.
    EXPECT_EQ(display32.ConvertText(QStringLiteral("ΑΒΓ")), QByteArray("AB\xC0"));
    // Lower-case α is compared with its own conversion, so this line checks that a mixed text is
    // converted character by character without fixing the byte for α.
    EXPECT_EQ(display32.ConvertText(QStringLiteral("Ωα1")), QByteArray("\xC9") + display32.ConvertText(u"α"_qs) + "1");
    // The base conversion: code page 869 for Greek letters, others unchanged.
    EXPECT_EQ(PosConvertGreek869(QStringLiteral("ΆΗΘ a1")), QByteArray("\x86\xAA\xAC a1"));
}

// Each test gets a fresh system and fake. The protected base lets the test bodies, which derive
// from this class, use Start, Pump, fake and system directly.
class IbmPosSystemTest : public ::testing::Test, protected PosSystemFixture
{
};

TEST_F(IbmPosSystemTest, StartWithoutTheLibraryAnswersMissing)
{
    const TScopedHook<TPosLibraryLoader> none{PosLibraryLoader(),
                                              []() -> std::unique_ptr<PosLibrary> { return nullptr; }};
    EXPECT_EQ(system->Start(), PosLibraryMissing);
}

TEST_F(IbmPosSystemTest, ASecondStartWhileInitialisedFails)
{
    ASSERT_EQ(Start(), 0);
    TPosSystem other;
    // The fixture's loader gives its fake away once, so the refusal has to come from the library
    // already being in use, not from a failed load.
    EXPECT_EQ(other.Start(), PosAlreadyInitialised);
}

TEST_F(IbmPosSystemTest, ReportedDevicesGetTheirObjectsOpenedAndEnabled)
{
    ASSERT_EQ(Start(), 0);
    // The fake took this window from the start-up attribute with key 3; every notification it
    // posts goes there.
    EXPECT_EQ(fake->Window, system->WindowHandle());
    QList<QList<qint32>> reported;
    system->OnDeviceAdded = [&](qint32 position, qint32 port, qint32 number, qint32 type, qint32 subtype) {
        reported.append({position, port, number, type, subtype});
    };
    fake->AddDevice(2, 32, 5);
    fake->AddDevice(7, 90);
    fake->AddDevice(9, 16);
    Pump();
    ASSERT_EQ(reported.size(), 3);
    // AddDevice(2, 32, 5) leaves port and position at their defaults 1 and 2. The callback gets
    // the unpacked values in the order position, port, number, type, subtype, hence 2, 1, 32, 2,
    // 5.
    EXPECT_EQ(reported.at(0), (QList<qint32>{2, 1, 32, 2, 5}));
    auto *display = dynamic_cast<TPosDisplay *>(system->GetDevice(32));
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->Opened && display->Enabled && display->Present);
    EXPECT_EQ(fake->OpenNames.value(display->Handle), QStringLiteral("MyDisplay"));
    EXPECT_EQ(system->GetDevice(90), nullptr) << "a bell gets no object";
    EXPECT_NE(dynamic_cast<TPosKeyboard *>(system->GetDevice(16)), nullptr);
    // The notification carries the device number in one byte, so 256 can never be reported.
    EXPECT_EQ(system->GetDevice(256), nullptr);

    // Removed, then reported again: the same object, opened and enabled again.
    PostPosMessage(fake->Window, 0x420C, quint32(2 | 32 << 8), 0);
    Pump();
    EXPECT_FALSE(display->Opened || display->Enabled || display->Present);
    fake->AddDevice(2, 32);
    Pump();
    // A removed device keeps its object, so a pointer held by other code stays usable when the
    // device comes back.
    EXPECT_EQ(system->GetDevice(32), display);
    EXPECT_TRUE(display->Opened && display->Enabled && display->Present);
}

TEST_F(IbmPosSystemTest, MessagesReachTheDeviceOfTheirHandleOnly)
{
    ASSERT_EQ(Start(), 0);
    fake->AddDevice(9, 16);
    Pump();
    auto *keyboard = dynamic_cast<TPosKeyboard *>(system->GetDevice(16));
    ASSERT_NE(keyboard, nullptr);
    QList<int> keys;
    QList<int> marked;
    keyboard->OnKey = [&](quint8, quint8 key, qint32) { keys.append(key); };
    keyboard->OnKeyMarked = [&](quint8, quint8 key, qint32) { marked.append(key); };
    // The first parameter is the handle and the second holds the key in its low byte. 0x41 goes to
    // OnKey, 0x400042 carries an extra bit and goes to OnKeyMarked as 0x42, and the third message
    // has a handle no device owns and is dropped.
    PostPosMessage(fake->Window, 0x4202, quint32(keyboard->Handle), 0x41);
    PostPosMessage(fake->Window, 0x4202, quint32(keyboard->Handle), 0x400042);
    PostPosMessage(fake->Window, 0x4202, quint32(keyboard->Handle + 40), 0x43);
    Pump();
    EXPECT_EQ(keys, QList<int>{0x41});
    EXPECT_EQ(marked, QList<int>{0x42});
}

TEST_F(IbmPosSystemTest, DisplaySizeAndTextPlace)
{
    // The fake answers attribute queries from this map, so the values must be there before the
    // display is added and opened.
    fake->Attributes[11] = 1;
    fake->Attributes[8] = 4;
    ASSERT_EQ(Start(), 0);
    fake->AddDevice(2, 33);
    Pump();
    auto *display = dynamic_cast<TPosDisplay *>(system->GetDevice(33));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->Rows, 3);
    EXPECT_EQ(display->Columns, 32);
    EXPECT_EQ(display->CharacterSet, 4);

    const struct
    {
        qint32 row, column;
        bool shown;
    } cases[] = {{0, 1, false}, {4, 1, false}, {1, 0, false}, {1, 33, false}, {2, 3, true}};
    // Rows count from 1 to 3 and columns from 1 to 32; a place outside them writes nothing. The
    // recordings are cleared on each pass, so what remains after the loop belongs to the last case
    // alone.
    for (const auto &c : cases) {
        fake->Writes.clear();
        fake->Ioctls.clear();
        display->ShowText(c.row, c.column, QStringLiteral("Hi"));
        EXPECT_EQ(!fake->Writes.isEmpty(), c.shown) << c.row << "," << c.column;
    }
    ASSERT_EQ(fake->Ioctls.size(), 1);
    // The cursor position counts from 0 across the rows: row 2, column 3 is (2 - 1) * 32 + (3 - 1)
    // = 34.
    EXPECT_EQ(fake->Ioctls.at(0).Pairs.at(0).Value, 32 + 2);
    EXPECT_EQ(fake->Writes, QList<QByteArray>{"Hi"});
}

TEST_F(IbmPosSystemTest, CardReaderRaisesItsTextOrAnEmptyOneAndRearms)
{
    ASSERT_EQ(Start(), 0);
    fake->AddDevice(5, 72);
    fake->AddDevice(4, 74);
    Pump();
    auto *reader = dynamic_cast<TPosMSR *>(system->GetDevice(72));
    auto *scanner = dynamic_cast<TPosScanner *>(system->GetDevice(74));
    ASSERT_TRUE(reader && scanner);
    QStringList texts;
    reader->OnData = [&](const QString &text) { texts << text; };
    scanner->OnData = [&](const QString &text) { texts << u"scan:"_qs + text; };
    const QByteArray card = cardRecord(1, 0, QByteArray("\x21\x3F", 2));
    fake->ReadQueue[reader->Handle] = {card, cardRecord(1, 2, "\x21")};
    // For the scanner the records with status 1 count and the one with status 0 is skipped, unlike
    // the card reader, where 0 means a good record. One read can therefore raise several texts,
    // here 123 and 45.
    fake->ReadQueue[scanner->Handle] = {cardRecord(0, 1, "123") + cardRecord(0, 0, "9") + cardRecord(0, 1, "45")};
    fake->Ioctls.clear();
    PostPosMessage(fake->Window, 0x4203, quint32(reader->Handle), qint32(card.size()));
    PostPosMessage(fake->Window, 0x4203, quint32(reader->Handle), 300);
    PostPosMessage(fake->Window, 0x4203, quint32(scanner->Handle), 300);
    Pump();
    EXPECT_EQ(texts, (QStringList{u"A-"_qs, QString(), u"scan:123\r\n"_qs, u"scan:45\r\n"_qs}));
    // One 306 request follows each of the three reads, the failed card read included; without it
    // the device would not be armed for the next one.
    EXPECT_EQ(fake->IoctlCodes(), (QList<qint32>{306, 306, 306}));
}

} // namespace
