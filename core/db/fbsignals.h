#pragma once

namespace fb {

// The program handles SIGINT and SIGTERM itself. The client library installs
// its own handler for them at the first attachment and, on either signal, shuts
// every attachment of the process and leaves it running; that shutdown is
// declined here, through the library's own shutdown confirmation, so that the
// program ends in its own order. Call once, at start; later calls do nothing.
void LeaveTerminationSignalsToTheProgram();

} // namespace fb
