/*
 * Runs OkSalesFile::Write against a test database and checks the tab-separated file it leaves.
 * SetUp inserts the master rows, receipt() adds documents that refer to them by fixed ids, and
 * write() exports a date range, reads the file back and returns its lines. The expected texts are
 * built from those ids and codes, so a change in SetUp shifts what the tests compare. The cases
 * cover numbering, summing, a failed write and the end of the range.
 */
#include <partners/okmarkets/OkSalesFile.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/text/codepages.h>
#include <partners/okmarkets/tests/okdatabasetest.h>

#include <QDir>
#include <QFile>

#include <core/text/exportfiles.h>
#include <testsupport/scopedhook.h>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Two cash desks, retail series of kinds 0 and 46 and an invoice series of kind 43;
// item 1 is the chain's (IT_FLAGS 1), item 2 the store's own.
class OkSalesFileTest : public OkDatabaseTest
{
protected:
    void SetUp() override
    {
        OkDatabaseTest::SetUp();
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) VALUES (10, 2, "
                            "'C001', 'Πελάτης', 1)"));
        exec(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC, PM1_ID, PM2_ID) VALUES (1, '1', 'Μετρητά', 1, 1)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (20, 'ΑΛ', 'Λιανική', 0)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (21, 'ΑΠ', 'Απόδειξη', 46)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (22, 'ΤΔΑ', 'Τιμολόγιο', 43)"));
        // The exported codes carry CA_ID, not the 1 or 2 a receipt has in RC_POS: desk 1 comes out
        // as POS11 and desk 2 as POS12.
        exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS) VALUES (11, 1, 'Ταμείο Α', 1)"));
        exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS) VALUES (12, 2, 'Ταμείο Β', 2)"));
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_SUPCODE, IT_DESC, IT_DESC2, VAT_ID, IT_FLAGS) VALUES "
                            "(1, 'OK1', '100200', 'Γάλα', 'Γάλα', 1, 1)"));
        // No IT_SUPCODE here, and blanks around the code on purpose: the layout test expects this
        // item as "123_ΑΒ7", the store code and the trimmed item code.
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, IT_FLAGS) VALUES "
                            "(2, ' ΑΒ7 ', 'Ψωμί', 'Ψωμί', 1, 0)"));
        // IP_ID equals IT_ID in both price rows, so the first number of a receipt line picks the
        // price row and the item alike.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) VALUES "
                            "(1, 1, '5201234567890', 1.29, CURRENT_DATE)"));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) VALUES "
                            "(2, 2, '2000000000017', 0.9, CURRENT_DATE)"));
    }


    // A receipt with its lines (price row, quantity, value) on a day of March 2024.
    static void receipt(int id, int pos, int day, int series, int kind, const QString &no,
                        const QList<std::tuple<int, double, double>> &lines)
    {
        // The placeholders take kind before series, the reverse of the parameter order. The day is
        // padded to two digits, so 5 gives '2024-03-05'.
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VATFLAG, PA_ID) VALUES (%1, %2, '2024-03-%3', '10:15:30', %4, %5, '%6', 10, 0, "
                            "1, 1)")
                 .arg(id)
                 .arg(pos)
                 .arg(day, 2, 10, QChar(u'0'))
                 .arg(kind)
                 .arg(series)
                 .arg(no));
        // The value passed in is the gross one; the net value is derived from it with three
        // decimals, so 1.29 is stored as 1.040 net. The barcode is looked up from the price row,
        // and IS_ID comes from the sequence, so tests cannot know it beforehand.
        for (const auto &[price, quant, value] : lines)
            exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, "
                                "IS_NETVALUE, IS_VALUE, IS_DATE, IS_TIME, ACC_ID) VALUES (GEN_ID(ITEMSALE_SEQ, 1), %1, %2, "
                                "%3, %4, (SELECT IT_BARCODE FROM ITEMPRICE WHERE IP_ID = %4), %5, %6, %7, '2024-03-%8', "
                                "'10:15:30', 10)")
                     .arg(id)
                     .arg(pos)
                     .arg(kind)
                     .arg(price)
                     .arg(quant)
                     .arg(value / 1.24, 0, 'f', 3)
                     .arg(value)
                     .arg(day, 2, 10, QChar(u'0')));
    }

    // Exports for store 123 into the database's folder and keeps the returned number in count. A
    // file that cannot be opened gives an empty list, which is how a test sees that none was
    // written; a file left by an earlier call would be read as this call's result.
    QStringList write(const QDate &from, const QDate &to, bool endIncluded = true)
    {
        const QString file = QDir(db.folder()).filePath(OkSalesFile::FileName(QStringLiteral("123")));
        fb::Transaction transaction(&DataMod->IBase);
        count = OkSalesFile::Write(transaction, from, to, endIncluded, QStringLiteral("123"), file);
        QFile read(file);
        if (!read.open(QIODevice::ReadOnly))
            return {};
        QString text = ConvertCodePage(read.readAll(), CodePageNone);
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        // Without cutting the last CR LF the split would add an empty line at the end, and two
        // exported lines would count as three.
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }

    // Starts at -1 so that a returned 0 differs from an export that never ran.
    int count = -1;
};

