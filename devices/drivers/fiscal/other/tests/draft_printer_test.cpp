/*
 * Tests the two receipt printer drivers TDraftPrinterDM and TPosiflex7000DM by catching the raw
 * bytes they send instead of printing them. The fixture installs a RecordingSink, a test opens a
 * driver with a settings text and calls its operations, and the recorded jobs, the driver's status
 * and its running totals are then compared with what is expected. The sink is set globally but
 * refers to members of the fixture, so it must be in place before a driver prints and gone before
 * the fixture is destroyed. Expected lines are built with the PosFormat helpers, which leaves the
 * column widths visible in each test.
 */
#include <testsupport/devices/possettings.h>

#include "devices/drivers/fiscal/other/TDraftPrinterDM.h"
#include "devices/fiscal/PosFormat.h"

#include <core/numbers/NumberFormat.h>
#include <core/text/codepages.h>
#include <core/text/rawprinting.h>
#include <core/text/rawprintsink.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct PrintJob
{
    QString printer;
    QByteArray data;
};

// Keeps every raw job instead of printing it; fails when told to.
class RecordingSink final : public RawPrintSink
{
public:
    // Both arguments are kept as references. The sink itself is handed over to SetRawPrintSink, so
    // this is how a test can still clear the jobs or switch failing on and off while the sink is
    // installed.
    explicit RecordingSink(QList<PrintJob> &jobs, const bool &fail) : m_jobs(jobs), m_fail(fail) {}
    bool printRaw(const QString &printerName, const QString &, const QByteArray &data, QString &errorText) override
    {
        if (m_fail) {
            errorText = QStringLiteral("printer offline");
            return false;
        }
        m_jobs.append({printerName, data});
        return true;
    }

private:
    QList<PrintJob> &m_jobs;
    const bool &m_fail;
};

// A draft printer on a system whose printers are the given names.
template<typename Driver>
class WithPrinters final : public Driver
{
public:
    QStringList Printers;
    // Counts the calls of AvailablePrinters; mutable because that method is const.
    mutable int Asked = 0;

protected:
    QStringList AvailablePrinters() const override
    {
        ++Asked;
        return Printers;
    }
};

QByteArray hex(const char *text)
{
    // fromHex skips the blanks, so the tables below can group their bytes as codes before the
    // text, the text itself and codes after it.
    return QByteArray::fromHex(text);
}

QString money(double value, int width)
{
    // The decimals come from the program's number format, so an expected amount follows the same
    // setting instead of assuming two places.
    return PosFixed(value, width, ProgramNumberFormat().currencyDecimals);
}

class DraftPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentPrinterName(QString());
        SetRawPrintSink(std::make_unique<RecordingSink>(jobs, failPrinting));
    }
    void TearDown() override
    {
        // The sink holds references to jobs and failPrinting, so it is removed here, before those
        // members die with the fixture.
        SetRawPrintSink(nullptr);
        SetCurrentPrinterName(QString());
    }

    // Opens the driver with the settings text; emulation 2 sends texts without style codes.
    void open(TDraftPrinterDM &driver, const QString &settings)
    {
        // The whole text goes into Params2 before OpenDevice, which takes it apart; afterwards
        // Params2 holds just the printer name. The rates set below are counted from 0, and the
        // lines made by item() with VAT code "B" are expected to print 13%, the rate at index 2.
        EditSettings(driver)->Params2 = settings;
        ASSERT_TRUE(driver.OpenDevice());
        driver.SetVatRates({0, 6, 13, 24, 0, 0});
    }

    // Every job's text in the Windows Greek capitals it was sent in, split at CR LF.
    QStringList printedLines() const
    {
        // Empty parts are dropped, so paper feeds leave no entry and an index counts printed lines
        // only. The conversion fits jobs sent with code page option 1, which is why the tests that
        // read lines open the driver with ";1;2".
        QStringList lines;
        for (const PrintJob &job : jobs)
            lines += ConvertCodePage(job.data, CodePageWindowsCapitals).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return lines;
    }

    // The value is the amount of the whole line, not a unit price: a sale of 5 with quantity 2
    // adds 5 to the receipt total.
    static TFiscCmdRec item(const QString &description, double value, double quantity = 1)
    {
        TFiscCmdRec line;
        line.Description = description;
        line.Value = value;
        line.Quantity = quantity;
        line.VatCode = QStringLiteral("B");
        return line;
    }

    QList<PrintJob> jobs;
    bool failPrinting = false;
};

