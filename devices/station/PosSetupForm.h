#pragma once

#include <framework/recordforms/DPForm.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class QCheckBox;
class QComboBox;
class QTabWidget;
class TDBGrid;
class TDataSource;
class TFIBDataSet;
class TdxMemData;

// "Ομάδες - Παράμετροι Ταμειακών Συστημάτων": the POS groups (POSSETUP rows of
// PS_TYPE 0) beside the parameter pages of the current group, its payment-mode
// numbers (POSPAYMODE) and its document series per transaction type
// (PS_TRANSACTION). The keyboard and touch-screen pages join Pages with the
// keys and touch keys. Deleting a group keeps its row: the delete is sent as an
// update of the row with its own values, so the group is back at the next read.
class TPosSetupForm : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TPosSetupForm(QWidget *parent = nullptr);
    ~TPosSetupForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // Enabled states that follow the boxes.
    void UpdateDependentControls();
    // Re-reads the payment modes of the current group.
    void RefreshPayModes();

    TFIBDataSet *PosSetupFDS;
    // Every payment mode of pay-kind type 2 with this group's number and card terminal.
    TFIBDataSet *PayModeFDS;
    TDataSource *PayModeSource;
    // The transaction types (PTR_CODE, PTR_DESC) with the series chosen (DS2_ID).
    TdxMemData *TransactionMDS;
    TDataSource *TransactionSource;
    TDBGrid *PayModeGrid;
    TDBGrid *TransactionGrid;
    QTabWidget *Pages;
    // The "T"/"F" boxes by column.
    QMap<QString, QCheckBox *> FlagBoxes;
    QCheckBox *DrawerAtStart;
    QCheckBox *DrawerAtEnd;
    QCheckBox *Ean13Check;
    QCheckBox *Ean8Check;
    QCheckBox *Ean14Check;
    QCheckBox *PrintBarcodeBox;
    QCheckBox *ReplaceDescriptionBox;
    QCheckBox *EuroModeBox;
    QCheckBox *PrintOperatorBox;
    QCheckBox *PrintTillLockBox;
    QCheckBox *PrintDrawerBox;
    QCheckBox *PriceChangeBox;
    QCheckBox *PriceZeroBox;
    QCheckBox *PriceMarkedBox;
    QCheckBox *AskPriceBox;
    QCheckBox *DailyToFile;
    QCheckBox *DailyToPrinter;
    QCheckBox *CouponToFile;
    QCheckBox *CouponToPrinter;
    QComboBox *DailyPrinter;
    QComboBox *CouponPrinter;
    QComboBox *FontSize;
    QComboBox *PrinterWidth;
    QComboBox *PrinterEnter;
    QComboBox *OrderLimit;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildRetailPage();
    QWidget *buildLimitsPage();
    QWidget *buildReceiptPage();
    QWidget *buildSpecialPage();
    QWidget *buildDailyPage();
    QWidget *buildCouponPage();
    QWidget *buildProductionPage();
    QWidget *buildPaymentPage();
    QWidget *buildTransactionPage();
    QCheckBox *flagBox(const QString &column, const QString &caption);
    QCheckBox *box(const QString &caption, const QString &name);
    void boxClicked();
    // Two boxes of which exactly one is ticked: clicking one sets the other to its opposite.
    void linkExclusive(QCheckBox *first, QCheckBox *second);
    void loadTransactions();
    void storeTransactions();
    void insertPendingPayModes();
    void applyZeroPayFormat();

    // Payment modes typed for a group that has no row for them yet: (PM_ID, PP_NO).
    QList<QPair<qint32, qint32>> m_pendingPayModes;
    bool m_payModeInsertAllowed = false;
    bool m_fillingTransactions = false;
};
