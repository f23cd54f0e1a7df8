#pragma once

// Where the database stands with its supervisor password; one value for the
// whole database, kept across restarts.
enum class TSupervisorState : int {
    NeverSet = 0,  // no supervisor password has ever been set
    Set = 1,       // set in the supervisor dialog
    Reset = 2,     // cleared through the recovery file
};

TSupervisorState SupervisorPasswordState();
void SetSupervisorPasswordState(TSupervisorState state);
