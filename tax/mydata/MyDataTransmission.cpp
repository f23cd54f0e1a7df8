#include "MyDataTransmission.h"

#include "MyDataInvoiceBuilder.h"
#include "MyDataSender.h"
#include "MyDataXML.h"

#include <core/db/fbtransaction.h>

TMyDataSendOutcome SendDocumentToMyData(int rcId, int rcPos, int userId, bool showFailure, int mode,
                                        const TMyDataSendContext &context)
{
    TMyDataSendOutcome outcome;
    if (mode < MyDataSendMode::AskYes || mode > MyDataSendMode::Always || !context.Connection)
        return outcome;

    QByteArray text;
    {
        fb::Transaction transaction(context.Connection);
        transaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read"), QStringLiteral("nowait")});
        TMyDataInvoiceBuilder builder(transaction);
        builder.XsdFile = MyDataSchemaFile(TMyDataInvoiceBuilder::InvoiceSchemaSetting());
        builder.CreatorComment = QStringLiteral("Created by ") + context.UserName;
        text = builder.BuildInvoice(rcId, rcPos);
        transaction.commit();
    }
    if (text.isEmpty())
        return outcome;
    if (mode != MyDataSendMode::Always && !(context.Ask && context.Ask(mode == MyDataSendMode::AskYes)))
        return outcome;

    TMyDataSender sender(TMyDataSettings::Read(), *context.Connection, context.PcName);
    sender.LoggedUserId = context.LoggedUserId;
    sender.SendInvoice(text, rcId, userId, rcPos);
    if (!sender.StoreError.isEmpty() && context.ShowStoreError)
        context.ShowStoreError(sender.StoreError);
    if (!sender.SentMark.isEmpty()) {
        outcome.Mark = sender.SentMark;
        outcome.QrUrl = sender.SentQrUrl;
        return outcome;
    }
    if (showFailure && context.ShowFailure)
        context.ShowFailure(sender);
    return outcome;
}
