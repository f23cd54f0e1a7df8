/*
 * Checks how promotion labels are made and which supplier codes count as sold. The first tests
 * write a real .xlsx and read it with ReadWorkbookLines, which turns rows of one size into lines
 * of fields joined by LineSeparator. The parameterised tests pass such lines to ParseLine and
 * compare the prices and the texts computed from them. The last tests store sales at known
 * distances from today and ask HasRecentSale and NotSoldWithin about them.
 */
#include <partners/okmarkets/OkLabelLists.h>
#include <partners/okmarkets/OkPromotionLabels.h>

#include <core/workbook/PartnerWorkbook.h>

#include <core/data/DataMod.h>
#include <partners/okmarkets/tests/okdatabasetest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

using OkPromotionLabels::LineSeparator;

// A cell of the promotions workbook: empty, text or number.
using TCell = std::variant<std::monostate, const char *, double>;
using TSheet = QList<QList<TCell>>;

// Writes the sheets (rows from 1, columns 1 to 9) into a new .xlsx.
QString WritePromotions(const QString &path, const QList<TSheet> &sheets)
{
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    for (const TSheet &rows : sheets) {
        // Without a name the library numbers the sheets itself. Their order is what matters: the
        // first is read as the in-store sheet and the second as the leaflet.
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        // The library counts rows and columns from 0, so index 0 here is row 1, column 1 in the
        // messages of the import.
        for (int row = 0; row < rows.size(); ++row) {
            for (int column = 0; column < rows[row].size(); ++column) {
                const TCell &cell = rows[row][column];
                // An empty cell matches neither branch and is not written at all. Text and number
                // cells stay different in the file: "2.50" is stored as text, 2.5 as a number.
                if (const auto *text = std::get_if<const char *>(&cell))
                    worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), *text, nullptr);
                else if (const auto *number = std::get_if<double>(&cell))
                    worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), *number, nullptr);
            }
        }
    }
    // The file is written only on closing, so this is where a failure shows. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

// Joins fields with the separator of the code under test, so expected lines and parser input
// follow it if it changes.
QString Line(const QStringList &fields)
{
    return fields.join(LineSeparator);
}

class OkPromotionWorkbookTest : public ::testing::Test
{
protected:
    // The file name is fixed because the refusal messages quote it; a second call in the same test
    // would write over the first file.
    QString promotions(const QList<TSheet> &sheets)
    {
        return WritePromotions(QDir(dir.path()).filePath(QStringLiteral("promo.xlsx")), sheets);
    }
    // Each test has its own fixture and so its own folder, which is removed with it.
    QTemporaryDir dir;
};

// Columns are code, description, unit, first price, offer text, three more prices and size. The
// sheet mixes numbers with a price typed as text, and a size with spaces around it, which must
// still match.
const TSheet InstoreSheet = {
    {"1001", "Γάλα", "ΚΙΛ", 1.99, "1+1", 2.5, "2.50", 3.0, "Μικρό"},
    // No size: the row above's; empty prices read 0.
    {"1002", "Τυρί", "ΤΕΜ", {}, {}, 1.0, {}, {}, {}},
    {"1003", "Ψωμί", "ΤΕΜ", 1.0, "-20%", 0.8, {}, {}, " Μεγάλο "},
    {"1004", "Μέλι", "ΚΙΛ", 9.0, {}, 7.0, {}, {}, {}},
};
// The price typed as "3,20" must read the same as a number cell would.
const TSheet LeafletSheet = {
    {"2001", "Καφές", "ΤΕΜ", "3,20", {}, 2.9, {}, {}, "Μικρό"},
};

TEST_F(OkPromotionWorkbookTest, RowsOfTheAskedSizeFromTheTickedSheetsBecomeLabelLines)
{
    const QString file = promotions({InstoreSheet, LeafletSheet});
    // The line does not keep the sheet's order: the offer text of column 5 comes before the price
    // of column 4. Prices are written with a decimal comma and no trailing zeros, so the text 2.50
    // becomes 2,5 and 3.0 becomes 3.
    const QString milk = Line({u"1001"_s, u"Γάλα"_s, u"ΚΙΛ"_s, u"1+1"_s, u"1,99"_s, u"2,5"_s, u"2,5"_s, u"3"_s});
    const QString cheese = Line({u"1002"_s, u"Τυρί"_s, u"ΤΕΜ"_s, QString(), u"0"_s, u"1"_s, u"0"_s, u"0"_s});
    const QString coffee = Line({u"2001"_s, u"Καφές"_s, u"ΤΕΜ"_s, QString(), u"3,2"_s, u"2,9"_s, u"0"_s, u"0"_s});
    const QString bread = Line({u"1003"_s, u"Ψωμί"_s, u"ΤΕΜ"_s, u"-20%"_s, u"1"_s, u"0,8"_s, u"0"_s, u"0"_s});
    const QString honey = Line({u"1004"_s, u"Μέλι"_s, u"ΚΙΛ"_s, QString(), u"9"_s, u"7"_s, u"0"_s, u"0"_s});
    QStringList refused;
    // Passes the same refused list to every call, so the single check at the end covers all six
    // reads.
    const auto ReadWorkbookLines = [&refused](const QString &file, bool instore, bool leaflet, const QString &size) {
        return OkPromotionLabels::ReadWorkbookLines(file, instore, leaflet, size, refused);
    };
    // Lines come in sheet order, then row order; cheese is included because its empty size takes
    // the one of the milk row.
    EXPECT_EQ(ReadWorkbookLines(file, true, true, u"Μικρό"_s), (QStringList{milk, cheese, coffee}));
    EXPECT_EQ(ReadWorkbookLines(file, true, false, u"Μικρό"_s), (QStringList{milk, cheese}));
    EXPECT_EQ(ReadWorkbookLines(file, false, true, u"Μικρό"_s), QStringList{coffee});
    // Honey has no size of its own and follows bread, not the first row of the sheet.
    EXPECT_EQ(ReadWorkbookLines(file, true, true, u"Μεγάλο"_s), (QStringList{bread, honey}));
    // A size that no row has, or no ticked sheet as in the next check, gives an empty list and no
    // error.
    EXPECT_EQ(ReadWorkbookLines(file, true, true, u"Coop"_s), QStringList());
    EXPECT_EQ(ReadWorkbookLines(file, false, false, u"Μικρό"_s), QStringList());
    EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
}

