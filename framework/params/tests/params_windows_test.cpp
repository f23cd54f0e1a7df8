/*
 * Drives the parameter and fiscal year windows as a user would, by clicks, typed keys and their OK
 * handlers, then checks the database, the cached settings and the message boxes shown. The
 * fixture's answerer records each request and replies with the current value of answer, so no box
 * waits for a person. The year tests build on it with two fixed years and a current year held in
 * MainState(), which has to be set before a dialog that depends on it is created. Several tests
 * reopen a window or query the tables afterwards, to prove that values were stored and not merely
 * left in a widget.
 */
#include <framework/params/FisYear.h>
#include <framework/params/FiscYDel.h>
#include <framework/params/FiscalPeriodList.h>
#include <framework/params/GenPrm.h>
#include <framework/params/PurchPrm.h>
#include <framework/params/SalesPrm.h>
#include <framework/params/StockMvC.h>

#include <core/data/fibdataset.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/data/field.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/data/EAbort.h>
#include <core/ui/MessageAnswerer.h>

#include <testsupport/datamodfixture.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>

namespace {

// Windows on a private database; every message box is recorded and answered.
class ParamWindowTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        LoadAppSettings();
    }

    QVariant value(const QString &sql, const QVariantMap &params = {})
    {
        return fb::SelectValue(DataMod->IBTransaction, sql, params);
    }

    // The retaining commit makes the change permanent but keeps the transaction open, so value()
    // and later statements can go on using it.
    void exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }

    // Read at the moment a box appears, so a test can change it between clicks. Two boxes raised
    // by the same click get the same answer.
    int answer = mrYes;
    // Requests in the order they were shown. Tests that count them clear the list before the click
    // they measure.
    QList<MessageRequest> shown;
    // Declared after answer and shown because its callback uses both: members are built in order
    // and destroyed in reverse, so the two outlive it.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        shown.append(request);
        return answer;
    }};
};

TEST_F(ParamWindowTest, TheGeneralWindowSavesAndShowsItsValuesAgain)
{
    {
        // QPointer turns null if the window is destroyed during the OK click, and the delete at
        // the end of the block then does nothing.
        QPointer<TGenPrmForm> form = new TGenPrmForm;
        form->show();
        ASSERT_EQ(form->EdZeroTime->time(), QTime(0, 0));
        EXPECT_TRUE(form->ChkBackup->isChecked());
        form->EdZeroTime->setTime(QTime(7, 40));
        form->EdVDecs->setValue(3);
        // A click toggles, so it unticks the box only because the check above found it ticked.
        form->ChkBackup->click();
        form->ParamOKClick();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first().text, QStringLiteral("Να καταχωρηθούν οι μεταβολές;"));
        delete form.data();
    }
    // The fallback of -1 tells a missing key apart from a stored number.
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("ZERO_TIME"), -1), 8);
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("BCK_SHOWDIALOG"), QString()), QStringLiteral("F"));
    EXPECT_EQ(AppSettings().MoneyDecimals, 3);

    // A second window, built after the first is gone, can get these values only from storage. It
    // shows 8:00 because the minutes of 7:40 were rounded away on saving.
    TGenPrmForm again;
    again.show();
    EXPECT_EQ(again.EdZeroTime->time(), QTime(8, 0));
    EXPECT_EQ(again.EdVDecs->value(), 3);
    EXPECT_FALSE(again.ChkBackup->isChecked());
}

