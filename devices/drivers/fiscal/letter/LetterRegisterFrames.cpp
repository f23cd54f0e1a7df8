// What a letter-protocol register sends on its own and how the driver answers:
// device data and counters, item requests, key events with their price
// look-up, weighing and invoice flows, and journal records booked at the host.
#include "LetterProtocol.h"
#include "RegisterKeySwitch.h"

#include <core/ean/ean.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/numbers/TextHelpers.h>
#include <core/text/codepages.h>
#include "devices/fiscal/PosFormat.h"

#include <QDate>
#include <QTime>

namespace letterframes {

// Bytes first..last of a frame, counted from 1; fewer when it is shorter.
QByteArray bytesAt(const QByteArray &frame, int first, int last)
{
    // A range that starts outside the frame or runs backwards gives an empty array, so callers
    // must cope with no bytes at all.
    if (first < 1 || first > frame.size() || last < first)
        return {};
    // Positions 8..17 become mid(7, 10); mid itself clips a range that runs past the end.
    return frame.mid(first - 1, last - first + 1);
}

// A missing byte reads as 0 and cannot be told from a real 0x00. Where 0x00 has a meaning of its
// own, as with the key byte in HandleKeyEvent, check the frame size first.
quint8 byteAt(const QByteArray &frame, int n)
{
    return n >= 1 && n <= frame.size() ? quint8(frame.at(n - 1)) : 0;
}

// The reason goes out twice, each copy closed by a zero byte: "AB" becomes N A B 00 A B 00.
QByteArray notFound(const QByteArray &reason)
{
    return QByteArray(1, 'N') + reason + '\0' + reason + '\0';
}

} // namespace letterframes

using letterframes::byteAt;
using letterframes::bytesAt;

bool TLetterProtocolDM::ShowOnDisplay(int line, const QString &text, bool valueFlag)
{
    if (line != 1)
        return false;
    const QByteArray bytes = DeviceBytes(text.left(12));
    QByteArray command("A\x13", 2);
    command.append(char(bytes.size() + 2));
    command.append(char(0x01));
    command.append(char(valueFlag ? 0x03 : 0x01));
    command += bytes;
    command.append('8');
    return SendCommand(command);
}

// The text is not in this command. Keys 0x01 0x19 make the register ask for item 1, and
// AnswerItemRequest sends the stored text while HeaderUpload is set. The flag falls as soon as
// SendCommand returns, so the request has to be answered during that call.
bool TLetterProtocolDM::UploadHeaderLine(const QString &text)
{
    HeaderUploadText = text;
    HeaderUpload = 1;
    const bool sent = SendCommand(QByteArray("A\x01\x19", 3));
    HeaderUpload = 0;
    return sent;
}

// "T" goes out only when "S" was sent and left no device error; both conditions are tested for
// each command.
bool TLetterProtocolDM::ReadStatusAndData()
{
    return SendCommand("S") && LastError.Failed == 0 && SendCommand("T") && LastError.Failed == 0;
}

void TLetterProtocolDM::DecodeDeviceData(const QByteArray &frame)
{
    // The seconds stand in byte 43, so a shorter frame is ignored as a whole and the old values
    // stay.
    if (frame.size() < 43)
        return;
    FiscalNumber = ConvertCodePage(bytesAt(frame, 8, 17), CodePage);
    FirmwareVersion = ConvertCodePage(bytesAt(frame, 18, 37), CodePage);
    const auto field = [&frame](int n) { return int(HexToInt(BytesToHex(bytesAt(frame, n, n)))); };
    // The bytes run day, month, two-digit year, hour, minute, second from 38 on. An impossible
    // date or time leaves DeviceDateTime as it was.
    const QDateTime read(QDate(2000 + field(40), field(39), field(38)), QTime(field(41), field(42), field(43)));
    if (read.isValid())
        DeviceDateTime = read;
}

void TLetterProtocolDM::DecodeCounters(const QByteArray &frame)
{
    if (frame.size() < 34)
        return;
    // The frame gives only the last receipt number; the next one is derived by adding 1, so 41
    // yields "42".
    const qint64 last = HexToInt(BytesToHex(bytesAt(frame, 16, 17)));
    LastReceiptNo = QString::number(last);
    NextReceiptNo = QString::number(last + 1);
}

