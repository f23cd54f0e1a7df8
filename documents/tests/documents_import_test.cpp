/*
 * Tests the ways lines enter a document without a form: separated text, portable terminal orders,
 * merging by barcode and a supplier chain's fixed-column file, together with the export of lines.
 * Text imports put lines on a THeadlessDocument and hand back errors and rows for items still to
 * be created. Chain files are first split, then read into barcode records and lines, optionally
 * checked, and finally saved as one document per number, whose stored figures are compared with
 * the calculator's. The last tests turn posting on and import the same file twice, first in
 * sequence and then from two stations at once, to show that documents and totals are stored once.
 */
#include "documentsfixture.h"

#include <documents/import/ChainImport.h>
#include <documents/import/HeadlessDocument.h>
#include <documents/import/LineExport.h>
#include <documents/import/LineImport.h>
#include <documents/import/TerminalImport.h>
#include <documents/model/DocumentCalculator.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>

#include <testsupport/heldinserts.h>
#include <testsupport/onlineposting.h>
#include <testsupport/storedrows.h>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

// One headless document is built for each test, so lines from several run() calls in a test pile
// up on it, and the sizes checked count them together.
class LineImportTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // The document is built on this transaction and the imports read through it, so it has to
        // be active before the next line.
        if (!station->Transaction.isActive())
            station->Transaction.start();
        document = std::make_unique<THeadlessDocument>(station->Transaction, 2);
    }
    void TearDown() override
    {
        // The document was built on the station's transaction, so it goes before the base fixture
        // takes its own things down.
        document.reset();
        DocumentsTest::TearDown();
    }
    TLineImportResult run(const QStringList &lines, const TInsParam &params = {})
    {
        return ImportDocumentLines(lines, params, *document, station->Transaction);
    }
    const QList<THeadlessDocument::Line> &lines() const { return document->DocumentLines(); }

    // Settings for the ten-field form that can describe new items. Counting from 0, the tests use
    // field 0 for the barcode, 1 quantity, 2 price, 4 comment, 6 description, 7 VAT and 9 the
    // supplier's code. CheckField 1 looks the first field up as a barcode and 2 as an item code.
    // CodeComposition 0 makes the new code from the prefix and a running number, 1 from the prefix
    // and the barcode, 2 from the prefix and the supplier's code.
    static TInsParam extended(QChar separator = u';')
    {
        TInsParam params;
        params.ImportItems = true;
        params.Separator = separator;
        params.CheckField = 1;
        params.CodeComposition = 0;
        params.ItemCodePrefix = QStringLiteral("N");
        return params;
    }

    std::unique_ptr<THeadlessDocument> document;
};

// A raw input line and the figures its document line should end up with.
struct PlainCase
{
    const char *Line;
    double Quantity;
    double Price;
    double Discount;
};

class PlainLineTest : public LineImportTest, public ::testing::WithParamInterface<PlainCase>
{
};

// B11 is the barcode of price row 11, whose price is 10. That is the price expected wherever the
// line gives none, gives 0 or gives something that is not a number.
TEST_P(PlainLineTest, KnownBarcodeBecomesOneLine)
{
    const PlainCase &c = GetParam();
    const TLineImportResult result = run({QString::fromUtf8(c.Line)});
    EXPECT_TRUE(result.Errors.isEmpty()) << result.Errors.join(u'|').toStdString();
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines().first().IpId, 11);
    EXPECT_DOUBLE_EQ(lines().first().Quantity, c.Quantity);
    EXPECT_DOUBLE_EQ(lines().first().Price, c.Price);
    EXPECT_DOUBLE_EQ(lines().first().Discount, c.Discount);
}

// Comma and point both work as the decimal sign, and outer blanks are ignored. A discount outside
// the percentage range is dropped rather than reported: 150 and -3 both end as 0. The unreadable
// price "abc" falls back to 10 in the same quiet way.
INSTANTIATE_TEST_SUITE_P(Fields, PlainLineTest,
                         ::testing::Values(PlainCase{"B11 3", 3, 10, 0}, PlainCase{"B11 1 2,50", 1, 2.5, 0},
                                           PlainCase{"B11 1 2.50", 1, 2.5, 0}, PlainCase{"  B11 2 0 10  ", 2, 10, 10},
                                           PlainCase{"B11 2 0 150", 2, 10, 0}, PlainCase{"B11 1,5 abc -3", 1.5, 10, 0}));

TEST_F(LineImportTest, BadAndUnknownLinesAreListedAndTheRunGoesOn)
{
    // An unreadable quantity is an error, unlike an unreadable price or discount. The unknown
    // barcode comes back with two blanks before its 3, while the bad line is quoted as it was
    // given. B21 stands last to show that the earlier errors do not stop the run.
    const TLineImportResult result = run({QStringLiteral("B11 x"), QStringLiteral("X 3"), QStringLiteral("B21 2")});
    EXPECT_EQ(result.Errors,
              QStringList({QStringLiteral("B11 x - Μη αναμενόμενο σφάλμα"), QStringLiteral("X  3 - Άγνωστο barcode")}));
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines().first().Barcode, QStringLiteral("B21"));
    EXPECT_DOUBLE_EQ(lines().first().Quantity, 2);
}

TEST_F(LineImportTest, FourthFieldAsValueKeepsAnyValue)
{
    TInsParam params;
    // The same text as in the plain cases, where 150 was dropped as a percentage. Read as the
    // line's value it stands, even though 2 pieces at 10 make only 20, and no discount is derived
    // from it.
    params.FourthIsValue = true;
    run({QStringLiteral("B11 2 0 150")}, params);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_DOUBLE_EQ(lines().first().LineValue(), 150);
    EXPECT_DOUBLE_EQ(lines().first().Discount, 0);
}

