#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

// Makers of one kind of object by a number: the holder classes by device kind,
// the parameter dialogs by parameter-form kind. A kind nobody registered makes
// nothing.
template <typename Product, typename... Args>
class TKindRegistry
{
public:
    using Maker = std::function<std::unique_ptr<Product>(Args...)>;

    // Registers (or replaces) the maker of a kind; an empty maker forgets it.
    void Register(int kind, Maker maker)
    {
        if (maker)
            m_makers[kind] = std::move(maker);
        else
            m_makers.erase(kind);
    }
    void Unregister(int kind) { m_makers.erase(kind); }
    bool IsRegistered(int kind) const { return m_makers.count(kind) != 0; }
    // A new object of the kind, nullptr when none is registered.
    std::unique_ptr<Product> Create(int kind, Args... args) const
    {
        const auto it = m_makers.find(kind);
        return it == m_makers.end() ? nullptr : it->second(std::forward<Args>(args)...);
    }

private:
    std::map<int, Maker> m_makers;
};
