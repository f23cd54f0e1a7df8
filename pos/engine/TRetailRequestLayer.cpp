/*
 * Walks a request down the chain by recursion, each layer acting before the one below it.
 */
#include "TRetailRequestLayer.h"

qint32 TRetailRequestLayer::RetailCommand(const QString &text, RetailRequest code, const TRetailRequestLine *line)
{
    const qint32 own = HandleRequest(text, code, line);
    const qint32 lower = m_lower ? m_lower->RetailCommand(text, code, line) : 0;
    return lower != 0 ? lower : own;
}
