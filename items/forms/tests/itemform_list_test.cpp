// The item list read in batches by the IT_CODE index gives the rows, in the order,
// that the server gives for the list's whole order.
#include "itemform_fixture.h"

#include <items/master/ItemListSql.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ItemListFixture : public ItemFormTest
{
protected:
    void SetUp() override
    {
        ItemFormTest::SetUp();
        m_batch = TDataSet::DefaultBatchSize();
        TDataSet::SetDefaultBatchSize(3);
        // Items whose ids run against their codes, Greek and small-letter codes, two
        // items sharing a code (a database from before the unique item codes may hold
        // them), and per barcode price rows in force, retired, not yet in force and
        // replaced by a newer one.
        DataMod->ExecSQL(QStringLiteral("ALTER TABLE ITEM DROP CONSTRAINT UNQ_ITEM_CODE"), true);
        const char *codes[] = {"C12", "C03", "Β01", "c01", "C07", "C10", "C01", "C05", "C09", "C11", "C02", "C07"};
        int priceId = 1;
        for (int i = 0; i < 12; ++i) {
            const int item = 20 - i;
            addItem(item, QString::fromUtf8(codes[i]));
            if (i == 4)
                continue; // no price rows at all
            const int barcodes = 1 + (i * 7) % 3;
            for (int b = barcodes; b >= 1; --b) {
                const QString barcode = QStringLiteral("52%1%2").arg(item, 3, 10, QLatin1Char('0')).arg(b);
                const QString price = QString::number(item + b);
                // in force since last month
                addPrice(priceId++, item, barcode, QStringLiteral("IP_DATEVALID1, IP_WHPRICE"),
                         QStringLiteral("CURRENT_DATE - 30, ") + price);
                if ((item + b) % 2 == 0) // a newer row in force since yesterday replaces it
                    addPrice(priceId++, item, barcode, QStringLiteral("IP_DATEVALID1, IP_WHPRICE"),
                             QStringLiteral("CURRENT_DATE - 1, ") + price + QStringLiteral(" + 0.5"));
                if ((item + b) % 3 == 0) // not in force yet
                    addPrice(priceId++, item, barcode, QStringLiteral("IP_DATEVALID1, IP_WHPRICE"),
                             QStringLiteral("CURRENT_DATE + 5, 99"));
            }
            if (i % 4 == 1) // a retired offer on a barcode of its own
                addPrice(priceId++, item, QStringLiteral("59%1").arg(item),
                         QStringLiteral("IP_DATEVALID1, IP_DATEVALID2, IP_WHPRICE"),
                         QStringLiteral("CURRENT_DATE - 20, CURRENT_DATE - 10, 1"));
            if (i == 6) // only a price not in force yet
                addPrice(priceId++, item, QStringLiteral("58%1").arg(item), QStringLiteral("IP_DATEVALID1"),
                         QStringLiteral("CURRENT_DATE + 1"));
        }
    }

    void TearDown() override
    {
        TDataSet::SetDefaultBatchSize(m_batch);
        ItemFormTest::TearDown();
    }

    // Every column of every row, as the server gives them for a statement.
    static QList<QStringList> serverRows(const QString &sql)
    {
        QList<QStringList> rows;
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.columnCount(); ++i)
                row.append(query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
            rows.append(row);
        }
        return rows;
    }

    // The first columns of the current record, as serverRows gives them.
    static QStringList currentRow(TDataSet &items, int columns)
    {
        QStringList row;
        for (int i = 0; i < columns; ++i) {
            const QVariant value = items.Field(i)->Value();
            row.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        return row;
    }

    // The same columns of every record the dataset holds, read on to the end.
    static QList<QStringList> listRows(TDataSet &items, int columns)
    {
        QList<QStringList> rows;
        for (items.First(); !items.Eof(); items.Next())
            rows.append(currentRow(items, columns));
        return rows;
    }

private:
    int m_batch = 0;
};

class ItemListTest : public ItemListFixture, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(ItemListTest, ReadByTheCodeIndexTheListGivesTheRowsOfItsWholeOrder)
{
    TItemForm &f = open(1);
    f.Controller()->SetFilter(QString::fromUtf8(GetParam()));
    TFIBDataSet &items = *f.ItemFDS;
    ASSERT_TRUE(items.Active());
    EXPECT_EQ(items.RunOrder(), ItemListOrder());
    const QList<QStringList> expected = serverRows(items.SelectSQL());
    ASSERT_GT(expected.size(), 3);
    EXPECT_LT(items.FetchedCount(), expected.size()) << "the list shows its first rows before reading the rest";
    const int columns = static_cast<int>(expected.first().size());
    EXPECT_EQ(listRows(items, columns), expected);
}

