#pragma once

// Whether this site is a member store of the OK Markets chain: the APPINFO flag
// OK_MARKETS_MODE ("T"/"F", "F" until set). It switches on the OK Markets
// windows and jobs and the OK behaviour of supplier ordering.
bool OkMarketsMode();
void SetOkMarketsMode(bool on);
