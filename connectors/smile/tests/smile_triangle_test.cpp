/*
 * Checks the triangle export of purchase documents against a Smile schema filled by the fixture,
 * then its file name, its series map and its stored counter. SetUp adds the master rows first,
 * then an order and two purchase documents related to it, and opens the connection last. Each
 * export test builds a fresh exporter over that connection and compares the text by character
 * position; the counter lives in the fixture, so it carries on from one export to the next.
 */
#include "smilepeer.h"
#include "recordfield.h"

#include <connectors/smile/SmileTriangleExport.h>

#include <core/data/AppInfo.h>

#include <testsupport/datamodfixture.h>

namespace {

class SmileTriangleTest : public SmilePeerTest
{
protected:
    void SetUp() override
    {
        SmilePeerTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the inserts below would run with no peer to reach.
        if (IsSkipped())
            return;
        run(QStringLiteral("INSERT INTO Supplier (pFileId, pCode) VALUES (1, '00401')"));
        run(QStringLiteral("INSERT INTO VAT VALUES (1, '1', 9), (3, '3', 19)"));
        run(QStringLiteral("INSERT INTO StockItem (sFileId, sCode, sFeature1) VALUES (7, '4711', 'R12'), "
                           "(8, '4712', 'R34')"));
        run(QStringLiteral("INSERT INTO PurchOrders (poFileId, poDocum, poDate) VALUES (50, 'ΠΑΡ000123', '2024-03-01')"));
        run(QStringLiteral("UPDATE PrchOrdTrn SET sFileId = 8, ploQuant = 6, ploPrice = 2.5 WHERE ploNum = 2"));
        addDocument(10, QStringLiteral("ΔΑΠ000001"), QStringLiteral("παραλαβή <000042>"));
        addDocument(20, QStringLiteral("ΔΑΠ000002"), QStringLiteral("<42a>"));
        connection.Open(link());
    }

    // A document of two lines in VAT classes 1 and 3, related to order ΠΑΡ000123.
    void addDocument(int id, const QString &code, const QString &comment)
    {
        // The totals agree with the two lines: 10 + 20 = 30 net, 0.9 + 3.9 = 4.8 VAT, 34.8
        // together.
        run(QStringLiteral("INSERT INTO PurchDocs (pdFileId, pdDocum, pdDate, pdInsDate, pFileId, pdStatus, "
                           "pdComment, pdNetValue, pdVATVal, pdTotVal, pdVlPrVAT01, pdVATVl01, pdVlPrVAT03, "
                           "pdVATVl03, pdRelDoc) VALUES (?, ?, '2024-03-05', '2024-03-06', 1, '-', ?, 30, 4.8, "
                           "34.8, 10, 0.9, 20, 3.9, 'ΠΑΡ000123')"),
            {id, code, comment});
        run(QStringLiteral("INSERT INTO StockTrans (stFileId, sFileId, stQuant, stValue, stFpaVal, stVATid) "
                           "VALUES (?, 7, 4, 10, 0.9, 1), (?, 8, 5, 20, 3.9, 3)"),
            {id + 1, id + 2});
        // Ties the first two slots to the stock rows just added: document 10 takes 11 and 12,
        // document 20 takes 21 and 22. Ids closer than three apart would collide.
        run(QStringLiteral("UPDATE PurchTrans SET stFileID = pdFileId + plNum WHERE pdFileId = ? AND plNum <= 2"),
            {id});
    }

    TTriangleExport exporter()
    {
        // The map spells ΔΑΠ with a Latin A while the selection has the Greek letter, so the two
        // meet only if look-alikes are treated as equal.
        TTriangleSelection selection{QDate(2024, 3, 1), QDate(2024, 3, 31), QString(), QString(),
                                     {QStringLiteral("ΔΑΠ")}, ParseTriangleDocSeries(QStringLiteral("ΔAΠ,TP01\r\n"))};
        return TTriangleExport(connection, selection, [this] { return ++counter; });
    }

