#pragma once

#include <devices/peripherals/T_ModemDM.h>

#include <memory>

class TIcall;

// The ISDN card as the caller-id peripheral of a POS workstation (modem device
// type 2): the CAPI component's calls become line states 5 (ringing) and 4
// (the caller to the sales engine), its hang-ups line state 6.
class TFritzTerminalDM final : public T_ModemDM
{
    Q_OBJECT
public:
    explicit TFritzTerminalDM(QObject *parent = nullptr);
    ~TFritzTerminalDM() override;

    // Listening on when CAPI is installed; true when listening.
    bool TestLine() override;
    // Listening off; false when the component is in error.
    bool CloseModem() override;

    TIcall &Icall() { return *m_icall; }

private:
    void call(const QString &caller);
    void hangUp();

    std::unique_ptr<TIcall> m_icall;
};
