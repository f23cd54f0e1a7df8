#include "TRetailRequestLayer.h"

#include "T_Retail.h"

qint32 TRetailRequestLayer::RetailCommand(const QString &text, RetailRequest code)
{
    const qint32 own = HandleRequest(text, code);
    const qint32 lower = m_lower ? m_lower->RetailCommand(text, code) : 0;
    return lower != 0 ? lower : own;
}

void TRetailRequestLayer::AttachTo(T_Retail &engine)
{
    engine.OnCommand = [this](const QString &text, RetailRequest code) { return RetailCommand(text, code); };
}
