/*
 * Checks the journal printer driver TMicrelecJournalDM and its model variants against a simulated
 * device: the command texts, the parsing of answers, the status decoding and the transfer of the
 * journal ahead of a Z report. A test plants the device's answers, opens a driver through
 * openJournal, calls it and compares the logged commands and the driver's state. Z report cases
 * also attach a recorder to the driver's journal events and compare the sequence of calls it
 * notes. The last test works without the simulated device, to see what a driver sets when its port
 * is missing.
 */
#include <testsupport/devices/possettings.h>

#include "JournalRecorder.h"
#include "MicrelecFixture.h"

#include "devices/drivers/fiscal/micrelec/JournalModels.h"
#include "devices/drivers/fiscal/micrelec/MicrelecDisplays.h"
#include "devices/drivers/fiscal/micrelec/MicrelecJournal.h"
#include "devices/drivers/fiscal/micrelec/MicrelecModels.h"

#include <functional>

namespace {

using Action = TMicrelecDevice::Action;
using Reply = TMicrelecDevice::Reply;

// The journal driver on the simulated device speaking the journal dialect,
// its last Z number 6 (so the next is 7).
class JournalTest : public MicrelecTest
{
protected:
    // Dialect and answers are set before the driver opens, so they are ready for whatever it asks
    // first. The "t/" answer is the device clock, 14 March 2024 at 10:15:00. A test may overwrite
    // an answer afterwards, as the subtotal discount test does with "9/".
    template<typename Driver = TMicrelecJournalDM> Driver &openJournal()
    {
        device.Journal = true;
        device.Answers[QStringLiteral("t/")] = QStringLiteral("140324/101500/");
        device.Answers[QStringLiteral("9/")] = QStringLiteral("0/0/0/0/0/41/");
        device.ZRecords[0] = QStringLiteral("130324/230000/Z 6/6/");
        return open<Driver>();
    }
};

// Each entry pairs a driver call with the one command text it must produce, so a changed field
// order or default shows up under the entry's name.
TEST_F(JournalTest, CommandTextsOfTheJournalSet)
{
    TMicrelecJournalDM &d = openJournal();
    // The VAT code is an index into these rates: code "2" picks 24, which is why the sale below
    // carries "2/24".
    d.SetVatRates({0, 13, 24});
    // The break separates two footer lines, and "#3" selects style 3 without being printed. On the
    // 40 character line ΕΥΧΑΡΙΣΤΟΥΜΕ has 12 letters and gets 14 spaces on each side. Style 3
    // leaves 20 characters, so ΠΟΛΥ gets 8 on each side.
    d.SetFooterLines(QStringLiteral("ΕΥΧΑΡΙΣΤΟΥΜΕ\r\n#3ΠΟΛΥ"));
    TFiscCmdRec sale;
    sale.Description = QStringLiteral("ΓΑΛΑ");
    sale.Quantity = 1;
    sale.Price = 1.5;
    sale.VatCode = QStringLiteral("2");
    TFiscCmdRec ownDepartment = sale;
    // A department set here takes the place of the VAT digit in the department field: the command
    // ends in "2/24/3" instead of "2/24/2".
    ownDepartment.DeviceDepartment = 3;
    // Values the device cannot take are replaced, not refused. Payment kind 5 goes as 3 with the
    // name ΕΠΙΤΑΓΗ, the unknown kind 7 goes as 1 with ΜΕΤΡΗΤΑ, text style 7 goes as 1, and a feed
    // of 5 goes as a single "F/1/". A '/' in free text becomes '-' so that the fields keep their
    // places.
    ExpectCommands(device, {
        {"clock", [&] { return d.SetDateTime(QDateTime(QDate(2025, 1, 5), QTime(14, 7, 9))); },
         QStringLiteral("T/050125/140709/")},
        {"feed sends no count", [&] { return d.FeedPaper(5); }, QStringLiteral("F/1/")},
        {"sale with the VAT digit as department", [&] { return d.SendLine(FiscalLineKind::Sale, sale); },
         QStringLiteral("3/S//ΓΑΛΑ///1/1.5/2/24/2/////")},
        {"sale with its own department", [&] { return d.SendLine(FiscalLineKind::Sale, ownDepartment); },
         QStringLiteral("3/S//ΓΑΛΑ///1/1.5/2/24/3/////")},
        {"refund", [&] { return d.SendLine(FiscalLineKind::Refund, sale); },
         QStringLiteral("3/R//ΓΑΛΑ///1/1.5/2/24/2/")},
        {"payment kinds past cheque with default names",
         [&] { return d.Payment(QString(), 5, 0, QStringLiteral("A/B"), QStringLiteral("C"), true, 12.5); },
         QStringLiteral("5/3/ΕΠΙΤΑΓΗ/ A-B C/12.5/")},
        {"unknown payment kind", [&] { return d.Payment(QString(), 7, 0, {}, {}, false, 2); },
         QStringLiteral("5/1/ΜΕΤΡΗΤΑ//2/")},
        {"fiscal memory by number", [&] { return d.PrintFiscalMemoryByZ(3, 9); }, QStringLiteral("z/3/9/")},
        {"footer", [&] { return d.ProgramFooterLines(); },
         // Centred: half the spare width on the left, style 3 on half the width.
         QStringLiteral("Y/1/") + QString(14, u' ') + QStringLiteral("ΕΥΧΑΡΙΣΤΟΥΜΕ") + QString(14, u' ')
             + QStringLiteral("/3/") + QString(8, u' ') + QStringLiteral("ΠΟΛΥ") + QString(8, u' ')
             + QStringLiteral("///")},
        {"text line", [&] { return d.PrintTextLine(QStringLiteral("A/B"), 7); }, QStringLiteral("P/A-B/1")},
    });
}

TEST_F(JournalTest, SubtotalDiscountIsSpreadOverTheVatCategories)
{
    TMicrelecJournalDM &d = openJournal();
    // The sales so far by VAT category, which the driver reads to share out the discount: 10 in
    // the first and 20 in the second.
    device.Answers[QStringLiteral("9/")] = QStringLiteral("10/20/0/0/0/");
    ASSERT_TRUE(d.SubtotalDiscount(QStringLiteral("ΕΚΠΤΩΣΗ"), -1.0));
    // The discount of 1 is split in proportion: 10 of 30 gives 0.33 and 20 of 30 gives 0.67, which
    // add up to 1 again. The amount is passed as negative but sent without its sign.
    EXPECT_EQ(device.Commands.last(), QStringLiteral("4/2/1/ΕΚΠΤΩΣΗ//1/0.33/0.67/0/0/0"));
}

// Dates arrive as day, month and two-digit year, so "110324/093015" is 11 March 2024 at 09:30:15.
// Reading a record also updates the driver's last Z, but only when the record is that last one.
TEST_F(JournalTest, ZRecordsAndTotals)
{
    TMicrelecJournalDM &d = openJournal();
    device.ZRecords[17] = QStringLiteral("110324/093015/ΚΕΙΜΕΝΟ/17/");
    device.ZRecords[16] = QStringLiteral("100324/093015/ΚΕΙΜΕΝΟ/16/");
    // Makes 17 the last known Z, so that reading record 17 refreshes LastZDateTime while reading
    // 16 leaves it alone.
    Planted(d, &TPosDriverFields::LastZNumber) = 17;
    TZRecord record;
    ASSERT_TRUE(d.ReadZRecord(17, record));
    EXPECT_EQ(record.ZDateTime, QDateTime(QDate(2024, 3, 11), QTime(9, 30, 15)));
    EXPECT_EQ(record.ZNumber, 17);
    EXPECT_EQ(record.Text1, QStringLiteral("ΚΕΙΜΕΝΟ"));
    EXPECT_EQ(d.Status().LastZDateTime, record.ZDateTime);
    // An earlier record leaves the last Z as it is.
    ASSERT_TRUE(d.ReadZRecord(16, record));
    EXPECT_EQ(d.Status().LastZNumber, 17);
    EXPECT_EQ(d.Status().LastZDateTime, QDateTime(QDate(2024, 3, 11), QTime(9, 30, 15)));
    // Record 0 stands for the device's latest one. Its number is taken over even though 6 is lower
    // than the 17 planted above.
    ASSERT_TRUE(d.ReadZRecord(0, record));
    EXPECT_EQ(d.Status().LastZNumber, 6);

    // The list starts with one blank record to show that a range read appends and does not clear
    // what the caller passes in.
    TZData records {TZRecord {}};
    const qsizetype sent = device.Commands.size();
    // A range whose start lies past its end is empty: it succeeds without asking the device.
    EXPECT_TRUE(d.ReadZRecordRange(5, 3, records));
    EXPECT_EQ(device.Commands.size(), sent);
    device.ZRecords[1] = QStringLiteral("010324/093015/A/1/");
    device.ZRecords[3] = QStringLiteral("030324/093015/C/3/");
    // Record 2 does not exist, so the read stops there and never asks for 3. The result is false,
    // but record 1 stays in the list behind the blank one, so a caller must not take a false
    // result to mean an unchanged list.
    EXPECT_FALSE(d.ReadZRecordRange(1, 3, records));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.last().ZNumber, 1);
    EXPECT_EQ(device.Commands.mid(sent), QStringList({QStringLiteral("R/1/"), QStringLiteral("R/2/")}));

