/*
 * Ties the item form's datasets to its own rules, so that an edit to the item reaches the barcode,
 * offer and customer price rows that repeat its data. Field events check or spread single values
 * as they are typed; record actions collect the check boxes before the post and bring the price
 * rows in line after it. The handlers lean on shared state: the barcode last typed, the code
 * pattern, the current price row and a flag that silences the check boxes while they are filled.
 * ConnectEvents has to run before any of this works, with the datasets and their fields already in
 * place.
 */
#include "ItemForm.h"

#include <items/master/CustomerPriceCalc.h>
#include <items/master/ItemFormValues.h>
#include <items/master/ItemPrices.h>
#include "ItemSidePage.h"
#include <items/master/ItemStockValue.h>

#include <items/master/ItemDeleteCheck.h>
#include <items/variants/TCSDataSet.h>
#include <items/variants/TCSGrid.h>
#include <framework/recordcycle/GenBase.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/UniqueCode.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ean/ean.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

#include <utility>

namespace {

const QString BtnAutoColour = QStringLiteral("14737632");

// Accepts the Latin E and the Greek capital epsilon, which look the same on screen but are
// different characters. The comparison is exact, so callers trim the code first.
bool IsExemptVatCode(const QString &code)
{
    return code == QStringLiteral("E") || code == QString(QChar(0x0395));
}

fb::Transaction &Transaction()
{
    return DataMod->IBTransaction;
}

} // namespace

// The handlers capture this, so the form must outlive every use the datasets and the action make
// of them.
void TItemForm::ConnectEvents()
{
    TFormAction &action = FormAction();
    action.OnDefaultValues = [this](TDataSet &dataSet) { SetDefaultValues(dataSet); };
    action.Validate = [this](bool &valid, QString &message) { FormActionValidate(valid, message); };
    action.BeforePost = [this](bool &allowed) { FormActionBeforePost(allowed); };
    action.AfterPost = [this] { FormActionAfterPost(); };
    action.BeforeCacheUpd = [this](int mode) { FormActionBeforeCacheUpd(mode); };
    action.AfterCacheUpd = [this](int mode) { FormActionAfterCacheUpd(mode); };
    action.BeforeDelete = [this](bool &allowed) { FormActionBeforeDelete(allowed); };
    action.OnDetailsEnabled = [this] { FormActionDetailsEnabled(); };
    action.OnSetCaption = [this] { return FormActionSetCaption(); };
    // Cancelling reloads the colour grid, which is stored by a separate call in
    // FormActionValidate.
    action.OnCancel = [this](bool &) { LoadColourGrid(); };
    action.OnRecordChanged = [this](TRecordState) { FormActionRecordChanged(); };

    ItemFDS->FieldByName(QStringLiteral("IT_CODE")).OnSetText = [this](TField &field, const QString &text) {
        ItemCodeSetText(field, text);
    };
    ItemFDS->FieldByName(QStringLiteral("IT_BARCODE")).OnValidate = [this](TField &field) { ItemBarcodeValidate(field); };
    m_uniqueCode.Rule = ItemCodeRule();
    m_uniqueCode.Field = QStringLiteral("IT_CODE");
    m_uniqueCode.CodeChanged = [this](const QString &from, const QString &to) { FollowItemCode(from, to); };
    ItemFDS->FieldByName(QStringLiteral("IT_DESC")).OnChange = [this](TField &field) { ItemDescChange(field); };
    ItemFDS->FieldByName(QStringLiteral("IT_DESC2")).OnChange = [this](TField &field) { ItemDesc2Change(field); };
    ItemFDS->FieldByName(QStringLiteral("IT_WGTM")).OnValidate = [this](TField &field) { ItemWgtmValidate(field); };
    ItemFDS->FieldByName(QStringLiteral("ITT_ID")).OnChange = [this](TField &field) { ItemKindChange(field); };
    ItemFDS->FieldByName(QStringLiteral("VAT_ID")).OnChange = [this](TField &field) { VatChange(field); };
    ItemFDS->FieldByName(QStringLiteral("IT_TAXTYPE")).OnChange = [this](TField &) { UpdateTaxChoices(); };

    for (TFIBDataSet *set : {ItemPriceFDS, ItemPrice2FDS, CustomerPriceFDS}) {
        set->BeforeDelete = [](TDataSet &row) { ClearValidityBeforeDelete(row); };
        // Customer price rows are left out here because TCustomerPriceCalc, attached below, takes
        // care of their prices.
        if (set != CustomerPriceFDS)
            set->FieldByName(QStringLiteral("IP_PRICE")).OnChange = [](TField &field) {
                NotePriceChange(*field.DataSet(), GetWorkingDate());
            };
    }
    // Builds a reader that looks the field up at each call, so the calculator sees the item's
    // price of that moment and not the one at connection time. The name is kept as a bare pointer,
    // so pass string literals.
    const auto itemPrice = [this](const char *name) {
        return [this, name] { return ItemFDS->FieldByName(QLatin1String(name)).AsFloat(); };
    };
    m_customerPrices = std::make_unique<TCustomerPriceCalc>(*CustomerPriceFDS, itemPrice("IP_PRICE"),
                                                            itemPrice("IP_WHPRICE"));
    m_customerPrices->Attach();
    ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).OnValidate = [](TField &field) {
        CheckBarcodeChange(Transaction(), *field.DataSet());
    };
    ItemPriceFDS->OnCalcFields = [](TDataSet &row) {
        row.FieldByName(QStringLiteral("REMAIN"))
            .SetAsFloat(BarcodeStock(Transaction(), row.FieldByName(QStringLiteral("IT_BARCODE")).AsString(),
                                     MainState().FiscalYearId));
    };
    // Both signals are needed: the mark must follow a move to another row as well as a change of
    // the data itself.
    connect(ItemPriceSource, &TDataSource::dataSetScrolled, this, [this] { ShowBarcodeMark(); });
    connect(ItemPriceSource, &TDataSource::dataSetChanged, this, [this] { ShowBarcodeMark(); });
}

