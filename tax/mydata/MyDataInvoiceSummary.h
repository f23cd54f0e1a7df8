#pragma once

#include "MyDataTypes.h"

#include <QString>

// The summary of an invoice as the platform checks it: each figure the sum of
// what the invoice itself sends, to the cent.
//
// totalNetValue and totalVatAmount are the sums of the lines' netValue and
// vatAmount; the five tax totals the sums of the taxesTotals entries of their
// type; totalGrossValue is net + VAT - withheld + fees + stamp duty + other taxes
// - deductions; the summary's classifications are the lines' classifications
// added up by type and category (ordered by category, then type). Every amount
// is read as the text the line carries, so the summary never differs from the
// lines by a rounding.
void SumInvoiceLines(TInvoice &invoice);

// Why the invoice cannot be sent as it stands, in words for the clerk; empty when
// it can. The platform takes no negative amount (its schema's AmountType): a line
// whose returns outweigh its sales is named with its VAT category and amounts, a
// summary figure or the payment below zero with its name. Nor an invoice without a
// line (a document whose sales and returns cancel out). Such an invoice is never
// sent: the platform would only refuse it.
QString InvoiceRefusal(const TInvoice &invoice);

// Why an invoice that fails the platform's schema is not sent, with the schema's
// words (errors), in words for the clerk.
QString SchemaRefusal(const TInvoice &invoice, const QString &errors);

// The rate a platform VAT category stands for ("1" gives "24%", "8" the words
// for lines without VAT); any other text as it is.
QString VatCategoryText(const QString &vatCategory);
