#pragma once

#include <core/forms/ModlFrm.h>

class QLineEdit;
class TCloudReceiptList;

// "Kestrano Analytics - Εξαγωγή παραστατικών σε CSV ": the receipts of a date
// range not yet accepted by the service, written into "CloudSales.csv" in the
// current folder for handing over by other means.
class TCloudSalesExportForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TCloudSalesExportForm(QWidget *parent = nullptr);
    ~TCloudSalesExportForm() override;

    // One line per listed receipt; the file is written when there is one at
    // least. An error on the way writes the lines built so far and is shown.
    void BtnOkClick();
    // The file the export writes.
    static QString FileName() { return QStringLiteral("CloudSales.csv"); }

    QLineEdit *Edit1;
    TCloudReceiptList *List;

protected:
    void FormCreate() override;
};
