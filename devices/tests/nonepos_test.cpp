/*
 * Exercises the demo fiscal driver through its public calls, with no hardware behind it. The
 * receipt tests follow one counter: opening a receipt raises it, voiding lowers it again unless
 * the number was spent, and closing leaves it raised. Status() shows the receipt values after
 * ReadReceiptNumbers has refreshed them, so the tests call that before they look. The StateReached
 * callback reports the counter and the open flag, and those two values are what a later driver
 * needs to carry on.
 */
#include <testsupport/devices/possettings.h>

#include "devices/fiscal/TNonePosDM.h"

#include <gtest/gtest.h>

namespace {

TEST(TNonePosDM, StartsWithDemoIdentity)
{
    TNonePosDM driver;
    EXPECT_EQ(driver.Status().ModelName, QStringLiteral("** Χωρίς σύνδεση / DEMO **"));
    EXPECT_EQ(driver.Status().PrintWidth, 58);
    EXPECT_EQ(driver.Settings().Mode, 2);
    EXPECT_EQ(driver.Status().ParamFormKind, 1);
    EXPECT_EQ(driver.Status().Capabilities, 44);

    // With the counter still 0 and no receipt open, the number shown is counter + 1, here "1".
    // While a receipt is open the counter itself is shown, because opening has already raised it.
    ASSERT_TRUE(driver.ReadReceiptNumbers());
    EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("1")) << "the number the first receipt takes";
    EXPECT_EQ(driver.Status().ReceiptOpen, 0);

    EXPECT_TRUE(driver.Connect({}, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(driver.Status().State, PosDriverState::Open);
    EXPECT_TRUE(driver.Settings().Params.isEmpty());
    EXPECT_TRUE(driver.Start());
    EXPECT_EQ(driver.Status().State, PosDriverState::Communicating);
    EXPECT_EQ(driver.Status().FirmwareVersion, QStringLiteral("DEMO POS 1.0"));
    EXPECT_EQ(driver.Status().SoftwareVersion, QStringLiteral("DEMO SOFT 1.0"));
    EXPECT_EQ(driver.Status().FiscalNumber, QStringLiteral("AA00000000"));
    EXPECT_TRUE(driver.GetDeviceDateTime().isValid());
    EXPECT_TRUE(driver.CheckConnection());
    EXPECT_TRUE(driver.Disconnect());
    EXPECT_EQ(driver.Status().State, PosDriverState::Closed);
}

TEST(TNonePosDM, CountsReceiptsAndRefusesASecondOpenReceipt)
{
    TNonePosDM driver;
    driver.SetVatRates({0, 24});
    // Index 0 of both lists is a filler, so the 24 rate and ΓΕΝΙΚΟ both sit at index 1, the index
    // that the department's first field and the line's VatCode "1" name.
    driver.SetDepartments({TDepData{}, TDepData{1, QStringLiteral("ΓΕΝΙΚΟ"), 1}});
    TFiscCmdRec line;
    line.VatCode = QStringLiteral("1");
    line.Quantity = 2;
    line.Value = 5;

    EXPECT_TRUE(driver.BeginReceipt({}, {}, {}));
    // The refused call must leave the counter alone: it stays at 1 from the first opening. Were it
    // raised before the check, receipt 2 would be skipped.
    EXPECT_FALSE(driver.BeginReceipt({}, {}, {}));
    EXPECT_EQ(driver.DemoReceiptCounter, 1);
    driver.ReadReceiptNumbers();
    EXPECT_EQ(driver.Status().ReceiptOpen, 1);

    EXPECT_TRUE(driver.BuildAndSendLine(FiscalLineKind::Sale, line));
    EXPECT_TRUE(driver.BuildAndSendLine(FiscalLineKind::Refund, line));
    EXPECT_TRUE(driver.BuildAndSendLine(FiscalLineKind::Void, line));
    EXPECT_TRUE(driver.BuildAndSendLine(FiscalLineKind::Discount, line));
    EXPECT_FALSE(driver.BuildAndSendLine(FiscalLineKind::Markup, line)); // markups keep the base answer
    EXPECT_TRUE(driver.PrintReceiptTotal(QStringLiteral("1"), 5));
    EXPECT_TRUE(driver.AddPayment({}, 1, 0, {}, {}, true, 5));
    EXPECT_TRUE(driver.FinishReceipt());

    EXPECT_TRUE(driver.BeginReceipt({}, {}, {}));
    driver.ReadReceiptNumbers();
    EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("2"));
    // The counter runs 1, 2, 1, 2 over close, open, void, open. That is why "2" shows up twice,
    // and why "3" appears once FinishReceiptInCash has closed the receipt.
    EXPECT_TRUE(driver.VoidReceipt());
    EXPECT_TRUE(driver.BeginReceipt({}, {}, {}));
    driver.ReadReceiptNumbers();
    EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("2")) << "the voided receipt gave its number back";
    EXPECT_TRUE(driver.FinishReceiptInCash());
    driver.ReadReceiptNumbers();
    EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("3")) << "receipt 2 is closed: the next one takes 3";
    EXPECT_EQ(driver.Status().ReceiptOpen, 0);
}

