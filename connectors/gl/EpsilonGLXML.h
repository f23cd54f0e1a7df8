#pragma once

#include "EpsilonGLTypes.h"

#include <QByteArray>

#include <memory>

struct _xmlTextWriter;

// The Epsilon import document: the caller fills the lists, GetXML writes them.
class TEpsilonXML
{
public:
    TEpsilonXML();
    virtual ~TEpsilonXML();
    TEpsilonXML(const TEpsilonXML &) = delete;
    TEpsilonXML &operator=(const TEpsilonXML &) = delete;

    // The document text; empty in this base.
    virtual QByteArray GetXML();

    TCustomers Customers;
    TAccounts Accounts;

protected:
    void AddTextElement(const char *name, const QString &text);
    void AddCustomer(const TCustomer &customer);
    void AddAccount(const TAccount &account);
    void AddArticle(const TTypeC_Article &article);
    void AddDetail(const TTypeC_Detail &detail);

    QString m_typeName;
    _xmlTextWriter *m_writer = nullptr;
};

// The category C' document: root DATA with ARTICLES, CUSTOMERS and ACCOUNTS,
// declared and encoded as ISO 8859-7.
class TTypeC_EpsilonXML final : public TEpsilonXML
{
public:
    TTypeC_EpsilonXML();

    // Each call appends the three sections to DATA once more, as the document
    // the writer keeps would.
    QByteArray GetXML() override;

    TTypeC_Articles Articles;

private:
    int m_calls = 0;
};
