#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class TRemoteDbaseDM;
namespace odbc {
class Connection;
}

// Makes the connector of one back-office kind; filled by the connector of that
// kind at start-up.
using TErpConnectorMaker = std::function<std::unique_ptr<TRemoteDbaseDM>(int kind)>;

// The connector makers by kind (2 KEF3, 4 fixed-width files, 6 Atlantis, 7
// staging tables; the Smile file connector under SmileConnectorKind).
std::map<int, TErpConnectorMaker> &ErpConnectorFactory();

// The key of the Smile file connector in the factory.
inline constexpr int SmileConnectorKind = -2;

// The main window's connectors: the one of the kind in force, recreated on
// demand, and the Smile file module for the Smile conversion windows.
class TErpConnectorHolder final
{
public:
    TErpConnectorHolder();
    ~TErpConnectorHolder();

    // Frees the current connector and makes the one of kind; nullptr for a kind
    // without a connector or whose connector is not registered.
    TRemoteDbaseDM *Create(int kind);
    TRemoteDbaseDM *Current() const { return m_current.get(); }
    int CurrentKind() const { return m_kind; }
    // Frees the current connector (the next user recreates it).
    void Release();

    // The Smile file module, made on first use; nullptr while none is registered.
    TRemoteDbaseDM *Smile();
    // Frees the Smile file module, as its windows do when they close (the next user
    // recreates it).
    void ReleaseSmile();

    // The ODBC link the Smile jobs address by name: "odbcdb" (any case) is the
    // current connector's link to the ERP database (KEF3); nullptr otherwise.
    odbc::Connection *OdbcDatabase(const QString &name) const;

    // Makes the connector of the kind in force again and opens its link (the main
    // window's CreateErpConnector); windows call it when they find no open link.
    std::function<TRemoteDbaseDM *()> Recreate;
    // Given to every connector made here (its warnings).
    std::function<void(const QString &text)> Warn;

private:
    std::unique_ptr<TRemoteDbaseDM> m_current;
    std::unique_ptr<TRemoteDbaseDM> m_smile;
    int m_kind = 0;
};

// The holder of the main window, which registers it while it lives; nullptr
// without a main window.
TErpConnectorHolder *ErpConnectors();
void SetErpConnectors(TErpConnectorHolder *holder);

// Makes a new holder the registered one until the returned object is destroyed,
// with the warnings of its connectors and its way to make the connector of the
// kind in force again.
std::shared_ptr<TErpConnectorHolder> AttachErpConnectors(
    std::function<void(const QString &text)> warn, std::function<TRemoteDbaseDM *()> recreate);
// Makes the connector of the kind in the registered holder and loads its
// settings; connected tells whether it reached its database. nullptr without a
// registered holder or for a kind without a connector.
TRemoteDbaseDM *CreateRegisteredErpConnector(int kind, bool &connected);
