#pragma once

#include "MyDataXML.h"

#include <QStringList>

// Reads what the tax platform answers: the outcome of a send, cancellation or
// classification, the continuation token of a paged fetch, and the documents a
// fetch returns. Fields keep their values until overwritten (see TMyData).
class TResponseXML final : public TXML
{
public:
    QString InvoiceUid, InvoiceMark, QrUrl;
    // The position (from 1) in the sent batch of the invoice the answer is about.
    QString Index;
    qint32 Status = MyDataSuccess;
    QString StatusText, CancellationMark, ClassificationMark, CancellationDate;
    QString NextPartitionKey, NextRowKey;
    bool HasMore = false;
    TErrors Errors;

    // Loads an answer (UTF-8 unless it declares otherwise); a text that is not
    // XML is kept as a parse error for the readers to raise.
    void LoadXml(const QByteArray &text);
    // Empties the loaded answer.
    void ClearDocument();
    // The root element's name without its prefix; empty when nothing readable is loaded.
    QString RootName() const;

    // The readers raise EMyDataError "XML Load error:" + reason when the loaded
    // answer is not XML. The document readers give at least one element; the
    // first one's mark is empty when the answer held none.
    void ParseResponse();
    TInvoices ParseInvoices() const;
    TInvoiceIncomeClassifications ParseIncomeClassifications() const;
    TInvoiceExpensesClassifications ParseExpensesClassifications() const;
    TCancels ParseCancelledInvoices() const;

    // The uid of each invoice of a sent InvoicesDoc, in the order of the batch;
    // empty when the text is not XML.
    static QStringList SentInvoiceUids(const QByteArray &invoicesDoc);

    // The number after "Line:" / "Position:" up to the next "."; -1 when the
    // message has none or it is not a number.
    static qint32 ParseErrorLine(const QString &message);
    static qint32 ParseErrorPosition(const QString &message);
    // A syntax-error message without its "Line: n. Position: n." part.
    static QString StripErrorPosition(const QString &message);

private:
    void CheckLoaded() const;
};
