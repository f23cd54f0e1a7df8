/*
 * Supplies the base keyboard behaviour: opening and closing report false unless a driver overrides
 * them, and Connect stores its arguments first so that OpenKeyboard can use them.
 */
#include "T_KeyboardDM.h"

T_KeyboardDM::T_KeyboardDM(QObject *parent) : QObject(parent) {}

T_KeyboardDM::~T_KeyboardDM() = default;

bool T_KeyboardDM::OpenKeyboard()
{
    return false;
}

bool T_KeyboardDM::CloseKeyboard()
{
    return false;
}

bool T_KeyboardDM::Connect(QObject *target, const QByteArray &params)
{
    Params = params;
    Target = target;
    const bool opened = OpenKeyboard();
    KeyCount = 0;
    return opened;
}

bool T_KeyboardDM::Disconnect()
{
    CloseKeyboard();
    return true;
}