// Empty fields are kept by the split, so a field's index is its column in the layout.
QStringList Fields(const QString &line)
{
    return line.split(u'\t');
}

TEST_F(OkSalesFileTest, EachDeskIsNumberedOnItsOwnAndKind43KeepsItsNumber)
{
    // The retail series of a desk share one counter per day: numbers 77 and 78 become 000001 and
    // 000002 although their series differ. The kind 43 document keeps 501 and uses up no number.
    // Desk 2 and the next day each start again at 000001. Receipt 2 is inserted before receipt 3
    // yet expected after it, so insertion order cannot pass for the sort order.
    receipt(1, 1, 5, 20, 0, QStringLiteral("77"), {{1, 1, 1.29}});
    receipt(2, 1, 5, 22, 43, QStringLiteral("501"), {{1, 1, 1.29}});
    receipt(3, 1, 5, 21, 46, QStringLiteral("78"), {{1, 1, 1.29}});
    receipt(4, 2, 5, 20, 0, QStringLiteral("90"), {{1, 1, 1.29}});
    receipt(5, 1, 6, 20, 0, QStringLiteral("79"), {{1, 1, 1.29}});
    const QStringList lines = write(QDate(2024, 3, 5), QDate(2024, 3, 6));
    ASSERT_EQ(lines.size(), 5);
    QStringList codes;
    for (const QString &line : lines)
        codes << Fields(line).at(0);
    // Ordered by date, desk, series: ΑΛ, ΑΠ, ΤΔΑ at desk 1, then desk 2, then the next day.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("ΑΛ_POS11_000001"), QStringLiteral("ΑΠ_POS11_000002"),
                                  QStringLiteral("ΤΔΑ_POS11_501"), QStringLiteral("ΑΛ_POS12_000001"),
                                  QStringLiteral("ΑΛ_POS11_000001")}));
}