TEST_F(ParamWindowTest, RetailRecalculationOffDisablesItsBoxesAndStoresTheLabelKeys)
{
    TPurchasePrmForm form;
    form.show();
    EXPECT_EQ(form.LblRetailFormula->text(),
              QStringLiteral("Λ.Τιμή=(Τ.Αγοράς-Έκπτ.Συνόλων)x (100+Mark%)/100 x (100+ΦΠΑ%)/100 + Πάγιο κόστος"));
    // One click has to do three things: disable the dependent boxes, empty the formula label and
    // change how the label keys are stored.
    form.ChkRetail->click();
    EXPECT_FALSE(form.ChkPrintLabel->isEnabled());
    EXPECT_FALSE(form.ChkRetailMarkup->isEnabled());
    EXPECT_TRUE(form.LblRetailFormula->text().isEmpty());
    // Set from code, since click() does nothing on a disabled box. Both boxes end up false, and
    // with recalculation off false is stored as T, which the last two checks expect.
    form.ChkPrintLabel->setChecked(false);
    form.ChkCustPrices->setChecked(false);
    form.ParamOKClick();
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("PURCHASE_RECALCSALEPRICES"), QString()), QStringLiteral("F"));
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("PURCHASE_PRINTLABEL"), QString()), QStringLiteral("T"));
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("PURCHASE_CUSTPRICES"), QString()), QStringLiteral("T"));
}

TEST_F(ParamWindowTest, TheShopNumberTakesOnlyDigits)
{
    TGenPrmForm form;
    form.show();
    form.EdShopNo->clear();
    // Real key events are needed here, because setText would bypass a validator on the box.
    // Letters are dropped one by one, so typing 1a2 leaves 12.
    QTest::keyClicks(form.EdShopNo, QStringLiteral("abc"));
    EXPECT_TRUE(form.EdShopNo->text().isEmpty());
    QTest::keyClicks(form.EdShopNo, QStringLiteral("1a2"));
    EXPECT_EQ(form.EdShopNo->text(), QStringLiteral("12"));
}

TEST_F(ParamWindowTest, ASuggestedPartyMustExistAsThatKindOfParty)
{
    // An account of type 2 passes as a customer in the sales window and is refused as a supplier
    // in the purchase window, though the code C1 does exist.
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) "
                        "VALUES (9001, 'C1', 'Πελάτης', 2, 0)"));
    {
        TSalesPrmForm form;
        form.show();
        form.EdCustomer->setFocus();
        QTest::keyClicks(form.EdCustomer, QStringLiteral("X9"));
        form.ParamOKClick();
        // The click may raise other boxes too, so the test looks for the text anywhere in the list
        // and does not count.
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const MessageRequest &request) {
            return request.text == QStringLiteral("Δεν βρέθηκαν σχετικές εγγραφές\r\n(Προτεινόμενος πελάτης)");
        }));
        EXPECT_TRUE(GetAppInfoValue(QStringLiteral("SALES_CUSTOMER"), QString()).isEmpty());

        shown.clear();
        // Typed keys are added to what the box holds, so the refused X9 has to go first.
        form.EdCustomer->clear();
        QTest::keyClicks(form.EdCustomer, QStringLiteral("C1"));
        form.ParamOKClick();
        EXPECT_EQ(GetAppInfoValue(QStringLiteral("SALES_CUSTOMER"), QString()), QStringLiteral("C1"));
    }
    // A customer's code names no supplier.
    TPurchasePrmForm form;
    form.show();
    form.EdSupplier->setFocus();
    QTest::keyClicks(form.EdSupplier, QStringLiteral("C1"));
    shown.clear();
    form.ParamOKClick();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const MessageRequest &request) {
        return request.text == QStringLiteral("Δεν βρέθηκαν σχετικές εγγραφές\r\n(Προτεινόμενος προμηθευτής)");
    }));
    EXPECT_TRUE(GetAppInfoValue(QStringLiteral("PURCHASE_SUPPLIER"), QString()).isEmpty());
}

