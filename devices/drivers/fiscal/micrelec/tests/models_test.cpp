/*
 * Checks the register drivers against a scripted device: which text commands they send, how they
 * read the answers and which failures they report. A test sets up device.Answers, device.AnswerOf,
 * device.Script or the status bytes, opens a driver with open or use, calls it and compares
 * device.Commands with the exact strings expected. A Script entry decides the outcome of a coming
 * command, so it must be pushed before the call it is meant for. Commands are fields separated by
 * slashes, led by a letter, digit or sign. The model table and the wait window have tests of their
 * own.
 */
#include <testsupport/devices/possettings.h>

#include "MicrelecFixture.h"

#include "devices/drivers/fiscal/micrelec/MicrelecDisplays.h"
#include "devices/drivers/fiscal/micrelec/MicrelecModels.h"
#include "devices/drivers/fiscal/micrelec/MicrelecRegistration.h"
#include "devices/drivers/fiscal/micrelec/ProlineNova.h"
#include "devices/drivers/fiscal/micrelec/ZReportForm.h"

#include <core/appfolder.h>

#include <QLabel>

namespace {

using Action = TMicrelecDevice::Action;

// The table row is the reference here: the factory makes a driver for the row's code, and the
// driver must report the same class, mode, widths, counts and capabilities as the row.
TEST(MicrelecModels, OneTableMakesEveryModelWithItsData)
{
    const TScopedHook factoryHook{FiscalDriverFactory()};
    EXPECT_TRUE(RegisterMicrelecDrivers(FiscalDriverFactory()));
    // Adding or removing a model means changing this count as well.
    EXPECT_EQ(MicrelecModels().size(), 60u);
    for (const TMicrelecModel &model : MicrelecModels()) {
        SCOPED_TRACE(model.Code);
        EXPECT_EQ(FiscalDriverFactory().Availability(model.Code), TDriverAvailability::Available);
        EXPECT_EQ(FiscalDriverFactory().ClassName(model.Code), QString::fromLatin1(model.ClassName));
        const std::unique_ptr<T_PointOfSalesDM> driver = FiscalDriverFactory().Create(model.Code);
        // An assertion, because the lines below dereference the driver and a null one would end
        // the whole test program.
        ASSERT_NE(driver, nullptr);
        EXPECT_STREQ(driver->metaObject()->className(), model.ClassName);
        EXPECT_EQ(driver->Status().ModelName, QString::fromUtf8(model.ModelName));
        EXPECT_EQ(driver->Settings().Mode, model.Mode);
        EXPECT_EQ(driver->Status().ParamFormKind, 3);
        EXPECT_EQ(driver->Status().PrintWidth, model.PrintWidth);
        EXPECT_EQ(driver->Status().DepartmentCount, model.DepartmentCount);
        EXPECT_EQ(driver->Status().PaymentKindCount, model.PaymentKindCount);
        EXPECT_EQ(driver->Status().PaymentNameCount, model.PaymentNameCount);
        EXPECT_EQ(driver->Status().Capabilities, model.Capabilities);
        // The size is asserted before positions 1 and 12 are read, as at() on a shorter array
        // would abort.
        ASSERT_EQ(driver->Status().DefaultParams.size(), 16);
        EXPECT_EQ(quint8(driver->Status().DefaultParams.at(1)), model.BaudIndex);
        // Byte 12 works in reverse: it is zero exactly when the model has StatusFirst set.
        EXPECT_EQ(driver->Status().DefaultParams.at(12) == 0, model.StatusFirst);
    }
    // A code without a row gives a null pointer, so a caller has to check the result before using
    // it.
    EXPECT_EQ(FindMicrelecModel(100), nullptr);
    // A few rows against what the station set-up shows.
    EXPECT_STREQ(FindMicrelecModel(28)->ModelName, "PROLINE 10 On-Line");
    EXPECT_EQ(FindMicrelecModel(131)->BaudIndex, 10); // 115200 like its parent
    EXPECT_EQ(FindMicrelecModel(41)->PaymentCodeStyle, 1);
    EXPECT_EQ(FindMicrelecModel(157)->BaudIndex, 6);
    EXPECT_TRUE(FindMicrelecModel(139)->StatusFirst);
}

// The mode command goes out twice before anything else, and a refused one makes the start fail.
TEST_F(MicrelecTest, ModeCommandFirstAtStart)
{
    // The clock answer is day, month, year, then hours, minutes, seconds: this one is 1 January
    // 2024, 12:00:00.
    device.Answers[QStringLiteral("t/")] = QStringLiteral("010124/120000/");
    TDM60CRDM &dm60 = open<TDM60CRDM>();
    ASSERT_TRUE(dm60.StartDevice());
    EXPECT_EQ(device.Commands.mid(0, 2), QStringList({QStringLiteral("n/2/"), QStringLiteral("n/2/")}));

    // Status 25 is waiting for the next command, which is the mode command of the second start. It
    // is still the last command afterwards, so the start went no further.
    device.Script.push_back({Action::Status, 25});
    EXPECT_FALSE(dm60.StartDevice());
    EXPECT_EQ(device.Commands.last(), QStringLiteral("n/2/"));
    // The error text ends with the code in decimal, padded to three places, and in hex: 25 is 19H.
    EXPECT_EQ(dm60.Status().LastError.Text, QStringLiteral("Cannot execute with online active [ 25 19H]"));
}

TEST_F(MicrelecTest, ProlineCosmosFiscalStartsWithBothModes)
{
    open<TProlineCosmosFDM>();
    ASSERT_TRUE(driver->StartDevice());
    EXPECT_EQ(device.Commands.mid(0, 3),
              QStringList({QStringLiteral("n/1/"), QStringLiteral("n/2/"), QStringLiteral("n/1/")}));
    // The cast reaches PollStatusFirst, which the base class pointer doesn't offer. The flag must
    // be off once the start is done.
    EXPECT_EQ(static_cast<TMicrelecDM &>(*driver).PollStatusFirst, 0);
}

TEST_F(MicrelecTest, KosmolineStartSendsNothing)
{
    TKosmoLineDM &d = open<TKosmoLineDM>();
    EXPECT_TRUE(d.StartDevice());
    // Gives bytes still on their way through the pseudo terminal time to arrive; without the wait
    // the empty check could pass too early.
    QTest::qWait(10);
    EXPECT_TRUE(device.Pty.Received().isEmpty());
    ASSERT_TRUE(d.PrintZReport());
    EXPECT_EQ(device.Commands, QStringList({QStringLiteral("x/7///"), QStringLiteral("x/10///"), QStringLiteral("?/")}));
}

TEST_F(MicrelecTest, Proline10TakesNoOpenReceiptAsNoError)
{
    TProline10DM &d = open<TProline10DM>();
    // Status 108 counts as success for this model and leaves no error behind, while 44 further
    // down is a real failure.
    device.Script.push_back({Action::Status, 108});
    EXPECT_TRUE(d.PosWrite(QStringLiteral("+/")));
    EXPECT_EQ(d.Status().LastError.Failed, 0);
    EXPECT_TRUE(d.Status().LastError.Text.isEmpty());
    device.Script.push_back({Action::Status, 44});
    EXPECT_FALSE(d.PosWrite(QStringLiteral("+/")));
    EXPECT_EQ(d.Status().LastError.Text, QStringLiteral("Ανοικτό κάλυμα εκτυπωτή [ 44 2CH]"));

    // The answer holds the name, a second field and eight more. Writing the name back must return
    // "a" to "h" unchanged, or renaming would wipe the other settings of that payment.
    device.Answers[QStringLiteral("y/3/")] = QStringLiteral("VISA/1/a/b/c/d/e/f/g/h/");
    TPosPayment payment{3, QStringLiteral("old")};
    ASSERT_TRUE(d.GetPaymentName(payment));
    EXPECT_EQ(payment.Description, QStringLiteral("VISA"));
    ASSERT_TRUE(d.PutPaymentName(TPosPayment{3, QStringLiteral("MASTERCARD")}));
    // The new name is cut to eight characters, MASTERCARD to MASTERCA, and the "1" that followed
    // the name in the answer is not sent back.
    EXPECT_EQ(device.Commands.last(), QStringLiteral("Y/3/MASTERCA/a/b/c/d/e/f/g/h/"));
}

TEST_F(MicrelecTest, TecFiscalSendsItsTextsInCapitalsWithAccents)
{
    TTECST52FiscalDM &d = open<TTECST52FiscalDM>();
    // The VAT code of a line picks its rate from this list, counted from zero: code "2" gives 23,
    // which is what the sale command carries.
    d.SetVatRates({0, 13, 23});
    TFiscCmdRec line;
    line.Description = QStringLiteral("γάλα/φρέσκο");
    line.Quantity = 1;
    line.Price = 1.1;
    line.Department = 2;
    line.VatCode = QStringLiteral("2");
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Sale, line));
    // The slash in the description becomes a dash, since a slash would start a new field and shift
    // all that follow. Capitals keep their accents here, unlike the coupon text of the Epson
    // further down.
    EXPECT_EQ(device.Commands.last(), QStringLiteral("3/S/ΓΆΛΑ-ΦΡΈΣΚΟ//1/1.1/2/23/"));
    d.SetClerkNumber(4);
    ASSERT_TRUE(d.PrintXReport());
    ASSERT_TRUE(d.PrintClerkReport(9));
    // The clerk report goes out with the clerk number set before, 4, and not with the argument 9.
    // Skipping one entry leaves out the sale; the rest is compared whole, which also shows that no
    // status query follows the clerk report.
    EXPECT_EQ(device.Commands.mid(1),
              QStringList({QStringLiteral("x/1/4/"), QStringLiteral("?/"), QStringLiteral("x/6/4/")}));
}

