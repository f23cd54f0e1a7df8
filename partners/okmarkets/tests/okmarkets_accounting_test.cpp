/*
 * Checks the accounting files from the formatting of single values up to the bytes on disk. The
 * fixture commits one supplier invoice and two retail receipts of one day; the tests then open a
 * transaction of their own, ask for the account, payment or document lines of that day and compare
 * them with literal text. Expected counts and amounts follow from the fixture's rows, so a changed
 * receipt, rate or department changes several tests. The last test needs no receipts: it writes
 * small files and looks at what is left in the folder.
 */
#include <partners/okmarkets/OkAccountingFiles.h>
#include <partners/okmarkets/OkSalesFile.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <partners/okmarkets/tests/okdatabasetest.h>

#include <QDir>
#include <QFile>

#include <core/text/exportfiles.h>
#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

using namespace OkAccountingFiles;

namespace {

TEST(OkAccountingFormatTest, DatesHeaderIdsAndAmountsAsTheChainReadsThem)
{
    // The day comes before the month: 15 March 2024 is 2024, 15, 03.
    EXPECT_EQ(FormatFileDate(QDate(2024, 3, 15)), QStringLiteral("20241503"));
    EXPECT_EQ(OkSalesFile::DayNumber(QDate(2024, 3, 15)), 45366);
    // Position, day, month and year are joined without padding: 12, 5, 3, 2024.
    EXPECT_EQ(RetailHeaderId(12, QDate(2024, 3, 5)), QStringLiteral("12532024"));
    EXPECT_EQ(PaymentsFileName(QDate(2024, 3, 5), QDate(2024, 3, 15)),
              QStringLiteral("Payment-from-20240503-to-20241503.csv"));
    struct Case
    {
        // Amounts are rounded to two decimals, a half away from zero (-1,125 gives -1.13), and
        // trailing zeros go (2,000 gives 2). Text that is no number passes through with its comma
        // turned into a point.
        const char *text, *amount;
    } cases[] = {{"12,3456", "12.35"}, {"2,000", "2"}, {"0", "0"}, {"-1,125", "-1.13"}, {"x,y", "x.y"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatAmount(QString::fromLatin1(c.text)), QString::fromLatin1(c.amount)) << c.text;
}

// A supplier invoice of series ΤΙΜ (chain code 1001) without payments and two retail
// series (ΑΛ, ΑΠ) on 5 March 2024.
class OkAccountingFilesTest : public OkDatabaseTest
{
protected:
    void SetUp() override
    {
        OkDatabaseTest::SetUp();
        // The name has 39 characters, so that the cut to 35 shows in the account line.
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM, ACC_VATFLAG) VALUES "
                            "(10, 1, 'S1', 'Προμηθευτής με πολύ μακρύ όνομα εταιρ.Α', '099999999', 0)"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (11, 2, 'C1', 'Λιανική')"));
        exec(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC) VALUES (1, '1', 'Μετρητά')"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_OK_CODE) VALUES (30, 'ΤΙΜ', "
                            "'Αγορά', 22, '1001')"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_OK_CODE) VALUES (20, 'ΑΛ', "
                            "'Λιανική', 0, '1')"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_OK_CODE) VALUES (21, 'ΑΠ', "
                            "'Απόδειξη', 0, '1')"));
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (1, 'A1', 'Α', 'Α', 1)"));
        // Both barcodes belong to item A1 but to departments 6 and 1, so the retail sales can be
        // told apart by department while they share an item code.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, DP_NO, IP_DATEVALID1) VALUES (1, 1, '111', 6, "
                            "CURRENT_DATE)"));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, DP_NO, IP_DATEVALID1) VALUES (2, 1, '112', 1, "
                            "CURRENT_DATE)"));
        // Seen by rate and department, the retail rows of receipts 2 and 3 make three groups: 24%
        // in 6, 17% in 1 and 24% in 1. Seen by item code and rate they make two. The counts in the
        // retail test come from these groups.
        receipt(1, 30, 10, QStringLiteral("A77"), {{1, 24, 10, 12.4}});
        receipt(2, 20, 11, QStringLiteral("5"), {{1, 24, 1, 1.24}, {2, 17, 1, 1.17}});
        receipt(3, 21, 11, QStringLiteral("6"), {{2, 24, 2, 2.48}});
    }


    // Each line is a price row, a VAT rate, a quantity and a value with VAT. The net value is
    // worked out from the last two of rate and value: 12.4 at 24% is stored as 12.4 / 1.24 =
    // 10.000. The value fills IS_PRICE as well as IS_VALUE.
    static void receipt(int id, int series, int account, const QString &no,
                        const QList<std::tuple<int, int, double, double>> &lines)
    {
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VATFLAG, PA_ID) VALUES (%1, 1, '2024-03-05', '10:00:00', 0, %2, '%3', %4, 0, 1, 1)")
                 .arg(id)
                 .arg(series)
                 .arg(no)
                 .arg(account));
        for (const auto &[price, rate, quant, value] : lines)
            exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, "
                                "IS_NETVALUE, IS_VALUE, VAT_DATA, IS_DATE, IS_TIME, ACC_ID) VALUES (GEN_ID(ITEMSALE_SEQ, "
                                "1), %1, 1, 0, %2, %3, %4, %5, %4, %6, '2024-03-05', '10:00:00', %7)")
                     .arg(id)
                     .arg(price)
                     .arg(quant)
                     .arg(value)
                     .arg(value / (1 + rate / 100.0), 0, 'f', 3)
                     .arg(rate)
                     .arg(account));
    }

    TSettings settings{QStringLiteral("1234"), QStringLiteral("3"), 12, QDate(2024, 3, 16)};
    const QDate day{2024, 3, 5};
};

