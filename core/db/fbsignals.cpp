#include "fbsignals.h"

#include <ibase.h>

namespace fb {

namespace {

// Declines the library's shutdown when a signal asked for it; any other
// shutdown (the process's exit) goes on.
int DeclineSignalShutdown(const int reason, const int, void *)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

void LeaveTerminationSignalsToTheProgram()
{
    static const bool registered = [] {
        ISC_STATUS_ARRAY status {};
        fb_shutdown_callback(status, DeclineSignalShutdown, fb_shut_confirmation, nullptr);
        return status[1] == 0;
    }();
    (void)registered;
}

} // namespace fb
