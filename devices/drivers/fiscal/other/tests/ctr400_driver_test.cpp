/*
 * Checks the CTR400 drivers against a fake vendor control that records commands and returns
 * scripted codes. The fixture swaps the control factory and points the settings path into a
 * temporary folder; constructing a driver then makes the fake and leaves its address in the
 * fixture. Tests call the driver and compare the recorded commands, or raise the control's events
 * and watch what the driver reports to its handlers. The factory must be replaced before a driver
 * is constructed, and the fake belongs to that driver.
 */
#include <testsupport/devices/possettings.h>

#include "devices/drivers/fiscal/other/TCTR400FiscalDM.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>

namespace {

// One recorded command. Arguments are kept as text, numbers in decimal, so a single type can hold
// any command and be compared as a whole.
struct ControlCall
{
    QString name;
    QStringList args;
    bool operator==(const ControlCall &) const = default;
};

// The vendor control: records every call and answers with the scripted result.
class FakeCtr400Control final : public Ctr400Control
{
public:
    QList<ControlCall> Calls;
    // Returned by the recorded commands; 0 is success. The refresh has its own code below, so a
    // test can let the command pass and fail the refresh alone.
    int Result = 0;
    int RefreshResult = 0;
    // Receipt content handed out by the two getters below, which number it from 1.
    QList<ReceiptLine> Lines;
    QList<QPair<int, qint64>> Payments;

    QString SoftwareVersion() const override { return QStringLiteral("2.1"); }
    QString FirmwareVersion() const override { return QStringLiteral("FW7"); }
    QString FiscalNumber() const override { return QStringLiteral("DT400123"); }
    // Differs from ReceiptNumber, which is 42, so the tests can tell which of the two the driver
    // used.
    qint32 ReceiptCounter() const override { return 41; }
    bool ReceiptOpen() const override { return true; }
    QString DateTime() const override { return QStringLiteral("14/12/2026 09:30:00"); }

    int CtrOpen(int pos) override { return call("Open", {QString::number(pos)}); }
    int CtrClose() override { return call("Close"); }
    int CtrRefresh() override
    {
        // Recorded by hand because call() would answer with Result instead of RefreshResult.
        Calls.append({QStringLiteral("Refresh"), {}});
        return RefreshResult;
    }
    int CtrOpenDrawer() override { return call("OpenDrawer"); }
    int CtrPrintText(int style, const QString &a, const QString &b, const QString &c) override
    {
        return call("PrintText", {QString::number(style), a, b, c});
    }
    int CtrAnswerPlu(const QString &d, int dep, qint64 price) override
    {
        return call("AnswerPlu", {d, QString::number(dep), QString::number(price)});
    }
    int PaymentCount() const override { return int(Payments.size()); }
    int LineCount() const override { return int(Lines.size()); }
    qint32 ReceiptNumber() const override { return 42; }
    QString ReceiptDateTime() const override { return QStringLiteral("14/12/2026 09:31:00"); }
    int CtrGetReceiptLine(int index, ReceiptLine &line) override
    {
        // The driver's index starts at 1 and the list's at 0. Past the end value() gives a default
        // line, not a crash. Reads like this are not recorded, so they do not disturb the expected
        // commands.
        line = Lines.value(index - 1);
        return 0;
    }
    int CtrGetPaymentLine(int index, int &kind, qint64 &amount) override
    {
        kind = Payments.value(index - 1).first;
        amount = Payments.value(index - 1).second;
        return 0;
    }
    int CtrReadDepartment(int n, QString &name, int &vat) override
    {
        // 28 characters, long enough to show the cut to 19.
        name = QStringLiteral("ΑΝΑΨΥΚΤΙΚΑ ΚΑΙ ΧΥΜΟΙ ΦΡΟΥΤΩΝ");
        vat = 2;
        return call("ReadDepartment", {QString::number(n)});
    }
    int CtrReadPayment(int n, QString &name) override
    {
        name = QStringLiteral("ΜΕΤΡΗΤΑ");
        return call("ReadPayment", {QString::number(n)});
    }
    int CtrSetFooterLine(int n, const QString &t, int s) override
    {
        return call("SetFooterLine", {QString::number(n), t, QString::number(s)});
    }
    int CtrEndFooter() override { return call("EndFooter"); }
    int CtrSetClerk(int c) override { return call("SetClerk", {QString::number(c)}); }
    int CtrCancelReceipt() override { return call("CancelReceipt"); }
    int CtrSetComments(const QString &a, const QString &b, const QString &c) override
    {
        return call("SetComments", {a, b, c});
    }
    int CtrSale(const QString &d, qint64 p, qint64 q, int dep) override { return item("Sale", d, p, q, dep); }
    int CtrReturn(const QString &d, qint64 p, qint64 q, int dep) override { return item("Return", d, p, q, dep); }
    int CtrVoid(const QString &d, qint64 p, qint64 q, int dep) override { return item("Void", d, p, q, dep); }
    int CtrDiscount(qint64 a) override { return call("Discount", {QString::number(a)}); }
    int CtrMarkup(qint64 a) override { return call("Markup", {QString::number(a)}); }
    int CtrPayment(int k, qint64 a) override { return call("Payment", {QString::number(k), QString::number(a)}); }
    int CtrSubtotal() override { return call("Subtotal"); }
    int CtrXReport() override { return call("XReport"); }
    int CtrXReportType1() override { return call("XReport1"); }
    int CtrXReportType2() override { return call("XReport2"); }
    int CtrZReport() override { return call("ZReport"); }

