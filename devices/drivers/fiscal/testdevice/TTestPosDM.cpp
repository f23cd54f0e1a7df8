/*
 * Answers true to each overridden call without reading its arguments, so output parameters, such
 * as the Z records and the payment name, keep the values they arrived with, and a caller gets no
 * data from a successful read.
 */
#include "TTestPosDM.h"

TTestPosDM::TTestPosDM(QObject *parent) : T_PointOfSalesDM(parent)
{
    ModelName.clear();
    Capabilities = 32;
}

bool TTestPosDM::OpenDevice()
{
    return true;
}

bool TTestPosDM::ReadZRecordRange(qint32, qint32, TZData &) { return true; }
bool TTestPosDM::FetchPaymentName(TPosPayment &) { return true; }
bool TTestPosDM::ProgramPaymentName(const TPosPayment &) { return true; }

bool TTestPosDM::EmitBarcode(const QString &, const QString &, const QString &, const QString &, const QString &)
{
    return true;
}

bool TTestPosDM::EmitQrCode(const QString &, const QString &) { return true; }
bool TTestPosDM::OpenInvoice(const TFiscAccRec &) { return true; }
bool TTestPosDM::SendLine(FiscalLineKind, const TFiscCmdRec &) { return true; }
bool TTestPosDM::EndSalesTransfer() { return true; }
