#pragma once

#include <devices/fiscal/T_PointOfSalesDM.h>

// A test's change of a driver's settings, handed to the driver (Configure) at
// the end of the statement: EditSettings(driver)->Mode = 2;
class TPosSettingsEdit final
{
public:
    explicit TPosSettingsEdit(T_PointOfSalesDM &driver) : m_driver(driver), m_settings(driver.Settings()) {}
    ~TPosSettingsEdit() { m_driver.Configure(m_settings); }
    TPosSettingsEdit(const TPosSettingsEdit &) = delete;
    TPosSettingsEdit &operator=(const TPosSettingsEdit &) = delete;

    TPosDriverSettings *operator->() { return &m_settings; }

private:
    T_PointOfSalesDM &m_driver;
    TPosDriverSettings m_settings;
};

inline TPosSettingsEdit EditSettings(T_PointOfSalesDM &driver)
{
    return TPosSettingsEdit(driver);
}
