/*
 * Exercises the register host end to end through a fake driver, against a real database. A test
 * first seeds items, barcode rules and settings, then calls StartHost, which hands back the driver
 * that plays the register: Scan, Line, Pay and Close or Cancel, in the order of a real sale. The
 * results are then read from three places: the answer record of a scan, the public state of Host
 * such as its display lines and open receipt, and the stored rows. Host and the transaction of
 * DataMod are shared with the fixture, so rows seeded after StartHost may come too late for the
 * host to see.
 */
#include "registers_fixture.h"

#include <items/labels/PrintVForm.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/PrintLists.h>

#include <testsupport/scopedhook.h>
#include <testsupport/storedrows.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An invalid or non-numeric variant converts to 0.0 without an error, so a missing value shows up
// as a failed comparison only where the expected number is not zero.
double Number(const QVariant &value)
{
    return value.toDouble();
}

} // namespace

TEST_F(RegistersTest, ThePosNumberFollowsTheSiteAndTheRegisterAndTracingComesFromItsDesk)
{
    StartHost();
    // The same 1001 is expected later as the position of receipts, payments and trace rows, while
    // the card totals of the site are kept under 1000.
    EXPECT_EQ(Host->PosNumber(), 1001);
    EXPECT_TRUE(Host->Tracing());
    EXPECT_TRUE(Host->RetailCustomerAvailable());
    // Account 50 is the retail customer the fixture provides. Receipts without another customer
    // are booked on it, as the receipt header test checks.
    EXPECT_EQ(Host->RetailCustomerId(), 50);
}

// The arguments of AddItem are id, code, price, VAT code and department, and the answer has to
// bring each of them back.
TEST_F(RegistersTest, APlainCodeAnswersTheItemWithItsPriceVatAndDepartment)
{
    AddItem(1, u"5201234567894"_s, 2.35, u"2"_s, 2);
    FakeOnlineRegister &driver = StartHost();
    const TOnlineItemRec &answer = driver.Scan(u"5201234567894"_s);
    EXPECT_EQ(answer.Found, 1);
    EXPECT_EQ(answer.Code, u"5201234567894"_s);
    EXPECT_EQ(answer.PriceId, 1);
    EXPECT_DOUBLE_EQ(answer.Price, 2.35);
    EXPECT_DOUBLE_EQ(answer.AnswerPrice, 2.35);
    EXPECT_EQ(answer.VatCode, u"2"_s);
    EXPECT_EQ(answer.Department, 2);
    // The rate is not seeded with the item: it is resolved from VAT code 2.
    EXPECT_DOUBLE_EQ(answer.VatRate, 24.0);
}

// The match works in both directions, whether the zeros are in the scanned code or in the stored
// one. The answer carries the code as stored, so 0001234 comes back as 1234 and 1299 as 001299.
TEST_F(RegistersTest, CodesAreFoundWithoutOrWithLeadingZeros)
{
    AddItem(1, u"1234"_s, 1.0);
    AddItem(2, u"001299"_s, 2.0);
    FakeOnlineRegister &driver = StartHost();
    EXPECT_EQ(driver.Scan(u"0001234"_s).Code, u"1234"_s);
    EXPECT_EQ(driver.Scan(u"1299"_s).Code, u"001299"_s);
}

TEST_F(RegistersTest, AWeighedCodeCarriesTheWeightAndRingsItsAmount)
{
    AddItem(1, u"01234"_s, 8.40);
    // BR_DATA is the factor that turns the digits of the code into a quantity, here thousandths.
    Execute(u"INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (1, '21', 1, 0.001)"_s);
    FakeOnlineRegister &driver = StartHost();
    // The code splits into prefix 21, item 01234, weight 01500 and check digit 1. The weight gives
    // 1500 * 0.001 = 1.5, and 1.5 * 8.40 gives the 12.60 to ring. The item has to be stored with
    // its leading zero, as the five digits stand in the code.
    const TOnlineItemRec &answer = driver.Scan(u"2101234015001"_s);
    EXPECT_EQ(answer.Found, 1);
    EXPECT_EQ(answer.BarcodeKind, 1);
    EXPECT_DOUBLE_EQ(answer.Quantity, 1.5);
    EXPECT_DOUBLE_EQ(answer.AnswerPrice, 12.60);
}

