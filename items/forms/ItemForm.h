#pragma once

#include <items/labels/ItemLabelOffer.h>
#include <items/master/ItemPriceSync.h>
#include <shell/recordforms/GenDbForm.h>

#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QTabWidget;
class TCSDataSet;
class TCSGrid;
class TCustomerPriceCalc;
class TDBEdit;
class TDBGrid;
class TDataSet;
class TFIBDataSet;
class TFormRegistry;

// "Είδη Αποθήκης": the item master. The list shows one line per barcode of each
// item with its current price; the record page edits the item (ItemFDS), its
// barcode rows (ItemPriceFDS), offers (ItemPrice2FDS) and customer prices
// (CustomerPriceFDS). A save carries the item's values into every price row; an
// item with document lines is not deleted.
class TItemForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TItemForm(QWidget *parent = nullptr);
    ~TItemForm() override;

    TFIBDataSet *ItemFDS;
    TFIBDataSet *ItemPriceFDS;
    TFIBDataSet *ItemPrice2FDS;
    TFIBDataSet *CustomerPriceFDS;
    TDataSource *ItemPriceSource;
    TDataSource *ItemPrice2Source;
    TDataSource *CustomerPriceSource;

    // Pages of MainPgCtrl after the first data page.
    QWidget *TabData2;
    QWidget *TabScale;
    QWidget *TabTax;
    QWidget *TabPrices;
    QWidget *TabOffers;
    QWidget *TabCustomerPrices;
    TDBGrid *ItemPriceGrid;
    TDBGrid *ItemPrice2Grid;
    TDBGrid *CustomerPriceGrid;
    TDBEdit *BarcodeEdit;
    QLabel *OriginLbl;
    TDBEdit *LotSize2Edit;
    TDBEdit *VexCodeEdit;
    TDBEdit *TaxTypeEdit;
    TDBEdit *HpcCodeEdit;
    TDBEdit *FctCodeEdit;
    TDBEdit *TpcCodeEdit;
    TDBEdit *SpcCodeEdit;
    QCheckBox *ActiveBox;
    QCheckBox *AvailableBox;
    QCheckBox *PieceItemBox;
    QCheckBox *CommonPriceBox;
    QCheckBox *StickerModeBox;
    QCheckBox *LocalBox;
    QCheckBox *EShopBox;
    QCheckBox *LogisticBox;
    QAction *CommonPriceCmd;
    QAction *CorrectBarcodeCmd;
    QAction *PrintBarcodeCmd;

    // "Χρώμα/Μέγεθος" (only with COLOR_ENABLE "T"): the barcode rows as colour x
    // size grids of barcodes ("Barcodes") and of retail prices ("Τιμή").
    QWidget *TabColours = nullptr;
    QTabWidget *ColourPages = nullptr;
    TCSDataSet *BarCodeCDS = nullptr;
    TCSDataSet *PriceCDS = nullptr;
    TCSGrid *BarCodeGrid = nullptr;
    TCSGrid *PriceGrid = nullptr;
    QAction *CreateBarcodesCmd = nullptr;
    bool ColourEnabled = false;

    // The IP_ID of the barcode row in use.
    QVariant CurrentPriceId;
    QString DefaultVatCode;
    int DefaultStockUnit = 0;
    int DefaultGlGroup = 0;
    // BARCODE_PER_FPA is "T": each barcode row keeps its own VAT code and department.
    bool BarcodeVatMode = false;
    // Printer, label form and the values remembered for the label offer.
    TItemLabelOffer Labels;

    // Record-cycle hooks.
    void SetDefaultValues(TDataSet &dataSet);
    void FormActionValidate(bool &valid, QString &message);
    void FormActionBeforePost(bool &allowed);
    void FormActionAfterPost();
    void FormActionBeforeCacheUpd(int mode);
    void FormActionAfterCacheUpd(int mode);
    void FormActionBeforeDelete(bool &allowed);
    void FormActionDetailsEnabled();
    QString FormActionSetCaption();

    // Brings every price row of the three sets in step with the item.
    void PropagateItemValues();
    // The check boxes from the record, and into it.
    void LoadCheckBoxes();
    void StoreCheckBoxes();
    // "Logistic Flag" clicked: the boxes stored, then IT_LOTSIZE2 set or emptied.
    void LogisticBoxClick();
    // "Ενιαία τιμή με το barcode": the current row's prices into every barcode row.
    void CommonPriceClick();
    // "Διόρθωση" on the current barcode row.
    void CorrectBarcodeClick();
    // The item label of the barcode row in use.
    void GoPrint();
    // "Δημιουργία Barcode": every empty cell of the barcode grid gets an automatic barcode.
    void CreateBarcodesClick();
    // The grid of the inner colour page in view, rebuilt from the barcode rows / handed back to them.
    void LoadColourGrid();
    void SaveColourGrid();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void DeclareItem();
    void DeclarePriceSets();
    void BuildRecordPages();
    void BuildColourPage();
    TCSDataSet *ColourMatrixInView() const;
    void ConnectEvents();
    void ItemCodeSetText(TField &field, const QString &text);
    void ItemDescChange(TField &field);
    void ItemDesc2Change(TField &field);
    void ItemWgtmValidate(TField &field);
    void ItemKindChange(TField &field);
    void VatChange(TField &field);
    // Enables the exemption choice for an exempt VAT category; returns its VAT code.
    QVariant UpdateExemptionChoice();
    void UpdateTaxChoices();
    void ReplaceShortDescription(TDataSet &rows, const QString &question);
    void CalcItemFields(TDataSet &dataSet);
    void CheckBoxClick(QCheckBox *box);
    void RecordPageChanged(int index);
    void ShowBarcodeMark();
    TLabelPriceRow LabelRow() const;
    TPriceRowKind KindOf(const TDataSet &dataSet) const;

    // Keeps discount, retail and wholesale price of a customer price row consistent.
    std::unique_ptr<TCustomerPriceCalc> m_customerPrices;
    bool m_loadingBoxes = false;
    QWidget *m_lastPage = nullptr;
};

// Registers TItemForm with the window registry.
void RegisterItemForms(TFormRegistry &registry);
