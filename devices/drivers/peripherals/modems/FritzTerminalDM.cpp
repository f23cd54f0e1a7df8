/*
 * Translates the call and hang-up callbacks of a TIcall into the line states and call count of the
 * modem base class. TestLine() switches listening on and CloseModem() switches it off.
 */
#include "FritzTerminalDM.h"

#include "Icall.h"

namespace FritzTerminal {
constexpr int FullCallerLength = 11;
} // namespace FritzTerminal

TFritzTerminalDM::TFritzTerminalDM(QObject *parent) : T_ModemDM(parent), m_icall(std::make_unique<TIcall>())
{
    m_icall->OnCall = [this](const QString &caller, const QString &) { call(caller); };
    m_icall->OnDisconnect = [this](qint32, const QString &) { hangUp(); };
}

TFritzTerminalDM::~TFritzTerminalDM() = default;

bool TFritzTerminalDM::TestLine()
{
    if (m_icall->Installed)
        m_icall->SetListen(true);
    return m_icall->Listening;
}

bool TFritzTerminalDM::CloseModem()
{
    m_icall->SetListen(false);
    return !m_icall->Error;
}

void TFritzTerminalDM::call(const QString &caller)
{
    ++ActiveCalls;
    // Eleven characters lose the first one, "02101234567" becoming "2101234567"; other lengths
    // pass unchanged. The number is set before the states are raised.
    CallerNumber = caller.size() == FritzTerminal::FullCallerLength ? caller.mid(1) : caller;
    SetCallState(5);
    SetCallState(4);
}

void TFritzTerminalDM::hangUp()
{
    // A hang-up without a counted call must not take the count below zero.
    if (ActiveCalls > 0)
        --ActiveCalls;
    SetCallState(6);
}
