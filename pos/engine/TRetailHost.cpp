#include "TRetailHost.h"

#include "T_Retail.h"

#include <algorithm>

namespace {

// The host of an engine with no window: it answers nothing.
TRetailHost &NoHost()
{
    static TRetailHost host;
    return host;
}

} // namespace

TRetailHost &T_Retail::Host() const
{
    if (!m_overlays.empty())
        return *m_overlays.back();
    return m_window ? *m_window : NoHost();
}

TRetailHostOverlay::TRetailHostOverlay(T_Retail *engine)
    : m_engine(engine)
{
    if (m_engine) {
        m_engine->m_overlays.push_back(this);
        // A Shift pressed before the dialog is no key of the dialog's.
        m_engine->m_shift = false;
    }
}

TRetailHostOverlay::~TRetailHostOverlay()
{
    Withdraw();
}

void TRetailHostOverlay::Withdraw()
{
    if (!m_engine)
        return;
    std::vector<TRetailHostOverlay *> &overlays = m_engine->m_overlays;
    overlays.erase(std::remove(overlays.begin(), overlays.end(), this), overlays.end());
    // A Shift pressed in the dialog (a capital of a password or a code the dialog
    // kept as typed) never reaches the till's next key.
    m_engine->m_shift = false;
    m_engine = nullptr;
}

TRetailHost &TRetailHostOverlay::Below() const
{
    if (!m_engine)
        return NoHost();
    const std::vector<TRetailHostOverlay *> &overlays = m_engine->m_overlays;
    const auto it = std::find(overlays.begin(), overlays.end(), this);
    if (it != overlays.begin())
        return **(it - 1);
    return m_engine->m_window ? *m_engine->m_window : NoHost();
}
