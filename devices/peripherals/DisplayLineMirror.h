#pragma once

#include <QString>

#include <array>
#include <functional>

class T_CustomerDisplayDM;

// An on-screen display's two lines shown for a while by a window of its own
// (a set-up form or a control panel): taking them shows each line's text there
// and sends every later write there; giving them back restores the display's
// own lines with the texts the window shows.
class TDisplayLineMirror final
{
public:
    using Show = std::function<void(const QString &text)>;
    using Shown = std::function<QString()>;

    // Takes the lines of display that nothing else mirrors yet.
    void Take(T_CustomerDisplayDM *display, const std::array<Show, 2> &show);
    // Gives the taken lines back when display is still the one taken; a display
    // that changed since is only forgotten.
    void Release(T_CustomerDisplayDM *display, const std::array<Shown, 2> &shown);
    T_CustomerDisplayDM *Display() const { return m_display; }

private:
    T_CustomerDisplayDM *m_display = nullptr;
    std::array<bool, 2> m_taken{};
};
