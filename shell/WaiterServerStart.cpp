/*
 * Connects the waiter server to the rest of the program. Registration only stores StartServer;
 * when the service is started, it creates the notice window, builds the hooks around it, starts
 * the server and then installs the callback that offers the open tables. The table source holds no
 * data of its own: it looks up the running server on each call.
 */
#include "WaiterServerStart.h"

#include <shell/mainwindow/CurrUser.h>
#include <shell/mainwindow/ParentForm.h>
#include <shell/mainwindow/StationServices.h>

#include <connectors/waiter/WaiterServerDM.h>
#include <core/data/DataMod.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>
#include <devices/station/TableStatusForm.h>
#include <framework/login/LoginSession.h>
#include <items/labels/PrintVForm.h>

#include <QPointer>

namespace {

// The table window's view of the running waiter server.
class TWaiterServerTables final : public TWaiterTableSource
{
public:
    QList<TWaiterTable> OpenTables() const override
    {
        QList<TWaiterTable> tables;
        TWaiterServerDM *server = RunningWaiterServer();
        if (!server)
            return tables;
        // Table numbers start at 1 and include the count: with three tables, i runs 1, 2, 3.
        for (int i = 1; i <= server->GetTableCount(); ++i) {
            TFNBTable *table = server->GetTable(i);
            TWaiterTable copy { table->Number, table->Status, {} };
            for (TFNBBill &bill : table->Bills) {
                TWaiterBill billCopy { bill.Status, {} };
                for (const TFNBOrder &order : bill.Orders)
                    billCopy.Orders.append(order.Lines);
                copy.Bills.append(billCopy);
            }
            tables.append(copy);
        }
        return tables;
    }

    // With no server running the callback is dropped, not kept for later, so it has to be set
    // after the start.
    void SetTablesChanged(std::function<void()> notify) override
    {
        if (TWaiterServerDM *server = RunningWaiterServer())
            server->OnTablesChanged = std::move(notify);
    }
};

TWaiterServerTables &ServerTables()
{
    static TWaiterServerTables tables;
    return tables;
}

bool StartServer(TParentForm &form)
{
    TWaiterServerHooks hooks = ProgramWaiterServerHooks(new TCurrUserForm(&form));
    const bool started = StartWaiterServer(&form, std::move(hooks));
    // Installed even when the start fails; the test inside runs at each call and gives null while
    // no server runs.
    RunningWaiterModule() = [] { return RunningWaiterServer() ? &ServerTables() : nullptr; };
    return started;
}

} // namespace

void RegisterWaiterServer()
{
    StationServices().Register(StationService::WaiterServer, StartServer);
}

TWaiterServerHooks ProgramWaiterServerHooks(TCurrUserForm *noticeWindow)
{
    // QPointer turns null when the window is destroyed, so a later notice is skipped instead of
    // reaching a dead window.
    QPointer<TCurrUserForm> notices = noticeWindow;
    TWaiterServerHooks hooks;
    // Database and station are read once, here; the operator's code is asked for at each call.
    hooks.Database = DataMod ? &DataMod->IBase : nullptr;
    hooks.StationNumber = MainState().SiteNumber;
    hooks.Print = [](const TWaiterPrint &print) {
        const TPrintVFormRequest request { print.Transaction, 1, print.RecordId, false, print.Title,
            print.FormId, print.PrinterId, print.Position };
        return print.FeatureField.isEmpty()
            ? PrintVForm(request)
            : PrintVFormForFeature(request, print.FeatureId, print.FeatureField);
    };
    hooks.ErrorBox = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Error); };
    // A posting that fails does not stop the server: its reason joins the notices, in red.
    hooks.PostingError = [notices](const QString &text) {
        if (notices)
            notices->ShowNotice(QStringLiteral("\r\n   ") + text, false);
    };
    hooks.Notice = [notices](const QString &text, bool connected) {
        if (notices)
            notices->ShowNotice(text, connected);
    };
    hooks.CurrentUserCode = [] { return CurrentLoginSession().UserCode; };
    return hooks;
}