TEST_F(OkSalesFileTest, LinesOfOneItemAndBarcodeAreSummedAndTheFieldsFollowTheLayout)
{
    // The first and third lines share item and barcode and must merge: quantity 1 + 2 = 3 and
    // value 1.29 + 2.58 = 3.87, written with a decimal comma. Three sale lines thus give two file
    // lines.
    receipt(7, 1, 15, 20, 0, QStringLiteral("77"), {{1, 1, 1.29}, {2, 2, 1.8}, {1, 2, 2.58}});
    const QStringList lines = write(QDate(2024, 3, 15), QDate(2024, 3, 15));
    ASSERT_EQ(lines.size(), 2);
    // The order of the two items within a receipt is not part of the check, so the lines are told
    // apart by the item code in field 3.
    QStringList chain = Fields(lines.at(0)), own = Fields(lines.at(1));
    if (chain.at(3) != u"100200")
        std::swap(chain, own);
    ASSERT_EQ(chain.size(), 12);
    EXPECT_EQ(chain.at(1), QStringLiteral("15/03/2024 00:00:00"));
    EXPECT_EQ(chain.at(3), QStringLiteral("100200"));
    EXPECT_EQ(chain.at(4), QStringLiteral("3"));
    EXPECT_EQ(chain.at(6), QStringLiteral("3,87"));
    // A merged line is identified by the highest IS_ID among its sale lines, which has to be read
    // back because the sequence assigned it.
    const QString maxId = fb::SelectValue(DataMod->IBTransaction,
                                          QStringLiteral("SELECT MAX(IS_ID) FROM ITEMSALE WHERE IP_ID = 1"))
                              .toString();
    EXPECT_EQ(chain.at(7), QStringLiteral("4536617") + maxId);
    EXPECT_EQ(chain.at(8), QStringLiteral("123"));
    EXPECT_EQ(chain.at(9), QStringLiteral("ΑΛ"));
    EXPECT_EQ(chain.at(10), QStringLiteral("15/03/2024 10:15:30"));
    EXPECT_EQ(chain.at(11), QStringLiteral("5201234567890"));
    EXPECT_EQ(own.at(3), QStringLiteral("123_ΑΒ7"));
    EXPECT_EQ(own.at(6), QStringLiteral("1,8"));
    // Field 2 numbers the lines in file order, so the expected pair depends on which item came
    // first.
    EXPECT_EQ((QStringList{chain.at(2), own.at(2)}).join(u','), lines.at(0).contains(u"100200") ? u"1,2"_qs : u"2,1"_qs);
}

// A disk that fills inside the file: the words reach the caller, nothing is
// written, and a file an earlier run left for the chain stays as it was.
TEST_F(OkSalesFileTest, AFileThatCannotBeWrittenLeavesTheEarlierOne)
{
    receipt(1, 1, 5, 20, 0, QStringLiteral("77"), {{1, 1, 1.29}});
    const QString file = QDir(db.folder()).filePath(OkSalesFile::FileName(QStringLiteral("123")));
    // The earlier file takes the very name the export will use; under another name its survival
    // would prove nothing.
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier\r\n");
    earlier.close();
    const TScopedHook faults(ExportFileFaults(), TExportFileFaults{0, 12, 0, QString()});
    fb::Transaction transaction(&DataMod->IBase);
    try {
        OkSalesFile::Write(transaction, QDate(2024, 3, 5), QDate(2024, 3, 5), true, QStringLiteral("123"), file);
        // Reached only when Write did not throw; without it a silent success would slip past the
        // check in the handler.
        ADD_FAILURE() << "a full disk must fail the file";
    } catch (const std::runtime_error &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("No space left on device")));
    }
    // Reads through the same path again, to see that the failed export neither cut nor replaced
    // the content.
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier\r\n"));
}

TEST_F(OkSalesFileTest, TheEndDateIsExcludedInTheAutomaticRangeAndNoReceiptWritesNoFile)
{
    receipt(1, 1, 5, 20, 0, QStringLiteral("77"), {{1, 1, 1.29}});
    receipt(2, 1, 6, 20, 0, QStringLiteral("78"), {{1, 1, 1.29}});
    // Receipts exist on both days, but with endIncluded false the range covers the 5th alone,
    // hence one line.
    EXPECT_EQ(write(QDate(2024, 3, 5), QDate(2024, 3, 6), false).size(), 1);
    // The previous export left its file under this name; if it stayed, the next write() would read
    // that old line back and the list would not be empty.
    QFile::remove(QDir(db.folder()).filePath(OkSalesFile::FileName(QStringLiteral("123"))));
    // An empty file would not pass either: write() expects a closing CR LF, and splitting an empty
    // text gives one empty line rather than none.
    EXPECT_TRUE(write(QDate(2024, 3, 7), QDate(2024, 3, 8)).isEmpty());
    EXPECT_EQ(count, 0);
}

} // namespace
