#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class TJsonStruct;

// One data set of the invoice JSON: its rows, each a set of fields named by the
// JSON member they feed ("vatNumber") or, for the values only the windows read,
// by their column name ("PR_MARK"). A null QVariant is a null value; the type of
// a value decides how it is written (text, number, boolean, date-time).
struct TJsonDataSet
{
    QString Name;
    std::vector<QVariantHash> Rows;

    bool IsEmpty() const { return Rows.empty(); }
};

// The data sets of one document; an absent one is std::nullopt.
struct TProviderInvoiceData
{
    std::optional<TJsonDataSet> Issuer;
    std::optional<TJsonDataSet> Counterpart;
    std::optional<TJsonDataSet> Representative;
    std::optional<TJsonDataSet> DeliveryAddress;
    std::optional<TJsonDataSet> InvoiceHeader;
    std::optional<TJsonDataSet> InvoiceLines;
    std::optional<TJsonDataSet> PaymentMethods;
    std::optional<TJsonDataSet> TaxesTotals;
    std::optional<TJsonDataSet> CorrelatedInvoices;
    std::optional<TJsonDataSet> InvoiceSummary;
    std::optional<TJsonDataSet> PublishDetails;
    std::optional<TJsonDataSet> Messages;
    std::optional<TJsonDataSet> LoadingAddress;
    std::optional<TJsonDataSet> CompletionAddress;
};

// The value of key in row; raises EProviderError "Field \"key\" does not exists in
// \"set\"" when the data set has no such field.
QVariant FindJsonField(const TJsonDataSet &set, const QVariantHash &row, const QString &key);

// Writes value under path (a\b\c finds or adds the objects a and b, names compared
// ignoring case). A null value is written as null; when required, warn gets
// "\"path\" can not be null" first. An empty text writes nothing.
void WriteFieldToJson(TJsonStruct &json, const QVariant &value, const QString &path, bool required,
                      const std::function<void(const QString &)> &warn);

// FindJsonField then WriteFieldToJson with key as the path.
void AddFieldToJson(TJsonStruct &json, const TJsonDataSet &set, const QVariantHash &row, const QString &key,
                    bool required, const std::function<void(const QString &)> &warn);

// Takes the JSON's "externalSystemId" into externalSystemId; when the JSON has
// none, makes a new key (newKey, NewGuidKey by default) and inserts the member
// right after the opening brace.
void EnsureExternalSystemId(QString &json, QString &externalSystemId,
                            const std::function<QString()> &newKey = {});
