/*
 * Fills the hooks through which the program opens these windows without knowing their classes. A
 * card transaction is copied into a TEftForm, run by exec() and copied back as a TEftOutcome. The
 * wait window and the cash window are returned already shown and belong to the caller, while
 * pairing talks to the terminal without a window. Registration has to come before the hooks are
 * used.
 */
#include "PeripheralForms.h"

#include "CashTerminalFrm.h"
#include "EftFrm.h"
#include "OrvantaCDisplay.h"

#include <devices/drivers/peripherals/EDPSNSP.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/station/StationHooks.h>

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>

void RegisterPeripheralForms(std::function<bool()> providerLogOn)
{
    SetEftProviderLogSwitch(std::move(providerLogOn));
    RegisterScreenDisplays(PeripheralRegistry());
    PeripheralRegistry().EftDialog = [](const TEftTransaction &transaction) {
        TEftForm form(QApplication::activeWindow());
        form.Mode = transaction.Mode;
        form.ProviderType = transaction.TerminalType;
        form.Host = transaction.Host;
        form.Port = transaction.Port;
        form.ReplyTimeoutSeconds = transaction.TimeoutSeconds;
        form.ReferenceNumber = transaction.ProviderText1;
        form.SignatureText = transaction.ProviderText2;
        form.InputText = transaction.ProviderText3;
        form.Amount = transaction.Amount;
        // Blocks until the form closes itself. The fields above must be set by now, because the
        // first show starts the request.
        form.exec();
        TEftOutcome outcome;
        outcome.Approved = form.Succeeded;
        outcome.NoReply = form.NoReply;
        // A failure carries only Approved, NoReply and Answer; the card fields keep their
        // defaults.
        if (!form.Succeeded) {
            outcome.Answer = form.Answer;
            return outcome;
        }
        outcome.CardNumber = form.CardNumber;
        outcome.Timestamp = form.Timestamp;
        outcome.ReceiptNumber = form.ReceiptNumber;
        outcome.RetrievalReference = form.RetrievalReference;
        outcome.TerminalId = form.TerminalId;
        outcome.Signature = form.Signature;
        outcome.TransactionId = form.TransactionId;
        return outcome;
    };
    PeripheralRegistry().EftWaitWindow = [](double amount) -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<TEftForm>();
        // Must precede show(): showEvent reads it to decide whether to start a request and close
        // the window afterwards.
        form->DisplayOnly = true;
        form->Amount = amount;
        form->setModal(false);
        form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        form->show();
        // Comes after show() because the first showEvent resizes to 600x200. The height becomes
        // 195, or more if the content needs it: a hint of 210 gives 210.
        form->resize(form->width(), std::max(195, form->minimumSizeHint().height()));
        form->repaint();
        return form;
    };
    CashPaymentDisplay() = []() -> std::unique_ptr<TCashPaymentDisplay> {
        auto form = std::make_unique<TCashTerminalForm>();
        form->show();
        form->raise();
        return form;
    };
    StationHooks().PairCardTerminal = [](const QString &host, int port, int timeoutSeconds, QString &terminalId,
                                         QString &error) {
        TEDPSNSP provider(host, timeoutSeconds, port);
        const bool paired = provider.SendPairingRequest(terminalId);
        provider.Disconnect();
        // error is written only on failure. The context is named because a lambda has no tr() of
        // its own.
        if (!paired)
            error = QCoreApplication::translate("TEftForm", "Το τερματικό καρτών δεν απάντησε");
        return paired;
    };
}