TEST(DraftPrinterStyles, StyleCodesOfEachEmulation)
{
    // The range of styles ends differently per emulation: with 0, style 5 leaves the text bare,
    // while with 1 an unknown style such as 7 still gets the leading 0F. Emulation 2 adds nothing
    // even for style 3.
    const struct
    {
        qint32 emulation;
        quint8 style;
        const char *expected;
    } cases[] = {
        {0, 0, "0F 41 12"},
        {0, 1, "0F 41 12"},
        {0, 2, "0F 41 12"},
        {0, 3, "0F1B5731 41 121B5730"},
        {0, 4, "0F1B5731 41 121B5730"},
        {0, 5, "41"},
        {1, 1, "0F 41"},
        {1, 2, "0F1B5B40040000002201 41 1B5B40040000001101"},
        {1, 3, "0F1B5B40040000001102 41 1B5B40040000001101"},
        {1, 4, "0F1B5B40040000002202 41 1B5B40040000001101"},
        {1, 7, "0F 41"},
        {2, 3, "41"},
    };
    TDraftPrinterDM driver;
    for (const auto &c : cases) {
        driver.EmulationOption = c.emulation;
        // ApplyLineStyle returns the bytes without sending them, so no sink or open device is
        // needed. Both sides go through toHex to make a mismatch readable, and the style is cast
        // to int because a quint8 would be streamed as a character.
        EXPECT_EQ(driver.ApplyLineStyle("A", c.style).toHex(' '), hex(c.expected).toHex(' '))
            << c.emulation << ' ' << int(c.style);
    }
}

TEST(DraftPrinterStyles, PosiflexPrintModes)
{
    // Unlike the draft printer, a style outside the range, here 5, still gets the leading 1B74FF.
    // The styled lines end with the mode that styles 0 and 1 use, so a larger style does not carry
    // over into the next line.
    const struct
    {
        quint8 style;
        const char *expected;
    } cases[] = {
        {0, "1B74FF 1B2108 41 1B2108"}, {1, "1B74FF 1B2108 41 1B2108"}, {2, "1B74FF 1B2118 41 1B2108"},
        {3, "1B74FF 1B2128 41 1B2108"}, {4, "1B74FF 1B2138 41 1B2108"}, {5, "1B74FF 41"},
    };
    TPosiflex7000DM driver;
    for (const auto &c : cases)
        EXPECT_EQ(driver.ApplyLineStyle("A", c.style).toHex(' '), hex(c.expected).toHex(' ')) << int(c.style);
}

TEST_F(DraftPrinterTest, SettingsTextGivesPrinterCodePageAndEmulation)
{
    // The parts are printer, code page and emulation. A part that is missing or not a number
    // counts as 0: "Bar;x;1" gives code page 0 and emulation 1, and "Bar;2" gives code page 2 and
    // emulation 0.
    const struct
    {
        const char *settings;
        const char *printer;
        qint32 codePage;
        qint32 emulation;
    } cases[] = {
        {"Office;1;0", "Office", 1, 0}, {"", "", 0, 0}, {"Bar;x;1", "Bar", 0, 1}, {"Bar;2", "Bar", 2, 0},
    };
    for (const auto &c : cases) {
        TDraftPrinterDM driver;
        open(driver, QString::fromUtf8(c.settings));
        EXPECT_EQ(driver.Settings().Params2, QString::fromUtf8(c.printer)) << c.settings;
        EXPECT_EQ(driver.CodePageOption, c.codePage) << c.settings;
        EXPECT_EQ(driver.EmulationOption, c.emulation) << c.settings;
    }
    // The Posiflex driver overrides the text's code page: it asks for 0 here and 1 is in force
    // after opening.
    TPosiflex7000DM posiflex;
    open(posiflex, QStringLiteral("Office;0;0"));
    EXPECT_EQ(posiflex.CodePageOption, 1);
}

