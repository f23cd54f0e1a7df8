/*
 * Reaches the ERP database link through the shared connector holder and gives nullptr at the first
 * step that fails.
 */
#include "SmileLink.h"

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RdbDM.h>

#include <QString>

odbc::Connection *SmileErpLink()
{
    TErpConnectorHolder *holder = ErpConnectors();
    if (!holder)
        return nullptr;
    const auto connected = [](TRemoteDbaseDM *connector) {
        bool ok = false;
        if (connector)
            connector->IsConnected(ok);
        return ok;
    };
    // Recreate may be unset, so it is tested before the call.
    if (!connected(holder->Current()) && !(holder->Recreate && connected(holder->Recreate())))
        return nullptr;
    return holder->OdbcDatabase(QStringLiteral("odbcdb"));
}