// Three models share these numbered reports: 99 becomes "8/2/0/", 3 becomes "x/3/0/0/" and 6
// becomes "x/6/1/10/". The clerk report uses the same "x/6/" command with its number in both
// places.
TEST_F(MicrelecTest, NumberedReportsOfToshibaDelmacAndEpson220)
{
    for (const qint32 code : {136, 141, 140}) {
        SCOPED_TRACE(code);
        use(FindMicrelecModel(code)->Make());
        // Commands grows through the whole test, so the count taken here separates this model's
        // commands from those before it.
        const qsizetype before = device.Commands.size();
        ASSERT_TRUE(driver->PrintXReportNo(99));
        ASSERT_TRUE(driver->PrintXReportNo(3));
        ASSERT_TRUE(driver->PrintXReportNo(6));
        ASSERT_TRUE(driver->PrintClerkReport(5));
        EXPECT_EQ(commandsSince(before),
                  QStringList({QStringLiteral("8/2/0/"), QStringLiteral("?/"), QStringLiteral("x/3/0/0/"),
                               QStringLiteral("?/"), QStringLiteral("x/6/1/10/"), QStringLiteral("?/"),
                               QStringLiteral("x/6/5/5/"), QStringLiteral("?/")}));
        // The old driver goes before the next one is made, so two drivers never share the device.
        driver.reset();
    }
}

