#pragma once

#include "RetailCodes.h"

#include <QString>
#include <QtGlobal>

struct TRetailRequestLine;

// One layer of the sales window's answer to the engine's numbered requests. The
// layers form a chain from the most derived window down to the base: a request
// runs the layer's own case first, then always the layer below, and the answer
// is the lower layer's when that is not 0, else the layer's own. Above 0 is
// success; 0 also means that no layer handled the request. A request that
// carries a line (the sale line of SendSaleLine, the payment line of
// SendPaymentLine) passes it down the chain; line is null for the others. The
// window's host (TRetailHost::Command) hands each request to the top layer.
class TRetailRequestLayer
{
public:
    virtual ~TRetailRequestLayer() = default;

    qint32 RetailCommand(const QString &text, RetailRequest code, const TRetailRequestLine *line = nullptr);
    void SetLowerLayer(TRetailRequestLayer *lower) { m_lower = lower; }
    TRetailRequestLayer *LowerLayer() const { return m_lower; }

protected:
    // This layer's own case of the request; 0 when it does not handle it.
    virtual qint32 HandleRequest(const QString &text, RetailRequest code, const TRetailRequestLine *line) = 0;

private:
    TRetailRequestLayer *m_lower = nullptr;
};
