#pragma once

#include "UtilFSizeForm.h"

class QPushButton;

// "Καθαρισμός Αρχείων": the table counts and the button that empties the
// transaction, item and account tables.
class TUtilFClearForm final : public TUtilFSizeForm
{
    Q_OBJECT
public:
    explicit TUtilFClearForm(QWidget *parent = nullptr);
    ~TUtilFClearForm() override;

    void BtnDeleteClick();

    QPushButton *BtnDelete;
};
