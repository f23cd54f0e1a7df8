#pragma once

#include <items/labels/ItemLabelOffer.h>
#include <items/master/ItemPriceSync.h>
#include <framework/recordforms/GenDbForm.h>

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class QCheckBox;
class QFormLayout;
class QLabel;
class QTabWidget;
class TCSDataSet;
class TCSGrid;
class TCustomerPriceCalc;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDataSet;
class TFIBDataSet;
class TFormRegistry;
class TItemSidePage;
class TLookupDataSet;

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
    QWidget *TabFeatures;
    QWidget *TabSpecial;
    QWidget *TabFood;
    QWidget *TabComments;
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
    // The tax-platform choices; each is enabled or disabled as a whole.
    QWidget *VexCodeEdit;
    QWidget *TaxTypeEdit;
    QWidget *HpcCodeEdit;
    QWidget *FctCodeEdit;
    QWidget *TpcCodeEdit;
    QWidget *SpcCodeEdit;
    // Supplier and manufacturer by code or name (look-up fields).
    TDBEdit *SupplierCodeEdit;
    TDBEdit *SupplierNameEdit;
    // Small previews of the picture and the icon on the first data page.
    QLabel *PicturePreview;
    QLabel *IconPreview;
    // The accounting group's sales and purchase account codes.
    QLabel *GlSalesCodeLbl;
    QLabel *GlPurchaseCodeLbl;

    // Lists of the drop-down choices.
    TFIBDataSet *VatFDS;
    TFIBDataSet *ItemTypeFDS;
    TFIBDataSet *StockUnitFDS;
    TFIBDataSet *VolumeRatioFDS;
    TFIBDataSet *DepartmentFDS;
    TFIBDataSet *GlGroupFDS;
    TFIBDataSet *BarcodeTypeFDS;
    // The customer price lists (CUSTOMERPRICE), naming the price list of a customer-price row.
    TFIBDataSet *CustomerPriceListFDS;
    TLookupDataSet *TaxKindLDS;
    QList<TFIBDataSet *> TaxPlatformLists;
    TDBLookupComboBox *VatCBox;
    TDBLookupComboBox *ItemTypeCBox;
    TDBLookupComboBox *GlGroupCBox;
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
    QAction *BarcodeCutCmd;
    QAction *BarcodeCopyCmd;
    QAction *BarcodePasteCmd;

    // "Χρώμα/Μέγεθος" (only with COLOR_ENABLE "T"): the barcode rows as colour x
    // size grids of barcodes ("Barcodes") and of retail prices ("Τιμή").
    QWidget *TabColours = nullptr;
    QTabWidget *ColourPages = nullptr;
    TCSDataSet *BarCodeCDS = nullptr;
    TCSDataSet *PriceCDS = nullptr;
    TCSGrid *BarCodeGrid = nullptr;
    TCSGrid *PriceGrid = nullptr;
    // "Υπόλοιπα": stock per colour and size (ItemPRemainFDS), shown only.
    TCSDataSet *RemainCDS = nullptr;
    TCSGrid *RemainGrid = nullptr;
    TFIBDataSet *ItemPRemainFDS = nullptr;
    QAction *CreateBarcodesCmd = nullptr;
    QAction *PaletteCmd = nullptr;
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
    // "Χρωματολόγιο": the colours of a picked palette become rows of the barcode grid.
    void PaletteClick();
    // The grid of the inner colour page in view, rebuilt from the barcode rows (focused unless
    // told not to) / handed back to them.
    void LoadColourGrid(bool focus = true);
    void SaveColourGrid();
    // Double click on the supplier's code or name: the supplier's window, modal.
    void SupplierDblClick();
    // Clipboard commands of the barcode field's menu.
    void BarcodeCut();
    void BarcodeCopy();
    void BarcodePaste();

    // A page beside the item's own data: added to the record pages under caption
    // and told when another item becomes current and when it comes into view.
    // The page goes before the page `before` (at the end without one).
    void AddSidePage(TItemSidePage *page, const QString &caption, QWidget *before = nullptr);
    const QList<TItemSidePage *> &SidePages() const { return m_sidePages; }

    TUniqueCodeField *UniqueCode() override { return &m_uniqueCode; }

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // The price rows' columns copied from the item and their version, as the row guard treats them.
    void MarkPriceCopies();
    void DeclareItem();
    void DeclarePriceSets();
    void BuildRecordPages();
    void BuildColourPage();
    void BuildSidePages();
    void BuildStockMatrix();
    // Reads the stock per colour and size of the current item for the stock grid.
    void ReadStockRows();
    // Look-up sets, drop-down lists and the look-up fields of ItemFDS.
    void DeclareLookups();
    // The first data page's drop-down choices, units, supplier and manufacturer.
    void BuildFirstPageChoices(QFormLayout *form);
    void BuildFeaturePages();
    void BuildDevicePage();
    void BuildTaxPage();
    void OpenLookupLists();
    // Captions of the feature tables (feature table 0).
    void LoadFeatureCaptions();
    void ShowGlCodes();
    // Another item became current: the side pages close their views.
    void FormActionRecordChanged();
    // The side page in view; null when the page in view is another.
    TItemSidePage *SidePageInView() const;
    TCSDataSet *ColourMatrixInView() const;
    // The matrix whose edits go back into the barcode rows for an inner colour page; null for the stock grid.
    TCSDataSet *EditedMatrixOf(QWidget *grid) const;
    void ConnectEvents();
    void ItemCodeSetText(TField &field, const QString &text);
    void ItemBarcodeValidate(TField &field);
    // A save gave the new item another code: its first barcode, still the old code, follows.
    void FollowItemCode(const QString &from, const QString &to);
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
    // The barcode last given to the barcode rows in use from the first page.
    QString m_typedBarcode;
    // The item code and the pattern typed for it: the save keeps it unique.
    TUniqueCodeField m_uniqueCode;
    QWidget *m_lastPage = nullptr;
    QList<TItemSidePage *> m_sidePages;
};

// Registers TItemForm with the window registry.
void RegisterItemForms(TFormRegistry &registry);