TEST_F(LineImportTest, UnknownItemsGetConsecutiveCodesAndOneCodePerBarcode)
{
    // The highest code with the prefix N, so numbering has to go on from N0042 with the same four
    // digits.
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                        "VALUES (50, 'N0041', 'x', 'x', 1, CURRENT_DATE)"));
    exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, '1', 13, 0, 1)"));
    exec(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (1, 100, '13', 1)"));
    // This row knows '99', but under RM_ID 103. With TextFile as the map it is not found, so U2
    // gets VatId 0 while U1's '13' leads to VAT 1.
    exec(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (2, 103, '99', 1)"));
    TInsParam params = extended();
    params.VatMapId = VatRefSource::TextFile;
    const TLineImportResult result =
        run({QStringLiteral("U1;2;1,5;;note;;Νέο ένα;13;0;S1"), QStringLiteral("U2;1;;;;;Νέο δύο;99;0;S2"),
             QStringLiteral("U1;4;;;;;Νέο ένα;13;0;S1"), QStringLiteral("B11;1")},
            params);
    EXPECT_TRUE(result.Abort.isEmpty());
    EXPECT_TRUE(result.Errors.isEmpty());
    // Three rows for two new items: the second U1 line keeps a row of its own, with its own
    // quantity, and shares the code N0042. Only the number of distinct barcodes moves the
    // numbering forward.
    ASSERT_EQ(result.NewItems.size(), 3);
    EXPECT_EQ(result.NewItems.at(0).Code, QStringLiteral("N0042"));
    EXPECT_EQ(result.NewItems.at(1).Code, QStringLiteral("N0043"));
    EXPECT_EQ(result.NewItems.at(2).Code, QStringLiteral("N0042"));
    EXPECT_EQ(result.NewItems.at(0).VatId, 1);
    EXPECT_EQ(result.NewItems.at(1).VatId, 0);
    EXPECT_EQ(result.NewItems.at(0).Description, QStringLiteral("Νέο ένα"));
    EXPECT_DOUBLE_EQ(result.NewItems.at(0).Price, 1.5);
    EXPECT_EQ(result.NewItems.at(0).Comment, QStringLiteral("note"));
    EXPECT_EQ(lines().size(), 1); // the known barcode only
    // Nothing was written for the reservations.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_DESC = 'tmp' OR IT_CODE STARTING 'N004' "
                                   "AND IT_CODE <> 'N0041'"))
                  .toInt(),
              0);

    // The items created, the lines follow: the repeated barcode makes two lines.
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                        "VALUES (51, 'N0042', 'Νέο ένα', 'Νέο ένα', 1, CURRENT_DATE)"));
    // The price here is 0, so the 1.5 expected on the new line can only come from the imported
    // row.
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                        "VALUES (51, 51, 'U1', 0, CURRENT_DATE)"));
    // U2 is moved to the end and has no item in the database. AddImportedItemLines therefore gets
    // three rows and adds two lines, which follow the B11 line already at index 0.
    QList<TNewItemRow> created = result.NewItems;
    created.removeAt(1); // U2 was not created
    created.append(result.NewItems.at(1));
    EXPECT_EQ(AddImportedItemLines(created, params, *document), 2);
    ASSERT_EQ(lines().size(), 3);
    EXPECT_DOUBLE_EQ(lines().at(1).Quantity, 2);
    EXPECT_DOUBLE_EQ(lines().at(1).Price, 1.5);
    EXPECT_DOUBLE_EQ(lines().at(2).Quantity, 4);
}

TEST_F(LineImportTest, CodesByCompositionAndCheckField)
{
    TInsParam params = extended();
    params.CodeComposition = 1;
    EXPECT_EQ(run({QStringLiteral("U7;1")}, params).NewItems.first().Code, QStringLiteral("NU7"));
    params.CodeComposition = 2;
    // The supplier's code is the tenth field, so the empty ones before it must keep their
    // separators.
    EXPECT_EQ(run({QStringLiteral("U7;1;;;;;d;;;SUP9")}, params).NewItems.first().Code, QStringLiteral("NSUP9"));
    // By item code: a known code enters its first barcode.
    params.CheckField = 2;
    // I2 is a known item code and Z9 is not. When the first field is an item code, a new item
    // takes it as it stands: Z9 gets neither the prefix N nor the supplier's code, although both
    // settings are still in force. The two earlier runs added no lines, so one line in all is
    // expected.
    const TLineImportResult byCode = run({QStringLiteral("I2;3"), QStringLiteral("Z9;1")}, params);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines().first().Barcode, QStringLiteral("B21"));
    ASSERT_EQ(byCode.NewItems.size(), 1);
    EXPECT_EQ(byCode.NewItems.first().Code, QStringLiteral("Z9"));
}

// The digits at the end are counted up as text of the same width: P09 becomes P10, and P99 grows
// to P100 because the carry needs room. A code without digits gets a 1. The twenty-digit case lies
// above the largest signed 64-bit number, so converting the digits to such an integer would break
// it.
TEST(ItemCodes, IncrementKeepsPadding)
{
    EXPECT_EQ(IncrementedCode(QStringLiteral("P09")), QStringLiteral("P10"));
    EXPECT_EQ(IncrementedCode(QStringLiteral("P99")), QStringLiteral("P100"));
    EXPECT_EQ(IncrementedCode(QStringLiteral("P")), QStringLiteral("P1"));
    EXPECT_EQ(IncrementedCode(QStringLiteral("12345678901234567899")), QStringLiteral("12345678901234567900"));
}

TEST_F(LineImportTest, TerminalLinesImportTheirQuantityCutToTwoDecimals)
{
    TTerminalOrder order;
    order.Kind = TerminalRecordKind::Orders;
    // Quantities are in thousandths, so 1234 is 1.234 pieces. The second line has a barcode of
    // blanks only and must give no import line.
    order.Lines = {{QStringLiteral("B11"), QStringLiteral("Είδος          1"), 1234, 0},
                   {QStringLiteral("      "), QString(), 1000, 0}};
    TTerminalOrder other = order;
    other.Kind = TerminalRecordKind::Receipts;
    // Both positions are chosen, counting from 1, but the second order is of kind Receipts and is
    // left out because Orders are asked for.
    const QStringList text = TerminalImportLines({order, other}, TerminalRecordKind::Orders, {1, 2}, false);
    // The literal is in two pieces on purpose: a hexadecimal escape takes in every hex digit that
    // follows, so "\x1e1.23" would be read as one character 1e1 and not as the separator before a
    // 1.
    ASSERT_EQ(text, QStringList{QStringLiteral("B11\x1e") + QStringLiteral("1.23")});
    TInsParam params;
    // The terminal text is joined with this character, so the import has to split on the same one.
    params.Separator = RecordSeparator;
    run(text, params);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_DOUBLE_EQ(lines().first().Quantity, 1.23);

    // In the long form the last character of the terminal's description is split off: "Γάλα2"
    // gives the description "Γάλα" in field 6 and "2" in field 7, the place where the text import
    // expects the VAT. The fifteen-character barcode must come through uncut.
    const QString extendedLine = TerminalImportLine({QStringLiteral("123456789012345"), QStringLiteral("Γάλα2"), 2000, 0}, true);
    const QStringList fields = extendedLine.split(QChar(RecordSeparator));
    EXPECT_EQ(fields.first(), QStringLiteral("123456789012345"));
    EXPECT_EQ(fields.at(1), QStringLiteral("2"));
    EXPECT_EQ(fields.at(6), QStringLiteral("Γάλα"));
    EXPECT_EQ(fields.at(7), QStringLiteral("2"));
    EXPECT_EQ(fields.at(8), QStringLiteral("0"));
}