TEST_F(RegistersTest, AWrongCheckDigitIsRefusedAndTraced)
{
    // The item is stored under exactly this code, so the refusal can only come from the check
    // digit. The EAN-13 weighted sum of the first twelve digits is 25 + 3 * 27 = 106, which calls
    // for a 4 where the code ends in 1.
    AddItem(1, u"5201234567891"_s, 1.0);
    FakeOnlineRegister &driver = StartHost();
    EXPECT_EQ(driver.Scan(u"5201234567891"_s).Found, 0);
    EXPECT_EQ(Host->DisplayLine1, u"ΛΑΝΘΑΣΜΕΝΟ ΕΙΔΟΣ"_s);
    // The refusal is traced under 98 with the code as scanned, followed by the reason. Unknown
    // codes use the same number, so only the text tells the two apart.
    EXPECT_EQ(Value(u"SELECT TR_COMM FROM TRACELOG WHERE TR_ID = 98"_s).toString(),
              u"5201234567891 Λανθασμένο Είδος"_s);
}

TEST_F(RegistersTest, ADepartmentKeyRingsTheItemOfTheDepartmentsCode)
{
    AddItem(1, u"D3"_s, 5.0);
    FakeOnlineRegister &driver = StartHost();
    // Key 3 is looked up as the item code D3, so a department can be rung only when an item with
    // that code exists.
    const TOnlineItemRec &answer = driver.DepartmentKey(3);
    EXPECT_EQ(answer.Found, 1);
    EXPECT_EQ(answer.Code, u"D3"_s);
}

// Codes with quotes and coupon codes are unknown, and nothing of an earlier
// answer is left for the register to ring.
TEST_F(RegistersTest, AQuotedCodeOrACouponCodeIsAnUnknownItem)
{
    AddItem(1, u"1234"_s, 3.0);
    // An item with the coupon's full code exists and its check digit is right, so it is the
    // barcode rule of type 3 for prefix 99 that makes the code unknown.
    AddItem(2, u"9912345678909"_s, 1.0);
    Execute(u"INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (1, '99', 3, 1)"_s);
    FakeOnlineRegister &driver = StartHost();
    for (const QString &code : {u"12'34"_s, u"9912345678909"_s}) {
        // A successful scan before each bad one fills the answer with real values. Without it the
        // checks for empty fields would pass even if the host never cleared them.
        ASSERT_EQ(driver.Scan(u"1234"_s).Found, 1);
        const TOnlineItemRec &answer = driver.Scan(code);
        EXPECT_EQ(answer.Found, 0) << code.toStdString();
        EXPECT_TRUE(answer.Code.isEmpty()) << code.toStdString();
        EXPECT_EQ(answer.PriceId, 0) << code.toStdString();
        EXPECT_DOUBLE_EQ(answer.AnswerPrice, 0.0) << code.toStdString();
        EXPECT_EQ(Host->DisplayLine1, u"ΑΓΝΩΣΤΟ ΕΙΔΟΣ"_s);
    }
    // The code is passed as a parameter because its quote would end a literal in the SQL text. The
    // row shows that the quote reaches the trace unchanged.
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM TRACELOG WHERE TR_ID = 98 AND TR_COMM = :C"_s,
                    {{u"C"_s, u"12'34 Άγνωστο Είδος"_s}})
                  .toInt(),
              1);
    // Scans alone must not leave a receipt or a sale line behind.
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM RECEIPT"_s).toInt(), 0);
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM ITEMSALE"_s).toInt(), 0);
}