// Years 2024 and 2025 (the current one), with a payment in each.
class YearDialogTest : public ParamWindowTest
{
protected:
    void SetUp() override
    {
        // Periods carry the FY_ID of their year, so they are deleted before the years. The fixed
        // ids 24 and 25 let the tests name a year without looking it up.
        ParamWindowTest::SetUp();
        exec(QStringLiteral("DELETE FROM FISCALPERIOD"));
        exec(QStringLiteral("DELETE FROM FISCALYEAR"));
        exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                            "VALUES (24, '2024', 'Χρήση 2024', '2024-01-01', '2024-12-31')"));
        exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                            "VALUES (25, '2025', 'Χρήση 2025', '2025-01-01', '2025-12-31')"));
        exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, PK_ID, PT_DATE, PT_TIME, ACC_ID) "
                            "VALUES (1, 1, '2024-05-05', '10:00', 1)"));
        exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, PK_ID, PT_DATE, PT_TIME, ACC_ID) "
                            "VALUES (2, 1, '2025-05-05', '10:00', 1)"));
        // Makes 2025 the current year for the dialogs. This state belongs to the whole process, so
        // TearDown sets it back to 0 for the tests that follow.
        MainState().FiscalYearId = 25;
    }

    void TearDown() override
    {
        MainState().FiscalYearId = 0;
        ParamWindowTest::TearDown();
    }

    int years() { return value(QStringLiteral("SELECT COUNT(*) FROM FISCALYEAR")).toInt(); }

    // The window with the year 2026 typed in and saved.
    TFiscalYearForm *savedNewYear()
    {
        // The caller owns the returned window and deletes it. Setting FY_CODE is enough to fill in
        // the dates and both period lists before the save. The result is checked with EXPECT
        // because the ASSERT macros return without a value and do not compile in a function that
        // returns one.
        auto *form = new TFiscalYearForm;
        form->show();
        form->GoInsert();
        form->YearFDS->FieldByName(QStringLiteral("FY_CODE")).SetAsString(QStringLiteral("2026"));
        form->YearFDS->FieldByName(QStringLiteral("FY_NAME")).SetAsString(QStringLiteral("Χρήση 2026"));
        EXPECT_TRUE(form->SaveRecord());
        return form;
    }
};

TEST_F(YearDialogTest, DeletionOpensOnTheCurrentYearAndAsksTwice)
{
    TFiscalYearDelete dialog;
    EXPECT_EQ(dialog.ChosenYearId(), 25);
    // Choosing a year by id also has to refresh the name and the date shown beside it.
    dialog.ChooseYear(24);
    EXPECT_EQ(dialog.CbName->currentText(), QStringLiteral("Χρήση 2024"));
    EXPECT_EQ(dialog.EdDate2->text(), QStringLiteral("31/12/2024"));

    // No at the first box ends the deletion: there is no second question and both years stay. The
    // box also offers No as its default button.
    answer = mrNo;
    dialog.BtnOkClick();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, QStringLiteral("Διαγραφή αρχείων χρήσης"));
    EXPECT_EQ(shown.first().defaultButton, int(mrNo));
    EXPECT_EQ(years(), 2);

    shown.clear();
    answer = mrYes;
    TFiscalYearDelete confirmed;
    confirmed.ChooseYear(24);
    confirmed.BtnOkClick();
    // Asserted, since shown[1] below would be out of range with fewer boxes.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text, QStringLiteral("Επιβεβαίωση διαγραφής"));
    EXPECT_EQ(years(), 1);
    // LIST joins the ids with commas, so a bare 2 means that the 2024 payment went with its year
    // and the 2025 one stayed.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(PT_ID) FROM PAYMENT")).toString(), QStringLiteral("2"));
}

TEST_F(YearDialogTest, YearCloseWithoutANextYearSaysSoAndChangesNothing)
{
    TMoveStockCost dialog;
    EXPECT_EQ(dialog.CurrentYearId(), 25);
    // 0 stands for "no next year". OK then shows a single message and never reaches the question
    // about replacing the inventory value.
    EXPECT_EQ(dialog.NextYearId(), 0);
    EXPECT_EQ(dialog.EdCurrent->text(), QStringLiteral("2025 - Χρήση 2025"));
    dialog.BtnOkClick();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, QStringLiteral("Δεν έχει ορισθεί περίοδος χρήσης"));

    // From 2024 the next year is 2025, so a new dialog gets as far as the warning, and No stops it
    // there. The earlier message is still in the list, hence last() and not first().
    MainState().FiscalYearId = 24;
    TMoveStockCost previous;
    EXPECT_EQ(previous.NextYearId(), 25);
    answer = mrNo;
    previous.BtnOkClick();
    EXPECT_EQ(shown.last().text, QStringLiteral("ΠΡΟΣΟΧΗ. Η αξία απογραφής θα αντικατασταθεί. Επιβεβαίωση"));
}

