#pragma once

#include <framework/recordforms/DPForm.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolBar;
class TDataSource;
class TDBGrid;
class TdxMemData;
class TFIBDataSet;
class TField;
struct TVoucherHold;

// "Δωροεπιταγές": the gift vouchers (GIFT_VOUCHER) beside the record of the
// selected one, with the barcodes of its coupons (GIFT_VOUCHER_BARCODE), their
// balance and status; redeemed coupons are drawn struck out. Barcodes are added
// by hand or imported from a text file, a workbook, a store-server price list or
// an older store terminal, found by search and exported to a text file.
class TGiftVoucherForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TGiftVoucherForm(QWidget *parent = nullptr);
    ~TGiftVoucherForm() override;

    // "Νέα εγγραφή" and "Διαγραφή εγγραφής" of the barcode list.
    void NewBarcodeClick();
    void DeleteBarcodeClick();
    // "Αναζήτηση": the row whose barcode equals the typed text exactly becomes
    // current; otherwise the current row stays and a warning says so.
    void SearchClick();
    // Imports the lines as barcodes and offers the lines that failed for printing.
    void ImportLines(const QStringList &lines);
    // "Εισαγωγή από αρχείο", "Εισαγωγή απο Excel", the two "Εισαγωγή απο Φορ. Τερματικό"
    // (store server and older store terminal) and "Εξαγωγή σε αρχείο".
    void ImportFileClick();
    void ImportExcelClick();
    void ImportStoreServerClick();
    void ImportTerminalClick();
    void ExportFileClick();

    // Whether a barcode row is a redeemed coupon (status 1).
    bool IsRedeemedRow(int row);
    // The error texts of the last import.
    QStringList LastImportErrors() const { return m_errors; }

    TFIBDataSet *GiftVoucherFDS;
    TFIBDataSet *BarcodeFDS;
    TdxMemData *VoucherTypes;
    TdxMemData *BarcodeStates;
    TDataSource *BarcodeSource;
    TDBGrid *GridBarcodes;
    QToolBar *BarcodeBar;
    QLineEdit *EdSearch;
    QPushButton *BtnSearch;

    // The file choices and the terminal dialogs (replaceable for tests): the
    // workbook to read, the export file (with the proposed name), the record kind
    // (0 none), the terminal (its 0-based line, -1 none) and the orders (the comma
    // list of ticked numbers, all at first; false when cancelled).
    std::function<QString(QWidget *parent)> PickWorkbookFile;
    std::function<QString(QWidget *parent, const QString &proposed)> PickExportFile;
    std::function<int(QWidget *parent)> ChooseRecordKind;
    std::function<int(QWidget *parent, const QStringList &terminals)> ChooseTerminal;
    std::function<bool(QWidget *parent, const QStringList &orders, QString &selection)> ChooseOrders;

private:
    bool HasVoucher() const;
    // A coupon's status changed by the clerk: never to held; from held only once
    // the clerk, told which till holds it since when, releases it.
    void CheckStatusChange(TField &field);
    bool AskRelease();
    // Why a hold a running till guards is not released here.
    static QString GuardedText(const QString &code, const TVoucherHold &hold);
    static QString HoldTime(const TVoucherHold &hold);
    // The holds the clerk released, by coupon: the till each one named.
    QHash<qint32, QString> m_released;
    QStringList m_errors;
};