// A price that is not a plain number (a word, a negative price, an exponent) leaves
// its row out, named by file, row and column, instead of going in as 0 or ending
// the read; the other rows of the size are read. A row of another size is not
// looked at.
TEST_F(OkPromotionWorkbookTest, APriceThatIsNoNumberLeavesItsRowOutAndAnUnreadableFileNamesItself)
{
    // Rows 2 to 4 leave the size empty and still count as the size of row 1, although row 1 itself
    // is refused. Row 5 has a bad price too, but its other size keeps it out of the messages.
    const QString file = promotions({{{"1001", "Γάλα", "ΚΙΛ", "δύο", {}, 1.0, {}, {}, "Μικρό"},
                                      {"1002", "Τυρί", "ΤΕΜ", 2.0, {}, "-1", {}, {}, {}},
                                      {"1003", "Μέλι", "ΚΙΛ", 9.0, {}, 7.0, "1e5", {}, {}},
                                      {"1004", "Ψωμί", "ΤΕΜ", 1.5, {}, {}, {}, {}, {}},
                                      {"1005", "Καφές", "ΤΕΜ", "x", {}, {}, {}, {}, "Μεγάλο"}}});
    QStringList refused;
    EXPECT_EQ(OkPromotionLabels::ReadWorkbookLines(file, true, false, u"Μικρό"_s, refused),
              QStringList{Line({u"1004"_s, u"Ψωμί"_s, u"ΤΕΜ"_s, QString(), u"1,5"_s, u"0"_s, u"0"_s, u"0"_s})});
    EXPECT_EQ(refused,
              (QStringList{u"Αρχείο promo.xlsx, γραμμή 1, πεδίο φύλλο 1, στήλη 4: δεν είναι αριθμός «δύο». Η γραμμή δεν "
                           u"καταχωρήθηκε."_s,
                           u"Αρχείο promo.xlsx, γραμμή 2, πεδίο φύλλο 1, στήλη 6: αρνητικός αριθμός «-1». Η γραμμή δεν "
                           u"καταχωρήθηκε."_s,
                           u"Αρχείο promo.xlsx, γραμμή 3, πεδίο φύλλο 1, στήλη 7: δεν είναι αριθμός «1e5». Η γραμμή δεν "
                           u"καταχωρήθηκε."_s}));
    const QString broken = QDir(dir.path()).filePath(QStringLiteral("broken.xlsx"));
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not a workbook");
    out.close();
    // Caught by hand instead of with EXPECT_THROW, because the path held by the exception is
    // checked as well.
    try {
        OkPromotionLabels::ReadWorkbookLines(broken, true, false, u"Μικρό"_s, refused);
        FAIL() << "an unreadable workbook was read";
    } catch (const EWorkbookError &error) {
        EXPECT_EQ(error.FileName(), broken);
    }
}

// One line to parse with its expected results. Fields follow the order that ReadWorkbookLines
// writes, so Price1 is the fifth field and Price3 the seventh. Name becomes part of the test's
// name and may hold only letters, digits and underscores.
struct TParseCase
{
    const char *Name;
    QStringList Fields;
    double Price1;
    double Price3;
    QString Text1;
    QString Text3;
};

class OkPromotionLineTest : public ::testing::TestWithParam<TParseCase>
{
};

TEST_P(OkPromotionLineTest, PricesAndComputedTexts)
{
    const TParseCase &c = GetParam();
    const OkPromotionLabels::TLabel label = OkPromotionLabels::ParseLine(Line(c.Fields));
    EXPECT_EQ(label.Code, c.Fields.value(0));
    EXPECT_EQ(label.Desc, c.Fields.value(1));
    EXPECT_EQ(label.StockUnit, c.Fields.value(2));
    EXPECT_EQ(label.OfferText, c.Fields.value(3));
    EXPECT_DOUBLE_EQ(label.Price1, c.Price1);
    EXPECT_DOUBLE_EQ(label.Price3, c.Price3);
    EXPECT_EQ(label.Text1, c.Text1);
    EXPECT_EQ(label.Text3, c.Text3);
}