// Payment kinds are translated into the codes of the register. For 136, kind 2 with default names
// becomes 25 and kind 30 falls back to 1 with the cash name; for 141, kind 3 becomes 4 and kind 22
// becomes 20.
TEST_F(MicrelecTest, PaymentCodesOfToshibaAndDelmac)
{
    struct Case
    {
        qint32 code;
        qint32 kind;
        bool defaults;
        const char16_t *command;
    };
    const Case cases[] = {
        {136, 2, true, u"5/25/1//1.00//"},       {136, 3, false, u"5/3/1//1.00/ΚΑΡΤΑ/"},
        {136, 30, false, u"5/1/1//1.00/ΜΕΤΡΗΤΑ/"}, {141, 3, true, u"5/4/1//1.00//"},
        {141, 6, true, u"5/5/1//1.00//"},         {141, 22, false, u"5/20/1//1.00//"},
    };
    // Keeps the receipt open, so the payment is not taken as the one that closed it.
    device.Status3 = 0x04;
    for (const Case &c : cases) {
        use(FindMicrelecModel(c.code)->Make());
        const qsizetype before = device.Commands.size();
        EXPECT_TRUE(driver->Payment(QString(), c.kind, 0, {}, {}, c.defaults, 1));
        // value(0) gives an empty string when nothing was sent, so the comparison fails cleanly
        // where at(0) would abort.
        EXPECT_EQ(commandsSince(before).value(0), QString::fromUtf16(c.command));
        driver.reset();
    }
}

