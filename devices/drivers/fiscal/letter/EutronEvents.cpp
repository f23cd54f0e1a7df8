// The frames of the Eutron register: status, identification, error, item
// request, key event and transaction event.
#include "EutronDM.h"
#include "RegisterKeySwitch.h"

#include "devices/fiscal/PosFormat.h"

#include <core/ean/ean.h>
#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>

#include <QCoreApplication>

namespace eutronevents {
// The zero-ended text pair of an "N" answer.
QByteArray twice(const QByteArray &text)
{
    return text + '\0' + text + '\0';
}

bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return !text.isEmpty();
}

QDateTime bcdDateTime(const QByteArray &bytes)
{
    // day, month, year - 2000, hour, minute[, second], one BCD byte each
    const auto at = [&bytes](int i) { return int(TEutronCRDM::BcdNumber(bytes.mid(i, 1))); };
    // Bytes 14 03 26 12 30 (hex) give 14 March 2026, 12:30:00. BcdNumber turns a bad byte into 0,
    // so a damaged day or month makes the date invalid and the callers keep their earlier stamp.
    const QDate date(2000 + at(2), at(1), at(0));
    const QTime time(at(3), at(4), bytes.size() > 5 ? at(5) : 0);
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}
} // namespace eutronevents

void TEutronCRDM::ReadStatusFrame()
{
    // FrameByte counts from 1 and byte 12 is the last one needed. A shorter frame leaves the
    // earlier state as it is.
    if (ReceivedFrame.size() <= 11)
        return;
    // Bit 0x08 marks an error whose number is in byte 9. The receipt flag and state byte are still
    // taken from the same frame.
    if ((FrameByte(8) & 0x08) != 0) {
        LastError = TPointOfSalesError{1, FrameByte(9), QStringLiteral("[%1]").arg(FrameByte(9))};
        if (OnErrorShown)
            OnErrorShown();
    }
    ReceiptOpen = FrameByte(10) & 0x01;
    StateValue = FrameByte(12);
}

void TEutronCRDM::ReadIdentification()
{
    // The stamp fills indexes 37 to 42, so at least 43 bytes are needed.
    if (ReceivedFrame.size() <= 42)
        return;
    FiscalNumber = ConvertCodePage(ReceivedFrame.mid(7, 10), CodePage);
    FirmwareVersion = ConvertCodePage(ReceivedFrame.mid(17, 20), CodePage);
    const QDateTime stamp = eutronevents::bcdDateTime(ReceivedFrame.mid(37, 6));
    if (stamp.isValid())
        DeviceDateTime = stamp;
    // The counter exists only in longer frames, low byte first: 0x34, 0x12 is 0x1234, or 4660.
    if (ReceivedFrame.size() >= 75)
        IdentificationCounter = FrameByte(74) | (FrameByte(75) << 8);
}

void TEutronCRDM::ReportEcrError()
{
    // The register did answer, so it is LastError that tells the sender of a command about the
    // refusal. A frame too short for byte 8 gives error 0.
    const int number = FrameByte(8);
    LastError = TPointOfSalesError{1, number, QStringLiteral("[%1]").arg(number)};
    if (OnTrace)
        OnTrace(99, QStringLiteral("Error-") + QString::number(number), 0, 0);
    ++CommCounters[2];
}

void TEutronCRDM::showItemOnDisplays(const QString &text)
{
    ShowOnCustomerDisplays(text, QString(), 0);
}