TEST_F(RegistersTest, ASubtotalDiscountIsSpreadOverTheLines)
{
    AddItem(1, u"A"_s, 3.0);
    AddItem(2, u"B"_s, 7.0);
    FakeOnlineRegister &driver = StartHost();
    driver.Scan(u"A"_s);
    driver.Line(3.0);
    driver.Scan(u"B"_s);
    driver.Line(7.0);
    // The discount of 1.00 on a subtotal of 10.00 is 10 percent, shared by value: 0.30 of the 3.00
    // line and 0.70 of the 7.00 line. The two shares add up to the whole discount, so the stored
    // lines still sum to the 9.00 the receipt is closed with.
    driver.SubtotalAdjustment(-1.0);
    driver.Close(u"17"_s, 9.0);
    // Ordering by barcode puts A before B, which the row by row checks below depend on.
    fb::Query lines(&DataMod->IBTransaction,
                    u"SELECT IS_VALUE, IS_DISC, IS_DISCP FROM ITEMSALE ORDER BY IT_BARCODE"_s);
    lines.execute();
    ASSERT_TRUE(lines.next());
    EXPECT_NEAR(lines.asDouble(0), 2.70, 1e-9);
    EXPECT_NEAR(lines.asDouble(1), 0.30, 1e-9);
    EXPECT_NEAR(lines.asDouble(2), 10.0, 1e-9);
    ASSERT_TRUE(lines.next());
    EXPECT_NEAR(lines.asDouble(0), 6.30, 1e-9);
    EXPECT_NEAR(lines.asDouble(1), 0.70, 1e-9);
    EXPECT_NEAR(lines.asDouble(2), 10.0, 1e-9);
    EXPECT_NEAR(Number(Value(u"SELECT RC_VALUE FROM RECEIPT"_s)), 9.0, 1e-9);
}

TEST_F(RegistersTest, AClosedReceiptIsStoredWithItsVatSplitNumberAndCashRest)
{
    AddItem(1, u"A"_s, 12.40, u"1"_s, 1);
    AddItem(2, u"B"_s, 10.00, u"2"_s, 2);
    FakeOnlineRegister &driver = StartHost();
    driver.Scan(u"A"_s);
    driver.Line(12.40);
    driver.Scan(u"B"_s);
    driver.Line(10.00);
    // Only 12.00 of the 22.40 is paid explicitly. Close has to book the missing 10.40 as cash.
    driver.Pay(12.00, 2, u"ΚΑΡΤΑ"_s);
    driver.Close(u"0042"_s, 22.40);

    // The counter starts without a row for this register, so the first stored receipt has to
    // create it with 1. The same number becomes RC_ID.
    EXPECT_EQ(Value(u"SELECT CR_SEQ FROM CRSEQUENCE WHERE CR_NO = 1"_s).toInt(), 1);
    fb::Query header(&DataMod->IBTransaction,
                     u"SELECT RC_ID, RC_POS, CA_POS, RC_NO, ACC_ID, DS_ID, PA_ID, RC_TOTNV1, RC_TOTFV1, RC_TOTNV2, "
                     "RC_TOTFV2, RC_VALUE, RC_DATE FROM RECEIPT"_s);
    header.execute();
    ASSERT_TRUE(header.next());
    EXPECT_EQ(header.asInt64(0), 1);
    EXPECT_EQ(header.asInt64(1), 1001);
    EXPECT_EQ(header.asInt64(2), 1001);
    // The number given by the register is kept as text, so its leading zeros survive. It is
    // separate from RC_ID, which the host counts itself.
    EXPECT_EQ(header.asString(3), u"0042"_s);
    EXPECT_EQ(header.asInt64(4), 50);
    EXPECT_EQ(header.asInt64(5), 3);
    EXPECT_EQ(header.asInt64(6), Value(u"SELECT FIRST 1 PA_ID FROM PAYTYPE ORDER BY PA_CODE"_s).toInt());
    // Prices include VAT, so the net is divided out and the tax is the remainder: 12.40 / 1.13 =
    // 10.97 leaves 1.43, and 10.00 / 1.24 = 8.06 leaves 1.94. Taking the remainder keeps net plus
    // tax equal to the amount rung.
    EXPECT_NEAR(header.asDouble(7), 10.97, 1e-9);
    EXPECT_NEAR(header.asDouble(8), 1.43, 1e-9);
    EXPECT_NEAR(header.asDouble(9), 8.06, 1e-9);
    EXPECT_NEAR(header.asDouble(10), 1.94, 1e-9);
    EXPECT_NEAR(header.asDouble(11), 22.40, 1e-9);
    EXPECT_EQ(header.asDate(12), QDate(2026, 3, 14));
    header.close();

    fb::Query payments(&DataMod->IBTransaction,
                       u"SELECT PK_ID, PT_VALUE FROM PAYMENT WHERE RC_ID = 1 AND PT_POS = 1001 ORDER BY PK_ID"_s);
    payments.execute();
    ASSERT_TRUE(payments.next());
    // Kind 41 is the cash rest and 42 the card payment made with type 2. Sorting by PK_ID puts the
    // rest first although it was booked last.
    EXPECT_EQ(payments.asInt64(0), 41);
    EXPECT_NEAR(payments.asDouble(1), 10.40, 1e-9);
    ASSERT_TRUE(payments.next());
    EXPECT_EQ(payments.asInt64(0), 42);
    EXPECT_NEAR(payments.asDouble(1), 12.00, 1e-9);
    EXPECT_FALSE(payments.next());

    // The next receipt takes the next number.
    driver.Scan(u"A"_s);
    driver.Line(12.40);
    driver.Close(u"0043"_s, 12.40);
    EXPECT_EQ(Value(u"SELECT MAX(RC_ID) FROM RECEIPT WHERE RC_POS = 1001"_s).toInt(), 2);
    EXPECT_EQ(Value(u"SELECT CR_SEQ FROM CRSEQUENCE WHERE CR_NO = 1"_s).toInt(), 2);
}

