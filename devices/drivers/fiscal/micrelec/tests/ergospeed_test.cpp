/*
 * Checks the ErgoSpeed drivers: their command layout, the start sequence, invoices, receipt
 * numbers, error texts and above all the transfer of journal files around a Z report. The
 * simulated device is told in advance what to answer, and a queued reply makes a command fail or
 * report a state. During a transfer the driver polls with Q/ and passes what it gets to the
 * journal hooks, whose refusals decide whether the Z is printed. The tests therefore compare two
 * lists, the commands the device received and the hook calls TJournalRecorder noted.
 */
#include "JournalRecorder.h"
#include <testsupport/devices/possettings.h>
#include "MicrelecFixture.h"

#include "devices/drivers/fiscal/micrelec/ErgoSpeed.h"

#include <functional>

namespace {

using Reply = TMicrelecDevice::Reply;

// An ErgoSpeed printer on the simulated device speaking the journal dialect.
class ErgoSpeedTest : public MicrelecTest
{
protected:
    // The answers are those the start and the number reads ask for. They are planted before the
    // driver is opened, so a test can still replace one or put a queued reply in front of it.
    template<typename Driver = TProlineErgoSpeed3DM>
    Driver &openErgoSpeed(QByteArray settings = MicrelecSettings())
    {
        device.Journal = true;
        device.Answers[QStringLiteral("v/")] = QStringLiteral("ES3/1.02/A7/");
        device.Answers[QStringLiteral("a/")] = QStringLiteral("PRL12345678/");
        device.Answers[QStringLiteral("t/")] = QStringLiteral("140324/101500/");
        device.Answers[QStringLiteral("#/")] = QStringLiteral("x/41/");
        // The first field is the document text kept in the device. The driver reads the options
        // with :/1/0/0/0/ and writes them back with :/0/, so the tests expect ΤΙΜ to survive a
        // start.
        device.Options = QStringLiteral("ΤΙΜ/0/0/");
        return open<Driver>(settings);
    }
};

// Uses the plain driver without the journal dialect. VAT code 2 picks the rate at index 2, so the
// sale carries both 2 and 24, followed by department 4. The coupon sends its fixed text before the
// item's description, and the blank comment line goes out as a space to keep L3 in third place.
TEST_F(ErgoSpeedTest, LinesOfTheErgoSpeed)
{
    TProlineErgoSpeedDM &d = open<TProlineErgoSpeedDM>();
    d.SetVatRates({0, 13, 24});
    Planted(d, &TPosDriverFields::CommentLines).SetText(QStringLiteral("L1\r\n\r\nL3\r\n"));
    TFiscCmdRec sale;
    sale.Description = QStringLiteral("ΓΑΛΑ");
    sale.Quantity = 1;
    sale.Price = 1.5;
    sale.Value = 1.5;
    sale.VatCode = QStringLiteral("2");
    sale.Department = 4;
    ExpectCommands(device, {
        {"sale with the department number", [&] { return d.SendLine(FiscalLineKind::Sale, sale); },
         QStringLiteral("3/S//ΓΑΛΑ///1/1.5/2/24/4/////")},
        {"coupon", [&] { return d.SendLine(FiscalLineKind::Coupon, sale); },
         QStringLiteral("4/1/2/ΕΚΠΤ. ΚΟΥΠΟΝΙ/ΓΑΛΑ/1.5//////")},
        {"comment lines", [&] { return d.SendCommentLines(); }, QStringLiteral("Y/0/L1/0/ /0/L3//0")},
        {"text line keeps its style", [&] { return d.PrintTextLine(QStringLiteral("ΚΕΙΜΕΝΟ"), 7); },
         QStringLiteral("P/ΚΕΙΜΕΝΟ/7/0/")},
    });
    // This driver accepts a clerk name but sends nothing for it, so the count of commands must not
    // change.
    const qsizetype sent = device.Commands.size();
    EXPECT_TRUE(d.SendClerkName(QStringLiteral("ΜΑΡΙΑ")));
    EXPECT_EQ(device.Commands.size(), sent);
}

// The start reads version, fiscal number and state, and then brings the options in line with the
// settings: ΤΙΜ is kept, and the field after it changes from 0 to 1 because amounts go without
// VAT. The version drops its first field, so ES3/1.02/A7 becomes 1.02/A7.
TEST_F(ErgoSpeedTest, StartWritesTheDeviceOptions)
{
    QByteArray settings = MicrelecSettings();
    settings[15] = 1; // amounts without VAT
    TProlineErgoSpeed3DM &d = openErgoSpeed(settings);
    EXPECT_EQ(d.AmountsWithoutVat, 1);
    EXPECT_EQ(d.InvoiceCopiesAtZ, 0);
    ASSERT_TRUE(d.StartDevice());
    EXPECT_EQ(d.Status().FirmwareVersion, QStringLiteral("1.02/A7"));
    EXPECT_EQ(device.Commands,
              QStringList({QStringLiteral("v/"), QStringLiteral("a/"), QStringLiteral("9/"),
                           QStringLiteral(":/1/0/0/0/"), QStringLiteral(":/0/ΤΙΜ/1/0/")}));
}

TEST_F(ErgoSpeedTest, StartTakesTheDeviceBackFromItsKeyboard)
{
    TProlineErgoSpeed3DM &d = openErgoSpeed();
    // Code 23 means that the device's keyboard is in use. The driver sends %/ to take it back and
    // goes on with the options; the 9/ is not repeated.
    device.Queued[QStringLiteral("9/")] = {Reply {23, -1, -1, QString()}};
    ASSERT_TRUE(d.StartDevice());
    EXPECT_EQ(device.Commands.mid(2),
              QStringList({QStringLiteral("9/"), QStringLiteral("%/"), QStringLiteral(":/1/0/0/0/"),
                           QStringLiteral(":/0/ΤΙΜ/0/0/")}));
}

// Files still waiting in the device have to be fetched before the start can go on, so the start
// runs a Z report with its transfer and writes the options after it.
TEST_F(ErgoSpeedTest, StartWithFilesWaitingRunsTheZFirst)
{
    TProlineErgoSpeed3DM &d = openErgoSpeed();
    TJournalRecorder journal(d);
    // Code 61 in the answer to 9/ is what reports the waiting files.
    device.Queued[QStringLiteral("9/")] = {Reply {61, -1, -1, QString()}};
    device.QueueJournalFiles({{QStringLiteral("F1.TXT"), {QStringLiteral("ΓΡΑΜΜΗ")}}});
    ASSERT_TRUE(d.StartDevice());
    EXPECT_EQ(
        device.Commands.mid(2),
        QStringList({QStringLiteral("9/"), QStringLiteral("A/"), QStringLiteral("?/"), QStringLiteral("?/"),
                     QStringLiteral("Q/"), QStringLiteral("Q/"), QStringLiteral("Q/"), QStringLiteral("x/2/"),
                     QStringLiteral(":/1/0/0/0/"), QStringLiteral(":/0/ΤΙΜ/0/0/")}));
    // The file has one line, so its text is also the last line that goes to the store. The
    // recorder notes Z number 1, as no earlier Z number was planted.
    EXPECT_EQ(journal.Calls,
              QStringList({QStringLiteral("begin F1.TXT"), QStringLiteral("line ΓΡΑΜΜΗ F1.TXT"),
                           QStringLiteral("store ΓΡΑΜΜΗ 1 F1.TXT")}));
}

// The digits come from the bytes of "00/08/00/": their sum is 437, modulo 256 that is 181, and the
// last two digits are 81. The driver waits and sends the A/ again instead of taking this for a
// failure.
TEST_F(ErgoSpeedTest, ZStartRepeatsAnAnswerOf81)
{
    TProlineErgoSpeed3DM &d = openErgoSpeed();
    // "00/08/00/" has the check digits 81: an answer whose text is "81".
    device.Queued[QStringLiteral("A/")] = {Reply {0, 8, -1, QString()}};
    // The status query after the start gets an error on purpose. StartZ must still succeed, and
    // the error must not replace the result of the A/.
    device.Queued[QStringLiteral("?/")] = {Reply {6, -1, -1, QString()}};
    // Cleared so that pauses made while opening do not count towards the exact 15000 checked
    // below.
    clock.Paused = 0;
    ASSERT_TRUE(d.StartZ());
    EXPECT_EQ(device.Commands,
              QStringList({QStringLiteral("A/"), QStringLiteral("A/"), QStringLiteral("?/")}));
    // The error block is that of the "A/", not of the status query; the device had its 15 s.
    EXPECT_EQ(d.Status().LastError.Failed, 0);
    // The flag must be cleared again, or later commands would still be treated as slow ones.
    EXPECT_EQ(d.SlowCommand, 0);
    EXPECT_EQ(clock.Paused, 15000);
}

class ErgoSpeedZReport : public ErgoSpeedTest, public ::testing::WithParamInterface<TZTransferCase>
{
};

// Runs one report per case. The last two checks hold for the failing cases as well: however the
// transfer ends, the driver must have its timer running again and no command marked as in
// progress.
TEST_P(ErgoSpeedZReport, TakesTheFilesOneByOne)
{
    const TZTransferCase &c = GetParam();
    TProlineErgoSpeed3DM &d = openErgoSpeed();
    // The files belong to the Z about to be printed, so the store hook is given 6 + 1 = 7.
    Planted(d, &TPosDriverFields::LastZNumber) = 6;
    TJournalRecorder journal(d);
    c.arrange(device, journal);
    EXPECT_EQ(d.PrintZReport(), c.result);
    EXPECT_EQ(device.Commands.contains(QStringLiteral("x/2/")), c.zPrinted);
    EXPECT_EQ(journal.Calls, c.calls);
    EXPECT_TRUE(d.StopScrollTimer.isActive());
    EXPECT_EQ(d.CommandInProgress, 0);
}

// The store call carries the last line of its file: L2 for F1, which has two lines, and L3 for F2.
// The cases that stop early expect the first calls of this list.
const QStringList twoFiles {QStringLiteral("begin F1"),     QStringLiteral("line L1 F1"),
                            QStringLiteral("line L2 F1"),   QStringLiteral("store L2 7 F1"),
                            QStringLiteral("begin F2"),     QStringLiteral("line L3 F2"),
                            QStringLiteral("store L3 7 F2")};

INSTANTIATE_TEST_SUITE_P(
    Phases, ErgoSpeedZReport,
    ::testing::Values(TZTransferCase {"TwoFiles",
                                      [](TMicrelecDevice &device, TJournalRecorder &) {
                                          // The phases trace the two files: 0 begins a file, 1
                                          // brings a line, 2 ends a file with another to come, 3
                                          // ends the last one. So 0 1 1 2 is F1 with L1 and L2,
                                          // and 0 1 3 is F2 with L3. The Z is printed after the 3.
                                          device.QueuePhases({0, 1, 1, 2, 0, 1, 3});
                                      },
                                      true, true, twoFiles},
                      TZTransferCase {"BeginRefusedIsIgnored",
                                      [](TMicrelecDevice &device, TJournalRecorder &journal) {
                                          device.QueuePhases({0, 1, 1, 2, 0, 1, 3});
                                          // The answer of the begin hook does not count: the calls
                                          // and the result are the same as with true.
                                          journal.BeginAnswer = false;
                                      },
                                      true, true, twoFiles},
                      TZTransferCase {"FirstFileNotStored",
                                      [](TMicrelecDevice &device, TJournalRecorder &journal) {
                                          device.QueuePhases({0, 1, 1, 2, 0, 1, 3});
                                          // A refused store ends the transfer after the first
                                          // file. The report still returns true, but x/2/ is not
                                          // sent, so a caller cannot take true to mean that the Z
                                          // was printed.
                                          journal.RefuseStore = 1;
                                      },
                                      true, false, twoFiles.mid(0, 4)},
                      TZTransferCase {"LineNotStoredStopsBeforeTheZ",
                                      [](TMicrelecDevice &device, TJournalRecorder &journal) {
                                          device.QueuePhases({0, 1, 1, 2, 0, 1, 3});
                                          // The second line is refused. The recorder notes a call
                                          // before it answers, so L2 is in the list, followed by
                                          // the abort with reason 2. Unlike a refused store, this
                                          // makes the report return false.
                                          journal.RefuseLine = 2;
                                      },
                                      false, false,
                                      twoFiles.mid(0, 3) + QStringList {QStringLiteral("abort 2")}},
                      TZTransferCase {"PhaseFourEndsTheLoop",
                                      [](TMicrelecDevice &device, TJournalRecorder &) {
                                          // Phase 4 ends the loop without closing the file: F1 is
                                          // begun and has a line, but no store follows and no Z is
                                          // printed, while the result is still true.
                                          device.QueuePhases({0, 1, 4});
                                      },
                                      true, false, twoFiles.mid(0, 2)},
                      TZTransferCase {"PollFails",
                                      [](TMicrelecDevice &device, TJournalRecorder &) {
                                          device.QueuePhases({0, 1});
                                          // Added behind the queued phases, so the third poll is
                                          // the one that fails. The hooks have seen the begin and
                                          // one line by then, and no abort is raised.
                                          device.Queued[QStringLiteral("Q/")].push_back(Reply {6, -1, -1, QString()});
                                      },
                                      false, false, twoFiles.mid(0, 2)},
                      TZTransferCase {"StartFails",
                                      [](TMicrelecDevice &device, TJournalRecorder &) {
                                          // When the A/ itself fails there is nothing to poll, so
                                          // no hook is called.
                                          device.Queued[QStringLiteral("A/")] = {Reply {10, -1, -1, QString()}};
                                      },
                                      false,
                                      false,
                                      {}}),
    [](const ::testing::TestParamInfo<TZTransferCase> &info) { return std::string(info.param.name); });

// The transfer after a receipt starts with O/1/ instead of A/ and ends without x/2/, since no Z is
// being printed. The order matters: the payment of the 3.5 due closes the receipt before the files
// are asked for.
TEST_F(ErgoSpeedTest, FilesAfterAReceiptWhenTheSettingsAskForThem)
{
    QByteArray settings = MicrelecSettings();
    // MicrelecSettings leaves this byte at 0 too; it is set here because the test depends on it.
    settings[13] = 0; // read the fiscal files at the close of a receipt
    TProlineErgoSpeed3DM &d = openErgoSpeed(settings);
    TJournalRecorder journal(d);
    device.Status3 = 0x04; // a receipt is open
    device.Answers[QStringLiteral("9/")] = QStringLiteral("0/0/0/0/0/0/3.5/");
    // One file with one line: begin, line and end of the last file make the three Q/ polls.
    device.QueuePhases({0, 1, 3});
    ASSERT_TRUE(d.CloseReceiptCash());
    EXPECT_EQ(device.Commands,
              QStringList({QStringLiteral("?/"), QStringLiteral("9/"), QStringLiteral("5/1/ΜΕΤΡΗΤΑ//3.5/"),
                           QStringLiteral("O/1/"), QStringLiteral("?/"), QStringLiteral("Q/"),
                           QStringLiteral("Q/"), QStringLiteral("Q/")}));
    EXPECT_EQ(journal.count(QStringLiteral("store")), 1);
}

// The customer's data must fit the fields of the command: the tax number is cut to 9 digits, the
// phone to 12, and the slash in the name becomes a hyphen.
TEST_F(ErgoSpeedTest, InvoiceWithItsDocumentText)
{
    TProlineErgoSpeed3DM &d = openErgoSpeed();
    TFiscAccRec account;
    account.TaxNumber = QStringLiteral("0123456789");
    account.Name = QStringLiteral("ΠΕΛΑΤΗΣ Α/Ε");
    account.Phone = QStringLiteral("2101234567890");
    // With a document text the driver reads the options first and writes them if the text differs
    // from the one in the device. A text too long for the option, 11 characters here, leaves the
    // options as they are, and the invoice is opened all the same.
    const struct
    {
        const char *name;
        QString document;
        int optionsStatus;
        QStringList optionCommands;
    } cases[] = {
        {"no document text", QString(), 0, {}},
        {"text of 11 characters is not written",
         QStringLiteral("ΤΙΜΟΛΟΓΙΟ Α"),
         0,
         {QStringLiteral(":/1/0/0/0/")}},
        {"the same text is not written again", QStringLiteral("ΤΙΜ"), 0, {QStringLiteral(":/1/0/0/0/")}},
        {"a new text is written",
         QStringLiteral("ΤΔΑ"),
         0,
         {QStringLiteral(":/1/0/0/0/"), QStringLiteral(":/0/ΤΔΑ/0/0/")}},
        {"code 142 writes it once more",
         QStringLiteral("ΤΔΑ"),
         142,
         {QStringLiteral(":/1/0/0/0/"), QStringLiteral(":/0/ΤΔΑ/0/0/"), QStringLiteral(":/0/ΤΔΑ/0/0/")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each case, as an earlier one may have left ΤΔΑ in the device, and the
        // driver would then see no difference to write.
        device.Options = QStringLiteral("ΤΙΜ/0/0/");
        // The failing reply is queued for the write alone, and once, so the repeated command
        // succeeds.
        if (c.optionsStatus != 0)
            device.Queued[QStringLiteral(":/0/ΤΔΑ/0/0/")] = {Reply {c.optionsStatus, -1, -1, QString()}};
        account.SeriesCode = c.document;
        const qsizetype sent = device.Commands.size();
        ASSERT_TRUE(d.OpenInvoice(account));
        const QStringList invoice {QStringLiteral("I/012345678/ΠΕΛΑΤΗΣ Α-Ε/////210123456789/"),
                                   QStringLiteral("?/")};
        // The option commands must come before the invoice, which is opened with the document text
        // in force.
        EXPECT_EQ(device.Commands.mid(sent), c.optionCommands + invoice);
        EXPECT_EQ(d.SlowCommand, 0);
    }
}

TEST_F(ErgoSpeedTest, ReceiptNumbersAndKeyboardInUse)
{
    TProlineErgoSpeed3DM &d = openErgoSpeed();
    // Code 23 on the number read makes the driver take the device back with %/, ask for the status
    // and read again. The second #/ finds the queue empty and gets the planted answer, whose
    // second field, 41, is the last receipt.
    device.Queued[QStringLiteral("#/")] = {Reply {23, -1, -1, QString()}};
    ASSERT_TRUE(d.ReadDateAndNumbers());
    EXPECT_EQ(device.Commands,
              QStringList({QStringLiteral("t/"), QStringLiteral("?/"), QStringLiteral("#/"),
                           QStringLiteral("%/"), QStringLiteral("?/"), QStringLiteral("#/")}));
    EXPECT_EQ(d.Status().LastReceiptNo, QStringLiteral("41"));
    EXPECT_EQ(d.Status().NextReceiptNo, QStringLiteral("42"));

    // A receipt number that is no number counts as 0, with the message.
    device.Answers[QStringLiteral("#/")] = QStringLiteral("x/4a/");
    // "4a" counts as 0, so the next number is 1. The read still returns true; the message to the
    // user is the sign that something was wrong.
    ASSERT_TRUE(d.ReadReceiptNumbers());
    EXPECT_EQ(d.Status().NextReceiptNo, QStringLiteral("1"));
    ASSERT_FALSE(answers.Asked.isEmpty());
    EXPECT_TRUE(answers.Asked.last().text.startsWith(QStringLiteral("Σφάλμα στη μετατροπή του αριθμού")));

    // The stored record is asked for by its Z number. Its date is day, month, year, so 110324 is
    // 11 March 2024.
    device.ZRecords[9] = QStringLiteral("110324/093015/ΠΡΩΤΟ/ΔΕΥΤΕΡΟ/9/");
    TZRecord record;
    ASSERT_TRUE(d.ReadZRecord(9, record));
    EXPECT_EQ(record.ZNumber, 9);
    EXPECT_EQ(record.Text1, QStringLiteral("ΠΡΩΤΟ"));
    EXPECT_EQ(record.Text2, QStringLiteral("ΔΕΥΤΕΡΟ"));
    EXPECT_EQ(record.ZDateTime, QDateTime(QDate(2024, 3, 11), QTime(9, 30, 15)));
}

// Errors come from two places: the status code itself, or bits of the second status byte when the
// code is 0. There 0x04 is shown as 251 and 0x40 as 253.
TEST_F(ErgoSpeedTest, StatusDecodeAndErrorTexts)
{
    TCitizenFiscalDM &d = openErgoSpeed<TCitizenFiscalDM>();
    EXPECT_EQ(d.Status().ModelName, QStringLiteral("ICS Citizen Fiscal"));
    // The text ends with the code in decimal, padded to three places, and in hexadecimal. A code
    // without a text leaves just the brackets, as 141 does.
    const struct
    {
        int status;
        int status2;
        QString text;
    } cases[] = {
        {0, 0x04, QStringLiteral(" [251 FBH]")},
        {0, 0x40, QStringLiteral("\r\nΑπαιτείται επέμβαση εξουσιοδοτημένου τεχνικού [253 FDH]")},
        {1, 0, QStringLiteral("Check the command s field count [  1 01H]")},
        {61, 0, QStringLiteral("Εκκρεμεί η μεταφορά των αρχείων στον υπολογιστή [ 61 3DH]")},
        {38, 0, QStringLiteral("Department’s code number out of range (1-5) [ 38 26H]")},
        {41, 0, QStringLiteral("Connection with Printer Head cannot be established [ 41 29H]")},
        {141, 0, QStringLiteral(" [141 8DH]")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // One reply is queued and one query uses it up, so the cases do not run into each other.
        device.Queued[QStringLiteral("?/")].push_back(Reply {c.status, c.status2, -1, QString()});
        EXPECT_FALSE(d.QueryStatus());
        EXPECT_EQ(d.Status().LastError.Text, c.text);
    }
    // Indices in a table of 141 entries end at 140, so code 141 above is the first one past the
    // end and must not be looked up.
    EXPECT_EQ(ErgoSpeed3StatusTexts().size(), 141u);
}

} // namespace