// Compares addresses, not contents. Any dataset that is not one of the two named here counts as
// barcode rows, so a further kind of price row needs its own branch.
TPriceRowKind TItemForm::KindOf(const TDataSet &dataSet) const
{
    if (&dataSet == ItemPrice2FDS)
        return TPriceRowKind::Offer;
    if (&dataSet == CustomerPriceFDS)
        return TPriceRowKind::CustomerPrice;
    return TPriceRowKind::Barcode;
}

// Serves the item and its three price sets alike. A price row takes its id from the generator and
// its other defaults from the item, then returns; the rest applies to a new item.
void TItemForm::SetDefaultValues(TDataSet &dataSet)
{
    if (&dataSet != ItemFDS) {
        dataSet.FieldByName(QStringLiteral("IP_ID"))
            .SetValue(fb::GeneratorValue(Transaction(), QStringLiteral("ITEMPRICE_SEQ"), 1));
        SetPriceRowDefaults(dataSet, *ItemFDS, KindOf(dataSet), BarcodeVatMode, ItemPriceFDS,
                            QDate::currentDate(), GetWorkingDate());
        return;
    }
    // A numbering pattern typed for an earlier new item must not carry over to this one.
    m_uniqueCode.Pattern.clear();
    if (!DefaultVatCode.isEmpty()) {
        const QVariant vatId = fb::SelectValue(Transaction(),
                                               QStringLiteral("SELECT FIRST 1 VAT_ID FROM VAT WHERE VAT_CODE = :CODE"),
                                               {{QStringLiteral("CODE"), DefaultVatCode}});
        // A default code that finds no VAT row leaves VAT_ID as it is instead of writing a null.
        if (vatId.isValid() && !vatId.isNull())
            dataSet.FieldByName(QStringLiteral("VAT_ID")).SetValue(vatId);
    }
    if (DefaultGlGroup > 0)
        dataSet.FieldByName(QStringLiteral("IGG_ID")).SetValue(DefaultGlGroup);
    if (DefaultStockUnit > 0)
        dataSet.FieldByName(QStringLiteral("SU_ID")).SetValue(DefaultStockUnit);
    const QDate today = QDate::currentDate();
    const std::pair<const char *, QVariant> defaults[] = {
        {"ITT_ID", 0}, {"IT_LOTSIZE", 1}, {"IT_ACTIVE", QStringLiteral("A")}, {"IT_SUPPRICE", 0},
        {"IT_INSDATE", today}, {"REC_DATE", today}, {"IT_LOCAL", QStringLiteral("T")},
        {"IT_BTNAUTO", QStringLiteral("T")}, {"IT_BTNCOLOR", BtnAutoColour.toInt()}, {"IT_BTNFONTCOLOR", 0},
        {"IT_COMPOQUANT", 1}};
    for (const auto &[name, value] : defaults)
        dataSet.FieldByName(QLatin1String(name)).SetValue(value);
    // The boxes are filled from the record, so this has to follow the defaults above.
    LoadCheckBoxes();
}

