/*
 * Checks the pure helpers behind the Casio transfer byte for byte: scanning codes, item file
 * headers and records, Greek descriptions, the parsing of sales files and the turning of Windows
 * paths into local ones. Apart from the path test, which sets the program folder and creates a
 * file, the tests need no set-up and no driver. The expected texts are the file format itself, so
 * a changed byte here means a changed file for the register.
 */
#include "devices/drivers/fiscal/batch/CasioFiles.h"
#include "devices/drivers/fiscal/batch/CasioTransferProgram.h"

#include <core/appfolder.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One code with its two types and the field expected for it, quotes included: 14 characters,
// filled up with E on the right.
struct ScanningCodeCase
{
    const char *code;
    qint32 itemType;
    qint32 barcodeType;
    const char *written;
};

class ScanningCodes : public ::testing::TestWithParam<ScanningCodeCase>
{
};

TEST_P(ScanningCodes, IsWrittenWithItsPrefixCheckDigitAndPadding)
{
    const ScanningCodeCase &c = GetParam();
    const QString code = CasioScanningCode(QString::fromLatin1(c.code), c.itemType, c.barcodeType);
    const QByteArray record = CasioScanningRecord(1, code, QByteArray(), '1', 1, 0);
    // The record starts with a five-digit number and a comma, so the field begins at offset 6. Its
    // 16 bytes are 14 characters and two quotes.
    EXPECT_EQ(record.mid(6, 16), QByteArray(c.written)) << record.constData();
}

// The check digit is that of EAN-13. For 291234500000 the digits in odd places add up to 11 and
// those in even places to 15; 11 + 3 × 15 = 56, so 4 is missing to 60. The 13-digit code starting
// with 29 keeps its first seven digits and gets zeros and a new check digit, while 5201234567893
// is left as it is.
INSTANTIATE_TEST_SUITE_P(Codes, ScanningCodes,
    ::testing::Values(ScanningCodeCase { "12345", 2, 1, "\"2912345000004E\"" },
        ScanningCodeCase { "12345", 2, 2, "\"2112345000008E\"" },
        ScanningCodeCase { "12345", 2, 0, "\"1234500000003E\"" },
        ScanningCodeCase { "12345", 0, 1, "\"12345EEEEEEEEE\"" },
        ScanningCodeCase { "12345678", 0, 0, "\"12345678EEEEEE\"" },
        ScanningCodeCase { "2987654321098", 0, 0, "\"2987654000007E\"" },
        ScanningCodeCase { "5201234567893", 2, 1, "\"5201234567893E\"" }));

TEST(CasioFiles, ItemFileHeadersAndRecordsAreByteExact)
{
    // Month, day, hour and minute all differ, so swapped parts would show; the one-digit hour
    // proves the padding in "0905".
    const QDateTime written(QDate(2026, 12, 14), QTime(9, 5));
    EXPECT_EQ(CasioItemFileHeader(4, written),
        QByteArray(
            "\"C\",\"n:P0004:\"\r\n"
            "\"H\",\"26\",\"01\",\"0000\",\"261214\",\"0905\",\"0001\",\"01\",\"00\",\"00000\",\"00000\","
            "\"00000\",\"00000\"\r\n"
            "\"F\",\"FILE004\",\"P\",\"P\"\r\n"));
    // The number is padded to four digits in the first line and to three in the file name, checked
    // here with two digits.
    EXPECT_TRUE(CasioItemFileHeader(16, written).startsWith("\"C\",\"n:P0016:\"\r\n"));
    EXPECT_TRUE(CasioItemFileHeader(16, written).endsWith("\"F\",\"FILE016\",\"P\",\"P\"\r\n"));

    TCasioPluItem item;
    item.Plu = 12;
    // Double quotes would end the field early, so they become single ones; the text is then cut to
    // 16 characters, which drops " EXTRA".
    item.Description = "MILK \"FRESH\" 1LT EXTRA";
    item.Vat = '2';
    item.Department = 3;
    item.PriceCents = 1250;
    EXPECT_EQ(CasioPluRecord(item, true),
        QByteArray(
            "00012,\"MILK 'FRESH' 1LT\",\"00020002000000\",\"000300\",\"000000\",\"001250\",\"000012\","
            "\"000000\",\"000000\",\"005000\",\"00\",\"000100\"\r\n"));
    // An empty code still fills its field with 14 E's, and an empty description with 16 blanks.
    EXPECT_EQ(CasioScanningRecord(7, QString(), QByteArray(), '0', 0, 0),
        QByteArray("00007,\"EEEEEEEEEEEEEE\",\"00\",\"                \",\"000002\",\"000000\",\"000000\","
                   "\"000000\",\"0000\",\"0000\",\"00\"\r\n"));
}

