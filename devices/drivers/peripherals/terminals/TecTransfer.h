#pragma once

#include <QString>

// The scale maker's transfer control as the TEC H-9000 driver uses it: it moves
// whole text files to and from the scale by numbered transfer commands. No such
// control exists on this system; an installation that has one supplies it.
class TecTransfer
{
public:
    virtual ~TecTransfer() = default;
    // Non-zero when the control is ready.
    virtual int Start() = 0;
    // Runs one transfer command on a file; 0 on success.
    virtual int Transfer(int type, int command, const QString &options, const QString &file) = 0;
};