// On an existing item the text is taken as typed. On a new one it goes through NextCode, and the
// result becomes the first barcode too.
void TItemForm::ItemCodeSetText(TField &field, const QString &text)
{
    const bool inserting = Controller() && Controller()->State() == T_GenBase::fsInsert;
    // Text such as "12*" is kept as the pattern of the new code, while a plain "125" clears any
    // pattern kept before.
    const bool numbered = inserting && (text.contains(u'*') || text.contains(u'='));
    m_uniqueCode.Pattern = numbered ? text : QString();
    if (!inserting) {
        field.SetAsString(text);
        return;
    }
    const QString code = NextCode(text, QStringLiteral("it_code"), QStringLiteral("item"), QString(), 15);
    field.SetAsString(code);
    // A new item's first barcode is its code, even when a barcode was typed on the first
    // page before it: the till finds items by barcode only, so this is how a typed code sells.
    // A barcode typed after the code replaces it as usual.
    TField &typedBarcode = ItemFDS->FieldByName(QStringLiteral("IT_BARCODE"));
    const QString &barcode = code;
    // A new item may have no barcode row yet. Posting one first lets both cases go on through the
    // same edit of the first row.
    if (ItemPriceFDS->IsEmpty()) {
        ItemPriceFDS->Append();
        ItemPriceFDS->Post();
    }
    ItemPriceFDS->First();
    ItemPriceFDS->Edit();
    ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(barcode);
    ItemPriceFDS->Post();
    // The handler is taken off for this one assignment: ItemBarcodeValidate would otherwise search
    // the rows again and rewrite the one just set.
    const auto validate = std::exchange(typedBarcode.OnValidate, nullptr);
    typedBarcode.SetAsString(barcode);
    typedBarcode.OnValidate = validate;
    // Remembered so that a barcode typed later finds the row written here.
    m_typedBarcode = barcode;
}

// Example: with rows A, B, A and A shown so far, typing C gives C, B, C. The change is all or
// nothing, and a refusal is passed on to the caller by exception.
void TItemForm::ItemBarcodeValidate(TField &field)
{
    // The barcode of the first page is that of the barcode rows in use: the rows that
    // carry the barcode shown so far take the typed one (a row with document lines
    // refuses it), or the first row when none does; a new item without rows gets one.
    if (!ItemPriceFDS->Active())
        return;
    TField &rowBarcode = ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE"));
    const QString typed = field.AsString();
    // A row still being edited has to be settled first, as the code below counts, reads and moves
    // between rows.
    ItemPriceFDS->CheckBrowseMode();
    if (ItemPriceFDS->IsEmpty()) {
        // An existing item without rows gets none here; the typed barcode is just remembered.
        if (ItemFDS->State() == dsInsert) {
            ItemPriceFDS->Append();
            rowBarcode.SetAsString(typed);
            ItemPriceFDS->Post();
        }
        m_typedBarcode = typed;
        return;
    }
    // While the field is validated it holds the new value: the barcode shown before is
    // the stored one or the one typed last.
    const QString stored = field.OldValue().toString();
    // Holds record numbers for SetRecNo, which count from 1, while ValueAt counts from 0: the
    // match at index 0 is stored as 1.
    QList<int> rows;
    for (int row = 0; row < ItemPriceFDS->RecordCount(); ++row) {
        const QString barcode = ItemPriceFDS->ValueAt(row, rowBarcode).toString();
        // Blank barcodes are skipped, or an item without a stored barcode would match every blank
        // row.
        if (!barcode.isEmpty() && (barcode == stored || barcode == m_typedBarcode))
            rows.append(row + 1);
    }
    if (rows.isEmpty())
        rows.append(1);
    // Takes a record number counted from 1. When the row refuses the barcode, its edit is
    // cancelled before the exception goes on, so the cursor can move to other rows for the undo.
    const auto setBarcode = [this, &rowBarcode](int row, const QString &barcode) {
        ItemPriceFDS->SetRecNo(row);
        ItemPriceFDS->Edit();
        try {
            rowBarcode.SetAsString(barcode);
        } catch (...) {
            ItemPriceFDS->Cancel();
            throw;
        }
        ItemPriceFDS->Post();
    };
    // Lists the rows already changed with their former barcodes. If rows 1 and 3 are to change and
    // row 3 refuses, row 1 gets its old barcode back and row 3 was never listed.
    QList<std::pair<int, QString>> renamed;
    try {
        for (const int row : rows) {
            // Must be read before the row is written, since this is the value an undo puts back.
            const QString before = ItemPriceFDS->ValueAt(row - 1, rowBarcode).toString();
            setBarcode(row, typed);
            renamed.append({row, before});
        }
    } catch (...) {
        // A refused row leaves every row as it was.
        for (const auto &[row, before] : renamed)
            setBarcode(row, before);
        ItemPriceFDS->First();
        throw;
    }
    ItemPriceFDS->First();
    // Set after all rows took the barcode; on a refusal the earlier value stays, still matching
    // the restored rows.
    m_typedBarcode = typed;
}