void TEutronCRDM::AnswerItemRequest()
{
    QByteArray answer;
    // Text lines skip the lookup: the text goes back as an "M" item with "0" in the price field.
    if (TextMode) {
        answer = "M\x01" + QByteArray(11, ' ') + '0' + '\0' + deviceText(TextLine) + '\0';
        ExecuteCommand(answer);
        return;
    }
    // A stored code serves one request only; left in place, it would also be sold for the next
    // item. Without one, the six BCD bytes of the request are the code.
    QString code = StoredCode;
    StoredCode.clear();
    if (code.isEmpty())
        code = BcdDigits(ReceivedFrame.mid(7, 6));
    // Codes of eight characters stay as they are; for others an empty completion means that the
    // code is kept unchanged.
    if (code.size() != 8) {
        const QString completed = CompleteEanCode(code, true);
        if (!completed.isEmpty())
            code = completed;
    }
    // Option 1 drops the first character of any code, option 3 only a non-digit: "A123" becomes
    // "123", while "5123" stays. This comes after the completion, which needs the whole code.
    const quint8 codeOption = Settings().Params.size() > 7 ? quint8(Settings().Params.at(7)) : 0;
    if (!code.isEmpty() && (codeOption == 1 || (codeOption == 3 && !code.at(0).isDigit())))
        code.remove(0, 1);
    // ItemRec is not reset here, so the item sellOrReturn prepared remains the answer unless the
    // lookup changes it.
    if (OnLookupItem)
        OnLookupItem(code);

    // An unknown item, a card and a negative price all get an "N" answer, which carries only text.
    // A card is thus never sold, even when it is found.
    const bool card = ItemRec.BarcodeKind == 4;
    if (ItemRec.Found == 0) {
        const QString text = card ? QStringLiteral("ΑΓΝΩΣΤΗ ΚΑΡΤΑ") : QStringLiteral("ΑΓΝΩΣΤΟ");
        answer = 'N' + eutronevents::twice(deviceText(text));
    } else if (ItemRec.Price < 0 || card) {
        const QString text = card ? QStringLiteral("ΚΑΡΤΑ ΟΚ") : QStringLiteral("ΛΑΘΟΣ ΤΙΜΗ");
        answer = 'N' + eutronevents::twice(deviceText(text));
        showItemOnDisplays(text);
    } else {
        // Puts Greek look-alikes in place of the Latin letters except the L. The length stays the
        // same, so the limit of 20 still holds.
        QString name = ItemRec.Description.left(20).replace(QStringLiteral("TOTAL"), QStringLiteral("ΤΟΤΑL"));
        if (ItemRec.BarcodeKind == 1) {
            // Keeps name, space and quantity within 20 characters: "2x1.50" takes 6, which leaves
            // 13 for the name. qMax guards against a quantity text longer than 19.
            const QString quantity = PosGeneral(ItemRec.Quantity, 0) + u'x' + PosFixed(ItemRec.Price, 0, 2);
            name = name.left(qMax<qsizetype>(0, 19 - quantity.size())) + u' ' + quantity;
        }
        // In invoice mode the item goes out as an "M" text with its value, and the sale is
        // reported from here with quantity 1. For 9.99, seven spaces and " 9.99" fill the same 12
        // characters as in a text line.
        if (InvoiceMode) {
            const QString value = QString::asprintf("%5.2f", ItemRec.Value);
            answer = "M\x01" + QByteArray(7, ' ') + value.toLatin1() + '\0'
                + deviceText(PosLeftAligned(ItemRec.Description, 16, 16) + u' ' + value + u' ' + ItemRec.VatCode)
                + '\0';
            if (OnSaleLine)
                OnSaleLine(0, 1.0, 0.0, ItemRec.Value);
        } else {
            // The code bytes of the request are echoed, even when a stored code was used for the
            // lookup.
            answer = 'F' + ReceivedFrame.mid(7, 6) + QByteArray("\x04\x00", 2) + char(ItemRec.Department)
                + PriceToBcd(ItemRec.Price) + deviceText(PosLeftAligned(name, 20, 20));
        }
    }
    ExecuteCommand(answer);
}

void TEutronCRDM::answerKey(const QByteArray &payload)
{
    ExecuteCommand(payload);
}

void TEutronCRDM::keyPlu(const QString &text)
{
    if (PriceInquiryMode) {
        // Clears the previous item, which would otherwise pass as found if no lookup fills the
        // record.
        ItemRec = TOnlineItemRec();
        if (OnLookupItem)
            OnLookupItem(text);
        bool sent = false;
        if (ItemRec.Found == 0) {
            ShowOnCustomerDisplays(QStringLiteral("ΑΓΝΩΣΤΟ ΕΙΔΟΣ"), QString(), 0);
            SendDisplayText(QStringLiteral("ΑΓΝΩΣΤΟ"), true);
            sent = true;
        } else if (ItemRec.BarcodeKind == 0 || ItemRec.BarcodeKind == 2 || ItemRec.BarcodeKind == 1) {
            // Kind 1 brings its own quantity: 0.5 at 3.00 shows 1.50. Kinds 0 and 2 show the price
            // of one.
            const double quantity = ItemRec.BarcodeKind == 1 ? ItemRec.Quantity : 1.0;
            const double value = ItemRec.BarcodeKind == 1 ? RoundAmount(quantity * ItemRec.Price) : ItemRec.Price;
            ShowSaleLineOnDisplays(ItemRec.Description, value, ItemRec.Price, quantity);
            SendDisplayText(QStringLiteral("ΑΞΙΑ") + QString::asprintf(" %7.2f", value), true);
            sent = true;
        }
        // An inquiry lasts for one code only.
        PriceInquiryMode = false;
        if (ReceiptOpen == 0)
            SetCustomerDisplaysState(6);
        // The display message already answers the key event; "B" is needed only when none was
        // sent.
        if (!sent)
            answerKey(QByteArrayLiteral("B"));
        return;
    }
    if (WeighingMode) {
        // The weight goes out as the quantity, followed by the sale keys. The register then
        // requests the item, and AnswerItemRequest picks up the stored code.
        StoredCode = text;
        answerKey("A" + QuantityKeys(ItemRec.Weight) + QByteArray("\x1B\x01\x19"));
        return;
    }
    // The key without a number sells the code still held in ItemRec.
    if (text.isEmpty()) {
        answerKey("A" + NumberKeys(ItemRec.Code) + char(0x19));
        return;
    }
    if ((text.size() == 8 || text.size() == 13) && eutronevents::allDigits(text)) {
        // A number with a valid check digit is just confirmed. Otherwise its last digit is
        // replaced and the number keyed again: 1234567890123 becomes 1234567890128.
        if (IsEanCheckDigitValid(text)) {
            answerKey(QByteArrayLiteral("B"));
        } else {
            const QString body = text.left(text.size() - 1);
            answerKey("A" + NumberKeys(body + EanCheckDigit(body)) + char(0x19));
        }
        return;
    }
    // Other texts are not sent as number keys; they wait in StoredCode until the bare sale keys
    // bring the item request.
    StoredCode = text;
    answerKey(QByteArrayLiteral("A\x01\x19"));
}

