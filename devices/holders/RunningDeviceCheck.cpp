/*
 * Decides whether a device row may be saved or deleted while its holder is running. The stored row
 * is compared with the holder's current fields, the user is asked only when an activated or open
 * device would be disturbed, and a Yes deactivates the holder before the decision is returned.
 */
#include "RunningDeviceCheck.h"

#include "T_TerminalDeviceDM.h"

#include <core/text/environment.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TCashRegisterForm", text);
}

} // namespace

TDeviceRowDecision CheckRunningDevice(T_TerminalDeviceDM *holder, const TDeviceRowState &row, bool deleting)
{
    TDeviceRowDecision decision;
    const bool keep = row.Enabled && !row.PCName.isEmpty()
                      && row.PCName.compare(GetPCName(), Qt::CaseInsensitive) == 0 && !deleting;
    if (!holder) {
        decision.Restart = !deleting;
        return decision;
    }
    // Enabled and Disabled are opposites, so equal values mean the state changed: a row with
    // Enabled true against a holder with Disabled true counts as changed.
    const bool changed = row.ModelCode != holder->ModelCode || row.Params != holder->Params
                         || row.Enabled == holder->Disabled || row.PCName != holder->PCName;
    const auto ask = [&](const char *state, const char *what) {
        const bool yes = AskQuestion(Tr("To ταμειακό σύστημα ") + row.Description + Tr(state) + QStringLiteral("\r\n")
                                         + Tr(what),
                                     QString(), mrYes)
                         == mrYes;
        if (yes)
            holder->Deactivate();
        return yes;
    };
    if (keep && holder->Communicating && changed) {
        decision.Proceed = ask(" είναι ενεργοποιημένο", "Να γίνει επανεκκίνηση;");
        decision.Restart = decision.Proceed;
    } else if (keep && changed) {
        // Nothing is communicating here, so the restart needs no question.
        decision.Restart = true;
    } else if (!keep && holder->Communicating) {
        decision.Proceed = ask(" είναι ενεργοποιημένο", "Να απενεργοποιηθεί;");
    } else if (!keep && holder->Active) {
        decision.Proceed = ask(" είναι ανοικτό", "Να απενεργοποιηθεί;");
    }
    return decision;
}