// Called when the unique code changes. The first row follows as long as it still holds the old
// code: with a change from 100 to 101, a first barcode of 100 becomes 101, and a different one
// stays.
void TItemForm::FollowItemCode(const QString &from, const QString &to)
{
    if (!ItemPriceFDS->Active() || ItemPriceFDS->IsEmpty())
        return;
    ItemPriceFDS->First();
    if (ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString() != from)
        return;
    ItemPriceFDS->Edit();
    ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(to);
    ItemPriceFDS->Post();
}

// Writing IT_DESC2 sets off that field's own change handler, so a new description travels on to
// the price rows through ItemDesc2Change.
void TItemForm::ItemDescChange(TField &field)
{
    ItemFDS->FieldByName(QStringLiteral("IT_DESC2")).SetValue(field.Value());
}

// Copies the item's short description to every row of one set. A single row is changed without
// asking; from two rows up the user decides, and any answer but yes leaves them untouched.
void TItemForm::ReplaceShortDescription(TDataSet &rows, const QString &question)
{
    if (!rows.Active() || rows.IsEmpty())
        return;
    rows.CheckBrowseMode();
    if (rows.RecordCount() > 1 && AskQuestion(question, QString(), mrYes) != mrYes) {
        rows.First();
        return;
    }
    const QVariant shortDesc = ItemFDS->FieldByName(QStringLiteral("IT_DESC2")).Value();
    // Bound controls are held still during the loop, so they do not follow the cursor through
    // every row.
    rows.DisableControls();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.Edit();
        rows.FieldByName(QStringLiteral("IT_DESC2")).SetValue(shortDesc);
        rows.Post();
    }
    rows.First();
    rows.EnableControls();
}

// Each list is handled by itself, so the user may be asked up to three times and can answer
// differently for each.
void TItemForm::ItemDesc2Change(TField &)
{
    ReplaceShortDescription(*ItemPriceFDS, tr("Να αντικατασταθεί η συνοπτική περιγραφή σε όλα τα BarCode/Τιμές"));
    ReplaceShortDescription(*ItemPrice2FDS, tr("Να αντικατασταθεί η συνοπτική περιγραφή σε όλα τις Προσφορές"));
    ReplaceShortDescription(*CustomerPriceFDS, tr("Να αντικατασταθεί η συνοπτική περιγραφή σε όλες τις Τιμές Πελάτη"));
}

