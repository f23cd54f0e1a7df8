#pragma once

#include "MyDataTypes.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct _xmlNode;

// The XML namespaces of the platform's published v1.0 schemas (their targetNamespace values).
inline constexpr char MyDataInvoiceNamespace[] = "http://www.aade.gr/myDATA/invoice/v1.0";
inline constexpr char MyDataIncomeNamespace[] = "https://www.aade.gr/myDATA/incomeClassificaton/v1.0";
inline constexpr char MyDataExpensesNamespace[] = "https://www.aade.gr/myDATA/expensesClassificaton/v1.0";

// The published schema files live in the program folder's "MyData" folder; the
// settings (MYDATA_INV_XSD, MYDATA_EXP_XSD) name the file.
QString MyDataSchemaFile(const QString &fileName);

// An XML document of the tax platform over a libxml2 tree.
class TXML
{
public:
    TXML();
    virtual ~TXML();
    TXML(const TXML &) = delete;
    TXML &operator=(const TXML &) = delete;

    // The schema Validate checks against.
    QString XsdFile;

    // Checks the serialised document against XsdFile; the empty text means valid.
    QString Validate() const;
    // The document's own serialisation (no declaration; ends in CR LF); empty when there is none.
    QString DocumentXml() const;

    // The tree and its parse error (xmldocument_p.h).
    struct Private;

protected:
    std::unique_ptr<Private> d;
};

// A document the program writes.
class TRequestXML : public TXML
{
public:
    // Appends a comment as the next child of the root ("Created by " and the user's name).
    void AddComment(const QString &text);
    // Appends <Prefix+Name>Value</...> to parent; nothing when value is empty.
    void AddElement(const QString &name, const QString &value, const QString &prefix, _xmlNode *parent);
    // The text sent: the declaration, then the serialised document; empty with nothing to write.
    virtual QString GetXML() = 0;

protected:
    // Starts the document with the root element name and its attributes in order.
    void CreateRoot(const char *name, const std::vector<std::pair<const char *, QString>> &attributes);
    _xmlNode *Root() const;
    _xmlNode *AddContainer(const char *name, _xmlNode *parent);
    QString DeclaredXml() const;
};

// The invoice document "InvoicesDoc". Fill Invoices, then call GetXML once.
class TInvoiceXML final : public TRequestXML
{
public:
    TInvoiceXML();
    TInvoices Invoices;
    QString GetXML() override;

private:
    void WriteIssuer(const TParty &party, const char *elementName, _xmlNode *invoice);
    void WriteHeader(const TInvoiceHeader &header, _xmlNode *invoice);
    void WritePaymentMethods(const TPaymentMethods &payment, _xmlNode *invoice);
    void WriteDetails(const TInvoiceDetailsAr &lines, _xmlNode *invoice);
    void WriteTaxesTotals(const TTaxesTotalsArr &taxes, _xmlNode *invoice);
    void WriteSummary(const TInvoiceSummary &summary, _xmlNode *invoice);
    void WriteAddress(const TAddressType &address, const char *elementName, _xmlNode *parent);
    void WriteClassifications(const TIncomeClassifications &income, const TExpensesClassifications &expenses,
                              _xmlNode *parent);
};

// The expense classification document "ExpensesClassificationsDoc". Fill
// Classifications (every line with two entries), then call GetXML once.
class TInvoiceExpensesClassificationXML final : public TRequestXML
{
public:
    TInvoiceExpensesClassificationXML();
    TInvoiceExpensesClassifications Classifications;
    QString GetXML() override;

private:
    void WriteClassificationLines(const TInvoiceExpensesClassification &classification, _xmlNode *parent);
};
