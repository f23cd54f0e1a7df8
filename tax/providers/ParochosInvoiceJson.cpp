/*
 * Composes the invoice JSON from the optional data sets of one document, member by member in a
 * fixed order. A small writer copies fields of a row into a JSON object and notes the required
 * ones that are null, while the main function decides which objects exist, which sets must have a
 * row and which members are required. Those decisions rest on publishType, transmissionType and
 * two flags read from the header row, so the header is handled before the lines, payments and
 * delivery-note part. Missing rows stop the build with an exception; missing values only end up in
 * the list.
 */
#include "ParochosInvoiceJson.h"

#include "EProviderError.h"
#include "InvProvider.h"
#include "VJsonData.h"

#include <core/json/jsonarray.h>
#include <core/json/jsondocument.h>

#include <initializer_list>

namespace {

// Writes the members of one data-set row, in the order given; the second value of
// each pair says whether the member is required. A required member written as
// null is listed under the object and row set by At.
class TInvoiceJsonWriter final
{
public:
    // The list is not owned and may be null, in which case null members are written the same way
    // but nobody is told.
    explicit TInvoiceJsonWriter(QList<TMissingJsonMember> *missing)
        : m_missing(missing)
    {
    }

    // The object (and 1-based row of an array, 0 for none) the next members belong to.
    void At(const char *object, int row = 0)
    {
        // The position stays in force until the next call, so each object needs its own At before
        // its members are written; otherwise a null member is reported under the previous object.
        // It has no influence on the JSON itself.
        m_object = QLatin1String(object);
        m_row = row;
    }

    void Members(TJsonStruct &json, const TJsonDataSet &set, const QVariantHash &row,
                 std::initializer_list<std::pair<const char *, bool>> members) const
    {
        for (const auto &[key, required] : members)
            Member(json, set, row, QLatin1String(key), required);
    }
    void Member(TJsonStruct &json, const TJsonDataSet &set, const QVariantHash &row, const QString &key,
                bool required = false) const
    {
        // The callback holds key by reference, so it may only run while this call is in progress.
        // It reports the object and row set last by At, along with the key.
        AddFieldToJson(json, set, row, key, required, [this, &key](const QString &) {
            if (m_missing)
                m_missing->append({m_object, key, m_row});
        });
    }

private:
    QList<TMissingJsonMember> *m_missing;
    QString m_object;
    int m_row = 0;
};

// The first row of a data set that is given and has one.
const QVariantHash *FirstRow(const std::optional<TJsonDataSet> &set)
{
    // The pointer leads into the caller's set and is valid only while that set is left unchanged.
    // A set that was not given and one without rows both come back as null.
    return set && !set->IsEmpty() ? &set->Rows.front() : nullptr;
}

// The first row of a data set that must have one, else the text raised.
const QVariantHash &RequiredRow(const std::optional<TJsonDataSet> &set, const QString &missing)
{
    // The text is raised as it stands, so it has to be one the user can read.
    if (!set || set->IsEmpty())
        throw EProviderError(missing);
    return set->Rows.front();
}

bool IsNumber(const QVariant &value, int number)
{
    // A null value has to fail here and not count as 0, which matters for message type 0.
    if (!value.isValid() || value.isNull())
        return false;
    bool ok = false;
    // Reading through text lets an integer 1, the text " 1 " and the text "1.0" all equal 1,
    // whatever type the database field has. Empty or non-numeric text sets ok to false and matches
    // nothing.
    const double read = value.toString().trimmed().toDouble(&ok);
    return ok && read == number;
}

void AddErpTexts(const TInvoiceJsonWriter &writer, TJsonStruct &json, const TJsonDataSet &set,
                 const QVariantHash &row, const char *prefix, int from, int to)
{
    // Both ends are included: prefix "text" with 1 to 4 writes text1Erp, text2Erp, text3Erp and
    // text4Erp. The data set needs a field under each of these names.
    for (int i = from; i <= to; ++i)
        writer.Member(json, set, row, QLatin1String(prefix) + QString::number(i) + QStringLiteral("Erp"));
}

} // namespace