// Held in pages of two rows, two pages at most, the list reads its pages back by its
// own statement with each search's condition: the rows, their order and values are
// the server's, items of one code included, and the list holds only a few of them.
TEST_P(ItemListTest, InPagesTheListReadsBackTheRowsOfItsWholeOrder)
{
    // Pairs of items of one code without price rows: rows alike but for their item.
    for (int pair = 0; pair < 3; ++pair) {
        addItem(40 + 2 * pair, QStringLiteral("C0%1").arg(4 + 2 * pair));
        addItem(41 + 2 * pair, QStringLiteral("C0%1").arg(4 + 2 * pair));
    }
    TItemForm &f = open(1);
    TFIBDataSet &items = *f.ItemFDS;
    EXPECT_EQ(items.RowPages(), ItemListPageRows);
    items.SetRowPages(2, 2);
    f.Controller()->SetFilter(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(items.Active());
    const QList<QStringList> expected = serverRows(items.SelectSQL());
    ASSERT_GT(expected.size(), 8);
    const int columns = static_cast<int>(expected.first().size());
    EXPECT_EQ(listRows(items, columns), expected);
    EXPECT_LE(items.HeldRecordCount(), 8) << "of " << items.FetchedCount();
    QList<QStringList> upwards;
    for (items.Last(); !items.Bof(); items.Prior())
        upwards.prepend(currentRow(items, columns));
    EXPECT_EQ(upwards, expected);
}

INSTANTIATE_TEST_SUITE_P(Searches, ItemListTest,
                         ::testing::Values("IT.IT_ID > 0", "IT.IT_DESC LIKE 'Είδος C%'", "IP.IT_BARCODE LIKE '5%'",
                                           "SUPPLIER.ACC_CODE IS NULL AND IP.IP_PRICE IS NOT NULL"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::to_string(info.index);
                         });

// An item saved from a list read only in part, its code moved after every other:
// the record cycle's apply and retaining commit leave the cursor reading on, and
// the list ends up holding every row of the server once.
TEST_F(ItemListFixture, AnItemSavedWhileTheListIsReadInPartAppearsOnce)
{
    // More items than the server hands the client in one go.
    fb::Query fill(&DataMod->IBTransaction);
    fill.setParamCheck(false);
    fill.setSql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 600) DO BEGIN "
                               "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES "
                               "(1000 + :I, 'D' || LPAD(:I, 4, '0'), 'Είδος', 'Είδος', 1, CURRENT_DATE); "
                               "I = I + 1; END END"));
    fill.execute();
    DataMod->IBTransaction.commitRetaining();
    TItemForm &f = open(1);
    f.Controller()->SetFilter(QStringLiteral("IT.IT_DESC LIKE 'Είδος%'"));
    TFIBDataSet &items = *f.ItemFDS;
    ASSERT_TRUE(items.Locate(QStringLiteral("IT_CODE"), QStringLiteral("C02")));
    const int item = items.FieldByName(QStringLiteral("IT_ID")).AsInteger();
    ASSERT_FALSE(items.AllFetched());
    run(T_GenBase::acEdit);
    set("IT_CODE", QStringLiteral("ZZ9"));
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT IT_CODE FROM ITEM WHERE IT_ID = %1").arg(item)).toString(),
              QStringLiteral("ZZ9"));

    const QList<QStringList> server = serverRows(
        QStringLiteral("SELECT IT.IT_ID, IP.IT_BARCODE FROM ITEM IT LEFT JOIN ITEMPRICE IP ON IP.IT_ID = IT.IT_ID AND "
                       "IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0)) ORDER BY 1, 2"));
    QList<QStringList> held;
    for (items.First(); !items.Eof(); items.Next()) {
        const QVariant barcode = items.FieldByName(QStringLiteral("IT_BARCODE")).Value();
        held.append({items.FieldByName(QStringLiteral("IT_ID")).AsString(),
                     barcode.isNull() ? QStringLiteral("<null>") : barcode.toString()});
    }
    std::sort(held.begin(), held.end(), [](const QStringList &a, const QStringList &b) {
        return a.first().toInt() != b.first().toInt() ? a.first().toInt() < b.first().toInt() : a.last() < b.last();
    });
    EXPECT_EQ(held, server);
}

} // namespace
