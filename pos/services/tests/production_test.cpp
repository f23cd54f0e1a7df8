/*
 * Runs CreateProductionDocument on a receipt that sold a composite item and checks the production
 * document that comes out. SetUp stores the items, the receipt and its sales and fills request; a
 * test then changes rows or request and calls Produce(). That puts a factory in place which hands
 * out a RecordingDocument, and what the document is given lands in recorded, where the test reads
 * it. Component lines come before the line of the item made from them, and the indexes into Lines
 * rely on that order.
 */
#include "servicesfixture.h"

#include <pos/services/RetailProduction.h>

#include <items/forms/ProductionDocumentDriver.h>
#include <testsupport/scopedhook.h>

using namespace Qt::StringLiterals;

namespace {

// A production document that keeps what it was given; it can refuse a barcode.
struct TRecorded
{
    TProductionHeader Header;
    QString Comment;
    std::vector<TProductionLine> Lines;
    bool Saved = false;
    // Left unset it matches a line with an empty barcode, because Qt compares a null and an empty
    // QString as equal.
    QString RefusedBarcode;
};

class RecordingDocument final : public TProductionDocument
{
public:
    explicit RecordingDocument(TRecorded &recorded) : m_recorded(recorded) {}
    void Prepare() override {}
    void SetHeader(const TProductionHeader &header) override { m_recorded.Header = header; }
    void AppendLine(const TProductionLine &line) override
    {
        // Throwing before the push keeps a refused line out of both Lines and the running value.
        if (line.Barcode == m_recorded.RefusedBarcode)
            throw std::runtime_error("refused");
        m_recorded.Lines.push_back(line);
        // A made-up value that mixes amounts and quantities, so a produced line that takes its
        // value from DocumentValue() can be recognised. Components of -1.5 and -2.5 with
        // quantities -4 and -2 bring it to -10.
        m_value += line.LineValue.value_or(0) + line.Quantity;
    }
    double DocumentValue() override { return m_value; }
    void SetComment(const QString &comment) override { m_recorded.Comment = comment; }
    bool Save() override
    {
        m_recorded.Saved = true;
        return true;
    }

private:
    // The code under test owns the document through a unique_ptr, so the results live in the
    // fixture and can still be read once the document is gone.
    TRecorded &m_recorded;
    double m_value = 0;
};

// A composite item (batch size 2; components 1 of A and 0.5 of B) sold on
// receipt 1 of POS 7.
class ProductionTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // P is the composite, A and B its components. Price rows reuse the item's id, which is how
        // a sale with IP_ID 961 leads to P.
        for (const auto &[id, barcode] : {std::pair{961, u"P"_s}, std::pair{962, u"A"_s}, std::pair{963, u"B"_s}}) {
            Exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_COMPOQUANT) VALUES (:ID, "
                 ":CODE, :CODE, :CODE, 1, CURRENT_DATE, 2)"_s,
                 {{u"ID"_s, id}, {u"CODE"_s, barcode}});
            // Valid since yesterday, so the price is current today; one test moves this date ahead
            // to take the components out.
            Exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE, VAT_CODE, IP_DATEVALID1) VALUES "
                 "(:ID, :ID, :CODE, :CODE, 4, '1', CURRENT_DATE - 1)"_s,
                 {{u"ID"_s, id}, {u"CODE"_s, barcode}});
        }
        Exec(u"INSERT INTO ITEMCOMPONENT (IC_ID, IT_ID, IT_ID2, IC_QUANT) VALUES (1, 961, 962, 1)"_s);
        Exec(u"INSERT INTO ITEMCOMPONENT (IC_ID, IT_ID, IT_ID2, IC_QUANT) VALUES (2, 961, 963, 0.5)"_s);
        Exec(u"INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
             "RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (1, 7, 7, CURRENT_DATE, CURRENT_TIME, 46, 3, 50, 0, 1, 'T', 0)"_s);
        // Kind 0 is a plain sale and kind 1 the voided line, whose 4 pieces must not show up in
        // any quantity.
        AddSale(1, 0, 3);
        AddSale(2, 0, 2);
        AddSale(3, 1, 4);
        request.ReceiptId = 1;
        request.ReceiptPos = 7;
        request.ReceiptDate = QDate::currentDate();
        request.SeriesPrefix = u"ΑΛΠ"_s;
        request.Number = u"000009"_s;
        // One row for each component of each sale that counts, in order: two for the sale of 3,
        // two for the sale of 2. The voided line has none.
        request.Materials = {{4, 1.5}, {5, 2.5}, {6, 3.5}, {7, 4.5}};
    }

    static void AddSale(int id, int kind, double quantity)
    {
        // The sale's price of 9 differs from the 4 in ITEMPRICE, so a test can tell which of the
        // two a line carries.
        Exec(u"INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, IS_DATE, IS_TIME, ACC_ID) "
             "VALUES (:ID, 1, 7, :KIND, 961, :Q, 9, CURRENT_DATE, CURRENT_TIME, 50)"_s,
             {{u"ID"_s, id}, {u"KIND"_s, kind}, {u"Q"_s, quantity}});
    }

    int Produce()
    {
        const TScopedHook<TProductionDocumentFactory> factory(
            ProductionDocumentFactory(), [this] { return std::make_unique<RecordingDocument>(recorded); });
        return CreateProductionDocument(Tr(), request);
    }

    TProductionRequest request;
    TRecorded recorded;
};

