/*
 * Tests the way of a chain item line into the database, in three layers. The first tests call the
 * barcode functions with plain text, the next decode single fixed-width lines and check the fields
 * or the refusal, and the last run the whole import on a template database and read back items,
 * prices, staged rows and messages. Field positions count characters from 1, and a refusal names
 * its field by that position. The import tests share settings and a list of refused codes, and
 * depend on each run being committed before the results are read.
 */
#include <partners/okmarkets/OkBarcodes.h>
#include <partners/okmarkets/OkItemImport.h>
#include <partners/okmarkets/OkItemLine.h>
#include <partners/ordering/PartnerFileFields.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <partners/okmarkets/tests/okdatabasetest.h>

#include "okitemline.h"

#include <QFile>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct StripCase
{
    const char *code;
    const char *result;
};

class StripBarcodeZerosTest : public ::testing::TestWithParam<StripCase>
{
};

// Leading zeros are dropped altogether, except that a code with exactly two or exactly eight of
// them keeps one. So 0012345678901 becomes 012345678901, while three zeros before 1234567890 all
// go.
TEST_P(StripBarcodeZerosTest, KeepsOneZeroOnlyForTwoAndEightZeros)
{
    EXPECT_EQ(StripBarcodeZeros(QString::fromLatin1(GetParam().code)), QString::fromLatin1(GetParam().result));
}

// The 13-digit rows step through one to twelve leading zeros and then all zeros, which leaves
// nothing. The text 00 has exactly two zeros and so keeps one. Seven zeros before 123456 and eight
// before 12345 both end with six characters, but just the second result starts with a zero.
INSTANTIATE_TEST_SUITE_P(Table, StripBarcodeZerosTest,
                         ::testing::Values(StripCase{"5201234567890", "5201234567890"},
                                           StripCase{"0520123456789", "520123456789"},
                                           StripCase{"0012345678901", "012345678901"},
                                           StripCase{"0001234567890", "1234567890"},
                                           StripCase{"0000123456789", "123456789"},
                                           StripCase{"0000012345678", "12345678"},
                                           StripCase{"0000001234567", "1234567"},
                                           StripCase{"0000000123456", "123456"},
                                           StripCase{"0000000012345", "012345"},
                                           StripCase{"0000000001234", "1234"},
                                           StripCase{"0000000000123", "123"},
                                           StripCase{"0000000000012", "12"},
                                           StripCase{"0000000000001", "1"},
                                           StripCase{"0000000000000", ""},
                                           StripCase{"00", "0"},
                                           StripCase{"", ""}));

// A 14-digit barcode beginning 15 or 05 gives up its first digit. One beginning 00 gives up a
// leading zero and its last digit: 00520123456789 ends as 052012345678. In the last two rows the
// barcode ends in the item code given beside it, and that code is the result.
TEST(OkBarcodesTest, PurchaseBarcodesDropTheFourteenthDigitAndFallBackToTheFileText)
{
    struct Case
    {
        const char *barcode, *itemCode, *result;
    } cases[] = {{"15201234567890", "", "5201234567890"},
                 {"05201234567890", "", "5201234567890"},
                 {"00520123456789", "", "052012345678"},
                 {"1234567", "", "1234567"},
                 {"0000000012345", "012345", "012345"},
                 {"2000000123456", "123456", "123456"}};
    for (const Case &c : cases)
        EXPECT_EQ(PurchaseLineBarcode(QString::fromLatin1(c.barcode), QString::fromLatin1(c.itemCode)),
                  QString::fromLatin1(c.result))
            << c.barcode;
}

