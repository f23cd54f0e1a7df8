/*
 * Fills the shared connector factory with one maker per back-office kind, each passing the
 * requested kind on to the connector it constructs.
 */
#include "FileConnectors.h"

#include "AsciiDM.h"
#include "AtlDM.h"
#include "Kef3DM.h"
#include "SmileDM.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/ErpConnectorHolder.h>

void RegisterFileConnectors()
{
    // Bound by reference so the entries reach the shared factory; registering again replaces them.
    auto &factory = ErpConnectorFactory();
    factory[ConnectorSettings::Kef] = [](int kind) { return std::make_unique<TKEF3RwDM>(kind); };
    factory[ConnectorSettings::Ascii] = [](int kind) { return std::make_unique<TAsciiDbaseDM>(kind); };
    factory[ConnectorSettings::Atlantis] = [](int kind) { return std::make_unique<TAtlantisDM>(kind); };
    factory[SmileConnectorKind] = [](int kind) { return std::make_unique<TSmileDBaseDM>(kind); };
}
