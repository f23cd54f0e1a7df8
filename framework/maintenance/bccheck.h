#pragma once

#include "BarcodeCheck.h"

#include <core/forms/BForm.h>

class QCheckBox;
class QLabel;
class QProgressBar;
class TdxMemData;

// "Έλεγχος Ορθότητας BarCode": tests every barcode's check digit and length.
class TBarCodeCheckForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TBarCodeCheckForm(QWidget *parent = nullptr);
    ~TBarCodeCheckForm() override;

    void BtnOKClick();
    void BtnErrorsClick();
    // The error list as the in-memory table the print dialog reads, sorted by barcode.
    std::unique_ptr<TdxMemData> ErrorTable() const;

    QCheckBox *ChkCorrect;
    QProgressBar *ProgressBar;
    QLabel *LblTotal;
    QLabel *LblTested;
    QLabel *LblWrong;
    QLabel *LblCorrected;
    QPushButton *BtnErrors;

private:
    QList<TBarcodeError> m_errors;
};
