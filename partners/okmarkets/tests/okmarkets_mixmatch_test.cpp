/*
 * Checks the mix-and-match import from workbook cells to stored offer rows. Each test writes a
 * file into the test database's folder and hands it to import(), which runs
 * OkMixMatch::ImportWorkbook in a transaction of its own. The tests then compare the returned
 * count, the messages gathered in log and the rows read back from the offer tables. In the sheet a
 * "g" row holds the quantity, value and kind of an offer, and the product rows below it take that
 * offer until the next "g" row.
 */
#include <partners/okmarkets/OkMixMatch.h>

#include <core/workbook/PartnerWorkbook.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <partners/okmarkets/tests/okdatabasetest.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Item 1 (supplier code 100200) with two barcodes; one offer entered by hand.
class OkMixMatchTest : public OkDatabaseTest
{
protected:
    void SetUp() override
    {
        OkDatabaseTest::SetUp();
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_SUPCODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (1, 'A1', "
                            "'100200', 'Γάλα', 'Γάλα', 1)"));
        // Two price rows for one item: the gift group made for code 100200 must get one gift item
        // for each, the 2 that the first test expects.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1) VALUES (1, 1, '111', CURRENT_DATE)"));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_DATEVALID1) VALUES (2, 1, '222', CURRENT_DATE)"));
        // Offer 900 shows whether an import replaced what was stored: it must be gone after a good
        // file and still there after an unreadable one.
        exec(QStringLiteral("INSERT INTO GIFTGROUP (GG_ID, GG_DESC) VALUES (900, 'Παλιά')"));
        exec(QStringLiteral("INSERT INTO GIFT (GF_ID, GF_DESC, GF_TYPE, GG_ID) VALUES (900, 'Παλιά', 2, 900)"));
    }



    // Builds two offers over three coded products. Kind 1 takes its value from column 8 (quantity
    // 3, value 1), kind 2 from column 9 (quantity 2, value 12.5). Rows and columns count from 1,
    // as they do in the import's messages.
    QString workbook() const
    {
        TNewWorkbook book;
        book.SetText(1, 1, QStringLiteral("Προσφορές"));
        book.SetText(4, 1, QStringLiteral("g"));
        book.SetText(4, 2, QStringLiteral("Π1"));
        book.SetNumber(4, 7, 3);
        book.SetNumber(4, 8, 1);
        book.SetText(4, 10, QStringLiteral("1"));
        book.SetText(5, 1, QStringLiteral("l"));
        book.SetText(5, 4, QStringLiteral("100200"));
        book.SetText(5, 5, QStringLiteral("Γάλα φρέσκο 3+1 δώρο σε όλα"));
        book.SetText(6, 1, QStringLiteral("g"));
        book.SetNumber(6, 7, 2);
        book.SetNumber(6, 9, 12.5);
        book.SetText(6, 10, QStringLiteral("2"));
        book.SetText(7, 1, QStringLiteral("l"));
        book.SetText(7, 4, QStringLiteral("100300"));
        book.SetText(7, 5, QStringLiteral("Τυρί"));
        // The kind and the description follow the rows above; no supplier code, no offer.
        book.SetText(8, 4, QStringLiteral("100400"));
        book.SetText(9, 5, QStringLiteral("Χωρίς κωδικό"));
        const QString file = QDir(db.folder()).filePath(QStringLiteral("mixmatch.xlsx"));
        book.SaveAs(file);
        return file;
    }

    int import(const QString &file)
    {
        // The commit comes before the return so that the checks, which read through another
        // transaction, can see the offers. If ImportWorkbook throws, the commit is not reached.
        fb::Transaction transaction(&DataMod->IBase);
        // The offers' dates are reckoned from this fixed moment, so the expected dates hold
        // whatever day the test runs.
        const int count = OkMixMatch::ImportWorkbook(transaction, file, QDateTime(QDate(2024, 3, 1), QTime(10, 30)),
                                                     [this](const QString &text) { log << text; });
        transaction.commit();
        return count;
    }

    QStringList log;
};

