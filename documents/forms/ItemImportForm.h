#pragma once

#include <documents/import/LineImport.h>

#include <core/forms/ModlFrm.h>

#include <QList>
#include <QSet>
#include <QStringList>

class QPushButton;
class QTableWidget;

// "Εισαγωγή κινήσεων παραστατικού - Άγνωστα είδη": the items an import names but
// the database lacks. The user completes them (code, barcode, description, VAT
// code, department, supplier code, item type) and OK creates them all, in a
// transaction of their own, after the confirmation and the check of every row.
// A run with any failure is rolled back whole and the dialog stays open with
// its error list; only a complete run closes it with OK.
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
    // The barcodes in use, read again after every change of the list.
    void RefreshUsedBarcodes();

    QTableWidget *Grid;
    QPushButton *ErrorBtn;
    QStringList Errors;

private:
    void ReadRows();
    void ShowRows();

    QList<TNewItemRow> &m_rows;
    QSet<QString> m_used;
    bool m_busy = false;
    bool m_filling = false;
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