    // The calls other than the refreshes.
    QList<ControlCall> Commands() const
    {
        // Lets a test compare the commands without counting the refreshes between them.
        QList<ControlCall> result;
        for (const ControlCall &c : Calls)
            if (c.name != QStringLiteral("Refresh"))
                result.append(c);
        return result;
    }

private:
    int call(const char *name, const QStringList &args = {})
    {
        Calls.append({QString::fromLatin1(name), args});
        return Result;
    }
    // The shared form of the three item commands: description, price, quantity, department, in
    // that order.
    int item(const char *name, const QString &d, qint64 p, qint64 q, int dep)
    {
        return call(name, {d, QString::number(p), QString::number(q), QString::number(dep)});
    }
};

class Ctr400Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The assertion stops the set-up, since a missing folder would send the settings file
        // somewhere else.
        ASSERT_TRUE(folder.isValid());
        // The two subfolders do not exist yet, so the driver has to create them.
        iniFile = folder.filePath(QStringLiteral("ZAVORUD/CTR_OPOS/opos.ini"));
        qputenv("HESTOVA_CTR400_OPOS_INI", iniFile.toLocal8Bit());
        // Saved before it is replaced, for TearDown and for the test that needs the original
        // factory.
        savedMaker = Ctr400ControlFactory();
        Ctr400ControlFactory() = [this] {
            auto made = std::make_unique<FakeCtr400Control>();
            // The plain pointer is taken before ownership moves to the driver. It follows the
            // latest driver made and must not be used once that driver is gone.
            control = made.get();
            return std::unique_ptr<Ctr400Control>(std::move(made));
        };
    }
    void TearDown() override
    {
        // The replacement captures the fixture, which is about to be destroyed, and both the
        // factory and the environment variable outlive the test.
        Ctr400ControlFactory() = savedMaker;
        qunsetenv("HESTOVA_CTR400_OPOS_INI");
    }

    QTemporaryDir folder;
    QString iniFile;
    Ctr400ControlMaker savedMaker;
    FakeCtr400Control *control = nullptr;
};

