#pragma once

#include <framework/recordforms/SideTableForm.h>

#include <QString>

#include <functional>

class QPushButton;
class TCrIconForm;
class TFormRegistry;

// The words of the currency check at OK: empty when exactly one row is a base
// currency (CUR_MODE 1), else the information that refuses the save.
QString BaseCurrencyProblem(int baseCurrencies);

// "Νομίσματα": the currencies with their rate, decimals and kind. The currency
// with key 1 is never deleted; OK saves only when exactly one currency is the
// base currency. "Παράμετροι" keeps the picture of the current currency.
class TCurrencyForm final : public TSideTableForm
{
    Q_OBJECT
public:
    TCurrencyForm();
    ~TCurrencyForm() override;

    // The number of rows marked base currency, the row being edited included.
    int BaseCurrencyCount();
    // "Παράμετροι": the picture dialog of the current currency; on OK the picture
    // goes into CUR_ICON as a bitmap.
    void ParamsClick();

    // Runs the picture dialog modally; true on OK. Tests replace it.
    std::function<bool(TCrIconForm &dialog)> ExecIconDialog;

    QPushButton *BtnParams;
};

// Registers the side-table windows of the documents.
void RegisterDocSideTables(TFormRegistry &registry);