// Keeps a memory number from being used by two items: if another item holds it, the entry is
// aborted with that item's code in the message. An empty number is not checked.
void TItemForm::ItemWgtmValidate(TField &field)
{
    if (field.IsNull())
        return;
    const QVariant itemId = ItemFDS->FieldByName(QStringLiteral("IT_ID")).Value();
    // A new item may have no id yet. In SQL a comparison with null matches no row, so -1 stands in
    // and every stored item is compared.
    const QVariant code = fb::SelectValue(
        Transaction(),
        QStringLiteral("SELECT FIRST 1 IT_CODE FROM ITEM WHERE IT_WGTM = :WGTM AND IT_ID <> :IT_ID"),
        {{QStringLiteral("WGTM"), field.AsInteger()}, {QStringLiteral("IT_ID"), itemId.isNull() ? QVariant(-1) : itemId}});
    if (code.isValid())
        ShowErrorAbort(tr("Η μνήμη ") + field.AsString() + tr(" είναι ήδη καταχωρημένη στον κωδικό ")
                       + code.toString());
}

void TItemForm::ItemKindChange(TField &field)
{
    TField &barcodeType = ItemFDS->FieldByName(QStringLiteral("BT_ID"));
    // Fills an empty barcode type for this kind; a type already chosen is kept.
    if (field.AsInteger() == 2 && !field.IsNull() && barcodeType.IsNull())
        barcodeType.SetValue(1);
    UpdateTaxChoices();
}

// Opens the exemption field for an exempt VAT code and returns the code as read, untrimmed. It
// writes nothing to the record, so it can also run while a record is just being shown.
QVariant TItemForm::UpdateExemptionChoice()
{
    const TField &vat = ItemFDS->FieldByName(QStringLiteral("VAT_ID"));
    QVariant code;
    if (!vat.IsNull())
        code = fb::SelectValue(Transaction(), QStringLiteral("SELECT VAT_CODE FROM VAT WHERE VAT_ID = :VAT_ID"),
                               {{QStringLiteral("VAT_ID"), vat.Value()}});
    if (!code.isValid())
        code = QVariant();
    VexCodeEdit->setEnabled(IsExemptVatCode(code.toString().trimmed()));
    return code;
}

void TItemForm::VatChange(TField &)
{
    const QVariant code = UpdateExemptionChoice();
    // Outside edit and insert the record takes no values, so the handler stops after updating the
    // control.
    const TDataSetState state = ItemFDS->State();
    if (state != dsEdit && state != dsInsert)
        return;
    TField &vatCode = ItemFDS->FieldByName(QStringLiteral("VT_CODE"));
    // Writing just a differing code avoids a needless change to the record.
    if (vatCode.Value() != code)
        vatCode.SetValue(code);
    TField &exemption = ItemFDS->FieldByName(QStringLiteral("VEX_CODE"));
    // An exemption reason makes sense with an exempt code alone, so moving from E to another code
    // empties it.
    if (!IsExemptVatCode(code.toString().trimmed()) && !exemption.IsNull())
        exemption.Clear();
}

// For kind 4 the tax type opens, and with it the one code field that belongs to the type. ITT_ID 4
// with IT_TAXTYPE 2 enables FctCodeEdit and disables the other three; any other kind disables all
// five controls.
void TItemForm::UpdateTaxChoices()
{
    const bool taxItem = ItemFDS->FieldByName(QStringLiteral("ITT_ID")).AsInteger() == 4;
    const int taxType = ItemFDS->FieldByName(QStringLiteral("IT_TAXTYPE")).AsInteger();
    TaxTypeEdit->setEnabled(taxItem);
    HpcCodeEdit->setEnabled(taxItem && taxType == 1);
    FctCodeEdit->setEnabled(taxItem && taxType == 2);
    TpcCodeEdit->setEnabled(taxItem && taxType == 3);
    SpcCodeEdit->setEnabled(taxItem && taxType == 4);
}