TEST(Ctr400Results, CodeTexts)
{
    // The code is shown in decimal padded to three places and in hex with two digits: 1 gives "  1
    // 01H" and 110 gives "110 6EH". Code 50 has no wording, so its text begins with the space
    // before the bracket.
    const struct
    {
        int code;
        const char *text;
    } cases[] = {{16, "ΑΝΟΙΧΤΗ AΠΟΔΕΙΞΗ [ 16 10H]"}, {50, " [ 50 32H]"}, {1, "Σφάλμα [  1 01H]"},
                 {110, "ΣΥΝΔΕΣΗ ΜΕ ΑΛΛΟ PC... [110 6EH]"}};
    for (const auto &c : cases)
        EXPECT_EQ(TCTR400FiscalDM::ResultText(c.code), QString::fromUtf8(c.text)) << c.code;
}

TEST_F(Ctr400Test, WithoutTheVendorControlStartFails)
{
    // Puts the original factory back before the driver is made. Opening still succeeds, and the
    // missing control shows up at the start and in the commands after it.
    Ctr400ControlFactory() = savedMaker;
    TCTR400FiscalDM driver;
    ASSERT_TRUE(driver.OpenDevice());
    EXPECT_FALSE(driver.StartDevice());
    EXPECT_EQ(driver.Status().LastError.Text, QStringLiteral("Σφάλμα στην επικοινωνία με το λογισμικό της μηχανής"));
    EXPECT_FALSE(driver.PrintXReport());
}

TEST_F(Ctr400Test, SettingsFileCreatedForTheOwnerOnly)
{
    // Construction alone creates the file; nothing has been opened or started.
    TCTR400FiscalDM driver;
    ASSERT_TRUE(QFileInfo::exists(iniFile));
    namespace fs = std::filesystem;
    // Compared for equality, so any extra right for group or others fails the test, on the file
    // and on its folder.
    EXPECT_EQ(fs::status(iniFile.toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(QFileInfo(iniFile).absolutePath().toStdString()).permissions(), fs::perms::owner_all);
    QSettings ini(iniFile, QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("POS-1/COMPORT")).toInt(), 1);
    EXPECT_EQ(ini.value(QStringLiteral("POS-1/TCP")).toInt(), 0);
    EXPECT_TRUE(ini.contains(QStringLiteral("POS-1/KEY")));

    // An existing file is left as the user set it.
    ini.setValue(QStringLiteral("POS-1/KEY"), QStringLiteral("secret"));
    // Writes the change to disk before the second driver looks at the file.
    ini.sync();
    TCTR400FiscalDM second;
    // Read through a new object after the second driver was constructed, to show that it did not
    // write its defaults over the user's key.
    EXPECT_EQ(QSettings(iniFile, QSettings::IniFormat).value(QStringLiteral("POS-1/KEY")).toString(),
              QStringLiteral("secret"));
}

