/*
 * Builds commands of '/'-terminated fields for card payments, barcodes, collections and the
 * clerk's name, and sends them with PosWrite. The start stores the printer's settings record, and
 * a clerk's name is later sent as that record with one field replaced. A card payment is followed
 * by a status query and an outcome query, whose answer is judged by the CardRules a model sets in
 * its constructor. DecodeStatus turns the status bytes into flags, StatusCode and LastError, using
 * the model's paper end code and its virtual text table.
 */
#include "ErgoSpeedCard.h"

#include <core/numbers/EConvertError.h>

#include <QCoreApplication>

#include <algorithm>
#include <exception>

namespace ErgoSpeedCardFields {

// A text that must hold a whole number, as the job commands pass them.
int wholeNumber(const QString &text)
{
    // Blanks around the number are accepted, so " 12 " gives 12; an empty text, "1.5" or a value
    // beyond int throws. Both callers convert before sending, so a bad argument sends nothing.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(
            QCoreApplication::translate("EConvertError", "Μη έγκυρος ακέραιος αριθμός: %1").arg(text));
    return value;
}

// The length field of a barcode whose length the data gives.
QString lengthBetween(qsizetype length, int lowest)
{
    // With a lowest of 2, one character gives 2 and 300 characters give 127.
    return QString::number(std::clamp<qsizetype>(length, lowest, 127));
}

} // namespace ErgoSpeedCardFields

TErgoSpeedCardLineDM::TErgoSpeedCardLineDM(qint32 code, QObject *parent)
    : TErgoSpeed3LineDM(code, parent)
{
}

bool TErgoSpeedCardLineDM::StartDevice()
{
    const bool started = startErgoSpeed3();
    // If "s/" fails, the record of an earlier start is kept and the result of this start is
    // unaffected.
    if (PosWrite(QStringLiteral("s/")))
        DeviceSettingsRecord = AnswerText;
    return started;
}

bool TErgoSpeedCardLineDM::SetClerk(qint32 clerk)
{
    // The qualified call passes over the ErgoSpeed 3 override, which sends nothing.
    return TMicrelecDM::SetClerk(clerk);
}

QString TErgoSpeedCardLineDM::ReplaceSettingsField(int n, const QString &text) const
{
    QString result;
    QString current;
    int count = 0;
    for (const QChar c : DeviceSettingsRecord) {
        if (c != u'/') {
            current += c;
            continue;
        }
        // A field counts once its closing '/' is reached: with n = 2 and text "X", "A/B/C/"
        // becomes "A/X/C/". A number beyond the last field changes nothing.
        ++count;
        result += (count == n ? text : current) + u'/';
        current.clear();
    }
    return result.isEmpty() ? DeviceSettingsRecord : result;
}

bool TErgoSpeedCardLineDM::SendClerkName(const QString &name)
{
    // The name is one field of the record: a '/' in it must not shift the others.
    const QString record = ReplaceSettingsField(2, EscapeField(name));
    // Empty until a start has read the record, and then nothing is sent. The stored record is not
    // updated by a write, so each call starts from the one read at the start.
    if (record.isEmpty())
        return true;
    try {
        PosWrite(QStringLiteral("S/") + record);
    } catch (const std::exception &) {
    }
    return true;
}

bool TErgoSpeedCardLineDM::Payment(const QString &name, qint32 kind, qint32 cardTerminal,
    const QString &text1, const QString &text2, bool useDefaultNames, double amount)
{
    const QString payName = name.isEmpty() && useDefaultNames ? journalPaymentName(kind) : name;
    // In a nonzero print mode, or without a terminal number from 1 up, the payment goes out
    // without terminal fields and no outcome is asked.
    if (Settings().PrintMode != 0 || cardTerminal < 1)
        return sendJournalPayment(payName, kind, text1, text2, QString(), amount);
    QString terminalFields = field(cardTerminal);
    if (kind != CardRules.KindWithoutTransactionType)
        terminalFields += QStringLiteral("1/");
    sendJournalPayment(payName, kind, text1, text2, terminalFields, amount);
    QueryStatus();
    // For a card payment the caller's result is the terminal's outcome, not the result of sending
    // the command.
    return askCardOutcome();
}

bool TErgoSpeedCardLineDM::askCardOutcome()
{
    if (!PosWrite(QStringLiteral("5/99/ //0///")))
        return false;
    const QString code = AnswerField(2);
    // "0" approves under every rule; an empty code approves only while EmptyCodeRefuses is false.
    if (code == u"0" || (code.isEmpty() && !CardRules.EmptyCodeRefuses))
        return true;
    const QString message = AnswerField(3);
    // Here Failed and Code keep what the query left; only the text becomes the terminal's.
    if (!CardRules.CodeAndPrefix) {
        LastError.Text = message;
        return false;
    }
    bool whole = false;
    const int value = code.toInt(&whole);
    // Code "51" with message "X" gives error 51 and "eftPOS : X". A code that is not a number
    // still refuses but leaves LastError as it was.
    if (whole) {
        LastError.Failed = 1;
        LastError.Code = value;
        LastError.Text = QStringLiteral("eftPOS : ") + message;
    }
    return false;
}

QStringList TErgoSpeedCardLineDM::saleTypeNames() const
{
    return { QStringLiteral("Product"), QStringLiteral("Merchandise"), QStringLiteral("Services") };
}