TEST_F(RegistersTest, APartPaymentGetsTheRestInCashAndTheDisplayShowsTheTotal)
{
    AddItem(1, u"A"_s, 20.0);
    FakeOnlineRegister &driver = StartHost();
    driver.Scan(u"A"_s);
    driver.Line(20.0);
    // The third argument of Close is the amount already covered. The remaining 20.00 - 12.00 =
    // 8.00 goes to kind 41, the cash rest.
    driver.Close(u"1"_s, 20.0, 12.0);
    EXPECT_NEAR(Number(Value(u"SELECT SUM(PT_VALUE) FROM PAYMENT WHERE PK_ID = 41"_s)), 8.0, 1e-9);
    EXPECT_TRUE(Host->DisplayLine1.startsWith(u"ΣΥΝΟΛΟ "_s));
}

TEST_F(RegistersTest, APaymentAboveTheAmountDueIsCutAndTheChangeShown)
{
    AddItem(1, u"A"_s, 20.0);
    FakeOnlineRegister &driver = StartHost();
    driver.Scan(u"A"_s);
    driver.Line(20.0);
    driver.Pay(50.0, 1, u"ΜΕΤΡΗΤΑ"_s);
    // The payment is inspected before Close, since a closed receipt is no longer available through
    // OpenReceipt.
    ASSERT_TRUE(Host->OpenReceipt().has_value());
    ASSERT_EQ(Host->OpenReceipt()->Payments.size(), 1u);
    // Only the 20.00 due is kept of the 50.00 handed over, so the payments never sum to more than
    // the receipt.
    EXPECT_DOUBLE_EQ(Host->OpenReceipt()->Payments.front().Value, 20.0);
    driver.Close(u"1"_s, 20.0, 50.0);
    EXPECT_TRUE(Host->DisplayLine1.startsWith(u"ΜΕΤΡΗΤΑ"_s));
    EXPECT_TRUE(Host->DisplayLine2.startsWith(u"ΡΕΣΤΑ"_s));
    // The change is worked out from the amount handed over, 50.00 - 20.00, and not from the cut
    // payment, which would give zero. It is shown with a decimal comma.
    EXPECT_TRUE(Host->DisplayLine2.contains(u"30,00"_s)) << Host->DisplayLine2.toStdString();
}

TEST_F(RegistersTest, ACancelledReceiptLeavesNothingAndItsNumberIsGivenAgain)
{
    AddItem(1, u"A"_s, 2.0);
    FakeOnlineRegister &driver = StartHost();
    driver.Scan(u"A"_s);
    driver.Line(2.0);
    // The cancelled receipt already had a line. Neither that line nor a used up number may remain,
    // so the next receipt stores one line and takes RC_ID 1.
    driver.Cancel();
    EXPECT_FALSE(Host->IsReceiptOpen());
    driver.Scan(u"A"_s);
    driver.Line(2.0);
    driver.Close(u"9"_s, 2.0);
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM ITEMSALE"_s).toInt(), 1);
    EXPECT_EQ(Value(u"SELECT RC_ID FROM RECEIPT"_s).toInt(), 1);
}

