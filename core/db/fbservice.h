#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace fb {

// The services manager of a server (or of the embedded engine when server is
// empty): backup, restore and database properties. Verbose output lines go to
// the progress callback while the service runs.
class ServiceManager final
{
public:
    using Progress = std::function<void(const QString &line)>;

    ServiceManager();
    ~ServiceManager();

    // server: empty for the embedded engine, else "host" or "host/port".
    void setServer(const QString &server);
    void setUser(const QString &user);
    void setPassword(const QString &password);

    void attach();
    void detach();
    bool isAttached() const;

    void backup(const QString &database, const QString &backupFile, const Progress &progress);
    void restore(const QString &backupFile, const QString &database, int pageSize, const Progress &progress);
    void setSweepInterval(const QString &database, int interval);
    // True while the server still runs the last started service.
    bool isServiceRunning();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fb
