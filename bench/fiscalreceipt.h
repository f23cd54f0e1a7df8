#pragma once

#include "devices/fiscal/T_PointOfSalesDM.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// The receipt the fiscal driver benchmarks send: lines sales of 2 x 1.25 at
// VAT category 3 in department 3, a cash payment of the total and the close
// in cash; afterOpen runs once the receipt is open. True when every step
// succeeded; seconds is the driver's time. Afterwards the events run for
// 50 ms so that the device takes the last acknowledgement before counting.
inline bool SendBenchReceipt(T_PointOfSalesDM &driver, int lines, double &seconds,
                             const std::function<void()> &afterOpen = {})
{
    QElapsedTimer clock;
    clock.start();
    bool done = driver.BeginReceipt({}, {}, {});
    if (afterOpen)
        afterOpen();
    for (int i = 0; i < lines && done; ++i) {
        TFiscCmdRec line;
        line.Description = QStringLiteral("ΕΙΔΟΣ ΠΑΝΤΟΠΩΛΕΙΟΥ %1").arg(i);
        line.Quantity = 2;
        line.Price = 1.25;
        line.Value = 2.5;
        line.VatCode = QStringLiteral("3");
        line.Department = 3;
        done = driver.SendLine(FiscalLineKind::Sale, line);
    }
    done = done && driver.AddPayment({}, 1, 0, {}, {}, true, lines * 2.5) && driver.FinishReceiptInCash();
    seconds = clock.nsecsElapsed() / 1e9;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50)
        QCoreApplication::processEvents();
    return done;
}
