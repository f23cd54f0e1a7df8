#pragma once

#include <utility>

// Gives a hook or registry entry a value for the scope and puts the one it had back
// at the end, however the scope ends:
//     const TScopedHook printing(PrintVFormHandler(), [&](const TPrintVFormRequest &) { ... });
template <typename T>
class TScopedHook final
{
public:
    // Keeps the hook's value, to be put back at the end of the scope.
    explicit TScopedHook(T &hook) : m_hook(hook), m_saved(hook) {}
    template <typename V>
    TScopedHook(T &hook, V &&value) : m_hook(hook), m_saved(std::exchange(hook, T(std::forward<V>(value))))
    {
    }
    ~TScopedHook() { m_hook = std::move(m_saved); }
    TScopedHook(const TScopedHook &) = delete;
    TScopedHook &operator=(const TScopedHook &) = delete;

private:
    T &m_hook;
    T m_saved;
};

template <typename T>
TScopedHook(T &) -> TScopedHook<T>;
template <typename T, typename V>
TScopedHook(T &, V &&) -> TScopedHook<T>;
