#pragma once

#include <core/forms/ModlFrm.h>

#include <QString>

class QLabel;
class QTimer;
class TNSP;

// The wait dialog of a card-terminal transaction: it runs one request when it
// is activated, shows the wait and the outcome, and closes by itself.
class TEftForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TEftForm(QWidget *parent = nullptr);
    ~TEftForm() override;

    enum class StatusKind { Waiting, Error, Success };

    // Runs the card payment through the provider; false on any failure.
    bool RunPayment();
    // Runs a transaction of type "9" through the provider.
    bool RunTransactionType9();
    // Shows a status text in its colour and paints it at once.
    void SetStatus(const QString &text, StatusKind kind);
    // One step of the waiting text (Timer1).
    void AdvanceProcessText();

    // Inputs, set before the dialog is shown.
    int Mode = 1; // 1 card payment, 2 transaction of type "9"
    QString ProviderType; // "1" the JSON card-terminal protocol
    QString Host;
    int Port = 0;
    int ReplyTimeoutSeconds = 0;
    QString ReferenceNumber;
    double Amount = 0.0;
    QString SignatureText;
    QString InputText;
    // Shows the dialog only; the owner closes it.
    bool DisplayOnly = false;
    // How long a failure (5 s) or an error (2 s) stays on screen before the dialog closes.
    int FailureHoldMs = 5000;
    int ErrorHoldMs = 2000;

    // Outputs, read after the dialog has closed.
    bool Succeeded = false;
    // The request reached the terminal and no answer came: whether it charged is not known.
    bool NoReply = false;
    // Not succeeded: why, in the cashier's words (the terminal's answer, or no connection).
    QString Answer;
    QString TerminalReference;    // "tid" + "/"
    QString TransactionReference; // "ts" + "/" + "receipt" + "/" + "rrno"
    QString Timestamp;
    QString ReceiptNumber;
    QString RetrievalReference;
    QString TerminalId;
    QString Signature;
    QString TransactionId;
    QString CardNumber; // "cardNo" with '#' for every '*'

    QLabel *ProcessLbl;
    QLabel *Label2;
    QLabel *ValueLbl;
    QLabel *Label4;
    QLabel *Label8;
    QLabel *StatusLbl0;
    QLabel *StatusLbl;
    QLabel *ImageVisa;
    QLabel *ImageMaestro;
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runOnActivation();
    bool run(bool payment);
    void fillOutputs(const QString &reply);
    void hold(int milliseconds);

    bool m_activated = false;
    int m_processStep = 0;
};
