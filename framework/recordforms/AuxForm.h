#pragma once

#include "AForm.h"

#include <memory>

class QAction;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// The base of the database code tables: a code table over DataTable, a Firebird
// dataset with cached updates on a transaction of the window's own (read
// committed, rolled back when the window goes), with the operator's rights on
// the window read from USERRIGHT. A derived table gives DataTable its
// statements, generator and fields in its constructor.
class T_AuxForm : public T_AForm
{
    Q_OBJECT
public:
    explicit T_AuxForm(QWidget *parent = nullptr);
    ~T_AuxForm() override;

    fb::Transaction &IBTransaction1() const { return *m_transaction; }

    // "Ενεργοποίηση Εγγραφής", disabled by bit 0 of the rights word.
    QAction *RecEnable;
    TFIBDataSet *DataTable;

protected:
    // USERRIGHT of the window's right id (Tag) and the operator's group: bits 0
    // to 4 disable RecEnable, RecNew, RecEdit, RecDel and RecView.
    void ApplyUserRights() override;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
};