// Answers the register's question for an item: settles the code, lets OnLookupItem look it up,
// then builds one reply from ItemRec. The tests on ItemRec run in a fixed order, so a card with a
// negative price is reported as a price error, not as a card.
void TLetterProtocolDM::AnswerItemRequest(const QByteArray &frame)
{
    // This comes before everything else: the request was provoked by UploadHeaderLine, so no
    // look-up may run and a waiting PendingCode must not be used up.
    if (HeaderUpload != 0) {
        SendCommand(QByteArray("M\x01", 2) + QByteArray(11, ' ') + '0' + '\0' + DeviceBytes(HeaderUploadText) + '\0');
        return;
    }
    QString code;
    // PendingCode holds a code that the request itself does not carry, left by a key event or a
    // weighing. The exchange empties it, so it serves one request and the next one again uses the
    // six code bytes of its frame.
    if (!PendingCode.isEmpty())
        code = std::exchange(PendingCode, QString());
    else
        code = CompleteEanCode(BytesToHex(bytesAt(frame, 8, 13)), true);
    // Settings byte 8 drops the first character: 1 drops it whatever it is, 3 only when it is no
    // digit. With 3, "A123" becomes "123" while "5123" stays.
    const quint8 trim = settingsByte(8);
    if (!code.isEmpty() && (trim == 1 || (trim == 3 && !code.at(0).isDigit())))
        code.remove(0, 1);
    // The reply below depends on ItemRec alone. With no handler set, the record's present content
    // is answered.
    if (OnLookupItem)
        OnLookupItem(code);

    QByteArray answer;
    if (ItemRec.Found == 0) {
        answer = letterframes::notFound(DeviceBytes(ItemRec.BarcodeKind == 4 ? QStringLiteral("ΑΓΝΩΣΤΗ ΚΑΡΤΑ")
                                                                                : QStringLiteral("ΑΓΝΩΣΤΟ")));
    } else if (ItemRec.Price < 0) {
        answer = letterframes::notFound(DeviceBytes(QStringLiteral("ΛΑΘΟΣ ΤΙΜΗ")));
        ShowOnCustomerDisplays(QStringLiteral("ΛΑΘΟΣ ΤΙΜΗ"), QString(), 0);
    } else if (ItemRec.BarcodeKind == 4) {
        // A known card gets the same 'N' reply as an unknown item; only the text differs.
        answer = letterframes::notFound(DeviceBytes(QStringLiteral("ΚΑΡΤΑ ΟΚ")));
    } else {
        QString name = ItemRec.Description.left(20);
        // The replacement looks the same but begins with Greek letters, so the Latin word is gone
        // from the name before conversion. The search is case-sensitive.
        name.replace(QStringLiteral("TOTAL"), QStringLiteral("ΤΟΤΑL"));
        name = PosLeftAligned(DeviceText(name), 20, 20);
        if (ItemRec.BarcodeKind == 1) {
            const QString weighed = PosGeneral(ItemRec.Quantity, 0) + u'x' + PosFixed(ItemRec.Price, 0, 2);
            // Name, blank and weighing text together fit 20 places: a text of 8 leaves 11 for the
            // name. The lower bound of 0 matters because left() with a negative count would return
            // the whole name.
            name = name.left(qMax<qsizetype>(0, 19 - weighed.size())) + u' ' + weighed;
        }
        // During an invoice the item goes out as a text reply with value and VAT code instead of a
        // priced item, and the driver raises the sale line itself with quantity 1 and no amounts.
        if (InvoiceFlag != 0) {
            const QString value = PosFixed(ItemRec.Value, 5, 2);
            answer = QByteArray("M\x01", 2) + QByteArray(7, ' ') + value.toLatin1() + '\0'
                + DeviceBytes(PosLeftAligned(name, 16, 16) + u' ' + value + u' ' + ItemRec.VatCode) + '\0';
            if (OnSaleLine)
                OnSaleLine(0, 1, 0, 0);
        } else {
            // The reply repeats bytes 7..13 of the request. The explicit length 2 keeps the zero
            // byte, which would otherwise end the literal. The price sent is ItemRec.Value, in as
            // many BCD bytes as the model's rules say.
            answer = bytesAt(frame, 7, 13) + QByteArray("\x04\x00", 2) + char(ItemRec.Department)
                + PriceToBcd(ItemRec.Value, Rules.PriceBcdBytes) + DeviceBytes(name);
        }
    }
    SendCommand(answer);
}

// Digits 1 to 9 are their own key codes, but zero is 0x0A since 0x00 is a different key. "105"
// becomes 01 0A 05, closed by 0x19. The code should hold digits only, as other characters map to
// unrelated keys.
void TLetterProtocolDM::typeCode(const QString &code)
{
    QByteArray keyBytes;
    for (const QChar c : code)
        keyBytes.append(c == u'0' ? char(0x0A) : char(c.unicode() - u'0'));
    keyBytes.append(char(0x19));
    SendCommand('A' + keyBytes);
}

