/*
 * Drives the cash movements window and the barcode pattern window through their own insert, delete
 * and OK steps, then reads the tables back with SQL to see what was stored. The windows are opened
 * by class name and reached through aux(), which gives the tests the tool buttons and DataTable.
 * One test uses no window and checks that a plain SQL update raises the row's version.
 */
#include "possetup_fixture.h"

#include <pos/setup/PosCodeTables.h>

#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <framework/recordforms/AuxForm.h>
#include <core/data/field.h>

#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using PosCodeTablesTest = PosSetupTest;

TEST_F(PosCodeTablesTest, CashMovesShowTheDeliveredRowsAndTakeNoNewOrDeletedRow)
{
    // Series 41 is the value the edit further down gives to movement 3.
    execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (41, 'ΤΑΜ', 'Ταμείο', 31)"));
    T_AuxForm &form = aux(open("TPosCashTrnForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Αναλήψεις / Καταθέσεις Συρταριού"));
    EXPECT_TRUE(form.ToolNew->isHidden());
    EXPECT_TRUE(form.ToolDelete->isHidden());
    TFIBDataSet &rows = *form.DataTable;
    ASSERT_EQ(rows.RecordCount(), 4);
    QList<int> kinds;
    for (rows.First(); !rows.Eof(); rows.Next())
        kinds << rows.FieldByName(QStringLiteral("PK_ID")).AsInteger();
    EXPECT_EQ(kinds, (QList<int>{1, 2, 3, 4}));
    EXPECT_TRUE(rows.FieldByName(QStringLiteral("CT_DESC")).ReadOnly());

    // The window's own insert and delete have to return without an exception, while the dataset's
    // throw EAbort; the count stays 4 after both routes.
    form.GoInsert();
    EXPECT_THROW(rows.Insert(), EAbort);
    EXPECT_THROW(rows.Delete(), EAbort);
    form.GoDelete();
    QApplication::processEvents();
    EXPECT_EQ(rows.RecordCount(), 4);

    // Editing is still allowed: movement 3 takes the new series while its read-only description
    // keeps its text.
    ASSERT_TRUE(rows.Locate(QStringLiteral("CT_ID"), 3));
    rows.Edit();
    rows.FieldByName(QStringLiteral("DS_ID")).SetAsInteger(41);
    form.AFormOKClick();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT DS_ID FROM POSCASHTRN WHERE CT_ID = 3")).toInt(), 41);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSCASHTRN")).toInt(), 4);
    EXPECT_EQ(committed(QStringLiteral("SELECT CT_DESC FROM POSCASHTRN WHERE CT_ID = 3")).toString(),
              QStringLiteral("Ανάληψη από το Συρτάρι"));
}

TEST_F(PosCodeTablesTest, TheCashMoveTriggerStampsARecordVersion)
{
    const int before = committed(QStringLiteral("SELECT REC_VERSION FROM POSCASHTRN WHERE CT_ID = 1")).toInt();
    execute(QStringLiteral("UPDATE POSCASHTRN SET PM_ID = 1 WHERE CT_ID = 1"));
    // Only a higher version is asked for, so the size of the step is left open.
    EXPECT_GT(committed(QStringLiteral("SELECT REC_VERSION FROM POSCASHTRN WHERE CT_ID = 1")).toInt(), before);
}

TEST_F(PosCodeTablesTest, ANewBarcodePatternShowsCoefficientOne)
{
    T_AuxForm &form = aux(open("TBarCodeForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Ειδικές Κατηγορίες BarCode"));
    form.GoInsert();
    QApplication::processEvents();
    TFIBDataSet &rows = *form.DataTable;
    ASSERT_EQ(rows.State(), dsInsert);
    EXPECT_DOUBLE_EQ(rows.FieldByName(QStringLiteral("BR_DATA")).AsFloat(), 1.0);
    rows.FieldByName(QStringLiteral("BR_CODE")).SetAsString(QStringLiteral("21"));
    rows.FieldByName(QStringLiteral("BR_TYPE")).SetAsInteger(2);
    // The type text follows BR_TYPE before the row is posted.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("BR_TYPE_TEXT")).AsString(),
              QStringLiteral("Μεταβλητής Αξίας    ( PP ccccc vvvvv D)"));
    rows.Post();
    form.AFormOKClick();
    QApplication::processEvents();
    // The cast drops the decimals of the coefficient, so type 2 and 1.0 read back as 2/1.
    EXPECT_EQ(committed(QStringLiteral("SELECT BR_TYPE || '/' || CAST(BR_DATA AS INTEGER) FROM BARCODE "
                                       "WHERE BR_CODE = '21'"))
                  .toString(),
              QStringLiteral("2/1"));
}

} // namespace
