#pragma once

#include <core/forms/ModlFrm.h>

class TDataSource;
class TDBGrid;
class TdxMemData;
class TFIBDataSet;

// "Τελευταίες Αγορές": the latest purchase of an item from each supplier. The
// purchases are the lines of the item's barcodes in documents of DK_TYPE 1
// (purchases), 9 (production) and 11 (stock documents), one row per account
// with its latest line; a double click opens that document.
class TPurchaceLastPriceForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TPurchaceLastPriceForm(QWidget *parent = nullptr);
    ~TPurchaceLastPriceForm() override;

    // Ties the supplier query to itemSource (its IT_ID), opens it and the purchase
    // query and fills LPriceMDS with each account's latest line (hourglass while
    // filling). The caller shows the window afterwards.
    void Fill(TDataSource *itemSource);
    // Opens the document of the current row in its own window (modal, right id
    // 50001); kinds other than 1, 9 and 11 open nothing. False when nothing opened.
    bool DBGrid1DblClick();

    // The accounts with a purchase line of the item (ACC_ID, ACC_CODE, ACC_NAME, IT_ID).
    TFIBDataSet *SupplQry;
    // The account's latest line of the item (detail of SupplQry).
    TFIBDataSet *PurchQry;
    // One row per account, latest date first.
    TdxMemData *LPriceMDS;
    TDataSource *SupplSource;
    TDataSource *LPriceSource;
    TDBGrid *DBGrid1;
};
