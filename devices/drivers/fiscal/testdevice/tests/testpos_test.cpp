/*
 * Drives the test device through its public calls, so the checks cover the base class's state
 * handling and line building as well as the overrides. The first case follows the status from
 * connecting to disconnecting, the second runs a receipt, reports and transfers on one device, and
 * the third shows a line refused for want of a VAT table. Each case builds its own device, so no
 * state carries over.
 */
#include "devices/drivers/fiscal/testdevice/TTestPosDM.h"
#include <testsupport/devices/possettings.h>

#include <gtest/gtest.h>

namespace {

TEST(TTestPosDM, OpensStartsAndReportsItselfConnected)
{
    TTestPosDM device;
    EXPECT_TRUE(device.Status().ModelName.isEmpty());
    EXPECT_EQ(device.Status().Capabilities, 32);
    // A leftover value is planted first, so the empty fiscal number after Start shows that it was
    // cleared on the way, not merely never set.
    Planted(device, &TPosDriverFields::FiscalNumber) = QStringLiteral("left over");

    EXPECT_TRUE(device.Connect({}, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(device.Status().State, PosDriverState::Open);
    EXPECT_TRUE(device.Start());
    EXPECT_EQ(device.Status().State, PosDriverState::Communicating);
    EXPECT_TRUE(device.Status().FiscalNumber.isEmpty());
    EXPECT_TRUE(device.Status().FirmwareVersion.isEmpty());
    EXPECT_TRUE(device.Status().SoftwareVersion.isEmpty());
    EXPECT_TRUE(device.CheckConnection());
    EXPECT_TRUE(device.CloseDevice());
    // The two ways of closing end in different states: CloseDevice leaves ClosedByDevice, and the
    // Disconnect after it brings Closed.
    EXPECT_EQ(device.Status().State, PosDriverState::ClosedByDevice);
    EXPECT_TRUE(device.Disconnect());
    EXPECT_EQ(device.Status().State, PosDriverState::Closed);
}

TEST(TTestPosDM, AcceptsAWholeReceiptAndEveryReport)
{
    TTestPosDM device;
    // The line builder needs a VAT table: the rate 24 here answers the line's VatCode "24", while
    // the last case leaves the table empty and is refused.
    device.SetVatRates({0, 24});
    device.SetDepartments({TDepData{}, TDepData{1, QStringLiteral("ΓΕΝΙΚΟ"), 1}});
    TFiscCmdRec line;
    line.VatCode = QStringLiteral("24");
    line.Quantity = 3;
    line.Value = 4.5;

    EXPECT_TRUE(device.BeginInvoice(TFiscAccRec{}));
    EXPECT_TRUE(device.BeginReceipt({}, {}, {}));
    EXPECT_TRUE(device.BuildAndSendLine(FiscalLineKind::Sale, line));
    EXPECT_TRUE(device.BuildAndSendLine(FiscalLineKind::Refund, line));
    EXPECT_TRUE(device.BuildAndSendLine(FiscalLineKind::Void, line));
    EXPECT_TRUE(device.BuildAndSendLine(FiscalLineKind::Discount, line));
    EXPECT_TRUE(device.BuildAndSendLine(FiscalLineKind::Markup, line));
    EXPECT_TRUE(device.BuildAndSendLine(FiscalLineKind::Coupon, line));
    EXPECT_TRUE(device.ShowSubtotal(0, 4.5));
    EXPECT_TRUE(device.AddPayment({}, 2, 0, {}, {}, true, 4.5));
    EXPECT_TRUE(device.FinishReceipt());
    EXPECT_TRUE(device.PrintBarcode(QStringLiteral("123"), {}, {}, {}, {}));
    EXPECT_TRUE(device.PrintQrCode(QStringLiteral("https://x"), QStringLiteral("4")));
    EXPECT_TRUE(device.RunXReport());
    EXPECT_TRUE(device.RunZReportNo(1));
    TPosPayment payment{1, QStringLiteral("ΜΕΤΡΗΤΑ")};
    EXPECT_TRUE(device.GetPaymentName(payment));
    EXPECT_TRUE(device.PutPaymentName(payment));
    TZData records;
    EXPECT_TRUE(device.GetZRecordRange(1, 5, records));
    // The range read succeeds yet adds no record, so true with an empty result is a valid answer.
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(device.BeginSalesTransfer());
    EXPECT_EQ(device.ReceiveSales({}), 0);
    EXPECT_TRUE(device.EndSalesTransfer());
    EXPECT_EQ(device.SendItemTransfer({}), 0);
}

TEST(TTestPosDM, StillNeedsAVatCategoryOnTheLine)
{
    TTestPosDM device;
    TFiscCmdRec line;
    line.VatCode = QStringLiteral("Α");
    line.Value = 1;
    EXPECT_FALSE(device.BuildAndSendLine(FiscalLineKind::Sale, line)); // no VAT table: the line builder refuses before the device
    EXPECT_EQ(device.Status().LastError.Code, -1);
}

} // namespace