// A receipt the database refuses is kept whole and stored with the next
// number before the next receipt takes its own.
TEST_F(RegistersTest, AReceiptWhoseStoreFailsIsKeptAndStoredWhenTheNextOpens)
{
    AddItem(1, u"A"_s, 4.0);
    // A counter standing at 4 makes the next number 5, so a number lost or used twice by the
    // failed store would show below.
    Execute(u"INSERT INTO CRSEQUENCE (CR_NO, CR_SEQ) VALUES (1, 4)"_s);
    Execute(u"CREATE EXCEPTION E_TEST_STORE 'store refused'"_s);
    Execute(u"CREATE GENERATOR G_TEST_FAIL"_s);
    // The generator serves as a switch for the failure. GEN_ID with a step of 0 reads it without
    // changing it, and generators are not under transaction control, so the test can turn the
    // failure on and off without touching the trigger. Failing on PAYMENT means the refusal hits a
    // receipt that is only partly written.
    Execute(u"CREATE TRIGGER T_TEST_FAIL FOR PAYMENT ACTIVE BEFORE INSERT AS BEGIN "
            "IF (GEN_ID(G_TEST_FAIL, 0) = 1) THEN EXCEPTION E_TEST_STORE; END"_s);
    Execute(u"SET GENERATOR G_TEST_FAIL TO 1"_s);
    FakeOnlineRegister &driver = StartHost();
    driver.Scan(u"A"_s);
    driver.Line(4.0);
    driver.Close(u"100"_s, 4.0);

    EXPECT_TRUE(Messages().contains(u"Σφάλμα κατά την καταχώρηση της απόδειξης"_s));
    // The store is all or nothing: header, lines and the step of the counter are undone together,
    // which leaves 4 in CRSEQUENCE.
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM RECEIPT"_s).toInt(), 0);
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM ITEMSALE"_s).toInt(), 0);
    EXPECT_EQ(Value(u"SELECT CR_SEQ FROM CRSEQUENCE WHERE CR_NO = 1"_s).toInt(), 4);
    ASSERT_EQ(Host->KeptReceipts().size(), 1u);
    // The failed receipt moves from the open one to the kept ones, so the register can go on
    // selling.
    EXPECT_FALSE(Host->OpenReceipt().has_value());
    // The trace rows of the receipt stay.
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM TRACELOG WHERE TR_ID = 91"_s).toInt(), 1);

    Execute(u"SET GENERATOR G_TEST_FAIL TO 0"_s);
    driver.Scan(u"A"_s);
    // By the time the first line of the new receipt is in, the kept one has to be stored. It takes
    // 5 and keeps its own register number 100, which leaves 6 for the receipt now open.
    driver.Line(4.0, 2.0);
    EXPECT_TRUE(Host->KeptReceipts().empty());
    EXPECT_EQ(Value(u"SELECT RC_NO FROM RECEIPT WHERE RC_ID = 5 AND RC_POS = 1001"_s).toString(), u"100"_s);
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM ITEMSALE WHERE RC_ID = 5"_s).toInt(), 1);
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM PAYMENT WHERE RC_ID = 5"_s).toInt(), 1);
    driver.Close(u"101"_s, 8.0);
    EXPECT_EQ(Value(u"SELECT RC_NO FROM RECEIPT WHERE RC_ID = 6 AND RC_POS = 1001"_s).toString(), u"101"_s);
    EXPECT_NEAR(Number(Value(u"SELECT IS_QUANT FROM ITEMSALE WHERE RC_ID = 6"_s)), 2.0, 1e-9);
}

TEST_F(RegistersTest, WithTracingOffNothingIsTraced)
{
    // Set before StartHost, since the host reads the desk's setting when it starts.
    Execute(u"UPDATE CASH SET CA_TRACE = 'F'"_s);
    AddItem(1, u"A"_s, 1.0);
    FakeOnlineRegister &driver = StartHost();
    driver.Trace(99, u"NACK"_s);
    // An unknown code, a message from the driver itself and a whole sale cover the different
    // sources of trace rows. The sale must still be stored with tracing off.
    driver.Scan(u"X"_s);
    driver.Scan(u"A"_s);
    driver.Line(1.0);
    driver.Close(u"1"_s, 1.0);
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM TRACELOG"_s).toInt(), 0);
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM RECEIPT"_s).toInt(), 1);
}

