/*
 * Pins the byte layouts that hold a terminal's serial, network and price checker settings. The
 * tests compare encoded defaults byte by byte, decode stored bytes into fields, and expect data
 * that is too short to give no result.
 */
#include <devices/holders/TerminalDeviceData.h>

#include <gtest/gtest.h>

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

TEST(TerminalDeviceData, SerialDefaultsOfTheTwoSerialModels)
{
    EXPECT_EQ(DefaultTerminalSerialData(1110), Bytes({0, 6, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DefaultTerminalSerialData(1011), Bytes({0, 10, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A model other than the two serial ones, here 1401, gets an empty array.
    EXPECT_TRUE(DefaultTerminalSerialData(1401).isEmpty());
    const auto modem = DecodeTerminalSerialData(DefaultTerminalSerialData(1011));
    ASSERT_TRUE(modem);
    EXPECT_EQ(modem->BaudIndex, 10);
    EXPECT_EQ(modem->StopBits, 1);
    EXPECT_FALSE(DecodeTerminalSerialData(Bytes({0, 6, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0})))
        << "twelve bytes are too short";
}

TEST(TerminalDeviceData, StoreTerminalAddressAndPort)
{
    const QByteArray stored = EncodeTerminalNetworkData(DefaultTerminalNetworkData());
    EXPECT_EQ(stored, Bytes({0x01, 0x00, 0x00, 0x7F, 0xE0, 0x13, 0x00, 0x00}));
    const auto decoded = DecodeTerminalNetworkData(Bytes({10, 1, 168, 192, 0x10, 0x27, 0, 0}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Address, QStringLiteral("192.168.1.10"));
    EXPECT_EQ(decoded->Port, 10000);
    // A shorter text leaves the address and port empty.
    EXPECT_FALSE(DecodeTerminalNetworkData(stored.left(7)));
    EXPECT_FALSE(DecodeTerminalNetworkData(QByteArray()));
}

TEST(TerminalDeviceData, PriceCheckerDefault)
{
    const QByteArray stored = DefaultPriceCheckerData();
    // The 4 after the 'F' is the length of the port text, and the five bytes behind it are the
    // port field, padded with a zero.
    EXPECT_EQ(stored, Bytes({0, 0, 1, 0, 0, 2, 1, 'F', 4, '9', '1', '0', '1', 0}));
    const auto settings = DecodePriceCheckerData(stored);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Port, QStringLiteral("9101"));
    EXPECT_EQ(settings->LineSize[1], 1) << "line 2 large";
    EXPECT_EQ(settings->LineAlignment[1], 2) << "line 2 right-aligned";
    EXPECT_EQ(settings->LineAlignment[2], 1) << "line 3 centred";
    EXPECT_FALSE(settings->ShowMessageLine);
    EXPECT_EQ(EncodePriceCheckerData(*settings), stored);
}

TEST(TerminalDeviceData, PriceCheckerPortStaysInsideItsField)
{
    QByteArray stored = DefaultPriceCheckerData();
    // Byte 8 is the port length. Capped at 5, it takes in the padding byte too, hence the zero
    // character after 9101.
    stored[8] = static_cast<char>(200);
    const auto settings = DecodePriceCheckerData(stored);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Port, QStringLiteral("9101") + QChar(0)) << "a length above 5 reads 5";
    TPriceCheckerData wide = *settings;
    wide.Port = QStringLiteral("1234567");
    // Seven characters must be cut to five, so that the record keeps its fixed size.
    const QByteArray written = EncodePriceCheckerData(wide);
    EXPECT_EQ(written.size(), PriceCheckerDataSize);
    EXPECT_EQ(DecodePriceCheckerData(written)->Port, QStringLiteral("12345"));
    EXPECT_FALSE(DecodePriceCheckerData(stored.left(13)));
}

} // namespace