TEST(TerminalImport, ChoicesAndStoreTypes)
{
    TTerminalOrder a{TerminalRecordKind::Orders, QDate(2026, 3, 4), QStringLiteral("Παραγγελία"), {}};
    TTerminalOrder b{TerminalRecordKind::Receipts, QDate(2026, 3, 5), QStringLiteral("x"), {}};
    // The positions refer to the full list, counted from 1. The receipt at position 1 is filtered
    // out, and the order keeps its number 2 both in Positions and in the text shown.
    const TTerminalChoice choice = TerminalDocumentChoice({b, a}, TerminalRecordKind::Orders);
    ASSERT_EQ(choice.Positions, QList<int>{2});
    EXPECT_EQ(choice.Texts.first(), QStringLiteral(" 2 04/03/2026   Παραγγελία                "));
    EXPECT_EQ(StoreDocumentTypesOf(2), QList<int>{3});
    EXPECT_EQ(StoreDocumentTypesOf(1), (QList<int>{1, 8}));
    EXPECT_TRUE(StoreDocumentTypesOf(5).isEmpty());
    QList<TTerminalOrder> orders;
    QString error;
    // ReadPalmOrderFile hands back a callable. A failed read is told by false together with a text
    // in error, not by an exception.
    EXPECT_FALSE(ReadPalmOrderFile()(QStringLiteral("x"), orders, error));
    EXPECT_FALSE(error.isEmpty());
    // The number becomes the file's extension, filled with zeros to three digits.
    EXPECT_TRUE(TerminalOrderFileName(QStringLiteral("/p"), 7).endsWith(QStringLiteral("/$orders$.007")));
}

TEST_F(LineImportTest, MergeAddsToTheLineOfTheBarcode)
{
    // The fields are barcode, quantity, value and reference. The two B11 lines become one with 2 +
    // 3 = 5 pieces and value 20 + 40 = 60, so its price is worked out again as 60 / 5 = 12, and
    // the references are joined with a comma. A quantity of 0 is refused, and here the errors
    // quote the input unchanged.
    const QStringList errors = MergeDocumentLines(
        {QStringLiteral("B11 2 20 A1"), QStringLiteral("B11 3 40 A2"), QStringLiteral("Q 1 1 x"),
         QStringLiteral("B21 0 5 z")},
        *document, station->Transaction);
    EXPECT_EQ(errors, QStringList({QStringLiteral("Q 1 1 x - Άγνωστο barcode"),
                                   QStringLiteral("B21 0 5 z - Μη αναμενόμενο σφάλμα")}));
    ASSERT_EQ(lines().size(), 1);
    EXPECT_DOUBLE_EQ(lines().first().Quantity, 5);
    EXPECT_DOUBLE_EQ(lines().first().LineValue(), 60);
    EXPECT_DOUBLE_EQ(lines().first().Price, 12);
    EXPECT_EQ(lines().first().RefDoc, QStringLiteral("A1,A2"));
}

TEST(LineExport, FixedWidthLine)
{
    // The columns are 25, 8, 8, 8 and 39 wide with one blank between them, which makes 88 + 4 =
    // 92. Barcode and last text are filled up on the right and the numbers on the left; quantity
    // and discount have three decimals, the price two.
    const QString line = FormatExportLine(QStringLiteral("123"), 2, 1.5, 10, QStringLiteral("ABC"), u',');
    EXPECT_EQ(line, QStringLiteral("123") + QString(22, u' ') + u' ' + QStringLiteral("   2,000") + u' ' +
                        QStringLiteral("    1,50") + u' ' + QStringLiteral("  10,000") + u' ' + QStringLiteral("ABC") +
                        QString(36, u' '));
    EXPECT_EQ(line.size(), 92);
    // Thirty digits and fifty letters are longer than their columns of 25 and 39, so both must be
    // cut for the line to stay at 92.
    EXPECT_EQ(FormatExportLine(QString(30, u'9'), 1, 1, 0, QString(50, u'c'), u',').size(), 92);
}

TEST_F(LineImportTest, ExportPricesByChoice)
{
    exec(QStringLiteral("UPDATE ITEM SET IT_SUGGPRICE = 7.5 WHERE IT_ID = 1"));
    // The second argument of PriceOf is the document's own price. Only the Document choice returns
    // it; for an unknown item the suggested price is 0 and does not fall back to the 3.
    TExportPricer suggested(station->Transaction, TExportPrice::Suggested, 0, 1);
    EXPECT_DOUBLE_EQ(suggested.PriceOf(1, 3), 7.5);
    EXPECT_DOUBLE_EQ(suggested.PriceOf(999, 3), 0);
    TExportPricer retail(station->Transaction, TExportPrice::Retail, 0, 1);
    EXPECT_DOUBLE_EQ(retail.PriceOf(2, 3), 10);
    TExportPricer own(station->Transaction, TExportPrice::Document, 0, 1);
    EXPECT_DOUBLE_EQ(own.PriceOf(2, 3), 3);
    // Year 1 has none before it, which is answered with 0 rather than an error.
    EXPECT_EQ(PreviousFiscalYearId(station->Transaction, 1), 0);
    EXPECT_THROW(ItemCostPrice(station->Transaction, 7, 1, 1), std::exception);
}

// A document line of the chain file with its fields at their columns.
QString ChainLine(const QString &date, const QString &account, const QString &number, const QString &description,
                  const QString &quantity, const QString &vat, const QString &value, const QString &checkValue,
                  const QString &code)
{
    // The line starts as 180 blanks, and each text overwrites as many characters as it has, so the
    // length stays 180 and later columns do not move. A text longer than the gap to the next
    // column loses its end to the next put: the account has 16 characters, from 23 to 38.
    QString line(180, u' ');
    // Columns are counted from 1, as in the calls below, and string positions from 0.
    auto put = [&line](int column, const QString &text) { line.replace(column - 1, text.size(), text); };
    put(1, date);
    put(23, account);
    put(39, number);
    put(63, description);
    put(113, quantity);
    put(121, vat);
    put(142, value);
    put(158, checkValue);
    put(166, code);
    return line;
}

// Adds a supplier, a purchase series and a small chain file that the derived tests share. The kind
// id of the series is looked up in DOCKIND, so a test that needs it reads it back from the series
// row.
class ChainImportTest : public LineImportTest
{
protected:
    void SetUp() override
    {
        LineImportTest::SetUp();
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (20, 1, 'S01', 'Προμ')"));
        // A purchase series priced at the retail price taken as net.
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                            "DS_PRINTMODE) VALUES (30, 'ΤΑΓ', 'Αγορές', (SELECT FIRST 1 DK_ID FROM DOCKIND "
                            "WHERE DK_TYPE = 1 ORDER BY DK_ID), 0, 'F', %1, 4)")
                 .arg(SeriesFlags));
    }
    // Used both for the stored series and for the calculator's context in the comparison test; the
    // expected figures hold only while the two are the same.
    static constexpr int SeriesFlags = SeriesFlag::RetailWithoutVat;
    // Three barcode records come first, each with the chain's code, the barcode behind a leading
    // 0, and a type: 0, -1 or 2, where 2 is read only on request. Documents 1001, with two lines,
    // and 1002, with one, follow. The 1003 line stands after an empty line and must never be read.
    QString file() const
    {
        return QStringList({QStringLiteral("68 000111 0B11 0"), QStringLiteral("68 000222 0B21 -1"),
                            QStringLiteral("68 000333 0B12 2"),
                            ChainLine("20260305", "S01", "1001", "Είδος ένα", "2", "1", "5,50", "5,50", "000111"),
                            ChainLine("20260305", "S01", "1001", "Είδος ζυγ", "1", "1", "3", "3", "000333"),
                            ChainLine("20260306", "S01", "1002", "Είδος δύο", "3.5", "2", "7.00", "7", "000222"),
                            QString(), ChainLine("20260307", "S01", "1003", "μετά", "1", "1", "1", "1", "000111")})
                   .join(QStringLiteral("\r\n"));
    }
};

