#pragma once

#include <QString>

// The program's version items: "FileVersion" and "ProductVersion" give the
// application version, "ProductName" and "InternalName" the application name,
// "CompanyName" the organisation; empty for any other item or when not set.
QString GetVersionInfoString(const QString &itemName);

// This computer's name as the system reports it, without a domain, at most 15
// characters: the value of the PC_NAME parameters and the per-computer columns.
QString GetPCName();

// Waits count ticks of 1/18 second on TickClock() without processing events (device drivers,
// between commands).
void DelayTicks(double count);

// Waits the given seconds while the application goes on processing its events.
void WaitSeconds(int seconds);
