/*
 * Declares the data behind the item window: the ITEM set for the list and record page, and three
 * sets over ITEMPRICE that follow the current item. The column tables are turned into INSERT and
 * UPDATE statements whose parameters carry the column names, so declaring a field does not by
 * itself get it saved. DeclareItem puts ItemFDS behind MasterSource, from which the price sets
 * take their :IT_ID. MarkPriceCopies needs the price sets to exist and BarcodeVatMode to be
 * settled.
 */
#include "ItemForm.h"

#include "ItemFormControls.h"
#include <items/master/ItemListSql.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/settings/AppSettings.h>

#include <QStringList>

namespace {

// The ITEM columns the form writes; the update writes IT_LOCAL as well.
const char *const ItemColumns[] = {
    "IT_ID", "IT_CODE", "IT_DESC", "IT_DESC2", "ITT_ID", "BT_ID", "VAT_ID", "DP_NO", "IGG_ID", "IF1_ID",
    "IF2_ID", "IF3_ID", "IF4_ID", "IF9_ID", "IF12_ID", "IF13_ID", "IF14_ID", "IF15_ID", "IF21_ID", "IF22_ID",
    "IF23_ID", "IF24_ID", "IT_SCALEID", "ACC_ID", "IT_SUPCODE", "IT_FACTACCID", "IT_FACTORYCODE", "SU_ID",
    "SU2_ID", "SU3_ID", "SU4_ID", "IT_STOCKVALUE2", "IT_STOCKVALUE3", "IT_STOCKVALUE4", "IVR_ID", "IT_IVRATIO",
    "IT_LOTSIZE", "IT_LOTSIZE2", "IT_COMPOQUANT", "IT_ORDERLIMIT", "IT_STOCKPOS", "IT_MARKUP", "IT_WHMARKUP",
    "IT_SUGGPRICE", "IT_SUGGCOST", "IT_SUPPRICE", "IT_SUPLDATE", "IT_NETCOST", "IT_FIXEDCOST", "IT_COMMONPRICE",
    "IT_ACTIVE", "IT_FLAGS", "IT_SCALEFLAG", "IT_WGTM", "IT_SCALEDAYS", "IT_SCALELABEL", "IT_LINKCODE",
    "IT_LINKCODEQUANT", "IT_FIXQUANT", "IT_STICKERPRICE", "IT_STICKERMODE", "IT_BTNCOLOR", "IT_BTNFONTCOLOR",
    "IT_BTNAUTO", "IT_IMAGE", "IT_ICON", "IT_PRINTFLAGS", "IT_ESLID", "IT_PARENT", "IT_REVISION", "IT_MARKETING",
    "IT_TEXT1", "IT_TEXT2", "IT_TEXT3", "IT_LOTNO", "IT_ORIGIN", "IT_VARIETY", "IT_COMMENTS", "SZ_ID",
    "VEX_CODE", "FCT_CODE", "HPC_CODE", "TPC_CODE", "SPC_CODE", "IT_TAXTYPE", "CLS_CODE", "CLT_CODE", "CPV_CODE",
    "IT_INSDATE", "REC_DATE"};

// The ITEMPRICE columns every price set writes.
const char *const PriceColumns[] = {
    "IP_ID", "IT_ID", "IT_BARCODE", "IP_PRICE", "IP_WHPRICE", "IP_DATEVALID1", "IP_DATEVALID2", "IP_TIMEVALID1",
    "IP_TIMEVALID2", "IP_WEEKRANGE", "IP_VERSION", "ACC_PRICEID", "IT_DESC", "IT_DESC2", "VAT_CODE", "DP_NO",
    "ITT_ID", "IGG_ID", "IT_LINKCODE", "IT_LINKCODEQUANT", "IT_FIXQUANT", "IT_STICKERPRICE", "IT_STICKERMODE",
    "IP_ACTIVE", "IP_POINT", "IP_COLOR", "IP_SIZE", "IP_UPDATETIME", "IP_UPDATETYPE"};

// Keeps the given order, in which the statements then list their columns. This overload serves the
// short lists written in place, the other one the tables above.
QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list.append(QLatin1String(name));
    return list;
}

template <size_t N>
QStringList Names(const char *const (&names)[N])
{
    // N comes from the array itself, so a column added to a table needs no count changed.
    QStringList list;
    for (const char *name : names)
        list.append(QLatin1String(name));
    return list;
}

