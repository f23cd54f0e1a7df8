#pragma once

#include <core/forms/BForm.h>

class QStandardItemModel;
class QTableView;

// "Πληρότητα Αρχείων": the number of rows of the six main tables.
class TUtilFSizeForm : public T_BForm
{
    Q_OBJECT
public:
    explicit TUtilFSizeForm(QWidget *parent = nullptr);
    ~TUtilFSizeForm() override;

    // Counts the six tables again into the grid, under the hourglass.
    void RefreshCounts();

    QTableView *Grid;
    QStandardItemModel *Counts;

protected:
    void FormActivate() override;

private:
    bool m_counted = false;
};
