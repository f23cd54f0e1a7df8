/*
 * Checks the fiscal printer object byte by byte: how calls become commands, which parameters and
 * status bits stop them, and how notifications become result codes. addPrinter starts the system
 * with printer 56 and clears the fake's recordings. A command is then written and waits for a
 * completion message, which the fake posts by itself unless a test sets Outcome to withhold it or
 * to report an error. Result 0 means done, negative values come from the printer object's own
 * checks and waits, and the other codes stand for printer errors.
 */
#include "ibmpos_fakelibrary.h"

#include "devices/drivers/fiscal/ibm/PosFiscalPrinter.h"

#include <gtest/gtest.h>

namespace {

class IbmPosPrinterTest : public ::testing::Test, protected PosSystemFixture
{
protected:
    // The model has to be set before the device is reported, because it decides which printer
    // class is created. The system owns the printer. A failed EXPECT does not end the test and the
    // pointer may be null, so callers assert it before use.
    TPosFiscalPrinter *addPrinter(qint32 model = 0)
    {
        system->PrinterModel = model;
        EXPECT_EQ(Start(), 0);
        fake->AddDevice(3, 56);
        Pump();
        auto *printer = dynamic_cast<TPosFiscalPrinter *>(system->GetDevice(56));
        EXPECT_TRUE(printer && printer->Enabled);
        fake->Writes.clear();
        fake->Ioctls.clear();
        return printer;
    }
};

TEST_F(IbmPosPrinterTest, CommandsAreEncodedAsThePrinterReadsThem)
{
    TPosFiscalPrinter *printer = addPrinter();
    ASSERT_NE(printer, nullptr);
    const QByteArray blank24(24, ' ');
    struct Case
    {
        const char *name;
        std::function<qint32()> run;
        QList<QByteArray> sent;
    };
    // Amounts are whole hundredths in ten digits, followed by a two-digit VAT code where there is
    // one: 1250 with code 2 is 000000125002. A text of 30 characters is split at 24; the first
    // part has 12 blanks where the amount would be, so the amount is sent once, with the last
    // part. Negative amounts are sent as their absolute value.
    const Case cases[] = {
        {"VAT rates", [&] { return printer->SetVatRates(6.5, 13, 23, 36, 0); },
         {QByteArray("\x21\x00", 2) + "06501300230036000000"}},
        {"feed 2,20", [&] { return printer->Feed(2, 20); }, {QByteArray("\xEC\x1F")}},
        {"feed 1,1", [&] { return printer->Feed(1, 1); }, {QByteArray("\xEC\x01")}},
        {"item split at 24", [&] { return printer->PrintItem(QString(24, u'a') + u"bcdefg"_qs, 1250, 0, 2); },
         {QByteArray("\xD2\x00", 2) + QByteArray(24, 'a') + QByteArray(12, ' '),
          QByteArray("\xD2\x00", 2) + QByteArray("bcdefg").leftJustified(24) + "000000125002"}},
        {"emphasized item", [&] { return printer->PrintItem(u"ΑΒ"_qs, 5, 3, 1); },
         {QByteArray("\xD2\x28") + QByteArray("\xA4\xA5").leftJustified(24) + "000000000501"}},
        {"negative refund", [&] { return printer->PrintRefund(u"X"_qs, -300, 0, 5); },
         {QByteArray("\xD3\x40") + QByteArray("X").leftJustified(24) + "000000030005"}},
        {"void", [&] { return printer->PrintVoid(u"X"_qs, 300, 0, 5); },
         {QByteArray("\xD3\x01") + QByteArray("X").leftJustified(24) + "000000030005"}},
        {"subtotal discount", [&] { return printer->PrintSubtotalAdjustment1(u"D"_qs, -50, 0); },
         {QByteArray("\xD9\x41") + QByteArray("D").leftJustified(24) + "0000000050"}},
        {"payment", [&] { return printer->PrintPayment(u"CASH"_qs, 1000, 3); },
         {QByteArray("\xD5\x28") + QByteArray("CASH").leftJustified(12) + "0000001000"}},
        {"header line 2", [&] { return printer->SetHeaderLine(2, u"H"_qs, 8); },
         {QByteArray("\xD7\x1A") + QByteArray("H").leftJustified(36)}},
        {"wide coupon line", [&] { return printer->PrintWideLine(u"W"_qs, 16); },
         {QByteArray("\xEB\x06") + QByteArray("W").leftJustified(86)}},
        {"text line", [&] { return printer->PrintTextLine(u"T"_qs, 3); },
         {QByteArray("\x03\x05") + QByteArray("T").leftJustified(30)}},
        {"line 38", [&] { return printer->PrintLine38(QString(40, u'x'), 0); },
         {QByteArray("\xEA\x00", 2) + QByteArray(38, 'x')}},
        {"open receipt", [&] { return printer->OpenReceipt(1, 3); }, {QByteArray("\x01\x00", 2) + "0001003"}},
        {"Z report", [&] { return printer->PrintZReport(12, 1); }, {QByteArray("\x13\x00", 2) + "0012001"}},
        {"close", [&] { return printer->CloseReceipt(); }, {QByteArray("\x06\x00", 2)}},
        {"cut", [&] { return printer->CutPaper(); }, {QByteArray("\xEE\x01")}},
        {"drawer of the 4694 printer sends nothing", [&] { return printer->OpenDrawer(); }, {}},
    };
    for (const Case &c : cases) {
        fake->Writes.clear();
        EXPECT_EQ(c.run(), 0) << c.name;
        EXPECT_EQ(fake->Commands(), c.sent) << c.name;
        // Counts the raw writes, which Commands leaves out in part: the split item makes 4 writes
        // for its 2 commands, and the drawer case makes none and still succeeds.
        EXPECT_EQ(fake->Writes.size(), 2 * c.sent.size()) << c.name << ": each command follows an F9 00";
    }
}

TEST_F(IbmPosPrinterTest, ParametersOutOfRangeSendNothing)
{
    TPosFiscalPrinter *printer = addPrinter();
    ASSERT_NE(printer, nullptr);
    // VAT codes run from 1 to 5, so 6 and 0 are refused. An item may not be negative, while a
    // refund of -300 is accepted.
    EXPECT_EQ(printer->PrintItem(u"A"_qs, 100, 0, 6), -1);
    EXPECT_EQ(printer->PrintItem(u"A"_qs, -1, 0, 1), -1);
    EXPECT_EQ(printer->PrintRefund(u"A"_qs, 100, 0, 0), -1);
    EXPECT_EQ(printer->SetHeaderLine(7, u"A"_qs, 0), -1);
    // Looks at Writes and not Commands, so that a lone F9 00 would be noticed too: the check must
    // come before the first byte is sent.
    EXPECT_TRUE(fake->Writes.isEmpty());
}

TEST_F(IbmPosPrinterTest, NoCompletionWithinTheWaitIsATimeOutAndAReset)
{
    TPosFiscalPrinter *printer = addPrinter();
    ASSERT_NE(printer, nullptr);
    // Withholds the completion of the close command alone; the F9 00 ahead of it must still
    // complete, or the wait would end there instead.
    fake->Outcome = [this](qint32 handle, const QByteArray &command) {
        if (command != QByteArray("\x06\x00", 2))
            PostPosMessage(fake->Window, 0x4212, quint32(handle), 0);
    };
    const qint64 start = now;
    EXPECT_EQ(printer->CloseReceipt(), -2);
    // The fixture's clock moves 100 ms with each pause, so the full time limit passes without real
    // waiting.
    EXPECT_GT(now - start, TPosFiscalPrinter::CommandTimeoutMs);
    EXPECT_TRUE(fake->IoctlCodes().contains(4905));
    EXPECT_EQ(fake->IoctlCodes().last(), 4903);
    // A printer left busy would answer -2 to each later command without sending it.
    EXPECT_EQ(printer->Busy, 0);
}

TEST_F(IbmPosPrinterTest, ErrorNotificationsBecomeResultCodes)
{
    TPosFiscalPrinter *printer = addPrinter();
    ASSERT_NE(printer, nullptr);
    const struct
    {
        qint32 notified, result;
    } cases[] = {{1, 13335}, {8, 13332}, {16384, 13524}, {16385, 13525}, {32768, 13335}, {77, 13526}};
    for (const auto &c : cases) {
        // The lambda stays in the fake after the loop pass ends, so it copies c. Only the cancel
        // command 07 00 fails. The error number travels in the upper half of the message parameter
        // above the handle, and the unsigned cast lets 32768 use the top bit.
        fake->Outcome = [this, c](qint32 handle, const QByteArray &command) {
            const bool fails = command == QByteArray("\x07\x00", 2);
            PostPosMessage(fake->Window, fails ? 0x4205 : 0x4212, quint32(handle) | quint32(c.notified) << 16, 0);
        };
        EXPECT_EQ(printer->CancelReceipt(), c.result) << c.notified;
    }
}

TEST_F(IbmPosPrinterTest, StatusBitsGuardEveryCommand)
{
    TPosFiscalPrinter *printer = addPrinter();
    ASSERT_NE(printer, nullptr);
    // Attribute 150 holds the status bits that are looked at before a command is written. Bit 2
    // stops the close with 206 but lets the status request through; bit 0 stops the close with
    // 13335.
    fake->Attributes[150] = 0x04;
    EXPECT_EQ(printer->CloseReceipt(), 206);
    TPosFiscalPrinter::TStatusRecord record{};
    EXPECT_EQ(printer->ReadStatusRecord(record), 0) << "the status request passes bit 2";
    fake->Attributes[150] = 0x01;
    EXPECT_EQ(printer->CloseReceipt(), 13335);
    // The one command is the status request; neither refused close sent anything.
    EXPECT_TRUE(fake->Commands().size() == 1);
    printer->Busy = 1;
    EXPECT_EQ(printer->CloseReceipt(), -2);
    // Cleared by hand, because no command is running whose end would do it.
    printer->Busy = 0;
}

TEST_F(IbmPosPrinterTest, StatusRecordTakesItsBigEndianFields)
{
    TPosFiscalPrinter *printer = addPrinter();
    ASSERT_NE(printer, nullptr);
    QByteArray reply(188, '\0');
    reply[17] = char(0x20);
    // The high byte comes first: 04 D2 is 4 * 256 + 210 = 1234, and 01 02 below is 256 + 2 = 258.
    reply.replace(22, 4, QByteArray("\x00\x00\x04\xD2", 4)); // 1234
    reply.replace(134, 2, QByteArray("\x01\x02", 2));         // 258
    reply.replace(172, 10, "AB12345678");
    reply.replace(182, 6, QByteArray("\x00\x01\x00\x02\x00\x03", 6));
    fake->StatusReply = reply;
    TPosFiscalPrinter::TStatusRecord record{};
    ASSERT_EQ(printer->ReadStatusRecord(record), 0);
    EXPECT_EQ(record[17], 0x20);
    EXPECT_EQ(TPosFiscalPrinter::RecordInt32(record, 22), 1234);
    EXPECT_EQ(TPosFiscalPrinter::RecordUInt16(record, 134), 258);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&record[172]), 10), QByteArray("AB12345678"));
    // The last two bytes of the reply, 186 and 187, are read at 187 in the record, one place
    // further on, while the fields checked above keep their offsets.
    EXPECT_EQ(TPosFiscalPrinter::RecordUInt16(record, 187), 3);

    // One byte short of 188, so the whole reply is refused and not read in part.
    fake->StatusReply = QByteArray(187, '\0');
    EXPECT_EQ(printer->ReadStatusRecord(record), -1);

    // The total command carries the record's receipt total.
    fake->StatusReply = reply;
    fake->Writes.clear();
    // The call is given no amount; the 1234 comes from bytes 22 to 25 of the status record. Only
    // the last command is compared, since a status request may go ahead of it.
    EXPECT_EQ(printer->PrintTotal(4), 0);
    EXPECT_EQ(fake->Commands().last(), QByteArray("\xD4\x01") + "0000001234");
}

