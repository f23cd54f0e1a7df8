#pragma once

#include <devices/holders/DevicePrm.h>
#include <devices/station/StationPages.h>

#include <array>

class QLineEdit;

// [4] The parameter dialog of the NetMod network terminal: the serial port of
// bytes 0-4 of its settings text, and on "Έλεγχος" the running modem's
// identification answers 0, 1, 3 and 4.
class TNetModPrm final : public T_DevicePrm
{
    Q_OBJECT
public:
    explicit TNetModPrm(QWidget *parent = nullptr);

    bool SetDefaultParams() override;
    void LoadParams() override;
    bool PCNameChanged(bool apply) override;
    // "Δοκιμή": the running driver's answers in the four edits (empty without one).
    void Button1Click();

    TPortControls Port;
    QWidget *TestPage;
    std::array<QLineEdit *, 4> Answers{};
    QPushButton *Button1;
};
