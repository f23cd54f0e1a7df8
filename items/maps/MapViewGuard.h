#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The running program as the web view's sandbox sees it.
struct TWebViewProcess
{
    bool Root = false;
    QByteArray DisableSandbox; // QTWEBENGINE_DISABLE_SANDBOX
    QByteArray ChromiumFlags;  // QTWEBENGINE_CHROMIUM_FLAGS
    QStringList Arguments;     // the program's command line
};

// The web view under the map windows (Chromium) refuses to start as root with its
// sandbox on, and then ends the whole program. The text that says why a map cannot
// open and how it can; empty when the web view may be created. The sandbox is never
// switched off by the program itself: only the user's own setting does that.
QString MapViewRefusalText(const TWebViewProcess &process);
// The running program (replaceable for tests).
std::function<TWebViewProcess()> &CurrentWebViewProcess();
// Whether a map window may create its web view; otherwise the refusal is shown and
// false is returned.
bool MapViewMayOpen();
