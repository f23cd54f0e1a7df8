#pragma once

#include <documents/import/ItemCreation.h>
#include <documents/import/LineImport.h>

#include <core/forms/ModlFrm.h>

#include <QList>
#include <QSet>
#include <QStringList>

class QModelIndex;
class QPushButton;
class QTableWidget;
class TdxMemData;
class TFDBGrid;
class TFIBDataSet;

// "Εισαγωγή κινήσεων παραστατικού - Άγνωστα είδη": the items an import names but
// the database lacks. The grid edits the unknown-items list ItmMDS: code (a
// pattern with "*" or "=" becomes the next free code), barcode, description, the
// VAT code, the department and the item type chosen from their tables (a key no row
// has is refused), supplier code. OK creates them all, in a transaction of their
// own, after the confirmation and the check of every row. A run with any failure
// is rolled back whole and the dialog stays open with its error list; only a
// complete run closes it with OK, and the rows (as edited) go back to the caller.
class TItemImportForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TItemImportForm(QList<TNewItemRow> &rows, QWidget *parent = nullptr);
    ~TItemImportForm() override;

    // The creation run of OK.
    void BtnOkClick();
    void MenuInsertClick();
    void MenuDeleteClick();
    // The print dialogs of the list and of the errors.
    void BtnPRINTClick();
    void ErrorBtnClick();
    // The barcodes in use, read again after every change of the list.
    void RefreshUsedBarcodes();
    // Whether the grid paints the barcode of row (0-based) red: it is in use.
    bool BarcodeMarked(int row) const;

    TdxMemData *ItmMDS;
    TFDBGrid *DBGrid1;
    QPushButton *BtnPRINT;
    QPushButton *ErrorBtn;
    QStringList Errors;
    // The look-up lists of the VAT codes, the departments and the item types.
    TFIBDataSet *VatLDS;
    TFIBDataSet *DepartmentLDS;
    TFIBDataSet *ItemTypeLDS;

private:
    void LoadRows();
    QList<TNewItemRow> ReadRows() const;
    bool IsBarcodeCell(const QModelIndex &index) const;

    QList<TNewItemRow> &m_rows;
    QList<TItemCreationError> m_errors;
    QSet<QString> m_used;
    bool m_busy = false;
};

// "Προεπισκόπηση Αρχείου": the lines read from a spreadsheet before they are
// imported (row number, barcode, quantity, price, discount or value).
class TPrevirewForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TPrevirewForm(const QStringList &lines, QWidget *parent = nullptr);
    ~TPrevirewForm() override;

    QTableWidget *StringGrid;
};
