#include "docforms_fixture.h"

#include <documents/forms/AccountInventory.h>
#include <documents/forms/CloseRemain.h>
#include <documents/forms/StockInventory.h>

#include <framework/recordforms/AuxForm.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <core/data/DataMod.h>
#include <core/settings/MainState.h>
#include <core/ui/ModalResult.h>

#include <QLineEdit>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

// Years 2026 (months 1..12) and 2027 (months 13..24), an account with an opening
// and movements; the current year is 2026.
class CloseRemainTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        for (int year : {2026, 2027}) {
            const int fyId = year - 2025;
            execute(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                                   "VALUES (%1, '%2', 'Χρήση %2', '%2-01-01', '%2-12-31')")
                        .arg(fyId)
                        .arg(year));
            for (int month = 1; month <= 12; ++month) {
                const QDate first(year, month, 1);
                execute(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, "
                                       "FP_DATE2) VALUES (%1, %2, 1, %3, 'Μήνας', '%4', '%5')")
                            .arg((fyId - 1) * 12 + month)
                            .arg(fyId)
                            .arg(month)
                            .arg(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate)));
            }
        }
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (70, 2, 'K70', 'Κ')"));
        execute(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) VALUES (70, 0, 1, 100, 0)"));
        execute(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) VALUES (70, 1, 4, 50, 120)"));
        MainState().FiscalYearId = 1;
    }
    void TearDown() override
    {
        MainState().FiscalYearId = 0;
        DocFormsTest::TearDown();
    }
    QString opening() { return committed(QStringLiteral("SELECT ATL_V1 || '/' || ATL_V2 FROM ACCOUNTTOTAL "
                                                        "WHERE ATL_TYPE = 0 AND FP_ID = 13")).toString(); }
};

TEST_F(CloseRemainTest, OkClosesTheAccountsAfterTheQuestion)
{
    TCloseCustomerRemain form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Κλείσιμο Χρήσης / Μεταφορά Υπολοίπων Πελατών / Προμηθευτών"));
    EXPECT_EQ(form.EdCurrentCode->text(), QStringLiteral("2026"));
    EXPECT_EQ(form.EdNextName->text(), QStringLiteral("Χρήση 2027"));
    EXPECT_TRUE(form.Progress->isHidden());

    answers = {mrNo};
    form.BtnOkClick();
    EXPECT_EQ(form.result(), int(mrCancel));
    EXPECT_EQ(texts().last(), QStringLiteral("ΠΡΟΣΟΧΗ. Η απογραφή θα αντικατασταθεί. Επιβεβαίωση"));
    EXPECT_EQ(opening(), QString());

    TCloseCustomerRemain confirmed;
    answers = {mrYes};
    confirmed.BtnOkClick();
    EXPECT_EQ(confirmed.result(), int(mrOk));
    EXPECT_EQ(confirmed.Progress->value(), 4);
    EXPECT_EQ(opening(), QStringLiteral("150.000/120.000"));
}

TEST_F(CloseRemainTest, AFailingClosingIsShownAndLeavesTheWindowOpen)
{
    execute(QStringLiteral("CREATE EXCEPTION CLOSING_REFUSED 'Η μεταφορά απορρίφθηκε'"));
    execute(QStringLiteral("CREATE TRIGGER ACCOUNT_OPENING_REFUSED FOR ACCOUNTTOTAL BEFORE INSERT AS BEGIN "
                           "IF (NEW.ATL_TYPE = 0) THEN EXCEPTION CLOSING_REFUSED; END"));
    TCloseCustomerRemain form;
    form.show();
    answers = {mrYes};
    form.BtnOkClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(texts().last().contains(QStringLiteral("Η μεταφορά απορρίφθηκε"))) << texts().last().toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTTOTAL WHERE ATL_TYPE = -1")).toInt(), 0);
    EXPECT_TRUE(form.Progress->isHidden());
}

TEST_F(CloseRemainTest, WithoutANextYearNothingIsWritten)
{
    MainState().FiscalYearId = 2;
    TCloseStockRemain form;
    EXPECT_EQ(form.NextYearId(), 0);
    form.BtnOkClick();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Δεν έχει ορισθεί περίοδος χρήσης")});
    EXPECT_EQ(form.result(), int(mrCancel));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTTOTAL WHERE ATL_TYPE <> 1")).toInt(), 1);
}

void ok(T_AuxForm &form)
{
    form.AFormOKClick();
    QApplication::processEvents();
}

using AccountInventoryTest = CloseRemainTest;