TEST(ProductionQuantity, RaisesToWholeBatches)
{
    // 5 at batch size 2 is 2.5 batches, raised to 3, so 6. An exact multiple stays as it is, and a
    // batch size of 0 leaves the quantity unchanged.
    EXPECT_EQ(ProductionQuantity(5, 2), 6);
    EXPECT_EQ(ProductionQuantity(6, 2), 6);
    EXPECT_EQ(ProductionQuantity(5, 0), 5);
    EXPECT_EQ(ProductionQuantity(1, 3), 3);
}

TEST_F(ProductionTest, GroupedSalesConsumeWholeBatches)
{
    request.GroupPerItem = true;
    // Sold 3 + 2 = 5 at batch size 2: produced 6; the voided line's group adds nothing.
    ASSERT_EQ(Produce(), 1);
    EXPECT_TRUE(recorded.Saved);
    EXPECT_EQ(recorded.Comment, u"Αυτ.παραγωγή (ΑΛΠ000009 - "_s + QDate::currentDate().toString(u"dd/MM/yyyy"_s) + u")"_s);
    ASSERT_EQ(recorded.Lines.size(), 3u);
    EXPECT_EQ(recorded.Lines[0].Barcode, u"A"_s);
    // Components leave stock, hence the minus: 6 produced take 6 x 1 of A and 6 x 0.5 = 3 of B.
    // Their values are the first two materials rows, negated.
    EXPECT_DOUBLE_EQ(recorded.Lines[0].Quantity, -6);
    EXPECT_DOUBLE_EQ(*recorded.Lines[0].LineValue, -1.5);
    EXPECT_EQ(recorded.Lines[1].Barcode, u"B"_s);
    EXPECT_DOUBLE_EQ(recorded.Lines[1].Quantity, -3);
    EXPECT_DOUBLE_EQ(*recorded.Lines[1].LineValue, -2.5);
    EXPECT_EQ(recorded.Lines[2].Barcode, u"P"_s);
    EXPECT_DOUBLE_EQ(recorded.Lines[2].Quantity, 6);
}