// What the driver tells its holder at each step, and what a driver made from the
// holder's values finds: a non-fiscal document takes no number, and a receipt open
// when the program stopped is open again, with its number, on the next start.
TEST(TNonePosDM, OnlyReceiptsTakeNumbersAndAnOpenReceiptOutlivesTheDriver)
{
    // Declared outside the inner block because the callback holds it by reference and its last
    // entry must still be readable after the first driver is destroyed.
    QList<QPair<qint32, quint8>> told;
    const auto keep = [&told](TNonePosDM &driver) {
        driver.StateReached = [&told](qint32 counter, quint8 open) { told.append({ counter, open }); };
    };
    {
        TNonePosDM driver;
        keep(driver);
        driver.DemoReceiptCounter = 7;
        // PrintMode 1 makes the next document non-fiscal. It is read when the document opens, so
        // the switch back to 0 further down comes between two documents.
        EditSettings(driver)->PrintMode = 1;
        ASSERT_TRUE(driver.BeginReceipt({}, {}, {}));
        driver.ReadReceiptNumbers();
        EXPECT_EQ(driver.Status().NextReceiptNo, QString()) << "an order shows no receipt number";
        EXPECT_EQ(driver.Status().ReceiptOpen, 1);
        ASSERT_TRUE(driver.VoidReceipt());
        EXPECT_EQ(driver.DemoReceiptCounter, 7) << "nor gives one back";
        ASSERT_TRUE(driver.BeginReceipt({}, {}, {}));
        ASSERT_TRUE(driver.FinishReceipt());
        EditSettings(driver)->PrintMode = 0;
        ASSERT_TRUE(driver.BeginReceipt({}, {}, {}));
        driver.ReadReceiptNumbers();
        EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("8"));
        // The program stops here, the receipt open.
    }
    // The second value is 0 for closed, 1 for an open receipt and 2 for an open non-fiscal
    // document, while Status().ReceiptOpen shows 1 for both open kinds. Counter 7 moves to 8 with
    // the real receipt alone. There is no sixth entry, so destroying the driver with a receipt
    // open reports nothing and the saved pair stays { 8, 1 }.
    EXPECT_EQ(told, (QList<QPair<qint32, quint8>> { { 7, 2 }, { 7, 0 }, { 7, 2 }, { 7, 0 }, { 8, 1 } }));

    TNonePosDM restarted;
    // Both values must be restored together: counter 8 with the flag left at 0 would make the next
    // receipt 9. With the flag at 1 the void takes the counter back to 7 and the new opening
    // returns it to 8.
    restarted.DemoReceiptCounter = told.last().first;
    restarted.DemoReceiptOpen = told.last().second;
    ASSERT_TRUE(restarted.ReadReceiptNumbers());
    EXPECT_EQ(restarted.Status().ReceiptOpen, 1);
    EXPECT_EQ(restarted.Status().NextReceiptNo, QStringLiteral("8"));
    EXPECT_FALSE(restarted.BeginReceipt({}, {}, {})) << "still open";
    ASSERT_TRUE(restarted.VoidReceipt());
    ASSERT_TRUE(restarted.BeginReceipt({}, {}, {}));
    restarted.ReadReceiptNumbers();
    EXPECT_EQ(restarted.Status().NextReceiptNo, QStringLiteral("8")) << "sent again, the receipt keeps its number";
}

// A number the receipts' series holds already is spent: the open receipt keeps it
// when it is voided, and with none open the count moves past it; the holder is told.
TEST(TNonePosDM, ASpentNumberIsNeverGivenAgain)
{
    TNonePosDM driver;
    QList<QPair<qint32, quint8>> told;
    driver.StateReached = [&told](qint32 counter, quint8 open) { told.append({ counter, open }); };
    driver.DemoReceiptCounter = 2;
    ASSERT_TRUE(driver.BeginReceipt({}, {}, {}));
    // Spending the number of an open receipt changes neither counter nor flag, so the callback
    // stays silent; its effect shows at the void, which reports { 3, 0 } instead of { 2, 0 }.
    driver.SpendReceiptNumber();
    ASSERT_TRUE(driver.VoidReceipt());
    driver.ReadReceiptNumbers();
    EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("4")) << "3 was spent";

    // No receipt is open now, so the counter itself moves from 3 to 4 and the callback reports {
    // 4, 0 }. The receipt opened next takes 5, and since nobody spent 5, its void returns the
    // counter to 4.
    driver.SpendReceiptNumber();
    driver.ReadReceiptNumbers();
    EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("5")) << "4 was spent before it was opened";
    ASSERT_TRUE(driver.BeginReceipt({}, {}, {}));
    ASSERT_TRUE(driver.VoidReceipt());
    driver.ReadReceiptNumbers();
    EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("5")) << "an unspent number still goes back";
    EXPECT_EQ(told, (QList<QPair<qint32, quint8>> { { 3, 1 }, { 3, 0 }, { 4, 0 }, { 5, 1 }, { 4, 0 } }));
}

TEST(TNonePosDM, KeepsTheBaseAnswersItDoesNotOverride)
{
    TNonePosDM driver;
    EXPECT_FALSE(driver.BeginInvoice(TFiscAccRec{}));
    TPosPayment payment{1, {}};
    EXPECT_FALSE(driver.GetPaymentName(payment));
    TZData records;
    EXPECT_FALSE(driver.GetZRecordRange(1, 2, records));
    EXPECT_TRUE(driver.RunXReport());
    // No clerk report on this device: said, not answered as printed.
    EXPECT_FALSE(driver.RunClerkReport(3));
    EXPECT_EQ(driver.GetLastError().Failed, 1);
    EXPECT_EQ(driver.GetLastError().Text,
              QStringLiteral("Η συσκευή ** Χωρίς σύνδεση / DEMO ** δεν εκδίδει αναφορά χειριστή (Clerk-Report)"));
}

} // namespace
