/*
 * Sets up the list data behind the item form's choice boxes and labels. DeclareLookups creates the
 * list sets and gives ItemFDS its code and description fields, so it has to run before the other
 * methods, which use those sets and fields. OpenLookupLists then opens the lists held in members,
 * and LoadFeatureCaptions copies feature captions from the database onto fields and page labels.
 * ShowGlCodes and SupplierDblClick work on the current item and do without a value when the item
 * set is closed.
 */
#include "ItemForm.h"

#include "ItemFormControls.h"
#include <items/master/ItemListSql.h>
#include "SupplierForm.h"

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QLabel>

namespace {

// A tax-platform list: its table, key and text columns and the extra condition.
struct TTaxListDef
{
    const char *Table;
    const char *Key;
    const char *Text;
    // Pasted straight after the table name, so a condition brings its own leading space and its
    // own WHERE.
    const char *Condition;
};

// The order is part of the contract: DeclareLookups appends one set per entry to TaxPlatformLists,
// and BuildTaxPage picks them by position, 0 for VEX_CODE up to 6 for CLT_CODE. A new entry in the
// middle would shift the lists under the existing choices.
constexpr TTaxListDef TaxLists[] = {
    {"MYDATA_VATEXEMPTION", "VEX_CODE", "VEX_NAME", ""},
    {"MYDATA_HELDPERCENTCATEGORY", "HPC_CODE", "HPC_NAME", ""},
    {"MYDATA_FEESCATEGORY", "FCT_CODE", "FCT_NAME", ""},
    {"MYDATA_TAXESPERCENTCATEGORY", "TPC_CODE", "TPC_NAME", ""},
    {"MYDATA_STAMPDUTYPERCENTCATEGORY", "SPC_CODE", "SPC_NAME", ""},
    {"MYDATA_CLASSIFICATIONCATEGORY", "CLS_CODE", "CLS_NAME", " WHERE CLS_TYPE = 2"},
    {"MYDATA_CLASSIFICATIONTYPE", "CLT_CODE", "CLT_NAME", " WHERE CLT_TYPE = 2"},
};

// Feature tables whose caption labels the page and the fields; the others label the fields only.
bool LabelsPage(int table)
{
    // These numbers match the FeatureLbl names in ClassFeatures. Table 21 passes; table 13 does
    // not, so its page label keeps the caption it was built with.
    return table <= 4 || table == 9 || (table >= 21 && table <= 24);
}

// Adds to item the id, code and description fields of a look-up set (already
// declared in it); code and description resolve through the set.
void AddLookupFields(TFIBDataSet &item, TFIBDataSet &lookup, const QString &id, const QString &code,
                     const QString &codeColumn, int codeSize, const QString &desc, const QString &descColumn,
                     int descSize)
{
    lookup.AddField(id, ftInteger);
    lookup.AddField(code, ftString, codeSize);
    lookup.AddField(desc, ftString, descSize);
    // The id may already be a field of the item set, so it is added only when absent. Two look-ups
    // must therefore not share an id name, or the second would silently use the field of the
    // first.
    if (!item.FindField(id))
        item.AddField(id, ftInteger);
    TField &codeField = item.AddField(code, ftString, codeSize, fkInternalCalc);
    // The origin names the qualified column, which can differ from the field name: FACT_CODE has
    // the origin FACT.ACC_CODE.
    codeField.SetOrigin(codeColumn);
    codeField.SetLookupDataSet(&lookup);
    TField &descField = item.AddField(desc, ftString, descSize, fkInternalCalc);
    descField.SetOrigin(descColumn);
    descField.SetLookupDataSet(&lookup);
}

} // namespace

