#pragma once

#include <reports/forms/PrintForm.h>

class QCheckBox;
class TParamPanel;
class TReceiptReportConventions;

// A configurable report window over sales documents, with the parameters of
// the receipt-report conventions: the period, and as the window asks the item
// and barcode ranges, the cash desks, the weekdays and the statistical date.
// SetPrmValues runs the steps subtitle, period, item code range, barcode
// range, cash desks, days.
class TReceiptPrintForm : public T_PrintForm
{
    Q_OBJECT
public:
    enum TReceiptParam {
        NoParams = 0,
        CashParam = 0x1,
        DaysParam = 0x2,
        ItemParam = 0x4,
        BarcodeParam = 0x8,
        StatisticalParam = 0x10
    };

    TReceiptPrintForm(const QString &className, const QString &caption, int params, QWidget *parent = nullptr);
    ~TReceiptPrintForm() override;

    TReceiptReportConventions *Conventions;
    TParamPanel *Panel;
    // The report data set over HRECEIPT (only with StatisticalParam).
    TFIBDataSet *HReportFDS = nullptr;
    QCheckBox *zDateCbox = nullptr;
    // The columns of the conditions: "CA_NO" or "CA.CA_NO", the item code and the barcode.
    QString CashColumn = QStringLiteral("CA_NO");
    QString ItemColumn = QStringLiteral("IT.IT_CODE");
    QString BarcodeColumn = QStringLiteral("IP.IT_BARCODE");
    QString DateColumn = QStringLiteral("R.RC_DATE");

protected:
    void FormCreate() override;
    void SetPrmValues() override;
    // Makes the report source ReportFDS again (the windows that may have switched it).
    bool ResetSourceOnRun = false;

    int m_params;
};
