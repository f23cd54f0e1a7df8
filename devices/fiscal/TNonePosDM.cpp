#include "TNonePosDM.h"

TNonePosDM::TNonePosDM(QObject *parent) : T_PointOfSalesDM(parent)
{
    DemoReceiptOpen = 0;
    PrintWidth = 58;
    ModelName = QStringLiteral("** Χωρίς σύνδεση / DEMO **");
    ParamFormKind = 1;
    Mode = 2;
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
    ReceiptOpen = DemoReceiptOpen;
    NextReceiptNo = QString::number(DemoReceiptCounter);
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

bool TNonePosDM::OpenReceipt(const QString &, const QString &, const QString &)
{
    if (DemoReceiptOpen == 1)
        return false;
    DemoReceiptOpen = 1;
    ++DemoReceiptCounter;
    if (CounterReached)
        CounterReached(DemoReceiptCounter);
    return true;
}

bool TNonePosDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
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
    return true;
}

bool TNonePosDM::CloseReceiptCash()
{
    DemoReceiptOpen = 0;
    return true;
}

bool TNonePosDM::CancelReceipt()
{
    DemoReceiptOpen = 0;
    return true;
}