TEST(CasioFiles, Fe300tDescriptionsAreRemappedAndRecordsByteExact)
{
    // Letters that look like Latin ones become Latin capitals without accent, and the rest get a
    // byte of their own: only the first letter does here.
    EXPECT_EQ(Casio300TDescription(QStringLiteral("Πίτα")), QByteArray::fromHex("cd495441"));
    // Both small forms in this list share the byte of their capital, so 11 letters give nine
    // different bytes.
    EXPECT_EQ(
        Casio300TDescription(QStringLiteral("ΓΔΘΛΞΣςΦΨΩώ")), QByteArray::fromHex("c8c9cacbccceced0d1d2d2"));
    EXPECT_EQ(Casio300TDescription(QStringLiteral("Ϋ\"x1")), QByteArray::fromHex("592d7831"));

    TCasio300TItem item;
    // Fourteen digits go in and the first 13 are written, so the final 4 is dropped.
    item.Barcode = QStringLiteral("00000000001234");
    item.Description = Casio300TDescription(QStringLiteral("Πίτα"));
    item.Vat = '2';
    item.PriceCents = 150;
    item.Department = 1;
    EXPECT_EQ(Casio300TRecord(item),
        QByteArray("0000000000123,00000150,\"\xCD\x49\x54\x41          \",\"01\",01,\"02\"\r\n"));
}

TEST(CasioFiles, SalesLinesSplitOutsideQuotesWithEitherDecimalPoint)
{
    // An empty line in the middle is kept, but the line break at the end does not add another one.
    EXPECT_EQ(SalesFileLines("a\r\nb\r\n\r\nc\r\n"), (QList<QByteArray> { "a", "b", "", "c" }));
    // The comma inside the quotes must not split, so there are four fields and not five; blanks
    // and quotes around a field are removed.
    const QList<QString> fields = SalesFileFields("0012, \"2,5\" ,3.75,\"AB\"");
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields.at(0), QStringLiteral("0012"));
    EXPECT_EQ(SalesFileNumber(fields.at(1)), 2.5);
    EXPECT_EQ(SalesFileNumber(fields.at(2)), 3.75);
    // Text and an empty field give no value instead of 0, so a caller can tell a missing number
    // from a real zero.
    EXPECT_FALSE(SalesFileNumber(fields.at(3)).has_value());
    EXPECT_FALSE(SalesFileNumber(QString()).has_value());
    EXPECT_EQ(WithoutLeadingZeros(QStringLiteral("0012")), QStringLiteral("12"));
}

TEST(CasioTransferPaths, StoredWindowsPathsBecomePathsOfThisSystem)
{
    QTemporaryDir temp;
    // The program folder is shared by the whole process, so it is put back at the end; the
    // temporary folder is gone after this test.
    const QString previous = ProgramFolder();
    SetProgramFolder(temp.path());
    EXPECT_EQ(TransferLocalPath(QStringLiteral(".\\")), temp.path() + u'/');
    EXPECT_EQ(
        TransferLocalPath(QStringLiteral("FE3000ALL.INI")), temp.path() + QStringLiteral("/FE3000ALL.INI"));
    // The drive letter is dropped and the rest is taken as an absolute path; a path that is
    // already local stays unchanged.
    EXPECT_EQ(TransferLocalPath(QStringLiteral("C:\\Casio\\FE3000ALL.INI")),
        QStringLiteral("/Casio/FE3000ALL.INI"));
    EXPECT_EQ(TransferLocalPath(QStringLiteral("/opt/casio/")), QStringLiteral("/opt/casio/"));
    EXPECT_EQ(TransferLocalPath(QString()), QString());

    QFile program(temp.path() + QStringLiteral("/bartx.com"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    // The result carries the name as it stands on the disk, not as it was asked for.
    EXPECT_EQ(FindFileIgnoringCase(temp.path(), QStringLiteral("BarTx.Com")), program.fileName());
    EXPECT_TRUE(FindFileIgnoringCase(temp.path(), QStringLiteral("BarRx.exe")).isEmpty());
    SetProgramFolder(previous);
}