TEST_F(IbmPosPrinterTest, SureMarkVariantLayout)
{
    TPosFiscalPrinter *printer = addPrinter(1);
    ASSERT_NE(dynamic_cast<TPos4610GB5FiscalPrinter *>(printer), nullptr);
    // This model splits at 29 characters, has a third byte in the command head and puts the amount
    // before the text. The 30 characters give a first line with 12 blanks and 29 letters, then
    // 0000000100 and 01 ahead of the single b.
    EXPECT_EQ(printer->PrintItem(QString(29, u'a') + u"b"_qs, 100, 0, 1), 0);
    const QByteArray head("\xD2\x00\x00", 3);
    EXPECT_EQ(fake->Commands(),
              (QList<QByteArray>{head + QByteArray(12, ' ') + QByteArray(29, 'a') + QByteArray(6, ' '),
                                 head + "000000010001" + QByteArray("b").leftJustified(29) + QByteArray(6, ' ')}));
    fake->Writes.clear();
    EXPECT_EQ(printer->OpenDrawer(), 0);
    EXPECT_EQ(fake->Commands(), QList<QByteArray>{QByteArray("\xCD\x00\x00\x50\x50", 5)});
    // A length the other printer model accepts is one byte too short here, so the two record sizes
    // must not be mixed up.
    fake->StatusReply = QByteArray(188, '\0');
    TPosFiscalPrinter::TStatusRecord record{};
    EXPECT_EQ(printer->ReadStatusRecord(record), -1) << "the 4610 replies 189 bytes";
}

} // namespace
