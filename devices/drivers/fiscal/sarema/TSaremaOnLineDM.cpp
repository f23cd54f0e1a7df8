// The operations of the Sarema XT on-line driver: the register's records
// (fiscal data, items, departments, VAT rates, totals, header) read with
// DumpFile and written with WriteRecord, its reports, key-lock modes and
// display, and the sales window's receipt typed as key sequences.
#include "TSaremaOnLineDM.h"
#include "SaremaBytes.h"
#include "SaremaModels.h"

#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/ticktimer.h>

#include <utility>

using namespace sarema_bytes;

namespace sarema_online {

// Limits the whole wait for the transaction in SendItem; frames that arrive do not restart it.
constexpr qint64 transactionTicks = 108;
// The longest silence RunReport accepts; each valid frame restarts it.
constexpr qint64 reportSilenceTicks = 36;

// Cents as the register's key sequences take them.
QByteArray centsText(double amount)
{
    // The amount goes out as whole cents without a separator: 12.34 becomes "1234".
    return QByteArray::number(RoundToScaledInteger(2, 100, amount));
}

// Amounts are stored as 32-bit cents, so 1234 reads as 12.34.
double amountOf(const QByteArray &record, qsizetype at)
{
    return RoundDecimals(2, int32At(record, at) / 100.0);
}

// Quantities are stored as 32-bit thousandths, so 1500 reads as 1.5.
double quantityOf(const QByteArray &record, qsizetype at)
{
    return RoundDecimals(3, int32At(record, at) / 1000.0);
}

// Digits of a text only, as a number; -1 when there are none.
int digitsOf(const QString &text)
{
    // Everything between the digits is dropped, so " 00 12" gives 12. A number too large for int
    // gives -1 as well, because toInt fails.
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : -1;
}

// The register's display shows only these shapes.
const QString displayFrom = QStringLiteral(u"KMSVWZabcdefghijklmnopqrstuvwxyzΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ");
// Pairs with displayFrom position by position, so both must keep the same length: DisplayText
// indexes this one with a position found in the other. 'k' is shown as 'H' and 'Σ' as '5'; a '_'
// stands where no shape comes close.
const QString displayTo = QStringLiteral("HN5UU2ABCDEFGHIJHLNNOPQR5TUUUXY2AB_DE2H8IH_NN_ONP5TY____");

} // namespace sarema_online

using namespace sarema_online;

TSaremaOnLineDM::TSaremaOnLineDM(QObject *parent)
    : T_AsynchPointOfSalesDM(parent)
{
    ModelName = QStringLiteral("SAREMA XT 232 On-Line");
    m_settings.Mode = 1;
    ParamFormKind = 4;
    PrintWidth = 24;
    DefaultParams = QByteArray(16, '\0');
    DefaultParams[1] = 6;
    DefaultParams[3] = 1;
    DefaultParams[4] = 1;
    m_wake.setSingleShot(true);
    m_wake.setInterval(2);
    // BytesRead is counted from the growth of ReceiveBuffer over the call, not from the announced
    // count.
    ComPort->SetDataAvailable([this](qint64 count) {
        const qsizetype before = ReceiveBuffer.size();
        ComPortTriggerAvail(count);
        BytesRead += ReceiveBuffer.size() - before;
    });
}

TSaremaOnLineDM::~TSaremaOnLineDM() = default;

bool TSaremaOnLineDM::OpenDevice()
{
    const bool opened = T_AsynchPointOfSalesDM::OpenDevice();
    // Only an empty place is filled, so a display that is already there survives closing and
    // reopening the device.
    if (opened && !Displays[0]) {
        Displays[0] = std::make_unique<TSaremaXTDisplayDM>();
        Displays[0]->Connect(this, QByteArray());
    }
    return opened;
}

bool TSaremaOnLineDM::IsConnected()
{
    TraceText(QStringLiteral("\r\n"));
    // An exchange is already under way, which shows the link is in use. Reading the fiscal number
    // now would start another exchange inside it.
    if (LinkBusy != 0) {
        TraceLine(QStringLiteral("Connected(*)"), QStringLiteral("inUse\r\n"), 0);
        return true;
    }
    TraceLine(QStringLiteral("Connected(+)"), QString(), 0);
    bool result = false;
    {
        // Keep leaves the port's handler on, unlike the Detach scopes of the reports and sale
        // lines. The block ends the scope before the closing trace line.
        const TExchangeScope busy(*this, TExchangeScope::Keep, {LinkBusy});
        result = ReadFiscalNumber();
    }
    TraceLine(QStringLiteral("Connected(-)"), QString(), 0);
    return result;
}

