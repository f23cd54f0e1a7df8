/*
 * Supplies the base scanner behaviour: opening and closing report false unless overridden, and
 * Disconnect returns true whatever CloseScanner reports.
 */
#include "T_ScanerDM.h"

T_ScanerDM::T_ScanerDM(QObject *parent) : QObject(parent) {}

T_ScanerDM::~T_ScanerDM() = default;

bool T_ScanerDM::OpenScanner()
{
    return false;
}

bool T_ScanerDM::CloseScanner()
{
    return false;
}

bool T_ScanerDM::Connect(QObject *target, const QByteArray &params)
{
    Params = params;
    Target = target;
    return OpenScanner();
}

bool T_ScanerDM::Disconnect()
{
    CloseScanner();
    return true;
}