TEST_F(DraftPrinterTest, LineInWindowsCapitalsWithEpsonCodes)
{
    TDraftPrinterDM driver;
    open(driver, QStringLiteral("Office;1;0"));
    // Capitals keep their accent in this code page, so έ is sent as Έ (B8), and the final ς
    // becomes Σ (D3). The 5 letters and 35 blanks make up the 40 columns; the style codes around
    // them are not counted.
    ASSERT_TRUE(driver.PrintTextLine(QStringLiteral("Καφές"), 1));
    ASSERT_EQ(jobs.size(), 1);
    // ΚΑΦΈΣ in code page 1253, padded to the 40 columns.
    const QByteArray expected = hex("0F CA C1 D6 B8 D3") + QByteArray(35, ' ') + hex("12 0D 0A");
    EXPECT_EQ(jobs.at(0).data.toHex(' '), expected.toHex(' '));
}

TEST_F(DraftPrinterTest, EmptySettingsSendDosCapitalsToTheCurrentPrinter)
{
    // With no printer in the settings the job goes to the program's current printer. The missing
    // code page counts as 0, the DOS one, where the capitals lose their accent: Καφές is sent as
    // ΚΑΦΕΣ.
    SetCurrentPrinterName(QStringLiteral("Kitchen"));
    TDraftPrinterDM driver;
    open(driver, QString());
    ASSERT_TRUE(driver.PrintTextLine(QStringLiteral("Καφές"), 1));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.at(0).printer, QStringLiteral("Kitchen"));
    const QByteArray expected = hex("0F") + ConvertCodePage(QStringLiteral("ΚΑΦΕΣ"), CodePageDosGreek)
                                + QByteArray(35, ' ') + hex("12 0D 0A");
    EXPECT_EQ(jobs.at(0).data.toHex(' '), expected.toHex(' '));
}

TEST_F(DraftPrinterTest, PrinterPickedByNameIgnoringCase)
{
    const struct
    {
        const char *configured;
        const char *expected;
    } cases[] = {{"office", "Office"}, {"OFFICE", "Office"}, {"Garage", "Default"}};
    // The job must carry the name as the system's list spells it, so "OFFICE" is sent to "Office".
    // "Garage" is not in the list and falls back to the current printer. The feed of 3 lines is
    // expected as one job holding a single CR LF.
    for (const auto &c : cases) {
        jobs.clear();
        SetCurrentPrinterName(QStringLiteral("Default"));
        WithPrinters<TDraftPrinterDM> driver;
        driver.Printers = {QStringLiteral("Kitchen"), QStringLiteral("Office")};
        open(driver, QString::fromUtf8(c.configured) + QStringLiteral(";1;2"));
        ASSERT_TRUE(driver.FeedPaper(3));
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(jobs.at(0).printer, QString::fromUtf8(c.expected)) << c.configured;
        EXPECT_EQ(jobs.at(0).data, QByteArray("\r\n"));
    }
}

// The system's list is not asked for every job of a receipt; a failed job
// makes the next one ask again, so a printer set up meanwhile is found.
TEST_F(DraftPrinterTest, PrinterListAskedAgainOnlyAfterAFailedJob)
{
    SetCurrentPrinterName(QStringLiteral("Default"));
    WithPrinters<TDraftPrinterDM> driver;
    driver.Printers = {QStringLiteral("Kitchen")};
    open(driver, QStringLiteral("Office;1;2"));
    ASSERT_TRUE(driver.FeedPaper(1));
    ASSERT_TRUE(driver.FeedPaper(1));
    EXPECT_EQ(driver.Asked, 1);
    EXPECT_EQ(jobs.last().printer, QStringLiteral("Default"));

    // Adding the name is not noticed by itself, because the driver still holds its earlier answer.
    // The failed job and the one after it together bring Asked from 1 to 2, and the new printer is
    // used from then on.
    driver.Printers.append(QStringLiteral("OFFICE"));
    failPrinting = true;
    EXPECT_FALSE(driver.FeedPaper(1));
    failPrinting = false;
    ASSERT_TRUE(driver.FeedPaper(1));
    EXPECT_EQ(driver.Asked, 2);
    EXPECT_EQ(jobs.last().printer, QStringLiteral("OFFICE"));

    // Another window's printer in between: the driver's is set again per job.
    SetCurrentPrinterName(QStringLiteral("Labels"));
    ASSERT_TRUE(driver.FeedPaper(1));
    EXPECT_EQ(jobs.last().printer, QStringLiteral("OFFICE"));
    EXPECT_EQ(driver.Asked, 2);
}

