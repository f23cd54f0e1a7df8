#pragma once

class T_AsynchPointOfSalesDM;

// What the station does when a register of the letter family reports its key
// switch turned (a "Y" frame of type 8, the position in byte 9): 1 drops what
// waits at the port and shows the till state, 2 shows "ΕΚΤΥΠΩΣΕΙΣ" on the
// customer displays, 3 reads the date and numbers and shows the till state,
// 4 shows "ΠΡΟΓΡΑΜΜΑΤΙΣΜΟΣ"; any other position changes nothing.
void RegisterKeySwitchTurned(T_AsynchPointOfSalesDM &driver, int position);