TEST_F(ChainImportTest, ReadsRecordsAndLinesAsTheyStand)
{
    const QStringList split = SplitChainFile(file());
    ASSERT_EQ(split.size(), 6); // the empty line ends the reading
    // With false the type-2 record of code 333 is left out, which gives two barcodes; with true
    // there are three. The document lines do not depend on this: all three are read either way,
    // and 333 then simply has no barcode.
    const TChainFile plain = ReadChainFile(split, false);
    ASSERT_EQ(plain.Barcodes.size(), 2);
    EXPECT_EQ(plain.Barcodes.first().Code, QStringLiteral("111"));
    EXPECT_EQ(plain.Barcodes.first().Barcode, QStringLiteral("B11"));
    // The barcode records carry no description. This one comes from the document line with the
    // same chain code.
    EXPECT_EQ(plain.Barcodes.first().Description, QStringLiteral("Είδος ένα"));
    EXPECT_EQ(ReadChainFile(split, true).Barcodes.size(), 3);
    ASSERT_EQ(plain.Lines.size(), 3);
    EXPECT_EQ(plain.Lines.at(0).Date, QDate(2026, 3, 5));
    EXPECT_DOUBLE_EQ(plain.Lines.at(0).Value, 5.5);
    EXPECT_DOUBLE_EQ(plain.Lines.at(2).Quantity, 3.5);
    EXPECT_EQ(plain.Lines.at(2).ChainCode, QStringLiteral("222"));
    EXPECT_EQ(ChainBarcodeOfCode(plain, QStringLiteral("222")), QStringLiteral("B21"));
    EXPECT_TRUE(ChainBarcodeOfCode(plain, QStringLiteral("333")).isEmpty());
    // A text of zeros only is kept whole, so a code cannot become empty.
    EXPECT_EQ(StripLeadingZeros(QStringLiteral("000")), QStringLiteral("000"));
    // A quote character does not move the later columns.
    const TChainFile quoted =
        ReadChainFile({ChainLine("20260305", "S01", "1001", "Είδος \"Α\"", "2", "1", "5", "5", "111")}, false);
    EXPECT_DOUBLE_EQ(quoted.Lines.first().Quantity, 2);
    EXPECT_EQ(quoted.Lines.first().ChainCode, QStringLiteral("111"));
}

TEST_F(ChainImportTest, CheckRefusesLockedDatesAndNegativeFigures)
{
    TChainFile chain = ReadChainFile(SplitChainFile(file()), false);
    // The last argument is the lock date, and it is itself locked. With 4 March both documents
    // pass, as the earliest is dated the 5th. With 5 March document 1001 is refused, and its two
    // lines give one error, not two.
    TChainCheck check = CheckChainLines(chain, {}, QDate(2026, 3, 4));
    EXPECT_TRUE(check.Errors.isEmpty());
    EXPECT_EQ(check.Documents, 2);
    check = CheckChainLines(chain, {}, QDate(2026, 3, 5));
    ASSERT_EQ(check.Errors.size(), 1);
    EXPECT_TRUE(check.Errors.first().endsWith(QStringLiteral(": 1")));
    // The figure and its text are changed together: the check is on the number, but the message
    // quotes the text as it stood in the file.
    chain.Lines[1].CheckValue = -1;
    chain.Lines[1].CheckValueText = QStringLiteral("-1");
    chain.Lines[2].Quantity = -2;
    chain.Lines[2].QuantityText = QStringLiteral("-2");
    // An empty lock date locks nothing, so only the two negative figures are told, with line
    // numbers counted from 1.
    check = CheckChainLines(chain, {}, QDate());
    EXPECT_EQ(check.Errors, QStringList({QStringLiteral("-1 - Λανθσαμένη αξία, γραμμή: 2"),
                                         QStringLiteral("-2 - Λανθασμένη ποσότητα, γραμμή: 3")}));
}

TEST_F(ChainImportTest, TwoNumbersMakeTwoSavedDocuments)
{
    TChainFile chain = ReadChainFile(SplitChainFile(file()), false);
    TChainChoice choice;
    choice.SeriesCode = QStringLiteral("ΤΑΓ");
    TInsParam params = ChainImportParams();
    const TChainItems items = CollectChainItems(chain, params, choice, -1, -1, station->Transaction);
    EXPECT_TRUE(items.Errors.isEmpty()) << items.Errors.join(u'|').toStdString();
    THeadlessDocument target(station->Transaction, 1);
    // Taken before the import, so the queries below count only what this import stored.
    const int before = lastDocument();
    const TChainImportResult result = ImportChainDocuments(chain, choice, target, station->Transaction);
    EXPECT_EQ(result.Saved, 2) << result.Errors.join(u'|').toStdString();
    // Without weighed items code 333 has no barcode. Its line is left out and reported, yet
    // document 1001 is still saved with its other line; a missing barcode does not hold the
    // document back.
    EXPECT_EQ(result.LeftOut, QStringList{QStringLiteral("333 Είδος ζυγ")});
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID > %1 AND DS_ID = 30 AND ACC_ID = 20")
                        .arg(before))
                  .toInt(),
              2);
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(RC_NO, ',') FROM (SELECT RC_NO FROM RECEIPT WHERE RC_ID > %1 "
                                   "ORDER BY RC_ID)")
                        .arg(before))
                  .toString(),
              QStringLiteral("1001,1002"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IS_QUANT FROM ITEMSALE WHERE IT_BARCODE = 'B21' AND RC_ID > %1")
                               .arg(before))
                         .toDouble(),
                     3.5);

    // With weighed items the type-2 record is used, and its barcode is listed when unknown to the database.
    exec(QStringLiteral("DELETE FROM ITEMPRICE WHERE IP_ID = 12"));
    params.PluItems = true;
    // Read again with true, as the first reading left the type-2 record out. Its barcode B12 no
    // longer has a price row, so it now shows up as an error under its barcode instead of its
    // chain code.
    TChainFile weighed = ReadChainFile(SplitChainFile(file()), true);
    const TChainItems unknown = CollectChainItems(weighed, params, choice, -1, -1, station->Transaction);
    EXPECT_EQ(unknown.Errors, QStringList{QStringLiteral("B12 Είδος ζυγ - Αγνωστο barcode")});
}

