#pragma once

#include <QString>

#include <functional>
#include <memory>

// The command-language control through which the Sarema XS and First are
// driven (on the maker's system, its CoEcrCom component): open on a port
// setting, close, and one text command with its answer text. Results are 0
// for success, else an error code; a refused command leaves its error text
// in the answer. The program has no such control of its own: whoever
// provides one sets the factory below.
class TEcrControl
{
public:
    virtual ~TEcrControl() = default;
    virtual int Open(const QString &settings) = 0;
    virtual int Close() = 0;
    virtual int Command(const QString &command, QString &answer) = 0;
};

// Makes the control; empty, or a maker that returns nothing, when none is
// available here.
using TEcrControlFactory = std::function<std::unique_ptr<TEcrControl>()>;
TEcrControlFactory &EcrControlFactory();