// Pins the exact commands of the X and Z reports. The endings differ on purpose: 32 and 139 send
// no closing slash, while 140 does. After "x/7" model 139 adds "x/2", and 44 also asks the status
// twice and ends with "x/10/".
TEST_F(MicrelecTest, ReportCommandsOfTheModels)
{
    struct Case
    {
        qint32 code;
        QStringList x;
        QStringList z;
    };
    const QString status = QStringLiteral("?/");
    const Case cases[] = {
        {123, {QStringLiteral("x/1/1/1/"), status}, {QStringLiteral("x/7/1/1/"), status}},
        {28, {QStringLiteral("x/1/1/1/"), status}, {QStringLiteral("x/7/1/1/"), status}},
        {32, {QStringLiteral("x/1/0/0"), status}, {QStringLiteral("x/7/0/0"), status}},
        {139, {QStringLiteral("x/1/0/0"), status}, {QStringLiteral("x/7/0/0"), QStringLiteral("x/2/0/0"), status}},
        {140, {QStringLiteral("x/1/0/0/"), status}, {QStringLiteral("x/7/0/0/"), status}},
        {44, {QStringLiteral("x/1/"), status},
         {QStringLiteral("x/7/"), QStringLiteral("x/2/"), status, status, QStringLiteral("x/10/")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        QByteArray settings = MicrelecSettings();
        use(FindMicrelecModel(c.code)->Make(), settings);
        // Switched off so that the lists below hold just the report's own commands, whatever the
        // model's row says.
        static_cast<TMicrelecDM &>(*driver).PollStatusFirst = 0;
        qsizetype before = device.Commands.size();
        ASSERT_TRUE(driver->PrintXReport());
        EXPECT_EQ(commandsSince(before), c.x);
        before = device.Commands.size();
        ASSERT_TRUE(driver->PrintZReport());
        EXPECT_EQ(commandsSince(before), c.z);
        driver.reset();
    }
}

// The coupon is printed once, then again for every yes. One yes is queued, so there are two
// printouts and two questions, the second of which ends the loop.
TEST_F(MicrelecTest, EpsonCouponIsPrintedAgainForEveryYes)
{
    TEpsonFiscal950DM &d = open<TEpsonFiscal950DM>();
    answers = {int(mrYes)};
    ASSERT_TRUE(d.PrintCouponText(QStringLiteral("Κουπόνι έκπτωσης\r\n10%/ΑΓΟΡΑ")));
    // Both lines are filled to 80 characters: the first has 40 blanks and then the text padded to
    // 40, the second has its text pushed to the right edge. The text is put in capitals without
    // accents, its slash becomes a dash, and "m/" ends the printout.
    const QStringList once = {QStringLiteral("7/2/1/") + QString(40, u' ')
                                  + QStringLiteral("ΚΟΥΠΟΝΙ ΕΚΠΤΩΣΗΣ").leftJustified(40) + u'/',
                              QStringLiteral("7/2/1/") + QStringLiteral("10%-ΑΓΟΡΑ").rightJustified(80) + u'/',
                              QStringLiteral("m/")};
    EXPECT_EQ(device.Commands, once + once);
    ASSERT_EQ(answers.Asked.size(), 2);
    EXPECT_EQ(answers.Asked.at(0).text, QStringLiteral("Επανεκτύπωση κουπονιού"));
}

// Opening a receipt for an invoice sends nothing until PrintMode is 1; then the customer's details
// are printed as text lines.
TEST_F(MicrelecTest, EpsonInvoiceNoteIsPrintedAsText)
{
    TEpsonFiscal950DM &d = open<TEpsonFiscal950DM>();
    EXPECT_TRUE(d.OpenReceipt(QStringLiteral("123456789"), QStringLiteral("ΠΕΛΑΤΗΣ Α"), {}));
    EXPECT_TRUE(device.Commands.isEmpty());
    EditSettings(d)->PrintMode = 1;
    // The note prints this planted time, so the expected line doesn't depend on the real clock.
    Planted(d, &TPosDriverFields::DeviceDateTime) = QDateTime(QDate(2024, 3, 1), QTime(9, 5));
    // The last field, 000123, reappears at the end of the date line of the note.
    device.Answers[QStringLiteral("s/")] = QStringLiteral("1/2/3/4/5/6/7/8/9/3/000123/");
    ASSERT_TRUE(d.OpenReceipt(QStringLiteral("123456789"), QStringLiteral("ΠΕΛΑΤΗΣ Α"), {}));
    const QStringList sent = device.Commands;
    // The size must hold before the at() calls below, which would abort on a shorter list.
    ASSERT_EQ(sent.size(), 8);
    EXPECT_EQ(sent.at(0).trimmed(), QStringLiteral("7/1/1/ΓΙΑ ΤΙΜΟΛΟΓΙΟ                           /").trimmed());
    EXPECT_EQ(sent.at(3), QStringLiteral("s/"));
    // Just the beginnings are compared, which leaves the padding at the end of the lines out of
    // the test.
    EXPECT_TRUE(sent.at(4).startsWith(QStringLiteral("7/1/1/01-03-2024 09:05   - ΤΑΜΕΙΟ  3   000123")));
    EXPECT_TRUE(sent.at(5).startsWith(QStringLiteral("7/1/1/A.Φ.M. : 123456789")));
    EXPECT_TRUE(sent.at(6).startsWith(QStringLiteral("7/1/1/ΠΕΛΑΤΗΣ: ΠΕΛΑΤΗΣ Α")));
    EXPECT_EQ(sent.at(7), QStringLiteral("w/2/1/"));
}

TEST_F(MicrelecTest, RegisterDisplaysWriteThroughTheDriver)
{
    TTECST52OnlineDM &tec = open<TTECST52OnlineDM>();
    // The cast gives null if the driver made another kind of display, which the next line catches.
    auto *display = dynamic_cast<TTECST52DisplayDM *>(tec.GetDisplay(0));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->Width, 16);
    EXPECT_EQ(display->Driver, &tec);
    EXPECT_TRUE(display->SelfScrolling);

    ASSERT_TRUE(display->ShowLine(1, QStringLiteral("ΓΙΑΟΥΡΤΙ ΣΤΡΑΓΓΙΣΤΟ 1KG"), 0));
    const QString cut = QStringLiteral("ΓΙΑΟΥΡΤΙ ΣΤΡΑΓΓΙΣΤΟ 1KG").left(16);
    // The text of 23 characters is cut to the display's 16, then four blanks fill the field of the
    // command up to 20. The display itself keeps the 16 characters without the blanks.
    EXPECT_EQ(device.Commands.last(), QStringLiteral("7/0/1/") + cut + QStringLiteral("    /"));
    EXPECT_EQ(display->LineText(1), cut);
    // A kind above 0 keeps to the display's own line.
    const qsizetype before = device.Commands.size();
    ASSERT_TRUE(display->ShowLine(2, QStringLiteral("1,20"), 1));
    // While a command runs nothing is sent and the write succeeds.
    tec.CommandInProgress = 1;
    EXPECT_TRUE(display->ShowLine(2, QStringLiteral("2,40"), 0));
    tec.CommandInProgress = 0;
    // Time for stray bytes to arrive, so that the unchanged count means something for both writes
    // above.
    QTest::qWait(10);
    EXPECT_EQ(device.Commands.size(), before);

    // The idle message scrolls on the register: one "o/" command.
    display->SetIdleMessage(QStringLiteral("ΚΑΛΩΣ ΗΡΘΑΤΕ"));
    display->SetDisplayState(7);
    // Fifteen characters cover "o/", the twelve of the message and the closing slash; what follows
    // is left open.
    EXPECT_EQ(device.Commands.last().left(15), QStringLiteral("o/ΚΑΛΩΣ ΗΡΘΑΤΕ/"));
    // The register does the scrolling, so a running timer here would send the message again and
    // again.
    EXPECT_FALSE(display->ScrollTimer.isActive());
}

TEST_F(MicrelecTest, EpsonModelsOwnATwentyCharacterDisplay)
{
    TEpsonFiscal210DM &epson = open<TEpsonFiscal210DM>();
    EXPECT_EQ(epson.Settings().Mode, 2);
    auto *display = dynamic_cast<TEpson950DisplayDM *>(epson.GetDisplay(0));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->Width, 20);
    ASSERT_TRUE(epson.ShowOnCustomerDisplays(QStringLiteral("ΣΥΝΟΛΟ"), QStringLiteral("12,40"), 0));
    // The two lines may have other commands around them, so the test looks for them anywhere in
    // the list. Each text is padded to the full 20 characters, which overwrites what the line
    // showed before.
    EXPECT_TRUE(device.Commands.contains(QStringLiteral("7/0/1/") + QStringLiteral("ΣΥΝΟΛΟ").leftJustified(20) + u'/'));
    EXPECT_TRUE(device.Commands.contains(QStringLiteral("7/0/2/") + QStringLiteral("12,40").leftJustified(20) + u'/'));
}