// Reads the 46-byte fiscal record and rewrites its last 12 bytes, the fiscal number, from the
// register's character set into the program's. The number is padded or cut to 12 bytes so that the
// record keeps its length and offsets.
bool TSaremaOnLineDM::ReadFiscalRecord()
{
    if (!succeeded(DumpFile(1, '~', 46, FiscalRecord)))
        return false;
    const QString number
        = ConvertDeviceText(ConvertCodePage(FiscalRecord.mid(34, 12), CodePageWindowsGreek), 0);
    FiscalRecord.replace(34, 12, ConvertCodePage(number, CodePageWindowsGreek).leftJustified(12, ' ', true));
    return true;
}

// Takes the fiscal number and the register's sizes from the fiscal record. PluCount and
// DepartmentCount bound the batch driver's loops, and RecordFormat decides how ReadPluTable and
// ProgramPlu lay out an item, so this must succeed before those are used. On failure the earlier
// values stay.
bool TSaremaOnLineDM::ReadFiscalNumber()
{
    TraceLine(QStringLiteral("GetFiscalNo(+)"), QString(), 0);
    const bool result = ReadFiscalRecord();
    if (result) {
        FiscalNumber = ConvertCodePage(FiscalRecord.mid(34, 12), CodePageWindowsGreek);
        FiscalNumber.remove(u' ');
        FiscalNumber.remove(QChar(0));
        PluCount = word16At(FiscalRecord, 4);
        DepartmentCount = quint8(FiscalRecord.at(3));
        RecordFormat = ConvertDeviceText(FiscalNumber, 0).startsWith(QStringLiteral(u"ΗΖ")) ? 1 : 0;
    }
    TraceLine(QStringLiteral("GetFiscalNo(-)"),
        (result ? QStringLiteral("ok ") : QStringLiteral("*** ERROR *** ")) + FiscalNumber, 0);
    return result;
}

// TotalNumber selects the record, which holds a 16-bit count followed by an amount in cents.
bool TSaremaOnLineDM::ReadDeviceTotals()
{
    QByteArray record;
    if (!succeeded(DumpFile(TotalNumber, '1', 6, record)))
        return false;
    TotalCount = word16At(record, 0);
    TotalAmount = amountOf(record, 2);
    return true;
}

// Reads the item of ItemRec.PluNumber into ItemRec, which is left unchanged when the read fails.
// The 37-byte record holds department and flags at 0, price at 2, sales figures from 6 and the
// text at 22.
bool TSaremaOnLineDM::ReadPluTable()
{
    TraceText(QStringLiteral("\r\n"));
    TraceLine(QStringLiteral("GetPlu(+)"), QString::asprintf("[%3.3d]", ItemRec.PluNumber), 0);
    if (RecordFormat != 0 && RecordFormat != 1)
        return false;
    // Showing only every tenth number spares the link, as each display text is an exchange of its
    // own.
    if (ItemRec.PluNumber % 10 == 0)
        DisplayText(1, QString::asprintf("PLU %3.3d", ItemRec.PluNumber));
    QByteArray record;
    const bool result = succeeded(DumpFile(ItemRec.PluNumber, 'P', 37, record));
    if (result) {
        ItemRec.Description = TextOfRecord(record.mid(22, 15));
        if (RecordFormat == 0) {
            ItemRec.Department = quint8(record.at(1)) + 1;
            ItemRec.PluFlags = quint8(record.at(0));
        } else {
            // Format 1 packs both values into one word: bits 0-4 are the department less one, bit
            // 5 is the lowest flag and bits 11-15 are the upper flags. 0x8062 gives department 3
            // and flags 0x81.
            const quint16 word = word16At(record, 0);
            ItemRec.Department = (word & 0x1F) + 1;
            ItemRec.PluFlags = ((word >> 8) & 0xF8) + ((word & 0x20) >> 5);
        }
        ItemRec.Price = amountOf(record, 2);
        ItemRec.SoldQuantity = quantityOf(record, 6);
        ItemRec.SoldAmount = amountOf(record, 10);
        // The second pair is stored the other way round from the first, with the amount at 14
        // before the quantity at 18.
        ItemRec.SoldQuantity2 = quantityOf(record, 18);
        ItemRec.SoldAmount2 = amountOf(record, 14);
    }
    TraceLine(
        QStringLiteral("GetPlu(-)"), result ? QStringLiteral("ok ") : QStringLiteral("*** ERROR *** "), 0);
    return result;
}