TEST_F(RegistersTest, TheTraceKeepsTheLinesOfTheReceipt)
{
    AddItem(1, u"A"_s, 1.5);
    FakeOnlineRegister &driver = StartHost();
    driver.Scan(u"A"_s);
    // The first argument is the value of the line and the second its quantity, so 2 pieces at 1.50
    // are rung as 3.00.
    driver.Line(3.0, 2.0);
    driver.Close(u"77"_s, 3.0);
    fb::Query trace(&DataMod->IBTransaction,
                    u"SELECT TR_ID, TR_POS, TR_COMM, TR_QUANT, TR_VALUE FROM TRACELOG ORDER BY TR_ID"_s);
    trace.execute();
    QList<qint64> codes;
    while (trace.next()) {
        codes << trace.asInt64(0);
        EXPECT_EQ(trace.asInt64(1), 1001);
        if (trace.asInt64(0) == 0) {
            // A line is traced in fixed columns: the code padded to 13, a space and the
            // description padded to 25, 39 characters in all.
            EXPECT_EQ(trace.asString(2), u"A"_s.leftJustified(13) + u' ' + u"ΕΙΔΟΣ A"_s.leftJustified(25));
            EXPECT_DOUBLE_EQ(trace.asDouble(3), 2.0);
        }
        if (trace.asInt64(0) == 91) {
            EXPECT_EQ(trace.asString(2), u"77"_s);
            EXPECT_DOUBLE_EQ(trace.asDouble(4), 3.0);
        }
    }
    // Comparing the whole list also proves that each code is written once and that nothing else is
    // traced.
    EXPECT_EQ(codes, (QList<qint64>{0, 90, 91}));
}

TEST_F(RegistersTest, WithoutARetailCustomerTheHostAsksAndCreatesOne)
{
    Execute(u"DELETE FROM ACCOUNT WHERE ACC_ID = 50"_s);
    // Another account is left in place to show that the host does not simply take any account it
    // finds as its retail customer.
    Execute(u"INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (60, 2, '0060', 'ΑΛΛΟΣ')"_s);
    // The id of the new account comes from this generator, so starting it at 200 makes 201 the
    // expected id.
    Execute(u"SET GENERATOR ACCOUNT_SEQ TO 200"_s);
    StartHost();
    EXPECT_TRUE(Host->RetailCustomerAvailable());
    EXPECT_EQ(Host->RetailCustomerId(), 201);
    EXPECT_EQ(Value(u"SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 201"_s).toString(), u"ΠΕΛΑΤΗΣ ΛΙΑΝΙΚΗΣ"_s);
}

