// The DSA4000 on-line register: its requests, the item answers and the
// events reported to the host.
#include "DataProcessDSA4000DM.h"

#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/ticktimer.h>

namespace dsa4000 {

// A whole number of the digits (blanks around allowed); false when it is none.
bool wholeOf(const QByteArray &text, qint64 *value)
{
    // A failed conversion, including empty or overflowing text, still writes 0 to value. Callers
    // that ignore the result rely on that.
    bool ok = false;
    *value = text.trimmed().toLongLong(&ok);
    return ok;
}

const QString cashName = QStringLiteral("ΜΕΤΡΗΤΑ");

// Type 2 has its own name. Any other type, including the 0 left by an unreadable field, is
// reported as a card.
QString otherPaymentName(qint64 type)
{
    return type == 2 ? QStringLiteral("ΔΙΑΤΑΚΤΙΚΗ") : QStringLiteral("ΚΑΡΤΑ");
}

} // namespace dsa4000

TDataProcessDSA4000DM::TDataProcessDSA4000DM(QObject *parent) : TSerialFiscalDM(parent)
{
    m_settings.ModelCode = 6;
    ModelName = QStringLiteral("DATA PROCESS 4000 On-Line");
    m_settings.Mode = 1;
    DefaultParams = serialDefaults(6);
}

TDataProcessDSA4000DM::~TDataProcessDSA4000DM() = default;

// The cast to quint8 matters where char is signed, since bytes above 127 would otherwise be
// subtracted. For "23" the sum is 50 + 51 = 101, which gives "01".
QByteArray TDataProcessDSA4000DM::CheckDigits(const QByteArray &bytes)
{
    quint32 sum = 0;
    for (const char c : bytes)
        sum += quint8(c);
    return QByteArray::number(sum % 100).rightJustified(2, '0');
}

bool TDataProcessDSA4000DM::CheckFrame(const QByteArray &frame)
{
    // Four bytes is the least a frame can have: STX, two digits and ETX. In STX "23" "01" ETX, six
    // bytes, the digits are taken at index 3 and the two bytes from index 1 are summed.
    if (frame.size() < 4)
        return false;
    return frame.mid(frame.size() - 3, 2) == CheckDigits(frame.mid(1, frame.size() - 4));
}

QByteArray TDataProcessDSA4000DM::ToRegisterText(const QString &text)
{
    QString lowered = text;
    // Done before the conversion, because afterwards a Latin capital could not be told from a
    // converted Greek letter.
    for (QChar &c : lowered) {
        if (c >= u'A' && c <= u'Z')
            c = c.toLower();
    }
    return ConvertCodePage(lowered, CodePageLatinAlphabet);
}

