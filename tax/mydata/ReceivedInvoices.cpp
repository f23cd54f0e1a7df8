/*
 * Turns invoices and classifications read from the myDATA platform into dataset rows, and turns
 * classification rows back into a classification record. The header and party helpers write into
 * the current row, so a document row is filled between Append and Post; AppendReceivedInvoiceRow
 * also adds what the local database holds for the same mark. Classification rows come in pairs,
 * one pair per invoice line, and ClassificationFromRows relies on that pairing and on the row
 * order when it reads them. The row styles are worked out from plain values alone, without a
 * table.
 */
#include "ReceivedInvoices.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>

#include <QScopeGuard>

namespace {

// The name of a code in a code table; empty when the code is empty or unknown.
QString ReceivedCodeName(const char *nameField, const char *table, const char *codeField, const QString &code)
{
    // A blank code ends here without a lookup. Unset default settings and the padding entries of
    // FillReadBackRows both arrive with empty codes.
    if (code.trimmed().isEmpty())
        return QString();
    QVariant value;
    // The trim above serves only the blank test, and the lookup gets the code as it was passed. A
    // caller whose code may carry spaces trims it first, as FillInvoiceHeaderFields does with the
    // payment type.
    if (!LookupValue(QLatin1String(nameField), QLatin1String(table), QLatin1String(codeField), code, value))
        return QString();
    return value.toString();
}

QString ClassificationTypeName(const QString &code)
{
    return ReceivedCodeName("CLT_NAME", "MYDATA_CLASSIFICATIONTYPE", "CLT_CODE", code);
}

QString ClassificationCategoryName(const QString &code)
{
    return ReceivedCodeName("CLS_NAME", "MYDATA_CLASSIFICATIONCATEGORY", "CLS_CODE", code);
}

// Writes into the current row, so the caller must already have the row in insert or edit state.
void SetReceived(TDataSet &table, const char *field, const QVariant &value)
{
    table.FieldByName(QLatin1String(field)).SetValue(value);
}

void SetReceivedText(TDataSet &table, const char *field, const QString &value)
{
    table.FieldByName(QLatin1String(field)).SetAsString(value);
}

// Appends and posts one complete row, so the caller needs no Append or Post of its own. A line
// number that is not a number is stored as 0, because toInt returns 0 on failure. The default rows
// pass an invalid QVariant as the amount, which stands for "no amount yet" and not for zero.
void AddClassificationRow(TDataSet &rows, const QString &line, const QString &type, const QString &typeName,
                          const QString &category, const QString &categoryName, const QVariant &amount)
{
    rows.Append();
    SetReceived(rows, "D_LINE", line.toInt());
    SetReceivedText(rows, "D_CLASSIFICATIONTYPE", type);
    SetReceivedText(rows, "D_CLASSIFICATIONTYPENAME", typeName);
    SetReceivedText(rows, "D_CLASSIFICATIONCATEGORY", category);
    SetReceivedText(rows, "D_CLASSIFICATIONCATEGORYNAME", categoryName);
    SetReceived(rows, "D_AMOUNT", amount);
    rows.Post();
}

// One body for the expense and the income arrays: it needs only a line number and a
// classifications vector whose entries have type, category and amount.
template<typename Lines>
void FillReadBackRows(TDataSet &rows, const Lines &lines)
{
    rows.Close();
    rows.Open();
    for (const auto &line : lines) {
        // Two rows are added even when the line has fewer entries, because ClassificationFromRows
        // takes the rows two at a time. A line with one classification gives a filled row and a
        // row with empty codes; adding only one row would join it with the first row of the next
        // line.
        for (size_t k = 0; k < 2; ++k) {
            // The size test keeps the index inside the vector, and a missing entry is replaced by
            // a default-built one of the same type. Entries past the second are not shown.
            const auto entry = k < line.classifications.size() ? line.classifications[k]
                                                               : typename decltype(line.classifications)::value_type{};
            AddClassificationRow(rows, line.lineNumber, entry.classificationType,
                                 ClassificationTypeName(entry.classificationType), entry.classificationCategory,
                                 ClassificationCategoryName(entry.classificationCategory),
                                 XmlToFloat(entry.amount));
        }
    }
    rows.First();
}

// True for text that toInt accepts after trimming, so "3" and " 3 " pass while "", "3.5" and a
// number too large for an int do not.
bool IsWholeNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// Categories count from 1 and the array from 0, so "2" reads letters[1], which is "Β".
QString MyDataVatLetter(const QString &vatCategory)
{
    static const char *const letters[] = {"Γ", "Β", "Α", "Γ-Ν", "Β-Ν", "Α-Ν", "Ε"};
    bool ok = false;
    const int category = vatCategory.trimmed().toInt(&ok);
    // Keeps the index inside the seven letters; a change to the array must change the upper bound
    // as well.
    if (!ok || category < 1 || category > 7)
        return QString();
    return QString::fromUtf8(letters[category - 1]);
}

// Both kinds share most fields, so the fill functions can write to either table. The helpers for
// header and parties touch only shared fields, while AppendReceivedInvoiceRow also writes RC_ID,
// RC_POS and MY_METHOD and therefore needs the ExpenseClassification kind.
void AddReceivedDocumentFields(TDataSet &table, TReceivedTableKind kind)
{
    const bool books = kind == TReceivedTableKind::ElectronicBooks;
    table.AddField(QStringLiteral("H_ISSUEDATE"), ftString, 50);
    table.AddField(QStringLiteral("DOC"), ftString, 50);
    for (const char *field : {"I_AFM", "I_NAME"})
        table.AddField(QLatin1String(field), ftString, 50);
    table.AddField(QStringLiteral("P_AMOUNT"), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
    for (const char *field : {"MY_MARK", "MY_CLSMARK", "MY_CMARK", "I_COUNTRY", "I_BRANCH", "I_NUMBER", "I_POSTALCODE",
                              "I_CITY", "I_STREET", "C_AFM", "C_COUNTRY", "C_BRANCH", "C_NAME", "C_STREET", "C_NUMBER",
                              "C_POSTALCODE", "C_CITY", "H_SERIES"})
        table.AddField(QLatin1String(field), ftString, 50);
    for (const char *field : {"H_AA", "H_INVOICETYPE", "H_CURRENCY"})
        table.AddField(QLatin1String(field), ftString, 10);
    table.AddField(QStringLiteral("H_INVOICENAME"), ftString, 100);
    table.AddField(QStringLiteral("P_TYPE"), ftInteger);
    table.AddField(QStringLiteral("P_TYPEDESC"), ftString, 11);
    QList<const char *> totals = {"T_TOTALNETVALUE", "T_TOTALVATAMOUNT", "T_TOTALFEESAMOUNT", "T_TOTALGROSSVALUE"};
    // FillInvoiceHeaderFields does not set these four; code that fills a books row has to write
    // them itself.
    if (books)
        totals << "T_TOTALDEDUCTIONAMOUNT" << "T_TOTALOTHERAMOUNT" << "T_TOTALWITHHELDAMOUNT" << "T_TOTALSTAMPAMOUNT";
    for (const char *field : totals)
        table.AddField(QLatin1String(field), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
    table.AddField(QStringLiteral("RC_DOC"), ftString, books ? 16 : 20);
    if (books) {
        table.AddField(QStringLiteral("TR_MODE"), ftString, 50);
        table.AddField(QStringLiteral("XML_DATA"), ftMemo);
    } else {
        table.AddField(QStringLiteral("RC_ID"), ftInteger);
        table.AddField(QStringLiteral("RC_POS"), ftInteger);
        table.AddField(QStringLiteral("MY_METHOD"), ftSmallint);
    }
}

// The field names here are the ones AddClassificationRow writes and ClassificationFromRows reads,
// so a renamed field must change in all three.
void AddClassificationRowFields(TDataSet &rows)
{
    rows.AddField(QStringLiteral("D_LINE"), ftInteger);
    rows.AddField(QStringLiteral("D_CLASSIFICATIONTYPE"), ftString, 12);
    rows.AddField(QStringLiteral("D_CLASSIFICATIONTYPENAME"), ftString, 100);
    rows.AddField(QStringLiteral("D_CLASSIFICATIONCATEGORY"), ftString, 12);
    rows.AddField(QStringLiteral("D_CLASSIFICATIONCATEGORYNAME"), ftString, 100);
    rows.AddField(QStringLiteral("D_AMOUNT"), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
}

// Looks the mark up in MYDATA and takes the first row the query returns. The id, position and
// method stay QVariants, so a null column remains distinguishable from 0.
TMyDataMarkRow FindMyDataRow(const QString &mark)
{
    TMyDataMarkRow row;
    const auto query = fb::SelectRows(
        DataMod->IBTransaction,
        QStringLiteral("SELECT M.RC_ID, M.RC_POS, M.MY_METHOD, MY_CLASSIFICATIONMARK FROM MYDATA M WHERE M.MY_MARK=:MARK"),
        {{QStringLiteral("MARK"), mark}});
    // Without a row, Found stays false and the variants stay invalid. AppendReceivedInvoiceRow
    // uses such a result directly, without testing Found.
    if (!query->next())
        return row;
    row.Found = true;
    row.RcId = query->value(QStringLiteral("RC_ID"));
    row.RcPos = query->value(QStringLiteral("RC_POS"));
    row.Method = query->value(QStringLiteral("MY_METHOD"));
    row.ClassificationMark = query->value(QStringLiteral("MY_CLASSIFICATIONMARK")).toString();
    return row;
}

QString FindDocumentCode(const QVariant &rcId, const QVariant &rcPos)
{
    // A null or invalid key part is searched as 0, so the result of a failed FindMyDataRow can be
    // passed straight in.
    const auto key = [](const QVariant &value) { return value.isNull() ? 0 : value.toInt(); };
    // In SQL, joining text with a null gives null, so a document without a matching series yields
    // an empty code even though the outer join keeps its row.
    const QVariant code = fb::SelectValue(
        DataMod->IBTransaction,
        QStringLiteral("SELECT DS.DS_CODE || R.RC_NO AS RC_DOC FROM RECEIPT R LEFT OUTER JOIN DOCSERIES DS ON "
                       "DS.DS_ID=R.DS_ID WHERE R.RC_ID=:RCID AND R.RC_POS=:RCPOS"),
        {{QStringLiteral("RCID"), key(rcId)}, {QStringLiteral("RCPOS"), key(rcPos)}});
    return code.toString();
}

// Starts from MYDATA and not from RECEIPT, as the classification mark is stored there. The id and
// position together lead to the document, and a mark without a matching document gives null
// columns and so an empty text.
QString FindDocumentByClassification(const QString &classificationMark)
{
    return fb::SelectValue(DataMod->IBTransaction,
                           QStringLiteral("SELECT DS.DS_CODE || R.RC_NO AS RC_DOC FROM MYDATA M LEFT OUTER JOIN RECEIPT R "
                                          "ON R.RC_ID=M.RC_ID AND R.RC_POS=M.RC_POS LEFT OUTER JOIN DOCSERIES DS ON "
                                          "DS.DS_ID=R.DS_ID WHERE M.MY_CLASSIFICATIONMARK=:MARK"),
                           {{QStringLiteral("MARK"), classificationMark}})
        .toString();
}

void FillInvoiceHeaderFields(TDataSet &table, const TInvoice &invoice)
{
    const TInvoiceHeader &header = invoice.invoiceHeader;
    // Series and number are joined without a separator: series "A" and number "15" give "A15".
    SetReceivedText(table, "DOC", header.series + header.aa);
    SetReceivedText(table, "MY_MARK", invoice.mark);
    SetReceivedText(table, "MY_CMARK", invoice.cancelledByMark);
    SetReceivedText(table, "H_SERIES", header.series);
    SetReceivedText(table, "H_AA", header.aa);
    SetReceivedText(table, "H_ISSUEDATE", XmlDateToDisplay(header.issueDate));
    SetReceivedText(table, "H_INVOICETYPE", header.invoiceType);
    SetReceivedText(table, "H_CURRENCY", header.currency);
    SetReceivedText(table, "H_INVOICENAME",
                    ReceivedCodeName("INV_NAME", "MYDATA_INVOICETYPES", "INV_CODE", header.invoiceType));
    const QString paymentType = invoice.paymentMethods.type.trimmed();
    // P_TYPE is an integer field, so the text is tested before conversion. Without the test, a
    // missing payment type would be stored as 0, which is a value and not an empty field.
    if (IsWholeNumber(paymentType)) {
        SetReceived(table, "P_TYPE", paymentType.toInt());
        SetReceivedText(table, "P_TYPEDESC", ReceivedCodeName("PMT_NAME", "MYDATA_PAYMENTS", "PMT_CODE", paymentType));
    }
    SetReceived(table, "P_AMOUNT", XmlToFloat(invoice.paymentMethods.amount));
    const TInvoiceSummary &summary = invoice.invoiceSummary;
    SetReceived(table, "T_TOTALNETVALUE", XmlToFloat(summary.totalNetValue));
    SetReceived(table, "T_TOTALVATAMOUNT", XmlToFloat(summary.totalVatAmount));
    SetReceived(table, "T_TOTALFEESAMOUNT", XmlToFloat(summary.totalFeesAmount));
    SetReceived(table, "T_TOTALGROSSVALUE", XmlToFloat(summary.totalGrossValue));
}

// Copies the parties as given and does not decide which is which; the caller chooses by argument
// order, so swapping the two swaps the I_* and C_* fields.
void FillInvoicePartyFields(TDataSet &table, const TParty &issuerSide, const TParty &counterpartSide)
{
    SetReceivedText(table, "I_AFM", issuerSide.vatNumber);
    SetReceivedText(table, "I_COUNTRY", issuerSide.country);
    SetReceivedText(table, "I_BRANCH", issuerSide.branch);
    SetReceivedText(table, "I_NAME", issuerSide.name);
    SetReceivedText(table, "I_CITY", issuerSide.address.city);
    SetReceivedText(table, "I_POSTALCODE", issuerSide.address.postalCode);
    SetReceivedText(table, "I_STREET", issuerSide.address.street);
    SetReceivedText(table, "I_NUMBER", issuerSide.address.number);
    SetReceivedText(table, "C_AFM", counterpartSide.vatNumber);
    SetReceivedText(table, "C_COUNTRY", counterpartSide.country);
    SetReceivedText(table, "C_BRANCH", counterpartSide.branch);
    SetReceivedText(table, "C_NAME", counterpartSide.name);
    SetReceivedText(table, "C_STREET", counterpartSide.address.street);
    SetReceivedText(table, "C_NUMBER", counterpartSide.address.number);
    SetReceivedText(table, "C_POSTALCODE", counterpartSide.address.postalCode);
    SetReceivedText(table, "C_CITY", counterpartSide.address.city);
}

// The invoice's own data goes in first, then the supplier's details where needed, then the stored
// mark data, and Post comes last because each step writes to the row that Append opened.
void AppendReceivedInvoiceRow(TDataSet &table, const TInvoice &invoice)
{
    table.Append();
    FillInvoiceHeaderFields(table, invoice);
    FillInvoicePartyFields(table, invoice.issuer, invoice.counterpart);
    // The supplier account is queried only when the invoice names no issuer, so a name from the
    // platform is never replaced.
    if (invoice.issuer.name.isEmpty()) {
        const auto supplier = fb::SelectRows(
            DataMod->IBTransaction,
            QStringLiteral("SELECT ACC_NAME, ACC_ADDR1, ACC_ZIP, ACC_AREA FROM ACCOUNT WHERE ACC_AFM=:AFM AND ACC_TYPE=1"),
            {{QStringLiteral("AFM"), invoice.issuer.vatNumber}});
        // An account without a name is ignored. Otherwise name, city, postal code and street are
        // replaced together, while VAT number, country, branch and street number keep the
        // invoice's values.
        if (supplier->next() && !supplier->value(QStringLiteral("ACC_NAME")).toString().isEmpty()) {
            SetReceivedText(table, "I_NAME", supplier->value(QStringLiteral("ACC_NAME")).toString());
            SetReceivedText(table, "I_CITY", supplier->value(QStringLiteral("ACC_AREA")).toString());
            SetReceivedText(table, "I_POSTALCODE", supplier->value(QStringLiteral("ACC_ZIP")).toString());
            SetReceivedText(table, "I_STREET", supplier->value(QStringLiteral("ACC_ADDR1")).toString());
        }
    }
    // For a mark unknown to MYDATA these fields get empty values, and the empty classification
    // mark is what makes ExpenseListRowStyle choose light red.
    const TMyDataMarkRow stored = FindMyDataRow(invoice.mark);
    SetReceivedText(table, "MY_CLSMARK", stored.ClassificationMark);
    SetReceived(table, "RC_ID", stored.RcId);
    SetReceived(table, "RC_POS", stored.RcPos);
    SetReceived(table, "MY_METHOD", stored.Method);
    SetReceivedText(table, "RC_DOC", FindDocumentCode(stored.RcId, stored.RcPos));
    table.Post();
}

// Looks the names up once, so FillDefaultClassificationRows can repeat them on each line without a
// query. The codes have to be read first, because the name lookups use them.
TExpenseClassificationDefaults TExpenseClassificationDefaults::Read()
{
    TExpenseClassificationDefaults defaults;
    defaults.Category = GetAppInfoValue(QStringLiteral("MYDATA_EXP_CATEGORY"), QString());
    defaults.E3Type = GetAppInfoValue(QStringLiteral("MYDATA_EXP_E3TYPE"), QString());
    defaults.VatType = GetAppInfoValue(QStringLiteral("MYDATA_EXP_VATTYPE"), QString());
    defaults.E3TypeName = ClassificationTypeName(defaults.E3Type);
    defaults.VatTypeName = ClassificationTypeName(defaults.VatType);
    defaults.CategoryName = ClassificationCategoryName(defaults.Category);
    return defaults;
}

void FillDefaultClassificationRows(TDataSet &rows, const TInvoice &invoice,
                                   const TExpenseClassificationDefaults &defaults)
{
    rows.Close();
    rows.Open();
    for (const TInvoiceDetails &line : invoice.invoiceDetails) {
        // The order of the two calls matters: ClassificationFromRows turns the first row of a pair
        // into entry 0 (E3 type) and the second into entry 1 (VAT type).
        AddClassificationRow(rows, line.lineNumber, defaults.E3Type, defaults.E3TypeName, defaults.Category,
                             defaults.CategoryName, QVariant());
        AddClassificationRow(rows, line.lineNumber, defaults.VatType, defaults.VatTypeName, defaults.Category,
                             defaults.CategoryName, QVariant());
    }
    rows.First();
}

void FillClassificationRows(TDataSet &rows, const TExpensesClassificationDetailDataArr &lines)
{
    FillReadBackRows(rows, lines);
}

void FillClassificationRows(TDataSet &rows, const TIncomeClassificationDetailDataArr &lines)
{
    FillReadBackRows(rows, lines);
}

// Relies on the rows being in the order they were filled. For rows numbered 1, 1, 2, 2 it builds
// lines "1" and "2" with two entries each; a single row added or removed in the middle would shift
// all later pairs. The transaction mode is not set here, unlike in RejectionOf.
TInvoiceExpensesClassification ClassificationFromRows(TDataSet &rows, const QString &invoiceMark)
{
    TInvoiceExpensesClassification classification;
    classification.invoiceMark = invoiceMark;
    // Reads whichever row is current and returns a copy, so the result stays valid after the table
    // moves on.
    const auto entry = [&rows] {
        TExpensesClassification value;
        value.classificationType = rows.FieldByName(QStringLiteral("D_CLASSIFICATIONTYPE")).AsString();
        value.classificationCategory = rows.FieldByName(QStringLiteral("D_CLASSIFICATIONCATEGORY")).AsString();
        value.amount = FloatToXml(rows.FieldByName(QStringLiteral("D_AMOUNT")).AsFloat());
        return value;
    };
    rows.DisableControls();
    // Runs on every way out, an exception included, so bound controls are not left disabled. The
    // move to the first row comes before they are enabled again.
    const auto restore = qScopeGuard([&rows] {
        rows.First();
        rows.EnableControls();
    });
    rows.First();
    while (!rows.Eof()) {
        TExpensesClassificationDetailData line;
        // Only the first row of the pair gives the line number; the D_LINE of the second is not
        // compared with it.
        line.lineNumber = QString::number(rows.FieldByName(QStringLiteral("D_LINE")).AsInteger());
        line.classifications.push_back(entry());
        rows.Next();
        // With an odd number of rows the last line gets one entry. The test also prevents reading
        // a row past the end.
        if (!rows.Eof()) {
            line.classifications.push_back(entry());
            rows.Next();
        }
        classification.lines.push_back(line);
    }
    return classification;
}

TInvoiceExpensesClassification RejectionOf(const QString &invoiceMark)
{
    TInvoiceExpensesClassification rejection;
    rejection.invoiceMark = invoiceMark;
    rejection.transactionMode = QStringLiteral("1");
    return rejection;
}

// The two flags are independent. With no cancel mark, method 1 and no classification mark, the row
// is both struck out and light red.
TReceivedRowStyle ExpenseListRowStyle(const QString &cancelMark, const QVariant &method,
                                      const QString &classificationMark)
{
    TReceivedRowStyle style;
    style.StrikeOut = !cancelMark.isEmpty() || (!method.isNull() && method.toInt() == 1);
    style.LightRed = classificationMark.isEmpty();
    return style;
}

// Sets at most one flag, since the first matching rule ends the chain. In the Transmitted list a
// row with a cancel mark and an empty mark is only struck out. In the ExpenseClassifications list
// an empty mark is passed over, so a row with transaction mode "1" reaches the last rule and turns
// light red.
TReceivedRowStyle BooksRowStyle(TBooksList list, const QString &cancelMark, const QString &mark,
                                const QString &transactionMode)
{
    TReceivedRowStyle style;
    if (!cancelMark.isEmpty() && list != TBooksList::Cancellations)
        style.StrikeOut = true;
    else if (mark.isEmpty() && list != TBooksList::ExpenseClassifications)
        style.LightRed = true;
    else if (!transactionMode.isEmpty())
        style.LightRed = true;
    return style;
}
