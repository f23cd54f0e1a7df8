// The device operations every driver of the letter protocol runs alike: open
// and handshake, the link check, close, the device data, drawer, clerk and
// subtotal keys, and the check for a receipt left open.
#include "LetterProtocol.h"

#include <core/text/ticktimer.h>

#include <QCoreApplication>

namespace letterdevice {

QByteArray key(int value)
{
    return QByteArray(1, 'A') + char(value);
}

} // namespace letterdevice

bool TLetterProtocolDM::OpenDevice()
{
    const bool opened = T_AsynchPointOfSalesDM::OpenDevice();
    m_settings.Mode = 1;
    // Sequence bytes run from 0 to 255, so -1 equals none of them.
    LastDispatchedSequence = -1;
    return opened;
}

bool TLetterProtocolDM::StartDevice()
{
    if (!SendCommand("S"))
        return false;
    ResetKeyboard();
    // LastError is read after the keyboard reset, so key 0x0E goes out only if an error still
    // stands then, and it must be accepted for the start to go on.
    if (LastError.Failed != 0 && (!SendCommand(letterdevice::key(0x0E)) || LastError.Failed != 0))
        return false;
    return ReadFiscalNumber();
}

bool TLetterProtocolDM::IsConnected()
{
    // With a known fiscal number and a receipt open, the link counts as up without sending
    // anything into the receipt.
    if (!FiscalNumber.isEmpty() && ReceiptOpen != 0)
        return true;
    bool answered = SendCommand("S");
    if (answered && LastError.Failed != 0) {
        ResetKeyboard();
        answered = SendCommand("S");
    }
    return answered;
}

bool TLetterProtocolDM::CloseDevice()
{
    if (State == PosDriverState::Communicating && SendCommand("S") && LastError.Failed == 0 && ReceiptOpen == 0
        && ResetKeyboard())
        SendCommand(letterdevice::key(0x0E));
    return T_AsynchPointOfSalesDM::CloseDevice();
}

bool TLetterProtocolDM::ReadDateTime()
{
    // The clock is asked for once; later calls succeed without traffic while ClockRead stays set.
    if (ClockRead != 0)
        return true;
    if (!SendCommand("T") || LastError.Failed != 0)
        return false;
    ClockRead = 1;
    return true;
}

bool TLetterProtocolDM::ReadFiscalNumber()
{
    return SendCommand("T") && LastError.Failed == 0;
}

bool TLetterProtocolDM::ReadFirmwareVersion()
{
    return SendCommand("T") && LastError.Failed == 0;
}

bool TLetterProtocolDM::OpenDrawer()
{
    return keys("%");
}

bool TLetterProtocolDM::SetClerk(qint32 clerk)
{
    return SendCommand('A' + IntegerKeys(clerk) + '\'') && LastError.Failed == 0;
}

bool TLetterProtocolDM::Subtotal(double)
{
    return SendCommand("A$");
}

// True only when the state was read and no receipt is open. The message replaces LastError only if
// a handler is there to show it.
bool TLetterProtocolDM::refuseOpenReceipt(bool stateRead)
{
    if (!stateRead)
        return false;
    if (ReceiptOpen == 0)
        return true;
    if (OnErrorShown) {
        LastError = TPointOfSalesError();
        LastError.Text = QCoreApplication::translate("TLetterProtocolDM", "Υπάρχει ανοικτή απόδειξη");
        OnErrorShown();
    }
    return false;
}

// The command sent here overwrites LastError, so the refusal is kept aside and put back. If the
// way back itself fails, its own error stays instead.
bool TLetterProtocolDM::backToRegistration(bool refused)
{
    const TPointOfSalesError refusal = LastError;
    const bool back = SendCommand(QByteArray("A\x01\x0E", 3)) && LastError.Failed == 0;
    if (back && refused)
        LastError = refusal;
    return back && !refused;
}

// The second step runs even when the first was refused, and LongWait covers both. If both fail,
// the first error is the one reported.
bool TLetterProtocolDM::twoStepZReport()
{
    bool refused = false;
    LongWait = 1;
    reportStep(QByteArray("\x03\x0E\x01\x93\x91", 5), refused);
    const TPointOfSalesError first = LastError;
    TickClock().Pause(2500);
    reportStep(QByteArray("\x03\x0E\x31\x91", 4), refused);
    if (first.Failed != 0)
        LastError = first;
    LongWait = 0;
    return backToRegistration(refused);
}
