#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <vector>

// The records the tax platform's documents are made of. Every field holds the
// text of the XML element of its name (numbers formatted by FloatToXml, dates by
// DateToXml); an empty text leaves the element out.

struct TAddressType
{
    QString street, number, postalCode, city;
};

// The issuer and the counterpart of an invoice.
struct TParty
{
    QString vatNumber, country, branch, name;
    TAddressType address;
};
using TIssuer = TParty;
using TCounterpart = TParty;

struct TOtherDeliveryNoteHeaderType
{
    TAddressType loadingAddress, deliveryAddress;
    QString startShippingBranch, completeShippingBranch;
};

struct TInvoiceHeader
{
    QString series, aa, issueDate, invoiceType, vatPaymentSuspension, currency, exchangeRate, correlatedInvoices,
        selfPricing, dispatchDate, dispatchTime, vehicleNumber, movePurpose;
    TOtherDeliveryNoteHeaderType otherDeliveryNoteHeader;
    QString isDeliveryNote;
};

// The one payment method of an invoice.
struct TPaymentMethods
{
    QString type, amount, paymentMethodInfo;
};

// The "dienergia" block of a line.
struct TShip
{
    QString applicationID, applicationDate, doy, shipID;
};

struct TIncomeClassification
{
    QString classificationType, classificationCategory, amount, id;
};
struct TExpensesClassification
{
    QString classificationType, classificationCategory, amount, id;
};
using TIncomeClassifications = std::vector<TIncomeClassification>;
using TExpensesClassifications = std::vector<TExpensesClassification>;

// One invoice line.
struct TInvoiceDetails
{
    QString lineNumber, recType, quantity, measurementUnit, invoiceDetailType, netValue, vatCategory, vatAmount,
        vatExemptionCategory;
    TShip dienergia;
    QString discountOption, withheldAmount, withheldPercentCategory, stampDutyAmount, stampDutyPercentCategory,
        feesAmount, feesPercentCategory, otherTaxesPercentCategory, otherTaxesAmount, deductionsAmount, lineComments;
    TIncomeClassifications incomeClassification;
    TExpensesClassifications expensesClassification;
    QString itemDescr;
    QString TaricNo;   // filled, never written
    QString itemCode;
};
using TInvoiceDetailsAr = std::vector<TInvoiceDetails>;

// taxType: "1" withheld tax, "2" fees, "3" other taxes, "4" stamp duty, "5" deductions.
struct TTaxesTotals
{
    QString taxType, taxCategory, underlyingValue, taxAmount, id;
};
using TTaxesTotalsArr = std::vector<TTaxesTotals>;

struct TInvoiceSummary
{
    QString totalNetValue, totalVatAmount, totalWithheldAmount, totalFeesAmount, totalStampDutyAmount,
        totalOtherTaxesAmount, totalDeductionsAmount, totalGrossValue;
    TIncomeClassifications incomeClassification;
    TExpensesClassifications expensesClassification;
};

// One document. mark, sourceXml and cancelledByMark are filled by the reader.
struct TInvoice
{
    QString mark, sourceXml, cancelledByMark;
    TIssuer issuer;
    TCounterpart counterpart;
    TInvoiceHeader invoiceHeader;
    TPaymentMethods paymentMethods;
    TInvoiceDetailsAr invoiceDetails;
    TTaxesTotalsArr taxesTotals;
    TInvoiceSummary invoiceSummary;
};
using TInvoices = std::vector<TInvoice>;

// The classification lines of one invoice line.
struct TIncomeClassificationDetailData
{
    QString lineNumber;
    TIncomeClassifications classifications;
};
struct TExpensesClassificationDetailData
{
    QString lineNumber;
    TExpensesClassifications classifications;
};
using TIncomeClassificationDetailDataArr = std::vector<TIncomeClassificationDetailData>;
using TExpensesClassificationDetailDataArr = std::vector<TExpensesClassificationDetailData>;

// A classification document of one invoice: sourceXml is filled by the reader,
// invoiceMark is written only.
template<typename DetailData>
struct TInvoiceClassification
{
    QString sourceXml, invoiceMark, classificationMark, transactionMode, SenderVAT, SenderRole;
    std::vector<DetailData> lines;
};
using TInvoiceIncomeClassification = TInvoiceClassification<TIncomeClassificationDetailData>;
using TInvoiceExpensesClassification = TInvoiceClassification<TExpensesClassificationDetailData>;
using TInvoiceIncomeClassifications = std::vector<TInvoiceIncomeClassification>;
using TInvoiceExpensesClassifications = std::vector<TInvoiceExpensesClassification>;

// A cancellation read back; cancellationDate is null when absent.
struct TCancel
{
    QString sourceXml, invoiceMark, cancellationMark;
    QDate cancellationDate;
};
using TCancels = std::vector<TCancel>;

// An error of an answer. Line and Position are filled for an XML syntax error
// (-1 when its message carries none), otherwise 0.
struct TError
{
    qint32 Line = 0;
    qint32 Position = 0;
    QString Code, Message;
};
using TErrors = std::vector<TError>;

// The status of an answer (the platform's statusCode).
enum TMyDataStatus : qint32 {
    MyDataSuccess = 0,
    MyDataXmlSyntaxError = 1,
    MyDataValidationError = 2,
    MyDataTechnicalError = 3,
};

// "T" gives "true", anything else "false".
QString BoolToXml(const QString &flag);
// "." is the decimal point; the empty text (or one that is no number) gives 0.
double XmlToFloat(const QString &text);
// Two decimals, "." as the decimal point, no thousands separator.
QString FloatToXml(double value);
// "yyyy-mm-dd".
QString DateToXml(const QDate &date);
// "hh:mm:ss.00".
QString TimeToXml(const QTime &time);
// The first ten characters as "yyyy-mm-dd"; a shorter text or no valid date gives a null date.
QDate XmlToDate(const QString &text);
// "yyyy-mm-dd..." as "dd/mm/yyyy"; a shorter text comes back unchanged.
QString XmlDateToDisplay(const QString &text);

// The platform's uid of an invoice: the SHA-1 (upper-case hexadecimal) of
// "issuer VAT-issue date-branch-invoice type-series-number" in UTF-8. It is what
// ties an answer's mark to the document that was sent.
QString MyDataInvoiceUid(const TIssuer &issuer, const TInvoiceHeader &header);

// One tag a line, Width blanks of indentation a level, every line ending in
// CR LF: the layout shown to the user and sent to the platform.
QString PrettyPrintXml(const QString &text, int width);