// Each column appears twice in the same order, as a name and as a parameter: table T with columns
// A and B gives "INSERT INTO T (A, B) VALUES (:A, :B)". The names go in unquoted, so they must be
// plain SQL identifiers.
QString InsertStatement(const QString &table, const QStringList &columns)
{
    QStringList params;
    for (const QString &column : columns)
        params.append(QLatin1Char(':') + column);
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The key is left out of the SET part and only finds the row, through its value from before the
// edit. ITEMPRICE with IP_ID and IP_PRICE and the key IP_ID gives "UPDATE ITEMPRICE SET IP_PRICE =
// :IP_PRICE WHERE IP_ID = :OLD_IP_ID". A list holding nothing but the key would leave SET empty
// and the statement invalid.
QString UpdateStatement(const QString &table, const QStringList &columns, const QString &key)
{
    QStringList sets;
    for (const QString &column : columns)
        if (column != key)
            sets.append(column + QStringLiteral(" = :") + column);
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
           + QStringLiteral(" WHERE ") + key + QStringLiteral(" = :OLD_") + key;
}

// The statements of a price set over ITEMPRICE.
void SetPriceStatements(TFIBDataSet &set, const QStringList &insertColumns, const QStringList &updateColumns)
{
    // Two column lists are taken because a set may update a column that its insert leaves out, as
    // ItemPriceFDS does with IP_LOCAL.
    set.SetInsertSQL(InsertStatement(QStringLiteral("ITEMPRICE"), insertColumns));
    set.SetModifySQL(UpdateStatement(QStringLiteral("ITEMPRICE"), updateColumns, QStringLiteral("IP_ID")));
    set.SetDeleteSQL(QStringLiteral("DELETE FROM ITEMPRICE WHERE IP_ID = :OLD_IP_ID"));
}

// Declares the fields the three price sets have in common, so that widths, labels and formats
// agree between their grids. It gives no field for several columns the statements write, such as
// VAT_CODE or IP_VERSION. The price format is read from the settings once per call.
void DeclarePriceFields(TFIBDataSet &set)
{
    const QString priceFormat = AppSettings().PriceFormat;
    set.AddField(QStringLiteral("IP_ID"), ftInteger).SetVisible(false);
    set.AddField(QStringLiteral("IT_ID"), ftInteger).SetVisible(false);
    set.AddField(QStringLiteral("IT_BARCODE"), ftString, 25).SetDisplayLabel(QStringLiteral("BarCode"));
    TField &price = set.AddField(QStringLiteral("IP_PRICE"), ftFloat);
    price.SetDisplayLabel(TItemForm::tr("Λιαν.Τιμή"));
    price.SetDisplayFormat(priceFormat);
    TField &wholesale = set.AddField(QStringLiteral("IP_WHPRICE"), ftFloat);
    wholesale.SetDisplayLabel(TItemForm::tr("Χονδ.Τιμή"));
    wholesale.SetDisplayFormat(priceFormat);
    set.AddField(QStringLiteral("IP_POINT"), ftInteger).SetDisplayLabel(TItemForm::tr("Πόντοι"));
    set.AddField(QStringLiteral("IP_DATEVALID1"), ftDate).SetDisplayLabel(TItemForm::tr("Έναρξη"));
    set.AddField(QStringLiteral("IP_DATEVALID2"), ftDate).SetDisplayLabel(TItemForm::tr("Λήξη"));
    set.AddField(QStringLiteral("IT_DESC"), ftString, 39);
    set.AddField(QStringLiteral("IT_DESC2"), ftString, 39);
    set.AddField(QStringLiteral("IP_ACTIVE"), ftString, 1).SetDisplayLabel(QStringLiteral("Status"));
    set.AddField(QStringLiteral("IP_UPDATETIME"), ftDateTime).SetVisible(false);
    set.AddField(QStringLiteral("IP_PRICEDATE"), ftDate).SetVisible(false);
}

} // namespace