// The transfer of 2024's cost into 2025's opening inventory, as the user runs it: it says
// that it finished, and a step that failed is told as a failure with its reason.
struct StockCostCase
{
    // Becomes the end of the test's name, so it must be unique and hold only letters and digits.
    const char *Name;
    // Statements run and committed one by one, in this order, before the dialog is created.
    QStringList Before;
    const char *Message;
    MessageIcon Icon;
    int Result;
};

// GoogleTest finds this through the argument's namespace and uses it in its output; without it the
// struct would be printed as raw bytes.
void PrintTo(const StockCostCase &c, std::ostream *out)
{
    *out << c.Name;
}

// The parameter interface is added on its own because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class StockCostTransfer : public YearDialogTest, public testing::WithParamInterface<StockCostCase>
{
};

TEST_P(StockCostTransfer, SaysWhetherItFinished)
{
    for (const QString &sql : GetParam().Before)
        exec(sql);
    MainState().FiscalYearId = 24;
    TMoveStockCost dialog;
    ASSERT_EQ(dialog.NextYearId(), 25);
    dialog.BtnOkClick();
    // The first box is the replacement warning, answered Yes by default, and the second tells the
    // outcome.
    ASSERT_EQ(shown.size(), 2);
    // A message ending in a line break goes on with the database's own error.
    const QString expected = QString::fromUtf8(GetParam().Message);
    if (expected.endsWith(u'\n'))
        EXPECT_TRUE(shown.last().text.startsWith(expected) && shown.last().text.size() > expected.size())
            << shown.last().text.toStdString();
    else
        EXPECT_EQ(shown.last().text, expected);
    EXPECT_EQ(shown.last().icon, GetParam().Icon);
    EXPECT_EQ(dialog.result(), GetParam().Result);
}

// The December period of 2024. The stock row below refers to it by its id 2412, so this statement
// has to run first.
const QString LastPeriod2024
    = QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                     "VALUES (2412, 24, 1, 12, 'M', '2024-12-01', '2024-12-31')");
const QString Stock2024 = QStringLiteral(
    "INSERT INTO ITEMPTOTAL (FP_ID, IP_ID, IT_ID, WH_ID, ITL_TYPE, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2) "
    "VALUES (2412, 70, 1, 1, 1, 5, 0, 10, 0)");

// Three runs: one that completes, one with no period in the year, and one where the database fails
// half way. In the last, the trigger divides by zero only for rows with ITL_TYPE -1, so the error
// comes from the closing rows the transfer inserts and not from other stock totals. The function
// at the end supplies the readable test names.
INSTANTIATE_TEST_SUITE_P(Runs, StockCostTransfer,
    testing::Values(StockCostCase { "Finished", { LastPeriod2024, Stock2024 },
                        "Η μεταφορά κόστους ολοκληρώθηκε.", MessageIcon::Information, mrOk },
        // The year has no accounting period to hold its closing rows.
        StockCostCase { "NoPeriod", {},
            "Η μεταφορά κόστους δεν ολοκληρώθηκε.\r\nΗ τρέχουσα χρήση δεν έχει λογιστικές περιόδους.",
            MessageIcon::Error, mrCancel },
        // The database refuses the closing rows: its error, rolled back.
        StockCostCase { "RowsRefused",
            { LastPeriod2024, Stock2024,
                QStringLiteral("CREATE TRIGGER CLOSING_REFUSED FOR ITEMPTOTAL BEFORE INSERT AS "
                               "BEGIN IF (NEW.ITL_TYPE = -1) THEN NEW.ITL_Q1 = 1 / 0; END") },
            "Η μεταφορά κόστους δεν ολοκληρώθηκε.\r\n", MessageIcon::Error, mrCancel }),
    [](const testing::TestParamInfo<StockCostCase> &info) { return std::string(info.param.Name); });

