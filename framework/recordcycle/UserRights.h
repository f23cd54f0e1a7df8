#pragma once

#include "GenBase.h"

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

// Reads the rights of group groupId on the window with right id jobId. A right id
// below 1, or a database without USERRIGHT, restricts nothing.
TUserRights ReadUserRights(fb::Transaction &transaction, int jobId, int groupId);
