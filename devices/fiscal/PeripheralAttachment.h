#pragma once

class T_PointOfSalesDM;

// Attaches every peripheral a connected driver's configuration string and
// settings texts name, in the fixed order of the connect: on-screen display,
// the maker's screen display, customer displays 1 and 2, scale, keyboard,
// scanner, drawer, caller-id modem, receipt monitor, card terminals 1 and 2,
// advertising screen, cash-payment machine.
void AttachConfiguredPeripherals(T_PointOfSalesDM &driver);
