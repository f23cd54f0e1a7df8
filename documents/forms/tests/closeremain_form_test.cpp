/*
 * Checks the year-end closing of account and stock balances and the windows where opening counts
 * are typed or imported. CloseRemainTest supplies two fiscal years and one account, and
 * StockInventoryTest adds two barcodes on top of it. The tests act as the user would, with message
 * answers queued in answers and pick lists replaced by callbacks, and then compare committed
 * balances as "first/second" texts. The current year in MainState decides which year is closed or
 * counted, so it is set in SetUp and cleared in TearDown.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/AccountInventory.h>
#include <documents/forms/CloseRemain.h>
#include <documents/forms/StockInventory.h>

#include <framework/recordforms/AuxForm.h>
#include <framework/recordforms/GenDbForm.h>

#include <documents/import/TerminalImport.h>

#include <core/appfolder.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>

#include <core/data/DataMod.h>
#include <core/settings/MainState.h>
#include <core/ModalResult.h>

#include <QLineEdit>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <testsupport/scopedhook.h>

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
            // Year 2026 gets id 1 and 2027 gets id 2. Period ids run on across the years as (id -
            // 1) * 12 + month, so January 2027 is 12 + 1 = 13.
            const int fyId = year - 2025;
            execute(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                                   "VALUES (%1, '%2', 'Χρήση %2', '%2-01-01', '%2-12-31')")
                        .arg(fyId)
                        .arg(year));
            for (int month = 1; month <= 12; ++month) {
                // The last day of a month is found as the first of the next month less one day,
                // which copes with months of any length: for February 2026 it is 1 March - 1 = 28
                // February.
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
        // Type 0 is an opening and type 1 a movement. Together they give 100 + 50 = 150 on the
        // first side and 0 + 120 = 120 on the second, the opening that the closing must carry into
        // 2027.
        execute(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) VALUES (70, 0, 1, 100, 0)"));
        execute(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2) VALUES (70, 1, 4, 50, 120)"));
        MainState().FiscalYearId = 1;
    }
    void TearDown() override
    {
        // MainState outlives the fixture, so a year left in it would leak into the tests that run
        // afterwards.
        MainState().FiscalYearId = 0;
        DocFormsTest::TearDown();
    }
    // What opening() returned at the moment the closing showed its message; it stays empty if no
    // such message came.
    QString openingWhenTold;
    // Period 13 is the first month of 2027. The text is empty as long as no opening has been
    // written there.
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

    // A refusal has to end the window as cancelled and write nothing, so the next year's opening
    // is still missing afterwards.
    answers = {mrNo};
    form.BtnOkClick();
    EXPECT_EQ(form.result(), int(mrCancel));
    EXPECT_EQ(texts().last(), QStringLiteral("ΠΡΟΣΟΧΗ. Η απογραφή θα αντικατασταθεί. Επιβεβαίωση"));
    EXPECT_EQ(opening(), QString());

    TCloseCustomerRemain confirmed;
    answers = {mrYes};
    // Drops the question of the refused run, because texts() is compared below as a complete list.
    answers.Asked.clear();
    // The closing says it has finished once the next year's opening is stored.
    answers.Rule = [this](const MessageRequest &request) -> std::optional<int> {
        // Takes the opening while the message is being shown. Read after the click alone, it could
        // not tell a message given before the commit from one given after it.
        if (request.routine == MessageRoutine::ShowMessageKind)
            openingWhenTold = opening();
        // No value leaves the request to the queued answers, so the rule just observes.
        return std::nullopt;
    };
    confirmed.BtnOkClick();
    EXPECT_EQ(confirmed.result(), int(mrOk));
    EXPECT_EQ(confirmed.Progress->value(), 4);
    EXPECT_EQ(opening(), QStringLiteral("150.000/120.000"));
    EXPECT_EQ(texts(),
        (QStringList { QStringLiteral("ΠΡΟΣΟΧΗ. Η απογραφή θα αντικατασταθεί. Επιβεβαίωση"),
            QStringLiteral("Η μεταφορά υπολοίπων ολοκληρώθηκε.") }));
    EXPECT_EQ(answers.Asked.last().icon, MessageIcon::Information);
    EXPECT_EQ(openingWhenTold, QStringLiteral("150.000/120.000"));
}

// A trigger that refuses each row of type 0 makes the closing fail in the database itself, after
// the user has agreed. The database's text has to reach the user, the success message must not
// appear, and the window stays open for another try.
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
    EXPECT_FALSE(texts().contains(QStringLiteral("Η μεταφορά υπολοίπων ολοκληρώθηκε.")));
    // No row of type -1 may be left in the committed data after the failure.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTTOTAL WHERE ATL_TYPE = -1")).toInt(), 0);
    EXPECT_TRUE(form.Progress->isHidden());
}

TEST_F(CloseRemainTest, WithoutANextYearNothingIsWritten)
{
    // Year 2 is the last one defined, so there is nothing to carry the balances into. The click
    // then gives the message without asking for confirmation, which is why no answer is queued.
    MainState().FiscalYearId = 2;
    TCloseStockRemain form;
    EXPECT_EQ(form.NextYearId(), 0);
    form.BtnOkClick();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Δεν έχει ορισθεί περίοδος χρήσης")});
    EXPECT_EQ(form.result(), int(mrCancel));
    // Leaves out the movement row, so the 1 is the opening seeded in SetUp: nothing was added and
    // nothing removed.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTTOTAL WHERE ATL_TYPE <> 1")).toInt(), 1);
}

void ok(T_AuxForm &form)
{
    form.AFormOKClick();
    // Lets the work that the OK click has queued finish before the caller looks at the database.
    QApplication::processEvents();
}

using AccountInventoryTest = CloseRemainTest;

// Goes through the two ways of changing an opening. A new or imported row adds to what is stored:
// 100 + 30 = 130, then 130 + 12.5 = 142.5. Editing a listed row replaces its amounts with the
// typed ones, 5 and 6.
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
    // The amount already stored is shown beside the new row, so the user can see what the typed
    // one will be added to.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("PRE_V1")).AsFloat(), 100.0);
    rows.FieldByName(QStringLiteral("ATL_V1")).SetAsFloat(30);
    ok(form);
    const QString opening = QStringLiteral("SELECT ATL_V1 || '/' || ATL_V2 FROM ACCOUNTTOTAL WHERE ATL_TYPE = 0 "
                                           "AND FP_ID = 1 AND ACC_ID = 70");
    EXPECT_EQ(committed(opening).toString(), QStringLiteral("130.000/0.000"));

    auto &typed = dynamic_cast<TAccountInventoryForm &>(open("TCustomerInventoryForm"));
    // Answers the question whether to view the errors, which the import asks because two lines
    // fail.
    answers = {mrNo};
    // The first line counts, with a comma as decimal mark. An amount that is no number and an
    // unknown code are both kept word for word in LeftOut(), while the blank line is skipped
    // without being reported.
    typed.ImportLines({QStringLiteral("K70 12,50 0"), QStringLiteral("K70 x 0"), QStringLiteral("NOPE 1 1"),
                       QStringLiteral("   ")});
    EXPECT_EQ(typed.LeftOut(), (QStringList{QStringLiteral("K70 x 0"), QStringLiteral("NOPE 1 1")}));
    EXPECT_EQ(texts().last(), QStringLiteral("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των σφαλμάτων;"));
    EXPECT_EQ(committed(opening).toString(), QStringLiteral("142.500/0.000"));

    // A second opening of the same account in another period, there to prove that an edit touches
    // the one row and not all the openings of the account.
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
    // The supplier gets the same code K70 as the customer, so the windows can tell the two apart
    // by account type alone. Expenses and income have no rows and must list none.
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

// A barcode "SB1" counted 10 pieces worth 20.00 in the local warehouse, and a
// barcode "SB2" not counted yet.
class StockInventoryTest : public CloseRemainTest
{
protected:
    void SetUp() override
    {
        CloseRemainTest::SetUp();
        // Item and price row share one id, and the barcode comes from id - 900, so 901 carries SB1
        // and 902 carries SB2.
        for (int id : {901, 902}) {
            execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                                   "VALUES (%1, 'S%1', 'Μετρούμενο', 'Μετρούμενο', 1, CURRENT_DATE)")
                        .arg(id));
            execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                                   "VALUES (%1, %1, 'SB%2', 5, CURRENT_DATE - 1)")
                        .arg(id)
                        .arg(id - 900));
        }
        // 10 pieces worth 20 give an average of 2 each, the price that further pieces of SB1 are
        // valued at in the tests below.
        execute(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, "
                               "IT_BARCODE) VALUES (901, 901, 0, 1, 1, 10, 20, 'SB1')"));
    }
    // Quantity and value of a stored count as one text with three decimals, such as
    // "10.000/20.000". It is empty when the row does not exist, which is how a deleted count is
    // recognised.
    QString counted(int ipId = 901, int whId = 1)
    {
        return committed(QStringLiteral("SELECT ITL_Q1 || '/' || ITL_V1 FROM ITEMPTOTAL WHERE IP_ID = %1 "
                                        "AND ITL_TYPE = 0 AND FP_ID = 1 AND WH_ID = %2")
                             .arg(ipId)
                             .arg(whId))
            .toString();
    }
    TStockInventoryForm &count()
    {
        auto &form = dynamic_cast<TStockInventoryForm &>(open("TStockInventoryForm"));
        // Stands in for the warehouse list. The answer is given by moving the dataset to the
        // chosen row and returning true; false means a cancelled pick. Each call is counted, so a
        // test can also prove that no question was asked.
        form.PickWarehouse = [this](TDataSet &warehouses) {
            ++picks;
            return pickedWarehouse > 0 && warehouses.Locate(QStringLiteral("WH_ID"), pickedWarehouse);
        };
        return form;
    }
    void addSecondWarehouse()
    {
        execute(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID, WH_LOCAL) "
                               "VALUES (2, '2', 'Αποθήκη Β', 1, 'F')"));
    }
    static void enter(TStockInventoryForm &form, const char *barcode, double quant)
    {
        TFIBDataSet &entry = *form.EntryFDS;
        entry.Append();
        entry.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QLatin1String(barcode));
        entry.FieldByName(QStringLiteral("ITL_Q1")).SetAsFloat(quant);
        // The row is posted here, so a caller that wants to change it further has to call Edit()
        // again first.
        entry.Post();
    }

    // How many times the form has asked for a warehouse.
    int picks = 0;
    // The warehouse the pick list answers with; 0 cancels it.
    int pickedWarehouse = 0;
};

// The five new pieces of SB1 take the average of the count, 20 / 10 = 2, and so are worth 10. SB2
// has no count to take an average from, so a price is typed: 3 * 1.5 = 4.5. The save adds the
// entries to the stored count instead of replacing it.
TEST_F(StockInventoryTest, EnteredPiecesAreValuedAtTheCountsAverageAndAdded)
{
    TStockInventoryForm &form = count();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Απογραφή ειδών (έναρξης χρήσης)"));
    ASSERT_EQ(form.StockFDS->RecordCount(), 1);
    form.GoInsert();
    ASSERT_EQ(form.StockFDS->State(), dsInsert);
    // A new count swaps the record panel for the entry grid, and the save swaps it back.
    // isVisibleTo() tells this even though the form itself may not be on the screen.
    EXPECT_TRUE(form.PanDetail->isVisibleTo(&form));
    EXPECT_FALSE(form.PanData->isVisibleTo(&form));
    EXPECT_EQ(picks, 0) << "a single warehouse is never asked for";

    TFIBDataSet &entry = *form.EntryFDS;
    entry.Append();
    entry.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("SB1"));
    EXPECT_EQ(entry.FieldByName(QStringLiteral("IT_Q1")).AsFloat(), 10.0);
    EXPECT_EQ(entry.FieldByName(QStringLiteral("IT_V1")).AsFloat(), 20.0);
    entry.FieldByName(QStringLiteral("ITL_Q1")).SetAsFloat(5);
    EXPECT_EQ(entry.FieldByName(QStringLiteral("ITL_V1")).AsFloat(), 10.0);
    EXPECT_EQ(entry.FieldByName(QStringLiteral("ITL_P1")).AsFloat(), 2.0);
    entry.Post();
    enter(form, "SB2", 3);
    entry.Edit();
    entry.FieldByName(QStringLiteral("ITL_P1")).SetAsFloat(1.5);
    entry.Post();
    EXPECT_EQ(entry.FieldByName(QStringLiteral("ITL_V1")).AsFloat(), 4.5);
    QApplication::processEvents();
    // The picture is for looking at; nothing in the test depends on it.
    form.grab().save(ProgramFolder() + QStringLiteral("/stockinventory-entry.png"));

    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    // 10 + 5 pieces and 20 + 10 in value.
    EXPECT_EQ(counted(901), QStringLiteral("15.000/30.000"));
    EXPECT_EQ(counted(902), QStringLiteral("3.000/4.500"));
    // The list is read again through queued events, so without this the second row, for SB2, might
    // not be there yet.
    QApplication::processEvents();
    EXPECT_EQ(form.StockFDS->RecordCount(), 2);
    EXPECT_FALSE(form.PanDetail->isVisibleTo(&form));
    form.grab().save(ProgramFolder() + QStringLiteral("/stockinventory-record.png"));
}

// The value is quantity times price, and with the quantity still missing it has to come out as 0
// whatever the price is.
TEST_F(StockInventoryTest, APriceTypedWithoutQuantityLeavesTheValueAtZero)
{
    TStockInventoryForm &form = count();
    form.GoInsert();
    TFIBDataSet &entry = *form.EntryFDS;
    entry.Append();
    entry.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("SB2"));
    entry.FieldByName(QStringLiteral("ITL_P1")).SetAsFloat(3);
    EXPECT_EQ(entry.FieldByName(QStringLiteral("ITL_V1")).AsFloat(), 0.0);
}

TEST_F(StockInventoryTest, AListedRowIsChangedAndDeletedAlone)
{
    addSecondWarehouse();
    // The same barcode counted in a second warehouse. The two rows differ by warehouse alone, so a
    // change or delete that overlooked WH_ID would hit both.
    execute(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, "
                           "IT_BARCODE) VALUES (901, 901, 0, 1, 2, 7, 14, 'SB1')"));
    TStockInventoryForm &form = count();
    TFIBDataSet &rows = *form.StockFDS;
    ASSERT_EQ(rows.RecordCount(), 2);
    ASSERT_TRUE(rows.Locate(QStringLiteral("WH_ID"), 2));
    rows.Edit();
    ASSERT_EQ(rows.State(), dsEdit);
    // On a listed row the typed value replaces the old one: 14 becomes 21 and is not added to it.
    rows.FieldByName(QStringLiteral("ITL_V1")).SetAsFloat(21);
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    EXPECT_EQ(counted(901, 2), QStringLiteral("7.000/21.000"));
    EXPECT_EQ(counted(901, 1), QStringLiteral("10.000/20.000"));

    ASSERT_TRUE(rows.Locate(QStringLiteral("WH_ID"), 1));
    // Answers the confirmation that the delete asks for.
    answers = {mrYes};
    form.GoDelete();
    // The window's own transaction holds the delete until the window commits.
    const auto remaining = [&form] {
        // Reads through the window's transaction, since committed() would still see the deleted
        // row. LIST joins the warehouse ids into one text, so "2" shows both that the row of
        // warehouse 1 is gone and that the other one is kept.
        return fb::SelectValue(form.IBTransaction(), QStringLiteral("SELECT LIST(WH_ID) FROM ITEMPTOTAL "
                                                                    "WHERE IP_ID = 901 AND ITL_TYPE = 0"))
            .toString();
    };
    EXPECT_EQ(remaining(), QStringLiteral("2"));
    EXPECT_EQ(rows.RecordCount(), 1);
}

// With more than one warehouse a new count and each bulk action ask which one;
// a cancelled pick keeps the local warehouse.
TEST_F(StockInventoryTest, SeveralWarehousesAreAskedForBeforeACountAndEachBulkAction)
{
    addSecondWarehouse();
    execute(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, "
                           "IT_BARCODE) VALUES (901, 901, 0, 1, 2, 7, 14, 'SB1')"));
    TStockInventoryForm &form = count();
    pickedWarehouse = 2;
    form.GoInsert();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(form.Warehouse, 2);
    enter(form, "SB1", 1);
    // 7 is what warehouse 2 holds; a 10 here would mean that the entry still looked at the local
    // warehouse.
    EXPECT_EQ(form.EntryFDS->FieldByName(QStringLiteral("IT_Q1")).AsFloat(), 7.0) << "the picked warehouse's count";
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    // One more piece at the average of 14 / 7 = 2 makes 8 pieces worth 16.
    EXPECT_EQ(counted(901, 2), QStringLiteral("8.000/16.000"));
    EXPECT_EQ(counted(901, 1), QStringLiteral("10.000/20.000"));
    QApplication::processEvents();

    answers.Asked.clear();
    // The confirmation comes before the warehouse question, so a No must leave the number of picks
    // where it was. The default button is No as well, because the action overwrites a whole
    // warehouse.
    answers = {mrNo};
    form.ZeroValues();
    EXPECT_EQ(picks, 1) << "No asks for nothing more" << texts().join(u'|').toStdString();
    EXPECT_EQ(answers.Asked.last().defaultButton, mrNo);
    answers = {mrYes};
    form.ZeroValues();
    EXPECT_EQ(picks, 2);
    // Zeroing clears the value and keeps the 8 pieces.
    EXPECT_EQ(counted(901, 2), QStringLiteral("8.000/0.000"));
    EXPECT_EQ(counted(901, 1), QStringLiteral("10.000/20.000"));

    // Cancelling the pick does not cancel the action: the delete goes on with the local warehouse
    // 1, and the count of warehouse 2 stays as it was.
    pickedWarehouse = 0;
    answers = {mrYes};
    form.DeleteCount();
    EXPECT_EQ(picks, 3);
    EXPECT_EQ(form.Warehouse, 1);
    EXPECT_EQ(counted(901, 1), QString());
    EXPECT_EQ(counted(901, 2), QStringLiteral("8.000/0.000"));
    EXPECT_EQ(form.StockFDS->RecordCount(), 1);
}

// A line reads barcode, quantity and price. The good one opens a new count by itself, the blank
// one is skipped, and the unknown barcode goes to the error list, the error file and a message.
TEST_F(StockInventoryTest, ImportedLinesEnterTheGridAndUnknownBarcodesAreListed)
{
    TStockInventoryForm &form = count();
    const QString errorFile = db.folder() + QStringLiteral("/count.asc.err");
    EXPECT_TRUE(form.BtnErrors->isHidden());
    form.ImportLines({QStringLiteral("SB1 4 2,5"), QStringLiteral("  "), QStringLiteral("NOPE 3 1")}, errorFile);
    ASSERT_EQ(form.StockFDS->State(), dsInsert) << "the import starts a count";
    TFIBDataSet &entry = *form.EntryFDS;
    ASSERT_EQ(entry.RecordCount(), 1);
    entry.First();
    EXPECT_EQ(entry.FieldByName(QStringLiteral("IT_BARCODE")).AsString(), QStringLiteral("SB1"));
    EXPECT_EQ(entry.FieldByName(QStringLiteral("ITL_Q1")).AsFloat(), 4.0);
    // The expected figure fits a price that holds for the whole count and not just for the new
    // pieces: (10 + 4) * 2.5 = 35, less the 20 already stored, leaves 15. The save below then
    // reaches 14 pieces worth 35.
    EXPECT_EQ(entry.FieldByName(QStringLiteral("ITL_V1")).AsFloat(), 15.0);

    const QString errorText = QStringLiteral("Δεν βρέθηκαν/αναγνώστηκαν οι εγγραφές:\r\nNOPE 3 1\r\n");
    QFile file(errorFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file and the message carry the same text, Windows line ends included, so a change of
    // wording has to be made for both.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), errorText);
    EXPECT_EQ(texts().last(), errorText);
    EXPECT_FALSE(form.BtnErrors->isHidden());
    ASSERT_EQ(form.Errors.size(), 1);
    EXPECT_EQ(form.Errors.at(0).Barcode, QStringLiteral("NOPE"));
    EXPECT_EQ(form.Errors.at(0).Quant, 3.0);
    EXPECT_EQ(form.Errors.at(0).Comment, QStringLiteral("Άγνωστο barcode"));

    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    EXPECT_EQ(counted(), QStringLiteral("14.000/35.000"));
}

// Terminal stock documents (kind 3) come in as counted quantities of the documents
// ticked; the new path takes the store documents of type 7.
TEST_F(StockInventoryTest, TerminalDocumentsComeInAsCountedQuantities)
{
    // The first document is an order and must not be offered. Quantities come in thousandths, so
    // 2500 is 2.5 pieces.
    const TScopedHook terminal(ReceiveTerminalOrders(), [](QList<TTerminalOrder> &orders, QString &) {
        orders = {{TerminalRecordKind::Orders, QDate(2026, 3, 1), QStringLiteral("Παραγγελία"), {{QStringLiteral("SB1"), {}, 9000, 0}}},
                  {TerminalRecordKind::Stock, QDate(2026, 3, 2), QStringLiteral("Ράφι 1"), {{QStringLiteral("SB2"), {}, 2500, 0}}},
                  {TerminalRecordKind::Stock, QDate(2026, 3, 3), QStringLiteral("Ράφι 2"), {{QStringLiteral("SB1"), {}, 1000, 0}}}};
        return true;
    });
    QList<int> types;
    QChar separator;
    // Records what the form asks for, the document type and the field separator, and answers with
    // one line of 2 pieces at 3 each.
    const TScopedHook store(SelectStoreDocumentLines(), [&](const QList<int> &asked, QChar sep, QString &text, QString &) {
        types = asked;
        separator = sep;
        text = QStringLiteral("SB1 2 3\r\n");
        return true;
    });
    TStockInventoryForm &form = count();
    QStringList offered;
    // Returns places in the offered list, counted from 0. The 0 therefore picks the first stock
    // document, which is the second one the terminal brought.
    form.ChooseDocuments = [&offered](const QStringList &texts) {
        offered = texts;
        return QList<int>{0};
    };
    form.ImportFromTerminal();
    // The leading numbers are 2 and 3, not 1 and 2: a document keeps its place among all those
    // received even when others are left out.
    EXPECT_EQ(offered, QStringList({QStringLiteral(" 2 02/03/2026   Ράφι 1                    "),
                                    QStringLiteral(" 3 03/03/2026   Ράφι 2                    ")}));
    TFIBDataSet &entry = *form.EntryFDS;
    ASSERT_EQ(entry.RecordCount(), 1);
    EXPECT_EQ(entry.FieldByName(QStringLiteral("IT_BARCODE")).AsString(), QStringLiteral("SB2"));
    EXPECT_EQ(entry.FieldByName(QStringLiteral("ITL_Q1")).AsFloat(), 2.5);

    form.ImportFromStore();
    EXPECT_EQ(types, QList<int>{7});
    EXPECT_EQ(separator, QChar(u' '));
    // The store's line joins the count already begun by the terminal import, so the first row has
    // to be still there.
    ASSERT_EQ(entry.RecordCount(), 2);
    entry.Last();
    EXPECT_EQ(entry.FieldByName(QStringLiteral("ITL_Q1")).AsFloat(), 2.0);
    EXPECT_TRUE(form.Errors.isEmpty());
}

// The item statement and the ledger card open the count on the item's rows.
TEST_F(StockInventoryTest, TheItemDrillDownOpensTheCountOfTheItem)
{
    // A second counted item, without which a list of one row would not prove that the filter was
    // applied.
    execute(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_V1, "
                           "IT_BARCODE) VALUES (902, 902, 0, 1, 1, 4, 8, 'SB2')"));
    QPointer<TStockInventoryForm> shown;
    // Stays at -1 if no window was found, so a window that never opened cannot be mistaken for an
    // empty list.
    int listed = -1;
    // Queued before the modal call, which does not return until the window is closed. The callback
    // runs in the window's own event loop, notes the number of rows and closes it.
    QTimer::singleShot(0, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TStockInventoryForm *>(window); form && form->isVisible())
                shown = form;
        if (shown) {
            listed = shown->StockFDS->RecordCount();
            shown->close();
        }
    });
    // The program's registry, as the drill-downs reach it.
    RegisterStockInventoryForms(FormRegistry());
    // The registry is shared by the whole program. The guard takes the entry out even when the
    // assertion below leaves the test early.
    const auto unregister = qScopeGuard([] { FormRegistry().Unregister(QStringLiteral("TStockInventoryForm")); });
    // The condition is passed on as the window's filter and leaves the row of item 902 out of the
    // two that are stored.
    ASSERT_TRUE(OpenRecordWindowModal(QStringLiteral("TStockInventoryForm"), QStringLiteral("IT.IT_ID = 902"), 10002));
    EXPECT_EQ(listed, 1);
}

} // namespace