bool TSaremaOnLineDM::FetchPluSales()
{
    return ReadPluTable();
}

// Reads settings and sales of department DepRec.Number in one 64-byte record, which is why
// FetchDepartmentSales only calls this. DepRec keeps its old values when the read fails.
bool TSaremaOnLineDM::ReadDepartments()
{
    DisplayText(1, QString::asprintf("DEP %3.3d", DepRec.Number));
    QByteArray record;
    if (!succeeded(DumpFile(DepRec.Number, 'R', 64, record)))
        return false;
    // The VAT index is in the top three bits, counted from 0 there and from 1 here: a word of
    // 0x2000 gives 2.
    DepRec.VatIndex = (word16At(record, 0) >> 13) + 1;
    DepRec.Figures1.Count = word16At(record, 9);
    DepRec.Figures2.Count = word16At(record, 11);
    DepRec.Figures1.Quantity = quantityOf(record, 13);
    DepRec.Figures1.Amount1 = amountOf(record, 17);
    // The record keeps the third amount before the second, in both groups of figures.
    DepRec.Figures1.Amount3 = amountOf(record, 21);
    DepRec.Figures1.Amount2 = amountOf(record, 25);
    DepRec.FurtherAmount = amountOf(record, 29);
    DepRec.Figures2.Quantity = quantityOf(record, 33);
    DepRec.Figures2.Amount1 = amountOf(record, 37);
    DepRec.Figures2.Amount3 = amountOf(record, 41);
    DepRec.Figures2.Amount2 = amountOf(record, 45);
    DepRec.Name = TextOfRecord(record.mid(49, 15));
    return true;
}

bool TSaremaOnLineDM::FetchDepartmentSales()
{
    return ReadDepartments();
}

bool TSaremaOnLineDM::ReadVatRates(TArrVatData &rates)
{
    DisplayText(1, QStringLiteral("VAT 1-5"));
    QByteArray record;
    if (!succeeded(DumpFile(1, '6', 5, record)))
        return false;
    rates.clear();
    // A filler at index 0 lets the VAT indexes 1 to 5 of the departments address the list
    // directly.
    rates.append(0);
    for (int i = 0; i < 5; ++i)
        rates.append(quint8(record.at(i)));
    return true;
}

bool TSaremaOnLineDM::FetchHeaderLines()
{
    // Before the fiscal record has been read it is empty, and the count is then 0.
    const int count = FiscalRecord.size() > 16 ? quint8(FiscalRecord.at(16)) : 0;
    for (int n = 1; n <= count; ++n) {
        QByteArray record;
        DumpFile(n, '3', 10, record);
    }
    return true;
}

// Types the mode letter, then the number with 'F' ("z", then "1F"), and handles the report's
// frames as they arrive. It ends at a status frame, which says the register is waiting again, or
// after reportSilenceTicks without a valid frame; both ends return true.
bool TSaremaOnLineDM::RunReport(char mode, qint32 n)
{
    const TExchangeScope scope(*this, TExchangeScope::Detach, {LinkBusy, Busy});
    // Taken off so that receipt-end frames arriving during the report do not reach the host as
    // closed sales. TPutBack restores it on every way out, including the early return.
    const auto closure = std::exchange(OnCloseReceipt, nullptr);
    struct TPutBack
    {
        TSaremaOnLineDM &driver;
        decltype(closure) saved;
        ~TPutBack() { driver.OnCloseReceipt = saved; }
    } putBack { *this, closure };

    if (!succeeded(SynchroWrite(QByteArray(1, mode), false))
        || !succeeded(SynchroWrite(QByteArray::number(n) + 'F', false)))
        return false;
    m_capturingZ = mode == 'z';
    m_zTime.clear();
    TTickTimer timer;
    NewTimer(timer, reportSilenceTicks);
    while (!TimerExpired(timer)) {
        const quint32 code = pollOnce();
        if (code == 3) {
            // Copied because handling the frame may start a nested exchange that receives into
            // ReceivedFrame.
            const QByteArray frame = ReceivedFrame;
            const char c = char(byteAt(frame, 3));
            if (m_capturingZ)
                scanZReportFrame(frame);
            HandleReceiveCode(code, 1);
            if (c == StatusInReceipt || c == StatusIdle)
                break;
            NewTimer(timer, reportSilenceTicks);
        } else if (code == 2 || code == 4) {
            HandleReceiveCode(code, 1);
        }
    }
    m_capturingZ = false;
    return true;
}

