/*
 * Runs the Epson fiscal driver against a simulated printer and compares the exact command bytes,
 * the status values and the results. A test prepares the device through Answers (a reply body per
 * command code), Journal or SignatureLines, and through Script, whose entries are used up one per
 * received command before ordinary answers resume. It then calls driver methods and reads
 * device.Commands and epson().Status(). Device and driver keep their state through a test, so
 * tests with several phases clear the command list in between.
 */
#include "SerialFixture.h"
#include <testsupport/devices/possettings.h>

#include "devices/drivers/fiscal/serial/EpsonFP81DM.h"
#include <testsupport/devices/epsondevice.h>

namespace {

using EpsonAction = TEpsonDevice::Action;

// Each test starts with an open driver whose journal events end in two lists: journal takes the
// single lines, stored the finished transfer. The restart flag and the Z number are folded into
// the recorded text, so comparing one string list covers them too.
class EpsonTest : public SerialDriverTest<TEpsonDevice>
{
protected:
    void SetUp() override
    {
        SerialDriverTest<TEpsonDevice>::SetUp();
        // Must come before the hooks: epson() dereferences driver and casts it to this type
        // without a check.
        open(std::make_unique<TEpsonFiscalFP81FDM>());
        EditEvents(epson())->OnEJournalLine = [this](const QString &line, const QString &fileName) {
            // The restart flag is read at the moment of the call, so the '*' shows which line the
            // driver marked as the start of a transfer.
            journal << (epson().Status().EJournalRestart != 0 ? u'*' + line : line);
            EXPECT_TRUE(fileName.isEmpty());
            // Setting lineAnswer to false plays a holder that cannot take the line.
            return lineAnswer;
        };
        EditEvents(epson())->OnEJournalStore = [this](const QString &text, qint32 zNumber, const QString &, qint32, qint32) {
            stored << text + u'/' + QString::number(zNumber);
            return true;
        };
    }
    TEpsonFiscalFP81FDM &epson() { return static_cast<TEpsonFiscalFP81FDM &>(*driver); }
    // The command codes received, the operator after each code.
    QList<QByteArray> codes() const
    {
        // A sale "1080" by operator "01" gives "108001". Commands sent without an operator, such
        // as "4201", are shorter than six characters and come back whole.
        QList<QByteArray> result;
        for (const QByteArray &command : device.Commands)
            result << command.left(6);
        return result;
    }
    // A journal answer: its date, Z number and 40 characters of text.
    static QByteArray journalRecord(const QByteArray &date, const QByteArray &z, const QString &text)
    {
        // The date fills positions 10 to 15, the Z number 16 to 19, and the text starts at 27. The
        // text is filled to 40 characters, so the line the driver hands over equals padded() of
        // the same text.
        return TEpsonDevice::Body("3105",
                                  {{10, date}, {16, z}, {27, ConvertCodePage(text, CodePageDosGreek).leftJustified(40, ' ')}});
    }
    static QString padded(const char *text) { return QString::fromUtf8(text).leftJustified(40, u' '); }