// Run this once per form: a second run would append the tax lists to TaxPlatformLists again.
void TItemForm::DeclareLookups()
{
    // One set is made per feature column, named after the column's alias, even where two columns
    // choose from the same feature table.
    for (const TItemFeatureColumn &feature : ItemFeatureColumns()) {
        const QString alias = QLatin1String(feature.Alias);
        TFIBDataSet *lookup = NewListSet(this, alias + QStringLiteral("LookupFDS"), FeatureLookupSQL(feature));
        AddLookupFields(*ItemFDS, *lookup, QLatin1String(feature.Column), QLatin1String(feature.CodeName),
                        alias + QStringLiteral(".IF_CODE"), 16, QLatin1String(feature.DescName),
                        alias + QStringLiteral(".IF_DESC"), 51);
    }
    const QString supplier = QStringLiteral("SUPPLIER");
    TFIBDataSet *supplierLookup = NewListSet(this, QStringLiteral("SupplierLookupFDS"),
                                                 AccountLookupSQL(supplier, QStringLiteral("ACC_ID"), QStringLiteral("ACC_CODE"),
                                                 QStringLiteral("ACC_NAME")));
    AddLookupFields(*ItemFDS, *supplierLookup, QStringLiteral("ACC_ID"), QStringLiteral("ACC_CODE"),
                    QStringLiteral("SUPPLIER.ACC_CODE"), 15, QStringLiteral("ACC_NAME"),
                    QStringLiteral("SUPPLIER.ACC_NAME"), 39);
    // The manufacturer needs field names of its own, because the supplier has already taken
    // ACC_ID, ACC_CODE and ACC_NAME in the item set.
    const QString factory = QStringLiteral("FACT");
    TFIBDataSet *factoryLookup = NewListSet(this, QStringLiteral("FactoryLookupFDS"),
                               AccountLookupSQL(factory, QStringLiteral("IT_FACTACCID"), QStringLiteral("FACT_CODE"),
                                                QStringLiteral("FACT_NAME")));
    AddLookupFields(*ItemFDS, *factoryLookup, QStringLiteral("IT_FACTACCID"), QStringLiteral("FACT_CODE"),
                    QStringLiteral("FACT.ACC_CODE"), 15, QStringLiteral("FACT_NAME"), QStringLiteral("FACT.ACC_NAME"),
                    39);

    // The rate with one decimal, written as the program writes numbers (24,0).
    VatFDS = NewListSet(this, QStringLiteral("VatFDS"),
                        QStringLiteral("SELECT VAT_ID, VAT_CODE, VAT_DATA, CAST(VAT_DATA AS NUMERIC(3,1)) AS VAT_DATA1 "
                                       "FROM VAT ORDER BY VAT_CODE"));
    // This is the column the VAT box shows; the format keeps the decimal even when it is zero.
    VatFDS->AddField(QStringLiteral("VAT_DATA1"), ftBCD, 1).SetDisplayFormat(QStringLiteral("0.0"));
    ItemTypeFDS = NewListSet(this, QStringLiteral("ItemTypeFDS"),
                             QStringLiteral("SELECT ITT_ID, ITT_DESC FROM ITEMTYPE ORDER BY ITT_ID"));
    // A unit without a description shows its code instead, so no line of the list is blank for
    // want of one.
    StockUnitFDS = NewListSet(this, QStringLiteral("StockUnitFDS"),
                              QStringLiteral("SELECT SU_ID, SU_CODE, COALESCE(SU_DESC, SU_CODE) AS SU_DESC "
                                             "FROM STOCKUNIT ORDER BY SU_CODE"));
    VolumeRatioFDS = NewListSet(this, QStringLiteral("VolumeRatioFDS"),
                                QStringLiteral("SELECT IVR_ID, IVR_CODE, IVR_DESC FROM ITEMVOLUMERATIO ORDER BY IVR_CODE"));
    // Joining text with NULL gives NULL in SQL, so without COALESCE a department lacking a
    // description would lose its number too.
    DepartmentFDS = NewListSet(this, QStringLiteral("DepartmentFDS"),
                               QStringLiteral("SELECT DP_NO, DP_NO || ' ' || COALESCE(DP_DESC, '') AS DP_DESC "
                                              "FROM DEPARTMENT ORDER BY DP_NO"));
    // The two account codes travel with the list so that ShowGlCodes can find them without another
    // query.
    GlGroupFDS = NewListSet(this, QStringLiteral("GlGroupFDS"),
                            QStringLiteral("SELECT IGG_ID, IGG_DESC, IGG_GLSALCODE, IGG_GLPURCODE FROM ITEMGLGROUP "
                                           "ORDER BY IGG_DESC"));
    BarcodeTypeFDS = NewListSet(this, QStringLiteral("BarcodeTypeFDS"),
                                QStringLiteral("SELECT BT_ID, BT_DESC FROM BARCODETYPE WHERE BT_ID <> 0 ORDER BY BT_ID"));
    // A fixed list of key=value lines. The part before the sign is the key that BuildTaxPage ties
    // to IT_TAXTYPE, so renumbering would change the meaning of stored items.
    TaxKindLDS = new TLookupDataSet({QStringLiteral("1=") + tr("Παρακρατούμενος Φόρος"), QStringLiteral("2=") + tr("Τέλη"),
                                     QStringLiteral("3=") + tr("Λοιποί Φόροι"), QStringLiteral("4=") + tr("Χαρτόσημο"),
                                     QStringLiteral("5=") + tr("Κρατήσεις")},
                                    this);
    TaxKindLDS->SetName(QStringLiteral("TaxKindLDS"));
    // The sixth entry, for instance, becomes SELECT CLS_CODE, CLS_NAME FROM
    // MYDATA_CLASSIFICATIONCATEGORY WHERE CLS_TYPE = 2 ORDER BY CLS_CODE.
    for (const TTaxListDef &list : TaxLists)
        TaxPlatformLists.append(NewListSet(
            this, QLatin1String(list.Table) + QStringLiteral("FDS"),
            QStringLiteral("SELECT ") + QLatin1String(list.Key) + QStringLiteral(", ") + QLatin1String(list.Text)
                + QStringLiteral(" FROM ") + QLatin1String(list.Table) + QLatin1String(list.Condition)
                + QStringLiteral(" ORDER BY ") + QLatin1String(list.Key)));
}