QString BuildParochosInvoiceJson(const TProvider &provider, const QString &externalSystemId,
                                 const QString &identifier, const QString &printProfileCode,
                                 qint32 transmissionType, quint8 publishType, const TProviderInvoiceData &data,
                                 QList<TMissingJsonMember> *missing)
{
    TInvoiceJsonWriter writer(missing);
    // Being a public-sector document only switches the required flag of certain members, such as
    // paymentTerms, partyName and cpvCode. Their place in the JSON is the same for other
    // documents.
    const bool b2g = publishType == 2;

    TJsonDocument root;
    root.AddString(QStringLiteral("externalSystemId"), externalSystemId);
    root.AddString(QStringLiteral("identifier"), identifier);
    root.AddFloat(QStringLiteral("transmissionType"), transmissionType);
    // The invoice object is filled through this pointer until the end of the function, while root
    // holds the whole tree for the final ToText.
    TJsonObject *invoice = root.AddObject(QStringLiteral("source"))->AddObject(QStringLiteral("invoice"));
    // For other transmission types the member is left out altogether, not written empty.
    if (transmissionType == 1)
        invoice->AddString(QStringLiteral("printProfileCode"), printProfileCode);

    {
        // A document needs an issuer row in any case, so this is the first check that can stop the
        // build; for a set without a document this is the text the user sees.
        const QVariantHash &row = RequiredRow(data.Issuer, QStringLiteral("Δεν υπάρχει εκδότης"));
        TJsonObject &issuer = *invoice->AddObject(QStringLiteral("issuer"));
        writer.At("issuer");
        writer.Members(issuer, *data.Issuer, row,
                       {{"vatNumber", true}, {"branch", false}, {"country", true}, {"city", false},
                        {"street", false}, {"streetNumber", false}, {"postalCode", false}, {"email", false},
                        {"bank1Erp", false}, {"bank2Erp", false}, {"bank3Erp", false}, {"iban1Erp", false},
                        {"iban2Erp", false}, {"iban3Erp", false}, {"gemiErp", false}, {"doyErp", false},
                        {"phone1Erp", false}, {"phone2Erp", false}, {"jobErp", false}, {"nameErp", false},
                        {"dNameErp", false}, {"webPageErp", false}, {"titleErp", false}, {"regionErp", false}});
        AddErpTexts(writer, issuer, *data.Issuer, row, "text", 1, 4);
    }
    {
        const QVariantHash &row = RequiredRow(data.Counterpart, QStringLiteral("Δεν υπάρχει παραλήπτης"));
        TJsonObject &counterpart = *invoice->AddObject(QStringLiteral("counterpart"));
        writer.At("counterpart");
        writer.Members(counterpart, *data.Counterpart, row,
                       {{"vatNumber", true}, {"branch", false}, {"name", true}, {"country", true}, {"city", false},
                        {"street", false}, {"streetNumber", false}, {"postalCode", false}, {"email", false},
                        {"phoneErp", false}, {"jobErp", false}, {"doyErp", false}, {"countryErp", false},
                        {"oldBalanceErp", false}, {"newBalanceErp", false}});
        AddErpTexts(writer, counterpart, *data.Counterpart, row, "text", 1, 4);
    }
    {
        // The object is added before the row is looked up, so a document without a representative
        // still sends the object, with no members in it. The delivery address, tax totals,
        // correlated invoices and publish details below follow the same pattern.
        TJsonObject &representative = *invoice->AddObject(QStringLiteral("representative"));
        writer.At("representative");
        if (const QVariantHash *row = FirstRow(data.Representative))
            writer.Members(representative, *data.Representative, *row, {{"vatNumber", false}, {"name", false}});
    }
    {
        TJsonObject &delivery = *invoice->AddObject(QStringLiteral("deliveryAddress"));
        writer.At("deliveryAddress");
        if (const QVariantHash *row = FirstRow(data.DeliveryAddress))
            writer.Members(delivery, *data.DeliveryAddress, *row,
                           {{"country", false}, {"city", false}, {"street", false}, {"streetNumber", false},
                            {"postalCode", false}, {"partyName", b2g}});
    }

    // Both flags are read from the header row and used again much further down: despatch decides
    // about the payments, and either of them brings in the delivery-note addresses. Without header
    // data both stay false.
    bool deliveryNote = false;
    bool despatch = false;
    TJsonObject &header = *invoice->AddObject(QStringLiteral("invoiceHeader"));
    writer.At("invoiceHeader");
    // A header set that is not given leaves an empty object, while one that is given without rows
    // raises. The summary below makes the same distinction.
    if (data.InvoiceHeader) {
        const QVariantHash &row = RequiredRow(data.InvoiceHeader, QStringLiteral("Δεν υπάρχει παραστατικό"));
        const TJsonDataSet &set = *data.InvoiceHeader;
        deliveryNote = IsNumber(FindJsonField(set, row, QStringLiteral("isDeliveryNote")), 1);
        // Invoice type "9.3" leaves out invoiceTypeUbl, currency and the payments, and gets
        // otherDeliveryNoteHeader even when isDeliveryNote is 0.
        despatch = FindJsonField(set, row, QStringLiteral("invoiceType")).toString() == QLatin1String("9.3");
        writer.Members(header, set, row,
                       {{"series", true}, {"aa", true}, {"issueDate", false}, {"dueDate", false},
                        {"paymentTerms", b2g}, {"dispatchDate", false}, {"invoiceNote", false},
                        {"invoiceCode", false}, {"invoiceType", true}});
        // The header members are split over several calls because these two sit in the middle of
        // the fixed order and depend on the type.
        if (!despatch)
            writer.Members(header, set, row, {{"invoiceTypeUbl", true}, {"currency", true}});
        writer.Members(header, set, row,
                       {{"selfPricing", false}, {"movePurpose", false}, {"fuelInvoice", false},
                        {"issueDateErp", false}, {"issueTimeErp", false}, {"invoiceTypeErp", false},
                        {"movePurposeErp", false}, {"sendTypeErp", false}, {"vehicleErp", false},
                        {"commentErp", false}, {"vatExeptionErp", false}});
        AddErpTexts(writer, header, set, row, "text", 1, 4);
        // With isDeliveryNote equal to 1, a null OtherMovePurposeTitle is listed as missing; with
        // 0 the title may be null without notice.
        writer.Members(header, set, row,
                       {{"vehicleNumber", false}, {"OtherMovePurposeTitle", deliveryNote},
                        {"isDeliveryNote", deliveryNote}});
    }

    if (!data.InvoiceLines || data.InvoiceLines->IsEmpty())
        throw EProviderError(QStringLiteral("Δεν υπάρχουν κινήσεις"));
    TJsonArray &details = *invoice->AddArray(QStringLiteral("invoiceDetails"));
    int lineNumber = 0;
    for (const QVariantHash &row : data.InvoiceLines->Rows) {
        // Counting starts at 1, because row 0 marks an object outside an array. A null quantity on
        // the third line is thus listed as invoiceDetails, row 3.
        writer.At("invoiceDetails", ++lineNumber);
        const TJsonDataSet &set = *data.InvoiceLines;
        // A line with a tax category is written as a tax line: the classification members are left
        // out and taxInfo is filled. A line without one gets the classifications and an empty
        // taxInfo.
        const bool hasTax = !FindJsonField(set, row, QStringLiteral("taxCategory")).toString().isEmpty();
        TJsonObject &line = *details.AddObject();
        writer.Members(line, set, row,
                       {{"lineNumber", false}, {"recType", false}, {"quantity", true}, {"quantity15", false},
                        {"entityName", true}, {"invoiceDetailType", false}, {"fuelCode", false},
                        {"netValue", true}, {"totalValue", false}, {"vatCategory", true},
                        {"vatCategoryUbl", true}, {"vatExemption", false}, {"vatExemptionUbl", false},
                        {"vatAmount", true}, {"vatPercent", true}, {"measurementUnit", true},
                        {"measurementUnitUbl", true}, {"lineComments", false}});
        if (!hasTax)
            writer.Members(line, set, row,
                           {{"classificationCategory", false}, {"classificationType", false},
                            {"classificationVatType", false}});
        // Keys such as vatExeptionErp have to be spelled exactly as the fields of the data set.
        // Changing the spelling on one side alone leaves the member without a field, and the build
        // raises.
        writer.Members(line, set, row,
                       {{"cpvCode", b2g}, {"taricNo", b2g}, {"codeErp", false}, {"barcodeErp", false},
                        {"discountErp", false}, {"priceErp", false}, {"measurementUnitErp", false},
                        {"vatExeptionErp", false}});
        AddErpTexts(writer, line, set, row, "text", 1, 4);
        AddErpTexts(writer, line, set, row, "num", 1, 4);
        TJsonObject &taxInfo = *line.AddObject(QStringLiteral("taxInfo"));
        if (hasTax)
            writer.Members(taxInfo, set, row,
                           {{"taxCategory", false}, {"taxCategoryUbl", false}, {"underlyingValue", false},
                            {"taxPercent", false}});
    }

    if (!despatch) {
        // Payments are mandatory for each document except invoice type 9.3, even when the payment
        // set was not handed over at all.
        if (!data.PaymentMethods || data.PaymentMethods->IsEmpty())
            throw EProviderError(QStringLiteral("Δεν υπάρχουν πληρωμές"));
        TJsonArray &payments = *invoice->AddArray(QStringLiteral("paymentMethods"));
        int paymentNumber = 0;
        for (const QVariantHash &row : data.PaymentMethods->Rows) {
            writer.At("paymentMethods", ++paymentNumber);
            const TJsonDataSet &set = *data.PaymentMethods;
            // Type 7 is treated as a card payment and needs the terminal's data. With
            // transmissionType 1 a null signature or transactionId on such a row is listed as
            // missing; a null terminalId or nspCode is listed only when transmissionType is 5 as
            // well.
            const bool card = IsNumber(FindJsonField(set, row, QStringLiteral("type")), 7);
            TJsonObject &payment = *payments.AddObject();
            writer.Members(payment, set, row,
                           {{"type", false}, {"amount", false}, {"signature", card}, {"transactionId", card},
                            {"tipAmount", card}, {"terminalId", card && transmissionType == 5},
                            {"nspCode", card && transmissionType == 5}, {"paymenttype", card}});
        }
    }

    if (deliveryNote || despatch) {
        // The object goes inside invoiceHeader, after its other members, although lines and
        // payments have been written in between. The header reference therefore has to stay usable
        // across those additions.
        TJsonObject &other = *header.AddObject(QStringLiteral("otherDeliveryNoteHeader"));
        writer.At("otherDeliveryNoteHeader");
        const QVariantHash *loading = FirstRow(data.LoadingAddress);
        const QVariantHash *completion = FirstRow(data.CompletionAddress);
        TJsonObject &loadingAddress = *other.AddObject(QStringLiteral("loadingAddress"));
        if (loading)
            writer.Members(loadingAddress, *data.LoadingAddress, *loading,
                           {{"street", false}, {"number", false}, {"postalCode", false}, {"city", false}});
        // Despite the shared name, this address comes from CompletionAddress; the DeliveryAddress
        // set feeds the deliveryAddress object directly under the invoice.
        TJsonObject &deliveryAddress = *other.AddObject(QStringLiteral("deliveryAddress"));
        if (completion)
            writer.Members(deliveryAddress, *data.CompletionAddress, *completion,
                           {{"street", false}, {"number", false}, {"postalCode", false}, {"city", false}});
        // The branch numbers come from the same rows as the addresses but are written one level
        // higher, after both address objects.
        if (loading)
            writer.Member(other, *data.LoadingAddress, *loading, QStringLiteral("startShippingBranch"));
        if (completion)
            writer.Member(other, *data.CompletionAddress, *completion, QStringLiteral("completeShippingBranch"));
    }

    {
        TJsonObject &taxes = *invoice->AddObject(QStringLiteral("taxesTotals"));
        writer.At("taxesTotals");
        if (const QVariantHash *row = FirstRow(data.TaxesTotals))
            writer.Members(taxes, *data.TaxesTotals, *row,
                           {{"taxType", false}, {"taxCategory", false}, {"taxCategoryUbl", false},
                            {"underlyingValue", false}, {"taxAmount", false}, {"taxPercent", false}});
    }
    {
        TJsonObject &correlated = *invoice->AddObject(QStringLiteral("correlatedInvoices"));
        writer.At("correlatedInvoices");
        if (const QVariantHash *row = FirstRow(data.CorrelatedInvoices))
            writer.Members(correlated, *data.CorrelatedInvoices, *row, {{"extSystemId", false}, {"mark", false}});
    }
    {
        TJsonObject &summary = *invoice->AddObject(QStringLiteral("invoiceSummary"));
        writer.At("invoiceSummary");
        if (data.InvoiceSummary) {
            const QVariantHash &row = RequiredRow(data.InvoiceSummary, QStringLiteral("Δεν υπάρχουν σύνολα"));
            const TJsonDataSet &set = *data.InvoiceSummary;
            writer.Members(summary, set, row, {{"totalNetValue", false}, {"totalVatAmount", false}, {"totalValue", true}});
            // The numbered groups yield vat1Erp to vat5Erp, then totalNetValue1Erp to
            // totalNetValue5Erp, then the VAT amounts, so slot 3 of each group belongs together.
            AddErpTexts(writer, summary, set, row, "vat", 1, 5);
            AddErpTexts(writer, summary, set, row, "totalNetValue", 1, 5);
            AddErpTexts(writer, summary, set, row, "totalVatValue", 1, 5);
            writer.Members(summary, set, row, {{"totalQuantityErp", false}, {"totalDiscountErp", false}});
            AddErpTexts(writer, summary, set, row, "text", 1, 4);
            AddErpTexts(writer, summary, set, row, "num", 1, 4);
            writer.Member(summary, set, row, QStringLiteral("totalNetValueBeforeDiscountErp"));
        }
    }
    // The value 0 stands for no publishing type, and the member is then absent.
    if (publishType != 0)
        invoice->AddFloat(QStringLiteral("publishType"), publishType);
    {
        TJsonObject &publish = *invoice->AddObject(QStringLiteral("publishDetails"));
        writer.At("publishDetails");
        // The last two keys contain one backslash each, as in budget\type; the doubled one is only
        // C++ escaping. The data set has to use the same key text.
        if (const QVariantHash *row = FirstRow(data.PublishDetails))
            writer.Members(publish, *data.PublishDetails, *row,
                           {{"contractingAuthorityID", b2g}, {"contractIdentifier", b2g},
                            {"organizationalUnitName", b2g}, {"organizationalUnitCode", b2g},
                            {"budget\\type", b2g}, {"budget\\identifier", b2g}});
    }
    {
        TJsonArray &messages = *invoice->AddArray(QStringLiteral("Messages"));
        writer.At("Messages");
        if (data.Messages) {
            for (const QVariantHash &row : data.Messages->Rows) {
                const TJsonDataSet &set = *data.Messages;
                // A message cannot be sent without a template, so a row with an empty
                // templateIdentifier is passed over without raising or being listed.
                if (FindJsonField(set, row, QStringLiteral("templateIdentifier")).toString().isEmpty())
                    continue;
                const QVariant type = FindJsonField(set, row, QStringLiteral("type"));
                // Type 0 goes out only with the provider's EmailMessages switch on and type 1 only
                // with SmsMessages on; a row of any other type is passed over. When both switches
                // are off, Messages is an empty array.
                if (!(IsNumber(type, 0) && provider.EmailMessages) && !(IsNumber(type, 1) && provider.SmsMessages))
                    continue;
                writer.Members(*messages.AddObject(), set, row,
                               {{"type", true}, {"recipients", true}, {"cc", false}, {"templateIdentifier", false}});
            }
        }
    }
    // The code is read from the provider and not passed in, so the caller has to set or clear it
    // before the build. It is written even when empty.
    invoice->AddString(QStringLiteral("delayedProcessCode"), provider.DelayedProcessCode);
    return root.ToText();
}