// The markup figures come from fields of the row itself. The stock value needs queries, so it is
// worked out just for a saved item on the record page.
void TItemForm::CalcItemFields(TDataSet &dataSet)
{
    auto value = [&dataSet](const char *name) { return dataSet.FieldByName(QLatin1String(name)).AsFloat(); };
    dataSet.FieldByName(QStringLiteral("IT_MARKUP2"))
        .SetAsFloat(ItemMarkup2(value("IT_SUGGPRICE"), value("IT_SUPPRICE"), value("VT_DATA")));
    dataSet.FieldByName(QStringLiteral("IT_MARKDOWN")).SetAsFloat(ItemMarkdown(value("IT_NETCOST"), value("IT_SUPPRICE")));
    if (!Controller() || Controller()->Page() != T_GenBase::pgRecord || dataSet.FieldByName(QStringLiteral("IT_ID")).IsNull())
        return;
    const int costMode = AppSettings().CostMode;
    // A cost mode outside 0 to 2 gives a stock value of zero without touching the database.
    if (costMode < 0 || costMode > 2) {
        dataSet.FieldByName(QStringLiteral("REMAINVALUE")).SetAsFloat(0);
        return;
    }
    const QVariantMap params{{QStringLiteral("IT_ID"), dataSet.FieldByName(QStringLiteral("IT_ID")).Value()},
                             {QStringLiteral("FY_ID"), MainState().FiscalYearId}};
    fb::Query fin(&Transaction(), QStringLiteral("SELECT IT_REMAIN, IT_ABUYPRICE FROM ITEMFIN(:IT_ID, :FY_ID, -1)"));
    fin.setParam(QStringLiteral("IT_ID"), params.value(QStringLiteral("IT_ID")));
    fin.setParam(QStringLiteral("FY_ID"), params.value(QStringLiteral("FY_ID")));
    fin.execute();
    // These stay zero when the procedure returns no row, and a null column counts as zero too.
    double stock = 0, average = 0;
    if (fin.next()) {
        stock = fin.isNull(0) ? 0 : fin.asDouble(0);
        average = fin.isNull(1) ? 0 : fin.asDouble(1);
    }
    fin.close();
    TItemPriceFigures figures;
    figures.AvgBuyPrice = average;
    figures.SuggCost = value("IT_SUGGCOST");
    // The last purchase price takes a second query, run for the one mode that asks for it.
    if (costMode == 1) {
        const QVariant lastBuy = fb::SelectValue(
            Transaction(), QStringLiteral("SELECT IT_LBUYPRICE FROM ITEMFIN2(:IT_ID, :FY_ID)"), params);
        figures.LastBuyPrice = lastBuy.isValid() && !lastBuy.isNull() ? lastBuy.toDouble() : 0;
    }
    dataSet.FieldByName(QStringLiteral("REMAINVALUE")).SetAsFloat(RemainCostValue(stock, costMode, figures));
}

void TItemForm::FormActionValidate(bool &valid, QString &message)
{
    SaveColourGrid();
    const QVariant itemId = ItemFDS->FieldByName(QStringLiteral("IT_ID")).Value();
    // All three sets are checked even after a conflict, and a later message replaces an earlier
    // one: with conflicts in the barcode and the customer rows, the user sees the latter. With no
    // conflict, valid keeps the value it came with.
    for (TFIBDataSet *rows : {ItemPriceFDS, ItemPrice2FDS, CustomerPriceFDS}) {
        const QString conflict = BarcodeConflictMessage(Transaction(), itemId, *rows);
        if (!conflict.isEmpty()) {
            valid = false;
            message = conflict;
        }
    }
}

void TItemForm::FormActionBeforePost(bool &)
{
    StoreCheckBoxes();
}

// Takes the item's values once and applies them to all three lists, so the rows cannot differ
// through a change made in between.
void TItemForm::PropagateItemValues()
{
    const TItemPriceValues item = ItemPriceValuesOf(*ItemFDS);
    const QDateTime workingDate = GetWorkingDate();
    SyncPriceRows(*ItemPriceFDS, TPriceRowKind::Barcode, item, BarcodeVatMode, workingDate);
    SyncPriceRows(*ItemPrice2FDS, TPriceRowKind::Offer, item, BarcodeVatMode, workingDate);
    SyncPriceRows(*CustomerPriceFDS, TPriceRowKind::CustomerPrice, item, BarcodeVatMode, workingDate);
}

void TItemForm::FormActionAfterPost()
{
    PropagateItemValues();
}

// Uses the current price row, not necessarily the first. Without rows, only the item code is
// filled in.
TLabelPriceRow TItemForm::LabelRow() const
{
    TLabelPriceRow row;
    row.ItemCode = ItemFDS->FieldByName(QStringLiteral("IT_CODE")).AsString();
    if (ItemPriceFDS->Active() && !ItemPriceFDS->IsEmpty()) {
        row.Barcode = ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString();
        row.Description = ItemPriceFDS->FieldByName(QStringLiteral("IT_DESC")).AsString();
        row.Price = ItemPriceFDS->FieldByName(QStringLiteral("IP_PRICE")).AsFloat();
    }
    return row;
}

