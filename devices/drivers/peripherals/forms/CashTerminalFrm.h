#pragma once

#include <devices/drivers/peripherals/CashMatic.h>

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// The stay-on-top window of a cash-machine payment: what was requested, inserted,
// paid out and not paid out, the machine's status, and "Ακύρωση", which only
// asks the running payment to stop at its next poll.
class TCashTerminalForm final : public QDialog, public TCashPaymentDisplay
{
    Q_OBJECT
public:
    explicit TCashTerminalForm(QWidget *parent = nullptr);
    ~TCashTerminalForm() override;

    void ShowRequested(double amount) override;
    void ShowAmounts(double requested, double inserted, double dispensed, double notDispensed) override;
    void ShowStatus(const QString &text, TCashStatusColour colour) override;
    bool CancelRequested() const override { return Cancelled; }
    // Escape asks to cancel as the button does; the window stays until the payment ends.
    void reject() override;
    // One step of the waiting text (Timer1).
    void AdvanceProcessText();

    // The status colours: red for errors and cancelling, teal for change not
    // paid out, blue for a completed payment.
    static QColor StatusColour(TCashStatusColour colour);

    bool Cancelled = false;
    QLabel *ProcessLbl;
    QLabel *Label1;
    QLabel *Label4;
    QLabel *requestedLbl;
    QLabel *inserted;
    QLabel *insertedlbl;
    QLabel *Label5;
    QLabel *dispensedLbl;
    QLabel *Label6;
    QLabel *notDispensedLbl;
    QLabel *Label2;
    QLabel *StatusLbl;
    QPushButton *BitBtn1;
    QTimer *Timer1;

private:
    int m_processStep = 0;
};