TEST_F(ChainImportTest, SavedLinesAndSlotTotalsAreTheCalculators)
{
    // B11 at 24% in slot 1, B21 at 13% in slot 2; the purchase series takes net prices.
    exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, '1', 24, 17, 1)"));
    exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (2, '2', 13, 9, 1)"));
    exec(QStringLiteral("UPDATE ITEM SET VAT_ID = 2 WHERE IT_ID = 2"));
    const TCalcDecimals decimals = ProgramCalcDecimals();
    // The figures worked out by hand further down hold only for two decimals, so the test stops
    // here if the program is set otherwise.
    ASSERT_EQ(decimals.Currency, 2);
    ASSERT_EQ(decimals.Disc, 2);
    TChainChoice choice;
    choice.SeriesCode = QStringLiteral("ΤΑΓ");
    // Imports one document with a B11 and a B21 line and returns its id. The number is a parameter
    // because the two documents made here need different ones: the same number in the series
    // counts as already stored.
    const auto import = [&](const QString &number) {
        const QString text = QStringList({QStringLiteral("68 000111 0B11 0"), QStringLiteral("68 000222 0B21 -1"),
                                          ChainLine("20260305", "S01", number, "Ένα", "2", "1", "5,50", "5,50", "000111"),
                                          ChainLine("20260305", "S01", number, "Δύο", "3", "2", "7.00", "7", "000222")})
                                 .join(QStringLiteral("\r\n"));
        THeadlessDocument target(station->Transaction, 1);
        const int before = lastDocument();
        const TChainImportResult result =
            ImportChainDocuments(ReadChainFile(SplitChainFile(text), false), choice, target, station->Transaction);
        EXPECT_EQ(result.Saved, 1) << result.Errors.join(u'|').toStdString();
        EXPECT_TRUE(result.LeftOut.isEmpty());
        return value(QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT WHERE RC_ID > %1").arg(before)).toInt();
    };
    // The barcode is enough to find the line, as each of the two appears once in a document.
    const auto line = [](int rcId, const char *barcode, const char *column) {
        return value(QStringLiteral("SELECT %1 FROM ITEMSALE WHERE RC_ID = %2 AND IT_BARCODE = '%3'")
                         .arg(QLatin1String(column))
                         .arg(rcId)
                         .arg(QLatin1String(barcode)))
            .toDouble();
    };
    const auto header = [](int rcId, const QString &column) {
        return value(QStringLiteral("SELECT %1 FROM RECEIPT WHERE RC_ID = %2").arg(column).arg(rcId)).toDouble();
    };

    // The calculator called directly on the same lines: the retail price 10 of the
    // series' price source, the typed value turned into the discount, then the totals pass.
    const int kindId = value(QStringLiteral("SELECT DK_ID FROM DOCSERIES WHERE DS_ID = 30")).toInt();
    TDocKind kind;
    kind.Id = kindId;
    kind.Type = 1;
    kind.QuantIn = value(QStringLiteral("SELECT DK_ST_IQF FROM DOCKIND WHERE DK_ID = %1").arg(kindId)).toInt();
    kind.QuantOut = value(QStringLiteral("SELECT DK_ST_OQF FROM DOCKIND WHERE DK_ID = %1").arg(kindId)).toInt();
    // The lines are handed back through the reference because the calculator writes its results
    // into them, and compare reads net value, value and applied rate from there. The order
    // matters: the typed value has to become a discount before the totals are worked out.
    const auto expected = [&](int vatFlag, std::vector<TDocLine> &lines) {
        lines.resize(2);
        const double typed[] = {5.5, 7};
        for (std::size_t i = 0; i < 2; ++i) {
            lines[i].Quant = i == 0 ? 2 : 3;
            lines[i].Price = 10;
            lines[i].VatData = i == 0 ? 24 : 13;
            lines[i].VatData2 = i == 0 ? 17 : 9;
            lines[i].VatCode = i == 0 ? QStringLiteral("1") : QStringLiteral("2");
            lines[i].KindId = kindId;
            lines[i].Kind = kind;
            LineValueToDiscount(lines[i], typed[i], decimals);
        }
        const TLineContext context = DocumentLineContext(kind, SeriesFlags, kindId, 0, vatFlag, decimals);
        // Follows from RetailWithoutVat: the retail price 10 is taken as net, and VAT is added on
        // top of it.
        EXPECT_FALSE(context.PricesIncludeVat);
        return HeaderTotalsOf(RecalcTotals(lines, context, true), decimals.Currency);
    };
    const auto compare = [&](int rcId, int vatFlag) {
        std::vector<TDocLine> lines;
        const THeaderTotals totals = expected(vatFlag, lines);
        const char *barcodes[] = {"B11", "B21"};
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(barcodes[i]);
            EXPECT_NEAR(line(rcId, barcodes[i], "IS_QUANT"), lines[i].Quant, 1e-9);
            EXPECT_NEAR(line(rcId, barcodes[i], "IS_PRICE"), lines[i].Price, 1e-9);
            EXPECT_NEAR(line(rcId, barcodes[i], "IS_DISCP"), lines[i].DiscP, 1e-9);
            EXPECT_NEAR(line(rcId, barcodes[i], "IS_DISC"), lines[i].Disc, 1e-3);
            EXPECT_NEAR(line(rcId, barcodes[i], "IS_NETVALUE"), lines[i].NetValue, 1e-9);
            EXPECT_NEAR(line(rcId, barcodes[i], "IS_VALUE"), lines[i].Value, 1e-9);
            EXPECT_NEAR(line(rcId, barcodes[i], "VAT_DATA"), lines[i].AppliedRate, 1e-9);
            EXPECT_EQ(int(line(rcId, barcodes[i], "IS_KIND")), kindId);
        }
        // All eight slots are compared, not only the two in use, so an amount stored in a wrong
        // slot is noticed. Column RC_TOTNV1 belongs to index 0.
        for (int slot = 1; slot <= 8; ++slot) {
            SCOPED_TRACE(slot);
            EXPECT_NEAR(header(rcId, QStringLiteral("RC_TOTNV%1").arg(slot)), totals.TotNV[std::size_t(slot - 1)], 1e-9);
            EXPECT_NEAR(header(rcId, QStringLiteral("RC_TOTFV%1").arg(slot)), totals.TotFV[std::size_t(slot - 1)], 1e-9);
        }
        EXPECT_NEAR(header(rcId, QStringLiteral("RC_VALUE")), totals.Value, 1e-9);
        EXPECT_EQ(int(header(rcId, QStringLiteral("RC_VATFLAG"))), vatFlag);
        return totals;
    };

    const int taxed = import(QStringLiteral("2001"));
    const THeaderTotals totals = compare(taxed, 1);
    // By hand: 2 x 10 typed as 5.50 is a 72.5% discount, net 5.50, VAT 24% 1.32;
    // 3 x 10 typed as 7.00 is 76.67%, net 7.00 (6.999 rounded), VAT 13% 0.91.
    EXPECT_DOUBLE_EQ(line(taxed, "B11", "IS_DISCP"), 72.5);
    EXPECT_DOUBLE_EQ(line(taxed, "B11", "IS_NETVALUE"), 5.5);
    EXPECT_DOUBLE_EQ(line(taxed, "B11", "IS_VALUE"), 6.82);
    // The amount of the discount: 72.5% of 20.
    EXPECT_NEAR(line(taxed, "B11", "IS_DISC"), 14.5, 1e-3);
    EXPECT_DOUBLE_EQ(line(taxed, "B21", "IS_DISCP"), 76.67);
    EXPECT_DOUBLE_EQ(line(taxed, "B21", "IS_NETVALUE"), 7);
    EXPECT_DOUBLE_EQ(line(taxed, "B21", "IS_VALUE"), 7.91);
    EXPECT_DOUBLE_EQ(header(taxed, QStringLiteral("RC_TOTNV1")), 5.5);
    EXPECT_DOUBLE_EQ(header(taxed, QStringLiteral("RC_TOTFV1")), 1.32);
    EXPECT_DOUBLE_EQ(header(taxed, QStringLiteral("RC_TOTNV2")), 7);
    EXPECT_DOUBLE_EQ(header(taxed, QStringLiteral("RC_TOTFV2")), 0.91);
    // The nets and VATs of both slots added up: 5.50 + 1.32 + 7.00 + 0.91.
    EXPECT_DOUBLE_EQ(header(taxed, QStringLiteral("RC_VALUE")), 14.73);
    EXPECT_DOUBLE_EQ(totals.Value, 14.73);

    // A VAT-exempt supplier: the header takes the party's flag and the lines carry no VAT.
    exec(QStringLiteral("UPDATE ACCOUNT SET ACC_VATFLAG = 0 WHERE ACC_ID = 20"));
    const int exempt = import(QStringLiteral("2002"));
    compare(exempt, 0);
    EXPECT_DOUBLE_EQ(line(exempt, "B21", "IS_VALUE"), 7);
    EXPECT_DOUBLE_EQ(line(exempt, "B21", "VAT_DATA"), 0);
    EXPECT_DOUBLE_EQ(header(exempt, QStringLiteral("RC_TOTFV1")), 0);
    // Only the nets are left: 5.50 + 7.00. The typed values count as net for an exempt supplier
    // too, so they do not change.
    EXPECT_DOUBLE_EQ(header(exempt, QStringLiteral("RC_VALUE")), 12.5);
}