    QStringList journal;
    QStringList stored;
    bool lineAnswer = true;
};

TEST(EpsonFrames, WorkedFramesAndErrorTexts)
{
    // The two digits before the closing 03 are the sum of the characters after the 02, modulo 100.
    // For "00E4201" that is 48+48+69+52+50+48+49 = 364, so "64"; for "07E105001" it is 467, so
    // "67".
    EXPECT_EQ(TEpsonFiscalFP81FDM::Frame("4201", 0), QByteArray::fromHex("0230304534323031363403"));
    EXPECT_EQ(TEpsonFiscalFP81FDM::Frame("105001", 7), QByteArray::fromHex("02303745313035303031363703"));
    // The bracket holds the code in hexadecimal with at least two digits: 34 gives 22, 1007 gives
    // 3EF. Code 9 has an entry with an empty text, which differs from a code without an entry such
    // as 36.
    const std::pair<int, const char *> texts[] = {
        {34, "Η μεταφορά του ηλεκτρονικού ημερολογίου είναι υποχρεωτική [22]"},
        {1, "Τέλος χαρτιού [01]"},
        {9, " [09]"},
        {36, "Άγνωστο Σφάλμα [24]"},
        {98, "Άγνωστο Σφάλμα [62]"},
        {1007, "Άγνωστο Σφάλμα [3EF]"},
    };
    for (const auto &[code, text] : texts)
        EXPECT_EQ(TEpsonFiscalFP81FDM::ErrorTextOf(code), QString::fromUtf8(text)) << code;
}

TEST_F(EpsonTest, ClerkSelectsTheOperatorOfTheCommands)
{
    // Clerks that match no operator, whether too high, zero or negative, fall back to "01". Valid
    // ones are filled to two digits.
    const std::pair<int, const char *> cases[] = {{15, "01"}, {0, "01"}, {5, "05"}, {12, "12"}, {-3, "01"}};
    for (const auto &[clerk, code] : cases) {
        ASSERT_TRUE(epson().SetClerk(clerk));
        EXPECT_EQ(epson().OperatorCode, QByteArray(code)) << clerk;
    }
    epson().SetClerk(7);
    ASSERT_TRUE(epson().OpenDrawer());
    EXPECT_EQ(device.Commands, QList<QByteArray>{"105007"});
}

TEST_F(EpsonTest, SequenceGoesRoundAfter99)
{
    // The frame has two digits for the sequence number, so 99 is followed by 0.
    epson().FrameSequence = 98;
    ASSERT_TRUE(epson().OpenDrawer());
    ASSERT_TRUE(epson().OpenDrawer());
    ASSERT_TRUE(epson().OpenDrawer());
    EXPECT_EQ(device.Sequences, (QList<int>{98, 99, 0}));
}

TEST_F(EpsonTest, ReceiptLinesAndPaymentsInFixedFields)
{
    TFiscCmdRec milk;
    milk.Description = QStringLiteral("Γάλα MILK");
    milk.Quantity = 2;
    milk.Price = 1.5;
    // The value does not appear in the expected sale: only quantity and price are sent.
    milk.Value = 3;
    milk.Department = 1;
    TFiscCmdRec discount = milk;
    // A blank adjustment text counts as none, so the command carries the default word instead.
    discount.AdjustmentText = QStringLiteral("  ");
    discount.Value = 0.5;
    ASSERT_TRUE(epson().SendLine(FiscalLineKind::Sale, milk));
    ASSERT_TRUE(epson().SendLine(FiscalLineKind::Refund, milk));
    ASSERT_TRUE(epson().SendLine(FiscalLineKind::Discount, discount));
    // The sign is dropped: -1.25 is sent as "000000125".
    ASSERT_TRUE(epson().SubtotalDiscount(QStringLiteral("ΠΡΟΣΦΟΡΑ"), -1.25));
    ASSERT_TRUE(epson().Payment(QStringLiteral("ΚΑΡΤΑ"), 7, 0, {}, {}, true, 2.5));
    // The driver sends capitals without accents, so "Γάλα" arrives as "ΓΑΛΑ", filled to 32
    // characters.
    const QByteArray milkText = ConvertCodePage(QStringLiteral("ΓΑΛΑ MILK"), CodePageDosCapitals).leftJustified(32, ' ');
    const QByteArray pad32(32, ' ');
    // Quantities are thousandths in seven digits (2 gives "0002000") and amounts are hundredths in
    // nine (1.5 gives "000000150"). A wrong width would shift every field behind it.
    EXPECT_EQ(device.Commands,
              (QList<QByteArray>{
                  "108001" + milkText + "0002000" "000000150" "01" "1",
                  "108101" + milkText + "0002000" "000000150" "01" "1",
                  "108301" + ConvertCodePage(QStringLiteral("ΕΚΠΤΩΣΗ"), CodePageDosCapitals).leftJustified(32, ' ')
                      + "000000050" "0" "01" "1",
                  "108301" + ConvertCodePage(QStringLiteral("ΠΡΟΣΦΟΡΑ"), CodePageDosCapitals).leftJustified(32, ' ')
                      + "000000125" "1001",
                  "108401" + ConvertCodePage(QStringLiteral("ΚΑΡΤΑ"), CodePageDosCapitals).leftJustified(32, ' ')
                      + "000000250" "0" "00" "1",
              }));
}

TEST_F(EpsonTest, ARefusedSaleOpensTheReceiptButALostAnswerIsNotSentTwice)
{
    TFiscCmdRec line;
    line.Description = QStringLiteral("X");
    line.Quantity = 1;
    line.Price = 1;
    line.Department = 1;

    // Error 11 refuses the first sale; the driver then opens the receipt with "1085" and repeats
    // the sale, which the used-up script lets through.
    device.Script = {{EpsonAction::Error, 11}};
    EXPECT_TRUE(epson().SendLine(FiscalLineKind::Sale, line));
    EXPECT_EQ(codes(), (QList<QByteArray>{"108001", "108501", "108001"}));

    device.Commands.clear();
    // Three silent attempts use up the retries of one command. No "1085" may follow: without an
    // answer the driver cannot know whether the sale was booked, so it must not go through the
    // open-and-repeat path.
    device.Script = {{EpsonAction::Silent, 0}, {EpsonAction::Silent, 0}, {EpsonAction::Silent, 0}};
    EXPECT_FALSE(epson().SendLine(FiscalLineKind::Sale, line));
    EXPECT_EQ(codes(), QList<QByteArray>(3, "108001"));
    EXPECT_EQ(epson().Status().LastError.Code, 98);
    EXPECT_EQ(epson().Status().LastError.Text, QStringLiteral("Άγνωστο Σφάλμα [62]"));
    EXPECT_EQ(commEvents, QStringList(3, QStringLiteral("99 TimeOut")));

    // A receipt the printer reports open already (18) counts as opened.
    device.Script = {{EpsonAction::Error, 18}};
    EXPECT_TRUE(epson().OpenReceipt({}, {}, {}));
}

TEST_F(EpsonTest, AnAnswerWithAWrongCheckIsIgnoredAndTheCommandSentAgain)
{
    // The spoilt answer is dropped, the wait runs out once, and the second attempt gets a good
    // answer.
    device.Script = {{EpsonAction::Garble, 0}};
    EXPECT_TRUE(epson().OpenDrawer());
    EXPECT_EQ(device.Commands, QList<QByteArray>(2, "105001"));
    EXPECT_EQ(commEvents, QStringList{QStringLiteral("99 TimeOut")});
}

TEST_F(EpsonTest, ReadsTakeTheirPositions)
{
    // The digits are day, month, year, hour and minute: "1402261030" is 14 February 2026, 10:30.
    device.Answers["4201"] = TEpsonDevice::Body("4201", {{8, "1402261030"}});
    device.Answers["3217"] = TEpsonDevice::Body("3217", {{10, "123456"}, {16, ConvertCodePage(QStringLiteral("ΕΠΣΩ"), CodePageDosGreek)}});
    device.Answers["1079"] = TEpsonDevice::Body("1079", {{10, "02"}, {14, " 3.1"}, {33, "V0107"}});
    // The name has 20 characters and the driver keeps 19, so the last letter goes and the blank
    // before it stays.
    device.Answers["4202"] = TEpsonDevice::Body("4202", {{10, ConvertCodePage(QStringLiteral("ΓΑΛΑΚΤΟΚΟΜΙΚΑ ΕΙΔΗ Χ"), CodePageDosCapitals)}, {58, "03"}});
    device.Answers["4205"] = TEpsonDevice::Body("4205", {{10, "2400"}});
    device.Answers["1070"] = TEpsonDevice::Body("1070", {{10, "00420"}});
    ASSERT_TRUE(epson().ReadDateTime());
    EXPECT_EQ(epson().GetDeviceDateTime(), QDateTime(QDate(2026, 2, 14), QTime(10, 30)));
    ASSERT_TRUE(epson().ReadFiscalNumber());
    EXPECT_EQ(epson().Status().FiscalNumber, QStringLiteral("ΕΠΣΩ123456"));
    ASSERT_TRUE(epson().ReadFirmwareVersion());
    EXPECT_EQ(epson().Status().FirmwareVersion, QStringLiteral("FP90 V0107 3.1"));
    EditDepartmentRecord(epson())->Number = 3;
    ASSERT_TRUE(epson().ReadDepartments());
    EXPECT_EQ(epson().GetDepartmentRecord().Name, QStringLiteral("ΓΑΛΑΚΤΟΚΟΜΙΚΑ ΕΙΔΗ "));
    EXPECT_EQ(epson().GetDepartmentRecord().VatIndex, 3);
    TArrVatData rates;
    ASSERT_TRUE(epson().ReadVatRates(rates));
    // The four rates land at indexes 1 to 4, "2400" being 24 percent; indexes 0 and 5 stay zero.
    EXPECT_EQ(rates, (TArrVatData{0, 24, 24, 24, 24, 0}));
    ASSERT_TRUE(epson().ReadReceiptNumbers());
    EXPECT_EQ(epson().Status().NextReceiptNo, QStringLiteral("0042"));
    EXPECT_EQ(epson().Status().ReceiptOpen, 1);
    // Commands 0 to 2 were the date, fiscal number and firmware reads. The department number 3 and
    // the rate indexes 1 to 4 stand where other commands carry the operator.
    EXPECT_EQ(codes().mid(3, 5), (QList<QByteArray>{"420203", "420501", "420502", "420503", "420504"}));
}

TEST_F(EpsonTest, BadFieldsGiveDefaultsOrFalse)
{
    // A letter within the date makes the whole read fail, and the device time keeps its former
    // value.
    device.Answers["4201"] = TEpsonDevice::Body("4201", {{8, "14X2261030"}});
    device.Answers["4202"] = TEpsonDevice::Body("4202", {{10, "NAME"}, {58, "X-"}});
    device.Answers["4205"] = TEpsonDevice::Body("4205", {{10, "AB"}});
    device.Answers["1079"] = TEpsonDevice::Body("1079", {{10, "9Z"}});
    const QDateTime before = epson().GetDeviceDateTime();
    EXPECT_FALSE(epson().ReadDateTime());
    EXPECT_EQ(epson().GetDeviceDateTime(), before);
    EXPECT_FALSE(epson().ReadDepartments());
    EXPECT_EQ(epson().GetDepartmentRecord().VatIndex, 0);
    TArrVatData rates;
    EXPECT_FALSE(epson().ReadVatRates(rates));
    EXPECT_EQ(rates, (TArrVatData{0, 0, 0, 0, 0, 0}));
    // Unlike the other reads, this one succeeds with an unknown type: "9Z" is shown as received,
    // followed by the separating blank.
    ASSERT_TRUE(epson().ReadFirmwareVersion());
    EXPECT_EQ(epson().Status().FirmwareVersion, QStringLiteral("9Z "));
    // A failed rate read sends no further command.
    device.Commands.clear();
    device.Script = {{EpsonAction::Error, 13}};
    EXPECT_FALSE(epson().ReadVatRates(rates));
    EXPECT_EQ(device.Commands.size(), 1);
}

TEST_F(EpsonTest, AZReportHandsTheJournalToTheHolder)
{
    device.Answers["3001"] = TEpsonDevice::Body("3001", {{10, "1402262359"}});
    // The middle record has a date with zero day and month and no text, yet it still counts as a
    // line and reaches the holder as 40 blanks.
    device.Journal = {journalRecord("140226", "0008", QStringLiteral("ΑΠΟΔΕΙΞΗ 1")),
                      journalRecord("000026", "0008", QString()),
                      journalRecord("140226", "0008", QStringLiteral("ΣΥΝΟΛΟ 9,50"))};
    ASSERT_TRUE(epson().PrintZReport());
    EXPECT_EQ(journal, (QStringList{u'*' + padded("ΑΠΟΔΕΙΞΗ 1"), padded(""), padded("ΣΥΝΟΛΟ 9,50")}));
    // The records carry Z number 0008 and the report is stored as 7, one less.
    EXPECT_EQ(stored, QStringList{padded("ΣΥΝΟΛΟ 9,50") + QStringLiteral("/7")});
    EXPECT_EQ(epson().Status().LastZNumber, 7);
    EXPECT_EQ(epson().GetDeviceDateTime(), QDateTime(QDate(2026, 2, 14), QTime(23, 59)));
    // Three records take four journal commands, since the last one finds nothing left. The first
    // asks with "1001" and the following ones with "1101".
    EXPECT_EQ(codes(), (QList<QByteArray>{"300101", "310501", "310501", "310501", "310501"}));
    EXPECT_EQ(device.Commands.at(1).mid(6, 4), QByteArray("1001"));
    EXPECT_EQ(device.Commands.at(2).mid(6, 4), QByteArray("1101"));
    // Both busy marks must be back at zero, or later operations would be refused as in
    // SignaturesOfPastZReports.
    EXPECT_EQ(epson().CommandBusy, 0);
    EXPECT_EQ(epson().JournalBusy, 0);
}

TEST_F(EpsonTest, ZReportEdges)
{
    // Error 34: the journal must go first; it still goes.
    device.Script = {{EpsonAction::Error, 34}};
    device.Journal = {journalRecord("140226", "0003", QStringLiteral("A"))};
    EXPECT_TRUE(epson().PrintZReport());
    EXPECT_EQ(stored, QStringList{padded("A") + QStringLiteral("/2")});

    // Another error ends the report before the journal.
    device.Commands.clear();
    device.Script = {{EpsonAction::Error, 1}};
    EXPECT_FALSE(epson().PrintZReport());
    EXPECT_EQ(device.Commands.size(), 1);

    // A holder that cannot store a line stops the transfer.
    stored.clear();
    journal.clear();
    lineAnswer = false;
    device.Journal = {journalRecord("140226", "0003", QStringLiteral("A"))};
    EXPECT_FALSE(epson().PrintZReport());
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(EpsonTest, AJournalReadThatBreaksOffIsNotStoredAsComplete)
{
    device.Journal = {journalRecord("140226", "0003", QStringLiteral("A"))};
    // The Z command and the first journal read succeed; the second read fails. The empty journal
    // list shows that lines reach the holder only after the whole transfer has been read.
    device.Script = {{EpsonAction::Answer, 0}, {EpsonAction::Answer, 0}, {EpsonAction::Error, 12}};
    EXPECT_FALSE(epson().PrintZReport());
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(EpsonTest, ZWantedAtTheStateReadPrintsItFirst)
{
    device.Answers["4201"] = TEpsonDevice::Body("4201", {{8, "1402261030"}});
    // The third command of the state read, "1074", fails with error 33, and the driver prints the
    // Z report at once. The read still returns false, although the journal was stored.
    device.Script = {{}, {}, {EpsonAction::Error, 33}};
    EXPECT_FALSE(epson().ReadDateAndNumbers());
    EXPECT_EQ(codes().mid(0, 4), (QList<QByteArray>{"4201", "107001", "107401", "300101"}));
    EXPECT_EQ(stored.size(), 1);
}

TEST_F(EpsonTest, ClosingTheReceipt)
{
    device.Answers["4201"] = TEpsonDevice::Body("4201", {{8, "1402261030"}});
    device.Answers["1074"] = TEpsonDevice::Body("1074", {{15, "1"}, {20, "00071"}});
    // Paid in full: the payment closes the receipt ("1087" once its phase is 7).
    device.Answers["1084"] = TEpsonDevice::Body("1084", {{10, "1"}});
    ASSERT_TRUE(epson().Payment(QStringLiteral("ΜΕΤΡΗΤΑ"), 1, 0, {}, {}, true, 10));
    EXPECT_EQ(codes(), (QList<QByteArray>{"108401", "4201", "107001", "107401", "108701"}));
    // The phase is the two fields of the "1074" answer joined: "1" and "00071".
    EXPECT_EQ(epson().ReceiptPhase, QByteArray("100071"));

    // A balance left: close in cash pays it.
    device.Commands.clear();
    // The balance of 3.50 comes from the "1086" answer and is paid with the same nine digits.
    device.Answers["1086"] = TEpsonDevice::Body("1086", {{11, "000000350"}});
    device.Answers["1084"] = TEpsonDevice::Body("1084", {{10, "0"}, {11, "000000000"}});
    ASSERT_TRUE(epson().CloseReceiptCash());
    EXPECT_EQ(codes(), (QList<QByteArray>{"108601", "108401"}));
    // Position 38 skips the six characters of code and operator and the 32 of the payment text.
    EXPECT_EQ(device.Commands.at(1).mid(38), QByteArray("000000350" "0" "00" "1"));
}

TEST_F(EpsonTest, SignaturesOfPastZReports)
{
    const QByteArray heading = QByteArray("  HMEP      0012").leftJustified(25, ' ') + "14/02/2026";
    // The line after one that starts with "SHA-1" is the signature; "ANY LINE" and "AFTER" are
    // passed over. The next heading starts a new record, its Z number and date taken from fixed
    // columns.
    device.SignatureLines = {heading, "ANY LINE", "SHA-1 SIGNATURE", "ABCDEF0123456789", "AFTER",
                             QByteArray("  HMEP      0013").leftJustified(25, ' ') + "15/02/2026", "SHA-1",
                             "99887766"};
    TZData records;
    ASSERT_TRUE(epson().ReadZRecordRange(12, 13, records));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).ZNumber, 12);
    EXPECT_EQ(records.at(0).ZDateTime.date(), QDate(2026, 2, 14));
    EXPECT_EQ(records.at(0).Text1, QStringLiteral("ABCDEF0123456789").leftJustified(40, u' '));
    EXPECT_EQ(records.at(1).ZNumber, 13);
    EXPECT_EQ(device.Commands.first().mid(6), QByteArray("1021" "000000000000" "0012" "0013" "000000000000000000000000"));
    EXPECT_EQ(device.Commands.at(1).mid(6, 4), QByteArray("1121"));

    // Not while a journal transfer runs.
    device.Commands.clear();
    // The refusal comes before anything is sent, so a running transfer is not disturbed.
    epson().JournalBusy = 1;
    EXPECT_FALSE(epson().ReadZRecordRange(1, 2, records));
    EXPECT_TRUE(device.Commands.isEmpty());
}

TEST_F(EpsonTest, FooterLinesGoOneByOne)
{
    epson().SetFooterLines(QStringLiteral("ΕΥΧΑΡΙΣΤΟΥΜΕ\r\nΚΑΛΗ ΣΥΝΕΧΕΙΑ"));
    // The first line is accepted and the second refused, which makes the whole call fail.
    device.Script = {{}, {EpsonAction::Error, 19}};
    EXPECT_FALSE(epson().ProgramFooterLines());
    ASSERT_EQ(device.Commands.size(), 2);
    EXPECT_EQ(device.Commands.at(0),
              "107801" "3" "01" "01" + ConvertCodePage(QStringLiteral("ΕΥΧΑΡΙΣΤΟΥΜΕ"), CodePageDosCapitals).leftJustified(40, ' '));
    // These two reports return false without sending anything, so the count stays at two.
    EXPECT_FALSE(epson().PrintXReportNo(1));
    EXPECT_FALSE(epson().PrintFiscalMemoryByZ(1, 2));
    EXPECT_EQ(device.Commands.size(), 2);
}

} // namespace
