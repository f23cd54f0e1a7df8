/*
 * Drives the receipt, supplier payment, expense and mass receipt windows as a user would, then
 * checks the grid, the header fields and the stored rows. The base fixture's SetUp puts series,
 * pay modes and accounts in the database, and each test opens a window on a series, fills payment
 * rows through the data set or by keystrokes, and in many cases saves. Events are processed after
 * most steps, so that queued work is done before the next check. Messages shown to the user are
 * read back through texts(), and saved data through committed().
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/ReceiptForm.h>

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/settings/MainState.h>

#include <testsupport/typing.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Common ground for the tests of single windows and, through the derived fixtures, for the
// wrong-code and mass entry tests. Ids and codes inserted here appear literally in the expected
// texts below, so changing one means changing those too.
class ReceiptFormTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        // The base fixture and the document session come first, because the inserts below and the
        // windows opened later work on what they set up.
        DocFormsTest::SetUp();
        startDocumentSession();
        // CUR_BALANCE 2 is the rate the value checks rest on: an amount in this currency is
        // divided by it, so 100 is worth 50 and 12.5 is worth 6.25.
        execute(QStringLiteral("INSERT INTO CURRENCY (CUR_ID, CUR_CODE, CUR_DESC, CUR_BALANCE, CUR_DECS, CUR_MODE) "
                               "VALUES (2, 'USD', 'Δολάριο', 2, 2, 1)"));
        // Mode 5 has the same kind, 41, as the first mode of a customer receipt but another
        // currency, so a receipt accepts it while its amounts still need converting.
        execute(QStringLiteral("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (5, 5, 'Δολάρια', 2, 41)"));
        // Receipts numbered automatically from 41, and a series whose numbers are typed.
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID) "
                               "VALUES (901, 'ΑΠΕ', 'Εισπράξεις', 81, 41, 'T', 0, 0)"));
        // Series 902 has DS_AUTO 'F', so the mass entry tests give every row its own number.
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID) "
                               "VALUES (902, 'ΑΧΕ', 'Χειρόγραφες', 81, 0, 'F', 0, 0)"));
        // One arg() call fills every %1 in the text, so customer 2 becomes ACC_ID 102, code C002
        // and name "Πελάτης 2".
        for (int customer = 1; customer <= 3; ++customer)
            execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                                   "VALUES (10%1, 2, 'C00%1', 'Πελάτης %1', 1)")
                        .arg(customer));
    }

    // A window of the class on a new document of the series, as the user opens it.
    template <typename Form>
    Form &started(int series)
    {
        // The window is put in the fixture's list and a reference is returned. A test whose window
        // closes itself must stop using that reference once events have run.
        auto *form = new Form;
        windows.append(form);
        // The series is set before show(), so that the new document opens on it; set later, it
        // would miss the opening.
        form->DefaultSeries = series;
        form->show();
        // Lets the work queued by show() finish, so the caller gets a window that is ready for
        // input.
        QApplication::processEvents();
        return *form;
    }

    // A payment row of the amount in the mode's currency (the first mode when none), as typed in the grid.
    void addRow(TReceiptForm &form, double amount, int mode = 0)
    {
        TDataSet &row = *form.PaymentFDS;
        row.Append();
        // With mode 0 the code is left alone and the window fills in the first mode itself. A
        // given mode goes in before the amount, so the amount is entered with its currency already
        // known.
        if (mode)
            row.FieldByName(QStringLiteral("PM_CODE")).SetAsInteger(mode);
        row.FieldByName(QStringLiteral("PT_CURRVALUE")).SetAsFloat(amount);
        row.Post();
        QApplication::processEvents();
    }

    // Keys at full speed to whatever has the focus, each cell ended with Enter.
    static void typeCells(const QStringList &cells)
    {
        // The window must be active and the grid focused beforehand, or the keys go elsewhere. The
        // focus is looked up again for Enter, since typing can open a cell editor that takes it.
        for (const QString &cell : cells) {
            QTest::keyClicks(nullptr, cell);
            PressKey(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
        }
    }

    // The rows' "column=value" of the named columns, row by row.
    static QStringList rows(TReceiptForm &form, const QStringList &names)
    {
        // Reads by row index without moving the current row, and includes a row that is still
        // being inserted. Null gives an empty text, so an untouched row with two columns reads
        // "/".
        QStringList result;
        TDataSet &set = *form.PaymentFDS;
        for (int row = 0; row < set.FetchedCount(); ++row) {
            QStringList values;
            for (const QString &name : names)
                values.append(set.ValueAt(row, set.FieldByName(name)).toString());
            result.append(values.join(u'/'));
        }
        return result;
    }

    double header(TReceiptForm &form, const QString &name)
    {
        return form.DocumentFDS->FieldByName(name).AsFloat();
    }

    // A result that is not a number converts to 0, so a failed query looks the same as a count of
    // zero.
    int count(const QString &sql) { return committed(sql).toInt(); }
};

TEST_F(ReceiptFormTest, RowsFillTheirModeAndValueAndTheWholeSumSitsInSlotFive)
{
    auto &form = started<TReceiptCustomerForm>(901);
    // Filling the rows below needs a new document, so the test stops here if the window opened in
    // another state.
    ASSERT_EQ(form.GetState(), T_GenBase::fsInsert);
    form.DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C001"));
    QApplication::processEvents();
    addRow(form, 30);
    // The posted row is still the current one, so these checks read what the window filled in
    // after only the amount was given.
    EXPECT_EQ(form.PaymentFDS->FieldByName(QStringLiteral("PM_CODE")).AsInteger(), 1) << "the first mode of the kind";
    EXPECT_EQ(form.PaymentFDS->FieldByName(QStringLiteral("PK_ID")).AsInteger(), 41);
    EXPECT_EQ(form.PaymentFDS->FieldByName(QStringLiteral("PT_VALUE")).AsFloat(), 30);
    addRow(form, 20);
    EXPECT_DOUBLE_EQ(form.DocumentTotal(), 50);
    EXPECT_DOUBLE_EQ(header(form, QStringLiteral("RC_VALUE")), 50);
    // Both series of eight slots are walked: 30 + 20 gives 50 in RC_TOTNV5 and 0 in the other
    // fifteen fields, so a sum put in a wrong slot or counted twice shows up.
    for (int slot = 1; slot <= 8; ++slot) {
        EXPECT_DOUBLE_EQ(header(form, QStringLiteral("RC_TOTNV%1").arg(slot)), slot == 5 ? 50 : 0) << slot;
        EXPECT_DOUBLE_EQ(header(form, QStringLiteral("RC_TOTFV%1").arg(slot)), 0) << slot;
    }

    // Unattended, the save does not stop at a question that nobody in the test would answer.
    form.SetUnattended(true);
    // Every posting switch is turned on before the save, because the ACCOUNTTOTAL check at the end
    // reads posted figures.
    form.DocumentSave().Options().Switches = TPostingSwitches::All();
    ASSERT_TRUE(form.SaveRecord()) << form.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    // The series stands at 41, so the first receipt takes 42, stored as six digits with leading
    // zeros. Amounts come back as text with three decimals.
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_NO || '/' || RC_VALUE || '/' || RC_TOTNV5 FROM RECEIPT")).toString(),
              QStringLiteral("000042/50.000/50.000"));
    // Both rows must carry the customer of the header, 101, although the test set no account on
    // the rows themselves.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAYMENT WHERE ACC_ID = 101 AND PK_ID = 41")), 2);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT SUM(ATL_V2) FROM ACCOUNTTOTAL WHERE ACC_ID = 101")).toDouble(), 50)
        << "the payments are posted to the customer's credit";
}

TEST_F(ReceiptFormTest, TheListFindsTheStoredReceiptAndTheCaptionKeepsItsName)
{
    auto &form = started<TReceiptCustomerForm>(901);
    form.DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C001"));
    QApplication::processEvents();
    addRow(form, 30);
    form.SetUnattended(true);
    ASSERT_TRUE(form.SaveRecord()) << form.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    // Back to attended before the list is opened, since that is how a user would reach it.
    form.SetUnattended(false);
    EXPECT_TRUE(form.windowTitle().startsWith(u"Εισπράξεις")) << form.windowTitle().toStdString();
    // F5: today's receipts, the one just stored among them, under the window's own name.
    form.GoList();
    QApplication::processEvents();
    EXPECT_EQ(form.DocumentFDS->RecordCount(), 1) << texts().join(u'|').toStdString();
    // The same check as before GoList(), repeated because switching to the list could replace the
    // caption.
    EXPECT_TRUE(form.windowTitle().startsWith(u"Εισπράξεις")) << form.windowTitle().toStdString();
}

// Every column of every row a receipt window stores, as it wrote them before its
// rows went through the documents' row writer.
// The user types the amounts into the empty grid and goes down for the next row.
TEST_F(ReceiptFormTest, RowsAreTypedIntoTheGridAndDownAddsTheNext)
{
    auto &form = started<TReceiptCustomerForm>(901);
    form.DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C001"));
    form.activateWindow();
    // Keystrokes follow the focus, so nothing can be typed until the window system has made this
    // window active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.DetailGrid->setFocus();
    QApplication::processEvents();
    // Enter after the amount leaves one row in the data set, although the test itself appended
    // none.
    typeCells({QStringLiteral("30")});
    ASSERT_EQ(form.PaymentFDS->RecordCount(), 1) << texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(form.PaymentFDS->FieldByName(QStringLiteral("PT_CURRVALUE")).AsFloat(), 30);
    // The cast picks the QWidget overload; a bare nullptr would be ambiguous, because keyClick
    // also accepts a QWindow.
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(form.PaymentFDS->RecordCount(), 2);
    typeCells({QStringLiteral("20")});
    // Opens a third row after the 20, which has to appear as "/" below: it is in the grid but has
    // no amount and no mode, and it leaves the total at 50.
    form.NewDetail->trigger();
    QApplication::processEvents();
    EXPECT_EQ(rows(form, {QStringLiteral("PT_CURRVALUE"), QStringLiteral("PM_CODE")}),
              (QStringList{QStringLiteral("30/1"), QStringLiteral("20/1"), QStringLiteral("/")}));
    EXPECT_DOUBLE_EQ(form.DocumentTotal(), 50);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(ReceiptFormTest, TheStoredRowsKeepEveryColumn)
{
    auto &form = started<TReceiptCustomerForm>(901);
    form.DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C002"));
    QApplication::processEvents();
    // A known time is set on the header; the expected text shows just "<set>" for it, so the clock
    // has no part in the comparison.
    form.DocField(QStringLiteral("RC_TIME")).SetValue(QTime(12, 0));
    addRow(form, 30);
    // Mode 5 brings in the rate of 2: PT_CURRVALUE stays 12.5, PT_VALUE becomes 6.25, and the
    // header sum is 30 + 6.25 = 36.25.
    addRow(form, 12.5, 5);
    form.SetUnattended(true);
    form.DocumentSave().Options().Switches = TPostingSwitches::All();
    ASSERT_TRUE(form.SaveRecord()) << form.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    // Compared as whole text, so column order and decimals count too. PT_POS is 1 in both
    // payments: it matches RC_POS of the receipt and is no row counter, and PT_ID tells the rows
    // apart.
    const QStringList expected{"RECEIPT: RC_ID=1; RC_POS=1; RC_DATE=<today>; RC_TIME=<set>; RC_KIND=81; DS_ID=901; "
                                "RC_NO=000042; ACC_ID=102; RC_OPERATOR=0; RC_STATE=0; RC_VALUE=36.250; RC_DISC=0.000; "
                                "RC_TOTNV1=0.000; RC_TOTNV2=0.000; RC_TOTNV3=0.000; RC_TOTNV4=0.000; RC_TOTNV5=36.250; "
                                "RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=0.000; RC_TOTFV2=0.000; "
                                "RC_TOTFV3=0.000; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; "
                                "RC_TOTFV8=0.000; RC_VATFLAG=1; RC_PRINTED=F; RC_TRANSD=F; CA_POS=1; PA_ID=0; SD_ID=0; "
                                "REC_VERSION=1",
                               "PAYMENT: PT_ID=1; RC_ID=1; PT_POS=1; PK_ID=41; PM_ID=1; PT_VALUE=30.000; "
                                "PT_CURRVALUE=30.000; PT_DATE=<today>; PT_TIME=<set>; ACC_ID=102; PT_INSTALMENT=0; "
                                "REC_VERSION=1",
                               "PAYMENT: PT_ID=2; RC_ID=1; PT_POS=1; PK_ID=41; PM_ID=5; PT_VALUE=6.250; "
                                "PT_CURRVALUE=12.500; PT_DATE=<today>; PT_TIME=<set>; ACC_ID=102; PT_INSTALMENT=0; "
                                "REC_VERSION=2"};
    // The working date is passed in and the expected text has "<today>" in its place, so the
    // result does not depend on the day of the run.
    EXPECT_EQ(LastDocumentRows(GetWorkingDate().date()), expected);
}

TEST_F(ReceiptFormTest, AmountInAnotherCurrencyIsValuedAtItsRate)
{
    auto &form = started<TReceiptCustomerForm>(901);
    form.DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C001"));
    addRow(form, 100, 5);
    // The rate reaches the row through the mode's currency, and 100 / 2 gives the 50 that both the
    // row value and the header show.
    EXPECT_DOUBLE_EQ(form.PaymentFDS->FieldByName(QStringLiteral("CUR_BALANCE")).AsFloat(), 2);
    EXPECT_DOUBLE_EQ(form.PaymentFDS->FieldByName(QStringLiteral("PT_VALUE")).AsFloat(), 50);
    EXPECT_DOUBLE_EQ(header(form, QStringLiteral("RC_VALUE")), 50);
}

TEST_F(ReceiptFormTest, DeletingARowRenumbersTheRowsAfterIt)
{
    auto &form = started<TReceiptCustomerForm>(901);
    form.DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C001"));
    for (const double amount : {10.0, 20.0, 30.0})
        addRow(form, amount);
    // Inside this test the local name hides the fixture's rows() helper.
    TDataSet &rows = *form.PaymentFDS;
    const TField &number = rows.FieldByName(QStringLiteral("AA"));
    // ValueAt counts rows from 0 while AA counts from 1, so index 2 holds number 3.
    EXPECT_EQ(rows.ValueAt(2, number).toInt(), 3);
    // First and Next lead to the middle row, the 20. Deleting it leaves a row on either side, so
    // the test sees both the number that stays and the one that moves up.
    rows.First();
    rows.Next();
    rows.Delete();
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.ValueAt(0, number).toInt(), 1);
    EXPECT_EQ(rows.ValueAt(1, number).toInt(), 2);
    // The 30 was third and is now number 2, which shows that the right row went. The header
    // follows with 10 + 30 = 40.
    EXPECT_EQ(rows.ValueAt(1, rows.FieldByName(QStringLiteral("PT_VALUE"))).toDouble(), 30);
    EXPECT_DOUBLE_EQ(header(form, QStringLiteral("RC_VALUE")), 40);
}

TEST_F(ReceiptFormTest, RefusedCardDialogDropsTheNewRowAndAcceptedMovesOn)
{
    // PM_REQUEST 1 is what sets this mode apart from the others inserted here, and choosing it
    // brings up the card dialog. Its kind, 42, is checked at the end.
    execute(QStringLiteral("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID, PM_REQUEST) "
                           "VALUES (7, 7, 'Κάρτα', 1, 42, 1)"));
    auto &form = started<TReceiptCustomerForm>(901);
    form.DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C001"));
    QList<bool> answers{false, true};
    int asked = 0;
    // Stands in for the dialog with a refusal first and an acceptance second. It refers to locals
    // of this test, so it must not run after the test ends, and a third call would find no answer
    // left.
    form.CardDialog = [&](TReceiptForm &) {
        ++asked;
        return answers.takeFirst();
    };
    TDataSet &rows = *form.PaymentFDS;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The refusal already leaves a fresh row open, so the second attempt types into that one;
        // another Append would add a row the user did not ask for.
        if (rows.State() != dsInsert)
            rows.Append();
        // The amount goes in before the mode, so the row already has its 20 when the mode brings
        // up the dialog.
        rows.FieldByName(QStringLiteral("PT_CURRVALUE")).SetAsFloat(20);
        rows.FieldByName(QStringLiteral("PM_CODE")).SetAsInteger(7);
        QApplication::processEvents();
        if (attempt == 0) {
            EXPECT_EQ(rows.State(), dsInsert) << "a fresh row in place of the refused one";
            EXPECT_TRUE(rows.FieldByName(QStringLiteral("PT_CURRVALUE")).IsNull());
            EXPECT_DOUBLE_EQ(form.DocumentTotal(), 0);
        }
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rows.State(), dsInsert) << "accepted: the next row is opened";
    // The row opened after the acceptance is empty and is dropped here, so that the count covers
    // just the accepted payment.
    rows.Cancel();
    ASSERT_EQ(rows.RecordCount(), 1);
    rows.First();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("PK_ID")).AsInteger(), 42);
    EXPECT_DOUBLE_EQ(header(form, QStringLiteral("RC_VALUE")), 20);
}

TEST_F(ReceiptFormTest, ExpenseVatAnalysisOfASeriesThatAsksForItSetsTheValue)
{
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                           "VALUES (301, 3, 'E001', 'Ενοίκια', 1)"));
    // Series 903 and 904 share the kind 71 and differ in DS_FPA, which decides whether the VAT
    // button is shown.
    execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID, DS_FPA) "
                           "VALUES (903, 'ΔΑΠ', 'Δαπάνες', 71, 0, 'T', 0, 0, 'T')"));
    execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID, DS_FPA) "
                           "VALUES (904, 'ΔΑΧ', 'Δαπάνες χωρίς ΦΠΑ', 71, 0, 'T', 0, 0, 'F')"));
    auto &form = started<TExpenseForm>(903);
    ASSERT_EQ(form.GetView(), T_GenBase::pgRecord);
    // isVisibleTo asks about the button relative to the form, so the answer does not depend on the
    // form itself being on screen.
    EXPECT_TRUE(form.VatBtn->isVisibleTo(&form));
    form.DocField(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("E001"));
    // Replaces the dialog by filling the first slot of each series with 100 and 24 and accepting.
    // RC_VALUE is not touched here: the 124 has to come from the button's own handling.
    form.VatDialog = [](TExpenseForm &expense) {
        expense.DocField(QStringLiteral("RC_TOTNV1")).SetAsFloat(100);
        expense.DocField(QStringLiteral("RC_TOTFV1")).SetAsFloat(24);
        return true;
    };
    form.VatBtnClick();
    EXPECT_DOUBLE_EQ(header(form, QStringLiteral("RC_VALUE")), 124);
    // Changing the series on the open document must hide the button again, without a new window.
    form.DocField(QStringLiteral("DS_ID")).SetAsInteger(904);
    QApplication::processEvents();
    EXPECT_FALSE(form.VatBtn->isVisibleTo(&form));
}

// A pay-mode code typed into a receipt or payment row that no mode of the window's side
// has: the window names what the code is, takes it back with the cursor left on it, and
// the right code typed next is taken.
struct WrongCodeCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *Name;
    // Picks the window together with its series and account: 903 and S001 for a supplier, 901 and
    // C001 for a customer.
    bool Supplier;
    const char *Typed;
    // The first line of the message; the test adds the second, the menu path, which is the same in
    // all cases.
    const char *Message;
    const char *Right;
    // The PM_ID expected after Right is typed. Right is a PM_CODE, and the two need not be equal
    // for a mode.
    int RightMode;
};

// GoogleTest finds this through the namespace of the type, so it must stay beside the struct;
// without it a failure prints the raw bytes.
void PrintTo(const WrongCodeCase &c, std::ostream *out)
{
    *out << c.Name;
}

class ReceiptWrongCode : public ReceiptFormTest, public testing::WithParamInterface<WrongCodeCase>
{
protected:
    void SetUp() override
    {
        // The base data is still needed: the customer cases use series 901, customer C001 and mode
        // 5 from there.
        ReceiptFormTest::SetUp();
        // Kind 23 puts mode 6 on the supplier side, so it is the right code for the supplier case.
        execute(QStringLiteral(
            "INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (6, 6, 'Επιταγή', 1, 23)"));
        // The expense test gives id 903 to a different series, so the two tests must not share
        // data.
        execute(QStringLiteral(
            "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID) "
            "VALUES (903, 'ΑΠΛ', 'Πληρωμές', 61, 1, 'T', 0, 0)"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (201, 1, 'S001', 'Προμηθευτής', 1)"));
    }
};

TEST_P(ReceiptWrongCode, TheWindowNamesTheCodeAndKeepsTheCursorOnIt)
{
    const WrongCodeCase &c = GetParam();
    // The cast gives both branches one common type, so the result refers to the window itself
    // whichever side is chosen.
    TReceiptForm &form = c.Supplier ? static_cast<TReceiptForm &>(started<TReceiptSupplierForm>(903))
                                    : started<TReceiptCustomerForm>(901);
    form.DocField(QStringLiteral("ACC_CODE"))
        .SetAsString(c.Supplier ? QStringLiteral("S001") : QStringLiteral("C001"));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.DetailGrid->setFocus();
    QApplication::processEvents();
    // Enter after the amount goes on to the mode's code.
    typeCells({ QStringLiteral("30") });
    // The wrong code is typed blindly into the current cell, so the test must stop if the cursor
    // is not on the mode.
    ASSERT_EQ(form.DetailGrid->SelectedField()->FieldName().toStdString(), "PM_CODE")
        << texts().join(u'|').toStdString();
    // Kept to show later that the refused code left the row's mode as it was.
    const int cash = form.PaymentFDS->FieldByName(QStringLiteral("PM_ID")).AsInteger();
    ASSERT_NE(cash, 0) << "the amount takes the side's first mode";
    ASSERT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();

    typeCells({ QString::fromUtf8(c.Typed) });
    // The list must match exactly, so the message has to appear once and nothing else with it.
    EXPECT_EQ(texts(),
        QStringList { QString::fromUtf8(c.Message)
            + QStringLiteral("\r\n(Βοηθητικά/Παράμετροι/Παραστατικών/Τρόποι (Τύποι) Πληρωμής)") });
    EXPECT_EQ(form.DetailGrid->SelectedField()->FieldName().toStdString(), "PM_CODE");
    EXPECT_EQ(form.PaymentFDS->FieldByName(QStringLiteral("PM_ID")).AsInteger(), cash)
        << "the row keeps its mode";
    EXPECT_NE(form.PaymentFDS->FieldByName(QStringLiteral("PM_CODE")).AsString(), QString::fromUtf8(c.Typed));
    EXPECT_DOUBLE_EQ(form.PaymentFDS->FieldByName(QStringLiteral("PT_CURRVALUE")).AsFloat(), 30);

    // Forgets the message already checked, so the next check on texts() concerns the right code
    // alone.
    answers.Asked.clear();
    // Typed without moving the cursor, which works only if the refusal left the cell ready for
    // another code.
    typeCells({ QString::fromUtf8(c.Right) });
    QApplication::processEvents();
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_EQ(form.PaymentFDS->FieldByName(QStringLiteral("PM_ID")).AsInteger(), c.RightMode);
}

// Covers a code of the opposite side in both directions and a code that no mode has, for which the
// message has no mode to name. The last argument uses Name as the test name in place of a number.
INSTANTIATE_TEST_SUITE_P(Windows, ReceiptWrongCode,
    testing::Values(
        // The supplier cash mode typed into a customer receipt.
        WrongCodeCase { "SupplierModeInAReceipt", false, "21",
            "Ο κωδικός 21 είναι του τρόπου «Μετρητά», που δεν είναι τρόπος είσπραξης από πελάτες.", "5", 5 },
        // The tills' cash mode typed into a supplier payment.
        WrongCodeCase { "CustomerModeInAPayment", true, "1",
            "Ο κωδικός 1 είναι του τρόπου «Μετρητά», που δεν είναι τρόπος πληρωμής προμηθευτών.", "6", 6 },
        WrongCodeCase { "NoSuchMode", false, "77", "Δεν υπάρχει τρόπος πληρωμής με κωδικό 77.", "5", 5 }),
    [](const testing::TestParamInfo<WrongCodeCase> &info) { return std::string(info.param.Name); });

// For windows where each payment row carries its own customer and number, and the run turns every
// row into a separate receipt.
class MassReceiptTest : public ReceiptFormTest
{
protected:
    // A row of the mass window: the customer, the number and the amount.
    void addMassRow(TMassReceiptForm &form, const QString &customer, const QString &number, double amount)
    {
        // No mode is set, so the row takes the side's first one. The number must be given, as the
        // tests use series 902, which does not number by itself.
        TDataSet &row = *form.PaymentFDS;
        row.Append();
        row.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(customer);
        row.FieldByName(QStringLiteral("RC_NO")).SetAsString(number);
        row.FieldByName(QStringLiteral("PT_CURRVALUE")).SetAsFloat(amount);
        row.Post();
        QApplication::processEvents();
    }

    // Gives one "number:customer:receipt value:payment value:date" text per receipt, in order of
    // number. The joins drop a receipt without a matching payment and repeat one that has several.
    // The texts are split at spaces, so codes and numbers must contain none.
    QStringList stored()
    {
        QStringList documents;
        const QString sql = QStringLiteral(
            "SELECT LIST(R.RC_NO || ':' || A.ACC_CODE || ':' || R.RC_VALUE || ':' || P.PT_VALUE || ':' || "
            "IIF(R.RC_DATE = P.PT_DATE, 'date', 'other'), ' ') FROM (SELECT * FROM RECEIPT ORDER BY RC_NO) R JOIN ACCOUNT A "
            "ON A.ACC_ID = R.ACC_ID JOIN PAYMENT P ON P.RC_ID = R.RC_ID AND P.PT_POS = R.RC_POS AND P.ACC_ID = R.ACC_ID");
        const QString list = committed(sql).toString();
        // With no receipts LIST gives null, which reads as an empty text and so as an empty list.
        return list.isEmpty() ? QStringList() : list.split(u' ', Qt::SkipEmptyParts);
    }
};

TEST_F(MassReceiptTest, RowsAreTypedIntoTheEmptyGrid)
{
    auto &form = started<TReceiptCustomerForm1>(902);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.DetailGrid->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form.PaymentFDS->IsEmpty());
    typeCells({QStringLiteral("A1")});
    // One cell has been typed and the row is not posted yet, so the number is read from a row that
    // is still being inserted.
    ASSERT_EQ(form.PaymentFDS->State(), dsInsert) << texts().join(u'|').toStdString();
    EXPECT_EQ(rows(form, {QStringLiteral("RC_NO")}), QStringList{QStringLiteral("A1")});
}

TEST_F(MassReceiptTest, EveryRowBecomesAReceiptAndTheWindowClosesUnsaved)
{
    auto &form = started<TReceiptCustomerForm1>(902);
    // Turns null by itself when the window is destroyed, so the end of the test can ask about the
    // window without touching a dead object.
    QPointer<TMassReceiptForm> window(&form);
    addMassRow(form, QStringLiteral("C001"), QStringLiteral("A1"), 10);
    addMassRow(form, QStringLiteral("C002"), QStringLiteral("A2"), 20);
    addMassRow(form, QStringLiteral("C003"), QStringLiteral("A3"), 30);
    form.RunMassEntry();
    // The window closes itself: what the run tells is read before it goes.
    EXPECT_TRUE(form.LastFailure().isEmpty()) << form.LastFailure().toStdString();
    EXPECT_EQ(form.SavedCount(), 3);
    QApplication::processEvents();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A1:C001:10.000:10.000:date"),
                                      QStringLiteral("A2:C002:20.000:20.000:date"),
                                      QStringLiteral("A3:C003:30.000:30.000:date")}));
    // Passes both when the window has been destroyed and when it is merely hidden.
    EXPECT_FALSE(window && window->isVisible()) << "the mass window closes";
    // Counted straight from the table, because stored() would not show a receipt that has no
    // payment.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")), 3) << "the mass window itself is never saved";
}

TEST_F(MassReceiptTest, FailingRowStopsTheRunIsNamedAndASecondRunSavesNothingTwice)
{
    auto &form = started<TReceiptCustomerForm1>(902);
    addMassRow(form, QStringLiteral("C001"), QStringLiteral("A1"), 10);
    addMassRow(form, QStringLiteral("C002"), QStringLiteral("A2"), 20);
    addMassRow(form, QStringLiteral("C003"), QStringLiteral("A3"), 30);
    // Another station renames the second customer meanwhile.
    execute(QStringLiteral("UPDATE ACCOUNT SET ACC_CODE = 'C009' WHERE ACC_ID = 102"));
    // Row 1 is saved; row 2 still holds C002, which no account has now, so the run stops there and
    // row 3 is not tried.
    form.RunMassEntry();
    QApplication::processEvents();
    EXPECT_EQ(form.SavedCount(), 1);
    // The failure names the row by its place in the grid and its customer, and the same text is
    // also shown to the user.
    EXPECT_TRUE(form.LastFailure().contains(QStringLiteral("2 (C002)"))) << form.LastFailure().toStdString();
    EXPECT_TRUE(texts().contains(form.LastFailure()));
    EXPECT_TRUE(form.isVisible()) << "the window stays open with the rows left";
    ASSERT_EQ(form.PaymentFDS->RecordCount(), 2) << "the saved row left the grid";
    EXPECT_EQ(form.PaymentFDS->FieldByName(QStringLiteral("ACC_CODE")).AsString().trimmed(), QStringLiteral("C002"));

    // With the code restored, the second run goes through the two rows left. A1 appears once in
    // the result because its row left the grid when it was saved.
    execute(QStringLiteral("UPDATE ACCOUNT SET ACC_CODE = 'C002' WHERE ACC_ID = 102"));
    form.RunMassEntry();
    QApplication::processEvents();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A1:C001:10.000:10.000:date"),
                                      QStringLiteral("A2:C002:20.000:20.000:date"),
                                      QStringLiteral("A3:C003:30.000:30.000:date")}))
        << "no row saved twice";
}

// An unattended run shows nothing: a row whose code is no mode of this side stops the run
// with the code named, instead of being saved with the side's first mode.
TEST_F(MassReceiptTest, UnattendedRunStopsSilentlyAtACodeOfAnotherSide)
{
    auto &form = started<TReceiptCustomerForm1>(902);
    // Set before the rows are entered, so the foreign code is accepted into the row without a
    // message and the failure waits for the run.
    form.SetUnattended(true);
    addMassRow(form, QStringLiteral("C001"), QStringLiteral("A1"), 10);
    // Filled by hand because addMassRow gives no mode. Code 21 belongs to the supplier side and
    // comes last, after the amount has brought in the first mode.
    TDataSet &row = *form.PaymentFDS;
    row.Append();
    row.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("C002"));
    row.FieldByName(QStringLiteral("RC_NO")).SetAsString(QStringLiteral("A2"));
    row.FieldByName(QStringLiteral("PT_CURRVALUE")).SetAsFloat(20);
    row.FieldByName(QStringLiteral("PM_CODE")).SetAsInteger(21);
    row.Post();
    QApplication::processEvents();
    form.RunMassEntry();
    QApplication::processEvents();
    EXPECT_TRUE(answers.Asked.isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_EQ(form.SavedCount(), 1);
    // The same sentence the attended window shows, preceded by row number and customer, so the
    // failure can be traced without anything having been on screen.
    EXPECT_TRUE(form.LastFailure().contains(QStringLiteral(
        "2 (C002): Ο κωδικός 21 είναι του τρόπου «Μετρητά», που δεν είναι τρόπος είσπραξης από πελάτες.")))
        << form.LastFailure().toStdString();
    // The row before the failing one stays saved, and A2 is absent altogether, not stored with
    // another mode.
    EXPECT_EQ(stored(), QStringList { QStringLiteral("A1:C001:10.000:10.000:date") });
}

} // namespace
