/*
 * Keeps a chain of key hooks, linked from newest to oldest by m_previous with g_current at its
 * head, and feeds it from one Qt event filter. A shortcut check asks Wanted, while presses and
 * releases go through Deliver and DeliverRelease; a code that comes back as 0 makes the filter eat
 * the event. An older hook sees a press only if the newer one is suspended or calls CallPrevious
 * itself. The links are bare pointers, so the destructor must take the hook out of the chain.
 */
#include "KeyMessageHook.h"

#include <core/text/WindowsKeys.h>

#include <QApplication>
#include <QKeyEvent>

namespace {

TKeyMessageHook *g_current = nullptr;

class TKeyHookFilter final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!g_current
            || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride
                && event->type() != QEvent::KeyRelease))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        int code = WindowsKeyCode(*key);
        // A key with no Windows code bypasses the hooks and reaches its widget as usual.
        if (code == 0)
            return false;
        if (event->type() == QEvent::KeyRelease)
            return TKeyMessageHook::DeliverRelease(code, watched) == 0;
        if (event->type() == QEvent::ShortcutOverride) {
            // A key the hook takes must reach it as a key press, not as a shortcut.
            if (TKeyMessageHook::Wanted(code, watched))
                event->accept();
            return false;
        }
        code = TKeyMessageHook::Deliver(code, watched);
        return code == 0;
    }
};

} // namespace

TKeyMessageHook::TKeyMessageHook(Handler handler, Wants wants)
    : m_handler(std::move(handler))
    , m_wants(std::move(wants))
    , m_previous(g_current)
{
    // One filter serves all hooks and stays installed after they are gone, idling while g_current
    // is null. If no application exists yet, the next hook constructed tries again.
    static TKeyHookFilter *filter = nullptr;
    if (!filter && qApp) {
        filter = new TKeyHookFilter(qApp);
        qApp->installEventFilter(filter);
    }
    g_current = this;
}

TKeyMessageHook::TKeyMessageHook(Handler handler, Wants wants, Handler releaseHandler)
    : TKeyMessageHook(std::move(handler), std::move(wants))
{
    m_releaseHandler = std::move(releaseHandler);
}

TKeyMessageHook::~TKeyMessageHook()
{
    if (g_current == this) {
        g_current = m_previous;
        return;
    }
    // A later hook still stands: take this one out of the chain under it.
    for (TKeyMessageHook *hook = g_current; hook; hook = hook->m_previous) {
        if (hook->m_previous == this) {
            hook->m_previous = m_previous;
            break;
        }
    }
}

void TKeyMessageHook::CallPrevious(int &code, QObject *receiver) const
{
    if (m_previous && code != 0)
        m_previous->m_suspended ? m_previous->CallPrevious(code, receiver) : m_previous->m_handler(code, receiver);
}

void TKeyMessageHook::CallPreviousRelease(int &code, QObject *receiver) const
{
    // Only the nearest hook that takes releases is run; to go further back, its handler must call
    // CallPreviousRelease itself.
    for (TKeyMessageHook *hook = m_previous; hook && code != 0; hook = hook->m_previous) {
        if (hook->m_releaseHandler && !hook->m_suspended) {
            hook->m_releaseHandler(code, receiver);
            return;
        }
    }
}

// Only the nearest hook that is not suspended is asked. Its m_wants has to call PreviousWants to
// include older hooks, and a hook without m_wants answers no for them too.
bool TKeyMessageHook::PreviousWants(int code, QObject *receiver) const
{
    if (!m_previous || code == 0)
        return false;
    if (m_previous->m_suspended)
        return m_previous->PreviousWants(code, receiver);
    return m_previous->m_wants && m_previous->m_wants(code, receiver);
}

TKeyMessageHook *TKeyMessageHook::Current()
{
    return g_current;
}

int TKeyMessageHook::Deliver(int code, QObject *receiver)
{
    TKeyMessageHook *hook = g_current;
    if (!hook || code == 0)
        return code;
    if (hook->m_suspended)
        hook->CallPrevious(code, receiver);
    else
        hook->m_handler(code, receiver);
    return code;
}

int TKeyMessageHook::DeliverRelease(int code, QObject *receiver)
{
    TKeyMessageHook *hook = g_current;
    if (!hook || code == 0)
        return code;
    if (hook->m_releaseHandler && !hook->m_suspended)
        hook->m_releaseHandler(code, receiver);
    else
        hook->CallPreviousRelease(code, receiver);
    return code;
}

bool TKeyMessageHook::Wanted(int code, QObject *receiver)
{
    TKeyMessageHook *hook = g_current;
    if (!hook || code == 0)
        return false;
    if (hook->m_suspended)
        return hook->PreviousWants(code, receiver);
    return (hook->m_wants && hook->m_wants(code, receiver)) || hook->PreviousWants(code, receiver);
}
