/*
 * Lends a display's two lines to a window by filling empty LineMirrors slots, and notes in m_taken
 * which ones Release must hand back.
 */
#include "DisplayLineMirror.h"

#include "T_CustomerDisplayDM.h"

void TDisplayLineMirror::Take(T_CustomerDisplayDM *display, const std::array<Show, 2> &show)
{
    if (!display)
        return;
    m_display = display;
    for (std::size_t i = 0; i < 2; ++i) {
        if (display->LineMirrors[i])
            continue;
        m_taken[i] = true;
        show[i](display->LineText(int(i) + 1));
        display->LineMirrors[i] = show[i];
    }
}

void TDisplayLineMirror::Release(T_CustomerDisplayDM *display, const std::array<Shown, 2> &shown)
{
    if (display && display == m_display) {
        for (std::size_t i = 0; i < 2; ++i) {
            if (!m_taken[i])
                continue;
            // Cleared before WriteLine, which would otherwise send the text to the window again.
            display->LineMirrors[i] = nullptr;
            QString text = shown[i]();
            display->WriteLine(int(i) + 1, text, 0);
        }
    }
    m_display = nullptr;
    m_taken = {};
}