TEST_F(ProductionTest, EverySaleLineIsProducedOnItsOwn)
{
    ASSERT_EQ(Produce(), 1);
    // Line 1: 3 raised to 4; line 2: 2; the voided line 3 adds nothing and keeps the material position.
    ASSERT_EQ(recorded.Lines.size(), 6u);
    EXPECT_DOUBLE_EQ(recorded.Lines[0].Quantity, -4);
    EXPECT_DOUBLE_EQ(recorded.Lines[2].Quantity, 4);
    EXPECT_DOUBLE_EQ(recorded.Lines[3].Quantity, -2);
    EXPECT_DOUBLE_EQ(*recorded.Lines[3].LineValue, -3.5);
    EXPECT_DOUBLE_EQ(*recorded.Lines[4].LineValue, -4.5);
    EXPECT_DOUBLE_EQ(recorded.Lines[5].Quantity, 2);
}

// A receipt that gives its items back produces the other way: components back
// into stock, the item out. The receipt's kind signs its lines as the totals do:
// a cancelling one (148) and a return at the till (47, its lines of the till's
// sale kind) reverse; a return cancelled (147) and a sale (46) produce; line by
// line (3 raised to 4) and grouped per item (3 + 2 raised to 6).
TEST_F(ProductionTest, AReversedReceiptProducesTheOtherWay)
{
    // UPDATE OR INSERT works whether or not the kind is already in the table.
    Exec(u"UPDATE OR INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE) VALUES (148, 'Αντιλογισμός', 2) MATCHING (DK_ID)"_s);
    const struct
    {
        int kind;
        bool grouped;
        // Expected quantities of A and of P. One A goes into each P, so they are equal with
        // opposite signs.
        double component, item;
    } cases[] = {{148, false, 4, -4}, {47, false, 4, -4}, {147, false, -4, 4},
                 {46, false, -4, 4},  {47, true, 6, -6},   {46, true, -6, 6}};
    for (const auto &c : cases) {
        Exec(u"UPDATE RECEIPT SET RC_KIND = :KIND WHERE RC_ID = 1"_s, {{u"KIND"_s, c.kind}});
        request.GroupPerItem = c.grouped;
        // Lines are appended, so without this reset the indexes below would still read the first
        // pass.
        recorded = {};
        ASSERT_EQ(Produce(), 1) << c.kind;
        // Grouped receipts give three lines and ungrouped ones six; the first three are A, B and P
        // in both.
        ASSERT_GE(recorded.Lines.size(), 3u) << c.kind;
        EXPECT_DOUBLE_EQ(recorded.Lines[0].Quantity, c.component) << c.kind;
        EXPECT_DOUBLE_EQ(recorded.Lines[2].Quantity, c.item) << c.kind;
    }
}

TEST_F(ProductionTest, TheHeaderAndEveryLineCarryTheReceiptsData)
{
    request.OperatorId = 3;
    request.SellerId = 8;
    request.CustomerId = 50;
    request.PerLineSeller = true;
    // A seller of 4, none (-1) and 0, which counts as a seller; the fourth component has no row at
    // all.
    request.Materials = {{4, 1.5}, {-1, 2.5}, {0, 3.5}};
    ASSERT_EQ(Produce(), 1);
    EXPECT_EQ(recorded.Header.CustomerId, 50);
    EXPECT_EQ(recorded.Header.SellerId, 8);
    EXPECT_EQ(recorded.Header.OperatorId, 3);
    ASSERT_EQ(recorded.Lines.size(), 6u);
    for (const TProductionLine &line : recorded.Lines)
        EXPECT_EQ(line.Comment, u"P - P"_s);
    // Components: no price of their own without the buy-price switch; the
    // seller of their materials row when it is 0 or more.
    EXPECT_FALSE(recorded.Lines[0].Price);
    EXPECT_EQ(recorded.Lines[0].SellerId, 4);
    EXPECT_FALSE(recorded.Lines[1].SellerId) << "a row without a seller leaves the document's";
    EXPECT_EQ(recorded.Lines[3].SellerId, 0);
    EXPECT_FALSE(recorded.Lines[4].SellerId) << "no such row";
    // A missing row gives a value of 0, not an absent one.
    EXPECT_DOUBLE_EQ(*recorded.Lines[4].LineValue, 0);
    // The produced item: the sale's price, no discount, the components' value.
    const TProductionLine &produced = recorded.Lines[2];
    EXPECT_EQ(produced.Barcode, u"P"_s);
    EXPECT_DOUBLE_EQ(*produced.Price, 9);
    EXPECT_DOUBLE_EQ(*produced.DiscountPercent, 0);
    EXPECT_FALSE(produced.SellerId);
    // The negated document value after both components: quantities -4 and -2 with values -1.5 and
    // -2.5 sum to -10, so the item is worth 10.
    EXPECT_DOUBLE_EQ(*produced.LineValue, -(-4 + -1.5 - 2 - 2.5));
}

