#pragma once

#include <reports/forms/PrintBaseForm.h>

class TParamPanel;
class TReceiptReportConventions;

// A simple report window over sales documents: the period (both dates the
// working date at creation) and, as the window asks, the item and barcode
// ranges and the cash desks typed or chosen as numbers.
class TReceiptPrintBaseForm : public T_PrintBaseForm
{
    Q_OBJECT
public:
    enum TReceiptParam { NoParams = 0, CashParam = 0x1, ItemParam = 0x4, BarcodeParam = 0x8 };

    TReceiptPrintBaseForm(const QString &className, const QString &caption, int params, QWidget *parent = nullptr);
    ~TReceiptPrintBaseForm() override;

    TReceiptReportConventions *Conventions;
    TParamPanel *Panel;

protected:
    void FormCreate() override;

    int m_params;
};
