/*
 * Turns point-of-sale operations into key sequences and one-letter queries for an Eutron register.
 * The operations build a payload and pass it to commandOk, or to ExecuteCommand where a refusal is
 * handled separately or ignored. "S" brings a status frame that refreshes ReceiptOpen, and "T" the
 * identification, so OpenReceipt queries before it looks at the fields. Sales and text lines leave
 * their data in members first, because the register asks for it while the key command is still
 * waiting.
 */
#include "EutronDM.h"

#include "devices/fiscal/PosFormat.h"

#include <core/numbers/NumberFormat.h>
#include <core/text/codepages.h>

#include <QCoreApplication>

#include <cmath>

namespace eutrondm {
// A key sequence: "A" and the keys.
QByteArray keys(std::initializer_list<int> codes)
{
    QByteArray payload("A");
    for (const int code : codes)
        payload.append(char(code));
    return payload;
}
} // namespace eutrondm

TEutronCRDM::TEutronCRDM(QObject *parent) : T_AsynchPointOfSalesDM(parent)
{
    ModelName = QStringLiteral("EUTRON On-Line");
    m_settings.Mode = 1;
    ParamFormKind = 5;
    PrintWidth = 24;
    HasPosScale = 1;
    // Bytes left at zero matter too: byte 11 keeps the ENQ before commands off, and byte 7 keeps
    // item codes uncut in AnswerItemRequest.
    DefaultParams = QByteArray(16, '\0');
    DefaultParams[1] = 6;
    DefaultParams[3] = 1;
    DefaultParams[4] = 2;
    DefaultParams[10] = 1;
    ResponseCode = QByteArray(2, '\0');
    ComPort->SetDataAvailable([this](qint64 count) {
        const qsizetype before = ReceiveBuffer.size();
        ComPortTriggerAvail(count);
        BytesRead += ReceiveBuffer.size() - before;
    });
}

TEutronFiscalDM::TEutronFiscalDM(QObject *parent) : TEutronCRDM(parent)
{
    ModelName = QStringLiteral("EUTRON Fiscal");
    m_settings.Mode = 2;
}

QByteArray TEutronCRDM::deviceText(const QString &text) const
{
    return ConvertCodePage(text, CodePage);
}

bool TEutronCRDM::OpenDevice()
{
    const bool opened = T_AsynchPointOfSalesDM::OpenDevice();
    // Set after the base class has opened, and also when opening failed. Without FiscalAfterOpen
    // even a TEutronFiscalDM, constructed with mode 2, continues in mode 1.
    m_settings.Mode = FiscalAfterOpen ? 2 : 1;
    EnqFirst = Settings().Params.size() > 11 && quint8(Settings().Params.at(11)) == 1;
    // No sequence byte equals -1, so the first frame after opening is not mistaken for a repeat.
    LastSequence = -1;
    return opened;
}

bool TEutronCRDM::StartDevice()
{
    const bool status = commandOk(QByteArrayLiteral("S"));
    // ExecuteCommand may return true for a refused key, hence the look at LastError. Key 0x0E is
    // tried only after such an error, and its result then replaces the first one.
    bool cleared = ExecuteCommand(eutrondm::keys({0x00}));
    if (LastError.Failed != 0)
        cleared = commandOk(eutrondm::keys({0x0E}));
    return status && cleared && LastError.Failed == 0 && ReadFiscalNumber();
}

bool TEutronCRDM::IsConnected()
{
    // During an open receipt the line is left alone. Otherwise silence without an error means not
    // connected, while a reported error is cleared with key 0x00 and a second status query
    // decides.
    if (IdentificationRead && ReceiptOpen != 0)
        return true;
    if (!ExecuteCommand(QByteArrayLiteral("S")) && LastError.Failed == 0)
        return false;
    if (LastError.Failed == 0)
        return true;
    ExecuteCommand(eutrondm::keys({0x00}));
    return commandOk(QByteArrayLiteral("S"));
}

bool TEutronCRDM::CloseDevice()
{
    // The keys go out only when a fresh status shows no open receipt; the base class closes the
    // port in every case.
    if (State == PosDriverState::Communicating && commandOk(QByteArrayLiteral("S")) && ReceiptOpen == 0
        && commandOk(eutrondm::keys({0x00})))
        commandOk(eutrondm::keys({0x0E}));
    return T_AsynchPointOfSalesDM::CloseDevice();
}

bool TEutronCRDM::ReadDateTime()
{
    // Asks once and then relies on the flag; a failed query leaves it false, so the next call
    // tries again. ReadFiscalNumber queries each time.
    if (!IdentificationRead)
        IdentificationRead = commandOk(QByteArrayLiteral("T"));
    return IdentificationRead;
}

bool TEutronCRDM::ReadFiscalNumber()
{
    return commandOk(QByteArrayLiteral("T"));
}

bool TEutronCRDM::ReadDateAndNumbers()
{
    return ReadDateTime() && commandOk(QByteArrayLiteral("S"));
}

bool TEutronCRDM::ReadFirmwareVersion()
{
    return commandOk(QByteArrayLiteral("T"));
}

bool TEutronCRDM::PrintXReport()
{
    // Differs from the Z report only in the first key, 0x02 instead of 0x03.
    return commandOk(eutrondm::keys({0x02, 0x0E, 0x01, 0x93, 0x91}));
}

