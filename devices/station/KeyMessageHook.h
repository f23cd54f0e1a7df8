#pragma once

#include <functional>

class QObject;

// The application-wide key hook of the POS key set-up, in place of a system
// key-message hook: one application event filter hands every key press, as its
// Windows key code, to the hook installed last. A hook may call the one it
// replaced and sets the code to 0 to swallow the key. Hooks restore the hook
// they found when they go, so they nest like the windows that install them.
class TKeyMessageHook final
{
public:
    // Handles a key press for receiver; setting code to 0 swallows it.
    using Handler = std::function<void(int &code, QObject *receiver)>;
    // Would the hook take the key? Such a key is kept from the window's shortcuts.
    using Wants = std::function<bool(int code, QObject *receiver)>;

    TKeyMessageHook(Handler handler, Wants wants);
    // A hook that also sees key releases (the POS keyboard drivers); a release
    // whose code it sets to 0 is swallowed.
    TKeyMessageHook(Handler handler, Wants wants, Handler releaseHandler);
    ~TKeyMessageHook();
    TKeyMessageHook(const TKeyMessageHook &) = delete;
    TKeyMessageHook &operator=(const TKeyMessageHook &) = delete;

    // Passes a key on to the hook this one replaced.
    void CallPrevious(int &code, QObject *receiver) const;
    // Passes a key release on to the next earlier hook that takes releases.
    void CallPreviousRelease(int &code, QObject *receiver) const;
    bool PreviousWants(int code, QObject *receiver) const;
    // A suspended hook passes every key straight to the previous one.
    void SetSuspended(bool on) { m_suspended = on; }

    // The hook keys go to now; nullptr when none is installed.
    static TKeyMessageHook *Current();
    // Runs a key through the installed hooks as a key press would; the code left.
    static int Deliver(int code, QObject *receiver);
    // Runs a key release through the hooks that take releases; the code left.
    static int DeliverRelease(int code, QObject *receiver);
    // Does any installed hook want the key?
    static bool Wanted(int code, QObject *receiver);

private:
    Handler m_handler;
    Wants m_wants;
    Handler m_releaseHandler;
    TKeyMessageHook *m_previous;
    bool m_suspended = false;
};