TEST(OkItemLineTest, AWeighedBarcodeBeginning21IsStoredAs29WithItsScalePlu)
{
    // Replace2129 changes the first two digits and leaves the rest of the barcode as it is. The
    // master barcode at 688 goes by the rule for leading zeros: two zeros in the file, one kept.
    TOkItemSettings settings;
    settings.Replace2129 = true;
    const QString line = FixedLine({ { 9, QStringLiteral("2112345000000") }, { 29, QStringLiteral("123450") },
        { 35, QStringLiteral("Τυρί φέτα") }, { 93, QStringLiteral("000850") },
        { 688, QStringLiteral("0012345678901") } });
    const auto d = DecodeItemLine(line, settings);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Barcode, QStringLiteral("2912345000000"));
    EXPECT_EQ(d->ItemType, 2);
    EXPECT_EQ(d->BarcodeType, 1);
    EXPECT_EQ(d->ScaleFlag, 0);
    EXPECT_EQ(d->ScalePlu, QStringLiteral("12345"));
    EXPECT_EQ(d->MasterBarcode, QStringLiteral("012345678901"));

    // The same line with the setting off shows that the 29 comes from the setting and not from the
    // line.
    settings.Replace2129 = false;
    EXPECT_EQ(DecodeItemLine(line, settings)->Barcode, QStringLiteral("2112345000000"));
}

TEST(OkItemLineTest, DescriptionsKeep39CharactersAndTheStarBecomesHashOrGoes)
{
    const QString desc = QStringLiteral("Γάλα*φρέσκο πλήρες 3,5% λιπαρά 1lt ΠΑΚΕΤΟ.");
    // Guards the sample itself: with 39 characters or fewer the cut would not be tested.
    ASSERT_EQ(desc.size(), 42);
    const auto d = DecodeItemLine(
        FixedLine({ { 9, QStringLiteral("5201234567890") }, { 35, desc }, { 93, QStringLiteral("000120") } }),
        TOkItemSettings());
    ASSERT_TRUE(d);
    // The cut comes before the star is handled. Desc therefore has 39 characters, the star among
    // them as a hash, and Desc2 has 38; removing the star first would let one more character of
    // the file into Desc2.
    EXPECT_EQ(d->Desc, desc.left(39).replace(u'*', u'#'));
    EXPECT_EQ(d->Desc2, desc.left(39).remove(u'*'));
    EXPECT_EQ(d->Desc.size(), 39);
}

TEST(OkItemLineTest, NumbersLinksAndUnitPricesFallBackAsTheRulesSay)
{
    // The line mixes good fields with ones that fall back. The letter at 4 is read as price kind
    // 0, unlike a letter in the price at 93, which refuses the line. The empty field at 127 gives
    // a reference price of 0. The unit at 174 and the 150 cents at 180 are joined into the text
    // 1,50/ΚΙΛ.
    const QString line = FixedLine({ { 4, QStringLiteral("x") }, { 9, QStringLiteral("5201234567890") },
        { 93, QStringLiteral("000199") }, { 127, QStringLiteral("") }, { 174, QStringLiteral("ΚΙΛ") },
        { 180, QStringLiteral("000150") }, { 186, QStringLiteral("12") }, { 191, QStringLiteral("L1") },
        { 198, QStringLiteral("1") } });
    const auto d = DecodeItemLine(line, TOkItemSettings());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->PriceKind, 0);
    EXPECT_DOUBLE_EQ(d->Price, 1.99);
    EXPECT_DOUBLE_EQ(d->RefPrice, 0);
    EXPECT_EQ(d->Text1, QStringLiteral("1,50/ΚΙΛ"));
    EXPECT_TRUE(d->Text2.isEmpty());
    EXPECT_EQ(d->CompoQuant, 12);
    EXPECT_EQ(d->LinkCode, QStringLiteral("L1"));
    EXPECT_FALSE(d->LinkQuant.has_value()) << "a link quantity of 1 is null";
    EXPECT_TRUE(d->LotNo.isEmpty() && d->MasterBarcode.isEmpty() && d->FeatureDesc[0].isEmpty());

    // Counterpart of the null above: a link quantity of 3 is kept as a number.
    const auto two = DecodeItemLine(FixedLine({ { 9, QStringLiteral("5201234567890") },
                                        { 93, QStringLiteral("000199") }, { 198, QStringLiteral("3") } }),
        TOkItemSettings());
    EXPECT_EQ(two->LinkQuant, 3);
}

