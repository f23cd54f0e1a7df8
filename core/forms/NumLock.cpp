/*
 * Opens an X connection of its own for each request, finds the modifier bit that Num Lock is bound
 * to and locks it on the core keyboard. Every early exit runs through one helper that returns
 * false and traces a reason once per switch object, so SetNumLockOn keeps a single static switch
 * for repeated calls to share that memory.
 */
#include "NumLock.h"

#include <core/text/debugtrace.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>

namespace {

struct DisplayCloser
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};

} // namespace

TNumLockSwitch::TNumLockSwitch(QByteArray display)
    : m_display(std::move(display))
{
}

bool TNumLockSwitch::SwitchOn()
{
    int event = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int reason = 0;
    const std::unique_ptr<Display, DisplayCloser> display(XkbOpenDisplay(
        m_display.isEmpty() ? nullptr : m_display.constData(), &event, &error, &major, &minor, &reason));
    if (!display) {
        return skipped(reason == XkbOD_ConnectionRefused
                ? QStringLiteral("no X11 display: Num Lock left as it is")
                : QStringLiteral("no X keyboard extension: Num Lock left as it is"));
    }
    // The bit depends on the keyboard map, so it is looked up; 0 means no modifier carries Num
    // Lock.
    const unsigned int mask = XkbKeysymToModifiers(display.get(), XK_Num_Lock);
    if (mask == 0)
        return skipped(QStringLiteral("no Num Lock key on this display"));
    const bool locked = XkbLockModifiers(display.get(), XkbUseCoreKbd, mask, mask);
    // XkbLockModifiers only queues the request; XSync waits until the server has processed it.
    XSync(display.get(), False);
    return locked;
}

bool TNumLockSwitch::skipped(const QString &why)
{
    if (!m_toldWhySkipped) {
        m_toldWhySkipped = true;
        AddDebugTrace(QStringLiteral("SetNumLockOn"), why);
    }
    return false;
}

void SetNumLockOn()
{
    static TNumLockSwitch programSwitch;
    programSwitch.SwitchOn();
}
