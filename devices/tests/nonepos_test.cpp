#include "devices/fiscal/TNonePosDM.h"

#include <gtest/gtest.h>

namespace {

TEST(TNonePosDM, StartsWithDemoIdentity)
{
    TNonePosDM driver;
    EXPECT_EQ(driver.ModelName, QStringLiteral("** Χωρίς σύνδεση / DEMO **"));
    EXPECT_EQ(driver.PrintWidth, 58);
    EXPECT_EQ(driver.Mode, 2);
    EXPECT_EQ(driver.ParamFormKind, 1);
    EXPECT_EQ(driver.Capabilities, 44);

    ASSERT_TRUE(driver.ReadReceiptNumbers());
    EXPECT_EQ(driver.NextReceiptNo, QStringLiteral("0"));
    EXPECT_EQ(driver.ReceiptOpen, 0);

    EXPECT_TRUE(driver.Connect({}, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(driver.State, PosDriverState::Open);
    EXPECT_TRUE(driver.Params.isEmpty());
    EXPECT_TRUE(driver.Start());
    EXPECT_EQ(driver.State, PosDriverState::Communicating);
    EXPECT_EQ(driver.FirmwareVersion, QStringLiteral("DEMO POS 1.0"));
    EXPECT_EQ(driver.SoftwareVersion, QStringLiteral("DEMO SOFT 1.0"));
    EXPECT_EQ(driver.FiscalNumber, QStringLiteral("AA00000000"));
    EXPECT_TRUE(driver.DeviceDateTime.isValid());
    EXPECT_TRUE(driver.CheckConnection());
    EXPECT_TRUE(driver.Disconnect());
    EXPECT_EQ(driver.State, PosDriverState::Closed);
}

TEST(TNonePosDM, CountsReceiptsAndRefusesASecondOpenReceipt)
{
    TNonePosDM driver;
    driver.VatRates = {0, 24};
    driver.Departments = {TDepData{}, TDepData{1, QStringLiteral("ΓΕΝΙΚΟ"), 1}};
    TFiscCmdRec line;
    line.VatCode = QStringLiteral("1");
    line.Quantity = 2;
    line.Value = 5;

    EXPECT_TRUE(driver.BeginReceipt({}, {}, {}));
    EXPECT_FALSE(driver.BeginReceipt({}, {}, {}));
    EXPECT_EQ(driver.DemoReceiptCounter, 1);
    driver.ReadReceiptNumbers();
    EXPECT_EQ(driver.ReceiptOpen, 1);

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
    EXPECT_EQ(driver.NextReceiptNo, QStringLiteral("2"));
    EXPECT_TRUE(driver.VoidReceipt());
    EXPECT_TRUE(driver.BeginReceipt({}, {}, {}));
    EXPECT_TRUE(driver.FinishReceiptInCash());
    driver.ReadReceiptNumbers();
    EXPECT_EQ(driver.NextReceiptNo, QStringLiteral("3"));
    EXPECT_EQ(driver.ReceiptOpen, 0);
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
}

} // namespace
