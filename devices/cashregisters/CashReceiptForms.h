#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <core/datacontrols/dbgrid.h>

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

// What the drawer and collection totals windows share. Their statements read
// PAYMENT P joined to RECEIPT R and PAYKIND PK.
// The select list of the drawer sums: cash (PTCASH), deposits (DRAWER_IN, pay
// kinds of PK_TYPE 5) and withdrawals (DRAWER_OUT, PK_TYPE 6).
QString DrawerSumsSql();
// The collections of the payments that condition picks: one row per pay kind
// above 4, each sum in its column (cash, cards, cheques, coupons, credit, bank,
// purchases).
QString CollectionsSql(const QString &condition);
// A sum field with its label and money format.
void AddMoneyField(TFIBDataSet &dataSet, const QString &name, const QString &label);
// The fields of CollectionsSql and the columns of their grid.
void DeclareCollectionFields(TFIBDataSet &dataSet);
QList<TDBGrid::TColumn> CollectionColumns();
// A read-only totals grid over source, whole rows selected.
TDBGrid *NewTotalsGrid(QWidget *parent, TDataSource *source, const QString &name);
// Lays a totals window out: the upper grid above the lower one, the print button
// ("Εκτύπωση") in the tool bar, today's receipts as the first filter and no new
// or edit command.
void PrepareTotalsWindow(T_GenDbForm &form, TDBGrid &upper, TDBGrid &lower, QToolButton &print);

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