// A clock answer that can't be read is asked for again, up to eight times, before the read fails.
TEST_F(MicrelecTest, MercatoStartsWithoutAModeAndReadsItsClockUpToEightTimes)
{
    device.Answers[QStringLiteral("a/")] = QStringLiteral("1/x/ABC/MERCATO/3.1/");
    int clockReads = 0;
    // This function answers in place of the table, so it has to look up the other commands there
    // itself.
    device.AnswerOf = [&](const QString &command) {
        if (command == u"t/")
            return ++clockReads < 3 ? QStringLiteral("xx/yy/") : QStringLiteral("150324/083000/");
        return device.Answers.value(command);
    };
    TMercatoIIDM &d = open<TMercatoIIDM>();
    ASSERT_TRUE(d.StartDevice());
    EXPECT_EQ(device.Commands, QStringList({QStringLiteral("a/"), QStringLiteral("a/")}));
    // The fourth and fifth fields of the answer, joined by a slash.
    EXPECT_EQ(d.Status().FirmwareVersion, QStringLiteral("MERCATO/3.1"));
    ASSERT_TRUE(d.ReadDateTime());
    EXPECT_EQ(clockReads, 3);
    EXPECT_EQ(d.GetDeviceDateTime(), QDateTime(QDate(2024, 3, 15), QTime(8, 30)));

    // Starting at -100 keeps the counter below 3 for all attempts, so each answer is unreadable.
    // Eight attempts then leave it at -92.
    clockReads = -100;
    EXPECT_FALSE(d.ReadDateTime());
    EXPECT_EQ(clockReads, -92);
}