// A price that is not digits, a line cut before its selling price, a lot number
// longer than the item's column or a character that code page 1253 cannot store
// refuses the line by its position: the price is
// never read as 0.
TEST(OkItemLineTest, APriceThatCannotBeReadRefusesTheLineByPosition)
{
    const QString barcode = QStringLiteral("5201234567890");
    struct Case
    {
        const char *name;
        QString line;
        const char *position;
        const char *refusal;
    };
    // A general number parser would take 1e308, so that row holds the decoder to plain digits. The
    // lot number has 26 characters, one more than the limit. In the Cyrillic description the
    // message quotes the first character that cannot be stored.
    const Case cases[] = {
        { "cut before the price", FixedLine({ { 9, barcode }, { 35, QStringLiteral("Γάλα") } }), "93",
            "κενό πεδίο" },
        { "letters", FixedLine({ { 9, barcode }, { 93, QStringLiteral("00025a") } }), "93",
            "δεν είναι αριθμός «00025a»" },
        { "exponent", FixedLine({ { 9, barcode }, { 93, QStringLiteral("1e308") } }), "93",
            "δεν είναι αριθμός «1e308»" },
        { "negative",
            FixedLine({ { 9, barcode }, { 93, QStringLiteral("000100") }, { 127, QStringLiteral("-5") } }),
            "127", "αρνητικός αριθμός «-5»" },
        { "lot number longer than the item's column",
            FixedLine({ { 9, barcode }, { 93, QStringLiteral("1") }, { 703, QStringLiteral("L").repeated(26) } }),
            "703", "πάνω από 25 χαρακτήρες" },
        { "not code page 1253",
            FixedLine({ { 9, barcode }, { 35, QStringLiteral("Молоко") }, { 93, QStringLiteral("1") } }),
            "35", "χαρακτήρας που δεν αποθηκεύεται «М»" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeItemLine(c.line, TOkItemSettings());
            // Reached when the decoder returns, with or without a decoded line; both are wrong
            // here, since a refusal has to be thrown.
            ADD_FAILURE() << "decoded";
        } catch (const ERefusedField &refused) {
            EXPECT_EQ(refused.Field, QString::fromLatin1(c.position));
            EXPECT_EQ(refused.Refusal, QString::fromUtf8(c.refusal));
        }
    }
}

TEST(OkItemLineTest, BarcodeLengthCheckAndItemCodeInsideTheBarcode)
{
    TOkItemSettings settings;
    // The check is on in the default settings. A line it drops comes back empty and without an
    // exception, which sets it apart from a refused line.
    const QString seven = FixedLine({ { 9, QStringLiteral("1234567") }, { 93, QStringLiteral("000100") } });
    EXPECT_FALSE(DecodeItemLine(seven, settings)) << "a 7-digit barcode is dropped under the check";
    settings.CheckBarcode = false;
    EXPECT_EQ(DecodeItemLine(seven, settings)->Barcode, QStringLiteral("1234567"));

    settings.CheckBarcode = true;
    // The barcode is eight zeros and 12345, which contains the item code 012345. The result has
    // six characters and passes with the check on, although the seven digits above did not.
    const auto inside = DecodeItemLine(FixedLine({ { 9, QStringLiteral("0000000012345") },
                                           { 29, QStringLiteral("012345") }, { 93, QStringLiteral("1") } }),
        settings);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->Barcode, QStringLiteral("012345"));
}

// The import over a template database: VAT category "2" mapped to VAT row 1.
class OkItemImportTest : public OkDatabaseTest
{
protected:
    // OkItemFileLine writes VAT category 2 unless told otherwise, so this mapping serves all the
    // sample lines. UpdatePrices is switched on because most expectations below are about prices;
    // one case of the price rules turns it off.
    void SetUp() override
    {
        OkDatabaseTest::SetUp();
        exec(QStringLiteral("UPDATE OKREF SET REF_ID = 1 WHERE REF_TYPE = 1 AND OK_RDATA = '2'"));
        settings.UpdatePrices = true;
    }