// OnPayment has no arguments, so ReportedPayment must be filled before it is raised.
void TLetterProtocolDM::raisePayment(qint32 kind, const QString &name, double amount)
{
    ReportedPayment.Kind = kind;
    ReportedPayment.Name = name;
    ReportedPayment.Amount = amount;
    if (OnPayment)
        OnPayment();
}

void TLetterProtocolDM::startPriceLookup()
{
    // Without look-up on the register only the customer displays change. PriceLookupPending is not
    // set here, so the next 0x19 key is handled as an ordinary entry.
    if (!Rules.PriceLookupOnRegister) {
        if (PriceLookupPending == 0)
            ShowOnCustomerDisplays(QStringLiteral("ΤΙΜΗ ΕΙΔΟΥΣ:     ???"), QString(), 0);
        SetCustomerDisplaysState(5);
        WeightPending = 0;
        return;
    }
    SendCommand(QByteArray(1, 'A') + '\0');
    ShowOnDisplay(1, QStringLiteral("[ AΞIA ]"), true);
    // Pressing the key again repeats the register's prompt but does not redraw the customer
    // displays.
    if (PriceLookupPending == 0) {
        ShowOnCustomerDisplays(QStringLiteral("ΤΙΜΗ ΕΙΔΟΥΣ:     ???"), QString(), 0);
        SetCustomerDisplaysState(5);
    }
    PriceLookupPending = 1;
    // A waiting weight is dropped, so that the two pending modes do not overlap.
    WeightPending = 0;
}

void TLetterProtocolDM::priceLookup(const QString &code)
{
    if (OnLookupItem)
        OnLookupItem(code);
    const QString label = DeviceText(QStringLiteral("ΑΞΙΑ"));
    // Kinds 0 and 2 show the unit price; kind 1 shows price times quantity, so 4.00 with 0.250
    // gives 1.00. A found item of another kind shows nothing.
    if (ItemRec.Found != 0 && (ItemRec.BarcodeKind == 0 || ItemRec.BarcodeKind == 2)) {
        ShowSaleLineOnDisplays(ItemRec.Description, ItemRec.Price, ItemRec.Price, 1);
        ShowOnDisplay(1, label + u' ' + PosFixed(ItemRec.Price, 7, 2), true);
    } else if (ItemRec.Found != 0 && ItemRec.BarcodeKind == 1) {
        const double value = RoundAmount(ItemRec.Price * ItemRec.Quantity);
        ShowSaleLineOnDisplays(ItemRec.Description, value, ItemRec.Price, ItemRec.Quantity);
        ShowOnDisplay(1, label + u' ' + PosFixed(ItemRec.Price * ItemRec.Quantity, 7, 2), true);
    } else if (ItemRec.Found == 0) {
        ShowOnCustomerDisplays(QStringLiteral("ΑΓΝΩΣΤΟ ΕΙΔΟΣ"), QString(), 0);
        ShowOnDisplay(1, QStringLiteral("ΑΓΝΩΣΤΟ"), false);
    }
    // One look-up ends the mode even when the item is unknown. The display state changes only
    // while no receipt is open.
    PriceLookupPending = 0;
    if (ReceiptOpen == 0)
        SetCustomerDisplaysState(6);
}

void TLetterProtocolDM::weighing(const QString &code)
{
    SendCommand(QByteArray(1, 'A') + '\0');
    // Starts from an empty record so that no earlier item shows beside the new weight. The look-up
    // precedes the scale reading because the weight is then taken from this same record.
    ItemRec = TOnlineItemRec();
    if (!code.isEmpty() && OnLookupItem)
        OnLookupItem(code);
    if (ReadScaleWeight()) {
        const QString weight = PosFixed(ItemRec.Weight, 6, 3);
        ShowOnDisplay(1, QStringLiteral("BAPOΣ=") + weight, true);
        if (code.isEmpty())
            ShowOnCustomerDisplays(QString(), weight + QStringLiteral(" kgr"), 0);
        else if (ItemRec.Found != 0)
            ShowSaleLineOnDisplays(ItemRec.Description, 0, ItemRec.Price, ItemRec.Weight);
        else
            ShowOnCustomerDisplays(QStringLiteral("ΑΓΝΩΣΤΟ ΕΙΔΟΣ"), weight, 0);
        // The next 0x19 key now books this weight through weightEntry. When the scale fails, both
        // pending flags keep their values.
        WeightPending = 1;
        PriceLookupPending = 0;
    } else {
        ShowOnCustomerDisplays(LastError.Text, QString(), 0);
    }
    if (ReceiptOpen == 0)
        SetCustomerDisplaysState(6);
}