// A line of 45 characters shows where each model cuts. Models 141 and 150 cut comments at 31,
// while 139 and 132 send all 45.
TEST_F(MicrelecTest, CommentAndFooterWidthsOfTheModels)
{
    const QString longLine = QString(45, u'Χ');
    struct Case
    {
        qint32 code;
        int commentWidth;
        int footerWidth;
    };
    // The footer lines are first fitted to the print width.
    const Case cases[] = {{141, 31, 32}, {150, 31, 32}, {139, 45, 32}, {132, 45, 40}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        use(FindMicrelecModel(c.code)->Make());
        static_cast<TMicrelecDM &>(*driver).PollStatusFirst = 0;
        Planted(*driver, &TPosDriverFields::CommentLines).SetText(longLine);
        driver->SetFooterLines(longLine);
        ASSERT_TRUE(driver->SendCommentLines());
        EXPECT_EQ(device.Commands.last(), QStringLiteral("j/") + longLine.left(c.commentWidth) + QStringLiteral("///"));
        ASSERT_TRUE(driver->ProgramFooterLines());
        const QString footer = device.Commands.last();
        // Section 2 is the third field of the command, which holds the text of the first footer
        // line.
        EXPECT_EQ(footer.section(u'/', 2, 2).size(), c.footerWidth);
        driver.reset();
    }
}

// The Nova line.

TEST_F(MicrelecTest, NovaJournalTransferIsNoErrorDuringTheZReportOnly)
{
    TProlineNovaFiscalDM &d = open<TProlineNovaFiscalDM>();
    device.Script.push_back({Action::Status, 79});
    ASSERT_TRUE(d.PrintZReport());
    EXPECT_EQ(device.Commands, QStringList({QStringLiteral("x/7/"), QStringLiteral("x/2/"), QStringLiteral("?/"),
                                            QStringLiteral("?/"), QStringLiteral("x/10/")}));
    // The flag has to be back at 0, or later commands would be judged as if the report were still
    // running.
    EXPECT_EQ(d.ZReportRunning, 0);

    device.Script.push_back({Action::Status, 79});
    EXPECT_FALSE(d.OpenDrawer());
    EXPECT_EQ(device.Commands.last(), QStringLiteral("q/1/"));
    EXPECT_EQ(d.Status().LastError.Code, 79);
    EXPECT_EQ(d.Status().LastError.Text, QStringLiteral("EJ Transfer [ 79 4FH]"));

    // A code without a text of its own still fails: the message is then just a blank and the code
    // in brackets.
    device.Script.push_back({Action::Status, 59});
    EXPECT_FALSE(d.OpenDrawer());
    EXPECT_EQ(d.Status().LastError.Failed, 1);
    EXPECT_EQ(d.Status().LastError.Text, QStringLiteral(" [ 59 3BH]"));

    device.Script.push_back({Action::Status, 7});
    EXPECT_FALSE(d.OpenDrawer());
    EXPECT_EQ(d.Status().LastError.Text, QStringLiteral("The PLU code doesn’t exist [  7 07H]"));

    // A failed Z still asks the status and ends the journal export.
    const qsizetype before = device.Commands.size();
    // Refuses "x/7/" itself, so "x/2/" is left out while the closing commands still go.
    device.Script.push_back({Action::Status, 16});
    EXPECT_FALSE(d.PrintZReport());
    EXPECT_EQ(commandsSince(before), QStringList({QStringLiteral("x/7/"), QStringLiteral("?/"), QStringLiteral("x/10/")}));
}