void TItemForm::OpenLookupLists()
{
    // The element type is spelled out because the members are of different classes and only meet
    // in TDataSet.
    for (TDataSet *list : std::initializer_list<TDataSet *>{VatFDS, ItemTypeFDS, StockUnitFDS, VolumeRatioFDS,
                                                            DepartmentFDS, GlGroupFDS, BarcodeTypeFDS, TaxKindLDS,
                                                            CustomerPriceListFDS})
        list->Open();
    for (TFIBDataSet *list : TaxPlatformLists)
        list->Open();
}

// Rows of ITEMFEATURE with IF_TBNO 0 describe the other tables: IF_CODE holds a table number and
// IF_DESC its caption. The method needs the fields from DeclareLookups, and sets page labels only
// if they have been built.
void TItemForm::LoadFeatureCaptions()
{
    fb::Query tables(&DataMod->IBTransaction,
                     QStringLiteral("SELECT IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = 0 ORDER BY IF_CODE"));
    tables.execute();
    while (tables.next()) {
        bool numeric = false;
        // The code is text, so " 9 " is trimmed and read as 9, while a code that is not a number
        // is passed over.
        const int table = tables.asString(0).trimmed().toInt(&numeric);
        if (!numeric)
            continue;
        const QString caption = tables.isNull(1) ? QString() : tables.asString(1);
        // The loop goes on after a match, since one caption row may serve several columns.
        for (const TItemFeatureColumn &feature : ItemFeatureColumns()) {
            const QString column = QLatin1String(feature.Column);
            // IF15_ID is chosen from table 14 but carries the caption of row "15".
            const int labelledBy = column == QStringLiteral("IF15_ID") ? 15 : feature.Table;
            // The scale columns IT_SCALEID and IF12_ID are left out and keep their own labels.
            if (labelledBy != table || column == QStringLiteral("IT_SCALEID") || column == QStringLiteral("IF12_ID"))
                continue;
            ItemFDS->FieldByName(QLatin1String(feature.DescName)).SetDisplayLabel(caption);
            ItemFDS->FieldByName(QLatin1String(feature.CodeName)).SetDisplayLabel(tr("Κωδ(") + caption + u')');
            if (!LabelsPage(table))
                continue;
            // Found by the object name that BuildFeaturePages gave it, FeatureLbl21 for table 21;
            // a label that does not exist is skipped.
            if (auto *label = findChild<QLabel *>(QStringLiteral("FeatureLbl%1").arg(table)))
                label->setText(caption);
        }
    }
    tables.close();
}

// Looks the item's group up in the open GlGroupFDS. With no group, or with either set closed, both
// texts stay empty and the labels are blanked, so codes of an earlier item do not linger.
void TItemForm::ShowGlCodes()
{
    const QVariant group = ItemFDS->Active() ? ItemFDS->FieldByName(QStringLiteral("IGG_ID")).Value() : QVariant();
    QString sales;
    QString purchases;
    if (!group.isNull() && GlGroupFDS->Active()) {
        sales = GlGroupFDS->Lookup(QStringLiteral("IGG_ID"), group, QStringLiteral("IGG_GLSALCODE")).toString();
        purchases = GlGroupFDS->Lookup(QStringLiteral("IGG_ID"), group, QStringLiteral("IGG_GLPURCODE")).toString();
    }
    GlSalesCodeLbl->setText(sales);
    GlPurchaseCodeLbl->setText(purchases);
}

void TItemForm::SupplierDblClick()
{
    const QVariant supplier = ItemFDS->Active() ? ItemFDS->FieldByName(QStringLiteral("ACC_ID")).Value() : QVariant();
    if (supplier.isNull())
        return;
    // The window deletes itself when it closes.
    auto *window = new TSupplierForm;
    // The id passes through an integer, so supplier 42 gives the condition ACC.ACC_ID=42.
    window->ShowRecordModalAs(QStringLiteral("ACC.ACC_ID=") + QString::number(supplier.toInt()), 30001);
}