void TLetterProtocolDM::weightEntry()
{
    SendCommand(QByteArray(1, 'A') + '\0');
    WeightPending = 0;
    // Set before the keys go out, because they make the register ask for item 1 and
    // AnswerItemRequest then puts this code in its place. The weight is typed first, with 0x1B as
    // the multiplying key. An empty code leaves the choice to the request's own bytes.
    PendingCode = ItemRec.Code;
    SendCommand('A' + AmountKeys(ItemRec.Weight) + QByteArray("\x1B\x01\x19", 3));
}

void TLetterProtocolDM::invoiceStart()
{
    SendCommand(QByteArray(1, 'A') + '\0');
    ShowOnCustomerDisplays(QStringLiteral("ΤΙΜΟΛΟΓΙΟ:     ???"), QString(), 0);
    SetCustomerDisplaysState(5);
    // Stays set until the journal's record of type 4 clears it; meanwhile AnswerItemRequest
    // replies in invoice form. The header lines below are not affected, as HeaderUpload is tested
    // first.
    InvoiceFlag = 1;
    for (const char16_t *line : {u"------------------------", u"** ΠΑΡΑΝΟΜΗ  ΑΠΟΔΕΙΞΗ **", u"*ΓΙΑ ΕΚΔΟΣΗ  ΤΙΜΟΛΟΓΙΟΥ*",
                                 u"ΔΕΝ ΑΠΟΤΕΛΕΙ ΣΥΝΟΔΕΥΤΙΚΟ", u"*ΜΕΤΑΦΟΡΑΣ ΕΜΠΟΡΕΥΜΑΤΩΝ*", u"------------------------"})
        UploadHeaderLine(QString::fromUtf16(line));
}

// Byte 13 holds the text length, the text starts at 14 and the key follows it: with length 2, the
// text is bytes 14..15 and the key is byte 16. Unless a branch sends commands of its own, the
// event is answered with "B".
void TLetterProtocolDM::HandleKeyEvent(const QByteArray &frame)
{
    if (frame.size() < 14)
        return;
    const int length = byteAt(frame, 13);
    const QString text = ConvertCodePage(bytesAt(frame, 14, 13 + length), CodePage);
    // A frame too short for its key byte counts as a key without action.
    const int key = 14 + length <= frame.size() ? byteAt(frame, 14 + length) : -1;
    const QString compact = RemoveSpaces(text);
    // The typed digits are hundredths: "1250" is 12.50. Only the payment keys use it.
    const double amount = compact.isEmpty() ? 0.0 : TextToFloat(compact) / 100;
    bool answer = true;
    switch (key) {
    case 0x00:
        // Key 0x00 cancels a waiting price look-up or weight and still gets the "B" reply.
        if (PriceLookupPending != 0 || WeightPending != 0) {
            RestoreCustomerDisplays();
            PriceLookupPending = 0;
            WeightPending = 0;
            if (ReceiptOpen == 0)
                SetCustomerDisplaysState(6);
        }
        break;
    case 0x0E:
        if (text == QStringLiteral("21")) {
            invoiceStart();
            answer = false;
        }
        break;
    case 0x19:
        answer = false;
        // The order decides what the entry means: a pending price look-up comes first, then a
        // pending weight, and only then is the text taken as an item code.
        if (PriceLookupPending != 0 && Rules.PriceLookupOnRegister) {
            priceLookup(text);
        } else if (WeightPending != 0) {
            weightEntry();
        } else if (text.isEmpty()) {
            // With no text, the code still held in ItemRec is typed again.
            typeCode(ItemRec.Code);
        } else if ((text.size() == 8 || text.size() == 13) && IsNumericText(text, false)) {
            // A wrong check digit is replaced and the code typed anew: 1234567890120 goes back as
            // 1234567890128. A valid code needs only "B".
            if (!IsValidEanCode(text))
                typeCode(text.left(text.size() - 1) + EanCheckDigit(text.left(text.size() - 1)));
            else
                answer = true;
        } else {
            // Other text is parked and item 1 typed in its place; the request that follows picks
            // the text up in AnswerItemRequest.
            PendingCode = text;
            typeCode(QStringLiteral("1"));
        }
        break;
    case 0x1A:
        if (text.isEmpty()) {
            startPriceLookup();
            answer = false;
        }
        break;
    case 0x23:
        if (Scale) {
            weighing(text);
            answer = false;
        }
        break;
    case '1':
        raisePayment(1, QStringLiteral("ΜΕΤΡΗΤΑ"), amount);
        break;
    case '2':
        raisePayment(2, QStringLiteral("ΠΙΣΤ.ΚΑΡΤΑ"), amount);
        break;
    case '3':
        raisePayment(3, QStringLiteral("ΕΠΙΤΑΓΗ"), amount);
        break;
    case '4':
        // Coupons share kind 1 with cash, so only the name tells them apart.
        raisePayment(1, QStringLiteral("ΚΟΥΠΟΝΙΑ"), amount);
        break;
    case 0x45:
        if (OnSubtotal)
            OnSubtotal();
        break;
    default:
        break;
    }
    if (answer)
        SendCommand("B");
}