bool TErgoSpeedCardLineDM::FetchSaleTypes()
{
    const QStringList names = saleTypeNames();
    // The list is resized to the names, so entries from an earlier, longer list do not remain.
    SaleTypes.resize(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        SaleTypes[i].DeviceCode = qint32(i);
        SaleTypes[i].Name = names.at(i);
    }
    return true;
}

bool TErgoSpeedCardLineDM::EmitBarcode(const QString &data, const QString &height,
    const QString &textPosition, const QString &option, const QString &type)
{
    using ErgoSpeedCardFields::lengthBetween;
    using ErgoSpeedCardFields::wholeNumber;
    // Out-of-range heights are moved to the nearest limit: 5 prints as 10 and 250 as 200.
    const int barHeight = std::clamp(wholeNumber(height), 10, 200);
    int position = wholeNumber(textPosition);
    // Positions 1 and 2 are sent as 2 and 3; other values go unchanged.
    if (position == 1 || position == 2)
        ++position;
    QString system;
    QString length;
    // Types 5 and 7 take their length from the data; the others listed have a fixed one. An
    // unlisted type leaves both fields empty.
    switch (wholeNumber(type)) {
    case 1:
        system = QStringLiteral("65");
        length = QStringLiteral("11");
        break;
    case 2:
        system = QStringLiteral("66");
        length = QStringLiteral("2");
        break;
    case 3:
        system = QStringLiteral("67");
        length = QStringLiteral("12");
        break;
    case 4:
        system = QStringLiteral("68");
        length = QStringLiteral("7");
        break;
    case 5:
        system = QStringLiteral("69");
        length = lengthBetween(data.size(), 2);
        break;
    case 6:
        system = QStringLiteral("70");
        length = QStringLiteral("5");
        break;
    case 7:
        system = QStringLiteral("73");
        length = lengthBetween(data.size(), 3);
        break;
    default:
        break;
    }
    return PosWrite(QStringLiteral("C/") + field(barHeight) + field(position) + field(option) + field(system)
        + field(length) + field(data));
}

bool TErgoSpeedCardLineDM::EmitQrCode(const QString &text, const QString &size)
{
    struct TQrSize
    {
        const char16_t *Code;
        int MaxCount;
    };
    static constexpr TQrSize sizes[] = { { u"16", 100 }, { u"24", 200 }, { u"32", 250 }, { u"40", 250 } };
    const int n = ErgoSpeedCardFields::wholeNumber(size);
    QString code;
    QString count;
    // Size 2 gives code "24" and a count from 1 to 200. Outside 1 to 4 both fields stay empty,
    // which also keeps the index within the table.
    if (n >= 1 && n <= 4) {
        code = QString::fromUtf16(sizes[n - 1].Code);
        count = QString::number(std::clamp<qsizetype>(text.size(), 1, sizes[n - 1].MaxCount));
    }
    QString data = text;
    // A '/' would end the field early. The replacement is one for one, so the count taken above
    // still holds.
    data.replace(u'/', u'~');
    return PosWrite(
        QStringLiteral("C/") + field(code) + QStringLiteral("0/0/99/") + field(count) + field(data));
}

bool TErgoSpeedCardLineDM::CheckEftTerminal()
{
    return PosWrite(QStringLiteral("E/2/1////////"));
}

bool TErgoSpeedCardLineDM::closeCardBatch(qint32 terminal)
{
    return PosWrite(QStringLiteral("E/5/") + QString::number(terminal) + QStringLiteral("////////"));
}

bool TErgoSpeedCardLineDM::EftBatchClose(qint32 terminal)
{
    if (terminal <= 0)
        return true;
    return closeCardBatch(terminal);
}

bool TErgoSpeedCardLineDM::OpenCollection(
    const QString &documentNo, const QString &seriesAndNumber, double amount)
{
    // Both texts are escaped so that a '/' in them cannot shift the fields; the series goes before
    // the document number, the reverse of the parameters.
    return PosWrite(QStringLiteral("6/0/") + field(FormatAmount(amount)) + field(EscapeField(seriesAndNumber))
        + QStringLiteral("1/") + field(EscapeField(documentNo)));
}

bool TErgoSpeedCardLineDM::EndCollection()
{
    return PosWrite(QStringLiteral("O/1/"));
}

void TErgoSpeedCardLineDM::DecodeStatus()
{
    // No bit is decoded for these two, so they are cleared to keep no value from an earlier
    // status.
    FiscalMemoryOffline = 0;
    PrinterTimeout = 0;
    // For example, a StatusByte2 of 0x24 has bits 5 and 2 set: fiscal memory full and paper end.
    FiscalMemoryFull = (StatusByte2 >> 5) & 1;
    PrinterOffline = (StatusByte2 >> 4) & 1;
    PaperEnd = (StatusByte2 >> 2) & 1;
    FatalError = (StatusByte2 >> 1) & 1;
    BusyFlag = StatusByte2 & 1;
    PaymentPhaseFlag = (StatusByte3 >> 3) & 1;
    ReceiptOpenFlag = (StatusByte3 >> 2) & 1;
    // An error code from the printer takes precedence over the paper bit. This must come before
    // the text lookup, which uses the final code.
    if (StatusCode == 0 && PaperEnd != 0)
        StatusCode = PaperEndCode;
    deriveStatusCode();
    LastError = TPointOfSalesError();
    LastError.Text = MicrelecStatusText(StatusTexts(), StatusCode);
}