void TEutronCRDM::keyScale(const QString &text)
{
    ExecuteCommand(QByteArray("A\x00", 2));
    // Must come before the weighing, because keyPlu later takes the weight from this record.
    ItemRec = TOnlineItemRec();
    if (!text.isEmpty() && OnLookupItem)
        OnLookupItem(text);
    if (ReadScaleWeight()) {
        const double weight = ItemRec.Weight;
        SendDisplayText(QStringLiteral("BAPOΣ=") + PosFixed(weight, 6, 3), true);
        if (text.isEmpty())
            ShowOnCustomerDisplays(PosFixed(weight, 6, 3) + QStringLiteral(" kgr"), QString(), 0);
        else if (ItemRec.Found != 0)
            ShowSaleLineOnDisplays(ItemRec.Description, RoundAmount(weight * ItemRec.Price), ItemRec.Price, weight);
        else
            ShowOnCustomerDisplays(QStringLiteral("ΑΓΝΩΣΤΟ ΕΙΔΟΣ"), PosFixed(weight, 6, 3), 0);
        // Set only after a successful reading; it makes the next item key sell by this weight.
        WeighingMode = true;
        PriceInquiryMode = false;
    } else {
        ShowOnCustomerDisplays(LastError.Text, QString(), 0);
    }
    if (ReceiptOpen == 0)
        SetCustomerDisplaysState(6);
}

void TEutronCRDM::HandleKeyEvent()
{
    if (ReceivedFrame.size() <= 13)
        return;
    // Byte 13 is the text length, the text starts at byte 14 and the key follows it: for "21" the
    // key is byte 16. FrameByte gives 0 past the end, which is handled as key 0x00.
    const int length = FrameByte(13);
    const QString text = QString::fromLatin1(ReceivedFrame.mid(13, length));
    const quint8 key = FrameByte(14 + length);
    // Cases that return have sent their own answer to the register; those that break are confirmed
    // with the "B" at the end.
    switch (key) {
    case 0x00:
        if (PriceInquiryMode || WeighingMode) {
            RestoreCustomerDisplays();
            PriceInquiryMode = false;
            WeighingMode = false;
            if (ReceiptOpen == 0)
                SetCustomerDisplaysState(6);
        }
        break;
    case 0x0E:
        if (text != u"21")
            break;
        ExecuteCommand(QByteArray("A\x00", 2));
        ShowOnCustomerDisplays(QStringLiteral("ΤΙΜΟΛΟΓΙΟ:     ???"), QString(), 0);
        SetCustomerDisplaysState(5);
        // Stays on until the receipt header, transaction type 4, switches it off.
        InvoiceMode = true;
        for (const QString &line : {QStringLiteral("------------------------"), QStringLiteral("** ΠΑΡΑΝΟΜΗ  ΑΠΟΔΕΙΞΗ **"),
                                    QStringLiteral("*ΓΙΑ ΕΚΔΟΣΗ  ΤΙΜΟΛΟΓΙΟΥ*"), QStringLiteral("ΔΕΝ ΑΠΟΤΕΛΕΙ ΣΥΝΟΔΕΥΤΙΚΟ"),
                                    QStringLiteral("*ΜΕΤΑΦΟΡΑΣ ΕΜΠΟΡΕΥΜΑΤΩΝ*"), QStringLiteral("------------------------")})
            SendPrintText(line);
        return;
    case 0x19:
        keyPlu(text);
        return;
    case 0x1A:
        // With digits typed the key is only confirmed; without them it starts a price inquiry,
        // which ends weighing.
        if (!text.isEmpty())
            break;
        ExecuteCommand(QByteArray("A\x00", 2));
        SendDisplayText(QStringLiteral("[ AΞIA ]"), true);
        if (!PriceInquiryMode)
            ShowOnCustomerDisplays(QStringLiteral("ΤΙΜΗ ΕΙΔΟΥΣ:     ???"), QString(), 0);
        SetCustomerDisplaysState(5);
        PriceInquiryMode = true;
        WeighingMode = false;
        return;
    case 0x23:
        if (!Scale)
            break;
        keyScale(text);
        return;
    case 0x31:
    case 0x32:
    case 0x33:
    case 0x34: {
        bool ok = false;
        // The text is in cents: "1250" gives 12.50, and unreadable text counts as 0. Key 0x34 is
        // reported with the same kind as cash, 1, and differs only in its name.
        double amount = QString(text).remove(u' ').toDouble(&ok);
        if (!ok)
            amount = 0;
        static const char16_t *const names[] = {u"ΜΕΤΡΗΤΑ", u"ΠΙΣΤ.ΚΑΡΤΑ", u"ΕΠΙΤΑΓΗ", u"ΚΟΥΠΟΝΙΑ"};
        static const qint32 kinds[] = {1, 2, 3, 1};
        ReportedPayment = TReportedPayment{amount / 100, kinds[key - 0x31], QString::fromUtf16(names[key - 0x31])};
        if (OnPayment)
            OnPayment();
        break;
    }
    case 0x45:
        if (OnSubtotal)
            OnSubtotal();
        break;
    default:
        break;
    }
    answerKey(QByteArrayLiteral("B"));
}

