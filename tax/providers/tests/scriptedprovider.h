/*
 * Plays an invoice provider that answers from what a test has set. Sending, fetching a document
 * and requesting a payment each record the call, run the matching hook if there is one, and only
 * then copy out the reply, so a hook can still change the answer to the call it is told of.
 * Publish status, upload and cancellation have fixed replies that succeed.
 */
#pragma once

#include <tax/providers/InvProvider.h>
#include <tax/providers/ParochosInvoiceJson.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// The waits of a test pass at once.
class TInstantClock final : public TProviderClock
{
public:
    // Only the total is kept: waits of 500 and 1500 ms leave 2000, and nothing here moves the time
    // on.
    void Wait(int ms) override { Waited += ms; }
    int Waited = 0;
};

// A provider whose answers the test scripts; it records what was sent.
class TScriptedProvider final : public TProvider
{
public:
    struct TSent
    {
        QString ExternalSystemId;
        QByteArray Json;
    };

    // To read Waited, a test passes a TInstantClock of its own to SetClock and keeps the pointer,
    // since this one is not handed out.
    TScriptedProvider() { SetClock(std::make_shared<TInstantClock>()); }

    bool SendInvoice(const QString &externalSystemId, const QByteArray &json, TErrorRec &error,
                     TResponseRec &response) override
    {
        Sent.push_back({externalSystemId, json});
        // The hook gets a reference into Sent, which a later send may move, so it should copy what
        // it wants to keep.
        if (OnSend)
            OnSend(Sent.back());
        // The error record is overwritten even when the send succeeds. It is independent of
        // SendOk, so a scripted failure needs the flag turned off as well as the record filled.
        error = SendError;
        response = SendResponse;
        return SendOk;
    }
    // The invoice JSON as the Parochos provider writes it.
    void BuildInvoiceJson(const QString &externalSystemId, const QString &identifier, const QString &printProfileCode,
                          qint32 transmissionType, quint8 publishType, const TProviderInvoiceData &data,
                          QString &json) override
    {
        // Emptied first so that names noted for an earlier invoice do not linger in the list.
        MissingMembers.clear();
        json = BuildParochosInvoiceJson(*this, externalSystemId, identifier, printProfileCode, transmissionType,
                                        publishType, data, &MissingMembers);
    }
    bool GetDocument(const QString &externalSystemId, TErrorRec &error, TResponseRec &response) override
    {
        Recovered.append(externalSystemId);
        if (OnRecover)
            OnRecover(externalSystemId);
        // Cleared whatever the outcome, so with DocumentOk false the caller gets a failure with an
        // empty error record.
        error = {};
        response = DocumentResponse;
        return DocumentOk;
    }
    bool GetPublishStatus(const QString &, TErrorRec &, TResponseRec &response) override
    {
        // Only this field is written; the rest of the caller's response stays as it was.
        response.PublishStatus = QStringLiteral("3");
        return true;
    }
    bool UploadFileRequest(const TFileRec &file, TErrorRec &, TResponseRec &) override
    {
        Uploads.push_back(file);
        return true;
    }

    // Every member of the payment record, as a JSON object, so a test reads what the till sent.
    void PaymentJson(const TProviderPaymentRec &payment, QString &json) override
    {
        // QJsonObject keeps its keys sorted, so the text does not follow the order written here.
        // Tests should parse it rather than compare strings.
        const QJsonObject members { { QStringLiteral("externalSystemId"), payment.ExternalSystemId },
            { QStringLiteral("issuerVatNumber"), payment.IssuerVatNumber },
            { QStringLiteral("invoiceIssueDate"), payment.InvoiceIssueDate },
            { QStringLiteral("companyBranch"), payment.CompanyBranch },
            { QStringLiteral("invoiceType"), payment.InvoiceType },
            { QStringLiteral("invoiceSeries"), payment.InvoiceSeries },
            { QStringLiteral("invoiceAA"), payment.InvoiceAA },
            { QStringLiteral("netValue"), payment.NetValue },
            { QStringLiteral("vatAmount"), payment.VatAmount },
            { QStringLiteral("totalValue"), payment.TotalValue },
            { QStringLiteral("paymentAmount"), payment.PaymentAmount },
            { QStringLiteral("terminalId"), payment.TerminalId },
            { QStringLiteral("nspCode"), payment.NspCode } };
        json = QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
    }

    bool RequestPayment(const QByteArray &json, TErrorRec &, TResponseRec &response) override
    {
        Payments.append(json);
        if (OnPayment)
            OnPayment(json);
        // The throw comes after the request is recorded and the hook has run, so a test can still
        // see what was sent. The caller's response is left untouched.
        if (PaymentThrows)
            throw std::runtime_error("conversion");
        response = PaymentResponse;
        return PaymentOk;
    }
    bool Cancel(const QString &externalSystemId, const QString &mark, TErrorRec &, TResponseRec &response) override
    {
        // Identifier and mark are joined in one string: cancelling A1 with mark 400 records
        // A1/400.
        Cancelled.append(externalSystemId + QLatin1Char('/') + mark);
        response.CancellationMark = QStringLiteral("900001");
        return true;
    }

    std::vector<TSent> Sent;
    // Told of every send (a test that does not hold the provider).
    std::function<void(const TSent &sent)> OnSend;
    std::function<void(const QString &externalSystemId)> OnRecover;
    QStringList Recovered;
    std::vector<TFileRec> Uploads;
    QList<QByteArray> Payments;
    // Told of every payment request (a test that does not hold the provider).
    std::function<void(const QByteArray &json)> OnPayment;
    QStringList Cancelled;
    // Success is the default for payments, sends and documents alike, so a test sets a flag only
    // for the failure it wants.
    bool PaymentOk = true;
    bool PaymentThrows = false;
    TResponseRec PaymentResponse;
    bool SendOk = true;
    TErrorRec SendError;
    TResponseRec SendResponse;
    bool DocumentOk = true;
    TResponseRec DocumentResponse;
};

