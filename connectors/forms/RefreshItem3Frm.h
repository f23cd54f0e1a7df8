#pragma once

#include "RefreshItemsBase.h"

class QPlainTextEdit;

// "Ανανέωση Ειδών ΚΕΦΑΛΑΙΟΥ": sends the item master selected by the condition
// of the page "Κριτήρια" to the ERP through the KEF connector's item export;
// closes itself after a run in which no item was refused.
class TRefreshItem3Form final : public TRefreshItemsWindow
{
    Q_OBJECT
public:
    explicit TRefreshItem3Form(QWidget *parent = nullptr);
    ~TRefreshItem3Form() override;

    QPlainTextEdit *CriteriaEdit;

protected:
    void FormCreate() override;
    void run() override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_refused = false;
};