// Gives the three price sets the same rule, since they all write to ITEMPRICE. It uses the set
// pointers directly, so DeclarePriceSets has to run first.
void TItemForm::MarkPriceCopies()
{
    // A price row holds copies of its item's values, which the item's own row guards: the
    // save writes them from the item and compares them never, so that another station's copy
    // of the same item is no change of its own. The price version is the database's (a change
    // that leaves it as read takes the next): written only when changed here, never set back.
    QStringList copies = Names({"IT_DESC", "IT_DESC2", "ITT_ID", "IGG_ID", "IT_LINKCODE", "IT_LINKCODEQUANT",
                                "IT_FIXQUANT", "IT_STICKERPRICE", "IT_STICKERMODE", "IP_ACTIVE", "ACC_PRICEID",
                                "IP_UPDATETIME", "IP_UPDATETYPE", "IP_PRICEDATE"});
    // In barcode VAT mode these two columns are the row's own data rather than copies of the
    // item's, so they stay out of the list and are treated as ordinary columns. BarcodeVatMode
    // must therefore have its final value before this runs.
    if (!BarcodeVatMode)
        copies << Names({"VAT_CODE", "DP_NO"});
    for (TFIBDataSet *set : {ItemPriceFDS, ItemPrice2FDS, CustomerPriceFDS}) {
        set->SetCopiedColumns(copies);
        set->SetWrittenWhenChanged({QStringLiteral("IP_VERSION")});
    }
}

void TItemForm::DeclareItem()
{
    ItemFDS = new TFIBDataSet(this);
    ItemFDS->SetName(QStringLiteral("ItemFDS"));
    ItemFDS->SetSelectSQL(ItemListSelectSQL());
    ItemFDS->SetNullFilter(ItemListNullFilter());
    ItemFDS->SetRunOrder(ItemListOrder());
    ItemFDS->SetRowPages(ItemListPageRows);
    QStringList columns = Names(ItemColumns);
    ItemFDS->SetInsertSQL(InsertStatement(QStringLiteral("ITEM"), columns));
    // Added only after the insert statement is built: an insert does not mention IT_LOCAL and
    // leaves its first value to the database, while later updates write it.
    columns.append(QStringLiteral("IT_LOCAL"));
    ItemFDS->SetModifySQL(UpdateStatement(QStringLiteral("ITEM"), columns, QStringLiteral("IT_ID")));
    ItemFDS->SetDeleteSQL(QStringLiteral("DELETE FROM ITEM WHERE IT_ID = :OLD_IT_ID"));
    ItemFDS->SetSequence(QStringLiteral("ITEM_SEQ"));
    ItemFDS->SetSequenceField(QStringLiteral("IT_ID"));
    // A new item takes its IT_ID from ITEM_SEQ at the post, not when the empty record is opened.
    ItemFDS->SetSequenceMode(TFIBDataSet::OnPost);
    // The filter is worked into the statement itself. The result becomes the base SQL and is
    // handed in again with the next condition, so ItemListSqlForFilter must be able to take its
    // own output. An unchanged text is not set again.
    ItemFDS->OnSetFilter = [this](const QString &condition) {
        const QString sql = ItemListSqlForFilter(ItemFDS->BaseSQL(), condition);
        if (sql != ItemFDS->BaseSQL())
            ItemFDS->SetBaseSQL(sql);
    };

    const QString priceFormat = AppSettings().PriceFormat;
    auto field = [this](const char *name, TFieldType type, int size, const QString &label) -> TField & {
        TField &f = ItemFDS->AddField(QLatin1String(name), type, size);
        // An empty label leaves the field with the label it has by default.
        if (!label.isEmpty())
            f.SetDisplayLabel(label);
        return f;
    };
    field("IT_ID", ftInteger, 0, {}).SetVisible(false);
    field("IT_CODE", ftString, 25, tr("Κωδικός")).SetOrigin(QStringLiteral("IT.IT_CODE"));
    // ITEM and ITEMPRICE both have an IT_DESC, so the origin gives the table alias to tell them
    // apart.
    field("IT_DESC", ftString, 39, tr("Περιγραφή")).SetOrigin(QStringLiteral("IT.IT_DESC"));
    field("IT_DESC2", ftString, 39, tr("Συν.Περιγ/φή")).SetRequired(true);
    field("ITT_ID", ftInteger, 0, tr("Είδος"));
    field("BT_ID", ftInteger, 0, {});
    field("VAT_ID", ftInteger, 0, tr("ΦΠΑ")).SetRequired(true);
    field("DP_NO", ftInteger, 0, tr("Τμήμα (Φορ.)"));
    field("IGG_ID", ftInteger, 0, {});
    field("SU_ID", ftInteger, 0, tr("Μονάδα Μέτρησης 1"));
    field("IT_LOTSIZE", ftInteger, 0, tr("Σχέση Μονάδων")).SetRequired(true);
    field("IT_LOTSIZE2", ftInteger, 0, QStringLiteral("LotSize"));
    field("IT_COMPOQUANT", ftFloat, 0, tr("Ποσότητα Ετοίμου"));
    field("IT_SUGGPRICE", ftFloat, 0, tr("Ενδεικτική τιμή Λιανικής")).SetDisplayFormat(priceFormat);
    field("IT_SUGGCOST", ftFloat, 0, tr("Πρότυπη τιμή κόστους")).SetDisplayFormat(priceFormat);
    field("IT_SUPPRICE", ftFloat, 0, tr("Τιμή Συμ/νίας")).SetRequired(true);
    field("IT_NETCOST", ftFloat, 0, tr("Αρχική Τιμή"));
    field("IT_ACTIVE", ftString, 1, {});
    field("IT_LOCAL", ftString, 1, tr("Τοπικό"));
    field("IT_COMMONPRICE", ftString, 1, {});
    field("IT_STICKERMODE", ftString, 1, {});
    field("IT_FLAGS", ftInteger, 0, {});
    field("IT_SCALEFLAG", ftInteger, 0, {});
    field("IT_WGTM", ftInteger, 0, tr("Μνήμη (PLU)"));
    field("IT_TAXTYPE", ftInteger, 0, {});
    field("VEX_CODE", ftString, 5, {});
    field("IT_BTNCOLOR", ftInteger, 0, {});
    field("IT_BTNFONTCOLOR", ftInteger, 0, {});
    field("IT_BTNAUTO", ftString, 1, {});
    // Not in ItemColumns either, so neither statement writes it.
    field("IT_SUGGDATE", ftDateTime, 0, {}).SetReadOnly(true);
    field("IT_INSDATE", ftDate, 0, {});
    field("REC_DATE", ftDate, 0, {});
    // From here to VT_DATA the fields hold values for the list that do not belong to the item's
    // own row. None of them is in ItemColumns, so a save of ItemFDS does not write them; barcodes
    // and prices are saved through the price sets.
    field("IT_BARCODE", ftString, 25, QStringLiteral("BarCode")).SetOrigin(QStringLiteral("IP.IT_BARCODE"));
    field("IP_PRICE", ftFloat, 0, tr("Λιαν.Τιμή")).SetDisplayFormat(priceFormat);
    field("IP_WHPRICE", ftFloat, 0, tr("Χονδ.Τιμή")).SetDisplayFormat(priceFormat);
    // The list shows the VAT category by its code, not by its key.
    field("VT_CODE", ftString, 1, tr("ΦΠΑ"));
    field("VT_DATA", ftFloat, 0, {});
    // Gives IT_TEXT1 to IT_TEXT3. The temporary byte array lives until the call has ended, and by
    // then the helper has made its own string of the name.
    for (int i = 1; i <= 3; ++i)
        field(QStringLiteral("IT_TEXT%1").arg(i).toLatin1().constData(), ftString, 50, {});
    // The three calculated fields have no column and appear in no statement; CalcItemFields
    // supplies their values through OnCalcFields.
    ItemFDS->AddField(QStringLiteral("IT_MARKUP2"), ftFloat, 0, fkCalculated).SetDisplayFormat(QStringLiteral("0.00"));
    ItemFDS->AddField(QStringLiteral("IT_MARKDOWN"), ftFloat, 0, fkCalculated)
        .SetDisplayFormat(QStringLiteral("0.00"));
    ItemFDS->AddField(QStringLiteral("REMAINVALUE"), ftFloat, 0, fkCalculated).SetDisplayFormat(priceFormat);
    ItemFDS->OnCalcFields = [this](TDataSet &dataSet) { CalcItemFields(dataSet); };
    // From here on MasterSource stands for the current item, and the detail sets and the colour
    // matrices hang on it.
    MasterSource().SetDataSet(ItemFDS);
}

