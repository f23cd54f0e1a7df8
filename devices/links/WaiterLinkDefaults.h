#pragma once

// What the waiter link, the waiter server and the food-and-beverage set-up read
// with the same default, so that server, terminals and set-up never disagree.

// The TCP port of the waiter server that a database gets when nothing is stored
// in WIRELESS_WAITER_PORT.
inline constexpr int WirelessWaiterDefaultPort = 5088;
// The exit code of the portable terminals stored when FNB_LOGOUT_PSW is missing.
inline constexpr int FnbDefaultLogoutCode = 8352;