bool TEutronCRDM::PrintZReport()
{
    // The register goes back to mode 1 after the report; the result is the report's.
    if (!commandOk(eutrondm::keys({0x03, 0x0E, 0x01, 0x93, 0x91})))
        return false;
    ExecuteCommand(eutrondm::keys({0x01, 0x0E}));
    return true;
}

bool TEutronCRDM::OpenDrawer()
{
    return commandOk(eutrondm::keys({0x25}));
}

bool TEutronCRDM::FeedPaper(qint32 lines)
{
    if (lines == 1)
        return ExecuteCommand(eutrondm::keys({0xF0}));
    if (lines == 2)
        return ExecuteCommand(eutrondm::keys({0xF1}));
    return false;
}

bool TEutronCRDM::SetClerk(qint32 clerk)
{
    return commandOk("A" + NumberKeys(QString::number(clerk)) + char(0x27));
}

bool TEutronCRDM::OpenReceipt(const QString &, const QString &, const QString &)
{
    // Sends no opening command; it only makes sure, from a fresh status, that no receipt is open.
    if (!ReadDateAndNumbers())
        return false;
    if (ReceiptOpen == 0)
        return true;
    LastError = TPointOfSalesError{1, -1, QCoreApplication::translate("TEutronCRDM", "Υπάρχει ανοικτή απόδειξη")};
    if (OnErrorShown)
        OnErrorShown();
    return false;
}

bool TEutronCRDM::sellOrReturn(const TFiscCmdRec &line, quint8 key)
{
    // ItemRec must be complete before commandOk, since the item request is answered from it during
    // the wait. Quantity 1 sends just 0x01 and the key; any other quantity goes ahead of them,
    // closed by 0x1B. Price and Value both take line.Price.
    ItemRec.Found = 1;
    ItemRec.Price = line.Price;
    ItemRec.Value = line.Price;
    ItemRec.Description = line.Description.left(39);
    ItemRec.VatCode = line.VatCode.left(3);
    ItemRec.Department = line.Department;
    QByteArray payload("A");
    if (line.Quantity != 1)
        payload += QuantityKeys(line.Quantity) + char(0x1B);
    payload += char(0x01);
    payload += char(key);
    return commandOk(payload);
}

bool TEutronCRDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    switch (kind) {
    case FiscalLineKind::Sale:
        return Settings().PrintMode == 0 && sellOrReturn(line, 0x19);
    case FiscalLineKind::Refund:
        return sellOrReturn(line, 0x1C);
    case FiscalLineKind::Void:
        return line.VoidsLastLine != 0 && commandOk(eutrondm::keys({0x1D}));
    case FiscalLineKind::Discount:
        // abs() accepts a discount of either sign. Outside PrintMode 0 it is only printed as text,
        // with a minus.
        if (Settings().PrintMode == 0)
            return commandOk("A" + AmountKeys(std::abs(line.Value)) + char(0x21));
        return SendPrintText(PosLeftAligned(QStringLiteral("ΕΚΠΤΩΣΗ"), 20, 20)
                             + PosFixed(-std::abs(line.Value), 14, ProgramNumberFormat().currencyDecimals));
    default:
        return T_AsynchPointOfSalesDM::SendLine(kind, line);
    }
}

bool TEutronCRDM::Payment(const QString &, qint32 kind, qint32, const QString &, const QString &, bool,
                          double amount)
{
    // Sent in cents. Fifteen digits hide the binary remainder: 19.99 * 100 is 1998.9999999999998
    // but is written as "1999".
    QByteArray payload = "A" + NumberKeys(QString::number(amount * 100, 'g', 15));
    if (kind == 1)
        payload += '1';
    else if (kind == 2)
        payload += '6';
    else if (kind == 3)
        payload += '2';
    return commandOk(payload);
}

bool TEutronCRDM::CloseReceiptCash()
{
    // Relies on the last status read. "1" without an amount is the key that Payment uses for kind
    // 1.
    return ReceiptOpen == 0 || commandOk(QByteArrayLiteral("A1"));
}

bool TEutronCRDM::CancelReceipt()
{
    return false;
}

bool TEutronCRDM::Subtotal(double)
{
    return commandOk(eutrondm::keys({0x24}));
}

bool TEutronCRDM::SubtotalDiscount(const QString &, double amount)
{
    if (Settings().PrintMode != 0)
        return false;
    return commandOk("A" + QByteArray(1, char(0x24)) + AmountKeys(amount) + char(0x21));
}

bool TEutronCRDM::PrintTextLine(const QString &text, quint8)
{
    // TextMode makes AnswerItemRequest return TextLine when the sale key triggers the request. It
    // has to be reset afterwards, or the next sale would print this text again.
    TextLine = text;
    TextMode = true;
    ExecuteCommand(eutrondm::keys({0x01, 0x19}));
    TextMode = false;
    return true;
}

bool TEutronCRDM::DisplayText(int line, const QString &text)
{
    return line == 1 && SendDisplayText(text.left(12), false);
}

bool TEutronCRDM::SendDisplayText(const QString &text, bool ownMessage)
{
    const QByteArray converted = deviceText(text);
    // The length counts converted bytes plus the two bytes after it, not the closing "8": five
    // bytes of text give 7.
    return commandOk(eutrondm::keys({0x13, int(converted.size() + 2), 0x01, ownMessage ? 0x03 : 0x01}) + converted
                     + '8');
}

bool TEutronCRDM::SendPrintText(const QString &text)
{
    const QByteArray converted = deviceText(text);
    return commandOk(eutrondm::keys({0x13, int(converted.size() + 2), 0x02, 0x00}) + converted + '8');
}