    device.ZTotals[12] = QStringLiteral("x/150324/101500/12/85/1000.5/23/13/5.5/0/7/1/2/");
    TFiscZTotalsRec totals;
    ASSERT_TRUE(d.ReadZTotals(12, totals));
    // The number is padded to four digits in this command, 12 becoming "0012", unlike in "R/",
    // which sends it plain.
    EXPECT_EQ(device.Commands.last(), QStringLiteral("r/4/0012/"));
    EXPECT_EQ(totals.ZDateTime, QDateTime(QDate(2024, 3, 15), QTime(10, 15)));
    EXPECT_EQ(totals.ZNumber, 12);
    EXPECT_EQ(totals.ReceiptCount, 85);
    EXPECT_DOUBLE_EQ(totals.TaxableABCD, 1000.5);
    EXPECT_DOUBLE_EQ(totals.VatC, 5.5);
    EXPECT_DOUBLE_EQ(totals.TaxableE, 7);
    EXPECT_EQ(totals.PrinterDisconnections, 2);
    // A total the device does not have leaves the record zeroed.
    EXPECT_FALSE(d.ReadZTotals(13, totals));
    EXPECT_EQ(totals.ZNumber, 0);

    // Clerk totals come into the current department's name and figures.
    device.Queued[QStringLiteral("k/3/")] = {Reply {0, -1, -1, QStringLiteral("ΤΑΜΙΑΣ 3/125.5/14/")}};
    // The department number chooses what ReadClerks asks for: 3 gives "k/3/".
    EditDepartmentRecord(d)->Number = 3;
    ASSERT_TRUE(d.ReadClerks());
    EXPECT_EQ(device.Commands.last(), QStringLiteral("k/3/"));
    EXPECT_EQ(d.GetDepartmentRecord().Name, QStringLiteral("ΤΑΜΙΑΣ 3"));
    EXPECT_DOUBLE_EQ(d.GetDepartmentRecord().Figures1.Amount1, 125.5);
    EXPECT_DOUBLE_EQ(d.GetDepartmentRecord().Figures1.Amount2, 14);
}

