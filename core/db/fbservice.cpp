/*
 * Runs server-side maintenance jobs, such as backup and restore, through the Firebird services
 * API. The setters store the login data, attach() turns it into a service handle, and each job
 * then builds a start block, starts the action and reads its output until the end, so the call
 * blocks meanwhile. The handle lives in Impl and is null while detached; jobs and status queries
 * go through require(), which throws UsageError in that state.
 */
#include "fbservice.h"

#include "fbapi_p.h"

#include <ibase.h>

namespace fb {

using detail::ParameterBlock;
using detail::Status;

struct ServiceManager::Impl
{
    QString server;
    QString user;
    QString password;
    Firebird::IService *service = nullptr;

    Firebird::IService *require() const
    {
        if (!service)
            throw UsageError(QStringLiteral("The service manager is not attached"));
        return service;
    }

    void start(ParameterBlock &spb)
    {
        Status status;
        require()->start(&status, spb.length(), spb.buffer());
        status.check();
    }

    // Reads the service's output line by line until it ends.
    void readLines(const ServiceManager::Progress &progress)
    {
        // Each query asks for one line. The reply is the item byte, a two-byte length and the
        // text, so a length of 5 puts the text in bytes 3 to 7.
        const unsigned char items[] = {isc_info_svc_line};
        QByteArray buffer(16 * 1024, '\0');
        for (;;) {
            Status status;
            require()->query(&status, 0, nullptr, sizeof items, items, static_cast<unsigned>(buffer.size()),
                             reinterpret_cast<unsigned char *>(buffer.data()));
            status.check();
            const auto *p = reinterpret_cast<const unsigned char *>(buffer.constData());
            if (p[0] != isc_info_svc_line)
                return;
            // A zero length marks the end of the output and ends the loop.
            const int length = detail::infoInteger(p + 1, 2);
            if (length == 0)
                return;
            // Without a callback the lines are still read, so the caller waits for the end of the
            // output either way.
            if (progress)
                progress(QString::fromUtf8(reinterpret_cast<const char *>(p + 3), length));
        }
    }
};

ServiceManager::ServiceManager() : d(std::make_unique<Impl>()) {}

// A DatabaseError from detach() is swallowed here, because an exception leaving a destructor would
// end the program.
ServiceManager::~ServiceManager()
{
    try {
        detach();
    } catch (const DatabaseError &) {
    }
}

void ServiceManager::setServer(const QString &server)
{
    d->server = server;
}

void ServiceManager::setUser(const QString &user)
{
    d->user = user;
}

void ServiceManager::setPassword(const QString &password)
{
    d->password = password;
}

// Does nothing when already attached, so changed login data takes effect only after a detach().
void ServiceManager::attach()
{
    if (d->service)
        return;
    ParameterBlock spb(Firebird::IXpbBuilder::SPB_ATTACH);
    if (!d->user.isEmpty())
        spb.string(isc_spb_user_name, d->user);
    if (!d->password.isEmpty())
        spb.string(isc_spb_password, d->password);
    // A server "db1" gives "db1:service_mgr"; an empty one gives the plain local name.
    const QString name = d->server.isEmpty() ? QStringLiteral("service_mgr") : d->server + QStringLiteral(":service_mgr");
    Status status;
    Firebird::IService *service =
        detail::provider()->attachServiceManager(&status, name.toUtf8().constData(), spb.length(), spb.buffer());
    status.check();
    // Stored only after the check, so a failed attach leaves the object detached.
    d->service = service;
}

void ServiceManager::detach()
{
    if (!d->service)
        return;
    Status status;
    // A successful detach also releases the interface; after a failure the reference is still ours
    // to release.
    d->service->detach(&status);
    if (status.failed())
        d->service->release();
    // Cleared before the check, so even when that throws, a second detach() returns at once.
    d->service = nullptr;
    status.check();
}

bool ServiceManager::isAttached() const
{
    return d->service != nullptr;
}

void ServiceManager::backup(const QString &database, const QString &backupFile, const Progress &progress)
{
    ParameterBlock spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_backup);
    spb.string(isc_spb_dbname, database);
    spb.string(isc_spb_bkp_file, backupFile);
    spb.integer(isc_spb_options, isc_spb_bkp_non_transportable | isc_spb_bkp_ignore_limbo | isc_spb_bkp_no_garbage_collect);
    spb.tag(isc_spb_verbose);
    d->start(spb);
    d->readLines(progress);
}

void ServiceManager::restore(const QString &backupFile, const QString &database, int pageSize, const Progress &progress)
{
    ParameterBlock spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_restore);
    spb.string(isc_spb_bkp_file, backupFile);
    spb.string(isc_spb_dbname, database);
    // Zero or a negative size leaves the item out of the request.
    if (pageSize > 0)
        spb.integer(isc_spb_res_page_size, pageSize);
    spb.integer(isc_spb_options, isc_spb_res_replace | isc_spb_res_create | isc_spb_res_use_all_space);
    spb.tag(isc_spb_verbose);
    d->start(spb);
    d->readLines(progress);
}

void ServiceManager::setSweepInterval(const QString &database, int interval)
{
    ParameterBlock spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_properties);
    spb.string(isc_spb_dbname, database);
    spb.integer(isc_spb_prp_sweep_interval, interval);
    d->start(spb);
    d->readLines({});
}

bool ServiceManager::isServiceRunning()
{
    const unsigned char items[] = {isc_info_svc_running};
    unsigned char buffer[64] = {};
    Status status;
    d->require()->query(&status, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
    status.check();
    // A reply that starts with another item counts as not running.
    if (buffer[0] != isc_info_svc_running)
        return false;
    return detail::infoInteger(buffer + 1, 4) != 0;
}

} // namespace fb
