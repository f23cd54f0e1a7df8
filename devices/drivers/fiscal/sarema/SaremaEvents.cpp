// What a Sarema XT register in on-line mode tells the host on its own: its
// status, the key-lock position, the lines it registers, the receipt's end,
// its errors, its item requests and the keys typed. Each good frame comes
// here from HandleReceiveCode, after the ESC and before the ACK.
#include "SaremaBytes.h"
#include "TSaremaOnLineDM.h"

#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>

#include <QRegularExpression>

#include <array>

namespace sarema_events {

QString textOf(const QByteArray &bytes)
{
    return ConvertCodePage(bytes, CodePageWindowsGreek);
}

// One key of an echo with the digits and dots typed before it: "12P" gives Key 'P' and Number
// "12".
struct TKey
{
    QChar Key;
    QString Number;
};

} // namespace sarema_events

using namespace sarema_events;
using namespace sarema_bytes;

// Takes the first six runs of digits as day, month, year, hour, minute and second, whatever stands
// between them: "05/03/24 14:30:00" gives 5 March 2024, 14:30. Missing time parts count as 0;
// fewer than three runs give an invalid QDateTime.
QDateTime TSaremaOnLineDM::ParseDeviceDateTime(const QString &text)
{
    std::array<int, 6> parts {};
    int count = 0;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (auto it = digits.globalMatch(text); it.hasNext() && count < 6;)
        parts[count++] = it.next().captured().toInt();
    if (count < 3)
        return QDateTime();
    // Two-digit years turn at 50: 49 becomes 2049 and 50 becomes 1950; from 100 up the year is
    // kept as read.
    int year = parts[2];
    if (year < 50)
        year += 2000;
    else if (year < 100)
        year += 1900;
    const QDate date(year, parts[1], parts[0]);
    const QTime time(parts[3], parts[4], parts[5]);
    // The time is tested too, because QDateTime would turn an invalid one such as 25:00 into
    // midnight of a valid date.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

void TSaremaOnLineDM::DispatchEvent(const QByteArray &frame)
{
    // Cuts off the start byte, the two length bytes and the check byte at the end.
    const QByteArray payload = frame.mid(3, frame.size() - 4);
    if (payload.isEmpty())
        return;
    const char code = payload.at(0);
    const auto modeKey = [this, code](const QString &text1, const QString &text2) {
        if (OnModeChanged)
            OnModeChanged(quint8(code));
        ShowOnCustomerDisplays(text1, text2, 1);
    };
    switch (code) {
    case StatusInReceipt:
        ReceiptOpen = 1;
        break;
    case StatusIdle:
        ReceiptOpen = 0;
        break;
    case '!':
        errorFrame(payload);
        TransactionSeen = 1;
        break;
    case '&':
        transaction(payload);
        TransactionSeen = 1;
        break;
    case '/':
        // Gets the whole frame, since the positions used there count from the start byte.
        receiptEnd(frame);
        break;
    case '=':
        if (OnSubtotal)
            OnSubtotal();
        break;
    case '?':
        // doAnswer writes its own reply, which is why HandleReceiveCode sends no closing ACK for
        // this code.
        doAnswer(payload);
        break;
    case 'Y':
        TillOpen = 0;
        ShowTillState();
        break;
    case 'c':
        TillOpen = 1;
        ShowTillState();
        break;
    case 'x':
        modeKey(QStringLiteral("ΕΚΤΥΠΩΣΗ X-REPORT"), QStringLiteral("X"));
        break;
    case 'y':
        modeKey(QStringLiteral("ΔΙΑΧΕΙΡΙΣΤΗΣ"), QStringLiteral("MGR"));
        break;
    case 'z':
        modeKey(QStringLiteral("ΕΚΤΥΠΩΣΗ Z-REPORT"), QStringLiteral("Z"));
        break;
    case 'Z':
        modeKey(QStringLiteral("ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΣ"), QStringLiteral("SET"));
        break;
    // These codes need no action, but must be listed so that they do not fall through to keyEcho
    // as typed keys.
    case '$':
    case '%':
    case '(':
    case ')':
    case '>':
    case '@':
    case 'n':
        break;
    default:
        keyEcho(payload);
        break;
    }
    // Set again after the handlers, because an exchange started by one of them handles further
    // frames and overwrites LastEvent.
    LastEvent = quint8(code);
}

// Answers an item request made of '?', the number and a letter: "?123P" looks up "123". The lookup
// handler passes its result back through ItemRec, which then decides between a bare ACK and an
// item record.
void TSaremaOnLineDM::doAnswer(const QByteArray &payload)
{
    const char letter = payload.back();
    if (payload.size() < 2 || (letter != 'P' && letter != 'R' && letter != 'p' && letter != 'r'))
        return;
    // Set before the lookup, so the value starts from the price already in ItemRec unless the
    // handler changes it.
    ItemRec.Value = ItemRec.Price;
    if (OnLookupItem)
        OnLookupItem(textOf(payload.mid(1, payload.size() - 2)));
    if (ItemRec.Found == 0) {
        writeControl(ACK, QStringLiteral("DoAnswer(*)"), QStringLiteral("ACK"));
    } else if (ItemRec.Price < 0) {
        writeControl(ACK, QStringLiteral("DoAnswer(*)"), QStringLiteral("ACK"));
        WriteDisplayLine(1, QStringLiteral("ΛΑΘΟΣ ΤΙΜΗ"), 1);
    } else {
        QByteArray record;
        record += char(0x11);
        // Departments go out counted from 0: department 3 is sent as 2, and 0 stays 0.
        record += char(ItemRec.Department > 0 ? ItemRec.Department - 1 : 0);
        record += QByteArray(20, '\0');
        // Overwrites the first four of the 20 zero bytes, low byte first; the name therefore
        // starts at byte 22 of the record.
        putInt32(record, 2, RoundToScaledInteger(2, 100, ItemRec.Value));
        record += RecordText(ItemRec.Description);
        // With this key the exchange waits for a '&' frame, so transaction() may run inside this
        // call.
        WriteFrame(record, QByteArrayLiteral("RREC"));
    }
}

// Reads a registered line: type at byte 1, PLU, department, modifier or tender from byte 2,
// quantity at 4, price in hundredths at 8 and optional flags at 12. The receipt totals grow here
// and are handed over and cleared by receiptEnd.
void TSaremaOnLineDM::transaction(const QByteArray &payload)
{
    if (payload.size() < 12)
        return;
    const char type = payload.at(1);
    double q = int32At(payload, 4);
    double p = int32At(payload, 8) / 100.0;
    const quint8 flags = payload.size() >= 13 ? quint8(payload.at(12)) : 0;
    // Each of the two bits turns the sign, so both together give a positive line again, while the
    // kind is then still 3.
    int s = 1;
    if (flags & 0x04)
        s = -s;
    if (flags & 0x08)
        s = -s;
    const qint32 kind = (flags & 0x08) ? 3 : (flags & 0x04) ? 1 : 0;
    switch (type) {
    case 'P':
    case 'p': {
        const quint16 plu = word16At(payload, 2);
        if (plu != 0) {
            // The total counts the line even if the lookup finds no item; the sale line is
            // reported only for a found one.
            ReceiptSalesTotal += s * q * p;
            if (OnLookupItem)
                OnLookupItem(QString::number(plu));
            if (ItemRec.Found != 0) {
                // The price the register charged replaces the one from the lookup.
                ItemRec.Price = p;
                if (OnSaleLine)
                    OnSaleLine(kind, q * s, p, RoundAmount(p * q) * s);
            }
        } else {
            // Bit 0x01 marks a quantity in thousandths: 1500 becomes 1.5.
            if (flags & 0x01)
                q /= 1000.0;
            ReceiptSalesTotal += q * p * s;
            if (OnSaleLine)
                OnSaleLine(kind, q * s, p, RoundAmount(p * q) * s);
        }
        break;
    }
    case 'R':
    case 'r':
        ReceiptSalesTotal += s * q * p;
        if (OnLookupDepartment)
            OnLookupDepartment(quint8(payload.at(2)));
        if (ItemRec.Found != 0) {
            ItemRec.Price = p;
            if (OnSaleLine)
                OnSaleLine(kind, s * q, p, p * (s * q));
        }
        break;
    case 'M':
    case 'm': {
        const int modifier = quint8(payload.at(2));
        // Modifiers 5, 6 and 8 add to the receipt, the others take off. With a price of 2.00 and s
        // = 1, modifier 5 gives x = 2.00 and modifier 1 gives x = -2.00; the total moves by x as
        // well.
        if (modifier == 5 || modifier == 6 || modifier == 8)
            p = -p;
        const double x = -s * p;
        if (OnSaleLine)
            OnSaleLine(2, 1, x, x);
        ReceiptSalesTotal -= s * p;
        break;
    }
    case 'T':
    case 't': {
        // A payment makes the next '/' frame count as the first of the receipt's two closing
        // lines.
        ReceiptEndTime.clear();
        const int tender = quint8(payload.at(2));
        if (tender < 1 || tender > 3)
            break;
        // Indexed by tender - 1. The kinds do not follow the tender numbers: tender 2 has kind 3
        // and tender 3 has kind 2.
        static const std::array<std::pair<qint32, const char16_t *>, 3> tenders { { { 1, u"ΜΕΤΡΗΤΑ" },
            { 3, u"ΕΠΙΤΑΓΗ" }, { 2, u"ΚΑΡΤΑ" } } };
        ReportedPayment.Kind = tenders[tender - 1].first;
        ReportedPayment.Name = QString::fromUtf16(tenders[tender - 1].second);
        ReportedPayment.Amount = p;
        ReceiptPaidTotal += p;
        if (OnPayment)
            OnPayment();
        break;
    }
    default:
        break;
    }
}

// Positions count from the start byte, so 4 is the first byte after the '/' code.
void TSaremaOnLineDM::SplitReceiptEndLine(const QByteArray &frame, QString &date, QString &number) const
{
    date = textOf(frame.mid(4, 8));
    number = textOf(frame.mid(24, 4));
}

// The receipt's end comes in two '/' frames. The first gives the time, kept in ReceiptEndTime; the
// second gives date and number and closes the receipt. An empty ReceiptEndTime is what tells them
// apart.
void TSaremaOnLineDM::receiptEnd(const QByteArray &frame)
{
    if (ReceiptEndTime.isEmpty()) {
        ReceiptEndTime = textOf(frame.mid(12, 5));
        return;
    }
    QString date;
    QString number;
    SplitReceiptEndLine(frame, date, number);
    // Anything but digits is dropped, so " 12A" becomes "0012"; a field without digits gives
    // "0000".
    for (QChar &c : number) {
        if (!c.isDigit())
            c = u' ';
    }
    number.remove(u' ');
    bool ok = false;
    const int value = number.toInt(&ok);
    LastReceiptNo = ok ? QString::asprintf("%4.4d", value) : QStringLiteral("0000");
    LastReceiptTime = ParseDeviceDateTime(date + u' ' + ReceiptEndTime + QStringLiteral(":00"));
    if (OnCloseReceipt)
        OnCloseReceipt(LastReceiptNo, LastReceiptTime, ReceiptSalesTotal, ReceiptPaidTotal);
    // Cleared after the handler has had the totals, so the next receipt starts from zero.
    ReceiptSalesTotal = 0;
    ReceiptPaidTotal = 0;
    ReceiptEndTime.clear();
}

// Leaves the register's error in LastError, which WriteFrame and SynchroWrite test after sending.
// Text that is no number, or 0, changes nothing.
void TSaremaOnLineDM::errorFrame(const QByteArray &payload)
{
    if (payload.size() < 2)
        return;
    bool ok = false;
    const int number = textOf(payload.mid(1)).trimmed().toInt(&ok);
    if (!ok || number == 0)
        return;
    if (OnTrace)
        OnTrace(99, QStringLiteral("Error-") + QString::number(number), 0, 0);
    ++ErrorCount();
    LastError.Failed = 1;
    LastError.Code = number;
}

void TSaremaOnLineDM::endPriceInquiry()
{
    // Cleared before sending, because WriteFrame can dispatch further key echoes that test this
    // flag.
    PriceInquiry = 0;
    WriteFrame(QByteArrayLiteral("K"));
    RestoreCustomerDisplays();
}

// Splits the echo into keys, then acts on them. 'O' alone starts a price inquiry; a number with
// 'P' shows that item and leaves PriceInquiryPending set; the next 'P' restores the displays and
// sends its number on as a command. With neither flag set, a bare 'P' sends the code in ItemRec.
void TSaremaOnLineDM::keyEcho(const QByteArray &payload)
{
    QList<TKey> keys;
    QString number;
    for (const QChar c : textOf(payload)) {
        if (c.isDigit() || c == u'.') {
            number += c;
            continue;
        }
        // Keys after the third are ignored, as are digits with no key behind them.
        if (keys.size() < 3)
            keys.append({ c, number });
        number.clear();
    }
    for (const TKey &key : std::as_const(keys)) {
        if (key.Key == u'O' && key.Number.isEmpty()) {
            WriteFrame(QByteArrayLiteral("K"));
            WriteDisplayLine(1, QStringLiteral("ΤΙΜΗ ΕΙΔΟΥΣ:     ???"), 1);
            DisplayText(1, QStringLiteral("[PRICE ?]"));
            PriceInquiry = 1;
            PriceInquiryPending = 1;
        } else if (key.Key == u'P') {
            if (PriceInquiryPending != 0 && PriceInquiry == 0) {
                endPriceInquiry();
                PriceInquiryPending = 0;
                SynchroWrite(key.Number.toLatin1() + 'P', true);
            } else if (PriceInquiry != 0 && !key.Number.isEmpty()) {
                if (OnLookupItem)
                    OnLookupItem(key.Number);
                WriteFrame(QByteArrayLiteral("K"));
                if (ItemRec.Found != 0) {
                    if (ItemRec.BarcodeKind == 1)
                        ShowSaleLineOnDisplays(ItemRec.Description,
                            RoundAmount(ItemRec.Quantity * ItemRec.Price), ItemRec.Price, ItemRec.Quantity);
                    else
                        ShowSaleLineOnDisplays(ItemRec.Description, ItemRec.Value, ItemRec.Value, 1);
                    DisplayText(1, QString::asprintf("Pr%6.2f", ItemRec.Value));
                }
                PriceInquiry = 0;
            } else if (PriceInquiry == 0 && PriceInquiryPending == 0 && key.Number.isEmpty()) {
                WriteFrame(ConvertCodePage(ItemRec.Code, CodePageWindowsGreek).left(15) + 'P');
            }
        } else if (key.Key == u'K' && PriceInquiry != 0) {
            endPriceInquiry();
        }
    }
}
