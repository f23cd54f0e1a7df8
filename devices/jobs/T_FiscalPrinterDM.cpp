#include "T_FiscalPrinterDM.h"

#include <devices/fiscal/T_PointOfSalesDM.h>

#include <QtDebug>

#include <exception>

namespace {

// The extra wait of a job postponed because a receipt is open.
constexpr int PostponedJobDelay = 10000;

} // namespace

T_FiscalPrinterDM::T_FiscalPrinterDM(QObject *parent)
    : T_FiscalDeviceDM(parent)
    , m_timer(FiscalJobTimerFactory()())
{
    m_timer->SetEnabled(false);
    m_timer->SetInterval(5000);
    m_timer->OnTimer = [this] { TimerTimer(); };
    JobDecimalChar = u'.';
    JobFieldSeparator = u',';
}

T_FiscalPrinterDM::~T_FiscalPrinterDM()
{
    m_timer->SetEnabled(false);
    m_timer->OnTimer = nullptr;
}

bool T_FiscalPrinterDM::Activate()
{
    return T_FiscalDeviceDM::Activate() && Test();
}

bool T_FiscalPrinterDM::Test()
{
    const bool communicating = T_FiscalDeviceDM::Test();
    if (communicating) {
        m_timer->SetInterval(TimerInterval);
        m_timer->SetEnabled(true);
    }
    return communicating;
}

bool T_FiscalPrinterDM::Deactivate()
{
    m_timer->SetEnabled(false);
    return T_FiscalDeviceDM::Deactivate();
}

void T_FiscalPrinterDM::SaveParams() { }

bool T_FiscalPrinterDM::FetchNextJob()
{
    return !JobText.isEmpty();
}

bool T_FiscalPrinterDM::JobFinished()
{
    return true;
}

QString T_FiscalPrinterDM::GetExportSubFolder()
{
    return {};
}

TFiscalJobDevice T_FiscalPrinterDM::JobDevice()
{
    return TFiscalJobDevice::Of(PosDriver.get());
}

void T_FiscalPrinterDM::TimerTimer()
{
    m_timer->SetEnabled(false);
    FiscalJobState result = FiscalJobDone;
    try {
        HadLeftover = !JobText.trimmed().isEmpty();
        // A holder that checks for open receipts retries a postponed job before
        // it takes a new one; one that does not puts the next job behind it.
        if (!CheckOpenReceipt || !HadLeftover)
            FetchNextJob();
        while (!JobText.isEmpty()) {
            result = RunJobText();
            if (result == FiscalJobPostponed)
                break;
        }
    } catch (const std::exception &error) {
        qWarning() << "fiscal job timer:" << error.what();
    } catch (...) {
        qWarning() << "fiscal job timer: unknown failure";
    }
    m_timer->SetInterval(result == FiscalJobPostponed ? TimerInterval + PostponedJobDelay : TimerInterval);
    // A holder deactivated meanwhile (from a question's event loop) stays stopped.
    m_timer->SetEnabled(Active);
}
