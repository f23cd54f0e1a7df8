#pragma once

#include "RetRep.h"
#include "RetailReportOutput.h"

#include <core/forms/ModlFrm.h>

class QTextEdit;

namespace fb {
class Transaction;
}

// Shows a finished POS text report and sends it to the station's report output:
// "Εκτύπωση" outputs and closes, "Κλείσιμο" closes.
class TRetailReportForm final : public T_ModalForm
{
    Q_OBJECT
public:
    TRetailReportForm(fb::Transaction &transaction, QWidget *parent = nullptr);

    // Set by the report run before the form is used.
    QString PrinterCommand;
    int ExtraWidth = 0;
    QString Caption;
    QString FilePrefix;
    int PrinterId = 0;
    int OutputKind = 0;
    TReportLines Lines;

    // The print button: outputs the report for output kinds 1, 2 and 3.
    void BtnOkClick();
    void ShowReportLines();

    QTextEdit *RichEdit;

protected:
    void FormShow() override;

private:
    fb::Transaction &m_transaction;
};
