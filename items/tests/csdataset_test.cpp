/*
 * Checks that an item's price rows turn into a colour-by-size matrix and back. A typical test adds
 * rows to the seeded database, calls openItem, makeMatrix and LoadMatrix in that order, and
 * compares the cells as text lines. Edits take the way back: setCell changes the matrix,
 * SaveMatrix carries this into the cached price rows, and applyPrices writes them to the database,
 * where stored reads them. Other tests cover grid colours, automatic barcodes and a matrix of
 * stock figures.
 */
#include <testsupport/itemsfixture.h>

#include <items/variants/AutoEanBarcode.h>
#include <items/variants/ItemPriceMatrix.h>
#include <items/variants/TCSDataSet.h>
#include <items/variants/TCSGrid.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/AppInfo.h>
#include <core/data/EAbort.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <QColor>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An item form in small: the item, its barcode rows as a cached detail and a
// barcode (or price) matrix over them, with the item form's handlers.
class CSDataSetTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        addSizeGroup(1, { QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L") });
        addItem(10, QStringLiteral("A10"), QStringLiteral("1"));
        addItem(11, QStringLiteral("A11"), QStringLiteral("1"));
        // Item 10 fills three of its six colour and size pairs, RED S, RED M and BLUE L, which
        // leaves gaps to type into. Item 11 shares RED S, so that a mix-up between items would
        // show.
        addPrice(
            1, 10, QStringLiteral("1001"), QStringLiteral("RED"), QStringLiteral("S"), QStringLiteral("5"));
        addPrice(
            2, 10, QStringLiteral("1002"), QStringLiteral("RED"), QStringLiteral("M"), QStringLiteral("6"));
        addPrice(
            3, 10, QStringLiteral("1003"), QStringLiteral("BLUE"), QStringLiteral("L"), QStringLiteral("7"));
        addPrice(4, 11, QStringLiteral("1101"), QStringLiteral("RED"), QStringLiteral("S"));
        // The seeded rows use small fixed ids, so the sequence starts well above them and new rows
        // cannot collide.
        exec(QStringLiteral("SET GENERATOR ITEMPRICE_SEQ TO 100"));
    }

    // Opens the item first and the price rows after it, because the :IT_ID of the price query is
    // filled from the current record of itemSource.
    void openItem(int itemId)
    {
        item = std::make_unique<TFIBDataSet>();
        item->SetTransaction(&DataMod->IBTransaction);
        item->SetSelectSQL(QStringLiteral("SELECT IT_ID, SZ_ID FROM ITEM WHERE IT_ID = :IT_ID"));
        item->ParamByName(QStringLiteral("IT_ID")).SetAsInteger(itemId);
        item->Open();
        itemSource = std::make_unique<TDataSource>();
        itemSource->SetDataSet(item.get());

        prices = std::make_unique<TFIBDataSet>();
        prices->SetTransaction(&DataMod->IBTransaction);
        // Barcode as the last sort key keeps the row order repeatable even when two rows share
        // colour and size.
        prices->SetSelectSQL(QStringLiteral(
            "SELECT * FROM ITEMPRICE WHERE IT_ID = :IT_ID ORDER BY IP_COLOR, IP_SIZE, IT_BARCODE"));
        prices->SetInsertSQL(QStringLiteral(
            "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_COLOR, IP_SIZE, IP_PRICE, IP_DATEVALID1) "
            "VALUES (:IP_ID, :IT_ID, :IT_BARCODE, :IP_COLOR, :IP_SIZE, :IP_PRICE, :IP_DATEVALID1)"));
        prices->SetModifySQL(QStringLiteral(
            "UPDATE ITEMPRICE SET IT_BARCODE = :IT_BARCODE, IP_COLOR = :IP_COLOR, IP_SIZE = :IP_SIZE, "
            "IP_PRICE = :IP_PRICE WHERE IP_ID = :OLD_IP_ID"));
        prices->SetDeleteSQL(QStringLiteral("DELETE FROM ITEMPRICE WHERE IP_ID = :OLD_IP_ID"));
        prices->SetSequence(QStringLiteral("ITEMPRICE_SEQ"));
        prices->SetSequenceField(QStringLiteral("IP_ID"));
        // Changes stay in the data set until applyPrices, so a test can compare the database
        // before and after.
        prices->SetCachedUpdates(true);
        // Fills what the insert statement needs besides barcode, colour, size and the generated
        // id.
        prices->OnNewRecord = [this](TDataSet &ds) {
            ds.FieldByName(QStringLiteral("IT_ID"))
                .SetValue(item->FieldByName(QStringLiteral("IT_ID")).Value());
            ds.FieldByName(QStringLiteral("IP_PRICE")).SetAsFloat(0);
            ds.FieldByName(QStringLiteral("IP_DATEVALID1")).SetValue(QDate::currentDate());
        };
        prices->SetDataSource(itemSource.get());
        prices->Loaded();
        prices->Open();
        priceSource = std::make_unique<TDataSource>();
        priceSource->SetDataSet(prices.get());
    }

    // The barcode matrix of the item form: strings, every cell editable.
    void makeMatrix(TCsDisplayMode mode = TCsDisplayMode::All, TUnknownSizes unknown = TUnknownSizes::atLeft,
        int maxSize = 48, bool barcodes = true)
    {
        matrix = std::make_unique<TCSDataSet>();
        matrix->SetDataType(barcodes ? ftString : ftFloat);
        matrix->SetDataSize(15);
        matrix->SetDisplaymode(mode);
        matrix->SetEditmode(barcodes ? TCsEditMode::editAll : TCsEditMode::editValidCell);
        matrix->SetMaxSize(maxSize);
        matrix->SetUnknownSizes(unknown);
        matrix->SetTransaction(&DataMod->IBTransaction);
        matrix->SetItemDataSource(itemSource.get());
        matrix->SetDataSource(priceSource.get());
        matrix->SetDetailDataSource(priceSource.get());
        if (barcodes)
            InstallBarcodeMatrixHandlers(*matrix);
        else
            InstallPriceMatrixHandlers(*matrix);
        matrix->Loaded();
    }

    // The matrix as "COLOUR:cell|cell|..." lines over the size columns in use.
    static QStringList rowsOf(const TCSDataSet &cs)
    {
        QStringList lines;
        TdxMemData &m = cs.Matrix();
        for (int row = 0; row < m.RecordCount(); ++row) {
            QStringList cells;
            // An empty cell still leaves its separator, so RED:1001|1002| reads as three cells
            // with the third one empty.
            for (int c = 1; c <= cs.ColumnCount(); ++c)
                cells.append(m.ValueAt(row, cs.CellField(QStringLiteral("DATA"), c)).toString());
            lines.append(m.ValueAt(row, m.FieldByName(QStringLiteral("COLCODE"))).toString()
                + QLatin1Char(':') + cells.join(QLatin1Char('|')));
        }
        return lines;
    }

    QStringList rows() const { return rowsOf(*matrix); }

    QStringList sizes() const
    {
        QStringList list;
        for (int c = 1; c <= matrix->ColumnCount(); ++c)
            list.append(matrix->ColumnSize(c));
        return list;
    }

    int flagAt(int row, int column) const
    {
        return matrix->Matrix().ValueAt(row, matrix->CellField(QStringLiteral("FLAG"), column)).toInt();
    }

    void setCell(int row, int column, const QVariant &v)
    {
        TdxMemData &m = matrix->Matrix();
        // Record numbers start at 1, so row 0 of the tests is record 1; columns are counted from 1
        // already.
        m.SetRecNo(row + 1);
        m.Edit();
        matrix->CellField(QStringLiteral("DATA"), column).SetValue(v);
        m.Post();
    }

    // The stored barcode rows of an item as "barcode colour size".
    QStringList stored(int itemId) const
    {
        // Reads the table itself, not the cached rows, so edits show up here after applyPrices has
        // run.
        fb::Query q(&DataMod->IBTransaction,
            QStringLiteral("SELECT IT_BARCODE, IP_COLOR, IP_SIZE FROM ITEMPRICE WHERE IT_ID = :ID "
                           "ORDER BY IT_BARCODE"));
        q.setParam(QStringLiteral("ID"), itemId);
        q.execute();
        QStringList list;
        while (q.next())
            list.append(q.asString(0) + QLatin1Char(' ') + q.asString(1) + QLatin1Char(' ') + q.asString(2));
        return list;
    }

    void applyPrices()
    {
        // The three steps keep their order: the cached rows are written, the retaining commit
        // makes them permanent while the transaction stays usable, and after that the cache is
        // told that its changes are done.
        prices->ApplyUpdates();
        DataMod->IBTransaction.commitRetaining();
        prices->CommitUpdates();
    }

    // Members are destroyed in reverse order, so the matrix goes before the sources and data sets
    // it points to, and each source before its data set.
    std::unique_ptr<TFIBDataSet> item;
    std::unique_ptr<TDataSource> itemSource;
    std::unique_ptr<TFIBDataSet> prices;
    std::unique_ptr<TDataSource> priceSource;
    std::unique_ptr<TCSDataSet> matrix;
};

