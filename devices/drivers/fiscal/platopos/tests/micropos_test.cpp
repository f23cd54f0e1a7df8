/*
 * Checks the Micro POS driver by the key lines a simulated register receives from it. In the
 * fixture tests a call on the connected driver becomes lines in device.Lines, which accumulate, so
 * a test clears them before it compares. ErrorFor, ErrorNumber and Silent choose the simulator's
 * answer, and the driver's return value and LastError show what became of it. The text and
 * rounding functions are static and need no device.
 */
#include "OwnPortFixture.h"

#include "devices/drivers/fiscal/platopos/MicroPosDM.h"
#include <testsupport/devices/microposdevice.h>

namespace {

class MicroPosTest : public OwnPortDriverTest<TMicroPosDM, TMicroPosDevice>
{
};

// Value is always quantity times price here, so a test that needs another amount, such as a
// discount or a markup, overwrites Value in its own copy.
TFiscCmdRec microPosLine(const QString &description, double quantity, double price, qint32 department)
{
    TFiscCmdRec line;
    line.Description = description;
    line.Quantity = quantity;
    line.Price = price;
    line.Value = quantity * price;
    line.Department = department;
    return line;
}

TEST(MicroPosText, GreekLettersTakeTheGlyphOfTheirCapital)
{
    // Capitals shaped like Latin letters go as their ASCII codes: both ά and α become 41, the
    // letter A, while Γ and λ take glyphs of the register's own.
    EXPECT_EQ(TMicroPosDM::ToDevice(QStringLiteral("Γάλα")), QByteArray::fromHex("85418841"));
    // The final ς and the capital Σ share the glyph 8E, and Ϊ loses its dieresis to become 49, the
    // letter I.
    EXPECT_EQ(TMicroPosDM::ToDevice(QStringLiteral("ψς Ϊώ ΔΣ-1")), QByteArray::fromHex("8C8E20498D20868E2D31"));
    const struct
    {
        // The ties show the rounding to even: 12.5 goes down to 12 but 13.5 up to 14. 119.99999
        // must give 120, since cutting off the fraction would key one hundredth too little.
        double value;
        qint64 key;
    } rounding[] = {{150.0, 150}, {12.5, 12}, {13.5, 14}, {119.99999, 120}};
    for (const auto &r : rounding)
        EXPECT_EQ(TMicroPosDM::KeyNumber(r.value), r.key) << r.value;
}

TEST_F(MicroPosTest, SalesKeyTheQuantityFirst)
{
    // A quantity of 1 sends no quantity line. 0.25 still needs its whole part, "KX0. ", before the
    // hundredths "KX25* ".
    const struct
    {
        double quantity;
        QList<QByteArray> quantityLines;
    } cases[] = {
        {1, {}},
        {3, {"KX3* \r"}},
        {1.5, {"KX1. \r", "KX50* \r"}},
        {0.25, {"KX0. \r", "KX25* \r"}},
        {1.05, {"KX1. \r", "KX05* \r"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quantity);
        device.Lines.clear();
        ASSERT_TRUE(driver->SendLine(
            FiscalLineKind::Sale, microPosLine(QStringLiteral("Γάλα"), c.quantity, 1.20, 2)));
        QList<QByteArray> expected = c.quantityLines;
        // The price line closes each sale: 1.20 is keyed as 120 hundredths, then R and department
        // 2, then the description in the register's glyphs.
        expected << "KX120R2" + QByteArray::fromHex("85418841") + '\r';
        EXPECT_EQ(device.Lines, expected);
    }
}

TEST_F(MicroPosTest, CommandsAndTheirKeyLines)
{
    const TFiscCmdRec milk = microPosLine(QStringLiteral("MILK"), 1, 0.5, 3);
    // Discount and markup are keyed from Value and not from the price: 0.25 becomes 25 and -0.75
    // becomes 75. The sign is not sent; the discount is marked by the minus key line before it.
    TFiscCmdRec discount = milk;
    discount.Value = 0.25;
    TFiscCmdRec markup = milk;
    markup.Value = -0.75;
    const struct
    {
        std::function<bool()> run;
        QList<QByteArray> lines;
    } cases[] = {
        {[&] { return driver->FeedPaper(2); }, {"KXJF\r"}},
        {[&] { return driver->FeedPaper(1); }, {"KXRF\r"}},
        {[&] { return driver->PrintXReport(); }, {"KX0T1\r"}},
        {[&] { return driver->PrintZReport(); }, {"KX021T1\r"}},
        {[&] { return driver->OpenDrawer(); }, {"KXAC\r"}},
        {[&] { return driver->Subtotal(0); }, {"KXST\r", "KXST\r"}},
        {[&] { return driver->CloseReceiptCash(); }, {"KXT1\r"}},
        {[&] { return driver->StartDevice(); }, {"KXCL\r"}},
        {[&] { return driver->SendLine(FiscalLineKind::Refund, milk); }, {"KX- \r", "KR50R3MILK\r"}},
        {[&] { return driver->SendLine(FiscalLineKind::Void, milk); }, {"KX50VO\r", "KXR3\r"}},
        {[&] { return driver->SendLine(FiscalLineKind::Discount, discount); }, {"KX- \r", "KX25GE\r"}},
        {[&] { return driver->SendLine(FiscalLineKind::Markup, markup); }, {"KX75GE\r"}},
    };
    for (const auto &c : cases) {
        // The last line names the case in a failure message, so each case must list at least one
        // line.
        SCOPED_TRACE(c.lines.constLast().toStdString());
        device.Lines.clear();
        EXPECT_TRUE(c.run());
        EXPECT_EQ(device.Lines, c.lines);
    }
    EXPECT_FALSE(driver->CancelReceipt());
}

TEST_F(MicroPosTest, RegisterErrorsAndTimeOuts)
{
    const struct
    {
        qint32 number;
        QString text;
    } cases[] = {
        {57, QStringLiteral("Λάθος εντολή [57]")},
        {51, QStringLiteral("Λανθασμένες ρυθμίσεις της θύρας επικοινωνίας [51]")},
        {12, QStringLiteral("Σφάλμα συστήματος POS: [12]")},
    };
    for (const auto &c : cases) {
        device.Lines.clear();
        // The error is tied to the quantity line, the first of the sale. The price line must then
        // be absent from device.Lines, or the register would book a sale without its quantity.
        device.ErrorFor = "KX3* \r";
        device.ErrorNumber = c.number;
        // The failed quantity line stops the sale; the clear key follows.
        EXPECT_FALSE(driver->SendLine(FiscalLineKind::Sale, microPosLine(QStringLiteral("A"), 3, 1, 1)));
        EXPECT_EQ(driver->Status().LastError.Code, c.number);
        EXPECT_EQ(driver->Status().LastError.Text, c.text);
        EXPECT_EQ(device.Lines, (QList<QByteArray>{"KX3* \r", "KXCL\r"}));
    }
    // No answer: -2 after the wait limit, without the clear key.
    device.ErrorFor.clear();
    device.Silent = true;
    device.Lines.clear();
    qint64 before = clock.Now;
    EXPECT_FALSE(driver->OpenDrawer());
    EXPECT_EQ(driver->Status().LastError.Text, QStringLiteral("Πρόβλημα στην επικοινωνία με τo POS [-2]"));
    EXPECT_EQ(device.Lines, (QList<QByteArray>{"KXAC\r"}));
    EXPECT_GT(clock.Now - before, 1000);
    // The upper bound proves that only one wait took place; a second one, such as for a clear key,
    // would bring the time to about 2000.
    EXPECT_LT(clock.Now - before, 1200);
    // The end of a receipt waits 5 s; the next command 1 s again.
    before = clock.Now;
    EXPECT_FALSE(driver->EndReceipt());
    EXPECT_GT(clock.Now - before, 5000);
    EXPECT_LT(clock.Now - before, 5200);
    EXPECT_EQ(TMicroPosDM::WaitLimit, 1000);
}

TEST_F(MicroPosTest, NoiseAndUnnumberedErrorsNeverCrash)
{
    // The noise holds an EOT byte and a "DE" without a number, the very marks of an answer, yet
    // the command after it must succeed. The escape \x04 ends at the g, which is no hex digit, so
    // the length is 10.
    device.Line.Send(QByteArray("\x04garbageDE", 10));
    EXPECT_TRUE(driver->OpenDrawer());
    device.ErrorFor = "KXAC\r";
    device.ErrorNumber = 0;
    // "DE0" is no error number: the answer counts as done.
    EXPECT_TRUE(driver->OpenDrawer());
}

} // namespace