TEST_F(ProductionTest, NoSellerOfItsOwnLeavesTheHeadersSellerEmpty)
{
    request.SellerId = 0;
    ASSERT_EQ(Produce(), 1);
    EXPECT_FALSE(recorded.Header.SellerId);
    EXPECT_FALSE(recorded.Lines[0].SellerId) << "sellers per line only with the station's switch";
}

TEST_F(ProductionTest, WithTheBuyPriceSwitchComponentsComeAtTheirAverageBuyPrice)
{
    // Component A bought 4 for 10.00 in fiscal year 1; B never bought.
    Exec(u"INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) VALUES (71, '71', '71', "
         "CURRENT_DATE - 10, CURRENT_DATE + 10)"_s);
    Exec(u"INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO) VALUES (71, 71, 1, 1)"_s);
    // Quantity 4 and value 10 for item 962, which is A, give the average of 10 / 4 = 2.5 expected
    // below. B has no row and comes out at 0, still a set price.
    Exec(u"INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2) VALUES "
         "(962, 962, 1, 71, 1, 4, 0, 10, 0)"_s);
    request.UseBuyPrice = true;
    request.FiscalYearId = 71;
    ASSERT_EQ(Produce(), 1);
    EXPECT_DOUBLE_EQ(*recorded.Lines[0].Price, 2.5);
    EXPECT_DOUBLE_EQ(*recorded.Lines[1].Price, 0);
    EXPECT_DOUBLE_EQ(*recorded.Lines[2].Price, 9) << "the produced item keeps the sale's price";
}

TEST_F(ProductionTest, ACompositeWithoutCurrentComponentsIsStillProducedWithQuantityZero)
{
    // Prices that start in five days leave A and B without a current one, so each sale yields just
    // its P line, at 0 instead of 4 and 2.
    Exec(u"UPDATE ITEMPRICE SET IP_DATEVALID1 = CURRENT_DATE + 5 WHERE IP_ID IN (962, 963)"_s);
    ASSERT_EQ(Produce(), 1);
    ASSERT_EQ(recorded.Lines.size(), 2u);
    EXPECT_EQ(recorded.Lines[0].Barcode, u"P"_s);
    EXPECT_DOUBLE_EQ(recorded.Lines[0].Quantity, 0);
    EXPECT_DOUBLE_EQ(recorded.Lines[1].Quantity, 0);
}

TEST_F(ProductionTest, ADocumentThatFailsIsNotSaved)
{
    // A is accepted before B throws, so the document fails half filled. The exception stays inside
    // CreateProductionDocument, which answers 0 without reaching Save().
    recorded.RefusedBarcode = u"B"_s;
    EXPECT_EQ(Produce(), 0);
    EXPECT_FALSE(recorded.Saved);
}

TEST_F(ProductionTest, WithoutProductionDocumentsTheCashierIsTold)
{
    // Produce() would install its own factory over this empty one, so the function is called
    // directly.
    const TScopedHook<TProductionDocumentFactory> none(ProductionDocumentFactory(), nullptr);
    EXPECT_EQ(CreateProductionDocument(Tr(), request), 0);
    EXPECT_EQ(messages, QStringList{u"Τα παραστατικά παραγωγής δεν είναι ακόμη διαθέσιμα σε αυτή την έκδοση"_s});
}

} // namespace