// Picks the Z number, two counters and the time from the report's printed lines. The frame's code
// and a piece of the text identify a line; the code is needed too, since "APIt" appears both in
// the '$' line of the Z number and in the '/' line of the date. A counter without digits leaves
// the old value.
void TSaremaOnLineDM::scanZReportFrame(const QByteArray &frame)
{
    const char code = char(byteAt(frame, 3));
    // Drops STX, the length and the code in front, and the check byte at the end.
    const QString text = ConvertCodePage(frame.mid(4, frame.size() - 5), CodePageWindowsGreek);
    // Positions counted from 1 as the register prints them.
    const auto at = [&text](int from, int to) { return text.mid(from - 1, to - from + 1); };
    if (code == '$' && text.contains(QStringLiteral("APIt MHoENIuMgN"))) {
        const int counter = digitsOf(at(20, 24));
        if (counter >= 0)
            ZInfo.ZNumber = counter;
    } else if (code == '/' && text.contains(QStringLiteral("XEIP"))) {
        const int first = digitsOf(at(5, 7));
        const int second = digitsOf(at(21, 24));
        if (first >= 0)
            ZInfo.Counter1 = first;
        if (second >= 0)
            ZInfo.Counter2 = second;
        // The time is printed before the date, so it is kept until the date line completes
        // ZDateTime. A date of 05/03/24 and a time of 14:30 are parsed as "05/03/24 14:30:00".
        m_zTime = at(9, 13);
    } else if (code == '/' && text.contains(QStringLiteral("APIt"))) {
        ZInfo.ZDateTime = ParseDeviceDateTime(at(1, 8) + u' ' + m_zTime + QStringLiteral(":00"));
    }
}

bool TSaremaOnLineDM::PrintXReport()
{
    return RunReport('x', 1);
}

bool TSaremaOnLineDM::PrintZReport()
{
    return RunReport('z', 1);
}

bool TSaremaOnLineDM::PrintXReportNo(qint32 n)
{
    return RunReport('x', n);
}

bool TSaremaOnLineDM::PrintZReportNo(qint32 n)
{
    return RunReport('z', n);
}

bool TSaremaOnLineDM::OpenDrawer()
{
    return succeeded(SynchroWrite(QByteArrayLiteral("a"), true));
}

bool TSaremaOnLineDM::FeedPaper(qint32 lines)
{
    // The number of lines is coded in the character: 1 sends 'D', 5 sends 'H'.
    return succeeded(SynchroWrite(QByteArray(1, char(67 + lines)), true));
}

bool TSaremaOnLineDM::ProgramDepartments()
{
    DisplayText(1, QString::asprintf("DEP %3.3d]", DepRec.Number));
    // The layout written differs from the one read: 37 bytes with the name at 22, where
    // ReadDepartments finds it at 49 of 64. Bytes other than the name go out as zero.
    QByteArray record(37, '\0');
    record.replace(22, 15, RecordText(DepRec.Name));
    return WriteRecord(DepRec.Number, 'R', record);
}

