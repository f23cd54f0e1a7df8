/*
 * Merges the lines of a price-list file into an open dataset. Import indexes the barcodes already
 * there, then reads the text line by line: a refused line goes to Errors, an unknown barcode is
 * appended, and a known one is compared and edited only if an amount differs. The index holds
 * record numbers, which ties the lookup to the dataset's current order. The controls stay disabled
 * during the loop and are enabled again on both ways out.
 */
#include "PriceListImport.h"

#include "SupplierLines.h"

#include <partners/ordering/PartnerFileFields.h>

#include <core/data/dataset.h>
#include <core/data/field.h>

#include <QCoreApplication>
#include <QHash>

#include <cmath>

namespace PriceListImportFields {

const QString Barcode = QStringLiteral("IT_BARCODE");
const QString Buy = QStringLiteral("PLD_BUYPRICE");
const QString Sale = QStringLiteral("PLD_SALEPRICE");
const QString DiscP = QStringLiteral("PLD_DISCP");
const QString DiscV = QStringLiteral("PLD_DISCV");
const QString Changed = QStringLiteral("PLD_UPDDATE");

// A null amount counts as different even from 0, so a matched line with a null field gets real
// numbers written. The comparison is exact, with no tolerance.
bool Differs(const TField &field, double value)
{
    return field.IsNull() || field.AsFloat() != value;
}

} // namespace PriceListImportFields

void SetNewPriceListLineDefaults(TDataSet &lines, const QDate &today)
{
    lines.FieldByName(PriceListImportFields::Changed).SetValue(today);
    // REC_VERSION is optional in the dataset, so it is looked up with FindField and skipped when
    // absent.
    if (TField *version = lines.FindField(QStringLiteral("REC_VERSION")))
        version->SetAsInteger(0);
    lines.FieldByName(PriceListImportFields::DiscP).SetAsFloat(0);
    lines.FieldByName(PriceListImportFields::DiscV).SetAsFloat(0);
}

void TPriceListImport::Import(TDataSet &lines, const QStringList &text, QChar separator)
{
    namespace F = PriceListImportFields;
    Errors.clear();
    lines.FetchAll();
    // Taken once, before anything is appended, so the mode holds for the whole import. A barcode
    // that comes twice in the file gives two lines in a list that began empty; in a list with
    // lines, the second one updates the first.
    const bool empty = lines.IsEmpty();
    // The first line of each barcode by its record number, as a scan from the
    // first line would find it; lines appended by this import join it.
    QHash<QString, int> byBarcode;
    const TField &barcodeField = lines.FieldByName(F::Barcode);
    if (!empty) {
        const int count = lines.FetchedCount();
        byBarcode.reserve(count);
        for (int row = 0; row < count; ++row) {
            // Trimmed so that a stored barcode padded with spaces still matches the one read from
            // the file.
            const QString barcode = lines.ValueAt(row, barcodeField).toString().trimmed();
            if (!byBarcode.contains(barcode))
                byBarcode.insert(barcode, row + 1);
        }
    }
    const auto append = [&](const TPriceListLine &line, const QString &read) {
        try {
            lines.Append();
            SetNewPriceListLineDefaults(lines, Today);
            if (SetBarcode)
                SetBarcode(lines, line.Barcode);
            else
                lines.FieldByName(F::Barcode).SetAsString(line.Barcode);
            const std::pair<const QString &, double> amounts[] = {
                {F::Buy, line.BuyPrice}, {F::Sale, line.SalePrice}, {F::DiscP, line.DiscP}, {F::DiscV, line.DiscV}};
            // Amounts up to 0.0001 in size are not written: a discount of 0.00005 leaves the
            // default 0 in place.
            for (const auto &[name, value] : amounts)
                if (std::fabs(value) > 0.0001)
                    lines.FieldByName(name).SetAsFloat(value);
            lines.Post();
            // Runs after Post, so a line that failed to post never enters the index.
            if (!empty && !byBarcode.contains(line.Barcode))
                byBarcode.insert(line.Barcode, lines.RecNo());
        } catch (const std::exception &) {
            // Drops the half-filled record, so that the next line does not start on top of it; the
            // import then goes on.
            if (lines.State() == TDataSetState::dsInsert)
                lines.Cancel();
            Errors << read + QCoreApplication::translate("TPriceListForm", " - Μη αναμενόμενο σφάλμα");
        }
    };
    lines.DisableControls();
    try {
        int lineNumber = 0;
        for (const QString &read : text) {
            // Counted before the line is read, so skipped and refused lines keep later numbers in
            // step with the file.
            ++lineNumber;
            std::optional<TPriceListLine> line;
            try {
                line = ReadPriceListLine(read, separator);
            } catch (const ERefusedField &refused) {
                Errors << RefusedLineText(FileName, lineNumber, refused.Field, refused.Refusal);
                continue;
            }
            // No line and no refusal: skipped without an entry in Errors.
            if (!line)
                continue;
            if (empty) {
                append(*line, read);
                continue;
            }
            const auto found = byBarcode.constFind(line->Barcode);
            if (found == byBarcode.cend()) {
                append(*line, read);
                continue;
            }
            // The fields read and write the current record, so the cursor has to move before the
            // comparison.
            lines.SetRecNo(found.value());
            if (F::Differs(lines.FieldByName(F::Buy), line->BuyPrice)
                || F::Differs(lines.FieldByName(F::Sale), line->SalePrice)
                || F::Differs(lines.FieldByName(F::DiscP), line->DiscP)
                || F::Differs(lines.FieldByName(F::DiscV), line->DiscV)) {
                lines.Edit();
                // Zeros are written here, unlike in append, so a 0 in the file clears an old price
                // or discount.
                lines.FieldByName(F::Buy).SetAsFloat(line->BuyPrice);
                lines.FieldByName(F::Sale).SetAsFloat(line->SalePrice);
                lines.FieldByName(F::DiscP).SetAsFloat(line->DiscP);
                lines.FieldByName(F::DiscV).SetAsFloat(line->DiscV);
                lines.FieldByName(F::Changed).SetValue(Today);
                lines.Post();
            }
        }
    } catch (...) {
        // An exception from editing an existing line is not turned into an Errors entry but ends
        // the import here; the controls must be enabled before it passes to the caller.
        lines.EnableControls();
        throw;
    }
    lines.EnableControls();
}
