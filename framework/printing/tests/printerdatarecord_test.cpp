/*
 * Fixes the byte layout of PR_DATA, on which the printers already stored depend. ToBytes and
 * FromBytes are checked both against bytes written out by hand and against each other, so that a
 * shifted field cannot pass by being wrong in both directions. The record is 12 bytes of settings
 * followed by 20 escape entries of 17 bytes, 352 in all. The last test covers the default
 * sequences of each printer model and the names that go with the indexes.
 */
#include <framework/printing/printers/PrinterDataRecord.h>

#include "bytes.h"

#include <gtest/gtest.h>

namespace {

TEST(PrinterDataRecordTest, NewPrinterWritesItsFlagsAndModelInTheFirstTwelveBytes)
{
    const QByteArray data = PrinterDataRecord::NewPrinter().ToBytes();
    ASSERT_EQ(data.size(), PrinterDataSize);
    // Bytes 0-3 hold the code page index, byte 4 the graphic flag, byte 5 the text flag and bytes
    // 8-11 the model, here 2.
    EXPECT_EQ(data.left(12).toHex(' '), QByteArray("00 00 00 00 01 01 00 00 02 00 00 00"));
    EXPECT_EQ(data.mid(12), QByteArray(PrinterDataSize - 12, '\0'));
}

TEST(PrinterDataRecordTest, FieldsAndEscapesLieAtTheirOffsetsLittleEndian)
{
    PrinterDataRecord record;
    record.CodePageIndex = 2;
    record.EmulationModel = 0x01020304;
    record.Escapes[6].SetSequence(bytes({27, 71}));
    // Twenty bytes do not fit the 16 of an entry, so the last four are dropped and the length
    // becomes 16.
    record.Escapes[19].SetSequence(QByteArray(20, 'x'));
    const QByteArray data = record.ToBytes();
    EXPECT_EQ(data.left(4), bytes({2, 0, 0, 0}));
    EXPECT_EQ(data.mid(8, 4), bytes({4, 3, 2, 1}));
    // Escape i starts at 12 + 17 i with its length byte.
    EXPECT_EQ(data.mid(12 + 17 * 6, 4), bytes({2, 27, 71, 0}));
    // The last entry starts at 12 + 17 * 19 = 335 and ends exactly at 352.
    EXPECT_EQ(data.mid(12 + 17 * 19, 17), char(16) + QByteArray(16, 'x'));
    EXPECT_EQ(PrinterDataRecord::FromBytes(data).ToBytes(), data);
}

TEST(PrinterDataRecordTest, ShortDataReadsAsZerosAndLongDataIsCut)
{
    const PrinterDataRecord empty = PrinterDataRecord::FromBytes(QByteArray());
    EXPECT_EQ(empty.ToBytes(), QByteArray(PrinterDataSize, '\0'));

    // Six bytes reach as far as the text flag; the model and the entries after them read as zero.
    const PrinterDataRecord shortRecord = PrinterDataRecord::FromBytes(bytes({1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(shortRecord.CodePageIndex, 1);
    EXPECT_EQ(shortRecord.GraphicsPrinter, 0);
    EXPECT_EQ(shortRecord.TextPrinter, 1);
    EXPECT_EQ(shortRecord.EmulationModel, 0);
    EXPECT_TRUE(shortRecord.Escape(PrinterEscape::Reset).isEmpty());

    QByteArray longData = PrinterDataRecord::NewPrinter().ToBytes();
    // Fills the last entry, so that cutting even one byte too many would show; the 0x55 bytes
    // begin right after it.
    longData[12 + 17 * 19] = char(1);
    longData[12 + 17 * 19 + 1] = char(12);
    longData.append(QByteArray(100, char(0x55)));
    const QByteArray written = PrinterDataRecord::FromBytes(longData).ToBytes();
    EXPECT_EQ(written.size(), PrinterDataSize);
    EXPECT_EQ(written, longData.left(PrinterDataSize));
}

TEST(PrinterDataRecordTest, BytesAfterTheLengthAreKeptButNotPartOfTheSequence)
{
    PrinterDataRecord record;
    record.Escapes[0].SetSequence(bytes({27, 38, 108, 48, 72}));
    // The shorter sequence overwrites two bytes and sets the length to 2; 108, 48 and 72 stay
    // behind it and are still written.
    record.Escapes[0].SetSequence(bytes({27, 64}));
    EXPECT_EQ(record.Escape(PrinterEscape::Reset), bytes({27, 64}));
    EXPECT_EQ(record.ToBytes().mid(12, 6), bytes({2, 27, 64, 108, 48, 72}));

    // A damaged length byte above 16 never reads past the entry.
    QByteArray data(PrinterDataSize, '\0');
    data[12] = char(200);
    EXPECT_EQ(PrinterDataRecord::FromBytes(data).Escape(PrinterEscape::Reset).size(), PrinterEscapeBytes);
}

TEST(PrinterDataRecordTest, ModelDefaultsFollowTheTable)
{
    const auto epson = PrinterModelDefaults(int(PrinterModel::Epson));
    EXPECT_EQ(epson[0], bytes({27, 64}));
    EXPECT_EQ(epson[6], bytes({27, 71}));
    EXPECT_EQ(epson[10], bytes({27, 45, 49}));
    // The closing 0 belongs to the sequence, so its end is known from the length and not from a
    // zero byte.
    EXPECT_EQ(epson[14], bytes({27, 83, 0}));
    const auto ibm = PrinterModelDefaults(int(PrinterModel::IbmProprinter));
    EXPECT_TRUE(ibm[0].isEmpty());
    EXPECT_EQ(ibm[3], bytes({27, 58}));
    EXPECT_TRUE(ibm[8].isEmpty());
    EXPECT_EQ(PrinterModelDefaults(int(PrinterModel::HpDeskjet)), PrinterModelDefaults(int(PrinterModel::HpLaserjet)));
    EXPECT_EQ(PrinterModelDefaults(int(PrinterModel::HpLaserjet))[12], bytes({27, 38, 97, 45, 46, 50, 53, 82}));
    // Models 2 to 5 have sequences; 0, 1 and 9 lie outside and give empty ones. Entries 16 to 19
    // have no default for any model tried.
    for (const int model : {0, 1, 2, 3, 4, 5, 9}) {
        const auto defaults = PrinterModelDefaults(model);
        for (int i = 16; i < PrinterEscapeCount; ++i)
            EXPECT_TRUE(defaults[std::size_t(i)].isEmpty()) << model << ' ' << i;
        if (model < 2 || model > 5) {
            for (const QByteArray &sequence : defaults)
                EXPECT_TRUE(sequence.isEmpty()) << model;
        }
    }
    EXPECT_EQ(PrinterEscapeNames().size(), PrinterEscapeCount);
    EXPECT_EQ(PrinterEscapeNames().at(6), QStringLiteral("Bold On"));
    EXPECT_EQ(PrinterCodePageName(2), QStringLiteral("851"));
    EXPECT_TRUE(PrinterCodePageName(3).isEmpty());
}

} // namespace
