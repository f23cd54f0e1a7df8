#include "SerialFiscalDM.h"

TSerialFiscalDM::TSerialFiscalDM(QObject *parent) : T_AsynchPointOfSalesDM(parent) {}

TSerialFiscalDM::~TSerialFiscalDM() = default;

bool TSerialFiscalDM::OpenDevice()
{
    const bool opened = T_AsynchPointOfSalesDM::OpenDevice();
    CommandBusy = 0;
    return opened;
}

TSerialFiscalDM::TExchangeScope::TExchangeScope(TSerialFiscalDM &driver)
    : m_driver(driver), m_busy(driver.CommandBusy), m_handler(driver.ComPort->DataAvailable())
{
    driver.CommandBusy = 1;
    driver.ComPort->SetDataAvailable(nullptr);
}

TSerialFiscalDM::TExchangeScope::~TExchangeScope()
{
    m_driver.ComPort->SetDataAvailable(m_handler);
    m_driver.CommandBusy = m_busy;
}

bool TSerialFiscalDM::writeBytes(const QByteArray &bytes)
{
    const qint64 written = ComPort->Write(bytes);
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

void TSerialFiscalDM::traceTimeout(const QString &caption)
{
    TraceLine(caption, QStringLiteral("REPEAT (Time Out)") + EscapeForTrace(ReceiveBuffer), 0);
    commEvent(QStringLiteral("TimeOut"));
    ++TimeoutCount();
}

quint8 TSerialFiscalDM::settingsByte(int n) const
{
    return n >= 1 && n <= Params.size() ? quint8(Params.at(n - 1)) : 0;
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