// A field that cannot be converted does not fail the read. ReadZRecord returns true with an
// invalid date or a zero number, and the user gets one message for each bad field.
TEST_F(JournalTest, MalformedAnswersGiveZeroAndAMessage)
{
    TMicrelecJournalDM &d = openJournal();
    // The description ends up in the caption of the messages, which tells the user which of
    // several devices gave the bad answer.
    EditSettings(d)->Description = QStringLiteral("ΤΑΜΕΙΟ 1");
    device.ZRecords[5] = QStringLiteral("1103x4/093015/T/5x/");
    TZRecord record;
    ASSERT_TRUE(d.ReadZRecord(5, record));
    EXPECT_FALSE(record.ZDateTime.isValid());
    EXPECT_EQ(record.ZNumber, 0);
    // Two bad fields, two messages: first the date "1103x4", shown joined with its time, then the
    // number "5x".
    ASSERT_EQ(answers.Asked.size(), 2);
    EXPECT_EQ(answers.Asked[0].routine, MessageRoutine::ShowTransientMessage);
    EXPECT_EQ(answers.Asked[0].text, QStringLiteral("Σφάλμα στη μετατροπή της ημερομηνίας: (1103x4093015"));
    EXPECT_TRUE(answers.Asked[0].caption.endsWith(QStringLiteral("(ΤΑΜΕΙΟ 1))")));
    EXPECT_TRUE(answers.Asked[1].text.startsWith(QStringLiteral("Σφάλμα στη μετατροπή του αριθμού")));

    // A frame without its ETX ahead of an answer: the driver refuses the
    // garbled frame, takes the answer sent again and goes on.
    device.Send(QByteArray("\x02"
                           "00/00/00/"));
    device.Answers[QStringLiteral("a/")] = QStringLiteral("ABC12345678/");
    ASSERT_TRUE(d.ReadFiscalNumber());
    EXPECT_EQ(d.Status().FiscalNumber, QStringLiteral("ABC12345678"));
}

