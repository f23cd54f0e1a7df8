#include "TRetailRequestLayer.h"

#include "T_Retail.h"

qint32 TRetailRequestLayer::RetailCommand(const QString &text, RetailRequest code, const TSalesRec *line)
{
    const qint32 own = HandleRequest(text, code, line);
    const qint32 lower = m_lower ? m_lower->RetailCommand(text, code, line) : 0;
    return lower != 0 ? lower : own;
}

void TRetailRequestLayer::AttachTo(T_Retail &engine)
{
    engine.OnCommand = [this](const QString &text, RetailRequest code, const TSalesRec *line) {
        return RetailCommand(text, code, line);
    };
}