// A chain line enters as a typed line would: the price from the series' price
// source, the party's discount on the line, in the header percent, or from the
// supplier's price list; a typed value then turns into the discount.
TEST_F(ChainImportTest, LinesTakeTheSeriesPriceAndThePartysDiscount)
{
    exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, '1', 24, 17, 1)"));
    exec(QStringLiteral("UPDATE ITEMPRICE SET IP_WHPRICE = 8 WHERE IP_ID = 11"));
    exec(QStringLiteral("UPDATE ACCOUNT SET ACC_DISCP = 10 WHERE ACC_ID = 20"));
    // Valid from yesterday to tomorrow, so it is in force on whatever day the test runs. Its 15%
    // for B11 differs from the supplier's own 10%, which tells the two sources apart.
    exec(QStringLiteral("INSERT INTO PRICELIST (PL_ID, PL_CODE, PL_NAME, ACC_ID, PL_ACTIVE, PL_DATE1, PL_DATE2, "
                        "REC_VERSION) VALUES (1, 'P1', 'Λίστα', 20, 'T', CURRENT_DATE - 1, CURRENT_DATE + 1, 1)"));
    exec(QStringLiteral("INSERT INTO PRICELISTDATA (PLD_ID, PL_ID, IT_BARCODE, PLD_DISCP, REC_VERSION) "
                        "VALUES (1, 1, 'B11', 15, 1)"));
    struct Case
    {
        const char *name;
        int flags;            // DS_FLAG of the series
        const char *inHeader; // SUPPLIERDISC_INTOTAL
        const char *priceList; // DS_SUPPDISCP
        const char *value;    // the chain line's value for 2 pieces ("0": none)
        double price;
        double discount;
        double lineValue; // IS_VALUE
        double headerDisc; // RC_DISC
    };
    // In the price list case 15% replaces the party's 10% instead of adding to it: 16 less 15% is
    // 13.60, with VAT 16.86. In the last case the typed value wins over the party's discount in
    // the same way. The first two end at the same 17.86, and only the discount columns show which
    // way was taken.
    const Case cases[] = {
        // Wholesale 8 x 2 = 16 less 10% = 14.40, VAT 24%.
        {"party discount on the line", SeriesFlag::WholesalePrice, "F", "F", "0", 8, 10, 17.86, 0},
        // The line keeps 16 (19.84 with VAT); the header's 10% takes 1.98 off it.
        {"party discount in the header", SeriesFlag::WholesalePrice, "T", "F", "0", 8, 0, 17.86, 1.98},
        {"supplier's price list", SeriesFlag::WholesalePrice, "F", "T", "0", 8, 15, 16.86, 0},
        // The retail price 10 as net: 20 typed as 15 is a 25% discount.
        {"typed value", SeriesFlag::RetailWithoutVat, "F", "F", "15", 10, 25, 18.6, 0},
    };
    // Counted up before use, so the cases import 3001 to 3004. A repeated number would be refused
    // as already stored, and the queries find their document by it.
    int number = 3000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE DOCSERIES SET DS_FLAG = %1, DS_SUPPDISCP = '%2' WHERE DS_ID = 30")
                 .arg(c.flags)
                 .arg(QLatin1String(c.priceList)));
        // Set in every round, so no case depends on what the one before it left behind.
        SetAppInfoValue(QStringLiteral("SUPPLIERDISC_INTOTAL"), QLatin1String(c.inHeader));
        const QString no = QString::number(++number);
        const QString text = QStringList({QStringLiteral("68 000111 0B11 0"),
                                          ChainLine("20260305", "S01", no, "Ένα", "2", "1", QLatin1String(c.value),
                                                    QLatin1String(c.value), "000111")})
                                 .join(QStringLiteral("\r\n"));
        TChainChoice choice;
        choice.SeriesCode = QStringLiteral("ΤΑΓ");
        // Built after the series and the parameter have been changed, so that it cannot hold
        // values from an earlier case.
        THeadlessDocument target(station->Transaction, 1);
        const TChainImportResult result =
            ImportChainDocuments(ReadChainFile(SplitChainFile(text), false), choice, target, station->Transaction);
        ASSERT_EQ(result.Saved, 1) << result.Errors.join(u'|').toStdString();
        // A line belongs to its header by two columns, RC_ID and the position, so the join needs
        // both. The column name and the number are filled in later by arg.
        const QString line = QStringLiteral("SELECT %1 FROM ITEMSALE I JOIN RECEIPT R ON R.RC_ID = I.RC_ID "
                                            "AND R.RC_POS = I.IS_POS WHERE R.RC_NO = '%2'");
        EXPECT_DOUBLE_EQ(value(line.arg(QStringLiteral("I.IS_PRICE"), no)).toDouble(), c.price);
        EXPECT_DOUBLE_EQ(value(line.arg(QStringLiteral("I.IS_DISCP"), no)).toDouble(), c.discount);
        EXPECT_DOUBLE_EQ(value(line.arg(QStringLiteral("I.IS_VALUE"), no)).toDouble(), c.lineValue);
        EXPECT_DOUBLE_EQ(value(line.arg(QStringLiteral("R.RC_DISC"), no)).toDouble(), c.headerDisc);
    }
}

