#pragma once

#include <framework/recordforms/AuxForm.h>

#include <QStringList>

class QPushButton;
class TdxMemData;
class TField;

// "Λίστες Τιμών": the prices a store employee recorded on a portable or store
// terminal beside the system's regular prices, line by line, for printing. The
// comparison list is the code table's master, a memory table whose barcode brings
// the item's code, description and regular price; confirming stores nothing.
class TPricesListForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TPricesListForm(QWidget *parent = nullptr);
    ~TPricesListForm() override;

    // Lines of "barcode price" into the list; unknown barcodes also go to the errors.
    void InsertLines(const QStringList &lines);
    // The print button: the list to the print destination, when it has rows.
    void PrintList();
    // "Σφάλματα": the errors of the last import to the print destination.
    void ShowErrors();

    TdxMemData *PricesMemData1;
    TdxMemData *ErrorMDS;
    QPushButton *ErrorBtn;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // The barcode's regular price row into the looked-up columns (empty when none).
    void LookUpBarcode(TField &barcode);
};