TEST_F(YearDialogTest, ANewYearInTheWindowGetsItsDatesAndBothPeriodLists)
{
    QPointer<TFiscalYearForm> form = new TFiscalYearForm;
    form->show();
    ASSERT_NE(form->Controller(), nullptr);
    form->GoInsert();
    // Setting the code alone has to produce the key, both dates and all the periods checked below.
    form->YearFDS->FieldByName(QStringLiteral("FY_CODE")).SetAsString(QStringLiteral("2026"));
    EXPECT_FALSE(form->YearFDS->FieldByName(QStringLiteral("FY_ID")).IsNull());
    EXPECT_EQ(form->YearFDS->FieldByName(QStringLiteral("FY_DATE1")).Value().toDate(), QDate(2026, 1, 1));
    EXPECT_EQ(form->YearFDS->FieldByName(QStringLiteral("FY_DATE2")).Value().toDate(), QDate(2026, 12, 31));
    EXPECT_EQ(form->Period1FDS->RecordCount(), 12);
    // 1 January 2026 is a Thursday and the first week ends on Saturday the 3rd. The 51 full weeks
    // from 4 January reach 26 December, and the days left make the 53rd.
    EXPECT_EQ(form->Period2FDS->RecordCount(), 53);
    form->YearFDS->FieldByName(QStringLiteral("FY_NAME")).SetAsString(QStringLiteral("Χρήση 2026"));
    ASSERT_TRUE(form->SaveRecord());
    delete form.data();

    // The key is read back from the table because the window is gone. It is asserted valid since
    // the period queries below filter on it.
    const QVariant yearId = value(QStringLiteral("SELECT FY_ID FROM FISCALYEAR WHERE FY_CODE = '2026'"));
    ASSERT_TRUE(yearId.isValid());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM FISCALPERIOD WHERE FY_ID = :FY AND FP_TYPE = 1"),
                    {{QStringLiteral("FY"), yearId}})
                  .toInt(),
              12);
    EXPECT_EQ(value(QStringLiteral("SELECT MAX(FP_NO) FROM FISCALPERIOD WHERE FY_ID = :FY AND FP_TYPE = 2"),
                    {{QStringLiteral("FY"), yearId}})
                  .toInt(),
              53);
    EXPECT_EQ(value(QStringLiteral("SELECT FP_DATE2 FROM FISCALPERIOD WHERE FY_ID = :FY AND FP_TYPE = 2 AND FP_NO = 1"),
                    {{QStringLiteral("FY"), yearId}})
                  .toDate(),
              QDate(2026, 1, 3));
}

