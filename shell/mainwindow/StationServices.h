#pragma once

#include <QString>

#include <functional>
#include <map>

class TParentForm;

// The services other areas start for this workstation from the main window
// (device registry, head-office connection, store server, schedulers), each
// registered under its name at start-up by the area that builds it. A service
// nobody registered is skipped.
class TStationServices final
{
public:
    // Starts or runs the service; false reports a failure (a job that did not
    // complete, a device close that was refused).
    using Service = std::function<bool(TParentForm &form)>;

    void Register(const QString &name, Service service);
    void Unregister(const QString &name);
    bool IsRegistered(const QString &name) const;
    // Runs the service; missing when nobody registered it.
    bool Run(const QString &name, TParentForm &form, bool missing = true) const;

private:
    std::map<QString, Service> m_services;
};

// The program's one registry of station services.
TStationServices &StationServices();

// The names the main window runs.
namespace StationService {
// Purge of the device trace rows older than TRACELOG_DAYS days.
inline const QString TraceLogPurge = QStringLiteral("TAutoRepairForm.TraceLogPurge");
inline const QString HeadOfficeConnection = QStringLiteral("THestovaConnectionDM");
// The item download of the head-office connection (menu command 11003).
inline const QString HeadOfficeItems = QStringLiteral("THestovaConnectionDM.GetItems");
// The card-points download (menu command -110004).
inline const QString HeadOfficePoints = QStringLiteral("THestovaConnectionDM.GetCardPoints");
// Supplier price list and offers at start (the window does the FTP import and the save).
inline const QString SupplierPriceList = QStringLiteral("TPriceListForm.StartupDownload");
inline const QString SupplierOffers = QStringLiteral("TDiscountForm.StartupDownload");
// The terminal-device registry with this computer's devices.
inline const QString TerminalDevices = QStringLiteral("TTerminalDevicesDM");
// Closes every activated device at shutdown; false refuses the close.
inline const QString CloseTerminalDevices = QStringLiteral("TTerminalDevicesDM.CloseAll");
inline const QString WaiterServer = QStringLiteral("TWaiterServerDM");
inline const QString StoreServer = QStringLiteral("TStoreServer");
inline const QString RemoteUpdate = QStringLiteral("TRemoteUpdateDM");
inline const QString HeadOfficeAutoUpdate = QStringLiteral("THestovaAutoUpdateDM");
inline const QString LiveDebug = QStringLiteral("TLiveDebugForm");
} // namespace StationService
