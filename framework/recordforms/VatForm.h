#pragma once

#include "AuxForm.h"

class TField;
class TFormRegistry;

// "Κατηγορίες ΦΠΑ": the VAT categories (table VAT) as a code table. A code
// must start with a character that has a VAT class (VatCodeToIndex).
class TVatForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TVatForm(QWidget *parent = nullptr);
    ~TVatForm() override;

    // OnValidate of VAT_CODE: "Μη αποδεκτός κωδικός ΦΠΑ" for a code without a VAT class.
    void DataTableVAT_CODEValidate(TField &field);
};

// Registers TVatForm with the window registry.
void RegisterVatForm(TFormRegistry &registry);
