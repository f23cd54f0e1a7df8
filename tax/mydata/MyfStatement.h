#pragma once

#include <QString>

#include <memory>

class THttpsClient;

// The location of the tax authority's published MYF "packages" schema, used
// when the MYF_XSD_FILE setting is empty.
inline constexpr char MyfDefaultSchemaUrl[] = "https://www.aade.gr/sites/default/files/myf/packages.xsd";

// An amount as the MYF file writes it: two decimals, rounded half away from
// zero, always with "." (the schema refuses a comma).
QString MyfAmountText(double value);

// The MYF summary statement ("packages"): one package with its grouped revenues,
// cash registers, expenses and other expenses, built in that order, every value
// an element of its own holding the text given (empty values give empty elements).
class TMYFv6 final
{
public:
    TMYFv6();
    ~TMYFv6();
    TMYFv6(const TMYFv6 &) = delete;
    TMYFv6 &operator=(const TMYFv6 &) = delete;

    // The schema location Validate checks against: a file path or a web address.
    QString XsdFile;

    void AddPackage(const QString &actorAfm, const QString &month, const QString &year, const QString &branch);
    void AddGroupedRevenues(const QString &action);
    void AddGroupedExpenses(const QString &action);
    void AddGroupedCashRegisters(const QString &action);
    void AddRevenue(const QString &afm, const QString &amount, const QString &tax, const QString &invoices,
                    const QString &note, const QString &date);
    void AddExpense(const QString &afm, const QString &amount, const QString &tax, const QString &invoices,
                    const QString &note, const QString &nonObl, const QString &date);
    void AddCashRegister(const QString &cashregId, const QString &amount, const QString &tax, const QString &date);
    void AddOtherExpenses(const QString &amount, const QString &tax, const QString &date);

    // True when the location holds "www.", that is when it is read from the web.
    static bool IsWebAddress(const QString &text);
    // Checks the document against XsdFile; the empty text when it passes, else
    // "XSD File not found." or the reason (a failed download names its address
    // and the client's error). A web address is downloaded through the client
    // (the default one when none is given) and validated against as a local file.
    QString Validate(THttpsClient *client = nullptr) const;
    // The document's text, without a declaration.
    QString XmlText() const;
    // Writes the document (XML declaration, UTF-8); false when the file cannot be written.
    bool SaveToFile(const QString &fileName) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