// Sets up three views of the one ITEMPRICE table, which differ in the rows they select and in a
// few columns they write. All are limited to the current item and sorted by barcode, then by start
// of validity, so the rows of one barcode stand together.
void TItemForm::DeclarePriceSets()
{
    const QStringList common = Names(PriceColumns);
    const QString order = QStringLiteral(" ORDER BY IP.IT_BARCODE, IP.IP_DATEVALID1");

    ItemPriceFDS = new TFIBDataSet(this);
    ItemPriceFDS->SetName(QStringLiteral("ItemPriceFDS"));
    // GETPRICE is asked once more for each row's own barcode, and the row stays only if its IP_ID
    // is among those returned. An item can thus have more rows in ITEMPRICE than this set shows.
    ItemPriceFDS->SetSelectSQL(
        QStringLiteral("SELECT IP.* FROM ITEMPRICE IP WHERE IP.IT_ID = :IT_ID AND IP.IP_ID IN "
                       "(SELECT G.IP_ID FROM GETPRICE(IP.IT_BARCODE,-1,0) G)")
        + order);
    QStringList barcodeColumns = common + Names({"IP_PRICEDATE", "IP_INFORM"});
    // As with the item, IP_LOCAL is written by updates only; a new barcode row is inserted without
    // it.
    SetPriceStatements(*ItemPriceFDS, barcodeColumns, barcodeColumns + Names({"IP_LOCAL"}));
    DeclarePriceFields(*ItemPriceFDS);
    // Exists in the set only, so it must not be added to the column lists: ITEMPRICE would be
    // asked to store it.
    ItemPriceFDS->AddField(QStringLiteral("REMAIN"), ftFloat, 0, fkCalculated).SetDisplayLabel(tr("Υπόλοιπο"));

    ItemPrice2FDS = new TFIBDataSet(this);
    ItemPrice2FDS->SetName(QStringLiteral("ItemPrice2FDS"));
    // An offer needs both ends of its period. A row with a start but no end is not selected here,
    // and clearing either date of an offer makes it drop out at the next read.
    ItemPrice2FDS->SetSelectSQL(QStringLiteral("SELECT IP.* FROM ITEMPRICE IP WHERE IP.IT_ID = :IT_ID AND "
                                               "IP.IP_DATEVALID1 IS NOT NULL AND IP.IP_DATEVALID2 IS NOT NULL")
                                + order);
    SetPriceStatements(*ItemPrice2FDS, barcodeColumns, barcodeColumns);
    DeclarePriceFields(*ItemPrice2FDS);

    CustomerPriceFDS = new TFIBDataSet(this);
    CustomerPriceFDS->SetName(QStringLiteral("CustomerPriceFDS"));
    CustomerPriceFDS->SetSelectSQL(QStringLiteral("SELECT IP.* FROM ITEMPRICE IP WHERE IP.IT_ID = :IT_ID AND "
                                                  "IP.IP_ID IN (SELECT G.IP_ID FROM GETPRICE(IP.IT_BARCODE,-3,0) G)")
                                   + order);
    // Customer rows write the discount but neither IP_PRICEDATE nor IP_INFORM, although the shared
    // declaration gives this set an IP_PRICEDATE field too.
    const QStringList customerColumns = common + Names({"IP_CDISC"});
    SetPriceStatements(*CustomerPriceFDS, customerColumns, customerColumns);
    DeclarePriceFields(*CustomerPriceFDS);
    CustomerPriceFDS->AddField(QStringLiteral("ACC_PRICEID"), ftInteger).SetDisplayLabel(QStringLiteral("T"));
    TField &discount = CustomerPriceFDS->AddField(QStringLiteral("IP_CDISC"), ftFloat);
    discount.SetDisplayLabel(tr("Εκπτ. %"));
    discount.SetDisplayFormat(QStringLiteral("#0.##%"));
    CustomerPriceListFDS = NewListSet(this, QStringLiteral("CustomerPriceListFDS"),
                                      QStringLiteral("SELECT CP_ID, CP_DESC FROM CUSTOMERPRICE ORDER BY CP_ID"));
    // Shows the price list's name in place of its number: a row with ACC_PRICEID 2 looks for CP_ID
    // 2 and takes that CP_DESC. Only ACC_PRICEID is stored. The list set has to be created first,
    // as it is passed in here.
    CustomerPriceFDS->AddLookupField(QStringLiteral("CP_DESC"), ftString, 25, QStringLiteral("ACC_PRICEID"),
                                     CustomerPriceListFDS, QStringLiteral("CP_ID"), QStringLiteral("CP_DESC"));

    // The :IT_ID of the three selects is filled from the current item of this source.
    for (TFIBDataSet *set : {ItemPriceFDS, ItemPrice2FDS, CustomerPriceFDS})
        set->SetDataSource(&MasterSource());
    // BuildColourPage hands ItemPriceSource to its matrices, so these sources have to exist before
    // the pages are built.
    ItemPriceSource = new TDataSource(this);
    ItemPriceSource->SetDataSet(ItemPriceFDS);
    ItemPrice2Source = new TDataSource(this);
    ItemPrice2Source->SetDataSet(ItemPrice2FDS);
    CustomerPriceSource = new TDataSource(this);
    CustomerPriceSource->SetDataSet(CustomerPriceFDS);
}
