#pragma once

#include <utility>

// Fires an event handler of the links when one is set. Handlers never break the
// link: whatever they raise is dropped.
template<typename Handler, typename... Args> void FireSafely(const Handler &handler, Args &&...args)
{
    if (!handler)
        return;
    try {
        handler(std::forward<Args>(args)...);
    } catch (...) {
    }
}