// A card read on the receipt earns the bonus points of the day and gets the
// present its points reach, stored with the receipt.
TEST_F(RegistersTest, ACardReceiptStoresItsPointsAndThePresentItReaches)
{
    SetAppInfoInt(u"LOYALTYCARDS"_s, 1);
    DataMod->IBTransaction.commitRetaining();
    AddItem(1, u"A"_s, 35.0);
    // Type 4 makes 777 the prefix of loyalty cards, so a code starting with it is looked up as a
    // card and not as an item.
    Execute(u"INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (1, '777', 4, 1)"_s);
    Execute(u"INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, CD_ACTIVE, REC_VERSION) "
            "VALUES ('7770000000012', 'ΠΕΛΑΤΗΣ', CURRENT_DATE, 'T', 1)"_s);
    // The upsert works whether or not a totals row for the card already exists. The card starts
    // with 250 points at the site's position 1000.
    Execute(u"UPDATE OR INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_CREDIT1, CTL_DEBIT2, CTL_CREDIT2, "
            "CTL_COUNTER) VALUES ('7770000000012', 1000, 250, 0, 0, 0, 0) MATCHING (CD_CODE, CD_POS)"_s);
    // The rule in mode 3 pays 2 points for each full 10.00, so 35.00 earns 3 * 2 = 6. The rule in
    // mode 2 below pays 54 once for passing 10.00, and together they give 60. The dates run from
    // yesterday to tomorrow, which keeps the rules in force on whatever day the test runs.
    Execute(u"INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE1, BN_DATE2, BN_TYPE, BN_MODE, BN_VALUE, BN_DATA, "
            "REC_VERSION) VALUES (1, 'B1', 'ΑΝΑ 10', CURRENT_DATE - 1, CURRENT_DATE + 1, 1, 3, 10, 2, 1)"_s);
    Execute(u"INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE1, BN_DATE2, BN_TYPE, BN_MODE, BN_VALUE, BN_DATA, "
            "REC_VERSION) VALUES (2, 'B2', 'ΑΝΩ ΤΩΝ 10', CURRENT_DATE - 1, CURRENT_DATE + 1, 1, 2, 10, 54, 1)"_s);
    // The card can afford the present for 300 only with the points of this very receipt, 250 + 60
    // = 310. If presents were chosen before the bonus was added, the one for 100 would be given
    // instead.
    for (const auto &[id, points] : {std::pair{1, 100}, std::pair{2, 300}})
        Execute(u"INSERT INTO PRESENT (PR_ID, PR_CODE, PR_DESC, PR_DATE1, PR_DATE2, PR_TYPE, PR_MODE, PR_DATA) "
                "VALUES (:ID, :ID, :D, CURRENT_DATE - 1, CURRENT_DATE + 1, 1, 1, :P)"_s,
                {{u"ID"_s, QVariant(id)}, {u"D"_s, QVariant(u"ΔΩΡΟ %1"_s.arg(points))}, {u"P"_s, QVariant(points)}});

    // The loyalty printout goes to the first printer with the first print form.
    Execute(u"UPDATE CR SET CR_TABLE = :T"_s, {{u"T"_s, QVariant(QByteArray(82, '\0'))}});
    const TScopedHook printers(PrintersList(), QList<TPrintersRec>{{5, u"ΕΚΤΥΠΩΤΗΣ"_s}});
    const TScopedHook forms(VFormList(), QList<TVFormRec>{{9, u"ΚΑΡΤΕΣ"_s}});
    QList<TPrintVFormRequest> printed;
    // The handler records the request instead of printing and returns true to report success. It
    // holds the list by reference, so the list is declared before it and outlives it.
    const TScopedHook printing(PrintVFormHandler(), [&](const TPrintVFormRequest &request) {
        printed.append(request);
        return true;
    });

    FakeOnlineRegister &driver = StartHost();
    driver.Scan(u"A"_s);
    driver.Line(35.0);
    // The card is read after the item, so the bonus has to count lines rung before the card was
    // known.
    EXPECT_EQ(driver.Scan(u"7770000000012"_s).Found, 1);
    EXPECT_EQ(Host->DisplayLine1, u"ΚΑΡΤΑ ΟΚ"_s);
    EXPECT_DOUBLE_EQ(Host->Card().Points1, 250.0);
    driver.Close(u"5"_s, 35.0);

    fb::Query header(&DataMod->IBTransaction, u"SELECT RC_CARDNO, RC_PTDEB, RC_PTCRED, RC_CARDCNT FROM RECEIPT"_s);
    header.execute();
    ASSERT_TRUE(header.next());
    EXPECT_EQ(header.asString(0), u"7770000000012"_s);
    // Earned and spent points are stored apart, 60 and 300, and not as a net change.
    EXPECT_NEAR(header.asDouble(1), 60.0, 1e-9);
    EXPECT_NEAR(header.asDouble(2), 300.0, 1e-9);
    EXPECT_EQ(header.asString(3), u"T"_s);
    header.close();
    // The visit is counted once, with the points, in the card's totals at this site.
    EXPECT_EQ(Value(u"SELECT CTL_COUNTER FROM CARDTOTAL WHERE CD_CODE = '7770000000012' AND CD_POS = 1000"_s).toInt(), 1);
    EXPECT_NEAR(Number(Value(u"SELECT CTL_CREDIT1 FROM CARDTOTAL WHERE CD_CODE = '7770000000012' AND CD_POS = 1000"_s)),
                300.0, 1e-9);
    EXPECT_EQ(Value(u"SELECT PR_ID FROM RECEIPTPRESENT WHERE RC_ID = 1 AND RC_POS = 1001"_s).toInt(), 2);
    // The card must be dropped with its receipt, or the next customer would collect points on it.
    EXPECT_TRUE(Host->Card().Code.isEmpty());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.front().Kind, 7);
    EXPECT_EQ(printed.front().RecordId, 1);
    EXPECT_EQ(printed.front().Position, 1001);
    EXPECT_EQ(printed.front().FormId, 9);
    EXPECT_EQ(printed.front().PrinterId, 5);
    EXPECT_EQ(printed.front().Title, u"LOYALTY CARDS"_s);
}

