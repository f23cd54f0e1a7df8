/*
 * Turns call states into a repeating ring sound and callbacks to the sales engine. CallerNumber
 * and ActiveCalls must be set before SetCallState is called, since the events pass on whatever
 * they hold at that moment. TimerCall then repeats the ring until state 6 finds no active call.
 */
#include "T_ModemDM.h"

#include "SoundPlayer.h"

namespace {
const QString ringSound = QStringLiteral("ringin.wav");
constexpr int firstRingInterval = 1;
constexpr int ringInterval = 3000;
} // namespace

T_ModemDM::T_ModemDM(QObject *parent) : QObject(parent)
{
    TimerCall.setInterval(firstRingInterval);
    connect(&TimerCall, &QTimer::timeout, this, [this] {
        PlayRingSound();
        TimerCall.setInterval(ringInterval);
    });
}

T_ModemDM::~T_ModemDM() = default;

bool T_ModemDM::OpenModem()
{
    return true;
}

bool T_ModemDM::TestLine()
{
    return true;
}

bool T_ModemDM::CloseModem()
{
    return true;
}

bool T_ModemDM::Test()
{
    const bool answered = TestLine();
    State = answered ? 3 : 2;
    return answered;
}

void T_ModemDM::SetState(quint8 state)
{
    State = state;
}

void T_ModemDM::SetCallState(quint8 callState)
{
    CallState = callState;
    switch (callState) {
    case 4:
        if (OnIncomingCall)
            OnIncomingCall(CallerNumber, ActiveCalls);
        break;
    case 5:
        // A second call must not restart a running timer, but its event is still sent.
        if (!TimerCall.isActive())
            TimerCall.start();
        if (OnModemEvent)
            OnModemEvent(CallerNumber, 89);
        break;
    case 6:
        // With another call still active this leaves the switch, so the ring goes on and no event
        // is sent.
        if (ActiveCalls != 0)
            break;
        StopRingSound();
        TimerCall.stop();
        // Back to the short interval, or the next call's first ring would come 3 seconds late.
        TimerCall.setInterval(firstRingInterval);
        if (OnModemEvent) {
            OnModemEvent(CallerNumber, 90);
            OnModemEvent(CallerNumber, 91);
        }
        break;
    default:
        break;
    }
}

bool T_ModemDM::Connect(T_PointOfSalesDM *driver, const QByteArray &params)
{
    Driver = driver;
    Params = params;
    // A shorter descriptor leaves Option at its earlier value.
    if (Params.size() > 5)
        Option = quint8(Params.at(5));
    const bool opened = OpenModem();
    State = opened ? 1 : 2;
    return opened;
}

bool T_ModemDM::Disconnect()
{
    SetState(5);
    CloseModem();
    return true;
}

void T_ModemDM::PlayRingSound()
{
    SoundPlayer::Current().Play(ringSound);
}

void T_ModemDM::StopRingSound()
{
    SoundPlayer::Current().Stop();
}
