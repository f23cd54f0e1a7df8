#pragma once

#include <core/forms/ModlFrm.h>

class TDataSource;
class TDBGrid;
class TFIBDataSet;

// "Σύνολα Α/Χ Καταστημάτων": a barcode's stock (quantity in less quantity out) per
// branch and warehouse over the months of a fiscal year. The button row is hidden;
// the close box ends the dialog.
class TBrHouseRemainForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TBrHouseRemainForm(QWidget *parent = nullptr);
    ~TBrHouseRemainForm() override;

    // Sets IP_ID and FY_ID and opens the query.
    void Open(int priceRowId, int fiscalYearId);

    // BR_CODE, BR_DESC, WH_CODE, WH_DESC and REMAIN of every warehouse the barcode moved in.
    TFIBDataSet *RemainQry;
    TDataSource *RemainSource;
    TDBGrid *DBGrid1;
};

// Lets the item window open the dialog.
void InstallBranchStockDialog();
