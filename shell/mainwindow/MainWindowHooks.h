#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TParentForm;
class TRemoteDbaseDM;

// The site's ERP schedule (the REMOTE row -1): the connector kind in force and
// the computer that runs the scheduled update when its mode is above 0.
struct TErpSchedule
{
    int ConnectorKind = 4;
    int UpdateMode = 0;
    QString PcName;
};

// What the main window reaches of the ERP connectors, which lie above its own
// library; the composition root fills these at start-up. Unfilled, the window
// runs without an ERP connector and without the scheduled update.
struct TMainWindowErpLink
{
    // Makes a connector holder the program's connectors (ErpConnectors()) for as
    // long as the returned object lives; a lost link is made again with the
    // window's CreateErpConnector.
    std::function<std::shared_ptr<void>(TParentForm &form)> Attach;
    // Makes the connector of a kind in the holder and loads its settings; connected
    // tells whether it reached its database. nullptr for a kind without a connector.
    std::function<TRemoteDbaseDM *(int kind, bool &connected)> CreateConnector;
    // The stored schedule; nothing when the database has none.
    std::function<std::optional<TErpSchedule>()> ReadSchedule;
};
TMainWindowErpLink &MainWindowErpLink();
