#pragma once

#include <core/forms/BForm.h>

#include <QStringList>

class QMenu;
class QPushButton;
class TDataSource;
class TDBGrid;
class TdxMemData;

// "Λίστες Τιμών": the prices a store employee recorded on a portable or store
// terminal beside the system's regular prices, line by line, for printing. Nothing
// is stored.
class TPricesListForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TPricesListForm(QWidget *parent = nullptr);
    ~TPricesListForm() override;

    // Lines of "barcode price" into the list; unknown barcodes also go to the errors.
    void InsertLines(const QStringList &lines);
    void PrintList();
    void ShowErrors();

    TdxMemData *PricesMemData1;
    TdxMemData *ErrorMDS;
    TDataSource *PricesSource;
    TDBGrid *MasterGrid;
    QPushButton *ErrorBtn;
    QPushButton *PrintBtn;
    QMenu *GridMenu;

protected:
    void FormCreate() override;
};
