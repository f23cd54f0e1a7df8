/*
 * Answers a driver's calls from memory, with no device behind them. Two members carry the state:
 * DemoReceiptCounter and DemoReceiptOpen. OpenReceipt sets them, the closing and cancelling
 * operations clear the open state, and Reached passes both to the holder. ReadReceiptNumbers
 * derives the base class's ReceiptOpen and NextReceiptNo from them, so those two follow a change
 * only at the next read.
 */
#include "TNonePosDM.h"

TNonePosDM::TNonePosDM(QObject *parent) : T_PointOfSalesDM(parent)
{
    DemoReceiptOpen = 0;
    PrintWidth = 58;
    ModelName = QStringLiteral("** Χωρίς σύνδεση / DEMO **");
    ParamFormKind = 1;
    // Stands only until Configure, which replaces the whole settings record.
    m_settings.Mode = 2;
    DefaultParams.clear();
    Capabilities = 44;
}

bool TNonePosDM::OpenDevice()
{
    return true;
}

bool TNonePosDM::ReadDateTime()
{
    DeviceDateTime = QDateTime::currentDateTime();
    return true;
}

bool TNonePosDM::ReadFiscalNumber()
{
    FiscalNumber = QStringLiteral("AA00000000");
    return true;
}

bool TNonePosDM::ReadReceiptNumbers()
{
    // Both open states count as open here. With the counter at 7, nothing open shows "8"; opening
    // a receipt moves the counter to 8 and still shows "8".
    ReceiptOpen = DemoReceiptOpen != 0 ? 1 : 0;
    // A document without a number shows none, not the last receipt's; an open
    // receipt shows its own number, else the number the next receipt takes.
    NextReceiptNo = DemoReceiptOpen == 2 ? QString()
                                         : QString::number(DemoReceiptCounter + (DemoReceiptOpen == 1 ? 0 : 1));
    return true;
}

bool TNonePosDM::ReadFirmwareVersion()
{
    FirmwareVersion = QStringLiteral("DEMO POS 1.0");
    return true;
}

bool TNonePosDM::ReadSoftwareVersion()
{
    SoftwareVersion = QStringLiteral("DEMO SOFT 1.0");
    return true;
}

void TNonePosDM::Reached()
{
    if (StateReached)
        StateReached(DemoReceiptCounter, DemoReceiptOpen);
}

bool TNonePosDM::OpenReceipt(const QString &, const QString &, const QString &)
{
    if (DemoReceiptOpen != 0)
        return false;
    // Ending a receipt leaves the mark set, so it is cleared here, or the new receipt would
    // inherit it.
    m_numberSpent = false;
    if (Settings().PrintMode == 0) {
        DemoReceiptOpen = 1;
        ++DemoReceiptCounter;
    } else {
        DemoReceiptOpen = 2;
    }
    Reached();
    return true;
}

bool TNonePosDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    // The base answers false for a markup, so the caller sees it refused.
    return kind == FiscalLineKind::Markup ? T_PointOfSalesDM::SendLine(kind, line) : true;
}

bool TNonePosDM::PrintTotal(const QString &, double) { return true; }

bool TNonePosDM::Payment(const QString &, qint32, qint32, const QString &, const QString &, bool, double)
{
    return true;
}

bool TNonePosDM::EndReceipt()
{
    DemoReceiptOpen = 0;
    Reached();
    return true;
}

bool TNonePosDM::CloseReceiptCash()
{
    DemoReceiptOpen = 0;
    Reached();
    return true;
}

bool TNonePosDM::CancelReceipt()
{
    // Opening took the counter from 7 to 8, so cancelling returns it to 7; a spent number leaves
    // it at 8.
    if (DemoReceiptOpen == 1 && DemoReceiptCounter > 0 && !m_numberSpent)
        --DemoReceiptCounter;
    DemoReceiptOpen = 0;
    m_numberSpent = false;
    Reached();
    return true;
}

void TNonePosDM::SpendReceiptNumber()
{
    // The counter already includes the open receipt, so moving it here would skip a number.
    if (DemoReceiptOpen == 1) {
        m_numberSpent = true;
        return;
    }
    if (DemoReceiptOpen == 0) {
        ++DemoReceiptCounter;
        Reached();
    }
}