TEST_F(DraftPrinterTest, FirstSaleOpensTheReceiptAndPrintsTheHeader)
{
    TDraftPrinterDM driver;
    open(driver, QStringLiteral("Office;1;2"));
    driver.SetHeaderLines(QStringLiteral("ΚΑΤΑΣΤΗΜΑ"));
    // No OpenReceipt comes before this: the sale opens the receipt by itself, so its jobs start
    // with the two notice lines and the header.
    ASSERT_TRUE(driver.SendLine(FiscalLineKind::Sale, item(QStringLiteral("ΨΩΜΙ"), 1.20)));
    ASSERT_EQ(jobs.size(), 3);
    const QStringList lines = printedLines();
    EXPECT_EQ(lines.first().trimmed(), QStringLiteral("ΠΑΡΑΝΟΜΗ ΑΠΟΔΕΙΞΗ"));
    EXPECT_EQ(lines.at(1).trimmed(), QStringLiteral("ΧΡΗΣΗ ΜΟΝΟ ΓΙΑ ΕΚΠΑΙΔΕΥΣΗ"));
    EXPECT_EQ(lines.filter(QStringLiteral("ΚΑΤΑΣΤΗΜΑ")).size(), 1);
    // The sale line fills the 40 columns: 22 for the description, 12 for the amount, 5 for the
    // rate and 1 for the percent sign.
    EXPECT_EQ(lines.last(), PosLeftAligned(QStringLiteral("ΨΩΜΙ"), 22, 22) + money(1.2, 12) + PosFixed(13, 5, 1) + u'%');
    EXPECT_EQ(driver.Status().ReceiptOpen, 1);
    EXPECT_DOUBLE_EQ(driver.ReceiptTotal, 1.2);

    EXPECT_FALSE(driver.OpenReceipt(QString(), QString(), QString()));
    EXPECT_EQ(driver.Status().LastError.Text, QStringLiteral("Υπάρχει ήδη ανοικτή απόδειξη"));
}

TEST_F(DraftPrinterTest, PaymentAboveTotalPrintsChangeAndEndsTheReceipt)
{
    TDraftPrinterDM driver;
    open(driver, QStringLiteral("Office;1;2"));
    ASSERT_TRUE(driver.SendLine(FiscalLineKind::Sale, item(QStringLiteral("ΠΙΤΑ"), 7.50)));
    // Forgets the jobs of the sale, so the lines checked below come from the payment alone. Paying
    // 10.00 on 7.50 prints the total, the paid amount and 2.50 change in that order, then ends the
    // receipt and sets both totals back to 0. The empty payment name is printed as ΜΕΤΡΗΤΑ.
    jobs.clear();
    ASSERT_TRUE(driver.Payment(QString(), 1, 0, QString(), QString(), false, 10.00));
    const QStringList lines = printedLines();
    const QString total = QStringLiteral("ΣΥΝΟΛΟ ") + money(7.5, 28) + QStringLiteral(" ΕΥΡΩ");
    const QString paid = PosLeftAligned(QStringLiteral("ΜΕΤΡΗΤΑ"), 28, 28) + money(10, 12);
    const QString change = PosLeftAligned(QStringLiteral("ΡΕΣΤΑ"), 28, 28) + money(2.5, 12);
    ASSERT_TRUE(lines.contains(total) && lines.contains(paid) && lines.contains(change)) << lines.join(u'\n').toStdString();
    EXPECT_LT(lines.indexOf(total), lines.indexOf(paid));
    EXPECT_LT(lines.indexOf(paid), lines.indexOf(change));
    EXPECT_EQ(driver.Status().ReceiptOpen, 0);
    EXPECT_DOUBLE_EQ(driver.ReceiptTotal, 0);
    EXPECT_DOUBLE_EQ(driver.PaidTotal, 0);
}

TEST_F(DraftPrinterTest, PaymentEqualToTotalLeavesTheReceiptOpen)
{
    TDraftPrinterDM driver;
    open(driver, QStringLiteral("Office;1;2"));
    ASSERT_TRUE(driver.SendLine(FiscalLineKind::Sale, item(QStringLiteral("ΠΙΤΑ"), 7.50)));
    // An exact payment does not end the receipt, unlike one above the total; the caller still has
    // to close it. As nothing is left to pay, the cash close adds no ΜΕΤΡΗΤΑ line.
    ASSERT_TRUE(driver.Payment(QStringLiteral("ΚΑΡΤΑ VISA"), 2, 0, QStringLiteral("1234"), QString(), false, 7.50));
    EXPECT_EQ(driver.Status().ReceiptOpen, 1);
    // The card note line, trimmed and fitted to the 40 columns.
    EXPECT_TRUE(printedLines().contains(PosLeftAligned(QStringLiteral("1234"), 40, 40)));
    ASSERT_TRUE(driver.CloseReceiptCash());
    EXPECT_EQ(driver.Status().ReceiptOpen, 0);
    EXPECT_TRUE(printedLines().filter(QStringLiteral("ΜΕΤΡΗΤΑ")).isEmpty());
}

