/*
 * Keeps the supervisor password state as a number in the application info.
 */
#include "SupervisorState.h"

#include <core/data/AppInfo.h>

#include <QString>

namespace {

const QString StateKey = QStringLiteral("SUPERVISOR_PWD_STATE");

} // namespace

TSupervisorState SupervisorPasswordState()
{
    const int value = GetAppInfoInt(StateKey, 0);
    // Any other number, such as 7, reads as NeverSet.
    if (value == 1 || value == 2)
        return TSupervisorState(value);
    return TSupervisorState::NeverSet;
}

void SetSupervisorPasswordState(TSupervisorState state)
{
    SetAppInfoInt(StateKey, int(state));
}