// A price of 0 gives an empty text, and a price above 0 is shown with two decimals, so 2.5 reads
// 2,50€. A field that is no plain price, such as 1,2,3 or -1, parses as 0 here, whereas the
// workbook reader refuses the whole row.
INSTANTIATE_TEST_SUITE_P(
    Lines, OkPromotionLineTest,
    ::testing::Values(
        TParseCase{"FromPrice", {u"1001"_s, u"Γάλα"_s, u"ΤΕΜ"_s, u"1+1"_s, u"1,99"_s, u"1"_s, u"0"_s, u"0"_s},
                   1.99, 0, u"Από 1,99€"_s, QString()},
        TParseCase{"UnitPrice", {u"1002"_s, u"Τυρί"_s, u"ΚΙΛ"_s, QString(), u"0"_s, u"2"_s, u"2.5"_s, u"2"_s},
                   0, 2.5, QString(), u"Αρχ.Τιμή/ΚΙΛ 2,50€"_s},
        TParseCase{"NotNumbers", {u"1003"_s, u"Ψωμί"_s, u"ΤΕΜ"_s, QString(), u"1,2,3"_s, u"1"_s, u"-1"_s, u"0"_s},
                   0, 0, QString(), QString()}),
    [](const ::testing::TestParamInfo<TParseCase> &info) { return std::string(info.param.Name); });

// Items with supplier codes 500 (sold 200 days ago) and 600 (sold 100 days ago).
class OkRecentSaleTest : public OkDatabaseTest
{
protected:
    void SetUp() override
    {
        OkDatabaseTest::SetUp();
        // The account, series and payment type are the rows that the receipts written by item()
        // refer to.
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (11, 2, 'C1', 'Λιανική')"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (20, 'ΑΛ', 'Λιανική', 0)"));
        exec(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC) VALUES (1, '1', 'Μετρητά')"));
        // The two ages lie on either side of the 180 days that HasRecentSale looks back.
        item(1, QStringLiteral("500"), 200);
        item(2, QStringLiteral("600"), 100);
    }

    // Stores an item with one price row, one receipt and one sale. The id serves as the key of the
    // item, price row and receipt, which ties them together; arg() fills every %1 at once, so it
    // is passed once per statement.
    static void item(int id, const QString &supCode, int daysAgo)
    {
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_SUPCODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (%1, 'A%1', "
                            "'%2', 'Α', 'Α', 1)")
                 .arg(id)
                 .arg(supCode));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1) VALUES (%1, %1, '%1', "
                            "CURRENT_DATE)")
                 .arg(id));
        // The date is counted back from the server's current date, so the sale keeps its age
        // whenever the test runs.
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, RC_VATFLAG, PA_ID) "
                            "VALUES (%1, 1, CURRENT_DATE - %2, '10:00:00', 0, 20, '%1', 11, 0, 1, 1)")
                 .arg(id)
                 .arg(daysAgo));
        // The sale points to the price row, not to the item, so a supplier code is linked to its
        // sales through ITEMPRICE.
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, IS_NETVALUE, "
                            "IS_VALUE, IS_DATE, IS_TIME, ACC_ID) VALUES (GEN_ID(ITEMSALE_SEQ, 1), %1, 1, 0, %1, 1, 1, 1, 1, "
                            "CURRENT_DATE - %2, '10:00:00', 11)")
                 .arg(id)
                 .arg(daysAgo));
    }
};

TEST_F(OkRecentSaleTest, OnlyASaleWithinTheLast180DaysCounts)
{
    EXPECT_FALSE(OkPromotionLabels::HasRecentSale(DataMod->IBTransaction, QStringLiteral("500")));
    EXPECT_TRUE(OkPromotionLabels::HasRecentSale(DataMod->IBTransaction, QStringLiteral("600")));
    // Code 700 has no item at all, and that reads as no recent sale.
    EXPECT_FALSE(OkPromotionLabels::HasRecentSale(DataMod->IBTransaction, QStringLiteral("700")));
}

TEST_F(OkRecentSaleTest, TheWizardsNotSoldRuleNeedsPriceRowsWithoutASaleInTheDays)
{
    // The sale of 200 days ago lies inside 365 days, so the code counts as sold; with 180 days it
    // lies outside and the next check turns true.
    EXPECT_FALSE(OkLabelLists::NotSoldWithin(DataMod->IBTransaction, QStringLiteral("500"), 365));
    EXPECT_TRUE(OkLabelLists::NotSoldWithin(DataMod->IBTransaction, QStringLiteral("500"), 180));
    // For an unknown code both HasRecentSale and NotSoldWithin answer false, so neither can stand
    // in for the negation of the other.
    EXPECT_FALSE(OkLabelLists::NotSoldWithin(DataMod->IBTransaction, QStringLiteral("700"), 365))
        << "a code without price rows is never counted as not sold";
}

} // namespace