TEST_F(MicrelecTest, NovaFiscalCommands)
{
    TProlineNovaFiscalDM &d = open<TProlineNovaFiscalDM>();
    d.SetFooterLines(QStringLiteral("Α\r\nΒ"));
    Planted(d, &TPosDriverFields::CommentLines).SetText(QStringLiteral("ΣΧΟΛΙΟ ΠΟΥ ΞΕΠΕΡΝΑ ΤΟΥΣ ΤΡΙΑΝΤΑ ΔΥΟ ΧΑΡΑΚΤΗΡΕΣ\r\nΔΕΥΤΕΡΟ"));
    TFiscCmdRec coupon;
    coupon.Description = QStringLiteral("ΚΟΥΠΟΝΙ ΠΡΟΣΦΟΡΑΣ ΕΒΔΟΜΑΔΑΣ");
    // The coupon's value is negative, but the command carries the amount without the sign: "4/2/".
    coupon.Value = -2;
    struct Case
    {
        // The calls are stored and run later, so the command count can be taken just before each
        // of them.
        std::function<bool()> run;
        QString command;
    };
    const Case cases[] = {
        {[&] { return d.PrintClerkReport(3); }, QStringLiteral("x/6/3/3///")},
        {[&] { return d.SendLine(FiscalLineKind::Coupon, coupon); },
         QStringLiteral("4/2/") + coupon.Description.left(15) + QStringLiteral("/ΚΟΥΠΟΝΙ/0/0/1/")},
        {[&] { return d.CheckEftTerminal(); }, QStringLiteral("\\/13/1/////////////////")},
        {[&] { return d.RegisterCollection(QStringLiteral("ΤΔΑ/000123"), QStringLiteral("Π-ΤΔΑ/000123"), 50); },
         QStringLiteral("6/0/1/ΤΔΑ-000123/")},
        {[&] { return d.CloseCollection(); }, QStringLiteral("O/1/")},
        {[&] { return d.SendCommentLines(); },
         QStringLiteral("j/") + d.GetCommentLines().Strings(0).left(32) + QStringLiteral("/ΔΕΥΤΕΡΟ/////0/")},
        {[&] { return d.PrintXReport(); }, QStringLiteral("x/1/////")},
    };
    for (const Case &c : cases) {
        const qsizetype before = device.Commands.size();
        EXPECT_TRUE(c.run());
        EXPECT_EQ(commandsSince(before).value(0), c.command);
    }
    ASSERT_TRUE(d.ProgramFooterLines());
    EXPECT_TRUE(device.Commands.last().endsWith(QStringLiteral("////////")));
    // One slash follows the command's letter, and each of six footer lines takes two more: two
    // lines with text and four empty ones, 1 + 4 + 8 = 13.
    EXPECT_EQ(device.Commands.last().count(u'/'), 1 + 2 * 2 + 4 * 2);
    const qsizetype before = device.Commands.size();
    // This driver reports success without sending the name, unlike the Norma, which has a command
    // for it.
    EXPECT_TRUE(d.SendClerkName(QStringLiteral("ΜΑΡΙΑ")));
    EXPECT_EQ(device.Commands.size(), before);
}

TEST_F(MicrelecTest, NovaCardPaymentWaitsLongForTheDevicesTerminal)
{
    TProlineNovaFiscalDM &d = open<TProlineNovaFiscalDM>();
    device.Status3 = 0x04;
    quint8 longWaitSeen = 0;
    // Runs while the device is answering, the one moment at which the raised wait flag can be
    // seen; the call lowers it again before it returns. Later commands overwrite the value, so the
    // last one answered counts.
    device.AnswerOf = [&](const QString &) {
        longWaitSeen = d.LongAnswerWait;
        return QString();
    };
    ASSERT_TRUE(d.AddPayment(QString(), 2, 1, {}, {}, true, 10));
    EXPECT_EQ(device.Commands.value(0), QStringLiteral("5/2/10//1.00///1/"));
    EXPECT_EQ(longWaitSeen, 1);
    EXPECT_EQ(d.LongAnswerWait, 0);

    // Without a terminal the kind goes unchanged and the name stays.
    ASSERT_TRUE(d.Payment(QStringLiteral("ΚΟΥΠΟΝΙ"), 7, 0, QStringLiteral("A"), {}, false, 3));
    // The text "A" is sent with a blank in front of it.
    EXPECT_EQ(device.Commands.last(), QStringLiteral("5/7/3/ A/1.00/ΚΟΥΠΟΝΙ/"));
}

