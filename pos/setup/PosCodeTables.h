#pragma once

#include <framework/recordforms/SideTableForm.h>

// "Αναλήψεις / Καταθέσεις Συρταριού": the cash-drawer moves that come with the
// database; only the series and the pay mode of each can be changed, rows are
// neither added nor deleted.
class TPosCashTrnForm final : public TSideTableForm
{
    Q_OBJECT
public:
    explicit TPosCashTrnForm(QWidget *parent = nullptr);

protected:
    void FormCreate() override;
};

// "Ειδικές Κατηγορίες BarCode": the prefixes of the shop's own barcodes, how
// the rest of such a code is read and the coefficient of the number it carries.
class TBarCodeForm final : public TSideTableForm
{
    Q_OBJECT
public:
    explicit TBarCodeForm(QWidget *parent = nullptr);
};
