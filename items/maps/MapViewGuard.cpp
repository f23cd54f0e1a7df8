/*
 * Decides whether a map window may create its web view and tells the user when it may not.
 * MapViewMayOpen reads the process state through the replaceable CurrentWebViewProcess, hands it
 * to MapViewRefusalText and shows the text if there is one. The decision itself depends on the
 * passed TWebViewProcess alone.
 */
#include "MapViewGuard.h"

#include <core/ui/Dlgs.h>

#include <QCoreApplication>

#include <unistd.h>

namespace {

bool SandboxSwitchedOff(const TWebViewProcess &process)
{
    // An unset variable, blanks and "0" leave the sandbox on; another value, such as "1", switches
    // it off.
    const QByteArray disable = process.DisableSandbox.trimmed();
    return (!disable.isEmpty() && disable != "0") || process.ChromiumFlags.contains("--no-sandbox")
           || process.Arguments.contains(QStringLiteral("--no-sandbox"));
}

} // namespace

QString MapViewRefusalText(const TWebViewProcess &process)
{
    if (!process.Root || SandboxSwitchedOff(process))
        return QString();
    return QCoreApplication::translate(
        "TGoogleMap",
        "Ο χάρτης δεν μπορεί να ανοίξει: το πρόγραμμα τρέχει ως root και η προβολή ιστοσελίδων του χάρτη "
        "(Chromium) δεν ξεκινά ως root με ενεργή την απομόνωση (sandbox). Τρέξτε το πρόγραμμα ως απλός χρήστης. "
        "Αν πρέπει να τρέξει ως root, η απομόνωση απενεργοποιείται, με λιγότερη ασφάλεια, με τη μεταβλητή "
        "περιβάλλοντος QTWEBENGINE_DISABLE_SANDBOX=1 (ή QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox) πριν από την "
        "εκκίνηση του προγράμματος.");
}

std::function<TWebViewProcess()> &CurrentWebViewProcess()
{
    // The lambda is stored once but runs on each call, so the state is current. Without an
    // application object, Arguments stays empty.
    static std::function<TWebViewProcess()> current = [] {
        TWebViewProcess process;
        process.Root = ::geteuid() == 0;
        process.DisableSandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        process.ChromiumFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (QCoreApplication::instance())
            process.Arguments = QCoreApplication::arguments();
        return process;
    };
    return current;
}

bool MapViewMayOpen()
{
    const QString refusal = MapViewRefusalText(CurrentWebViewProcess()());
    if (refusal.isEmpty())
        return true;
    ShowMessageKind(refusal, QString(), MessageIcon::Warning);
    return false;
}