// Paper can run out after the register has closed the receipt. The payment is then done and must
// return true, or the cashier would be led to take it twice. The error code 251 stays recorded all
// the same.
TEST_F(MicrelecTest, NovaPaymentThatRanOutOfPaperAfterClosingIsDone)
{
    TProlineNovaFiscalDM &d = open<TProlineNovaFiscalDM>();
    device.Status2 = 0x04; // paper end, receipt closed
    EXPECT_TRUE(d.Payment(QString(), 1, 0, {}, {}, false, 5));
    EXPECT_EQ(d.Status().LastError.Code, 251);
    device.Status3 = 0x04; // still open: the failure stands
    EXPECT_FALSE(d.Payment(QString(), 1, 0, {}, {}, false, 5));
}

// The Nova trims blanks from the answers before using them, while the Mirka takes the payment name
// as it comes.
TEST_F(MicrelecTest, NovaStartsAndReadsItsVersion)
{
    device.Answers[QStringLiteral("a/")] = QStringLiteral("123/x/ABC/ NOVA /  2.05 /");
    device.Answers[QStringLiteral("y/2/")] = QStringLiteral(" ΚΑΡΤΑ ΠΙΣΤΩΤΙΚΗ ΜΕΓΑΛΗ /");
    TProlineNovaFiscalDM &d = open<TProlineNovaFiscalDM>();
    ASSERT_TRUE(d.StartDevice());
    EXPECT_EQ(device.Commands.mid(0, 3),
              QStringList({QStringLiteral("n/0/"), QStringLiteral("a/"), QStringLiteral("a/")}));
    EXPECT_EQ(d.Status().FirmwareVersion, QStringLiteral("NOVA/2.05"));
    // The record's number chooses which payment is read, here "y/2/".
    EditPaymentRecord(d)->Number = 2;
    ASSERT_TRUE(d.ReadPaymentNames());
    // Trimmed first and then cut to 19 characters. The Mirka below cuts to the same 19 but keeps
    // the leading blank, and so loses one letter more.
    EXPECT_EQ(d.GetPaymentRecord().Name, QStringLiteral("ΚΑΡΤΑ ΠΙΣΤΩΤΙΚΗ ΜΕΓ"));

    // Another driver takes over here, so the rest goes through driver and no longer through d.
    use(std::make_unique<TICSMirkaDM>());
    EditPaymentRecord(*driver)->Number = 2;
    const qsizetype before = device.Commands.size();
    ASSERT_TRUE(driver->StartDevice());
    EXPECT_EQ(commandsSince(before).value(0), QStringLiteral("n/1/"));
    ASSERT_TRUE(driver->ReadPaymentNames());
    EXPECT_EQ(driver->GetPaymentRecord().Name, QStringLiteral(" ΚΑΡΤΑ ΠΙΣΤΩΤΙΚΗ ΜΕ"));
    EXPECT_EQ(static_cast<TMicrelecDM &>(*driver).PaymentCodeStyle, 1);
}

TEST(TZReportForm, WaitFormAsDrawn)
{
    QWidget main;
    main.resize(800, 600);
    main.show();
    TZReportForm form(&main);
    // The window must be shown before visibility is tested: children of a hidden window all report
    // as not visible.
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Έκδοση Δελτίου Ζ"));
    EXPECT_EQ(form.size(), QSize(272, 83));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // Without a close button the user can't dismiss the window with the mouse while the report
    // runs.
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Παρακαλώ περιμένετε"));
    EXPECT_EQ(form.Panel1->geometry(), QRect(0, 0, 272, 64));
    EXPECT_FALSE(form.Panel2->isVisible());
    // A label narrower than its size hint would cut off its text.
    EXPECT_GE(form.Label1->width(), form.Label1->sizeHint().width());
    // The picture is for looking at by eye; no check depends on it.
    form.grab().save(ProgramFolder() + QStringLiteral("/zreportform.png"));

    // A file transfer names its file in the bottom panel.
    form.Label2->setText(QStringLiteral("EJ20240314_0007.TXT"));
    form.Panel2->show();
    EXPECT_TRUE(form.Label2->isVisible());
    EXPECT_GE(form.Label2->width(), form.Label2->sizeHint().width());
    EXPECT_GE(form.Label2->height(), form.Label2->fontMetrics().height());
    form.grab().save(ProgramFolder() + QStringLiteral("/zreportform-file.png"));
}

} // namespace