TEST_F(AccountInventoryTest, NewRowsAddToTheOpeningAndListedRowsAreReplaced)
{
    T_AuxForm &form = aux(open("TCustomerInventoryForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Απογραφή Πελάτων (έναρξης χρήσης)"));
    TFIBDataSet &rows = *form.DataTable;
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ACC_CODE")).AsString(), QStringLiteral("K70"));

    leaveGridEditor(form);
    form.GoInsert();
    ASSERT_EQ(rows.State(), dsInsert) << texts().join(u'|').toStdString();
    rows.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("K70"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ACC_ID")).AsInteger(), 70);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("PRE_V1")).AsFloat(), 100.0);
    rows.FieldByName(QStringLiteral("ATL_V1")).SetAsFloat(30);
    ok(form);
    const QString opening = QStringLiteral("SELECT ATL_V1 || '/' || ATL_V2 FROM ACCOUNTTOTAL WHERE ATL_TYPE = 0 "
                                           "AND FP_ID = 1 AND ACC_ID = 70");
    EXPECT_EQ(committed(opening).toString(), QStringLiteral("130.000/0.000"));

    auto &typed = dynamic_cast<TAccountInventoryForm &>(open("TCustomerInventoryForm"));
    answers = {mrNo};
    typed.ImportLines({QStringLiteral("K70 12,50 0"), QStringLiteral("K70 x 0"), QStringLiteral("NOPE 1 1"),
                       QStringLiteral("   ")});
    EXPECT_EQ(typed.LeftOut(), (QStringList{QStringLiteral("K70 x 0"), QStringLiteral("NOPE 1 1")}));
    EXPECT_EQ(texts().last(), QStringLiteral("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των σφαλμάτων;"));
    EXPECT_EQ(committed(opening).toString(), QStringLiteral("142.500/0.000"));

    execute(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) VALUES (70, 0, 2, 1, 1)"));
    T_AuxForm &again = aux(open("TCustomerInventoryForm"));
    TFIBDataSet &listed = *again.DataTable;
    ASSERT_TRUE(listed.Locate(QStringLiteral("FP_ID"), 1));
    listed.Edit();
    listed.FieldByName(QStringLiteral("ATL_V1")).SetAsFloat(5);
    listed.FieldByName(QStringLiteral("ATL_V2")).SetAsFloat(6);
    ok(again);
    EXPECT_EQ(committed(opening).toString(), QStringLiteral("5.000/6.000"));
    EXPECT_EQ(committed(QStringLiteral("SELECT ATL_V1 FROM ACCOUNTTOTAL WHERE ATL_TYPE = 0 AND FP_ID = 2")).toInt(), 1)
        << "only that row changes";
}

TEST_F(AccountInventoryTest, EachWindowListsItsOwnAccountType)
{
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (71, 1, 'K70', 'Π')"));
    execute(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) VALUES (71, 0, 1, 0, 9)"));
    for (const auto &[name, count] : {std::pair{"TSupplierInventoryForm", 1}, std::pair{"TExpenseInventoryForm", 0},
                                      std::pair{"TIncomeInventoryForm", 0}, std::pair{"TCustomerInventoryForm", 1}}) {
        T_AuxForm &form = aux(open(name));
        EXPECT_EQ(form.DataTable->RecordCount(), count) << name;
    }
    T_AuxForm &suppliers = aux(open("TSupplierInventoryForm"));
    EXPECT_EQ(suppliers.DataTable->FieldByName(QStringLiteral("ACC_ID")).AsInteger(), 71);
}

// A barcode "SB1" counted 10 pieces worth 20.00 in the local warehouse.
class StockInventoryTest : public CloseRemainTest
{
protected:
    void SetUp() override
    {
        CloseRemainTest::SetUp();
        execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                               "VALUES (901, 'S901', 'Μετρούμενο', 'Μετρούμενο', 1, CURRENT_DATE)"));
        execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                               "VALUES (901, 901, 'SB1', 5, CURRENT_DATE - 1)"));
        execute(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, "
                               "IT_BARCODE) VALUES (901, 901, 0, 1, 1, 10, 20, 'SB1')"));
    }
    QString counted()
    {
        return committed(QStringLiteral("SELECT ITL_Q1 || '/' || ITL_V1 FROM ITEMPTOTAL WHERE IP_ID = 901 "
                                        "AND ITL_TYPE = 0 AND FP_ID = 1 AND WH_ID = 1"))
            .toString();
    }
};

TEST_F(StockInventoryTest, EnteredPiecesAreValuedAtTheCountsAverageAndAdded)
{
    auto &form = dynamic_cast<TStockInventoryForm &>(open("TStockInventoryForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Απογραφή ειδών (έναρξης χρήσης)"));
    ASSERT_EQ(form.Warehouse, 1);
    TFIBDataSet &rows = *form.DataTable;
    ASSERT_EQ(rows.RecordCount(), 1);
    leaveGridEditor(form);
    form.GoInsert();
    ASSERT_EQ(rows.State(), dsInsert);
    rows.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("SB1"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IT_Q1")).AsFloat(), 10.0);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IT_V1")).AsFloat(), 20.0);
    rows.FieldByName(QStringLiteral("ITL_Q1")).SetAsFloat(5);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ITL_V1")).AsFloat(), 10.0);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ITL_P1")).AsFloat(), 2.0);
    ok(form);
    EXPECT_EQ(counted(), QStringLiteral("15.000/30.000"));
}

TEST_F(StockInventoryTest, AnImportedLineEndsWithTheWholeQuantityAtItsPriceAndUnknownBarcodesAreListed)
{
    auto &form = dynamic_cast<TStockInventoryForm &>(open("TStockInventoryForm"));
    const QString errorFile = db.folder() + QStringLiteral("/count.asc.err");
    answers = {mrOk, mrNo};
    form.ImportLines({QStringLiteral("SB1 4 2,5"), QStringLiteral("NOPE 3 1")}, errorFile);
    EXPECT_EQ(counted(), QStringLiteral("14.000/35.000"));
    QFile file(errorFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("Δεν βρέθηκαν/αναγνώστηκαν οι εγγραφές:\r\nNOPE 3 1\r\n"));
    ASSERT_GE(texts().size(), 2);
    EXPECT_EQ(texts().last(), QStringLiteral("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των σφαλμάτων;"));

    answers = {mrNo};
    form.ZeroValues();
    EXPECT_EQ(counted(), QStringLiteral("14.000/35.000")) << "No keeps the count";
    answers = {mrYes};
    form.ZeroValues();
    EXPECT_EQ(counted(), QStringLiteral("14.000/0.000"));
    answers = {mrYes};
    form.DeleteCount();
    EXPECT_EQ(counted(), QString());
    EXPECT_EQ(form.DataTable->RecordCount(), 0);
}

} // namespace
