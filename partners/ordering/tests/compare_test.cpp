/*
 * Checks the receipt comparison against a test database that holds two known items. Text lines
 * pass through the same lookup, merge and comparison as in the program, and the verdicts,
 * quantities and order of the result are examined. A decimal comma is set for each test and the
 * earlier separator put back afterwards, because that setting is shared by the whole process.
 */
#include <partners/ordering/ReceiptComparison.h>

#include <testsupport/itemsfixture.h>

#include <core/data/AppInfo.h>
#include <core/data/displayformat.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Registers barcode K1 for item I1 and K2 for item I2; other barcodes in the tests are therefore
// unknown.
class CompareTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the items below are written to its database.
        ItemsTest::SetUp();
        saved = ProgramFormatSettings().decimalSeparator;
        ProgramFormatSettings().decimalSeparator = u',';
        addItem(9001, u"I1"_s);
        addPrice(9001, 9001, u"K1"_s);
        addItem(9002, u"I2"_s);
        addPrice(9002, 9002, u"K2"_s);
    }
    void TearDown() override
    {
        ProgramFormatSettings().decimalSeparator = saved;
        ItemsTest::TearDown();
    }

    // Runs both lists through the full path from text to verdict; the values flag stands for
    // comparing two documents.
    QList<TCompareResultRow> compare(const QStringList &lines1, const QStringList &lines2, bool values = false)
    {
        QList<TCompareInputRow> input1;
        QList<TCompareInputRow> input2;
        AddCompareInputLines(DataMod->IBTransaction, input1, lines1, u"a.txt"_s);
        AddCompareInputLines(DataMod->IBTransaction, input2, lines2, u"b.txt"_s);
        return CompareInputs(input1, input2, values);
    }

    QChar saved;
};

TEST_F(CompareTest, VerdictsOfTheThreePasses)
{
    // Each case names the expected verdict number and both quantities, where nullopt marks a list
    // that lacks the item. The case with 0,1 and 0,2 against 0,3 needs the rounding to three
    // decimals to count as the same.
    const struct
    {
        const char *name;
        QStringList lines1;
        QStringList lines2;
        bool values;
        int type;
        std::optional<double> quantity1;
        std::optional<double> quantity2;
        double difference;
        double valueDifference;
    } cases[] = {
        {"duplicates merged", {u"K1 2 0"_s, u"K1 3 0"_s}, {u"K1 5 0"_s}, false, 0, 5, 5, 0, 0},
        {"unknown in both", {u"ZZ 1 0"_s}, {u"ZZ 4 0"_s}, false, 3, 1, 4, 3, 0},
        {"only in input 2", {u"K2 1 0"_s}, {u"K1 4 0"_s}, false, 2, std::nullopt, 4, 4, 0},
        {"document values differ", {u"K1 2 10,00"_s}, {u"K1 2 10,01"_s}, true, 1, 2, 2, 0, 0.01},
        {"values of other sources are not compared", {u"K1 2 10,00"_s}, {u"K1 2 0"_s}, false, 0, 2, 2, 0, 10},
        {"quantities at three decimals", {u"K1 0,1 0"_s, u"K1 0,2 0"_s}, {u"K1 0,3 0"_s}, false, 0, 0.3, 0.3, 0, 0},
        {"quantities differ", {u"K1 1 0"_s}, {u"K1 1,001 0"_s}, false, 1, 1, 1.001, 0.001, 0},
        // A decimal point on a comma workstation reads as no number: quantity 0.
        {"no number", {u"K1 1.5 0"_s}, {u"K1 0 0"_s}, false, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const QList<TCompareResultRow> result = compare(c.lines1, c.lines2, c.values);
        // A result can hold further rows, as when K2 stands in one list and K1 in the other, so
        // the row is picked by the first barcode of the second list.
        const auto row = std::find_if(result.begin(), result.end(), [&c](const TCompareResultRow &r) {
            return r.Barcode == c.lines2.first().section(u' ', 0, 0);
        });
        ASSERT_NE(row, result.end()) << c.name;
        EXPECT_EQ(row->Type, c.type) << c.name;
        EXPECT_EQ(row->Quantity1.has_value(), c.quantity1.has_value()) << c.name;
        if (c.quantity1) {
            EXPECT_NEAR(*row->Quantity1, *c.quantity1, 1e-9) << c.name;
        }
        // Read without a check because each case has its barcode in the second list.
        EXPECT_NEAR(*row->Quantity2, *c.quantity2, 1e-9) << c.name;
        EXPECT_NEAR(row->Difference(), c.difference, 1e-9) << c.name;
        EXPECT_NEAR(row->ValueDifference(), c.valueDifference, 1e-9) << c.name;
    }
}

TEST_F(CompareTest, RowsTakeTheItemMasterAndSortByBarcode)
{
    // No barcode is shared, so each of the four lines gives its own row: A0, K1, K2, X9. The
    // unknown A0 and X9 get verdict 4, the registered K1 gets 2.
    const QList<TCompareResultRow> result = compare({u"K2 1 0"_s, u"K1 1 0"_s, u"X9 1 0"_s}, {u"A0 1 0"_s});
    ASSERT_EQ(result.size(), 4);
    EXPECT_EQ(result[0].Barcode, u"A0"_s);
    EXPECT_EQ(result[0].Type, 4);
    EXPECT_EQ(result[1].Barcode, u"K1"_s);
    EXPECT_EQ(result[1].Code, u"I1"_s);
    EXPECT_EQ(result[1].Description, u"Είδος I1"_s);
    EXPECT_EQ(result[1].ItemId, 9001);
    EXPECT_EQ(result[1].Type, 2);
    EXPECT_EQ(result[3].Type, 4);
    EXPECT_EQ(CompareVerdictText(3), u"Η εγγραφή δεν είναι καταχωρημένη"_s);
}

TEST_F(CompareTest, TheTextInputStoresItsOwnSeparatorDefault)
{
    // The key must be absent at first, otherwise the read below could not show that it creates it.
    EXPECT_FALSE(value(u"SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'DOCSEP'"_s).isValid());
    EXPECT_EQ(CompareTextSeparator(), u' ');
    EXPECT_EQ(value(u"SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'DOCSEP'"_s).toInt(), 0);
    // The stored index counts only with this switch on; 2 then gives the semicolon.
    SetAppInfoValue(u"IMPORT_ITEM"_s, u"T"_s);
    SetAppInfoInt(u"DOCSEP"_s, 2);
    EXPECT_EQ(CompareTextSeparator(), u';');
}

} // namespace