// Dates typed into the year's boxes, as a user keys them, are the year's dates: the
// periods follow them and the saved year holds them.
TEST_F(YearDialogTest, TypedYearDatesAreKeptAndThePeriodsFollowThem)
{
    QPointer<TFiscalYearForm> form = new TFiscalYearForm;
    form->resize(1024, 768);
    form->show();
    form->activateWindow();
    // Keyboard focus reaches a box only in the active window, so typing has to wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->GoInsert();
    form->YearFDS->FieldByName(QStringLiteral("FY_CODE")).SetAsString(QStringLiteral("2026"));
    form->YearFDS->FieldByName(QStringLiteral("FY_NAME")).SetAsString(QStringLiteral("Χρήση 2026"));
    ASSERT_EQ(form->Period1FDS->RecordCount(), 12);

    // The dates are typed day first. After the first box the year would run from 1 July to 31
    // December 2026; the second carries it on to 30 June 2027, which makes twelve months again.
    for (const auto &[edit, text] : {std::pair{form->EdDate1, "01/07/2026"}, std::pair{form->EdDate2, "30/06/2027"}}) {
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        // Tab moves the focus out of the box, as a user does to finish an entry, and the event
        // loop then handles what that sets off before the next box is touched.
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
    EXPECT_EQ(form->YearFDS->FieldByName(QStringLiteral("FY_DATE1")).AsDate(), QDate(2026, 7, 1));
    EXPECT_EQ(form->YearFDS->FieldByName(QStringLiteral("FY_DATE2")).AsDate(), QDate(2027, 6, 30));
    EXPECT_EQ(form->Period1FDS->RecordCount(), 12);
    ASSERT_TRUE(form->SaveRecord());
    delete form.data();
    // Firebird writes a date joined to text as year-month-day. The comparison uses std::string so
    // that a failure prints readable text.
    EXPECT_EQ(value(QStringLiteral("SELECT FY_DATE1 || ' ' || FY_DATE2 FROM FISCALYEAR WHERE FY_CODE = '2026'"))
                  .toString()
                  .toStdString(),
              "2026-07-01 2027-06-30");
    // The earliest start and latest end of the monthly periods must match the typed dates, which
    // shows that the saved periods moved along with the year.
    EXPECT_EQ(value(QStringLiteral("SELECT MIN(FP_DATE1) || ' ' || MAX(FP_DATE2) FROM FISCALPERIOD P JOIN FISCALYEAR Y "
                                   "ON Y.FY_ID = P.FY_ID WHERE Y.FY_CODE = '2026' AND P.FP_TYPE = 1"))
                  .toString()
                  .toStdString(),
              "2026-07-01 2027-06-30");
}

TEST_F(YearDialogTest, PeriodsRefuseAnEarlyEndAndAMonthWithInventory)
{
    QPointer<TFiscalYearForm> form = savedNewYear();
    TFIBDataSet *months = form->Period1FDS;
    ASSERT_EQ(months->RecordCount(), 12);
    // Record numbers start at 1, so this is February, and an end on 15 January falls before its
    // start on the 1st.
    months->SetRecNo(2);
    months->Edit();
    months->FieldByName(QStringLiteral("FP_DATE2")).SetValue(QDate(2026, 1, 15));
    // The refusal shows its message and then throws EAbort. The record is still being edited after
    // that, so Cancel has to drop the bad date before the dataset moves on.
    EXPECT_THROW(months->Post(), EAbort);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().text, QStringLiteral("Η ημερομηνία λήξης της περιόδου είναι πριν από την έναρξή της"));
    months->Cancel();

    // The insert takes FP_ID from the current record, so the move to January comes first. The
    // inventory row then ties that month down and its deletion must be refused.
    months->First();
    exec(QStringLiteral("INSERT INTO ITEMPTOTAL (FP_ID, IT_ID, IP_ID, WH_ID, ITL_TYPE, ITL_Q1) VALUES (%1, 1, 1, 1, 0, 5)")
             .arg(months->FieldByName(QStringLiteral("FP_ID")).AsInteger()));
    EXPECT_THROW(months->Delete(), EAbort);
    EXPECT_EQ(shown.last().text, QStringLiteral("Περιέχονται κινήσεις απογραφής στην περίοδο\r\nΔεν διαγράφεται"));
    EXPECT_EQ(months->RecordCount(), 12);

    TFIBDataSet *weeks = form->Period2FDS;
    weeks->SetRecNo(3);
    // The third week of 2026 starts on 11 January. After its deletion the following week must move
    // up to number 3 and take over that start, so the list keeps neither a gap in its numbers nor
    // one in its dates.
    const QDate thirdStart = weeks->FieldByName(QStringLiteral("FP_DATE1")).Value().toDate();
    weeks->Delete();
    EXPECT_EQ(weeks->RecordCount(), 52);
    weeks->SetRecNo(3);
    EXPECT_EQ(weeks->FieldByName(QStringLiteral("FP_NO")).AsInteger(), 3);
    EXPECT_EQ(weeks->FieldByName(QStringLiteral("FP_DATE1")).Value().toDate(), thirdStart);
    delete form.data();
}

} // namespace