// Hands over the barcode before the cached updates are written; FormActionAfterCacheUpd follows
// with the full row. Both depend on the same switch, so keep their conditions alike.
void TItemForm::FormActionBeforeCacheUpd(int)
{
    if (TItemLabelOffer::OfferEnabled())
        Labels.BeforeCacheUpd(Transaction(), LabelRow().Barcode);
}

void TItemForm::FormActionAfterCacheUpd(int)
{
    if (TItemLabelOffer::OfferEnabled())
        Labels.AfterCacheUpd(Transaction(), LabelRow());
}

void TItemForm::FormActionBeforeDelete(bool &allowed)
{
    const QVariant itemId = ItemFDS->FieldByName(QStringLiteral("IT_ID")).Value();
    // A record without an id has nothing stored to check, so it may go at once.
    allowed = itemId.isNull() || ItemMayBeDeleted(Transaction(), itemId.toInt());
}

// Brings up to date what the bound fields do not show by themselves: boxes, enabled controls, the
// barcode mark, the ledger codes and the side page in view.
void TItemForm::FormActionDetailsEnabled()
{
    LoadCheckBoxes();
    UpdateExemptionChoice();
    UpdateTaxChoices();
    if (ItemPriceFDS->Active() && !ItemPriceFDS->IsEmpty())
        CurrentPriceId = ItemPriceFDS->FieldByName(QStringLiteral("IP_ID")).Value();
    ShowBarcodeMark();
    ShowGlCodes();
    if (TItemSidePage *page = SidePageInView())
        page->PageShown();
}

QString TItemForm::FormActionSetCaption()
{
    return ItemFDS->FieldByName(QStringLiteral("IT_CODE")).AsString() + QLatin1Char(' ')
           + ItemFDS->FieldByName(QStringLiteral("IT_DESC")).AsString();
}

// Fills the boxes from the record. The flag makes the click handlers return early meanwhile;
// without it, a box set here could write half-loaded values back to the item.
void TItemForm::LoadCheckBoxes()
{
    m_loadingBoxes = true;
    const TItemFlags flags = ItemFlagsOf(*ItemFDS);
    ActiveBox->setChecked(flags.Active);
    AvailableBox->setChecked(flags.Available);
    AvailableBox->setEnabled(flags.Active);
    PieceItemBox->setChecked(flags.PieceItem);
    CommonPriceBox->setChecked(flags.CommonPrice);
    StickerModeBox->setChecked(flags.PercentDiscount);
    LocalBox->setChecked(flags.Local);
    EShopBox->setChecked(flags.EShop);
    EShopBox->setVisible(flags.EShopVisible);
    LogisticBox->setChecked(flags.Logistic);
    LotSize2Edit->setEnabled(flags.Logistic);
    m_loadingBoxes = false;
}

// Puts the boxes into the record, first asking the controller for edit mode if needed. The
// logistic tick is not copied to the flags; LogisticBoxClick expresses it through IT_LOTSIZE2.
void TItemForm::StoreCheckBoxes()
{
    const TDataSetState state = ItemFDS->State();
    if (state != dsEdit && state != dsInsert && Controller())
        Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgKeep);
    // The switch to edit may not have taken place, so the state is read again and nothing is
    // written without it.
    if (ItemFDS->State() != dsEdit && ItemFDS->State() != dsInsert)
        return;
    TItemFlags flags;
    flags.Active = ActiveBox->isChecked();
    flags.Available = AvailableBox->isChecked();
    flags.PieceItem = PieceItemBox->isChecked();
    flags.CommonPrice = CommonPriceBox->isChecked();
    flags.PercentDiscount = StickerModeBox->isChecked();
    flags.Local = LocalBox->isChecked();
    flags.EShop = EShopBox->isChecked();
    StoreItemFlags(*ItemFDS, flags);
}

