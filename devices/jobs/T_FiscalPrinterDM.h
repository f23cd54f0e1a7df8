#pragma once

#include "FiscalJobRunner.h"
#include "FiscalJobTimer.h"

#include <devices/holders/T_FiscalDeviceDM.h>

#include <memory>

// The holder of a fiscal printer that works from a job queue: a fiscal device
// holder with a job timer. Each tick takes the next job (FetchNextJob) and runs
// it with the job interpreter on the holder's driver, one job per tick; a job
// postponed because a receipt is open stays in JobText and the next tick comes
// 10,000 ms later than usual. The timer starts after a successful link test and
// stops at deactivation. Descendants say where jobs come from.
class T_FiscalPrinterDM : public T_FiscalDeviceDM, public TFiscalJobRunner
{
    Q_OBJECT
public:
    explicit T_FiscalPrinterDM(QObject *parent = nullptr);
    ~T_FiscalPrinterDM() override;

    // The inherited activation, then the link test (which starts the timer).
    bool Activate() override;
    // The inherited link test; when it succeeds the timer runs with TimerInterval.
    bool Test() override;
    // Stops the timer, then the inherited deactivation; JobText is kept.
    bool Deactivate() override;
    // Nothing: the descendant stores the row.
    void SaveParams() override;

    // Makes the next job available in JobText; the base takes nothing and
    // answers whether JobText holds one.
    virtual bool FetchNextJob();
    bool JobFinished() override;
    QString GetExportSubFolder() override;

    // One tick of the job timer.
    void TimerTimer();

    TFiscalJobTimer &Timer() { return *m_timer; }

protected:
    TFiscalJobDevice JobDevice() override;

private:
    std::unique_ptr<TFiscalJobTimer> m_timer;
};
