/*
 * Keeps a map from name to callable, filled through Register and consulted by Run, in one
 * function-local static object built at first use.
 */
#include "StationServices.h"

void TStationServices::Register(const QString &name, Service service)
{
    m_services[name] = std::move(service);
}

void TStationServices::Unregister(const QString &name)
{
    m_services.erase(name);
}

bool TStationServices::IsRegistered(const QString &name) const
{
    return m_services.find(name) != m_services.end();
}

bool TStationServices::Run(const QString &name, TParentForm &form, bool missing) const
{
    const auto it = m_services.find(name);
    // An empty std::function also yields missing, since calling one throws.
    if (it == m_services.end() || !it->second)
        return missing;
    return it->second(form);
}

TStationServices &StationServices()
{
    static TStationServices services;
    return services;
}