// Four answers of 41 use up the first attempt and its three repeats, so the fifth command is never
// sent and the error is reported. The code has no text in the table, which leaves only the
// bracketed number.
TEST_F(JournalTest, Code41IsRepeatedThreeTimesThenReported)
{
    TMicrelecJournalDM &d = openJournal();
    for (int i = 0; i < 4; ++i)
        device.Script.push_back({Action::Status, 41});
    EXPECT_FALSE(d.ReadFiscalNumber());
    EXPECT_EQ(device.Commands.size(), 4);
    EXPECT_EQ(d.Status().LastError.Code, 41);
    EXPECT_EQ(d.Status().LastError.Text, QStringLiteral(" [ 41 29H]"));
    // A good answer starts the count again.
    EXPECT_TRUE(d.ReadFiscalNumber());
    device.Script.push_back({Action::Status, 41});
    EXPECT_TRUE(d.ReadFiscalNumber());
    // Four commands from the failed read, one from the good read, and two from the last read,
    // whose single 41 was repeated once.
    EXPECT_EQ(device.Commands.size(), 7);
}

// Bits of the second status byte take precedence over the status code: status 6 with bit 4 is
// reported as paper end, code 25. The receipt flag follows the third byte even when the query
// fails, so it returns to 0 in the second case.
TEST_F(JournalTest, StatusDecodeOfTheJournal)
{
    TMicrelecJournalDM &d = openJournal();
    const struct
    {
        int status;
        int status2;
        int status3;
        bool ok;
        QString text;
        quint8 receiptOpen;
    } cases[] = {
        {0, 0, 1, true, QString(), 1},
        {6, 4, 0, false, QStringLiteral("Τέλος χαρτιού [ 25 19H]"), 0},
        {0, 2, 0, false,
         QStringLiteral("Σημαντικό σφάλμα (FATAL ERROR)\r\nΑπαιτείται επέμβαση εξουσιοδοτημένου "
                        "τεχνικού [255 FFH]"),
         0},
        {61, 0, 0, false,
         QStringLiteral("Υπάρχουν φορολογικά δεδομένα που δεν έχουν ακόμη αποθηκευθεί [ 61 3DH]"), 0},
        {99, 0, 0, false, QStringLiteral(" [ 99 63H]"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // Queued for "?/" only, so other commands the driver might send cannot use up the reply.
        device.Queued[QStringLiteral("?/")].push_back(Reply {c.status, c.status2, c.status3, QString()});
        EXPECT_EQ(d.QueryStatus(), c.ok);
        EXPECT_EQ(d.Status().LastError.Text, c.text);
        EXPECT_EQ(d.Status().ReceiptOpen, c.receiptOpen);
    }
}

// Combines the journal set-up with a table of transfer cases. Each case plants the device's
// replies and the recorder's refusals, and names the result, whether the Z was printed, and the
// expected journal calls.
class JournalZReport : public JournalTest, public ::testing::WithParamInterface<TZTransferCase>
{
};

// PrintZReport begins a journal, starts the transfer with "A/", polls "Q/" for lines and the
// closing signature, and sends "x/2/" only once all of it is stored. Printing the Z before that
// would close the day without its journal.
TEST_P(JournalZReport, TransfersTheJournalBeforeTheZ)
{
    const TZTransferCase &c = GetParam();
    TMicrelecJournalDM &d = openJournal();
    TJournalRecorder journal(d);
    // Runs after the recorder is attached, since some cases change what the recorder will answer.
    c.arrange(device, journal);
    // The result does not say whether the Z was printed: several cases return true without it,
    // among them a refused store. Hence the separate check for "x/2/" below.
    EXPECT_EQ(d.PrintZReport(), c.result);
    EXPECT_EQ(device.Commands.contains(QStringLiteral("x/2/")), c.zPrinted);
    EXPECT_EQ(journal.Calls, c.calls);
    // Holds on every path, successful or broken off. A flag left set here would outlive the
    // report.
    EXPECT_EQ(d.CommandInProgress, 0);
    // Only the case with a refused begin sends no "A/". A start the device rejects still comes in
    // here, so the pause has to run after a failed transfer too.
    if (device.Commands.contains(QStringLiteral("A/"))) {
        // The display keeps off the printer for 30 s after the report.
        EXPECT_TRUE(d.StopScrollTimer.isActive());
        const qsizetype sent = device.Commands.size();
        // A text held back by the pause counts as success, so the caller has no reason to repeat
        // it.
        EXPECT_TRUE(d.DisplayText(1, QStringLiteral("ΓΑΛΑ")));
        EXPECT_EQ(device.Commands.size(), sent);
        // Stopped by hand in place of waiting out the pause. The same text then reaches the
        // printer, filled up with spaces.
        d.StopScrollTimer.stop();
        EXPECT_TRUE(d.DisplayText(1, QStringLiteral("ΓΑΛΑ")));
        EXPECT_EQ(device.Commands.last(), QStringLiteral("7/1/ΓΑΛΑ                /"));
    }
}

// Shared by the case that stores everything and the one whose store is refused: both make the same
// calls and differ only in whether the Z follows. The 7 is the number of the coming Z, one more
// than the last.
const QStringList twoLines {QStringLiteral("begin "), QStringLiteral("line ΓΡΑΜΜΗ 1 "),
                            QStringLiteral("line Α/Β "), QStringLiteral("store ΥΠΟΓΡΑΦΗ 7 ")};

// A reply to "Q/" starts with its phase: 0 carries a line, 1 and 2 mean poll again, 3 carries the
// signature and ends the transfer. A phase 4, or a 1 before the first line, breaks the transfer
// off with "abort 1".
INSTANTIATE_TEST_SUITE_P(
    Phases, JournalZReport,
    ::testing::Values(
        TZTransferCase {"AllStored",
                        [](TMicrelecDevice &device, TJournalRecorder &) {
                            device.QueueJournalLines({QStringLiteral("ΓΡΑΜΜΗ 1"), QStringLiteral("Α/Β")},
                                                     QStringLiteral("ΥΠΟΓΡΑΦΗ"));
                        },
                        true, true, twoLines},
        TZTransferCase {"PhasesOneAndTwoArePolledOver",
                        [](TMicrelecDevice &device, TJournalRecorder &) {
                            // Phases 1 and 2 come without text and must leave no call in the
                            // journal: it goes straight from the line to the store.
                            device.Queued[QStringLiteral("Q/")]
                                = {Reply {0, -1, -1, QStringLiteral("0/ΓΡΑΜΜΗ 1/")},
                                   Reply {0, -1, -1, QStringLiteral("1//")},
                                   Reply {0, -1, -1, QStringLiteral("2//")},
                                   Reply {0, -1, -1, QStringLiteral("3/ΥΠΟΓΡΑΦΗ/")}};
                        },
                        true,
                        true,
                        {QStringLiteral("begin "), QStringLiteral("line ΓΡΑΜΜΗ 1 "),
                         QStringLiteral("store ΥΠΟΓΡΑΦΗ 7 ")}},
        TZTransferCase {"FirstPhaseOutOfOrder",
                        [](TMicrelecDevice &device, TJournalRecorder &) {
                            // The first reply has to be a line or the closing signature. A 1 at
                            // this point aborts before anything is recorded, yet PrintZReport
                            // returns true.
                            device.Queued[QStringLiteral("Q/")] = {Reply {0, -1, -1, QStringLiteral("1//")}};
                        },
                        true,
                        false,
                        {QStringLiteral("begin "), QStringLiteral("abort 1")}},
        TZTransferCase {"PhaseFourLater",
                        [](TMicrelecDevice &device, TJournalRecorder &) {
                            device.Queued[QStringLiteral("Q/")] = {Reply {0, -1, -1, QStringLiteral("0/L/")},
                                                                   Reply {0, -1, -1, QStringLiteral("4//")}};
                        },
                        true,
                        false,
                        {QStringLiteral("begin "), QStringLiteral("line L "), QStringLiteral("abort 1")}},
        TZTransferCase {
            "LineNotStoredStopsBeforeTheZ",
            [](TMicrelecDevice &device, TJournalRecorder &journal) {
                device.QueueJournalLines({QStringLiteral("ΓΡΑΜΜΗ 1"), QStringLiteral("Α/Β")},
                                         QStringLiteral("ΥΠΟΓΡΑΦΗ"));
                // The program failing to keep a line ends the transfer with "abort 2" and a false
                // result. This differs from a phase error, which aborts with 1 and returns true.
                journal.RefuseLine = 1;
            },
            false,
            false,
            {QStringLiteral("begin "), QStringLiteral("line ΓΡΑΜΜΗ 1 "), QStringLiteral("abort 2")}},
        TZTransferCase {"StoreRefused",
                        [](TMicrelecDevice &device, TJournalRecorder &journal) {
                            device.QueueJournalLines({QStringLiteral("ΓΡΑΜΜΗ 1"), QStringLiteral("Α/Β")},
                                                     QStringLiteral("ΥΠΟΓΡΑΦΗ"));
                            // All lines went through and only the final store fails. No abort
                            // follows, and the Z must not be printed.
                            journal.RefuseStore = 1;
                        },
                        true, false, twoLines},
        TZTransferCase {
            "PollFailingMidTransfer",
            [](TMicrelecDevice &device, TJournalRecorder &) {
                // Two lines arrive, then the third poll is answered with status 6. A device error
                // makes PrintZReport return false, with neither a store nor an abort call after
                // the lines already handed over.
                device.Queued[QStringLiteral("Q/")]
                    = {Reply {0, -1, -1, QStringLiteral("0/ΓΡΑΜΜΗ 1/")},
                       Reply {0, -1, -1, QStringLiteral("0/Α/Β/")}, Reply {6, -1, -1, QString()}};
            },
            false,
            false,
            {QStringLiteral("begin "), QStringLiteral("line ΓΡΑΜΜΗ 1 "), QStringLiteral("line Α/Β ")}},
        TZTransferCase {"BeginRefusedSendsNothing",
                        [](TMicrelecDevice &, TJournalRecorder &journal) { journal.BeginAnswer = false; },
                        true,
                        false,
                        {QStringLiteral("begin ")}},
        TZTransferCase {"StartRefused",
                        [](TMicrelecDevice &device, TJournalRecorder &) {
                            // The device rejects the start with status 10. The journal has been
                            // begun by then, but no poll and no further journal call follows.
                            device.Queued[QStringLiteral("A/")] = {Reply {10, -1, -1, QString()}};
                        },
                        false,
                        false,
                        {QStringLiteral("begin ")}}),
    [](const ::testing::TestParamInfo<TZTransferCase> &info) { return std::string(info.param.name); });

TEST_F(JournalTest, ZStoresWithTheDeviceClock)
{
    TMicrelecJournalDM &d = openJournal();
    TJournalRecorder journal(d);
    // A journal without lines is still valid: the signature alone completes the transfer.
    device.QueueJournalLines({}, QStringLiteral("END"));
    ASSERT_TRUE(d.PrintZReport());
    // The clock comes from the "t/" answer, turned round from "140324" to 20240314 so that dates
    // sort as numbers. The computer's own clock plays no part in it.
    EXPECT_EQ(journal.Clock, std::make_pair(20240314, 101500));
    // Clock, status, "9/" and the last Z record are all read before "A/" starts the transfer. The
    // number 7 to store under is derived from that last record, so it must be known by then.
    EXPECT_EQ(device.Commands.mid(0, 5),
              QStringList({QStringLiteral("t/"), QStringLiteral("?/"), QStringLiteral("9/"),
                           QStringLiteral("R/0/"), QStringLiteral("A/")}));
}

// The model variants and the display through the printer.

TEST_F(JournalTest, PosiShowsTheCustomerDisplayOnThePrinter)
{
    TPosiFiscalDM &d = openJournal<TPosiFiscalDM>();
    ASSERT_NE(d.GetDisplay(0), nullptr);
    auto *display = qobject_cast<TMicrelecJournalDisplayDM *>(d.GetDisplay(0));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->Width, 16);
    QString text = QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ1");
    ASSERT_TRUE(display->WriteLine(1, text, 0));
    // WriteLine changes the caller's string: 12 characters are filled up to the display's width of
    // 16. The printer command fills the same text up to 20, so the two lengths differ on purpose.
    EXPECT_EQ(text, QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ1    "));
    EXPECT_EQ(device.Commands.last(), QStringLiteral("7/1/ΓΑΛΑ ΦΡΕΣΚΟ1        /"));
    // A write of the display's own (a kind above 0) stays off the printer.
    const qsizetype sent = device.Commands.size();
    text = QStringLiteral("ΑΛΛΟ");
    EXPECT_TRUE(display->WriteLine(2, text, 1));
    EXPECT_EQ(device.Commands.size(), sent);
}

// This variant turns down calls that the base journal driver accepts or that depend on the mode,
// and it does so before sending anything.
TEST_F(JournalTest, PosiVariants)
{
    TPosiFiscal3DM &d = openJournal<TPosiFiscal3DM>();
    d.SetVatRates({0, 13, 24});
    const qsizetype sent = device.Commands.size();
    // The clock cannot be set through this model, though the same call sends a "T/" command on the
    // base driver.
    EXPECT_FALSE(d.SetDateTime(QDateTime(QDate(2025, 1, 5), QTime(14, 7, 9))));
    TFiscCmdRec coupon;
    coupon.Description = QStringLiteral("ΚΟΥΠΟΝΙ");
    coupon.Value = 2;
    coupon.VatCode = QStringLiteral("1");
    // A coupon is refused in the normal mode. The same record is accepted further down, once print
    // mode 1 turns it into plain text.
    EXPECT_FALSE(d.SendLine(FiscalLineKind::Coupon, coupon));
    EXPECT_EQ(device.Commands.size(), sent);

    // Attribute 5 is taken straight from the answer. The expected VAT index 1 appears in none of
    // its fields, so it is derived and not copied.
    device.Answers[QStringLiteral("D/2/")] = QStringLiteral("ΤΜΗΜΑ 2/0/5/10.5/3/");
    EditDepartmentRecord(d)->Number = 2;
    ASSERT_TRUE(d.ReadDepartments());
    EXPECT_EQ(d.GetDepartmentRecord().VatIndex, 1);
    EXPECT_EQ(d.GetDepartmentRecord().Attribute, 5);

    EditSettings(d)->PrintMode = 1;
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Coupon, coupon));
    // "%-20.20s%14.2f" in the program's number format, fitted to the 40 characters of the line.
    const QString couponLine = QStringLiteral("P/ΚΟΥΠΟΝΙ - ΕΚΠΤΩΣΗ") + QString(3 + 9, u' ')
        + QStringLiteral("-2,00") + QString(6, u' ') + QStringLiteral("/1/");
    // The name has 17 characters and is filled up to 20, then "-2,00" is set right in 14, which
    // makes 34. Six more spaces complete the 40. The coupon's value 2 is printed as a deduction.
    EXPECT_EQ(device.Commands.last(), couponLine);
    // Style 4 is printed on half the width.
    ASSERT_TRUE(d.OpenReceipt({}, {}, {}));
    // The heading has 17 characters and is filled up to 20, half of the 40 character line. In
    // print mode 1 opening a receipt only prints this text.
    EXPECT_EQ(device.Commands.last(), QStringLiteral("P/ΠΑΡΑΝΟΜΗ ΑΠΟΔΕΙΞΗ   /4/"));
}

