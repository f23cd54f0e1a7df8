#include "itemform_fixture.h"

#include <items/variants/TCSDataSet.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/AppInfo.h>

#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using ItemColourTest = ItemFormTest;

// The barcode matrix as "COLOUR:cell|cell|..." lines.
QStringList rowsOf(const TCSDataSet &cs)
{
    QStringList lines;
    TdxMemData &m = cs.Matrix();
    for (int row = 0; row < m.RecordCount(); ++row) {
        QStringList cells;
        for (int c = 1; c <= cs.ColumnCount(); ++c)
            cells.append(m.ValueAt(row, cs.CellField(QStringLiteral("DATA"), c)).toString());
        lines.append(m.ValueAt(row, m.FieldByName(QStringLiteral("COLCODE"))).toString() + QLatin1Char(':')
                     + cells.join(QLatin1Char('|')));
    }
    return lines;
}

TEST_F(ItemColourTest, ColourPageShowsTheBarcodeRowsAndCreatedBarcodesBecomeNewRows)
{
    SetAppInfoValue(QStringLiteral("COLOR_ENABLE"), QStringLiteral("T"));
    exec(QStringLiteral("INSERT INTO SIZES (SZ_ID, SZ_CODE) VALUES (1, 'G1')"));
    exec(QStringLiteral("INSERT INTO SIZEDETAIL (SD_ID, SZ_ID, SD_CODE) VALUES (11, 1, 'S')"));
    exec(QStringLiteral("INSERT INTO SIZEDETAIL (SD_ID, SZ_ID, SD_CODE) VALUES (12, 1, 'M')"));
    addItem(1, QStringLiteral("K1"), QStringLiteral("SZ_ID"), QStringLiteral("1"));
    addPrice(10, 1, QStringLiteral("5201"), QStringLiteral("IP_DATEVALID1, IP_COLOR, IP_SIZE"),
             QStringLiteral("CURRENT_DATE, 'RED', 'S'"));
    TItemForm &f = edit(1);
    ASSERT_NE(f.TabColours, nullptr);
    f.MainPgCtrl->setCurrentWidget(f.TabColours);
    EXPECT_EQ(rowsOf(*f.BarCodeCDS), QStringList{QStringLiteral("RED:5201|")});

    f.CreateBarcodesClick();
    EXPECT_EQ(rowsOf(*f.BarCodeCDS), QStringList{QStringLiteral("RED:5201|2000100000014")});
    f.MainPgCtrl->setCurrentWidget(f.TabPrices);
    ASSERT_EQ(f.ItemPriceFDS->RecordCount(), 2);
    ASSERT_TRUE(f.ItemPriceFDS->Locate(QStringLiteral("IT_BARCODE"), QStringLiteral("2000100000014")));
    EXPECT_EQ(f.ItemPriceFDS->FieldByName(QStringLiteral("IP_COLOR")).AsString(), QStringLiteral("RED"));
    EXPECT_EQ(f.ItemPriceFDS->FieldByName(QStringLiteral("IP_SIZE")).AsString(), QStringLiteral("M"));
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT IP_SIZE FROM ITEMPRICE WHERE IT_BARCODE = '2000100000014' AND IT_ID = 1"))
                  .toString(),
              QStringLiteral("M"));
}

} // namespace
