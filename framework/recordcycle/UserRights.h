#pragma once

#include "GenBase.h"

#include <optional>

namespace fb {
class Transaction;
}

// The operator group's rights on one window: USERRIGHT.UR_DATA of the pair
// (JOB_ID, UG_ID) has one bit per denied right; no row allows everything.
struct TUserRights
{
    bool Window = true;  // bit 0: the window itself (its menu command is hidden)
    bool Insert = true;  // bit 1
    bool Edit = true;    // bit 2
    bool Delete = true;  // bit 3
    bool View = true;    // bit 4: viewing and searching

    static TUserRights FromData(int urData);
    // The four rights of the record cycle.
    T_GenBase::TRights CycleRights() const;
};

// Who a command may be given to. Most are every group's until a USERRIGHT row
// takes them away. The supervisor password (994002), the masked party fields
// (994003) and the rights tree (999999) are the supervisor group's (0) alone.
// The windows that set passwords and grant rights, the users (994001), the POS
// rights (739905) and the handheld rights (994005), are the supervisor group's,
// and another group's only by a row of its own that leaves bit 0 clear: a grant
// the supervisor made in the rights tree.
enum class TRightHolder { AnyGroup, SupervisorOnly, SupervisorUnlessGranted };
TRightHolder RightHolder(int jobId);

// The rights word (UR_DATA bits, a set bit denies) the group has on the command:
// its row's, or 0 without one, under the holder's rules above.
int EffectiveRightData(int jobId, int groupId, std::optional<int> rowData);

// Nobody changes the rights of his own group: true when an operator of
// operatorGroup may change those of editedGroup (the supervisors' group may
// change any, and is never among the groups edited).
bool MayChangeRightsOf(int operatorGroup, int editedGroup);
// The refusal an operator is shown for his own group's rights.
QString OwnGroupRightsRefusal();

// Reads the rights of group groupId on the window with right id jobId. A right id
// below 1, or a database without USERRIGHT, restricts nothing.
TUserRights ReadUserRights(fb::Transaction &transaction, int jobId, int groupId);
