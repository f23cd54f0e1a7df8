#pragma once

#include <core/forms/BForm.h>

class TCloudReceiptList;

// "Kestrano Analytics - Αποστολή παραστατικών": the receipts of a date range
// whose last upload failed, sent again on OK.
class TCloudUploadSalesForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TCloudUploadSalesForm(QWidget *parent = nullptr);
    ~TCloudUploadSalesForm() override;

    // Asks "Να αποσταλούν οι πωλήσεις;" (No focused); on Yes uploads every listed
    // receipt, first to last. The list is not reopened.
    void BtnOKClick();

    TCloudReceiptList *List;

protected:
    void FormCreate() override;
};