TEST_F(DraftPrinterTest, ReceiptChecksRefuseWithTheirTexts)
{
    // Each refusal must come before anything is printed or counted. On a receipt of 5, taking off
    // 5.01 would leave -0.01, so it is refused, the total stays 5 and no job is sent. A void takes
    // a positive value, while the discount here carries a negative one.
    const struct
    {
        FiscalLineKind kind;
        bool open;
        double value;
        const char *error;
    } cases[] = {
        {FiscalLineKind::Void, false, 1, "Δεν υπάρχει ανοικτή απόδειξη"},
        {FiscalLineKind::Refund, false, 1, "Δεν υπάρχει ανοικτή απόδειξη"},
        {FiscalLineKind::Void, true, 5.01, "Αρνητικό σύνολο απόδειξης"},
        {FiscalLineKind::Discount, true, -5.01, "Αρνητικό σύνολο απόδειξης"},
    };
    for (const auto &c : cases) {
        TDraftPrinterDM driver;
        open(driver, QStringLiteral("Office;1;2"));
        if (c.open) {
            ASSERT_TRUE(driver.SendLine(FiscalLineKind::Sale, item(QStringLiteral("ΠΙΤΑ"), 5)));
        }
        jobs.clear();
        TFiscCmdRec line = item(QStringLiteral("ΠΙΤΑ"), c.value);
        EXPECT_FALSE(driver.SendLine(c.kind, line)) << c.error;
        EXPECT_EQ(driver.Status().LastError.Text, QString::fromUtf8(c.error));
        EXPECT_TRUE(jobs.isEmpty());
        EXPECT_DOUBLE_EQ(driver.ReceiptTotal, c.open ? 5 : 0);
    }
}

TEST_F(DraftPrinterTest, VoidAndDiscountComeOffTheTotal)
{
    TDraftPrinterDM driver;
    open(driver, QStringLiteral("Office;1;2"));
    // The total runs 5 - 2.5 - 0.5 = 2. The void comes in as a positive 2.5 and is printed as a
    // negative amount; the discount has no description, so its AdjustmentText is printed in that
    // place.
    ASSERT_TRUE(driver.SendLine(FiscalLineKind::Sale, item(QStringLiteral("ΠΙΤΑ"), 5, 2)));
    ASSERT_TRUE(driver.SendLine(FiscalLineKind::Void, item(QStringLiteral("ΠΙΤΑ"), 2.5)));
    TFiscCmdRec discount = item(QString(), -0.5);
    discount.AdjustmentText = QStringLiteral("ΠΡΟΣΦΟΡΑ");
    ASSERT_TRUE(driver.SendLine(FiscalLineKind::Discount, discount));
    EXPECT_DOUBLE_EQ(driver.ReceiptTotal, 2);
    const QStringList lines = printedLines();
    EXPECT_EQ(lines.filter(QStringLiteral("ΔΙΟΡΘΩΣΗ")).size(), 1);
    EXPECT_TRUE(lines.contains(PosLeftAligned(QStringLiteral("ΠΙΤΑ"), 22, 22) + money(-2.5, 12) + PosFixed(13, 5, 1) + u'%'));
    EXPECT_TRUE(lines.contains(PosLeftAligned(QStringLiteral("ΠΡΟΣΦΟΡΑ"), 22, 22) + money(-0.5, 12) + PosFixed(13, 5, 1) + u'%'));
}