TEST_F(Ctr400Test, StartOpensThePosNumberAndReadsVersions)
{
    TCTR400FiscalDM driver;
    // The first parameter byte is the POS number, so 3 here must reach Open as "3".
    EditSettings(driver)->Params = QByteArray(1, char(3));
    ASSERT_TRUE(driver.OpenDevice());
    ASSERT_TRUE(driver.StartDevice());
    // Only the first call is fixed; what the start sends after opening is left free.
    EXPECT_EQ(control->Calls.first(), (ControlCall{QStringLiteral("Open"), {QStringLiteral("3")}}));
    EXPECT_EQ(driver.Status().SoftwareVersion, QStringLiteral("SFSOPOS - 2.1"));
    EXPECT_EQ(driver.Status().FiscalNumber, QStringLiteral("DT400123"));
    ASSERT_TRUE(driver.ReadReceiptNumbers());
    EXPECT_EQ(driver.Status().LastReceiptNo, QStringLiteral("41"));
    // The control's counter is 41, and the next receipt is that plus one.
    EXPECT_EQ(driver.Status().NextReceiptNo, QStringLiteral("42"));
    // The control's text has the day first, 14/12/2026.
    EXPECT_EQ(driver.GetDeviceDateTime(), QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    EXPECT_EQ(driver.Status().ReceiptOpen, 1);

    TCTR400FiscalDM defaults;
    ASSERT_TRUE(defaults.OpenDevice());
    // Without parameters the POS number falls back to 1.
    EXPECT_EQ(defaults.PosNumber, 1);
}

// Amounts and quantities go out multiplied by 10000: a price of 1.25 becomes 12500, a quantity of
// 2 becomes 20000. Discounts and coupons lose their sign, so -0.3 is sent as 3000.
TEST_F(Ctr400Test, FiscalLinesGoToTheControlInTenThousandths)
{
    TCTR400FiscalDM driver;
    TFiscCmdRec line;
    line.Description = QStringLiteral("ΠΙΤΑ");
    line.Price = 1.25;
    line.Quantity = 2;
    line.Value = 2.5;
    line.Department = 3;
    const struct
    {
        FiscalLineKind kind;
        double value;
        ControlCall expected;
    } cases[] = {
        {FiscalLineKind::Sale, 2.5, {"Sale", {"ΠΙΤΑ", "12500", "20000", "3"}}},
        {FiscalLineKind::Refund, 2.5, {"Return", {"ΠΙΤΑ", "12500", "20000", "3"}}},
        {FiscalLineKind::Void, 2.5, {"Void", {"ΠΙΤΑ", "12500", "20000", "3"}}},
        {FiscalLineKind::Discount, 0.3, {"Discount", {"3000"}}},
        {FiscalLineKind::Coupon, -0.3, {"Discount", {"3000"}}},
        {FiscalLineKind::Markup, 0.2, {"Markup", {"2000"}}},
    };
    for (const auto &c : cases) {
        // Drops what construction or the case before has recorded, so that the comparison below
        // sees one operation.
        control->Calls.clear();
        line.Value = c.value;
        ASSERT_TRUE(driver.SendLine(c.kind, line));
        // Compares the whole record, so each line must be one command followed by one refresh.
        EXPECT_EQ(control->Calls, (QList<ControlCall>{c.expected, {QStringLiteral("Refresh"), {}}}));
    }
    control->Calls.clear();
    ASSERT_TRUE(driver.Payment(QStringLiteral("ΜΕΤΡΗΤΑ"), 1, 0, {}, {}, false, 10));
    EXPECT_EQ(control->Commands(), (QList<ControlCall>{{QStringLiteral("Payment"), {"1", "100000"}}}));
    control->Calls.clear();
    ASSERT_TRUE(driver.SubtotalDiscount(QString(), -1));
    // The subtotal has to come before the discount, and -1 arrives as 10000 without its sign.
    EXPECT_EQ(control->Commands(), (QList<ControlCall>{{QStringLiteral("Subtotal"), {}}, {QStringLiteral("Discount"), {"10000"}}}));
}

TEST_F(Ctr400Test, ResultCodeFailsTheOperation)
{
    TCTR400FiscalDM driver;
    // The command itself is refused: the control's code becomes the error code and is worded as in
    // ResultText.
    control->Result = 16;
    EXPECT_FALSE(driver.OpenDrawer());
    EXPECT_EQ(driver.Status().LastError.Code, 16);
    EXPECT_EQ(driver.Status().LastError.Text, QStringLiteral("ΑΝΟΙΧΤΗ AΠΟΔΕΙΞΗ [ 16 10H]"));
    control->Result = 0;
    // The command now passes and the refresh after it fails, which must fail the operation as
    // well.
    control->RefreshResult = 101;
    EXPECT_FALSE(driver.OpenDrawer());
    control->RefreshResult = 0;
    EXPECT_TRUE(driver.OpenDrawer());
    // A later success clears the error left by the failures before it.
    EXPECT_EQ(driver.Status().LastError.Failed, 0);
}

TEST_F(Ctr400Test, CommandsTheDriverRefusesItself)
{
    TCTR400FiscalDM driver;
    // Two comment lines are refused and the three set further down are accepted.
    Planted(driver, &TPosDriverFields::CommentLines).SetText(QStringLiteral("a\r\nb"));
    EXPECT_FALSE(driver.SendCommentLines());
    EXPECT_FALSE(driver.PrintXReportNo(3));
    EXPECT_FALSE(driver.ProgramDepartments());
    // The refusals come from the driver before it touches the control, so not even a refresh is
    // recorded.
    EXPECT_TRUE(control->Calls.isEmpty());
    Planted(driver, &TPosDriverFields::CommentLines).SetText(QStringLiteral("a\r\nb\r\nc"));
    ASSERT_TRUE(driver.SendCommentLines());
    ASSERT_TRUE(driver.PrintXReportNo(2));
    // Report number 2 uses a command of its own, and the three comment lines travel in a single
    // call.
    EXPECT_EQ(control->Commands(), (QList<ControlCall>{{QStringLiteral("SetComments"), {"a", "b", "c"}},
                                                       {QStringLiteral("XReport2"), {}}}));
}

TEST_F(Ctr400Test, PlainTextModePrintsTheLines)
{
    TCTR400FiscalDM driver;
    // In this mode lines and totals go out as PrintText instead of fiscal commands.
    EditSettings(driver)->PrintMode = 1;
    ASSERT_TRUE(driver.PrintTextLine(QStringLiteral("ΓΕΙΑ"), 3));
    ASSERT_TRUE(driver.PrintTotal(QString(), 7.5));
    // Stops the test here, since the at() calls below need both entries.
    ASSERT_EQ(control->Commands().size(), 2);
    // The driver's style 3 reaches the control as 2, and the unused text arguments stay empty.
    EXPECT_EQ(control->Commands().at(0), (ControlCall{QStringLiteral("PrintText"), {"2", "ΓΕΙΑ", "", ""}}));
    // Only the two ends of the total line are checked, which leaves the spacing and the amount
    // between them open.
    EXPECT_TRUE(control->Commands().at(1).args.at(1).startsWith(QStringLiteral("ΣΥΝΟΛΟ ΠΩΛΗΣΕΩΝ")));
    EXPECT_TRUE(control->Commands().at(1).args.at(1).endsWith(QStringLiteral(" ΕΥΡΩ")));
}

TEST_F(Ctr400Test, DepartmentNameCutTo19)
{
    TCTR400FiscalDM driver;
    // The department number is an input: the driver reads whichever one the record names.
    EditDepartmentRecord(driver)->Number = 4;
    ASSERT_TRUE(driver.ReadDepartments());
    EXPECT_EQ(driver.GetDepartmentRecord().Name, QStringLiteral("ΑΝΑΨΥΚΤΙΚΑ ΚΑΙ ΧΥΜΟ"));
    EXPECT_EQ(driver.GetDepartmentRecord().VatIndex, 2);
}

// The control asks for an item by code and the driver must always answer. Unknown codes, cards and
// items without a price get a message with department 0 and 10000, which is 1 in the control's
// units. A card that was found is also kept in PendingCardCode for the coming receipt.
TEST_F(Ctr400Test, OnLineItemRequestsAnswered)
{
    const struct
    {
        bool found;
        qint32 kind;
        double price;
        ControlCall expected;
        const char *pendingCard;
    } cases[] = {
        {false, 0, 0, {"AnswerPlu", {"ΑΓΝΩΣΤΟ ΕΙΔΟΣ", "0", "10000"}}, ""},
        {false, 4, 0, {"AnswerPlu", {"ΑΓΝΩΣΤΗ ΚΑΡΤΑ", "0", "10000"}}, ""},
        {true, 0, 0, {"AnswerPlu", {"ΛΑΘΟΣ ΤΙΜΗ", "0", "10000"}}, ""},
        {true, 4, 0, {"AnswerPlu", {"ΚΑΡΤΑ ΟΚ", "0", "10000"}}, "777"},
        {true, 4, 3, {"AnswerPlu", {"ΚΑΡΤΑ ΟΚ", "0", "10000"}}, "777"},
        {true, 0, 3, {"AnswerPlu", {"ΝΕΡΟ", "5", "5000"}}, ""},
    };
    // A new driver per case, so a card kept by one case cannot reach the next.
    for (const auto &c : cases) {
        TCTR400OnLineDM driver;
        // Plays the item database: the handler writes its answer into the driver's item record,
        // which the driver reads when the handler returns.
        EditEvents(driver)->OnLookupItem = [&](const QString &) {
            EditItemRecord(driver)->Found = c.found;
            EditItemRecord(driver)->ItemTypeId = c.kind;
            EditItemRecord(driver)->Price = c.price;
            // Differs from the price of 3 on purpose: the last case expects 5000, which is this
            // value times 10000 and not the price.
            EditItemRecord(driver)->Value = 0.5;
            EditItemRecord(driver)->Description = QStringLiteral("ΝΕΡΟ");
            EditItemRecord(driver)->Department = 5;
        };
        // Raised on the fake as the machine would, through the handler the driver installed.
        control->OnRequestPLU2(QStringLiteral("777"), 1);
        EXPECT_EQ(control->Commands(), QList<ControlCall>{c.expected}) << c.expected.args.first().toStdString();
        EXPECT_EQ(driver.PendingCardCode, QString::fromUtf8(c.pendingCard));
    }
}

TEST_F(Ctr400Test, OnLineReceiptBooked)
{
    TCTR400OnLineDM driver;
    // Four lines for four paths: an item with a code, a department that is not found, one that is,
    // and a flagged line with a negative amount.
    control->Lines = {{false, QStringLiteral("123"), 1, 20000, 25000},
                      {false, QStringLiteral("0"), 9, 10000, 10000},
                      {false, QStringLiteral("0"), 2, 10000, 30000},
                      {true, QString(), 0, 0, -5000}};
    // Kinds count from 0 in the control and from 1 in the driver, so 0 and 2 are reported as 1 and
    // 3.
    control->Payments = {{0, 50000}, {2, 2000}};
    QStringList lookups;
    QList<QList<double>> sales;
    QList<QPair<int, double>> payments;
    QList<QPair<QString, double>> closures;
    EditEvents(driver)->OnLookupItem = [&](const QString &code) { lookups.append(code); };
    // Only department 2 exists, so the line for department 9 must be dropped.
    EditEvents(driver)->OnLookupDepartment = [&](qint32 department) { EditItemRecord(driver)->Found = department == 2; };
    EditEvents(driver)->OnSaleLine = [&](qint32 kind, double q, double p, double v) { sales.append({double(kind), q, p, v}); };
    EditEvents(driver)->OnPayment = [&] { payments.append({driver.GetReportedPayment().Kind, driver.GetReportedPayment().Amount}); };
    EditEvents(driver)->OnCloseReceipt = [&](const QString &no, const QDateTime &, double total, double paid) {
        closures.append({no, total});
        EXPECT_EQ(paid, 0);
    };
    // A card left over from an earlier request is looked up when the receipt is booked, after the
    // item codes.
    driver.PendingCardCode = QStringLiteral("CARD9");
    control->OnNewReceipt();
    // The department lines carry the code "0" and cause no item look-up.
    EXPECT_EQ(lookups, (QStringList{QStringLiteral("123"), QStringLiteral("CARD9")}));
    // The unknown department books nothing.
    EXPECT_EQ(sales, (QList<QList<double>>{{0, 2, 0, 2.5}, {0, 1, 0, 3}, {2, 1, -0.5, -0.5}}));
    EXPECT_EQ(payments, (QList<QPair<int, double>>{{1, 5.0}, {3, 0.2}}));
    // Stops the test before first() would be called on an empty list.
    ASSERT_EQ(closures.size(), 1);
    // Comes from ReceiptNumber and not from the counter of 41.
    EXPECT_EQ(closures.first().first, QStringLiteral("42"));
    // The payments make up this total, 5.0 + 0.2. The booked lines add up to 2.5 + 3 - 0.5 = 5.0,
    // so a total taken from them would fail here.
    EXPECT_DOUBLE_EQ(closures.first().second, 5.2);
}

} // namespace
