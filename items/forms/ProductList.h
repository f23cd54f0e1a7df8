#pragma once

#include <core/forms/ModlFrm.h>

#include <QDate>

class TDBGrid;
class TdxMemData;

// "Λοιπά Παραστατικά": the production documents that carry a customer as their
// third account between two dates, numbered from 1; a double click opens the
// document in the production window. The caller sets ACCID, RCDATE1 and RCDATE2,
// fills the list and shows the dialog.
class TProductListForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TProductListForm(QWidget *parent = nullptr);
    ~TProductListForm() override;

    // Reads the documents into the list under the hourglass.
    void FillList();
    // Opens the current row's document modally; false (after telling the user when
    // the production window is not available) when nothing opened.
    bool OpenDocument();

    int ACCID = 0;
    QDate RCDATE1;
    QDate RCDATE2;

    TdxMemData *ProductMDS;
    TDBGrid *ProductGrid;

protected:
    void FormCreate() override;
};