TEST_F(DraftPrinterTest, SubtotalDiscountLowersWhatTheCashCloseCharges)
{
    TDraftPrinterDM driver;
    open(driver, QStringLiteral("Office;1;2"));
    ASSERT_TRUE(driver.SendLine(FiscalLineKind::Sale, item(QStringLiteral("ΠΙΤΑ"), 10)));
    // The discount is given as a positive 2 but printed as -2, and the text passed with it does
    // not appear on the receipt. With no payment made, the cash close charges the whole remainder,
    // 10 - 2 = 8.
    ASSERT_TRUE(driver.SubtotalDiscount(QStringLiteral("not printed"), 2));
    EXPECT_DOUBLE_EQ(driver.ReceiptTotal, 8);
    ASSERT_TRUE(driver.CloseReceiptCash());
    const QStringList lines = printedLines();
    EXPECT_TRUE(lines.contains(PosLeftAligned(PosLeftAligned(QStringLiteral("ΕΚΠΤΩΣΗ"), 20, 20) + money(-2, 14), 40, 40)));
    EXPECT_TRUE(lines.contains(PosLeftAligned(QStringLiteral("ΜΕΤΡΗΤΑ"), 28, 28) + money(8, 12)));
    EXPECT_TRUE(lines.filter(QStringLiteral("NOT PRINTED"), Qt::CaseInsensitive).isEmpty());
    EXPECT_EQ(driver.Status().ReceiptOpen, 0);
}

TEST_F(DraftPrinterTest, FailedJobFailsTheOperation)
{
    TDraftPrinterDM driver;
    open(driver, QStringLiteral("Office;1;2"));
    failPrinting = true;
    EXPECT_FALSE(driver.PrintTextLine(QStringLiteral("x"), 1));
    // The text is the one RecordingSink filled in, so the sink's own error reaches the driver's
    // status.
    EXPECT_EQ(driver.Status().LastError.Text, QStringLiteral("printer offline"));
}

TEST_F(DraftPrinterTest, XReportListsTheRequestedTotalsAndCuts)
{
    TPosiflex7000DM driver;
    open(driver, QStringLiteral("Office;0;0"));
    // Without a handler to supply the totals the report is refused. The handler below answers kind
    // 1 alone and leaves the data of other requests as it was.
    EXPECT_FALSE(driver.PrintXReport());
    driver.SetRequestDataHandler([](qint32 kind, TRequestData &data) {
        if (kind == 1)
            data.append({QStringLiteral("ΜΕΤΡΗΤΑ"), 120.5});
    });
    ASSERT_TRUE(driver.PrintXReport());
    // The cut is a job of its own after the report, so the totals are looked for in the job before
    // it. They are in Windows capitals although the settings say 0, because this driver sets its
    // code page to 1.
    ASSERT_GE(jobs.size(), 2);
    EXPECT_EQ(jobs.last().data, hex("1D5600"));
    const QByteArray amount = ConvertCodePage(PosLeftAligned(QStringLiteral("ΜΕΤΡΗΤΑ"), 28, 28) + money(120.5, 12),
                                              CodePageWindowsCapitals);
    EXPECT_TRUE(jobs.at(jobs.size() - 2).data.contains(amount));
}

TEST_F(DraftPrinterTest, PosiflexDrawerNumberAndDraftDefaults)
{
    TPosiflex7000DM posiflex;
    open(posiflex, QStringLiteral("Office;1;0"));
    ASSERT_TRUE(posiflex.OpenDrawer());
    ASSERT_TRUE(posiflex.ReadFiscalNumber());
    EXPECT_EQ(posiflex.Status().FiscalNumber, QStringLiteral("PPP00000000"));
    // One job after two calls: the drawer sends its pulse, while the fiscal number is a fixed text
    // that needs no printing.
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.at(0).data, hex("1B70314141"));

    // This driver is not opened, since these reads are answered from built-in defaults. The two
    // rates passed in are replaced by the full list of six, and the department's name and VAT
    // index are both made from its number 3.
    TDraftPrinterDM draft;
    ASSERT_TRUE(draft.ReadFiscalNumber());
    EXPECT_EQ(draft.Status().FiscalNumber, QStringLiteral("DDD00000000"));
    TArrVatData rates{0, 1};
    ASSERT_TRUE(draft.ReadVatRates(rates));
    EXPECT_EQ(rates, (TArrVatData{0, 6.5, 13, 23, 36, 0}));
    EditDepartmentRecord(draft)->Number = 3;
    ASSERT_TRUE(draft.ReadDepartments());
    EXPECT_EQ(draft.GetDepartmentRecord().Name, QStringLiteral("ΤΜΗΜΑ-3"));
    EXPECT_EQ(draft.GetDepartmentRecord().VatIndex, 3);
}

} // namespace