    // One run as the dialog makes it; the log lines of the run.
    QStringList run(const QStringList &lines)
    {
        fb::Transaction transaction(&DataMod->IBase);
        TOkItemImport import(transaction, settings);
        // The log starts empty in each run, while errors belongs to the fixture and keeps the
        // codes of all runs of a test. One check at the end of a test therefore covers every run
        // before it.
        QStringList log;
        import.Log = [&log](const QString &text) { log << text; };
        import.Error = [this](const QString &code, const QString &) { errors << code; };
        import.ClearStagingTable();
        import.ImportItemLines(lines);
        // The checks read through DataMod's own transaction, which sees this run's rows once they
        // are committed.
        transaction.commit();
        return log;
    }

    TOkItemSettings settings;
    QStringList errors;
};

TEST_F(OkItemImportTest, ASecondRunOverTheSameFileWritesNothing)
{
    // Two barcodes share the code 100200, so the first run has to make one item with two price
    // rows.
    const QStringList file{OkItemFileLine(QStringLiteral("5201234567890"), QStringLiteral("100200"),
                                          QStringLiteral("Γάλα φρέσκο"), 129),
                           OkItemFileLine(QStringLiteral("5201234567891"), QStringLiteral("100200"),
                                          QStringLiteral("Γάλα φρέσκο"), 129)};
    const QStringList first = run(file);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
    EXPECT_EQ(first.filter(QStringLiteral("Νέος κωδικός: 100200")).size(), 1);
    EXPECT_EQ(first.filter(QStringLiteral("Νέο barcode: ")).size(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_SUPCODE = '100200' AND IT_FLAGS = 1")).toInt(), 1);
    // Both new barcodes are staged under type 0. A price change is staged under type 1, as the
    // price rules test shows.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TMP_OK_ITEMS WHERE TMP_TYPE = 0")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = '5201234567890'")).toDouble(), 1.29);
    // The line carries three group texts, at 479, 505 and 546; IF2_ID has to lead to the middle
    // one.
    EXPECT_EQ(value(QStringLiteral("SELECT F.IF_DESC FROM ITEM I JOIN ITEMFEATURE F ON F.IF_ID = I.IF2_ID "
                                   "WHERE I.IT_SUPCODE = '100200'"))
                  .toString(),
              QStringLiteral("Γαλακτοκομικά"));
    // The version sums are taken between the runs. They are there to show a row written again with
    // the same values, which a comparison of prices and texts would miss.
    const QVariant versions = value(QStringLiteral("SELECT SUM(REC_VERSION) FROM ITEMPRICE"));
    const QVariant itemVersions = value(QStringLiteral("SELECT SUM(REC_VERSION) FROM ITEM"));

    const QStringList second = run(file);
    EXPECT_TRUE(second.isEmpty()) << second.join(u'\n').toStdString();
    // The second run first clears the staging rows of the first and then finds nothing new to
    // stage, so the table ends empty.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TMP_OK_ITEMS")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(REC_VERSION) FROM ITEMPRICE")), versions);
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(REC_VERSION) FROM ITEM")), itemVersions);
}

TEST_F(OkItemImportTest, PriceRulesByFlagKindAndItemFlags)
{
    // Gives the four cases a barcode each, with starting prices of 1.29, 5.00, 0.90 and 7.00. No
    // case depends on the price another one leaves behind.
    run({OkItemFileLine(QStringLiteral("5201234567890"), QStringLiteral("100200"), QStringLiteral("Γάλα"), 129),
         OkItemFileLine(QStringLiteral("5201234567891"), QStringLiteral("100201"), QStringLiteral("Τυρί"), 500),
         OkItemFileLine(QStringLiteral("5201234567892"), QStringLiteral("100202"), QStringLiteral("Ψωμί"), 90),
         OkItemFileLine(QStringLiteral("5201234567893"), QStringLiteral("100203"), QStringLiteral("Μέλι"), 700)});
    // Set after the first import, so that the item already has a price for the second case to
    // keep.
    exec(QStringLiteral("UPDATE ITEM SET IT_FLAGS = 2 WHERE IT_SUPCODE = '100201'"));

    // The first three cases each block the new price for a different reason: the general setting,
    // the item's flags, and the in-store kind with its setting off. The fourth also has in-store
    // prices off, but its kind is 0, so 650 cents become 6.50 and one row of type 1 is staged.
    struct Case
    {
        const char *name;
        bool updatePrices, instore;
        const char *barcode, *code, *kind;
        int cents;
        double kept;
        int staged;
    } cases[] = {
        {"prices off: stamped, price kept, no staging row", false, true, "5201234567890", "100200", "", 150, 1.29, 0},
        {"flags 2 never get a price", true, true, "5201234567891", "100201", "", 550, 5.00, 0},
        {"in-store kind without in-store prices", true, false, "5201234567892", "100202", "1", 80, 0.90, 0},
        {"a normal line changes its price", true, false, "5201234567893", "100203", "0", 650, 6.50, 1},
    };
    for (const Case &c : cases) {
        // Cleared before each case so that the 10 checked below can come from this case's run
        // alone.
        exec(QStringLiteral("UPDATE ITEMPRICE SET IP_UPDATETYPE = 0"));
        settings.UpdatePrices = c.updatePrices;
        settings.UpdateInstorePrices = c.instore;
        const QString barcode = QString::fromLatin1(c.barcode);
        // The description is read back and sent again unchanged, which leaves the price as the
        // difference under test.
        const QString desc = value(QStringLiteral("SELECT IT_DESC FROM ITEMPRICE WHERE IT_BARCODE = '%1'").arg(barcode))
                                 .toString();
        run({OkItemFileLine(barcode, QString::fromLatin1(c.code), desc, c.cents, QString::fromLatin1(c.kind))});
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = '%1'").arg(barcode)).toDouble(),
            c.kept)
            << c.name;
        // The stamp is expected in all four cases, also where the price stays: it marks a barcode
        // found in the file, not a changed price.
        EXPECT_EQ(value(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IT_BARCODE = '%1'").arg(barcode)).toInt(),
                  10)
            << c.name;
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TMP_OK_ITEMS WHERE TMP_TYPE = 1")).toInt(), c.staged)
            << c.name;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
}

// The chain's file saved as UTF-8 is read as UTF-8, so its Greek texts land whole
// instead of stopping the run with the database's text; a line that cannot be read
// is listed by file, line and position, and the lines after it are imported.
TEST_F(OkItemImportTest, AUtf8FileIsImportedAndAnUnreadableLineIsListedByName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pos12"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sixty characters keep the barcode at 9 and the code at 29 but end before the price at 93.
    // The line can still be listed under its code 100201.
    const QString cut = OkItemFileLine(
        QStringLiteral("5201234567891"), QStringLiteral("100201"), QStringLiteral("Τυρί"), 100)
                            .left(60);
    // Greek letters take two bytes in UTF-8, so the text has to be decoded before it is cut by
    // position, or the later fields would shift. Padding the last line to 702 characters puts its
    // lot number at position 703. The refused lines are the second and the fourth, with a good one
    // between them.
    file.write(QStringList { OkItemFileLine(QStringLiteral("5201234567890"), QStringLiteral("100200"),
                                 QStringLiteral("Γάλα φρέσκο ΆΪΫ"), 129),
        cut,
        OkItemFileLine(
            QStringLiteral("5201234567892"), QStringLiteral("100202"), QStringLiteral("Ψωμί ολικής"), 250),
        // A lot number of 28 characters: the item's column holds 25.
        OkItemFileLine(QStringLiteral("5201234567893"), QStringLiteral("100203"), QStringLiteral("Μέλι"), 900)
                .leftJustified(702)
            + QStringLiteral("LOT-2024-0001-ABCDEFGHIJKLMN") }
                   .join(QStringLiteral("\r\n"))
                   .toUtf8());
    // Closing writes out what QFile still holds in its buffer; ReadItemFile opens the path by
    // itself.
    file.close();
    QStringList lines;
    ASSERT_TRUE(TOkItemImport::ReadItemFile(path, lines));
    ASSERT_EQ(lines.size(), 4);

    // The steps of run() are repeated here because this test sets FileName and keeps the comment
    // of each error next to its code.
    fb::Transaction transaction(&DataMod->IBase);
    TOkItemImport import(transaction, settings);
    import.FileName = QStringLiteral("pos12");
    QStringList log, listed;
    import.Log = [&log](const QString &text) { log << text;
};
import.Error = [&listed](const QString &code, const QString &comment) { listed << code + u'|' + comment;
}
;
import.ClearStagingTable();
import.ImportItemLines(lines);
transaction.commit();
EXPECT_EQ(listed,
    (QStringList {
        QStringLiteral("100201|Αρχείο pos12, γραμμή 2, πεδίο 93: κενό πεδίο. Η γραμμή δεν καταχωρήθηκε."),
        QStringLiteral("100203|Αρχείο pos12, γραμμή 4, πεδίο 703: πάνω από 25 χαρακτήρες. Η γραμμή δεν "
                       "καταχωρήθηκε.") }));
EXPECT_EQ(
    value(QStringLiteral("SELECT IT_DESC FROM ITEMPRICE WHERE IT_BARCODE = '5201234567890'")).toString(),
    QStringLiteral("Γάλα φρέσκο ΆΪΫ"));
// This line stands right after the refused one: its 250 cents arrive as 2.50.
EXPECT_DOUBLE_EQ(
    value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = '5201234567892'")).toDouble(),
    2.5);
EXPECT_EQ(
    value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = '5201234567891'")).toInt(), 0)
    << "the line cut before its price sets no price of 0";
}

TEST_F(OkItemImportTest, ANewBarcodeOfAKnownCodeJoinsTheItemAndAFailingLineIsListed)
{
    run({OkItemFileLine(QStringLiteral("5201234567890"), QStringLiteral("100200"), QStringLiteral("Γάλα"), 129)});
    // A store item holds the code 100300 without being the chain's: the new item cannot take it.
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (GEN_ID(ITEM_SEQ, 1), "
                        "'100300', 'Δικό μας', 'Δικό μας', 1)"));
    // The failing line comes first on purpose, so that the barcode after it proves the run carried
    // on. That second line brings a new barcode for a code from the earlier run, which has to add
    // a price row and no second item.
    const QStringList log =
        run({OkItemFileLine(QStringLiteral("5201234567898"), QStringLiteral("100300"), QStringLiteral("Ξένο"), 10),
             OkItemFileLine(QStringLiteral("5201234567899"), QStringLiteral("100200"), QStringLiteral("Γάλα"), 129)});
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_SUPCODE = '100200'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE P JOIN ITEM I ON I.IT_ID = P.IT_ID "
                                   "WHERE I.IT_SUPCODE = '100200'"))
                  .toInt(),
              2);
    // The fixture's list covers both runs, so the first import is shown to have had no errors as
    // well.
    EXPECT_EQ(errors, QStringList{QStringLiteral("100300")});
    EXPECT_EQ(log.filter(QStringLiteral("Παρουσιάστηκε *** σφάλμα στον κωδικό 100300")).size(), 1);
    EXPECT_EQ(log.constLast(), QStringLiteral("Νέο barcode: 5201234567899")) << "the run goes on after the failed line";
}

} // namespace
