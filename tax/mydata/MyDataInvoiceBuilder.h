#pragma once

#include "MyDataTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TInvoiceXML;

namespace fb {
class Transaction;
}

// The document as the invoice window shows it and its commands read it: the
// header row of the build (the series, number and marks of ReceiptQry).
struct TMyDataDocument
{
    int RcId = 0;
    int RcPos = 0;
    // RC_OPERATOR: the user who saved the document.
    int Operator = 0;
    bool Found = false;
    QString Series;       // H_SERIES
    QString Number;       // H_AA
    QString InvoiceType;  // H_INVOICETYPE
    QString InvoiceName;  // H_INVOICENAME
    // H_DOCTYPE: 1 purchase document, 2 sales document.
    int DocType = 0;
    bool DeliveryNote = false;
    QString Mark;              // MY_MARK
    QString CancellationMark;  // MY_CANCELATIONMARK
    QString QrUrl;             // MY_QRURL
    QString CounterpartAfm;    // C_AFM
    QString CounterpartName;   // C_NAME
};

// One group of the document's tax items (a TaxesQry row).
struct TMyDataTaxRow
{
    int TaxType = 0;
    QString CategoryCode, CategoryName;
    double NetValue = 0;
};

// Turns one saved document (RECEIPT, its ITEMSALE and PAYMENT rows, its series,
// account and MYDATA row) into the platform's invoice through five statements
// with the document key as their only parameters. The build needs no window.
// The invoice's summary is the sum of its own lines and tax entries
// (SumInvoiceLines), so the platform never sees lines that do not add up.
class TMyDataInvoiceBuilder final
{
public:
    explicit TMyDataInvoiceBuilder(fb::Transaction &transaction);
    ~TMyDataInvoiceBuilder();
    TMyDataInvoiceBuilder(const TMyDataInvoiceBuilder &) = delete;
    TMyDataInvoiceBuilder &operator=(const TMyDataInvoiceBuilder &) = delete;

    // The schema the writer checks against (the setting MYDATA_INV_XSD in the
    // program's MyData folder) and the comment it carries ("Created by " + user).
    QString XsdFile;
    QString CreatorComment;
    // Now, for the dispatch date and time of delivery notes (tests fix it).
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    // Builds the invoice of the document into Invoice, sets XmlText and returns
    // it as UTF-8, ready to send unless Refusal says otherwise. A document that is
    // not there gives an invoice of empty texts (the writer leaves the elements out).
    QByteArray BuildInvoice(int rcId, int rcPos);
    // Why the built invoice cannot be sent (InvoiceRefusal: a VAT group whose
    // returns outweigh its sales), in words for the clerk; empty when it can. No
    // road sends an invoice with a refusal.
    QString Refusal;

    // The built invoice and the writer that wrote it (its Validate checks XsdFile).
    const TInvoice &Invoice() const;
    TInvoiceXML &Writer();
    // The last built invoice XML, pretty-printed (PrettyPrintXml with 3 blanks).
    QString XmlText;
    TMyDataDocument Document;
    std::vector<TMyDataTaxRow> Taxes;

    // The setting MYDATA_INV_XSD, created with "InvoicesDoc-v1.0.10.xsd" (the schema
    // the program comes with) when missing.
    static QString InvoiceSchemaSetting();
    // The statements a build of an ordinary (not delivery-note) document runs, in
    // order: ReceiptQry, PaymentQry, TaxesQry, ItemSaleQry (the benchmark's bare path).
    static QStringList GroupedDocumentStatements();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