// Writes ItemRec as the item of its PluNumber, in the layout RecordFormat selects. Only
// department, flags, price and description are filled; the sales figures at 6 to 21 go out as
// zero.
bool TSaremaOnLineDM::ProgramPlu()
{
    TraceText(QStringLiteral("\r\n"));
    TraceLine(QStringLiteral("SetPlu(+)"), QString::asprintf("[%3.3d]", ItemRec.PluNumber), 0);
    if (ItemRec.PluNumber % 10 == 0)
        DisplayText(1, QString::asprintf("PLU %3.3d", ItemRec.PluNumber));
    QByteArray record(37, '\0');
    if (RecordFormat == 1) {
        ItemRec.Department &= 0x1F;
        const int vat = Departments.value(ItemRec.Department).VatIndex;
        // Packs the word that ReadPluTable takes apart and adds the VAT index less one from bit 6
        // up. Flags 0x81, VAT index 2 and department 3 give 0x8000 + 0x40 + 0x20 + 2 = 0x8062.
        const quint16 word = quint16(((ItemRec.PluFlags << 8) & 0xF800) + (((vat - 1) & 0x1F) << 6)
            + ((ItemRec.PluFlags & 1) << 5) + ItemRec.Department - 1);
        putWord16(record, 0, word);
    } else {
        record[0] = char(ItemRec.PluFlags & 0xFF);
        record[1] = char(ItemRec.Department - 1);
    }
    putInt32(record, 2, RoundToScaledInteger(2, 100, ItemRec.Price));
    record.replace(22, 15, RecordText(ItemRec.Description));
    const bool result = WriteRecord(ItemRec.PluNumber, 'P', record);
    TraceLine(
        QStringLiteral("SetPlu(-)"), result ? QStringLiteral("ok ") : QStringLiteral("*** ERROR *** "), 0);
    return result;
}

bool TSaremaOnLineDM::SetMode(qint32 mode)
{
    static const char letters[] = "YcxyzZn";
    QByteArray command("K");
    // The mode is an index into the letters, so mode 2 sends "Kx". A mode outside 0 to 6 sends "K"
    // alone.
    if (mode >= 0 && mode <= 6)
        command += letters[mode];
    return succeeded(SynchroWrite(command, true));
}

// Sells a line by typing it as PLU 99999 and serving the register's request for that PLU from
// ItemRec, so ItemRec must be loaded before the keys go out. It succeeds only when the register's
// transaction is seen in time, not merely when the keys are accepted.
bool TSaremaOnLineDM::SendItem(const QByteArray &prefix, const TFiscCmdRec &line)
{
    ItemRec = TOnlineItemRec();
    ItemRec.Found = 1;
    ItemRec.Code = line.ExtraText.left(15);
    ItemRec.Description = line.Description.left(39);
    ItemRec.Price = line.Price;
    ItemRec.Department = line.Department;
    QByteArray keys = prefix;
    // A quantity of 2.5 with the prefix "K" gives "K2.500*99999P"; a quantity of 1 is left out and
    // gives "K99999P".
    if (line.Quantity != 1)
        keys += QByteArray::number(line.Quantity, 'f', 3).replace(',', '.') + '*';
    keys += "99999P";
    // Reset before the keys are written, because the transaction can arrive while SynchroWrite is
    // still running.
    TransactionSeen = 0;

    // The register's request for PLU 99999 is answered from ItemRec, not by
    // the device layer's look-up.
    const TExchangeScope scope(*this, TExchangeScope::Detach, {LinkBusy, Busy});
    struct TLookupBack
    {
        TSaremaOnLineDM &driver;
        std::function<void(const QString &)> saved;
        ~TLookupBack() { driver.OnLookupItem = std::move(saved); }
    } lookupBack { *this, std::exchange(OnLookupItem, nullptr) };

    if (!succeeded(SynchroWrite(keys, false)))
        return false;
    TTickTimer timer;
    NewTimer(timer, transactionTicks);
    while (TransactionSeen == 0 && !TimerExpired(timer)) {
        const quint32 code = pollOnce();
        if (code >= 2 && code <= 4)
            HandleReceiveCode(code, 1);
    }
    return TransactionSeen != 0;
}

