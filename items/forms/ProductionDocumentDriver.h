#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The header fields of a production document its maker may give, beyond the
// comment; a field left empty keeps the document's default.
struct TProductionHeader
{
    // ACC3_ID: the customer the production is made for.
    std::optional<int> CustomerId;
    // SL_ID: the seller (the lines take it as their default).
    std::optional<int> SellerId;
    // RC_OPERATOR: the operator.
    std::optional<int> OperatorId;
};

// One line of a production document; a field left empty keeps what the
// barcode's look-up and the line calculation give.
struct TProductionLine
{
    QString Barcode;
    double Quantity = 0;
    // LINEVAL, typed as the user types it: the line's value.
    std::optional<double> LineValue;
    // IS_COMMENT (at most 39 characters are kept).
    std::optional<QString> Comment;
    // IS_PRICE and IS_DISCP.
    std::optional<double> Price;
    std::optional<double> DiscountPercent;
    // SL_ID of the line.
    std::optional<int> SellerId;
};

// The production document window of the commercial documents as mass production
// drives it, without showing it. Every operation throws on failure (a database
// error, a line the document refuses).
class TProductionDocument
{
public:
    virtual ~TProductionDocument();

    // Creates the document window as a normal (not MDI) hidden window, sets its
    // automatic-entry flag, makes failing line look-ups silent and runs its show
    // handler, which fills the document defaults.
    virtual void Prepare() = 0;
    // Sets the header fields the header gives.
    virtual void SetHeader(const TProductionHeader &header) = 0;
    // Appends the line: the comment, the barcode (looked up), the quantity, the
    // discount percent, the price, the line value and the seller, in this order,
    // and posts it.
    virtual void AppendLine(const TProductionLine &line) = 0;
    // Appends a line with IT_BARCODE, IS_QUANT and, when given, LINEVAL, and posts it.
    void AppendLine(const QString &barcode, double quantity, std::optional<double> lineValue)
    {
        TProductionLine line;
        line.Barcode = barcode;
        line.Quantity = quantity;
        line.LineValue = lineValue;
        AppendLine(line);
    }
    // The header's DOC_VALUE as it stands now.
    virtual double DocumentValue() = 0;
    // Sets the header's DOC_COMMENT.
    virtual void SetComment(const QString &comment) = 0;
    // Saves the document through the record cycle; false when it was not saved.
    virtual bool Save() = 0;
};

using TProductionDocumentFactory = std::function<std::unique_ptr<TProductionDocument>()>;

// Filled by the commercial documents at start-up; empty until then, and then no
// production document can be made.
TProductionDocumentFactory &ProductionDocumentFactory();
