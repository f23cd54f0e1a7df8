#pragma once

#include "devices/serial/PosSerialPort.h"

class TSaremaOnLineDM;

// Puts back what an exchange changes for its length (LinkBusy, the serial
// base's Busy and, when it took it off, the port's data-available handler),
// however the exchange ends. Exchanges started from inside a frame handler
// put back what they found, so the outer exchange goes on as it was.
class TSaremaExchangeScope final
{
public:
    TSaremaExchangeScope(TSaremaOnLineDM &driver, bool detach);
    ~TSaremaExchangeScope();
    TSaremaExchangeScope(const TSaremaExchangeScope &) = delete;
    TSaremaExchangeScope &operator=(const TSaremaExchangeScope &) = delete;

private:
    TSaremaOnLineDM &m_driver;
    bool m_detached;
    quint8 m_linkBusy;
    quint8 m_busy;
    PosSerialPort::DataAvailableHandler m_handler;
};
