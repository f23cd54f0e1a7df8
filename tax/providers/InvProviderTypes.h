#pragma once

#include <QDateTime>
#include <QString>

// The records exchanged with every e-invoicing provider. Plain values that the
// caller owns and passes by reference.

// The error of one provider operation. An operation has failed when it returns
// false; a provider answer with a non-empty ErrorCode counts as a failure too.
struct TErrorRec
{
    QString ErrorCode;     // provider "errorCode", the HTTP status ("-1": no answer), "999": the provider's own time-out
    QString ErrorMessage;  // provider "errorMessage", the HTTP status text or the client's text
    QString ErrorCategory; // provider "errorCategory" (translated) or "Communication error"
    QString ErrorSeverity; // provider "errorSeverity"
    QString RawResponse;   // the whole body that carried the error
};

// The results of one provider operation; each operation fills only its own fields.
struct TResponseRec
{
    QString Mark;
    QString Uid;
    QString AuthenticationCode; // also the failure markers "TimeOut" and the transmission-failure text
    QString QrCode;
    QString ExternalSystemId;
    QString ProcessId;
    QString PdfFileUrl;
    QString CancellationMark;
    QString DownloadUrl;
    QString FileName;
    QString UploadUrl;
    QString Signature;
    QString SignatureClearText;
    QString Status;
    QString Timestamp;
    QString RawResponse;
    QString PublishStatus;
    QString Balance;
    QString Total;
    QString EndDate;
    QString Description;
};

// One file announced to the provider before its upload.
struct TFileRec
{
    QString ExternalSystemId;
    QString FileName;
    qint32 FileSize = 0; // bytes
};

// One card-payment request from the sales window.
struct TProviderPaymentRec
{
    QString ExternalSystemId;
    QString IssuerVatNumber;
    QString InvoiceIssueDate;
    QString CompanyBranch;
    QString InvoiceType;
    QString InvoiceSeries;
    QString InvoiceAA;
    double NetValue = 0;
    double VatAmount = 0;
    double TotalValue = 0;
    double PaymentAmount = 0;
    QString TerminalId;
    QString NspCode;
};

// One set of credentials returned by the provider; the times are local.
struct TTokenRec
{
    QString Jwt;
    QDateTime JwtExpiration;
    QString JwtRefreshToken;
    QDateTime JwtRefreshTokenExpiration;
    QString Url1; // the base address of every call after the log-in
    QString RawResponse;
};
