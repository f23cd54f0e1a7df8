#pragma once

#include "MyDataTypes.h"

#include <QString>
#include <QVariant>

class TDataSet;

// The tables of the received-invoice windows (expense classification, the search
// of the electronic books) and how their rows are filled from the platform's
// records. The field names are the ones the invoice view and the classification
// dialog bind to.

// Which window's document table: the expense classification list has the key of
// the matched purchase document and the rejection flag; the books search has the
// transaction mode, the entry's XML text and four more totals.
enum class TReceivedTableKind { ExpenseClassification, ElectronicBooks };

// The VAT letter of a line's VAT category ("1" "Γ", "4" "Γ-Ν", "7" "Ε"); empty for any other.
QString MyDataVatLetter(const QString &vatCategory);

// Declares the document table's fields (ReceiptMDS); the table is then opened.
void AddReceivedDocumentFields(TDataSet &table, TReceivedTableKind kind);
// Declares the classification table's fields (Details2MDS): two rows per invoice line.
void AddClassificationRowFields(TDataSet &rows);

// What MYDATA holds about a received invoice's mark.
struct TMyDataMarkRow
{
    bool Found = false;
    QString ClassificationMark;
    QVariant RcId, RcPos, Method;
};
TMyDataMarkRow FindMyDataRow(const QString &mark);
// Series code and number of a document; empty when there is none.
QString FindDocumentCode(const QVariant &rcId, const QVariant &rcPos);
// Series code and number of the document whose classification has that mark; empty when none.
QString FindDocumentByClassification(const QString &classificationMark);

// The document, header, payment and totals fields of a row (the row in insert or
// edit): DOC, MY_MARK, MY_CMARK, H_*, P_*, T_*. A payment code that is not a
// whole number leaves P_TYPE and its name empty.
void FillInvoiceHeaderFields(TDataSet &table, const TInvoice &invoice);
// Fills the I_* fields from one party and the C_* fields from the other.
void FillInvoicePartyFields(TDataSet &table, const TParty &issuerSide, const TParty &counterpartSide);
// Appends the expense classification list's row of a received invoice: the
// header, the issuer (its name from the supplier of that VAT number when the
// answer has none), this business as counterpart, and what MYDATA and the matched
// purchase document say.
void AppendReceivedInvoiceRow(TDataSet &table, const TInvoice &invoice);

// The classification codes every line starts with (the myDATA settings) and their names.
struct TExpenseClassificationDefaults
{
    QString E3Type, E3TypeName, VatType, VatTypeName, Category, CategoryName;

    // MYDATA_EXP_E3TYPE, MYDATA_EXP_VATTYPE, MYDATA_EXP_CATEGORY and their names.
    static TExpenseClassificationDefaults Read();
};
// Empties the rows and adds two per invoice line, in line order: the E3 type, then the
// VAT type, both with the category and without an amount.
void FillDefaultClassificationRows(TDataSet &rows, const TInvoice &invoice,
                                   const TExpenseClassificationDefaults &defaults);
// Empties the rows and adds two per line of a classification read back from the
// platform, from its entries 0 and 1, with their names and amounts.
void FillClassificationRows(TDataSet &rows, const TExpensesClassificationDetailDataArr &lines);
void FillClassificationRows(TDataSet &rows, const TIncomeClassificationDetailDataArr &lines);

// The classification of an invoice from the rows, taken two at a time: one line per
// pair, its number from the first row, entry 0 from the first row and entry 1 from
// the second; amounts with two decimals ("0.00" when empty).
TInvoiceExpensesClassification ClassificationFromRows(TDataSet &rows, const QString &invoiceMark);
// The rejection of an invoice: transaction mode "1" and no lines.
TInvoiceExpensesClassification RejectionOf(const QString &invoiceMark);

// How a row of a received-document list is drawn.
struct TReceivedRowStyle
{
    bool StrikeOut = false;
    bool LightRed = false;
};
// The expense classification list: struck out when its issuer cancelled it or this
// business rejected it (MY_METHOD 1); light red while it has no classification mark.
TReceivedRowStyle ExpenseListRowStyle(const QString &cancelMark, const QVariant &method,
                                      const QString &classificationMark);

// The five lists of the books search, in the order of its choice.
enum class TBooksList { Transmitted, Others, Cancellations, ExpenseClassifications, IncomeClassifications };
// The books search, the first rule that applies: struck out when cancelled (not in
// the cancellation list); light red without a mark (not in the expense
// classification list); light red with a transaction mode (a rejection).
TReceivedRowStyle BooksRowStyle(TBooksList list, const QString &cancelMark, const QString &mark,
                                const QString &transactionMode);
