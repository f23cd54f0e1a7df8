/*
 * Adds up an invoice from its own lines and tax entries, and words the reasons why it cannot be
 * sent. Amounts are turned from text into whole cents, summed and written back, so the totals
 * match the two-decimal texts to the cent. SumInvoiceLines must run before InvoiceRefusal, which
 * tests the totals it writes.
 */
#include "MyDataInvoiceSummary.h"

#include <documents/model/PlatformLines.h>

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TMyDataInvoiceSummary", text);
}

// An amount as the invoice carries it (two decimals), in cents.
qint64 Cents(const QString &amount)
{
    // Rounds and does not cut: 0.29 times 100 is 28.999... in a double and must become 29.
    return std::llround(XmlToFloat(amount) * 100.0);
}

// Cents as the platform's amount text: "12.50", "-0.05", "0.00".
QString CentsText(qint64 cents)
{
    // The sign is handled apart from the digits, since the whole part of -5 cents is 0 and would
    // lose it: -5 becomes "-0.05".
    const qint64 whole = std::llabs(cents) / 100;
    const qint64 part = std::llabs(cents) % 100;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole)
        .arg(part, 2, 10, QLatin1Char('0'));
}

// The lines' classifications added up by type and category.
template<typename Entry>
std::vector<Entry> SumClassifications(
    const TInvoiceDetailsAr &lines, std::vector<Entry> TInvoiceDetails::*entries)
{
    // The map merges equal pairs and sorts by category and then type, so the result does not
    // depend on the order of the lines.
    std::map<std::pair<QString, QString>, qint64> sums;
    for (const TInvoiceDetails &line : lines)
        for (const Entry &entry : line.*entries)
            sums[{ entry.classificationCategory, entry.classificationType }] += Cents(entry.amount);
    std::vector<Entry> result;
    // The key holds the category first, but the entry is filled with the type first, hence the
    // swap.
    for (const auto &[key, cents] : sums)
        result.push_back({ key.second, key.first, CentsText(cents), {} });
    return result;
}

} // namespace

// Overwrites the totals and classifications of the summary, so it can be called again after the
// lines change.
void SumInvoiceLines(TInvoice &invoice)
{
    qint64 net = 0;
    qint64 vat = 0;
    for (const TInvoiceDetails &line : invoice.invoiceDetails) {
        net += Cents(line.netValue);
        vat += Cents(line.vatAmount);
    }
    qint64 taxes[5] = {};
    for (const TTaxesTotals &tax : invoice.taxesTotals) {
        const int type = tax.taxType.toInt();
        // Text that is not a number gives 0 and falls outside the range, so such an entry is in no
        // total.
        if (type >= 1 && type <= 5)
            taxes[type - 1] += Cents(tax.taxAmount);
    }
    const auto [withheld, fees, other, stamp, deductions]
        = std::tuple { taxes[0], taxes[1], taxes[2], taxes[3], taxes[4] };
    TInvoiceSummary &s = invoice.invoiceSummary;
    s.totalNetValue = CentsText(net);
    s.totalVatAmount = CentsText(vat);
    s.totalWithheldAmount = CentsText(withheld);
    s.totalFeesAmount = CentsText(fees);
    s.totalOtherTaxesAmount = CentsText(other);
    s.totalStampDutyAmount = CentsText(stamp);
    s.totalDeductionsAmount = CentsText(deductions);
    // Withheld tax and deductions lower the gross value, the other taxes raise it: net 100.00, VAT
    // 24.00, withheld 20.00 and fees 5.00 give 109.00.
    s.totalGrossValue = CentsText(net + vat - withheld + fees + stamp + other - deductions);
    s.incomeClassification
        = SumClassifications(invoice.invoiceDetails, &TInvoiceDetails::incomeClassification);
    s.expensesClassification
        = SumClassifications(invoice.invoiceDetails, &TInvoiceDetails::expensesClassification);
}

QString VatCategoryText(const QString &vatCategory)
{
    return PlatformVatCategoryText(vatCategory);
}

