/*
 * Takes a document from the database to the platform and hands back the mark. The post-save entry
 * point checks mode, computer and settings, then calls the general send, which builds the invoice
 * text, asks the user if the mode wants it, and lets a local TMyDataSender do the exchange.
 * Results are read from the sender's fields, and messages reach the user through the context's
 * callbacks. An outcome with both mark and refusal empty covers a skipped, declined or failed send
 * alike.
 */
#include "MyDataTransmission.h"

#include "MyDataInvoiceBuilder.h"
#include "MyDataSender.h"
#include "MyDataXML.h"

#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>

#include <QCoreApplication>
#include <QStringList>

TMyDataSendOutcome SendDocumentToMyData(int rcId, int rcPos, int userId, bool showFailure, int mode,
                                        const TMyDataSendContext &context)
{
    TMyDataSendOutcome outcome;
    if (mode < MyDataSendMode::AskYes || mode > MyDataSendMode::Always || !context.Connection)
        return outcome;

    QByteArray text;
    QString refusal;
    {
        // The block ends this read-only transaction before the user is asked or the network used,
        // so neither wait holds it open; text and refusal outlive it.
        fb::Transaction transaction(context.Connection);
        transaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read"), QStringLiteral("nowait")});
        TMyDataInvoiceBuilder builder(transaction);
        builder.XsdFile = MyDataSchemaFile(TMyDataInvoiceBuilder::InvoiceSchemaSetting());
        builder.CreatorComment = QStringLiteral("Created by ") + context.UserName;
        text = builder.BuildInvoice(rcId, rcPos);
        refusal = builder.Refusal;
        transaction.commit();
    }
    if (text.isEmpty())
        return outcome;
    if (!refusal.isEmpty()) {
        outcome.Refusal = refusal;
        if (showFailure && context.ShowRefusal)
            context.ShowRefusal(refusal);
        else
            AddDebugTrace(QStringLiteral("mdSendInvoice"), refusal);
        return outcome;
    }
    // Without an Ask callback, modes 1 and 2 send nothing. Mode 2 passes false, making No the
    // default button.
    if (mode != MyDataSendMode::Always && !(context.Ask && context.Ask(mode == MyDataSendMode::AskYes)))
        return outcome;

    TMyDataSender sender(TMyDataSettings::Read(), *context.Connection, context.PcName);
    sender.LoggedUserId = context.LoggedUserId;
    sender.LockTimeoutSeconds = context.LockTimeoutSeconds;
    sender.SendInvoice(text, rcId, userId, rcPos);
    // Does not end the send: the mark is still returned below when SentMark is set.
    if (!sender.StoreError.isEmpty() && context.ShowStoreError)
        context.ShowStoreError(sender.StoreError);
    if (!sender.SentMark.isEmpty()) {
        outcome.Mark = sender.SentMark;
        outcome.QrUrl = sender.SentQrUrl;
        return outcome;
    }
    // The sender is local, so the callback must not keep the reference after it returns.
    if (showFailure && context.ShowFailure)
        context.ShowFailure(sender);
    return outcome;
}

QString MyDataMissingSettingsText(const TMyDataSettings &settings)
{
    QStringList missing;
    // Blanks count as missing. With only the key filled in, %1 becomes «Ονομα χρήστη», «Διεύθυνση
    // URL».
    if (settings.UserName.trimmed().isEmpty())
        missing << QStringLiteral("«Ονομα χρήστη»");
    if (settings.Key.trimmed().isEmpty())
        missing << QStringLiteral("«Subscription key»");
    if (settings.Url.trimmed().isEmpty())
        missing << QStringLiteral("«Διεύθυνση URL»");
    if (missing.isEmpty())
        return {};
    return QCoreApplication::translate("TMyDataSendForm",
                                       "Το παραστατικό δεν στάλθηκε στην ΑΑΔΕ: δεν έχουν οριστεί %1. Συμπληρώστε "
                                       "τα στις «Ρυθμίσεις ηλεκτρονικών βιβλίων ΑΑΔΕ».")
        .arg(missing.join(QStringLiteral(", ")));
}

TMyDataSendOutcome SendSavedDocumentToMyData(int rcId, int rcPos, int userId, bool showFailure, int mode,
                                             const TMyDataSendContext &context)
{
    if (mode < MyDataSendMode::AskYes || mode > MyDataSendMode::Always || !context.Connection)
        return {};
    const TMyDataSettings settings = TMyDataSettings::Read();
    // Must precede the settings check, or computers that do not send would be told about missing
    // settings.
    if (!MyDataPcAllowed(settings.AllowedPcs, context.PcName))
        return {};
    const QString missing = MyDataMissingSettingsText(settings);
    if (!missing.isEmpty()) {
        if (showFailure && context.ShowMissingSettings)
            context.ShowMissingSettings(missing);
        return {};
    }
    return SendDocumentToMyData(rcId, rcPos, userId, showFailure, mode, context);
}