void TItemForm::CheckBoxClick(QCheckBox *box)
{
    if (m_loadingBoxes)
        return;
    // Ticking active makes the item available as well. This comes before the store, so both go
    // into the record together.
    if (box == ActiveBox && ActiveBox->isChecked())
        AvailableBox->setChecked(true);
    StoreCheckBoxes();
    // Reading back shows what the record now holds and refreshes controls that depend on it, such
    // as the available box.
    LoadCheckBoxes();
    if (box == CommonPriceBox && CommonPriceBox->isChecked())
        CommonPriceClick();
}

void TItemForm::LogisticBoxClick()
{
    if (m_loadingBoxes)
        return;
    // LoadCheckBoxes sets this box from the record, which does not know the new tick yet, so it is
    // kept here and put back afterwards.
    const bool ticked = LogisticBox->isChecked();
    StoreCheckBoxes();
    LoadCheckBoxes();
    LogisticBox->setChecked(ticked);
    LotSize2Edit->setEnabled(ticked);
    if (!Controller() || Controller()->State() == T_GenBase::fsBrowse)
        return;
    TField &packSize = ItemFDS->FieldByName(QStringLiteral("IT_LOTSIZE2"));
    // Ticking derives the second lot size from the first; unticking empties it.
    if (ticked)
        packSize.SetValue(LogisticPackSize(ItemFDS->FieldByName(QStringLiteral("IT_LOTSIZE")).AsInteger()));
    else
        packSize.Clear();
}

// An invalid result means there is no row to point to, and the current price row stays as it was.
void TItemForm::CommonPriceClick()
{
    const QVariant priceRowId = ApplyCommonPrice(*ItemPriceFDS);
    if (priceRowId.isValid())
        CurrentPriceId = priceRowId;
}

void TItemForm::CorrectBarcodeClick()
{
    if (!ItemPriceFDS->Active() || ItemPriceFDS->IsEmpty())
        return;
    TField &barcode = ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE"));
    const QString corrected = CorrectedBarcode(barcode.AsString());
    // A row already being edited goes on as it is. The corrected barcode is left unposted in the
    // row.
    if (ItemPriceFDS->State() != dsEdit && ItemPriceFDS->State() != dsInsert)
        ItemPriceFDS->Edit();
    barcode.SetAsString(corrected);
}

void TItemForm::GoPrint()
{
    Labels.Print(Transaction(), LabelRow());
}

// Order matters: the colour matrix being left is saved before m_lastPage moves on and before
// LoadColourGrid can fill the grid again.
void TItemForm::RecordPageChanged(int index)
{
    QWidget *page = MainPgCtrl->widget(index);
    if (TabColours && m_lastPage == TabColours)
        if (TCSDataSet *matrix = EditedMatrixOf(ColourPages->currentWidget()))
            matrix->SaveMatrix();
    m_lastPage = page;
    if (page == TabColours)
        LoadColourGrid();
    if (TItemSidePage *sidePage = SidePageInView())
        sidePage->PageShown();
    if (page != TabPrices && page != TabOffers)
        return;
    const TDataSetState state = ItemFDS->State();
    // While the item is being edited, its unsaved values are passed on, so the price and offer
    // pages show rows that agree with it.
    if (state == dsEdit || state == dsInsert)
        PropagateItemValues();
}

// Judges the first row, whichever row is current, and reads it without moving the cursor. A
// missing check digit shows in orange, a wrong one in red; other marks restore the normal style,
// which also removes a colour left by the previous item.
void TItemForm::ShowBarcodeMark()
{
    if (!ItemPriceFDS->Active() || ItemPriceFDS->IsEmpty()) {
        OriginLbl->clear();
        BarcodeEdit->setStyleSheet(QString());
        return;
    }
    const QString barcode = ItemPriceFDS->ValueAt(0, ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE"))).toString();
    const TBarcodeMark mark = BarcodeMarkOf(barcode);
    OriginLbl->setText(mark == TBarcodeMark::None ? QString() : GetBarcodeOrigin(barcode.trimmed()));
    switch (mark) {
    case TBarcodeMark::MissingCheckDigit:
        BarcodeEdit->setStyleSheet(QStringLiteral("color: #FF8000"));
        break;
    case TBarcodeMark::WrongCheckDigit:
        BarcodeEdit->setStyleSheet(QStringLiteral("color: #FF0000"));
        break;
    default:
        BarcodeEdit->setStyleSheet(QString());
    }
}