TEST_F(CSDataSetTest, SetUpClampsTheSizeColumnsAndReadsTheSizeGroups)
{
    openItem(10);
    // One value lies below the range and one above it; both must end at 48 columns, which the
    // presence of DATA_48 and the absence of DATA_49 confirm.
    for (const int given : { 0, 60 }) {
        makeMatrix(TCsDisplayMode::All, TUnknownSizes::atLeft, given);
        EXPECT_EQ(matrix->MaxSize(), 48);
        EXPECT_NE(matrix->Matrix().FindField(QStringLiteral("DATA_48")), nullptr);
        EXPECT_EQ(matrix->Matrix().FindField(QStringLiteral("DATA_49")), nullptr);
    }
    TdxMemData &groups = matrix->SizeMDS();
    ASSERT_TRUE(groups.Locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(groups.FieldByName(QStringLiteral("02")).AsString(), QStringLiteral("M"));
}

TEST_F(CSDataSetTest, LoadPivotsTheItemsRowsByColourAndSize)
{
    openItem(10);
    makeMatrix();
    matrix->LoadMatrix();
    EXPECT_EQ(sizes(), (QStringList { QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L") }));
    // Colours come sorted, so BLUE is row 0 and RED is row 1; 1003 stands in the third cell
    // because L is the group's third size.
    EXPECT_EQ(rows(), (QStringList { QStringLiteral("BLUE:||1003"), QStringLiteral("RED:1001|1002|") }));
    // The price rows serve as detail and as data source at once, so a filled cell carries both
    // flags.
    EXPECT_EQ(flagAt(1, 1), TCSDataSet::FlagDetail | TCSDataSet::FlagData);
    EXPECT_EQ(flagAt(1, 3), 0);
    // Three sizes are in use, so the fourth column exists but is hidden.
    EXPECT_TRUE(matrix->CellField(QStringLiteral("DATA"), 3).Visible());
    EXPECT_FALSE(matrix->CellField(QStringLiteral("DATA"), 4).Visible());
    EXPECT_TRUE(matrix->UnplacedRows().empty());
    EXPECT_EQ(matrix->Matrix().ValueAt(1, matrix->CellField(QStringLiteral("BC"), 2)).toString(),
        QStringLiteral("1002"));
}

TEST_F(CSDataSetTest, SizesOutsideTheGroupGetTheirOwnColumns)
{
    addPrice(5, 10, QStringLiteral("1004"), QStringLiteral("RED"), QString());
    addPrice(6, 10, QStringLiteral("1005"), QStringLiteral("BLUE"), QString());
    addPrice(7, 10, QStringLiteral("1006"), QStringLiteral("RED"), QStringLiteral("XL"));
    openItem(10);
    makeMatrix(TCsDisplayMode::All, TUnknownSizes::atLeft);
    matrix->LoadMatrix();
    // Rows without size share one blank column at the left; XL goes to the right.
    EXPECT_EQ(sizes(),
        (QStringList { QString(), QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
            QStringLiteral("XL") }));
    EXPECT_EQ(rows(),
        (QStringList { QStringLiteral("BLUE:1005|||1003|"), QStringLiteral("RED:1004|1001|1002||1006") }));
    // The Tag of a FLAG field marks the whole column, while the cell values below mark the row
    // that made the column appear.
    EXPECT_EQ(matrix->CellField(QStringLiteral("FLAG"), 1).Tag(), TCSDataSet::FlagOutsideGroup);
    EXPECT_EQ(matrix->CellField(QStringLiteral("FLAG"), 2).Tag(), 0);
    EXPECT_TRUE(flagAt(0, 1) & TCSDataSet::FlagOutsideGroup); // BLUE brought the column
    EXPECT_FALSE(flagAt(1, 1) & TCSDataSet::FlagOutsideGroup);
}

TEST_F(CSDataSetTest, TwoRowsOnOneCellGiveASecondRowOfThatColour)
{
    addPrice(5, 10, QStringLiteral("1009"), QStringLiteral("RED"), QStringLiteral("S"));
    openItem(10);
    makeMatrix();
    matrix->LoadMatrix();
    // 1001 and 1009 both belong to RED S; one cell holds one barcode, so 1009 moves to a second
    // RED row, and the flag marks the cell there.
    EXPECT_EQ(rows(),
        (QStringList {
            QStringLiteral("BLUE:||1003"), QStringLiteral("RED:1001|1002|"), QStringLiteral("RED:1009||") }));
    EXPECT_TRUE(flagAt(2, 1) & TCSDataSet::FlagDetailTwice);
    EXPECT_FALSE(flagAt(0, 3) & TCSDataSet::FlagDetailTwice);
}

// Rows the matrix cannot show are reported and survive a save untouched.
struct UnplacedCase
{
    const char *name;
    TUnknownSizes unknown;
    int maxSize;
    TCsDisplayMode mode;
};

class CSDataSetUnplacedTest : public CSDataSetTest, public ::testing::WithParamInterface<UnplacedCase>
{
};

TEST_P(CSDataSetUnplacedTest, RowsThatFindNoCellAreReportedAndKept)
{
    addPrice(5, 10, QStringLiteral("1007"), QStringLiteral("RED"), QStringLiteral("XL"));
    if (GetParam().mode == TCsDisplayMode::Distinct)
        addPrice(6, 10, QStringLiteral("1008"), QStringLiteral("RED"), QStringLiteral("S"));
    openItem(10);
    makeMatrix(GetParam().mode, GetParam().unknown, GetParam().maxSize);
    std::vector<TCSUnplacedRow> told;
    matrix->OnUnplacedRows = [&told](const std::vector<TCSUnplacedRow> &r) { told = r; };
    matrix->LoadMatrix();
    ASSERT_EQ(told.size(), 1u);
    // XL gets a column of its own in the Distinct case, so 1007 is placed there and the second RED
    // S row, 1008, is the one left over. In the other two cases XL has no column: unknown sizes
    // are off, or S, M and L already use up the three allowed.
    const QString lost
        = GetParam().mode == TCsDisplayMode::Distinct ? QStringLiteral("1008") : QStringLiteral("1007");
    EXPECT_EQ(told[0].Barcode, lost);
    EXPECT_TRUE(told[0].IsDataRow);
    const QStringList before = stored(10);

    // Saving without any edit must not take the unplaced row for a cleared cell and delete it.
    matrix->SaveMatrix();
    applyPrices();
    EXPECT_EQ(stored(10), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, CSDataSetUnplacedTest,
    ::testing::Values(UnplacedCase { "SizeDropped", TUnknownSizes::No, 48, TCsDisplayMode::All },
        UnplacedCase { "NoColumnLeft", TUnknownSizes::atRight, 3, TCsDisplayMode::All },
        UnplacedCase { "CellTakenInDistinctMode", TUnknownSizes::atRight, 48, TCsDisplayMode::Distinct }),
    [](const ::testing::TestParamInfo<UnplacedCase> &info) { return std::string(info.param.name); });

TEST_F(CSDataSetTest, SaveDeletesClearedCellsRewritesChangedOnesAndAddsNewOnes)
{
    openItem(10);
    makeMatrix();
    matrix->LoadMatrix();
    setCell(1, 2, QString()); // RED M cleared
    setCell(1, 1, QStringLiteral("2001")); // RED S changed
    setCell(0, 2, QStringLiteral("2002")); // BLUE M typed into an empty cell
    matrix->SaveMatrix();
    applyPrices();
    EXPECT_EQ(stored(10),
        (QStringList {
            QStringLiteral("1003 BLUE L"), QStringLiteral("2001 RED S"), QStringLiteral("2002 BLUE M") }));
    // Item 11 has a RED S row as well, which the change of item 10's RED S must leave alone.
    EXPECT_EQ(stored(11), QStringList { QStringLiteral("1101 RED S") });
    // The price of 5 shows that the changed cell rewrote its old row; a row deleted and added
    // again would have the 0 from OnNewRecord.
    EXPECT_EQ(
        value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = '2001'")).toDouble(), 5.0);
}

TEST_F(CSDataSetTest, PriceMatrixOnlyUpdatesExistingRows)
{
    openItem(10);
    makeMatrix(TCsDisplayMode::Distinct, TUnknownSizes::atLeft, 48, false);
    matrix->LoadMatrix();
    EXPECT_EQ(rows(), (QStringList { QStringLiteral("BLUE:||7"), QStringLiteral("RED:5|6|") }));
    setCell(1, 2, 9.5);
    setCell(0, 1, 3.0); // no barcode row there: nothing is created
    matrix->SaveMatrix();
    applyPrices();
    // IP_ID 2 is the RED M row, whose price changes from 6 to 9.5.
    EXPECT_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 2")).toDouble(), 9.5);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_ID = 10")).toInt(), 3);
}

TEST_F(CSDataSetTest, GuardsRefuseNewRowsAndEditsByMode)
{
    openItem(10);
    makeMatrix(TCsDisplayMode::Distinct, TUnknownSizes::atLeft, 48, false);
    matrix->SetEditmode(TCsEditMode::editNone);
    // Loading has to succeed under editNone; the guards must tell it from the Append and Edit of
    // an outside caller.
    matrix->LoadMatrix();
    EXPECT_THROW(matrix->Matrix().Append(), EAbort);
    EXPECT_THROW(matrix->Matrix().Edit(), EAbort);
}

TEST_F(CSDataSetTest, GridColoursCellsByTheirFlags)
{
    addPrice(5, 10, QStringLiteral("1004"), QStringLiteral("RED"), QStringLiteral("XL"));
    addPrice(6, 10, QStringLiteral("1009"), QStringLiteral("RED"), QStringLiteral("S"));
    openItem(10);
    makeMatrix();
    matrix->LoadMatrix();
    TCSGrid grid;
    grid.SetMatrix(matrix.get());

    // The row that carries XL was posted last, so it sorts after the second RED row.
    ASSERT_EQ(rows(),
        (QStringList { QStringLiteral("BLUE:||1003|"), QStringLiteral("RED:1009|||"),
            QStringLiteral("RED:1001|1002||1004") }));
    // Before SetColouring runs there is no cell colour to report.
    EXPECT_FALSE(grid.CellColour(2, 1).isValid());
    grid.SetColouring(TCSGrid::TColouring::Barcodes);
    EXPECT_EQ(grid.CellColour(2, 1), QColor(255, 255, 255));
    EXPECT_EQ(grid.CellColour(2, 4), QColor(255, 255, 0xDF)); // XL lies outside the group
    EXPECT_EQ(grid.CellColour(1, 1), QColor(0xDF, 255, 255)); // second row on RED S
    grid.SetColouring(TCSGrid::TColouring::Prices);
    // A price needs a barcode row to be stored on, so this colouring points out the cells that
    // lack one.
    EXPECT_EQ(grid.CellColour(2, 3), QColor(255, 0xE0, 0xE0)); // no barcode row for RED L
    EXPECT_EQ(grid.CellColour(2, 2), QColor(255, 255, 255));
    EXPECT_EQ(grid.Grid().Model().rowCount(), 3);
}

TEST_F(CSDataSetTest, PaletteColoursAndAutomaticBarcodesFillTheMissingCells)
{
    exec(QStringLiteral("INSERT INTO COLORPAL (CP_ID, CP_CODE) VALUES (1, 'P1')"));
    exec(QStringLiteral("INSERT INTO COLOR (CL_ID, CL_CODE, CP_ID) VALUES (1, 'RED', 1)"));
    exec(QStringLiteral("INSERT INTO COLOR (CL_ID, CL_CODE, CP_ID) VALUES (2, 'GREEN', 1)"));
    openItem(10);
    makeMatrix();
    matrix->LoadMatrix();
    // The palette holds RED and GREEN; RED is in the matrix already, so one colour is added.
    EXPECT_EQ(AddPaletteColours(*matrix, DataMod->IBTransaction, 1), 1);
    // Six gaps are open: BLUE S and M, GREEN S, M and L, and RED L. Numbers are handed out row by
    // row and from left to right, so BLUE takes 1 and 2, GREEN 3 to 5 and RED 6.
    EXPECT_EQ(FillEmptyCellsWithAutoBarcodes(*matrix), 6);
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("AUTOBARCODE_EANPRM_LASTNO"), -1), 6);
    const auto code = [](int n) { return AutoEanCode(QStringLiteral("200010"), n); };
    EXPECT_EQ(rows(),
        (QStringList {
            QStringLiteral("BLUE:") + code(1) + QLatin1Char('|') + code(2) + QStringLiteral("|1003"),
            QStringLiteral("GREEN:") + code(3) + QLatin1Char('|') + code(4) + QLatin1Char('|') + code(5),
            QStringLiteral("RED:1001|1002|") + code(6) }));
    EXPECT_EQ(FillEmptyCellsWithAutoBarcodes(*matrix), 0);
    matrix->SaveMatrix();
    applyPrices();
    // Three seeded rows and six new ones make nine; code 4 went to GREEN's second size, M.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_ID = 10")).toInt(), 9);
    EXPECT_EQ(value(QStringLiteral("SELECT IP_COLOR || '/' || IP_SIZE FROM ITEMPRICE WHERE IT_BARCODE = '%1'")
                        .arg(code(4)))
                  .toString(),
        QStringLiteral("GREEN/M"));
}

TEST_F(CSDataSetTest, ABarcodeTypedIntoASecondCellIsRefused)
{
    std::vector<MessageRequest> shown;
    // Answers a message box with OK, so that the test does not wait for a user, and keeps the
    // request for the checks.
    MessageAnswerer answerer([&shown](const MessageRequest &r) {
        shown.push_back(r);
        return int(mrOk);
    });
    openItem(10);
    makeMatrix();
    matrix->LoadMatrix();
    EXPECT_TRUE(AcceptTypedBarcode(*matrix, 1, 1, QStringLiteral(" 1001 "))); // its own cell
    EXPECT_TRUE(AcceptTypedBarcode(*matrix, 0, 1, QStringLiteral("9999")));
    EXPECT_TRUE(shown.empty());
    // 1002 belongs to RED M, so typing it for BLUE S is refused with a single message; the two
    // accepted entries before it raised none.
    EXPECT_FALSE(AcceptTypedBarcode(*matrix, 0, 1, QStringLiteral("1002")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Το BarCode είναι ήδη καταχωρημένο σε άλλο Χρώμα / Μέγεθος"));
}

TEST_F(CSDataSetTest, StockMatrixSumsTheDataRowsOfACellAndMarksColoursOnlyTheyHave)
{
    openItem(10);
    TdxMemData stock;
    stock.AddField(QStringLiteral("IT_ID"), ftInteger);
    stock.AddField(QStringLiteral("IP_COLOR"), ftString, 7);
    stock.AddField(QStringLiteral("IP_SIZE"), ftString, 5);
    stock.AddField(QStringLiteral("Q"), ftFloat);
    stock.Open();
    const auto add = [&stock](int item, const QString &color, const QString &size, double q) {
        stock.Append();
        stock.FieldByName(QStringLiteral("IT_ID")).SetAsInteger(item);
        stock.FieldByName(QStringLiteral("IP_COLOR")).SetAsString(color);
        stock.FieldByName(QStringLiteral("IP_SIZE")).SetAsString(size);
        stock.FieldByName(QStringLiteral("Q")).SetAsFloat(q);
        stock.Post();
    };
    // The two RED S rows must add up to 7; GREEN has no price row, and the 50 belongs to item 11
    // and must not appear under item 10.
    add(10, QStringLiteral("RED"), QStringLiteral("S"), 3);
    add(10, QStringLiteral("RED"), QStringLiteral("S"), 4);
    add(10, QStringLiteral("GREEN"), QStringLiteral("M"), 1);
    add(11, QStringLiteral("RED"), QStringLiteral("M"), 50);
    TDataSource stockSource;
    stockSource.SetDataSet(&stock);

    // Here detail and data differ: the price rows say which cells exist, the stock rows give the
    // figures. remain is declared after both stock objects, so it is destroyed before them.
    TCSDataSet remain;
    remain.SetDisplaymode(TCsDisplayMode::Sum);
    remain.SetDataDisplayFormat(QStringLiteral("#"));
    remain.SetTransaction(&DataMod->IBTransaction);
    remain.SetItemDataSource(itemSource.get());
    remain.SetDetailDataSource(priceSource.get());
    remain.SetDataSource(&stockSource);
    // The handler has to cope with rows of both sources, and the price rows have no Q. They answer
    // 2, which must not be summed: RED S has to show 7, not 9.
    remain.OnGetData = [](TDataSet &ds, TCSRowData &d) {
        d.Color = ds.FieldByName(QStringLiteral("IP_COLOR")).AsString();
        d.Size = ds.FieldByName(QStringLiteral("IP_SIZE")).AsString();
        d.Value
            = ds.FindField(QStringLiteral("Q")) ? ds.FieldByName(QStringLiteral("Q")).Value() : QVariant(2);
    };
    remain.Loaded();
    remain.LoadMatrix();
    EXPECT_EQ(rowsOf(remain),
        (QStringList { QStringLiteral("BLUE:||"), QStringLiteral("GREEN:|1|"), QStringLiteral("RED:7||") }));
    TdxMemData &m = remain.Matrix();
    // GREEN occurs in the stock alone, so its row is flagged as coming from the data; RED S has
    // rows in both sources and carries both cell flags.
    EXPECT_EQ(m.ValueAt(1, m.FieldByName(QStringLiteral("COLFLAG"))).toInt(), TCSDataSet::FlagColorFromData);
    EXPECT_EQ(m.ValueAt(2, remain.CellField(QStringLiteral("FLAG"), 1)).toInt(),
        TCSDataSet::FlagDetail | TCSDataSet::FlagData);
    EXPECT_TRUE(remain.UnplacedRows().empty());
}

TEST_F(CSDataSetTest, RowsValidOnlyFromAFutureDateAreNeitherShownNorTouched)
{
    // Row 3 is the sole BLUE one; moved five days ahead before the item is opened, it takes the
    // whole BLUE line out of the matrix.
    exec(QStringLiteral("UPDATE ITEMPRICE SET IP_DATEVALID1 = CURRENT_DATE + 5 WHERE IP_ID = 3"));
    openItem(10);
    makeMatrix();
    matrix->LoadMatrix();
    EXPECT_EQ(rows(), QStringList { QStringLiteral("RED:1001|1002|") });
    matrix->SaveMatrix();
    applyPrices();
    // 1003 is still stored: a row left out of the matrix does not count as a cleared cell.
    EXPECT_EQ(stored(10),
        (QStringList {
            QStringLiteral("1001 RED S"), QStringLiteral("1002 RED M"), QStringLiteral("1003 BLUE L") }));
}

} // namespace
