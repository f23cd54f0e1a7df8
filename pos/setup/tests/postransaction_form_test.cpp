/*
 * Tests the transaction type window and the function that loads the same types for the sales
 * window. The window tests look at defaults, box visibility and the message for a missing series.
 * The loader tests store rows by SQL and compare what ReadPosTransactionTypes returns with the raw
 * columns. PTR_OPERATION decides both whether the window shows the packing and discount boxes and
 * how the loader treats their columns.
 */
#include "possetup_fixture.h"

#include <pos/setup/PosTransactionForm.h>
#include <pos/setup/PosTransactionTypes.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Adds one document series to the fixture, so that the types have a series to refer to.
class PosTransactionTest : public PosSetupTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because the insert below needs its database.
        PosSetupTest::SetUp();
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (31, 'ΑΛ', 'Αποδείξεις', 46)"));
    }

    TPOSDocumentTypeForm &form() { return openAs<TPOSDocumentTypeForm>("TPOSDocumentTypeForm"); }

    // A stored type of operation, packing "F" and spread discount "F".
    void storeType(int id, int code, int operation)
    {
        execute(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                               "PTR_REQDISC, PTR_OPERATION, PTR_PACKING, PTR_SHDISC) "
                               "VALUES (%1, %2, 'Τύπος %2', 'T', 31, 0, 'T', %3, 'F', 'F')")
                    .arg(id)
                    .arg(code)
                    .arg(operation));
    }

    // isHidden tells whether the control itself was hidden, so the result doesn't depend on its
    // parent being visible.
    static bool shown(const QWidget *control) { return !control->isHidden(); }
};

TEST_F(PosTransactionTest, ANewTypeStartsWithItsDefaultsAndStoresEveryBox)
{
    TPOSDocumentTypeForm &f = form();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Τύποι Συναλλαγής POS"));
    f.GoInsert();
    ASSERT_EQ(f.TransactionFDS->State(), dsInsert);
    const TFIBDataSet &row = *f.TransactionFDS;
    EXPECT_EQ(row.FieldByName(QStringLiteral("PTR_OPERATION")).AsInteger(), 0);
    EXPECT_EQ(row.FieldByName(QStringLiteral("PTR_REQCODE")).AsInteger(), 0);
    EXPECT_EQ(row.FieldByName(QStringLiteral("PTR_FISCAL")).AsString(), QStringLiteral("T"));
    EXPECT_EQ(row.FieldByName(QStringLiteral("PTR_REQDISC")).AsString(), QStringLiteral("T"));
    EXPECT_TRUE(f.Boxes.value(QStringLiteral("PTR_FISCAL"))->isChecked());

    f.TransactionFDS->FieldByName(QStringLiteral("PTR_CODE")).SetAsInteger(5);
    f.TransactionFDS->FieldByName(QStringLiteral("DS_ID")).SetAsInteger(31);
    // The click must write T to the field, as the test never sets PTR_CHECK_AFM itself.
    f.Boxes.value(QStringLiteral("PTR_CHECK_AFM"))->click();
    ASSERT_TRUE(save(f)) << texts().join(u'|').toStdString();
    // Read in column order: PTR_FISCAL and PTR_REQDISC default to T, the clicked box is T, the two
    // untouched boxes are F, then PTR_OPERATION 0 and PTR_REQCODE 0.
    EXPECT_EQ(committed(QStringLiteral("SELECT PTR_FISCAL || PTR_REQDISC || PTR_CHECK_AFM || PTR_PRINT || "
                                       "PTR_ENABLEINVOICE || PTR_OPERATION || PTR_REQCODE FROM POSTRANSACTION "
                                       "WHERE PTR_CODE = 5"))
                  .toString(),
              QStringLiteral("TTTFF00"));
    EXPECT_GT(committed(QStringLiteral("SELECT PTR_ID FROM POSTRANSACTION WHERE PTR_CODE = 5")).toInt(), 0);
}

TEST_F(PosTransactionTest, PackingBoxesShowForThePrintFormOperationAlone)
{
    storeType(1, 1, 1);
    TPOSDocumentTypeForm &f = form();
    ASSERT_TRUE(f.TransactionFDS->Locate(QStringLiteral("PTR_ID"), 1));
    QApplication::processEvents();
    QCheckBox *packing = f.Boxes.value(QStringLiteral("PTR_PACKING"));
    QCheckBox *spread = f.Boxes.value(QStringLiteral("PTR_SHDISC"));
    EXPECT_FALSE(shown(packing));
    EXPECT_FALSE(shown(spread));
    EXPECT_FALSE(shown(f.LblShDisc2));
    EXPECT_FALSE(packing->isChecked());

    // The sales window still takes packing and the spread on for this type.
    const std::vector<TPosTransactionType> types = ReadPosTransactionTypes(DataMod->IBTransaction);
    // Both columns hold F, yet the loader returns true for operation 1; the next test gets the
    // stored F back with operation 3.
    ASSERT_EQ(types.size(), 1u);
    EXPECT_TRUE(types.front().Packing);
    EXPECT_TRUE(types.front().ShareDiscount);

    // Operation 3 shows them at once, operation 0 hides them again without a change to the row.
    f.TransactionFDS->FieldByName(QStringLiteral("PTR_OPERATION")).SetAsInteger(3);
    // The checks run without processing events, so visibility must change along with the field.
    EXPECT_TRUE(shown(packing));
    EXPECT_TRUE(shown(spread));
    EXPECT_TRUE(shown(f.LblShDisc2));
    f.TransactionFDS->FieldByName(QStringLiteral("PTR_OPERATION")).SetAsInteger(0);
    EXPECT_FALSE(shown(packing));
    EXPECT_EQ(f.TransactionFDS->FieldByName(QStringLiteral("PTR_PACKING")).AsString(), QStringLiteral("F"));
}

TEST_F(PosTransactionTest, ThePrintFormOperationLoadsPackingAsStoredAndTheStationSeriesWins)
{
    storeType(1, 1, 3);
    storeType(2, 5, 0);
    // The text holds code=series lines. Code 5 takes series 12 over its stored 31, code 1 has no
    // line and keeps 31, and 9=44 matches no stored type and adds none.
    const std::vector<TPosTransactionType> types =
        ReadPosTransactionTypes(DataMod->IBTransaction, QStringLiteral("5=12\r\n9=44\r\n"));
    ASSERT_EQ(types.size(), 2u);
    EXPECT_FALSE(types.at(0).Packing);
    EXPECT_FALSE(types.at(0).ShareDiscount);
    EXPECT_EQ(types.at(0).SeriesId, 31);
    EXPECT_EQ(types.at(1).Code, 5);
    EXPECT_EQ(types.at(1).SeriesId, 12);
}

TEST_F(PosTransactionTest, AMissingSeriesIsTheRecordCyclesMissingField)
{
    TPOSDocumentTypeForm &f = form();
    // DS_ID is left empty on purpose; the message names it as Σειρά, and no row reaches the table.
    f.GoInsert();
    f.TransactionFDS->FieldByName(QStringLiteral("PTR_CODE")).SetAsInteger(7);
    EXPECT_FALSE(save(f));
    ASSERT_FALSE(texts().isEmpty());
    EXPECT_EQ(texts().last(), QStringLiteral("Ανεπαρκή στοιχεία: Σειρά"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSTRANSACTION")).toInt(), 0);
}

} // namespace
