#pragma once

#include <devices/terminals/TerminalListForms.h>

// "Kestrano Advertiser": the stores' advertising screens (TERMINAL rows of kind
// 7), each tied to the computer that drives it; "Παράμετροι" opens the screen's
// own settings through its holder in the registry, and a saved change reloads
// this computer's screens at once.
class TAdvertiserDualParamForm final : public TTerminalListForm
{
    Q_OBJECT
public:
    explicit TAdvertiserDualParamForm(QWidget *parent = nullptr);

protected:
    bool ReloadsHolders() const override { return true; }
};