TEST_F(RegistersTest, SavingTheSettingsWritesEveryColumnOfItsOwnRowOrNothing)
{
    // A second register, row 12, is there to catch an update that is not limited to the host's own
    // row 11.
    Execute(u"INSERT INTO CR (CR_ID, CRT_ID, CR_DESC, CR_ENABLE, CR_PCNAME, PS_ID, CR_DISPLAY) "
            "VALUES (12, 14, 'ΑΛΛΗ', 'T', 'ALLOS', 1, 'COM9')"_s);
    StartHost();
    Host->SetDeviceType(15);
    // The length is given because the data contains a zero byte, which would otherwise end the
    // literal after its first byte.
    Host->Params = QByteArray("\x01\x00\x02", 3);
    Host->VatRates = {0.0, 13.0, 24.0};
    Host->Departments = {TDepData{}, TDepData{2, u"ΕΙΔΗ"_s, 1}};
    Host->Description = u"ΤΑΜΕΙΑΚΗ Β"_s;
    Host->PCName = u"ΤΑΜΕΙΟ-2"_s;
    Host->DisplayParams = u"COM2;9600"_s;
    Host->Disabled = true;
    // Remembers how many message boxes there were, both to prove that the first save shows none
    // and to find the message of the second.
    const qsizetype shown = Boxes.size();
    Host->SaveParams();
    EXPECT_EQ(Boxes.size(), shown) << Messages().join(u'|').toStdString();

    // Both saves are read through this one query, sorted by CR_ID, so the two results can be
    // compared as a whole.
    const auto rows = [] {
        DataMod->IBTransaction.commitRetaining();
        return StoredRows(DataMod->IBTransaction, u"SELECT CR_ID, CRT_ID, CR_DESC, CR_ENABLE, CR_TABLE, CR_VAT, "
                                                  "CR_DEP, CR_DISPLAY, CR_PCNAME, PS_ID FROM CR ORDER BY CR_ID"_s);
    };
    const QStringList saved = rows();
    // Row 12 lists no CR_TABLE, CR_VAT or CR_DEP because columns without a value are left out. The
    // blobs of row 11 are compared as hex.
    EXPECT_EQ(saved, (QStringList{u"CR_ID=11; CRT_ID=15; CR_DESC=ΤΑΜΕΙΑΚΗ Β; CR_ENABLE=F; CR_TABLE=010002; CR_VAT="_s
                                      + QString::fromLatin1(Host->EncodeVatRates().toHex()) + u"; CR_DEP="_s
                                      + QString::fromLatin1(Host->EncodeDepartments().toHex())
                                      + u"; CR_DISPLAY=COM2;9600; CR_PCNAME=ΤΑΜΕΙΟ-2; PS_ID=1"_s,
                                  u"CR_ID=12; CRT_ID=14; CR_DESC=ΑΛΛΗ; CR_ENABLE=T; CR_DISPLAY=COM9; CR_PCNAME=ALLOS; "
                                  "PS_ID=1"_s}));
    // The expected text above takes its hex from the host itself, so empty encodings would match
    // each other. These checks rule that out.
    EXPECT_FALSE(Host->EncodeVatRates().isEmpty());
    EXPECT_FALSE(Host->EncodeDepartments().isEmpty());

    // A text the database cannot hold stores nothing of the settings and says so.
    Host->Description = u"ΤΑΜΕΙΑΚΗ \U0001F600"_s;
    // This value could be stored on its own. It is changed as well to prove that one bad column
    // holds back the good ones too.
    Host->DisplayParams = u"COM3"_s;
    Host->SaveParams();
    // QList::value returns an empty string when the index is out of range, so a missing message
    // fails this check and does not stop the test run.
    EXPECT_EQ(Messages().value(shown), u"Σφάλμα κατά την καταχώρηση των παραμέτρων"_s);
    EXPECT_EQ(rows(), saved);
}