// Unattended imports run without the program's main database module: the
// document reads the parameters it needs on its own transaction.
TEST_F(ChainImportTest, AnImportWithoutTheMainDatabaseModuleReadsItsParametersOnItsOwnTransaction)
{
    exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, '1', 24, 17, 1)"));
    exec(QStringLiteral("UPDATE ITEMPRICE SET IP_WHPRICE = 8 WHERE IP_ID = 11"));
    exec(QStringLiteral("UPDATE ACCOUNT SET ACC_DISCP = 10 WHERE ACC_ID = 20"));
    exec(QStringLiteral("UPDATE DOCSERIES SET DS_FLAG = %1 WHERE DS_ID = 30").arg(SeriesFlag::WholesalePrice));
    // The figures of the first two cases of the test above: finding them again shows that
    // SUPPLIERDISC_INTOTAL was really read, and not replaced by a default, since the two values
    // give different results.
    const struct
    {
        const char *inHeader; // SUPPLIERDISC_INTOTAL
        double discount;      // IS_DISCP
        double headerDisc;    // RC_DISC
    } cases[] = {{"F", 10, 0}, {"T", 0, 1.98}};
    int number = 4000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inHeader);
        SetAppInfoValue(QStringLiteral("SUPPLIERDISC_INTOTAL"), QLatin1String(c.inHeader));
        const QString no = QString::number(++number);
        const QString text = QStringList({QStringLiteral("68 000111 0B11 0"),
                                          ChainLine("20260305", "S01", no, "Ένα", "2", "1", "0", "0", "000111")})
                                 .join(QStringLiteral("\r\n"));
        TChainChoice choice;
        choice.SeriesCode = QStringLiteral("ΤΑΓ");
        TChainImportResult result;
        {
            // Takes the global away for the whole life of the import, from building the document
            // on. Any use of DataMod along this way would meet a null pointer. It is put back at
            // the end of the block, as the code outside counts on it again.
            TDataMod *const main = std::exchange(DataMod, nullptr);
            THeadlessDocument target(station->Transaction, 1);
            result = ImportChainDocuments(ReadChainFile(SplitChainFile(text), false), choice, target,
                                          station->Transaction);
            DataMod = main;
        }
        ASSERT_EQ(result.Saved, 1) << result.Errors.join(u'|').toStdString();
        const QString line = QStringLiteral("SELECT %1 FROM ITEMSALE I JOIN RECEIPT R ON R.RC_ID = I.RC_ID "
                                            "AND R.RC_POS = I.IS_POS WHERE R.RC_NO = '%2'");
        EXPECT_DOUBLE_EQ(value(line.arg(QStringLiteral("I.IS_DISCP"), no)).toDouble(), c.discount);
        EXPECT_DOUBLE_EQ(value(line.arg(QStringLiteral("R.RC_DISC"), no)).toDouble(), c.headerDisc);
    }
}

TEST_F(ChainImportTest, UnknownChainItemsAreCollectedForCreation)
{
    // Removes the price row of barcode B21, so the chain's code 222 leads to an unknown barcode.
    // B11 is still known, which leaves one new item.
    exec(QStringLiteral("DELETE FROM ITEMPRICE WHERE IP_ID = 21"));
    TChainFile chain = ReadChainFile(SplitChainFile(file()), false);
    TInsParam params;
    params.ImportItems = true;
    params.CheckField = 1;
    params.CodeComposition = 2;
    params.ItemCodePrefix = QStringLiteral("M");
    TChainChoice choice;
    choice.SupplierId = 20;
    // The 4 and 5 are passed through to the new row as its stock unit and its ledger group, and
    // the supplier of the choice becomes its AccId.
    const TChainItems items = CollectChainItems(chain, params, choice, 4, 5, station->Transaction);
    ASSERT_EQ(items.NewItems.size(), 1);
    const TNewItemRow &row = items.NewItems.first();
    // Composition 2 puts the prefix before the supplier's code, which for a chain file is the
    // chain's own code without leading zeros.
    EXPECT_EQ(row.Code, QStringLiteral("M222"));
    EXPECT_EQ(row.Barcode, QStringLiteral("B21"));
    EXPECT_EQ(row.SupCode, QStringLiteral("222"));
    EXPECT_EQ(row.AccId, 20);
    EXPECT_EQ(row.CommonPrice, QStringLiteral("T"));
    EXPECT_EQ(row.StockUnit, 4);
    EXPECT_EQ(row.GlGroup, 5);
}

// The chain's file of documents 1001 and 1002 imported with both postings on.
class ChainImportPostingTest : public ChainImportTest
{
protected:
    void SetUp() override
    {
        ChainImportTest::SetUp();
        posting.emplace();
    }
    void TearDown() override
    {
        // Posting was turned on after the base set-up, so it is dropped before the base is taken
        // down.
        posting.reset();
        ChainImportTest::TearDown();
    }
    // An optional, so that its life is bounded by SetUp and TearDown and not by the fixture
    // object, which is constructed before the database is set up.
    std::optional<TOnlinePosting> posting;
    QString databasePath() const override
    {
        // With a server prefix the path becomes prefix:path, and connections go through that
        // server. Without one the plain file path is used.
        return TestDatabase::serverPrefix().isEmpty() ? db.path() : TestDatabase::serverPrefix() + u':' + db.path();
    }

    // Uses the transaction it is given and a document of its own, never the fixture's, so two
    // stations can run it at the same time on different threads.
    TChainImportResult import(fb::Transaction &transaction) const
    {
        TChainChoice choice;
        choice.SeriesCode = QStringLiteral("ΤΑΓ");
        THeadlessDocument target(transaction, 1);
        return ImportChainDocuments(ReadChainFile(SplitChainFile(file()), false), choice, target, transaction);
    }