QDateTime TDataProcessDSA4000DM::RegisterDateTime(const QByteArray &digits)
{
    qint64 check = 0;
    if (digits.size() == 12 && dsa4000::wholeOf(digits, &check)) {
        // Only the last two digits of the year are used, and the century comes from the limit of
        // 50. "141220260930" gives 26, hence 14 December 2026, 09:30.
        const int year = digits.mid(6, 2).toInt();
        const QDate date(year < 50 ? 2000 + year : 1900 + year, digits.mid(2, 2).toInt(), digits.left(2).toInt());
        const QTime time(digits.mid(8, 2).toInt(), digits.mid(10, 2).toInt());
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    return QDateTime::currentDateTime();
}

// Position 1 is the STX itself. A request too short for the field gives fewer bytes or none, and
// an empty field then fails in wholeOf.
QByteArray TDataProcessDSA4000DM::at(int from, int to) const
{
    return from < 1 || to < from ? QByteArray() : LastRequest.mid(from - 1, to - from + 1);
}

quint32 TDataProcessDSA4000DM::ParseReceiveBuffer()
{
    const quint32 inherited = T_AsynchPointOfSalesDM::ParseReceiveBuffer();
    // A nested call leaves here, before m_frame and LastControlChar are cleared, so the parse
    // under way keeps its results.
    if (ParseActive != 0)
        return inherited;
    const TExchangeScope parsing(*this, TExchangeScope::Keep, {ParseActive});
    m_frame.clear();
    LastControlChar = 0;
    // The passes end on an ACK, so that a request right behind it stays for the next parse.
    const quint32 result = parsePasses([this] {
        return takeStxFrame([](quint8 byte) { return byte == ACK; }, true, m_frame, CheckFrame);
    });
    traceParse(result, m_frame);
    return result;
}

void TDataProcessDSA4000DM::HandleReceiveCode(quint32 code, qint32 caller)
{
    Q_UNUSED(caller);
    TraceLine(QStringLiteral("RBufProc(+)"), QString(), 0);
    if (code == 2) {
        // Not acknowledged: the register sends the request again.
        countNak();
    } else if (code == 3) {
        // Copied because the event processing below can lead to another parse, which clears
        // m_frame.
        const QByteArray request = m_frame;
        writeControl(ACK, QStringLiteral("ACK"));
        ComPort->ProcessEvents();
        TraceLine(QStringLiteral("RBufProc(*)"), QStringLiteral("ProcessMessages"), 0);
        qint64 sequence = 0;
        if (dsa4000::wholeOf(request.mid(1, 2), &sequence)) {
            // The register repeats a request under the same sequence number when it missed the
            // ACK. The repeat is acknowledged again but not dispatched, or the sale would be
            // reported twice.
            const bool repeated = sequence == LastSequence;
            LastSequence = qint32(sequence);
            if (!repeated) {
                LastRequest = request;
                DispatchMessage();
            }
        }
    }
    TraceLine(QStringLiteral("RBufProc(-)"), QString(), 0);
}

// Besides calling the hook, remembers the line, since a later request 227 reverses it without
// carrying its figures.
void TDataProcessDSA4000DM::reportLine(qint32 kind, double quantity, double price, double value)
{
    if (OnSaleLine)
        OnSaleLine(kind, quantity, price, value);
    LastLineKind = kind;
    LastLineQuantity = quantity;
    LastLinePrice = price;
    LastLineValue = value;
}

void TDataProcessDSA4000DM::reportAmount(double amount)
{
    if (OnSubtotalAdjustment)
        OnSubtotalAdjustment(amount);
    // Kind 6 marks a subtotal adjustment, so that request 227 reverses it through
    // OnSubtotalAdjustment and not OnSaleLine.
    LastLineKind = 6;
    LastLineQuantity = 1;
    LastLinePrice = amount;
    LastLineValue = amount;
}

void TDataProcessDSA4000DM::ReportPayment(qint32 kind, const QString &name, double amount)
{
    // The hook takes no arguments, so the record must be filled before it is called.
    ReportedPayment.Kind = kind;
    ReportedPayment.Name = name;
    ReportedPayment.Amount = amount;
    if (OnPayment)
        OnPayment();
}

void TDataProcessDSA4000DM::DispatchMessage()
{
    // A request without "1" in position 5 has been acknowledged by now but is not reported.
    if (at(5, 5) != "1")
        return;
    qint64 code = 0;
    if (!dsa4000::wholeOf(at(6, 8), &code))
        code = 0;
    qint64 number = 0;
    // Quantities are in thousandths and amounts in hundredths: "0001500" is 1.5 and "000000250" is
    // 2.50. An unreadable quantity counts as 1, an unreadable amount as 0.
    const auto quantity = [this, &number] { return dsa4000::wholeOf(at(51, 57), &number) ? number / 1000.0 : 1.0; };
    const auto value = [this, &number] { return dsa4000::wholeOf(at(68, 76), &number) ? number / 100.0 : 0.0; };
    const auto amount = [this, &number](int from) {
        return dsa4000::wholeOf(at(from, from + 8), &number) ? number / 100.0 : 0.0;
    };
    switch (code) {
    case 300:
    case 301:
    case 303:
        AnswerItemRequest();
        break;
    case 3:
    case 4:
    case 5:
        reportLine(0, quantity(), 0, value());
        break;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        // Goes to the hook with negative figures, so a quantity of 1.5 arrives as -1.5.
        reportLine(3, -RoundDecimals(3, quantity()), 0, -RoundAmount(value()));
        break;
    case 203:
    case 204:
    case 205:
        codedLine(0);
        break;
    case 209:
        codedLine(3);
        break;
    case 215:
    case 216:
        codedLine(1);
        break;
    case 221:
        reportLine(2, 1, -amount(60), -amount(60));
        break;
    case 223:
        reportLine(2, 1, -amount(64), -amount(64));
        break;
    case 225:
        reportLine(4, 1, amount(24), amount(24));
        break;
    case 224:
        reportAmount(-amount(20));
        break;
    case 226:
        reportAmount(-amount(24));
        break;
    case 227:
        // Sends the remembered figures with opposite sign: after a line of quantity 2 and value 5
        // the hook gets -2 and -5. It calls the hooks directly, so the remembered line itself does
        // not change.
        if (LastLineKind == 6) {
            if (OnSubtotalAdjustment)
                OnSubtotalAdjustment(-LastLineValue);
        } else if (OnSaleLine) {
            OnSaleLine(LastLineKind, -LastLineQuantity, -LastLinePrice, -LastLineValue);
        }
        break;
    case 371:
        ReportPayment(1, dsa4000::cashName, amount(11));
        break;
    case 383: {
        qint64 type = 0;
        dsa4000::wholeOf(at(11, 12), &type);
        ReportPayment(2, dsa4000::otherPaymentName(type), amount(13));
        break;
    }
    case 372:
        // Cash layout: two amounts at 11 and 20, the date-time at 29, the number at 41.
        closure(0, 11, 29, 41, true);
        break;
    case 245:
        // Layout for other payments: type at 11, one amount at 13, the date-time at 22, the number
        // at 34.
        closure(11, 13, 22, 34, false);
        break;
    case 228:
        if (OnCancelReceipt)
            OnCancelReceipt(QString::fromLatin1(at(34, 39)), RegisterDateTime(at(22, 33)));
        break;
    case 251:
        if (OnSubtotal)
            OnSubtotal();
        break;
    default:
        break;
    }
}

// Reports the payment first and the closing after it. If an amount cannot be read, no payment is
// reported but the receipt is still closed.
void TDataProcessDSA4000DM::closure(int typeAt, int amountAt, int dateAt, int numberAt, bool cash)
{
    qint64 first = 0;
    qint64 second = 0;
    if (cash) {
        // The cash payment is the sum of both amounts: 1000 and 250 give 12.50.
        if (dsa4000::wholeOf(at(amountAt, amountAt + 8), &first) && dsa4000::wholeOf(at(20, 28), &second))
            ReportPayment(1, dsa4000::cashName, (first + second) / 100.0);
    } else {
        qint64 type = 0;
        dsa4000::wholeOf(at(typeAt, typeAt + 1), &type);
        if (dsa4000::wholeOf(at(amountAt, amountAt + 8), &first))
            ReportPayment(2, dsa4000::otherPaymentName(type), first / 100.0);
    }
    if (OnCloseReceipt)
        OnCloseReceipt(QString::fromLatin1(at(numberAt, numberAt + 5)), RegisterDateTime(at(dateAt, dateAt + 11)), 0, 0);
}

void TDataProcessDSA4000DM::codedLine(qint32 kind)
{
    const QString text = QString::fromLatin1(at(11, 50)).trimmed();
    qint64 quantity = 0;
    qint64 value = 0;
    // The request names the item that the last lookup left in ItemRec, so sales and kind 3 lines
    // are reported without asking the host again.
    if (!text.isEmpty() && text == ItemRec.Code && (kind == 0 || kind == 3)) {
        const double q = dsa4000::wholeOf(at(51, 57), &quantity) ? quantity / 1000.0 : 1.0;
        const double v = dsa4000::wholeOf(at(68, 76), &value) ? value / 100.0 : 0.0;
        if (kind == 0)
            reportLine(0, q, 0, v);
        else
            reportLine(3, -RoundDecimals(3, q), 0, -RoundAmount(v));
        return;
    }
    qint64 department = 0;
    // Stricter than the branch above: here an unreadable quantity, value or department drops the
    // line, where that branch falls back to 1 and 0.
    if (!dsa4000::wholeOf(at(51, 57), &quantity) || !dsa4000::wholeOf(at(68, 76), &value)
        || !dsa4000::wholeOf(at(77, 78), &department))
        return;
    ItemRec.Department = qint32(department);
    if (OnLookupDepartment)
        OnLookupDepartment(qint32(department));
    // The line is reported only if Found is not zero once the department hook has run.
    if (ItemRec.Found == 0)
        return;
    const double sign = kind == 1 || kind == 3 ? -1 : 1;
    reportLine(kind, sign * quantity / 1000.0, 0, sign * value / 100.0);
}

void TDataProcessDSA4000DM::AnswerItemRequest()
{
    // The code starts at position 11 and runs up to the check digits: ten bytes before it and
    // three after it make 13, so a 26-byte request carries a 13-character code.
    const QString code = QString::fromLatin1(LastRequest.mid(10, LastRequest.size() - 13));
    // Emptied before the hook, so that an item the host does not find cannot be answered with the
    // previous item's data.
    ItemRec = TOnlineItemRec();
    if (OnLookupItem)
        OnLookupItem(code);
    if (ItemRec.Found == 0) {
        SendAnswer("1002");
        return;
    }
    // An item without a positive price gets the same "1002" answer as an unknown one, plus a
    // message on the customer display.
    if (ItemRec.Price <= 0) {
        ShowOnCustomerDisplays(QStringLiteral("ΛΑΘΟΣ ΤΙΜΗ"), QString(), 0);
        SendAnswer("1002");
        return;
    }
    QString name = ItemRec.Description;
    // Swaps the first TOTAL for a look-alike whose first four letters are Greek. The length stays
    // 5, so the cut to 16 characters below is not shifted.
    const qsizetype total = name.indexOf(QStringLiteral("TOTAL"));
    if (total >= 0)
        name.replace(total, 5, QStringLiteral("ΤΟΤΑL"));
    const QByteArray registerName = ToRegisterText(name.left(16)).leftJustified(16, ' ', true);
    const QByteArray barcode = ItemRec.Code.toLatin1().leftJustified(40, ' ', true);
    // Fixed widths after "1001": 40 for the code, 16 for the name, a "1", 9 for the amount in
    // hundredths and 2 for the department. An amount of 2.5 goes out as "000000250".
    SendAnswer("1001" + barcode + registerName + '1'
               + QByteArray::number(qRound64(RoundDecimals(0, ItemRec.Value * 100))).rightJustified(9, '0')
               + QByteArray::number(ItemRec.Department).rightJustified(2, '0'));
}

bool TDataProcessDSA4000DM::SendAnswer(const QByteArray &text)
{
    const TExchangeScope scope(*this, TExchangeScope::Detach, {AnswerBusy});
    // The first four bytes of the request, STX and sequence number among them, open the answer.
    // They are copied before sending because a request arriving meanwhile may replace LastRequest.
    // The check digits leave out the STX.
    const QByteArray body = LastRequest.left(4) + text;
    LastError = TPointOfSalesError();
    return SendOK(body + CheckDigits(body.mid(1)) + char(ETX));
}

// Up to five attempts, the first waiting 72 ticks for the ACK and the others 9. Frames that arrive
// during the wait are handled as they would be outside it, so the register is not left without its
// acknowledgement.
bool TDataProcessDSA4000DM::SendOK(const QByteArray &frame)
{
    TraceLine(QStringLiteral("SendOK(+)"), QString::fromLatin1(frame.mid(5, 3)), 0);
    bool succeeded = false;
    for (int attempt = 0; attempt < 5 && !succeeded; ++attempt) {
        ClearReceived();
        TTickTimer timer;
        NewTimer(timer, attempt == 0 ? 72 : 9);
        writeBytes(frame);
        TraceLine(QStringLiteral("SendOK(*)"), EscapeForTrace(frame), 1);
        for (;;) {
            readAvailable();
            const quint32 code = ParseReceiveBuffer();
            if (code >= 2)
                HandleReceiveCode(code, 1);
            if (code == 4 && LastControlChar == ACK) {
                succeeded = true;
                break;
            }
            if (TimerExpired(timer)) {
                TraceLine(QStringLiteral("SendOK(*)"),
                          QStringLiteral("REPEAT (Timer Out)") + EscapeForTrace(ReceiveBuffer), 0);
                commEvent(QStringLiteral("SKIP"));
                ++TimeoutCount();
                break;
            }
            // Events are processed only when the parse found nothing. Otherwise the loop parses
            // again at once, as more may be waiting behind what was just taken.
            if (code == 0)
                ComPort->ProcessEvents();
        }
    }
    TraceLine(QStringLiteral("SendOK(-)"), succeeded ? QStringLiteral("ok") : QStringLiteral("*** ERROR "), 0);
    return succeeded;
}
