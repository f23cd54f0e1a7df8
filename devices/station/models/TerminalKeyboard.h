#pragma once

#include <QString>

#include <functional>

// The POS keyboard that a terminal's driver reads itself (the IBM terminals),
// as the parameter dialogs see it: the dialog routes its keys to the key
// grid while it is shown and puts the driver's handlers back afterwards.
class TTerminalKeyboard
{
public:
    virtual ~TTerminalKeyboard() = default;
    virtual int KeyboardNumber() const = 0;
    // A key code read from the keyboard.
    std::function<void(int keyCode)> OnKey;
    // Any other input of the device.
    std::function<void(const QString &data)> OnInput;
};

// Implemented by a driver that offers such a keyboard and a device report.
class TTerminalKeyboardOwner
{
public:
    virtual ~TTerminalKeyboardOwner() = default;
    // The keyboard, or nullptr when the terminal has none.
    virtual TTerminalKeyboard *PosKeyboard() = 0;
    virtual QString BuildDeviceReport() = 0;
};