// Outside print mode 1 CutPaper sends nothing but returns true, so a caller can ask for a cut at
// any time without handling a refusal. In print mode 1 it sends "k/1/".
TEST_F(JournalTest, EasyFiscalCutsOnlyOutsideAFiscalDocument)
{
    TEasyFiscalDM &d = openJournal<TEasyFiscalDM>();
    const qsizetype sent = device.Commands.size();
    EXPECT_TRUE(d.CutPaper());
    EXPECT_EQ(device.Commands.size(), sent);
    EditSettings(d)->PrintMode = 1;
    EXPECT_TRUE(d.CutPaper());
    // The clerk number becomes the last field of the X report command, "x/1/3/". A status query
    // follows the report.
    d.SetClerkNumber(3);
    EXPECT_TRUE(d.PrintXReport());
    EXPECT_EQ(device.Commands.mid(sent),
              QStringList({QStringLiteral("k/1/"), QStringLiteral("x/1/3/"), QStringLiteral("?/")}));
}

// A plain test without the fixture, because the port must not exist. OpenDevice fails, yet the
// mode has to be corrected by then, since the program relies on it to treat these models as fiscal
// printers.
TEST(MicrelecJournalModels, SamsungAndNcrAreFiscalPrintersEvenWithoutTheirPort)
{
    TQuietLineClock clock;
    // Declared after the clock it refers to, so it is destroyed first and never outlives it.
    const TScopedHook<TTickClock> clockHook {TickClock(), clock.Clock()};
    QByteArray settings(16, '\0');
    settings[0] = 40; // a port no test provides
    for (const qint32 code : {125, 129, 130}) {
        SCOPED_TRACE(code);
        const std::unique_ptr<TMicrelecDM> driver = FindMicrelecModel(code)->Make();
        EditSettings(*driver)->Params = settings;
        // Starts from a different value, so that the 2 found afterwards can only have been written
        // by the driver.
        EditSettings(*driver)->Mode = 0;
        EXPECT_FALSE(driver->OpenDevice());
        EXPECT_EQ(driver->Settings().Mode, 2);
        EXPECT_EQ(driver->GetDisplay(0), nullptr);
    }
}

} // namespace
