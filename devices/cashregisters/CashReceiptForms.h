#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <core/forms/ModlFrm.h>

#include <functional>
#include <memory>

class QToolButton;
class TDataSource;
class TDBGrid;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// "Εισπράξεις": the payments behind one total, in one of three lists (by
// operator, by desk, by day). A double click opens the payment's document.
class TCashReceipt1Form final : public T_ModalForm
{
    Q_OBJECT
public:
    enum TPaymentGrouping { ByOperator = 0, ByDesk = 1, ByDay = 2 };

    explicit TCashReceipt1Form(TPaymentGrouping list, QWidget *parent = nullptr);
    ~TCashReceipt1Form() override;

    // Sorts by a data column of the list; calculated and look-up columns do nothing.
    void GridPaymentTitleBtnClick(int column);
    // Opens the document of the current payment by its kind's type, then re-reads.
    void GridPaymentDblClick();

    // Opens a document window modally (class, condition, right id).
    std::function<bool(const QString &, const QString &, int)> OpenDocument;

    TFIBDataSet *PaymentFDS;
    TDataSource *PaymentSource;
    TDBGrid *GridPayment;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
};

// "Σύνολα Εισπράξεων Χειριστή (Συρτάρι)": per day and operator the drawer
// movements and the collections per payment kind.
class TCashReceiptForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TCashReceiptForm(QWidget *parent = nullptr);
    ~TCashReceiptForm() override;

    // The payments behind the clicked row of a grid (drawer or collections).
    void StrnGridDblClick(TFIBDataSet &grid);
    // Prints the drawer movements.
    void ToolPrintButtonClick();
    // Shows the payments list modally (tests look at it instead).
    std::function<void(TCashReceipt1Form &list)> ShowPayments;

    TFIBDataSet *MasterFDS;
    TFIBDataSet *UsersFDS;
    TFIBDataSet *DrawerFDS;
    TFIBDataSet *CollectFDS;
    TDataSource *DrawerSource;
    TDataSource *CollectSource;
    TDBGrid *DrawerGrid;
    TDBGrid *CollectGrid;
    QToolButton *ToolPrintButton;

protected:
    void FormCreate() override;
};