    odbc::Connection connection;
    // Raised before it is returned, so the first number given out is 100.
    int counter = 99;
};

TEST_F(SmileTriangleTest, HeaderLinesAndVatClassesPerDocument)
{
    QByteArray text;
    QString error;
    ASSERT_TRUE(exporter().Build(text, error)) << error.toStdString();
    const QList<QByteArray> records = text.split('\n');
    ASSERT_EQ(records.size(), 11); // two documents of 5 records and the end
    // The map is read through the Greek look-alikes: its type TP01 is written as Greek ΤΡ01 (Windows Greek).
    EXPECT_EQ(Field(records[0], 1, 13), QByteArray("011599599\xD4\xD1" "01"));
    // Positions count from 1 and include both ends. The counter 000042 comes from the document's
    // comment, and the series follows in the DOS Greek code page, unlike the type above.
    EXPECT_EQ(Field(records[0], 39, 54), QByteArray("000042\x83\x80\x8F" "000001 "));
    EXPECT_EQ(Field(records[0], 150, 158), QByteArray("000002002"));
    EXPECT_EQ(Field(records[0], 197, 209), QByteArray("000000009.000"));
    EXPECT_EQ(Field(records[1], 1, 3) + Field(records[2], 1, 3) + Field(records[3], 1, 3) + Field(records[4], 1, 3),
              QByteArray("012012013013"));
    // The second line meets line 2 of the related order.
    EXPECT_EQ(Field(records[2], 55, 62), QByteArray("20240301"));
    EXPECT_EQ(Field(records[2], 96, 112), QByteArray("0000000000002.500"));
    EXPECT_EQ(Field(records[2], 150, 170), QByteArray("0001230024712        "));
    // 05 goes with VAT class 3 and 34 with the item's feature R34; class 1 gives 03.
    EXPECT_EQ(Field(records[2], 210, 213), QByteArray("0534"));
    EXPECT_EQ(Field(records[1], 150, 158), QByteArray("000123000"));
    EXPECT_EQ(Field(records[3], 210, 211) + Field(records[4], 210, 211), QByteArray("0305"));
    // <42a> holds no counter: the next one is given and written into the comment.
    EXPECT_EQ(Field(records[5], 39, 44), QByteArray("000100"));
    EXPECT_EQ(rows(QStringLiteral("SELECT pdComment FROM PurchDocs ORDER BY pdFileId")),
              (QList<QVariantList>{{QStringLiteral("παραλαβή <000042>")}, {QStringLiteral("<000100>")}}));

    // The second run finds <000100> in the comment and takes no new number.
    QByteArray again;
    ASSERT_TRUE(exporter().Build(again, error));
    EXPECT_EQ(again, text);
    EXPECT_EQ(counter, 100);
}

TEST_F(SmileTriangleTest, ARefusedCommentUpdateEndsTheExport)
{
    // 100 is the number the second document would get, so the refusal comes after the first one
    // was handled, and still no text may be left.
    run(QStringLiteral("ALTER TABLE PurchDocs ADD CONSTRAINT keep_comment CHECK (pdComment <> '<000100>')"));
    QByteArray text;
    QString error;
    EXPECT_FALSE(exporter().Build(text, error));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(TriangleFiles, NameAndSeriesMap)
{
    EXPECT_EQ(TriangleFileName(QDate(2024, 3, 5)), QStringLiteral("TR240305.599"));
    // A row with an empty series is dropped, a third column is ignored and the closing line break
    // adds no row.
    EXPECT_EQ(ParseTriangleDocSeries(QStringLiteral("ΔΑΠ,TP01\r\n,X\r\nABC,T2,extra\r\n")),
              (QList<TTriangleDocSeries>{{QStringLiteral("ΔΑΠ"), QStringLiteral("TP01")},
                                         {QStringLiteral("ABC"), QStringLiteral("T2")}}));
}

using TriangleCounterTest = DataModTest;

TEST_F(TriangleCounterTest, RaisesAndReadsTheStoredCounter)
{
    // With nothing stored yet, counting starts at 1.
    EXPECT_EQ(RaiseTrianglePurchasesCounter(), 1);
    EXPECT_EQ(RaiseTrianglePurchasesCounter(), 2);
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("TRIANGLE_PURCHASES_COUNTER"), 0), 2);
}

} // namespace
