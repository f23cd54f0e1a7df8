#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// What the sales engine lends to a window in front of it: the window that gets
// typed text, the routine that types into it, the handler of the sales-keyboard
// events (a text and a key kind) and the runner of key macros. The sales window
// fills the one program-wide set (RetailKeyHooks) when it starts; windows that
// put themselves in front save and restore the members they replace.
struct TRetailKeyHooks
{
    using TTypeKeys = std::function<bool(const QString &text)>;
    using TKeyEvent = std::function<int(const QString &text, int kind)>;
    using TKeyMacro = std::function<void(qint32 key, const QString &text, bool echo)>;

    QPointer<QWidget> FrontWindow;
    TTypeKeys TypeKeys;
    TKeyEvent KeyEvent;
    TKeyMacro ExecuteKeyMacro;
};

TRetailKeyHooks &RetailKeyHooks();
