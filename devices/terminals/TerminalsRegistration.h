#pragma once

#include <QList>
#include <QString>

class TFormRegistry;
struct TTerminalOrder;

// What the price checkers and store terminals give the program: their windows
// by class name (the terminal lists, the item update and import windows, the
// price check and the terminal message), the price-checker and store-terminal
// holders of the device registry and the transfer of a portable terminal's
// order file (ReceiveTerminalOrders()).
void RegisterTerminalsForms(TFormRegistry &registry);
void InstallTerminalsHooks();

// The transfer from a portable terminal: the user picks one of this computer's
// enabled store terminals, its driver brings the order file and the handheld
// order-file reader reads it. Cancelled: false with an empty error; a failed
// transfer has shown the driver's error and leaves error empty too.
bool ReceiveOrdersFromTerminal(QList<TTerminalOrder> &orders, QString &error);
