/*
 * Works the register by sending it key sequences, as if typed at its keyboard. A sale or refund
 * first fills ItemRec, then types item 1; the register's request comes back through the base class
 * and is answered from that record, so the record must be ready before the keys go out. Printed
 * text takes the same way through UploadHeaderLine. Constructors set the base class's Rules and
 * the Variant switches, which the methods read to choose between the two models.
 */
#include "SaremaEJournalDM.h"

#include "devices/fiscal/PosFormat.h"


namespace saremaejournal {

QByteArray registerSettings(quint8 baudIndex, quint8 stopBits)
{
    QByteArray settings(16, '\0');
    settings[1] = char(baudIndex);
    settings[3] = 1;
    settings[4] = char(stopBits);
    settings[10] = 1;
    return settings;
}

// Taking int lets codes above 0x7F, such as 0x93, stand in the list without a narrowing error.
QByteArray saremaKeys(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

} // namespace saremaejournal

using saremaejournal::saremaKeys;



TSaremaEJournalDM::TSaremaEJournalDM(QObject *parent) : TLetterProtocolDM(parent)
{
    ModelName = QStringLiteral("Sarema E-Journal");
    m_settings.Mode = 1;
    ParamFormKind = 5;
    PrintWidth = 24;
    HasPosScale = 1;
    DefaultParams = saremaejournal::registerSettings(8, 1);
    CodePage = 5;
    Rules.LongWaitTicks = 100;
    Rules.TrailingAck = false;
    Rules.PumpMessages = true;
    Rules.KeyboardLock = false;
    Rules.ResetAfterErrors = false;
    Rules.DecodeCounters = false;
    Rules.PriceBcdBytes = 3;
}

TSaremaEJournalDM::~TSaremaEJournalDM() = default;

// The base constructor has already run, so only the values that differ are set here.
TSaremaGrilloEJDM::TSaremaGrilloEJDM(QObject *parent) : TSaremaEJournalDM(parent)
{
    ModelName = QStringLiteral("Sarema Grillo/EJ On-Line");
    DefaultParams = saremaejournal::registerSettings(6, 2);
    Rules.LongWaitTicks = 0;
    Rules.PriceLookupOnRegister = false;
    Variant.ShortZReport = true;
    Variant.FramedDisplayText = true;
}

bool TSaremaEJournalDM::OpenDevice()
{
    const bool opened = TLetterProtocolDM::OpenDevice();
    // Set after the base class has opened the device and whatever the result; any value but 1
    // means no ENQ.
    EnqFirst = settingsByte(12) == 1 ? 1 : 0;
    return opened;
}

bool TSaremaEJournalDM::ReadDateAndNumbers()
{
    return ReadDateTime() && SendCommand("S") && LastError.Failed == 0;
}

bool TSaremaEJournalDM::PrintXReport()
{
    // Differs from the short Z report only in the first key, 0x02 instead of 0x03.
    return keys(saremaKeys({0x02, 0x0E, 0x01, 0x93, 0x91}));
}

bool TSaremaEJournalDM::PrintZReport()
{
    if (Variant.ShortZReport) {
        if (!SendCommand('A' + saremaKeys({0x03, 0x0E, 0x01, 0x93, 0x91})) || LastError.Failed != 0)
            return false;
        SendCommand('A' + saremaKeys({0x01, 0x0E}));
        return true;
    }
    return twoStepZReport();
}

bool TSaremaEJournalDM::FeedPaper(qint32 lines)
{
    // One and two lines have a key code each, so other counts are refused rather than split.
    if (lines != 1 && lines != 2)
        return false;
    return SendCommand('A' + saremaKeys({lines == 1 ? 0xF0 : 0xF1}));
}

bool TSaremaEJournalDM::DisplayText(int line, const QString &text)
{
    if (!Variant.FramedDisplayText)
        return ShowOnDisplay(line, text, false);
    if (line != 1)
        return false;
    // The cut to 12 comes before the zero bytes are added, so they are not lost. Twelve one-byte
    // characters give 14 bytes and a length byte of 16.
    const QByteArray bytes = DeviceBytes(u'\0' + text.left(12) + u'\0');
    return SendCommand('A' + saremaKeys({0x13, int(bytes.size()) + 2, 0x01, 0x01}) + bytes + '8');
}

bool TSaremaEJournalDM::OpenReceipt(const QString &, const QString &, const QString &)
{
    return refuseOpenReceipt(ReadDateAndNumbers());
}

bool TSaremaEJournalDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    switch (kind) {
    case FiscalLineKind::Sale:
    case FiscalLineKind::Refund: {
        // With a print mode set, a sale is refused before ItemRec is touched; a refund is not.
        if (kind == FiscalLineKind::Sale && Settings().PrintMode != 0)
            return false;
        ItemRec.Found = 1;
        ItemRec.Price = line.Price;
        // Value is the unit price too, since the quantity is typed separately and multiplied by
        // the register. For quantity 2 the keys are AmountKeys(2), 0x1B, 0x01, 0x19; for 1 the
        // multiplier is left out.
        ItemRec.Value = line.Price;
        ItemRec.Description = line.Description.left(39);
        ItemRec.VatCode = line.VatCode.left(3);
        ItemRec.Department = line.Department;
        QByteArray sequence;
        if (line.Quantity != 1)
            sequence = AmountKeys(line.Quantity) + char(0x1B);
        sequence.append(char(0x01));
        sequence.append(char(kind == FiscalLineKind::Sale ? 0x19 : 0x1C));
        return keys(sequence);
    }
    case FiscalLineKind::Void:
        // The key carries no reference to a line, so only a void of the last line can be done.
        return line.VoidsLastLine != 0 && SendCommand('A' + saremaKeys({0x1D}));
    case FiscalLineKind::Discount: {
        // The sign of the incoming value does not matter. With a print mode set, the discount is
        // only shown as text, 20 places of label and 14 of negative amount; otherwise it is typed
        // and closed with key 0x21.
        const double value = qAbs(line.Value);
        if (Settings().PrintMode != 0) {
            const QByteArray text = DeviceBytes(PosLeftAligned(QStringLiteral("ΕΚΠΤΩΣΗ"), 20, 20)
                                                + PosFixed(-value, 14, currencyDecimals()));
            return SendCommand('A' + saremaKeys({0x13, int(text.size()) + 2, 0x02, 0x00}) + text + '8') && LastError.Failed == 0;
        }
        return keys(TypedKeys(QString::number(value, 'f', 2)) + char(0x21));
    }
    case FiscalLineKind::Markup:
    case FiscalLineKind::Coupon:
        break;
    }
    return TLetterProtocolDM::SendLine(kind, line);
}

bool TSaremaEJournalDM::Payment(const QString &, qint32 kind, qint32, const QString &, const QString &, bool,
                                double amount)
{
    // AmountKeys gets hundredths here, so 12.50 is typed as 1250.
    QByteArray sequence = AmountKeys(amount * 100);
    if (kind == 1)
        sequence.append('1');
    else if (kind == 2)
        sequence.append('6');
    else if (kind == 3)
        sequence.append('2');
    return keys(sequence);
}

bool TSaremaEJournalDM::CloseReceiptCash()
{
    // With no receipt open there is nothing to close, which counts as success.
    return ReceiptOpen == 0 || keys("1");
}

bool TSaremaEJournalDM::CancelReceipt()
{
    return false;
}

bool TSaremaEJournalDM::SubtotalDiscount(const QString &, double amount)
{
    if (Settings().PrintMode != 0)
        return false;
    // The closing key 0x21 is that of a line discount; the leading 0x24 sets this sequence apart.
    return keys(char(0x24) + TypedKeys(QString::number(amount, 'f', 2)) + char(0x21));
}

bool TSaremaEJournalDM::PrintTextLine(const QString &text, quint8)
{
    // The upload's result is not passed on; callers get true in either case.
    UploadHeaderLine(text);
    return true;
}
