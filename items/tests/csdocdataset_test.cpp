/*
 * Checks how the grouped view turns in-memory document lines into one record per item, and how
 * edits to those groups return to the lines. SetUp binds both datasets, so the view reads and
 * writes the very lines a test adds. Loaded runs first, then LoadLines fills the groups and their
 * detail set, and SaveLines carries changes back.
 */
#include <items/variants/TCSDocDataSet.h>

#include <core/data/field.h>
#include <core/data/memdata.h>

#include <gtest/gtest.h>

namespace {

// Document lines in memory with the grouped view over them.
class CSDocDataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lines.AddField(QStringLiteral("IS_ID"), ftInteger);
        lines.AddField(QStringLiteral("IT_ID"), ftInteger);
        lines.AddField(QStringLiteral("IP_ID"), ftInteger);
        lines.AddField(QStringLiteral("IT_BARCODE"), ftString, 25);
        lines.AddField(QStringLiteral("IT_CODE"), ftString, 25);
        lines.AddField(QStringLiteral("IS_QUANT"), ftFloat);
        // The only field with a display format, so a test can see that the group's price field
        // takes it over.
        lines.AddField(QStringLiteral("IS_PRICE"), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
        lines.AddField(QStringLiteral("IS_DISCP"), ftFloat);
        lines.AddField(QStringLiteral("IS_VALUE"), ftFloat);
        lines.Open();
        grouped.SetDataSet(&lines);
    }

    // Adds one posted line. IP_ID and IT_CODE follow from the item, so item 7 gets 70 and "C7";
    // IS_DISCP stays unset.
    void line(int id, int item, const QString &barcode, double quantity, double value)
    {
        lines.Append();
        lines.FieldByName(QStringLiteral("IS_ID")).SetAsInteger(id);
        lines.FieldByName(QStringLiteral("IT_ID")).SetAsInteger(item);
        lines.FieldByName(QStringLiteral("IP_ID")).SetAsInteger(item * 10);
        lines.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(barcode);
        lines.FieldByName(QStringLiteral("IT_CODE")).SetAsString(QStringLiteral("C%1").arg(item));
        lines.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(quantity);
        // The unit price comes from the value, 33 / 3 = 11; a zero quantity gives price 0 instead
        // of a division by zero.
        lines.FieldByName(QStringLiteral("IS_PRICE")).SetAsFloat(quantity ? value / quantity : 0);
        lines.FieldByName(QStringLiteral("IS_VALUE")).SetAsFloat(value);
        lines.Post();
    }

    // Reads the group record the cursor stands on, so a caller must position Groups() first.
    double group(const QString &name) { return grouped.Groups().FieldByName(name).AsFloat(); }

    // The lines as "IS_ID:IT_ID:quantity:price".
    QStringList rows()
    {
        QStringList list;
        // Walks the shared dataset itself and leaves its cursor at the end.
        for (lines.First(); !lines.Eof(); lines.Next())
            list.append(QStringLiteral("%1:%2:%3:%4")
                            .arg(lines.FieldByName(QStringLiteral("IS_ID")).AsInteger())
                            .arg(lines.FieldByName(QStringLiteral("IT_ID")).AsInteger())
                            .arg(lines.FieldByName(QStringLiteral("IS_QUANT")).AsFloat())
                            .arg(lines.FieldByName(QStringLiteral("IS_PRICE")).AsFloat()));
        return list;
    }

    // Declared before the view that points to it, so it is destroyed after the view.
    TdxMemData lines;
    TCSDocDataSet grouped;
};

TEST_F(CSDocDataSetTest, LinesOfOneItemBecomeOneGroupWithSummedQuantityAndValue)
{
    line(1, 7, QStringLiteral("A1"), 2, 20);
    line(2, 7, QStringLiteral("A2"), 3, 33);
    line(3, 8, QStringLiteral("B1"), 1, 4);
    line(4, 7, QStringLiteral("A1"), 5, 50);
    grouped.Loaded();
    // Item 7 has lines with barcodes A1 and A2, so a group has no single barcode to show.
    EXPECT_EQ(grouped.Groups().FindField(QStringLiteral("IT_BARCODE")), nullptr);
    EXPECT_EQ(
        grouped.Groups().FieldByName(QStringLiteral("IS_PRICE")).DisplayFormat(), QStringLiteral("0.00"));
    grouped.LoadLines();
    ASSERT_EQ(grouped.Groups().RecordCount(), 2);
    EXPECT_EQ(group(QStringLiteral("IT_ID")), 7);
    // 2 + 3 + 5 = 10 pieces worth 20 + 33 + 50 = 103, and the price is 103 / 10 = 10.3, not the
    // mean of the line prices.
    EXPECT_DOUBLE_EQ(group(QStringLiteral("IS_QUANT")), 10);
    EXPECT_DOUBLE_EQ(group(QStringLiteral("IS_VALUE")), 103);
    EXPECT_DOUBLE_EQ(group(QStringLiteral("IS_PRICE")), 10.3);
    // The detail set holds the lines of both groups, not just those of the current one.
    EXPECT_EQ(grouped.DocDetMDS().RecordCount(), 4);
}

TEST_F(CSDocDataSetTest, AGroupWhoseQuantitiesCancelOutHasPriceZero)
{
    line(1, 7, QStringLiteral("A1"), 2, 20);
    // Leaves item 7 with quantity 0 but value 2, where value over quantity has no result.
    line(2, 7, QStringLiteral("A1"), -2, -18);
    line(3, 8, QStringLiteral("B1"), 0, 5);
    grouped.Loaded();
    grouped.LoadLines();
    EXPECT_DOUBLE_EQ(group(QStringLiteral("IS_QUANT")), 0);
    EXPECT_DOUBLE_EQ(group(QStringLiteral("IS_VALUE")), 2);
    EXPECT_DOUBLE_EQ(group(QStringLiteral("IS_PRICE")), 0);
    grouped.Groups().Next();
    EXPECT_DOUBLE_EQ(group(QStringLiteral("IS_PRICE")), 0);
}

TEST_F(CSDocDataSetTest, SaveCarriesTheGroupPriceDeletesRemovedGroupsAndAppendsUnsavedLines)
{
    line(1, 7, QStringLiteral("A1"), 2, 20);
    line(2, 7, QStringLiteral("A2"), 3, 33);
    line(3, 8, QStringLiteral("B1"), 1, 4);
    // An IS_ID of 0 marks a line that has not been saved yet.
    line(0, 9, QStringLiteral("C1"), 4, 8);
    grouped.Loaded();
    grouped.LoadLines();
    TdxMemData &groups = grouped.Groups();
    ASSERT_TRUE(groups.Locate(QStringLiteral("IT_ID"), 7));
    groups.Edit();
    groups.FieldByName(QStringLiteral("IS_PRICE")).SetAsFloat(9);
    groups.Post();
    ASSERT_TRUE(groups.Locate(QStringLiteral("IT_ID"), 8));
    groups.Delete();
    // Deleting the group of item 8 takes its one line out of the detail set at once, before any
    // save.
    EXPECT_EQ(grouped.DocDetMDS().RecordCount(), 3);
    grouped.SaveLines();
    EXPECT_EQ(rows(),
        (QStringList { QStringLiteral("1:7:2:9"), QStringLiteral("2:7:3:9"), QStringLiteral("0:9:4:2") }));
    EXPECT_FALSE(grouped.DocDetMDS().Active());
    // The first save closed the detail set, so a second one must change nothing, and above all not
    // append the line with id 0 again.
    grouped.SaveLines();
    EXPECT_EQ(lines.RecordCount(), 3);
}

} // namespace
