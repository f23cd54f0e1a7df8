#pragma once

#include "StoreItemList.h"
#include "TerminalTransfer.h"

#include <core/forms/BForm.h>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDataSet;
class TDataSource;
class TDBGrid;
class TdxMemData;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// The base of the windows that send the item list to the terminals of one kind
// attached to this computer: the terminals to send to, the list in a grid, and
// the sending, terminal after terminal, through each terminal's driver. While a
// list is built or sent, a second "Προβολή" or OK does nothing.
class TTerminalUpdForm : public T_BForm
{
    Q_OBJECT
public:
    ~TTerminalUpdForm() override;

    // "Προβολή": builds the list.
    void BitBtn1Click();
    // OK: builds the list, asks, and sends it to the chosen terminals; the
    // window closes afterwards.
    void BtnOKClick();
    // Chooses the terminals.
    void DevicesDblClick();
    // Opens the item of the current row.
    void DBGrid1DblClick();

    // The terminals of this computer, numbered in description order.
    const std::vector<TTransferTerminal> &Terminals() const { return m_terminals; }
    // Sends to the terminals Devices names (all while AllDevices is set); the
    // numbers of the terminals that failed.
    std::vector<qint32> SendToTerminals();
    bool Busy() const { return m_busy; }
    fb::Transaction &Transaction() const { return *m_transaction; }
    // The list that is sent.
    virtual TDataSet &ItemList() const = 0;

    // "Τερματικά": the chosen numbers, comma-separated.
    QLineEdit *Devices;
    bool AllDevices = true;
    QLineEdit *Barcode1;
    QLineEdit *Barcode2;
    QWidget *FilterPanel;
    TDataSource *ItemSource;
    TDBGrid *DBGrid1;
    QPlainTextEdit *Memo;
    QPushButton *BitBtn1;
    QLabel *countLbl;

protected:
    TTerminalUpdForm(int kind, QWidget *parent);

    void FormCreate() override;
    // Fills the list from the filter controls.
    virtual void BuildList() = 0;
    // Without any terminal the store window warns before it closes.
    virtual bool WarnWithoutTerminals() const { return false; }

private:
    // Builds the list under the busy flag; false when it failed.
    bool runBuild();
    // One terminal, repeated as long as the user asks; true when it was updated.
    bool sendTo(const TTransferTerminal &terminal);
    void showMemo(bool on);

    int m_kind;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::vector<TTransferTerminal> m_terminals;
    bool m_busy = false;
};

// "Ενημέρωση Τερματικών Αποθήκης": the current prices of the active items, by
// barcode and code ranges, item type, supplier and the dates of insertion,
// last purchase or sale, for the portable store terminals.
class TStoreUpdForm final : public TTerminalUpdForm
{
    Q_OBJECT
public:
    explicit TStoreUpdForm(QWidget *parent = nullptr);
    ~TStoreUpdForm() override;

    TDataSet &ItemList() const override;
    // The filter the controls hold.
    TStoreListFilter Filter() const;

    QLineEdit *ItCode1;
    QLineEdit *ItCode2;
    QComboBox *ItemType;
    QLineEdit *SuppCode;
    QDateEdit *Date1;
    QCheckBox *ValidCbox;
    QCheckBox *ValidCbox2;
    QCheckBox *bcdesc2Cbox;
    TdxMemData *CurrPriceMDS;

protected:
    void FormCreate() override;
    void FormShow() override;
    void BuildList() override;
    bool WarnWithoutTerminals() const override { return true; }
};

// "Ενημέρωση Τερματικών Παραγγελίας": the current prices of the active items
// sold by weight, by barcode range, for the order terminals.
class TOrderTermUpdForm final : public TTerminalUpdForm
{
    Q_OBJECT
public:
    explicit TOrderTermUpdForm(QWidget *parent = nullptr);
    ~TOrderTermUpdForm() override;

    TDataSet &ItemList() const override;

    TFIBDataSet *CurrPriceFDS;

protected:
    void FormCreate() override;
    void BuildList() override;
};