TEST_F(OkAccountingFilesTest, AccountsAreCutToTheirWidths)
{
    fb::Transaction transaction(&DataMod->IBase);
    const QStringList lines = AccountLines(transaction, day, day, settings);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    // When no line matches, value(0) is an empty text and the size check below stops the test
    // before a field is read.
    const QStringList supplier = lines.filter(QStringLiteral("0999999")).value(0).split(u';');
    ASSERT_EQ(supplier.size(), 17);
    // The setting 1234 is cut to three characters here, while the payment and document headers
    // carry it whole.
    EXPECT_EQ(supplier.at(1), QStringLiteral("123"));
    EXPECT_EQ(supplier.at(2), QStringLiteral("02"));
    EXPECT_EQ(supplier.at(5), QStringLiteral("Προμηθευτής με πολύ μακρύ όνομα ετα"));
    EXPECT_EQ(supplier.at(15), QStringLiteral("3"));
}

TEST_F(OkAccountingFilesTest, ADocumentWithoutPaymentsGetsOneDetailOfType4)
{
    fb::Transaction transaction(&DataMod->IBase);
    const QStringList lines = PaymentLines(transaction, day, day, settings);
    // The retail receipts may add lines of their own; the invoice's pair has to come first. Header
    // and detail are tied by the shared id 121.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("PAYHDR;3;1234;121;S1;099999999;02;1001;ΤΙΜ;A77;20240503;"));
    EXPECT_EQ(lines.at(1), QStringLiteral("PAYDTL;121;1;4;;;;;"));
}

TEST_F(OkAccountingFilesTest, RetailDaysRepeatTheirLinesUnderEachSeriesAndZCodesFollowRateAndDepartment)
{
    fb::Transaction transaction(&DataMod->IBase);
    const QStringList lines = DocumentLines(transaction, day, day, settings);
    const QStringList headers = lines.filter(QStringLiteral("DOCHDR"));
    // One header for the invoice, then two kinds of retail document under each of two series: 1 +
    // 2 × 2. The second kind has the id of the first with a 4 before it, and 45356 is the day
    // number of 5 March 2024.
    ASSERT_EQ(headers.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(headers.at(0), QStringLiteral("DOCHDR;3;1234;111;;S1;099999999;02;1001;ΤΙΜ;A77;20240503;"));
    EXPECT_EQ(headers.at(1), QStringLiteral("DOCHDR;3;1234;12532024;;C1;0000;;270;ΑΛ;45356;20240503;"));
    EXPECT_EQ(headers.at(3), QStringLiteral("DOCHDR;3;1234;412532024;;C1;C1;09;2702;ΑΛ;45356;20240503;"));
    // The invoice line: net 10, VAT 2.4, value written as the net.
    const QString invoice = lines.at(1);
    EXPECT_TRUE(invoice.startsWith(QStringLiteral("DOCDTL;111;1;A1;0;10;12.4;10;24;2.4;;;;;0;0;0;0;0;0;0;0;0;0;0;10")))
        << invoice.toStdString();
    // Retail item lines per code and rate: under ΑΛ and again under ΑΠ.
    EXPECT_EQ(lines.filter(QStringLiteral("DOCDTL;12532024;")).size(), 4);
    const QStringList z = lines.filter(QStringLiteral("DOCDTL;412532024;"));
    // Three groups of rate and department, written under two series. The loop below reads the
    // first three, which are one series' share, and their order counts.
    ASSERT_EQ(z.size(), 6) << z.join(u'\n').toStdString();
    QStringList codes;
    for (int i = 0; i < 3; ++i)
        codes << z.at(i).split(u';').at(3);
    EXPECT_EQ(codes, (QStringList{QString(), QStringLiteral("Z19"), QStringLiteral("ZPT")}));
}

TEST_F(OkAccountingFilesTest, AFileIsWrittenWholeOrNotAtAll)
{
    const QString folder = db.folder();
    // An empty list is a success that creates no file.
    EXPECT_TRUE(WriteFile(folder, QStringLiteral("a.csv"), {}));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("a.csv"))));
    EXPECT_TRUE(WriteFile(folder, QStringLiteral("a.csv"), {QStringLiteral("Α;1"), QStringLiteral("Β;2")}));
    QFile file(QDir(folder).filePath(QStringLiteral("a.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Α and Β are one byte each in Windows Greek, and the last line ends in CR LF too.
    EXPECT_EQ(file.readAll(), QByteArray("\xc1;1\r\n\xc2;2\r\n"));
    // The same QFile object is opened again below, and open fails on a file that is still open.
    file.close();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("a.csv*")}, QDir::Files).size(), 1);
    // A disk that fills on the way fails the file and keeps the earlier one.
    const TScopedHook faults(ExportFileFaults(), TExportFileFaults{0, 3, 0, QString()});
    EXPECT_FALSE(WriteFile(folder, QStringLiteral("a.csv"), {QStringLiteral("Γ;3")}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xc1;1\r\n\xc2;2\r\n"));
    // Hidden files are listed too and the name is matched anywhere, so a leftover working file
    // with a prefix or suffix would be counted.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("a.csv")).size(), 1);
}

} // namespace
