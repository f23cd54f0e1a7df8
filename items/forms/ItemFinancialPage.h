#pragma once

#include "ItemSidePage.h"

#include <core/datacontrols/datasetmodel.h>

#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;
class TDataSource;
class TDBEdit;
class TFIBDataSet;

// "Οικονομικά": the item's figures of the current fiscal year (ITEMFIN, ITEMFIN2),
// the cost and sale value of its stock by COST_MODE, its entry and change dates
// and the supplier price list and offer of the barcode in use, read each time the
// page comes into view; the "..." buttons open the per-warehouse, per-barcode,
// last-purchase, supplier price-list and supplier offer lists.
class TItemFinancialPage final : public TItemSidePage
{
    Q_OBJECT
public:
    explicit TItemFinancialPage(const TItemSideContext &context, QWidget *parent = nullptr);
    ~TItemFinancialPage() override;

    void ItemChanged() override;
    void PageShown() override;

    // REMAINVALUE and REMAINVALUE2 of the loaded figures (0 when nothing is loaded).
    double RemainValue() const { return m_remainValue; }
    double RemainValue2() const { return m_remainValue2; }

    // "Ανάλυση ανά Αποθηκευτικό Χώρο" for button 1 to 7 (the figures the button
    // names, every branch's warehouses); false when there is no item.
    bool OpenWarehouseAnalysis(int button);
    // Whether row of the per-warehouse list is drawn grey: the figures that decide
    // it for the list's button are all 0.
    bool WarehouseRowGrey(int row) const;
    // "Ανάλυση Υπολοίπου ανά Barcode": the item's barcodes with stock.
    bool OpenBarcodeAnalysis();
    // "Τελευταίες Αγορές" of the item.
    bool OpenLastPurchases();
    // "Σύνολα Α/Χ Καταστημάτων" of the current barcode in the working fiscal year;
    // false when there is no barcode row or the dialog is not installed.
    bool OpenBranchStock();
    // "Τιμοκατάλογος Προμηθευτή" and "Προσφορές Προμηθευτή" of the barcode in use;
    // each opens only when it has rows.
    bool OpenSupplierPriceList();
    bool OpenSupplierOffers();

    // ITEMFIN(:IT_ID, :FY_ID, -1) and ITEMFIN2(:IT_ID, :FY_ID).
    TFIBDataSet *ItemFinFDS;
    TFIBDataSet *ItemFin2FDS;
    // Active supplier price-list rows of the barcode valid today, latest update first.
    TFIBDataSet *PriceListFDS;
    // Active supplier offers of the barcode valid today or later, latest update first.
    TFIBDataSet *OfferFDS;
    // One row per warehouse of every branch with its ITEMFIN figures.
    TFIBDataSet *WhouseFDS;
    // Stock per barcode and description, barcodes without stock left out.
    TFIBDataSet *BarcodeRemainFDS;

    QList<QPushButton *> WhouseBtns;
    QPushButton *AnalysisBtn = nullptr;
    QPushButton *LastPriceBtn = nullptr;
    QPushButton *BrRemainBtn = nullptr;
    QPushButton *PriceListBtn = nullptr;
    QPushButton *OfferBtn = nullptr;
    QLineEdit *EdRemainValue = nullptr;
    QLineEdit *EdRemainValue2 = nullptr;
    // Says that the figures wait for a re-update while on-line stock posting is off.
    QLabel *PostingNoteLbl = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLayout();
    void ApplyFormats();
    void LoadFigures();
    void CloseViews();
    // Loads the price list and offers of the barcode in use.
    void LoadSupplierRows();
    TFIBDataSet *NewView(const char *name, const QString &sql);
    TDBEdit *NewEdit(TDataSource *source, const char *field);
    // The pick list titled title over dataSet's columns; grey names its grey rows.
    void ShowList(const QString &title, TDataSet *dataSet, const QList<TDataSetModel::TColumn> &columns,
        std::function<bool(int)> grey = {});
    // The list of the barcode's supplier rows (reloaded), only when it has rows.
    bool ShowSupplierRows(const QString &title, TFIBDataSet *rows, const QList<TDataSetModel::TColumn> &columns);
    double SuggestedCost() const;

    TDataSource *m_itemSource;
    TDataSource *m_finSource;
    TDataSource *m_fin2Source;
    TDataSource *m_priceListSource;
    TDataSource *m_offerSource;
    QWidget *m_lastPriceLabel = nullptr;
    QWidget *m_lastDateLabel = nullptr;
    double m_remainValue = 0;
    double m_remainValue2 = 0;
    // The button of the per-warehouse list last loaded (0: none).
    int m_warehouseButton = 0;
};
