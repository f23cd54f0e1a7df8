#include "MainState.h"

#include <core/data/DataMod.h>

namespace {

// Day 0 of the date numbering the working dates are counted in.
const QDate DayZero(1899, 12, 30);

QDateTime serverNow()
{
    return DataMod ? DataMod->ServerNow() : QDateTime::currentDateTime();
}

} // namespace

TMainState &MainState()
{
    static TMainState state;
    return state;
}

QDateTime GetWorkingDate()
{
    return serverNow().addDays(MainState().DateOffset);
}

bool SetWorkingDate(const QDate &date)
{
    if (!date.isValid() || date <= DayZero)
        return false;
    MainState().DateOffset = static_cast<int>(serverNow().date().daysTo(date));
    return true;
}
