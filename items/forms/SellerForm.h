#pragma once

#include <framework/recordforms/AuxForm.h>

// "Πωλητές": the sellers as a code table, with their base commission and whether
// they are active; a new seller is active.
class TSellerForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TSellerForm(QWidget *parent = nullptr);
    ~TSellerForm() override;
};
