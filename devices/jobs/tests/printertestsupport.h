#pragma once

#include <devices/jobs/FiscalJobTimer.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <QString>
#include <QVariantMap>

// A job timer the test ticks by hand (through OnTimer).
class ManualTimer final : public TFiscalJobTimer
{
public:
    void SetInterval(int milliseconds) override { interval = milliseconds; }
    int Interval() const override { return interval; }
    void SetEnabled(bool on) override { enabled = on; }
    bool Enabled() const override { return enabled; }

    int interval = 0;
    bool enabled = false;
};

// Runs a statement on DataMod's transaction.
inline void Execute(const QString &sql, const QVariantMap &params = {})
{
    fb::Query query(&DataMod->IBTransaction, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.execute();
}