    // The documents with their lines, and every total they posted.
    static QStringList stored()
    {
        // Ends the running transaction and starts a new one, so that the rows read include what
        // the stations have committed in the meantime.
        if (DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.commit();
        DataMod->IBTransaction.start();
        // The document rows come first, then the item totals and the account totals, each in a
        // fixed order so that two results can be compared as lists. Record ids of the documents
        // are left out, because they change when a file is imported again.
        return StoredRows(DataMod->IBTransaction,
                          QStringLiteral("SELECT R.RC_NO, R.RC_VALUE, (SELECT COUNT(*) FROM ITEMSALE S WHERE "
                                         "S.RC_ID = R.RC_ID AND S.IS_POS = R.RC_POS) AS LINES FROM RECEIPT R WHERE "
                                         "R.DS_ID = 30 ORDER BY R.RC_NO"))
            + StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT IP_ID, FP_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2 FROM ITEMPTOTAL "
                                        "ORDER BY IP_ID, FP_ID"))
            + StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT ACC_ID, FP_ID, ATL_V1, ATL_V2 FROM ACCOUNTTOTAL ORDER BY ACC_ID, FP_ID"));
    }
};

// The same file again finds its documents stored: it passes them by and lists
// them, and neither a document nor a total is there twice.
TEST_F(ChainImportPostingTest, TheFileImportedTwiceStoresAndPostsEachDocumentOnce)
{
    const TChainImportResult first = import(station->Transaction);
    ASSERT_EQ(first.Saved, 2) << first.Errors.join(u'|').toStdString();
    const QStringList once = stored();
    ASSERT_EQ(once.filter(QStringLiteral("RC_NO=")).size(), 2);
    const TChainImportResult again = import(station->Transaction);
    EXPECT_EQ(again.Saved, 0);
    EXPECT_EQ(again.Errors, (QStringList{QStringLiteral("1001 - Το παραστατικό είναι ήδη καταχωρημένο."),
                                         QStringLiteral("1002 - Το παραστατικό είναι ήδη καταχωρημένο.")}));
    // Compares totals as well as documents: a second posting would double the amounts without
    // adding a row.
    EXPECT_EQ(stored(), once);

    // A document deleted takes its identity with it: the file brings it in again.
    exec(QStringLiteral("DELETE FROM ITEMSALE S WHERE EXISTS (SELECT 1 FROM RECEIPT R WHERE R.RC_ID = S.RC_ID AND "
                        "R.RC_POS = S.IS_POS AND R.RC_NO = '1001')"));
    exec(QStringLiteral("DELETE FROM RECEIPT WHERE RC_NO = '1001'"));
    // The test deletes only the lines and the header, yet of the two claims just that of 1002 is
    // left. Without this the next import would refuse 1001 as already stored.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DOCCLAIM")).toInt(), 1);
    EXPECT_EQ(import(station->Transaction).Saved, 1);
}

// Two stations importing the file at once: the first stands inside the insert of
// its first document's header when the second comes to it. The second waits for
// the first, then finds each document stored and lists it.
TEST_F(ChainImportPostingTest, TwoStationsImportingTheFileAtOnceStoreEachDocumentOnce)
{
    const QString path = DataMod->IBase.databaseName();
    const QStringList params = DataMod->IBase.params();
    // Lets the test stop a chosen connection inside its insert into RECEIPT, which fixes the order
    // of events instead of leaving it to chance.
    THeldInserts held(path, params, QStringLiteral("RECEIPT"));
    Station other(path, params);
    // The results of one station's thread. Both objects are declared after held and other, so they
    // are destroyed before them, also when an ASSERT leaves the test early.
    struct Run
    {
        TChainImportResult result;
        QString failure;
        std::unique_ptr<TStationThread> thread;
        bool Done() const { return thread && thread->Done(); }
    } first, second;
    const auto start = [this](Run &run, fb::Transaction &transaction) {
        // The inner lambda refers to the caller's objects and not to start's parameters, so it
        // stays valid after start has returned. An exception is kept as text and judged on the
        // test's own thread after the join.
        run.thread = std::make_unique<TStationThread>([this, &run, &transaction] {
            try {
                run.result = import(transaction);
            } catch (const std::exception &error) {
                run.failure = QString::fromUtf8(error.what());
            }
        });
    };
    // Both ids are read before any thread starts, as from then on each transaction is in use by
    // its thread.
    const qint64 firstAttachment = AttachmentOf(station->Transaction);
    const qint64 secondAttachment = AttachmentOf(other.Transaction);
    held.Hold(firstAttachment);
    start(first, station->Transaction);
    // The second station may start only once the first is really inside the insert. If the first
    // ends without getting there, Done stops the waiting.
    ASSERT_TRUE(WaitUntilRunning(path, params, firstAttachment, {QStringLiteral("INSERT INTO RECEIPT")},
                                 [&first] { return first.Done(); }));
    start(second, other.Transaction);
    // The result is kept and judged later. An ASSERT here would leave the test with the first
    // station still held and both threads running.
    const bool waited = WaitUntilRunning(path, params, secondAttachment,
                                         {QStringLiteral("DOCCLAIM"), QStringLiteral("TOTAL")},
                                         [&second] { return second.Done(); });
    // Must come before the joins: the first station cannot finish while its insert is held, and
    // the second is waiting for the first.
    held.Release();
    first.thread->Join();
    second.thread->Join();
    EXPECT_TRUE(waited) << "the second station waits for the first";
    EXPECT_TRUE(first.failure.isEmpty() && second.failure.isEmpty())
        << first.failure.toStdString() << second.failure.toStdString();
    // Once the first has committed the document it held, either may store the next.
    EXPECT_EQ(first.result.Saved + second.result.Saved, 2);
    // Two stations with two documents each make four attempts: two are saved and two are listed as
    // already stored.
    EXPECT_EQ((first.result.Errors + second.result.Errors).filter(QStringLiteral("είναι ήδη καταχωρημένο")).size(), 2)
        << (first.result.Errors + second.result.Errors).join(u'|').toStdString();
    // Document 1001 is certain to be refused to the second station, as the first was already
    // inserting it; for 1002 either may have been the faster one.
    EXPECT_TRUE(second.result.Errors.contains(QStringLiteral("1001 - Το παραστατικό είναι ήδη καταχωρημένο.")));
    EXPECT_EQ(stored().filter(QStringLiteral("RC_NO=")).size(), 2);
    const QStringList both = stored();
    // What one import posts: the stored documents' totals, rebuilt, are the same.
    exec(QStringLiteral("DELETE FROM ITEMSALE S WHERE EXISTS (SELECT 1 FROM RECEIPT R WHERE R.RC_ID = S.RC_ID AND "
                        "R.RC_POS = S.IS_POS AND R.DS_ID = 30)"));
    exec(QStringLiteral("DELETE FROM RECEIPT WHERE DS_ID = 30"));
    // The totals are emptied along with the documents, so the single import that follows builds
    // them from nothing and gives the figures to compare with.
    exec(QStringLiteral("DELETE FROM ITEMPTOTAL"));
    exec(QStringLiteral("DELETE FROM ACCOUNTTOTAL"));
    ASSERT_EQ(import(station->Transaction).Saved, 2);
    // Skips the two document rows at the front and compares the totals alone. Had both stations
    // posted the same document, its amounts would be larger here than after one import.
    EXPECT_EQ(stored().mid(2), both.mid(2));
}

} // namespace
