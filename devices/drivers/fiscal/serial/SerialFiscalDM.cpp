/*
 * Shared ground of the serial fiscal drivers: it moves bytes between the port and ReceiveBuffer,
 * cuts frames out of that buffer and reports what went wrong. Bytes come in through the handler
 * set by OpenDevice or through readAvailable, and both add to BytesRead. A driver's parse hands
 * parsePasses a function that takes one unit off the buffer per call, for which takeStxFrame can
 * serve. After an exchange, reportErrorCode turns LastError.Code into text and fires OnErrorShown.
 */
#include "SerialFiscalDM.h"

TSerialFiscalDM::TSerialFiscalDM(QObject *parent) : T_AsynchPointOfSalesDM(parent) {}

TSerialFiscalDM::~TSerialFiscalDM() = default;

bool TSerialFiscalDM::OpenDevice()
{
    const bool opened = T_AsynchPointOfSalesDM::OpenDevice();
    CommandBusy = 0;
    // The receive path of the serial base, the bytes counted.
    ComPort->SetDataAvailable([this](qint64 count) {
        // Counts the growth of the buffer, not the announced count, so BytesRead follows what
        // really reached ReceiveBuffer.
        const qsizetype before = ReceiveBuffer.size();
        ComPortTriggerAvail(count);
        BytesRead += ReceiveBuffer.size() - before;
    });
    return opened;
}

bool TSerialFiscalDM::writeBytes(const QByteArray &bytes)
{
    const qint64 written = ComPort->Write(bytes);
    // A short write is still counted for the part that went out, although the answer is then
    // false.
    if (written > 0)
        BytesWritten += written;
    return written == bytes.size();
}

void TSerialFiscalDM::writeControl(quint8 byte, const QString &traceText)
{
    writeBytes(QByteArray(1, char(byte)));
    TraceLine(QStringLiteral("RBufProc(*)"), traceText, 1);
}

void TSerialFiscalDM::readAvailable()
{
    quint8 byte = 0;
    while (ComPort->ReadByte(byte)) {
        AppendReceived(byte);
        ++BytesRead;
    }
}

void TSerialFiscalDM::commEvent(const QString &text)
{
    if (OnTrace)
        OnTrace(99, text, 0, 0);
}

void TSerialFiscalDM::refuseFrame(quint8 nak)
{
    writeControl(nak, QStringLiteral("NACK"));
    countNak();
}

void TSerialFiscalDM::countNak()
{
    commEvent(QStringLiteral("NACK"));
    ++NakCount();
}

void TSerialFiscalDM::traceTimeout(const QString &caption)
{
    TraceLine(caption, QStringLiteral("REPEAT (Time Out)") + EscapeForTrace(ReceiveBuffer), 0);
    commEvent(QStringLiteral("TimeOut"));
    ++TimeoutCount();
}

quint8 TSerialFiscalDM::settingsByte(int n) const
{
    return n >= 1 && n <= Settings().Params.size() ? quint8(Settings().Params.at(n - 1)) : 0;
}

void TSerialFiscalDM::raiseError(qint32 code, const QString &text)
{
    LastError.Failed = 1;
    LastError.Code = code;
    LastError.Text = text;
    if (OnErrorShown)
        OnErrorShown();
}

QByteArray TSerialFiscalDM::serialDefaults(quint8 baudIndex)
{
    QByteArray settings(16, '\0');
    settings[1] = char(baudIndex);
    settings[3] = 1;
    settings[4] = 1;
    return settings;
}

// A final 0 or 1 does not hide an earlier frame: states 3, 0 give 3, and 3, 2, 1 give 2. A control
// byte does replace it: 3, 4 gives 4.
quint32 TSerialFiscalDM::parsePasses(const std::function<quint32()> &pass)
{
    quint32 result = 0;
    quint32 state = 0;
    do {
        state = pass();
        if (state >= 2 || (result != 2 && result != 3))
            result = state;
    } while ((result == 2 || result == 3) && (state == 2 || state == 3));
    return result;
}

bool TSerialFiscalDM::takeLeadingControl(qsizetype end, const std::function<bool(quint8)> &isControl)
{
    bool found = false;
    for (qsizetype i = 0; i < end; ++i) {
        if (isControl(quint8(ReceiveBuffer.at(i)))) {
            LastControlChar = quint8(ReceiveBuffer.at(i));
            found = true;
        }
    }
    // Without a control byte nothing is deleted, so noise stays in the buffer until takeStxFrame
    // removes it together with the frame behind it.
    if (found)
        ReceiveBuffer.remove(0, end);
    return found;
}

void TSerialFiscalDM::traceParse(quint32 result, const QByteArray &frame)
{
    if (result == 2 || result == 3)
        TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(frame), 2);
    else if (result == 4)
        TraceLine(QStringLiteral("CBufProc(*)"), EscapeForTrace(QByteArray(1, char(LastControlChar))), 2);
}

QString TSerialFiscalDM::errorText(std::span<const TSerialErrorText> table, qint32 code, const QString &fallback)
{
    QString text = fallback;
    // The loop runs to the end, so the last entry wins when a code stands twice. Code 5 ends in "
    // [05]", code 99 in " [63]".
    for (const TSerialErrorText &entry : table) {
        if (entry.Code == code)
            text = QString::fromUtf16(entry.Text);
    }
    return text + QStringLiteral(" [") + QString::number(code, 16).toUpper().rightJustified(2, u'0') + u']';
}

void TSerialFiscalDM::reportErrorCode(std::span<const TSerialErrorText> table, const QString &fallback)
{
    if (LastError.Code == 0) {
        LastError.Text.clear();
        return;
    }
    // Code 99 gets its text and the event but leaves Failed as it was.
    if (LastError.Code != 99)
        LastError.Failed = 1;
    LastError.Text = errorText(table, LastError.Code, fallback);
    if (OnErrorShown)
        OnErrorShown();
}

quint32 TSerialFiscalDM::takeStxFrame(const std::function<bool(quint8)> &isControl, bool withEnds, QByteArray &frame,
                                      const std::function<bool(const QByteArray &)> &good)
{
    const qsizetype stx = ReceiveBuffer.indexOf('\x02');
    // Control bytes go first and alone: with 06 in front of a frame this call answers 4 and the
    // next one takes the frame.
    if (takeLeadingControl(stx < 0 ? ReceiveBuffer.size() : stx, isControl))
        return 4;
    if (stx < 0)
        return 0;
    const qsizetype etx = ReceiveBuffer.indexOf('\x03', stx + 1);
    if (etx < 0)
        return 1;
    frame = withEnds ? ReceiveBuffer.mid(stx, etx - stx + 1) : ReceiveBuffer.mid(stx + 1, etx - stx - 1);
    ReceiveBuffer.remove(0, etx + 1);
    return good(frame) ? 3 : 2;
}
