#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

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
    // Appends a line with IT_BARCODE, IS_QUANT and, when given, LINEVAL, and posts it.
    virtual void AppendLine(const QString &barcode, double quantity, std::optional<double> lineValue) = 0;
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