TEST_F(OkMixMatchTest, EachProductRowBecomesAnOfferOfItsKind)
{
    // Rows 5, 7 and 8 carry a code and are counted; row 9 has only a description and is not.
    EXPECT_EQ(import(workbook()), 3);
    EXPECT_EQ(log, (QStringList{QStringLiteral(" 100200 - Γάλα φρέσκο 3+1 δώρο σε όλα"), QStringLiteral(" 100300 - Τυρί"),
                                QStringLiteral(" 100400 - Τυρί")}));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GIFT WHERE GF_ID = 900")).toInt(), 0) << "old offers are gone";
    // Finds offers by the start of the group's description. The inner joins drop an offer that
    // lacks its detail or group row, so a successful next() proves both were stored. Gift items
    // are counted in a subquery so that an empty group reads 0 instead of hiding the offer.
    const auto row = [](const QString &code) {
        return fb::SelectRows(DataMod->IBTransaction,
                              QStringLiteral("SELECT G.GF_TYPE, G.GF_VAL1, D.GD_QUANT, G.GF_DESC, GG.GG_DESC, "
                                             "G.GF_DATESTART, G.GF_DATEEND, (SELECT COUNT(*) FROM GIFTITEM I WHERE "
                                             "I.GG_ID = G.GG_ID) FROM GIFT G JOIN GIFTDETAIL D ON D.GF_ID = G.GF_ID JOIN "
                                             "GIFTGROUP GG ON GG.GG_ID = G.GG_ID WHERE GG.GG_DESC STARTING WITH :D"),
                              {{QStringLiteral("D"), code}});
    };
    auto milk = row(QStringLiteral("Γάλα"));
    ASSERT_TRUE(milk->next());
    // Kind 1 of the sheet is stored as type 4, while kind 2, checked below on the cheese, is
    // stored as type 2.
    EXPECT_EQ(milk->asInt64(0), 4);
    EXPECT_DOUBLE_EQ(milk->asDouble(1), 1);
    EXPECT_DOUBLE_EQ(milk->asDouble(2), 3);
    // The sheet's longer text is cut to its first 19 characters, for the offer and for its group
    // alike.
    EXPECT_EQ(milk->asString(3), QStringLiteral("Γάλα φρέσκο 3+1 δώρ"));
    EXPECT_EQ(milk->asString(4), QStringLiteral("Γάλα φρέσκο 3+1 δώρ"));
    EXPECT_EQ(milk->asDate(5), QDate(2024, 3, 1));
    // The last day is the start plus 15 days: 1 March gives 16 March.
    EXPECT_EQ(milk->asDate(6), QDate(2024, 3, 16));
    EXPECT_EQ(milk->asInt64(7), 2) << "one gift item per barcode of the item";
    milk->close();
    // Codes 100300 and 100400 both carry this description and both stand under the offer of row 6;
    // only the first row returned is checked.
    auto cheese = row(QStringLiteral("Τυρί"));
    ASSERT_TRUE(cheese->next());
    EXPECT_EQ(cheese->asInt64(0), 2);
    EXPECT_DOUBLE_EQ(cheese->asDouble(1), 12.5);
    EXPECT_DOUBLE_EQ(cheese->asDouble(2), 2);
    EXPECT_EQ(cheese->asInt64(7), 0) << "a code without an item gives an empty group";
}

// An offer value or quantity that is not a number (or not a whole one where one
// is due) leaves its offer out instead of going in as 0 or 1: the log names the
// file, the row of the cell and its column, and the other offers go in.
TEST_F(OkMixMatchTest, AValueThatIsNoNumberLeavesItsOfferOutByFileRowAndColumn)
{
    TNewWorkbook book;
    // Writes every cell as text, so the import has to parse the numbers itself. The value goes to
    // the column that the kind reads, which is the column a refusal must name.
    const auto offer = [&book](int row, const QString &kind, const QString &quantity, const QString &value) {
        book.SetText(row, 1, QStringLiteral("g"));
        book.SetText(row, 7, quantity);
        book.SetText(row, kind == u"1" ? 8 : 9, value);
        book.SetText(row, 10, kind);
    };
    const auto product = [&book](int row, const QString &code, const QString &desc) {
        book.SetText(row, 1, QStringLiteral("l"));
        book.SetText(row, 4, code);
        book.SetText(row, 5, desc);
    };
    offer(4, QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("δύο"));
    product(5, QStringLiteral("100200"), QStringLiteral("Γάλα"));
    offer(6, QStringLiteral("2"), QStringLiteral("1,5"), QStringLiteral("10"));
    product(7, QStringLiteral("100300"), QStringLiteral("Τυρί"));
    offer(8, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("-5"));
    product(9, QStringLiteral("100400"), QStringLiteral("Μέλι"));
    // The one good offer: the decimal comma is accepted, so 12,5 is stored as 12.5.
    offer(10, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("12,5"));
    product(11, QStringLiteral("100500"), QStringLiteral("Ψωμί"));
    const QString file = QDir(db.folder()).filePath(QStringLiteral("mixmatch.xlsx"));
    book.SaveAs(file);

    EXPECT_EQ(import(file), 1);
    EXPECT_EQ(log, (QStringList{
                       QStringLiteral("Αρχείο mixmatch.xlsx, γραμμή 4, πεδίο στήλη 8: δεν είναι αριθμός «δύο». "
                                      "Η γραμμή δεν καταχωρήθηκε."),
                       QStringLiteral("Αρχείο mixmatch.xlsx, γραμμή 6, πεδίο στήλη 7: δεν είναι ακέραιος «1,5». "
                                      "Η γραμμή δεν καταχωρήθηκε."),
                       QStringLiteral("Αρχείο mixmatch.xlsx, γραμμή 8, πεδίο στήλη 9: αρνητικός αριθμός «-5». "
                                      "Η γραμμή δεν καταχωρήθηκε."),
                       QStringLiteral(" 100500 - Ψωμί")}));
    // With offer 900 replaced and three offers refused, a single row is left, so the two queries
    // below need no condition.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GIFT")).toInt(), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT GF_VAL1 FROM GIFT")).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT GD_QUANT FROM GIFTDETAIL")).toDouble(), 2);
}

TEST_F(OkMixMatchTest, AnUnreadableWorkbookLeavesTheOffersAsTheyWere)
{
    const QString file = QDir(db.folder()).filePath(QStringLiteral("mixmatch.xlsx"));
    QFile corrupt(file);
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // Starts with the signature of a zip archive, which an .xlsx is, so the file fails on its
    // content and not on its first bytes.
    corrupt.write("PK\x03\x04 not really a workbook");
    corrupt.close();
    EXPECT_THROW(import(file), EWorkbookError);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GIFT WHERE GF_ID = 900")).toInt(), 1);
}

} // namespace