namespace {

// Trimming removes the blank that is left when the series or the number is empty.
QString DocumentName(const TInvoice &invoice)
{
    const TInvoiceHeader &h = invoice.invoiceHeader;
    return QString(h.series + u' ' + h.aa).trimmed();
}

} // namespace

// Returns an empty text when nothing stands against sending. An invoice without lines is refused
// at once; otherwise all negative amounts are collected, so that the clerk sees them in one
// message.
QString InvoiceRefusal(const TInvoice &invoice)
{
    if (invoice.invoiceDetails.empty())
        return tr("Το παραστατικό %1 δεν μπορεί να σταλεί στην ΑΑΔΕ: δεν έχει καμία γραμμή, γιατί οι πωλήσεις και οι "
                  "επιστροφές του αλληλοαναιρούνται, και η ΑΑΔΕ δεν δέχεται παραστατικό χωρίς γραμμές.")
            .arg(DocumentName(invoice));
    QStringList lines;
    for (const TInvoiceDetails &line : invoice.invoiceDetails) {
        // Compared in cents, so "-0.00" does not count as negative. One negative classification is
        // enough to list the line.
        bool negative = Cents(line.netValue) < 0 || Cents(line.vatAmount) < 0;
        for (const TIncomeClassification &entry : line.incomeClassification)
            negative = negative || Cents(entry.amount) < 0;
        for (const TExpensesClassification &entry : line.expensesClassification)
            negative = negative || Cents(entry.amount) < 0;
        if (negative)
            lines << tr("- ΦΠΑ %1: καθαρή αξία %2, ΦΠΑ %3")
                         .arg(VatCategoryText(line.vatCategory), line.netValue, line.vatAmount);
    }
    const TInvoiceSummary &s = invoice.invoiceSummary;
    // The names are only marked for translation here and are translated by tr(name) when they are
    // used.
    const std::pair<const QString *, const char *> totals[] = {
        { &s.totalNetValue, QT_TRANSLATE_NOOP("TMyDataInvoiceSummary", "Σύνολο καθαρής αξίας") },
        { &s.totalVatAmount, QT_TRANSLATE_NOOP("TMyDataInvoiceSummary", "Σύνολο ΦΠΑ") },
        { &s.totalGrossValue, QT_TRANSLATE_NOOP("TMyDataInvoiceSummary", "Συνολική αξία") },
    };
    QStringList summary;
    for (const auto &[amount, name] : totals)
        if (Cents(*amount) < 0)
            summary << tr("- %1: %2").arg(tr(name), *amount);
    // The payment is no part of the summary but is listed with the totals.
    if (Cents(invoice.paymentMethods.amount) < 0)
        summary << tr("- Πληρωμή: %1").arg(invoice.paymentMethods.amount);
    if (lines.isEmpty() && summary.isEmpty())
        return {};
    QString text = tr("Το παραστατικό %1 δεν μπορεί να σταλεί στην ΑΑΔΕ, που δεν δέχεται αρνητικά ποσά:")
                       .arg(DocumentName(invoice));
    for (const QString &line : lines + summary)
        text += QStringLiteral("\r\n") + line;
    text += QStringLiteral("\r\n");
    // The advice to issue a credit document is given only when a line itself is negative. With
    // only a total or the payment below zero, the general sentence is used.
    text += !lines.isEmpty() ? tr("Οι επιστροφές υπερβαίνουν τις πωλήσεις της κατηγορίας ΦΠΑ: εκδώστε τες με "
                                  "πιστωτικό παραστατικό.")
                             : tr("Ένα ποσό του παραστατικού είναι αρνητικό.");
    return text;
}

// Puts the document's name before the validator's own messages, which are passed on unchanged
// except for the blanks around them.
QString SchemaRefusal(const TInvoice &invoice, const QString &errors)
{
    return tr("Το παραστατικό %1 δεν στάλθηκε στην ΑΑΔΕ: δεν περνά τον έλεγχο του σχήματός της:").arg(DocumentName(invoice))
        + QStringLiteral("\r\n") + errors.trimmed();
}