void TLetterProtocolDM::HandleJournalRecord(const QByteArray &frame)
{
    if (frame.size() <= 7)
        return;
    // The low six bits are the record type, the top two are flags. 0x42 is type 2, kind 1,
    // negative; 0x82 is kind 3, negative; 0xC2 is kind 3 again but positive, because two set flags
    // cancel the sign.
    const quint8 typeByte = byteAt(frame, 8);
    const int type = typeByte & 0x3F;
    const bool bit6 = (typeByte & 0x40) != 0;
    const bool bit7 = (typeByte & 0x80) != 0;
    const double sign = bit6 != bit7 ? -1.0 : 1.0;
    const qint32 kind = bit7 ? 3 : bit6 ? 1 : 0;
    const auto bcd = [&frame](int first, int last) { return HexToFloat(BytesToHex(bytesAt(frame, first, last))); };
    // Amounts are five bytes, ten digits, in hundredths, and quantities are the same in
    // thousandths: digits 1250 mean 12.50 as a value and 1.25 as a quantity. amountAt leaves out
    // the sign.
    const auto value = [&](int first) { return RoundAmount(bcd(first, first + 4) * sign / 100); };
    const auto quantity = [&](int first) { return bcd(first, first + 4) * sign / 1000; };
    const auto amountAt = [&](int first) { return RoundAmount(bcd(first, first + 4) / 100); };

    switch (type) {
    case 2:
        if (OnLookupDepartment)
            OnLookupDepartment(qint32(HexToIntHex(BytesToHex(bytesAt(frame, 9, 9)))));
        // The department look-up decides through ItemRec.Found whether this sale is reported; type
        // 3 below is reported without one.
        if (ItemRec.Found != 0 && OnSaleLine)
            OnSaleLine(kind, quantity(10), 0, value(15));
        break;
    case 3:
        if (OnSaleLine)
            OnSaleLine(kind, quantity(16), 0, value(21));
        break;
    case 4: {
        const QString stamp = BytesToHex(bytesAt(frame, 16, 20));
        // Ten digits are day, month, year, hour and minute. A frame cut short gives fewer, and the
        // times then stay unchanged while the number and amount are still taken.
        if (stamp.size() == 10) {
            const auto part = [&stamp](int i) { return int(HexToInt(stamp.mid(i * 2, 2))); };
            const QDateTime read(QDate(2000 + part(2), part(1), part(0)), QTime(part(3), part(4), 0));
            if (read.isValid()) {
                DeviceDateTime = read;
                LastReceiptTime = read;
            }
        }
        LastReceiptNo = BytesToHex(bytesAt(frame, 9, 10));
        ReceiptStartAmount = amountAt(11);
        // The new receipt ends the invoice mode that invoiceStart began.
        InvoiceFlag = 0;
        break;
    }
    case 7: {
        double paid = 0;
        // Each payment takes six bytes, one leading byte and five of amount, so a frame of 20
        // bytes holds two. An incomplete last entry is skipped, and the sum is divided by 100 once
        // at the end.
        for (int at = 9; at + 5 <= frame.size(); at += 6)
            paid += bcd(at + 1, at + 5);
        if (OnCloseReceipt)
            OnCloseReceipt(LastReceiptNo, DeviceDateTime, ReceiptStartAmount, paid / 100);
        break;
    }
    case 8:
        RegisterKeySwitchTurned(*this, int(HexToInt(BytesToHex(bytesAt(frame, 9, 9)))));
        break;
    case 9:
    case 11: {
        // Types 9 and 10 carry the amount two bytes later than 11 and 12. The sign comes from the
        // flags of the type byte.
        const double adjustment = value(type == 9 ? 11 : 9);
        if (OnSaleLine)
            OnSaleLine(2, 1, adjustment, adjustment);
        break;
    }
    case 10:
    case 12:
        if (OnSubtotalAdjustment)
            OnSubtotalAdjustment(value(type == 10 ? 11 : 9));
        break;
    default:
        break;
    }
}
