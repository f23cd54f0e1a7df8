/*
 * Carries out the clipboard commands of the barcode field's menu and adds a palette's colours to
 * the barcode grid. The clipboard commands work on the current row of ItemPriceFDS and do nothing
 * when there is none. Cut and paste put that row into edit state and leave the posting to the
 * form.
 */
#include "ItemForm.h"

#include "ItemFormControls.h"

#include <items/variants/ItemPriceMatrix.h>
#include <items/variants/TCSDataSet.h>
#include <items/variants/TCSGrid.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/DataMod.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

namespace {

TField *CurrentBarcode(TFIBDataSet &rows)
{
    if (!rows.Active() || rows.IsEmpty())
        return nullptr;
    return &rows.FieldByName(QStringLiteral("IT_BARCODE"));
}

void EditRow(TFIBDataSet &rows)
{
    if (rows.State() != dsEdit && rows.State() != dsInsert)
        rows.Edit();
}

} // namespace

void TItemForm::BarcodeCopy()
{
    if (TField *barcode = CurrentBarcode(*ItemPriceFDS))
        QGuiApplication::clipboard()->setText(barcode->AsString());
}

void TItemForm::BarcodeCut()
{
    TField *barcode = CurrentBarcode(*ItemPriceFDS);
    if (!barcode)
        return;
    // Read before the clear, or the clipboard would receive an empty text.
    const QString text = barcode->AsString();
    EditRow(*ItemPriceFDS);
    barcode->Clear();
    QGuiApplication::clipboard()->setText(text);
}

void TItemForm::BarcodePaste()
{
    TField *barcode = CurrentBarcode(*ItemPriceFDS);
    // A clipboard holding only blanks leaves the barcode as it is.
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (!barcode || text.isEmpty())
        return;
    EditRow(*ItemPriceFDS);
    barcode->SetAsString(text);
}

void TItemForm::PaletteClick()
{
    if (!BarCodeCDS)
        return;
    // Switching to the barcode grid runs the page-change handler, which saves the grid being left
    // and loads this one before colours are added.
    ColourPages->setCurrentWidget(BarCodeGrid);
    TFIBDataSet *palettes = NewListSet(this, QStringLiteral("ColorPalFDS"),
                                       QStringLiteral("SELECT CP_ID, CP_CODE, CP_DESC FROM COLORPAL ORDER BY CP_CODE"));
    palettes->Open();
    const bool picked = !palettes->IsEmpty() && PickRecord(*palettes);
    // The key has to be read before the list set is deleted.
    const int paletteId = picked ? palettes->FieldByName(QStringLiteral("CP_ID")).AsInteger() : 0;
    delete palettes;
    if (picked && AddPaletteColours(*BarCodeCDS, DataMod->IBTransaction, paletteId) > 0)
        SetModified(true);
}
