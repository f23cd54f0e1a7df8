#pragma once

#include "GlArticles.h"

#include <functional>
#include <stdexcept>

// Settings that cannot give the export's files, found before anything is written.
class TGlSettingsError final : public std::runtime_error
{
public:
    explicit TGlSettingsError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Builds the journal article lines of the general-ledger export from the rows of
// its three queries (sales, payments, trading parties), for one file type: the
// first family (types 1 to 4, with the category B' rules of type 4) or category C'
// (types 5 and 6). The rows of one document, and of one daily group, must follow
// each other. Account codes come from the series' and parties' masks.
class TGlArticleBuilder final
{
public:
    TGlArticleBuilder(TGlFileType fileType, bool glOverall);

    // PM_GLACC of the pay mode of the document's first payment (mask letter J);
    // empty when there is none. Without it the letter gives an empty value.
    std::function<QString(qint64 rcId, qint64 rcPos)> FirstPayModeAccount;

    // Steps in the export's order: sales articles, payment articles, parties.
    void BuildSales(const TGlRows &salesRows);
    // Raises TGlSettingsError, before posting a line, naming every pay mode whose
    // transaction code is missing or not an integer.
    void BuildPayments(const TGlRows &paymentRows);
    void BuildParties(const TGlRows &partyRows);

    // The mask with each bracket field replaced by its value from the rows being
    // processed; a "[" without a closing bracket after it becomes "(".
    QString ExpandGLMask(const QString &mask) const;
    // The 9-character document number text of the row being processed.
    QString FormatDocNumber() const;

    // The processing state the masks read: a sales row, a payment row, or both.
    void SetCurrentRows(const TGlRow *salesRow, const TGlRow *paymentRow, bool processingPayments);

    const std::vector<TGlArticleLine> &Lines() const { return m_lines; }
    const std::vector<TGlCustomer> &Customers() const { return m_customers; }

private:
    QString ExpandMaskField(const QString &field) const;
    const TGlRow *processedRow() const;
    QString partyText(const TGlRow &row) const;
    void post(TGlArticleLine line);
    void buildSalesFirstFamily(const TGlRows &rows);
    void buildSalesCategoryC(const TGlRows &rows);
    void checkPaymentSettings(const TGlRows &rows);

    TGlFileType m_type;
    bool m_overall;
    const TGlRow *m_sales = nullptr;
    const TGlRow *m_payment = nullptr;
    bool m_processingPayments = false;
    std::vector<TGlArticleLine> m_lines;
    std::vector<TGlCustomer> m_customers;
};