bool TSaremaOnLineDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    bool result = false;
    switch (kind) {
    case FiscalLineKind::Sale:
        TraceLine(QStringLiteral("Sale(+)"), QString(), 0);
        result = SendItem(QByteArrayLiteral("K"), line);
        TraceLine(QStringLiteral("Sale(-)"), QString(), 0);
        break;
    case FiscalLineKind::Refund:
        // The function key goes out as a command of its own, and the item is typed only if it was
        // accepted. The item then has no "K" in front, since that already began the sequence.
        result = succeeded(SynchroWrite(QByteArrayLiteral("K|9m"), true)) && SendItem({}, line);
        break;
    case FiscalLineKind::Void:
        result = succeeded(SynchroWrite(QByteArrayLiteral("K|0m"), true)) && SendItem({}, line);
        break;
    case FiscalLineKind::Discount:
        // The payload begins with a digit of the amount, so the awaited answer is named explicitly
        // instead of being taken from the first byte. A discount of 1.50 is typed as "150|3m";
        // SubtotalDiscount uses "|4m".
        result = SynchroWrite(centsText(line.Value) + "|3m", true, QByteArrayLiteral("DISC"));
        break;
    default:
        return T_AsynchPointOfSalesDM::SendLine(kind, line);
    }
    return succeeded(result);
}

bool TSaremaOnLineDM::SubtotalDiscount(const QString &text, double amount)
{
    Q_UNUSED(text);
    return succeeded(SynchroWrite(centsText(amount) + "|4m", true, QByteArrayLiteral("DISC")));
}

// Types nothing on the register: the tender keys come from Payment or CloseReceiptCash.
bool TSaremaOnLineDM::PrintTotal(const QString &receiptRef, double total)
{
    Q_UNUSED(receiptRef);
    Q_UNUSED(total);
    TraceLine(QStringLiteral("CloseReceipt(+)"), QString(), 0);
    TraceLine(QStringLiteral("CloseReceipt(-)"), QString(), 0);
    return true;
}

bool TSaremaOnLineDM::Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
    const QString &text2, bool useDefaultNames, double amount)
{
    Q_UNUSED(name);
    Q_UNUSED(cardTerminal);
    Q_UNUSED(text1);
    Q_UNUSED(text2);
    // The register's tenders: 1 cash, 2 cheque, 3 card.
    if (useDefaultNames && kind != 1)
        kind = kind == 2 ? 3 : (kind >= 3 && kind <= 6) ? 2 : kind;
    // 12.34 in cash is typed as "K1234|1t".
    const QByteArray command = QString::asprintf("K%.0f|%dt", amount * 100, int(kind)).toLatin1();
    TraceLine(QStringLiteral("Payment(+)"), QString::number(amount, 'f', 2), 0);
    // The first empty write waits for a status frame, so that ReceiptOpen is tested after the
    // register's latest state; without an open receipt no tender is typed. The last one waits
    // until the register is ready again.
    bool result = succeeded(SynchroWrite({}, true)) && ReceiptOpen != 0
        && succeeded(SynchroWrite(command, true)) && succeeded(SynchroWrite({}, true));
    TraceLine(
        QStringLiteral("Payment(-)"), result ? QStringLiteral("ok ") : QStringLiteral("*** ERROR *** "), 0);
    return result;
}

bool TSaremaOnLineDM::CloseReceiptCash()
{
    TraceText(QStringLiteral("\r\n"));
    TraceLine(QStringLiteral("CloseOpenReceipt(+)"), QString(), 0);
    SynchroWrite({}, true);
    bool result = true;
    // Without an open receipt there is nothing to close, and the result is true. The cash tender
    // is typed without an amount, unlike in Payment.
    if (ReceiptOpen != 0)
        result
            = succeeded(SynchroWrite(QByteArrayLiteral("K|1t"), true)) && succeeded(SynchroWrite({}, true));
    TraceLine(QStringLiteral("CloseOpenReceipt(+)"),
        result ? QStringLiteral("ok ") : QStringLiteral("*** ERROR *** "), 0);
    return result;
}

bool TSaremaOnLineDM::DisplayText(int line, const QString &text)
{
    if (line != 1)
        return false;
    QString shown = text.leftJustified(10, u' ', true);
    for (QChar &c : shown) {
        const qsizetype at = displayFrom.indexOf(c);
        if (at >= 0)
            c = displayTo.at(at);
    }
    // A blank text is sent as the "K" key instead of a display command.
    if (shown.trimmed().isEmpty())
        return succeeded(SynchroWrite(QByteArrayLiteral("K"), true));
    return succeeded(SynchroWrite('%' + ConvertCodePage(shown, CodePageWindowsGreek), true));
}