void TEutronCRDM::HandleTransactionEvent()
{
    if (ReceivedFrame.size() <= 7)
        return;
    const quint8 head = FrameByte(8);
    const int type = head & 0x3F;
    // The top two bits of the head choose kind and sign, the low six the type. The sign is minus
    // when exactly one of them is set: 0x42 is kind 1 and negative, 0x82 kind 3 and negative, 0xC2
    // kind 3 and positive.
    const qint32 kind = (head & 0x80) != 0 ? 3 : (head & 0x40) != 0 ? 1 : 0;
    const int sign = (((head >> 6) ^ (head >> 7)) & 1) != 0 ? -1 : 1;
    // Positions count from 1 and include both ends. The BCD bytes 00 00 00 15 00 read as 15.00 for
    // an amount and 1.5 for a quantity.
    const auto bcd = [this](int from, int to) { return BcdNumber(ReceivedFrame.mid(from - 1, to - from + 1)); };
    const auto amount = [&bcd](int from, int to) { return RoundAmount(double(bcd(from, to)) / 100.0); };
    const auto quantity = [&bcd](int from, int to) { return double(bcd(from, to)) / 1000.0; };
    switch (type) {
    case 2:
        LastPluSold = FrameByte(9);
        if (ItemRec.Found != 0 && OnSaleLine)
            OnSaleLine(kind, sign * quantity(10, 14), 0.0, sign * amount(15, 19));
        break;
    case 3:
        if (OnSaleLine)
            OnSaleLine(kind, sign * quantity(16, 20), 0.0, sign * amount(21, 25));
        break;
    // Number, total and time are kept for type 7, which passes them to OnCloseReceipt. An invalid
    // stamp leaves the earlier time.
    case 4: {
        CurrentReceiptNo = QString::number(bcd(9, 10));
        CurrentReceiptTotal = amount(11, 15);
        const QDateTime stamp = eutronevents::bcdDateTime(ReceivedFrame.mid(15, 5));
        if (stamp.isValid())
            CurrentReceiptTime = stamp;
        InvoiceMode = false;
        break;
    }
    case 7: {
        double paid = 0;
        // Each payment block has six bytes: one that is skipped, then five of amount. The limit
        // leaves out DLE, ETX and the check byte, so a 17-byte frame holds one block, with its
        // amount in bytes 10 to 14.
        for (int block = 9; block + 5 <= ReceivedFrame.size() - 3; block += 6)
            paid += amount(block + 1, block + 5);
        if (OnCloseReceipt)
            OnCloseReceipt(CurrentReceiptNo, CurrentReceiptTime, CurrentReceiptTotal, paid);
        break;
    }
    case 8:
        RegisterKeySwitchTurned(*this, FrameByte(9));
        break;
    // Types 9 and 11 report a line of kind 2, types 10 and 12 a subtotal adjustment. In 9 and 10
    // the amount starts at byte 11, in 11 and 12 at byte 9.
    case 9:
        if (OnSaleLine)
            OnSaleLine(2, 1.0, 0.0, amount(11, 15));
        break;
    case 10:
        if (OnSubtotalAdjustment)
            OnSubtotalAdjustment(amount(11, 15));
        break;
    case 11:
        if (OnSaleLine)
            OnSaleLine(2, 1.0, 0.0, amount(9, 13));
        break;
    case 12:
        if (OnSubtotalAdjustment)
            OnSubtotalAdjustment(amount(9, 13));
        break;
    default:
        break;
    }
}
