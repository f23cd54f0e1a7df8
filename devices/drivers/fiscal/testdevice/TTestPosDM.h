#pragma once

#include "devices/fiscal/T_PointOfSalesDM.h"

// The test device (device-type code 254): always present, it accepts every
// operation and sends nothing anywhere, so that the sales window and the
// station set-up run their whole road without a device.
class TTestPosDM final : public T_PointOfSalesDM
{
    Q_OBJECT
public:
    explicit TTestPosDM(QObject *parent = nullptr);

    bool OpenDevice() override;
    // The operations whose interface default is a refusal.
    bool ReadZRecordRange(qint32 from, qint32 to, TZData &records) override;
    bool FetchPaymentName(TPosPayment &payment) override;
    bool ProgramPaymentName(const TPosPayment &payment) override;
    bool EmitBarcode(const QString &data, const QString &height, const QString &textPosition, const QString &option,
                     const QString &type) override;
    bool EmitQrCode(const QString &text, const QString &size) override;
    bool OpenInvoice(const TFiscAccRec &account) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool EndSalesTransfer() override;
};
