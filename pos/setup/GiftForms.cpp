/*
 * Two windows for mix-and-match offers: TGiftGroupForm edits groups of items, and TGiftForm edits
 * the offers that draw on them. The lines of a group live in one table, GIFTITEM, split over two
 * data sets: rows with a GI_FID of 0 or null are single items by barcode, the others are whole
 * categories. The file, terminal and store imports each gather text lines and meet in ImportLines.
 * An offer keeps its required groups in GIFTDETAIL, and ShowType fits the value field to the
 * offer's type. Both windows open their lists before the base FormCreate runs.
 */
#include "GiftForms.h"

#include "PosSetupControls.h"
#include "PromotionControls.h"
#include "PromotionRules.h"

#include <documents/import/TerminalImport.h>
#include <framework/recordforms/FormLists.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/TableStatements.h>

#include <framework/recordforms/GenDbForm.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The columns that both line data sets write. Fields which a select adds from its joins stay out
// of this list, since GIFTITEM does not hold them.
const QStringList GiftItemColumns = {QStringLiteral("GG_ID"), QStringLiteral("GI_BARCODE"), QStringLiteral("GI_PRICE"),
                                     QStringLiteral("GI_FID")};

// The item tables whose categories a group may hold.
const QList<int> CategoryTables = {1, 2, 3, 4, 9, 21, 22, 23, 24};

// Builds the inside of an IN clause, "1,2,3,4,9,21,22,23,24", so that both category queries and
// the check in TGiftGroupForm::FormCreate work from the same set of tables.
QString CategoryTableList()
{
    QStringList numbers;
    for (const int table : CategoryTables)
        numbers.append(QString::number(table));
    return numbers.join(u',');
}

// Shared by the item lines and the category lines. The refresh and insert statements are set after
// SetTableStatements, so that the general ones it prepares do not replace them. The insert takes
// GI_ID from the GIFTITEM_SEQ generator and writes REC_VERSION as 0, so a new row needs neither.
void GiftItemStatements(TFIBDataSet &dataSet)
{
    SetTableStatements(dataSet, QStringLiteral("GIFTITEM"), QStringLiteral("GI_ID"), GiftItemColumns);
    dataSet.SetRefreshSQL(QString());
    dataSet.SetInsertSQL(QStringLiteral("INSERT INTO GIFTITEM (GI_ID, GG_ID, GI_BARCODE, GI_PRICE, GI_FID, REC_VERSION) "
                                        "VALUES (GEN_ID(GIFTITEM_SEQ, 1), :GG_ID, :GI_BARCODE, :GI_PRICE, :GI_FID, 0)"));
    dataSet.AddField(QStringLiteral("GI_ID"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("GG_ID"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("GI_BARCODE"), ftString, 25);
    dataSet.AddField(QStringLiteral("GI_PRICE"), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
    dataSet.AddField(QStringLiteral("GI_FID"), ftInteger).SetVisible(false);
}

} // namespace

// Finds the item that has the barcode and opens its record window with a condition such as
// "IT.IT_ID = 57". The barcode is bound as a parameter, and the id is turned into an integer
// before it becomes part of the condition. When no row or a null id comes back, nothing opens.
void OpenItemOfBarcode(const QString &barcode)
{
    const QVariant id = fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT IT_ID FROM ITEMPRICE WHERE IT_BARCODE = :B"),
                                        {{QStringLiteral("B"), barcode}});
    if (id.isValid() && !id.isNull())
        OpenRecordWindowModal(QStringLiteral("TItemForm"), QStringLiteral("IT.IT_ID = %1").arg(id.toInt()), 10001);
}

// Only sets up queries, fields, grids and menus; FormCreate opens the lists. Each data set gets
// its fields before Loaded is called and is handed to its data source after that. PickImportFile
// calls ImportFileChooser() at every pick, so it follows whichever chooser is in force at that
// moment.
TGiftGroupForm::TGiftGroupForm(QWidget *parent)
    : T_DualParamForm(parent)
    , GiftGroupFDS(new TFIBDataSet(this))
    , GiftItemFDS(new TFIBDataSet(this))
    , GiftFeatureFDS(new TFIBDataSet(this))
    , GiftItemSource(new TDataSource(this))
    , GiftFeatureSource(new TDataSource(this))
    , GridItems(new TDBGrid(PanData))
    , GridFeatures(new TDBGrid(PanData))
    , PickImportFile([](QWidget *owner) { return ImportFileChooser()(owner); })
    , PickExportFile(&ChooseExportFile)
    , m_lists(std::make_unique<TFormLists>(*this, IBTransaction()))
{
    setObjectName(QStringLiteral("GiftGroupForm"));
    setWindowTitle(tr("Ομάδες ειδών"));
    GiftGroupFDS->setObjectName(QStringLiteral("GiftGroupFDS"));
    GiftGroupFDS->SetSelectSQL(QStringLiteral("SELECT GG.* FROM GIFTGROUP GG /*FLT1*/ ORDER BY /*ORD1*/ GG.GG_DESC"));
    SetTableStatements(*GiftGroupFDS, QStringLiteral("GIFTGROUP"), QStringLiteral("GG_ID"),
                       {QStringLiteral("GG_DESC"), QStringLiteral("REC_VERSION")}, QStringLiteral("GIFTGROUP_SEQ"));
    GiftGroupFDS->SetNullFilter(QStringLiteral("GG.GG_ID = -1"));
    GiftGroupFDS->AddField(QStringLiteral("GG_ID"), ftInteger).SetVisible(false);
    GiftGroupFDS->AddField(QStringLiteral("GG_DESC"), ftString, 39).SetDisplayLabel(tr("Ομάδα"));
    GiftGroupFDS->AddField(QStringLiteral("REC_VERSION"), ftInteger).SetVisible(false);
    GiftGroupFDS->Loaded();
    MasterSource().SetDataSet(GiftGroupFDS);
    MasterGrid->SetColumns({{QStringLiteral("GG_DESC"), tr("Ομάδα"), 220, true}});

    GiftItemFDS->setObjectName(QStringLiteral("GiftItemFDS"));
    // GETPRICE is called for the barcode of each line; it gives the list price and, through IP_ID,
    // the item's description. The test on P.IP_ID leaves out lines whose barcode yields no price
    // row, and COALESCE lets a null GI_FID count as 0, a single item.
    GiftItemFDS->SetSelectSQL(QStringLiteral(
        "SELECT GI.GI_ID, GI.GG_ID, GI.GI_BARCODE, GI.GI_PRICE, GI.GI_FID, IP.IT_DESC, P.IP_PRICE "
        "FROM GIFTITEM GI LEFT JOIN GETPRICE(GI.GI_BARCODE, 0, 0) P ON 1 = 1 "
        "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = P.IP_ID "
        "WHERE GI.GG_ID = :GG_ID AND COALESCE(GI.GI_FID, 0) = 0 AND P.IP_ID IS NOT NULL ORDER BY GI.GI_ID"));
    GiftItemStatements(*GiftItemFDS);
    // This field and IP_PRICE come from the joins, so they are for display only. The price that
    // belongs to the group's line is GI_PRICE.
    GiftItemFDS->AddField(QStringLiteral("IT_DESC"), ftString, 39).SetReadOnly(true);
    GiftItemFDS->AddField(QStringLiteral("IP_PRICE"), ftFloat).SetReadOnly(true);
    GiftItemFDS->FieldByName(QStringLiteral("IP_PRICE")).SetDisplayFormat(QStringLiteral("0.00"));
    // Makes the lines follow the group grid: :GG_ID in the select is the key of the current group.
    GiftItemFDS->SetDataSource(&MasterSource());
    GiftItemFDS->Loaded();
    GiftItemSource->SetDataSet(GiftItemFDS);

    GiftFeatureFDS->setObjectName(QStringLiteral("GiftFeatureFDS"));
    // The counterpart of the item query. In SQL a null GI_FID fails the test <> 0 as well, so no
    // line can appear in both grids.
    GiftFeatureFDS->SetSelectSQL(QStringLiteral("SELECT GI.GI_ID, GI.GG_ID, GI.GI_BARCODE, GI.GI_PRICE, GI.GI_FID "
                                                "FROM GIFTITEM GI WHERE GI.GG_ID = :GG_ID AND GI.GI_FID <> 0 "
                                                "ORDER BY GI.GI_ID"));
    GiftItemStatements(*GiftFeatureFDS);
    TDataSet *categories = m_lists->Query(
        QStringLiteral("CategoryFDS"),
        QStringLiteral("SELECT IF_ID, IF_TBNO, IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO IN (%1) "
                       "ORDER BY IF_TBNO, IF_CODE")
            .arg(CategoryTableList()));
    // The three lookup fields read the same category row, found by GI_FID. CAT_CODE is the only
    // one not made read-only, so a category is entered by its code, and the table number and
    // description go with it.
    GiftFeatureFDS->AddLookupField(QStringLiteral("CAT_TBNO"), ftInteger, 0, QStringLiteral("GI_FID"), categories,
                                   QStringLiteral("IF_ID"), QStringLiteral("IF_TBNO"))
        .SetReadOnly(true);
    GiftFeatureFDS->AddLookupField(QStringLiteral("CAT_CODE"), ftString, 16, QStringLiteral("GI_FID"), categories,
                                   QStringLiteral("IF_ID"), QStringLiteral("IF_CODE"));
    GiftFeatureFDS->AddLookupField(QStringLiteral("CAT_DESC"), ftString, 51, QStringLiteral("GI_FID"), categories,
                                   QStringLiteral("IF_ID"), QStringLiteral("IF_DESC"))
        .SetReadOnly(true);
    GiftFeatureFDS->AddField(QStringLiteral("CAT_TABLE"), ftString, 51, fkCalculated).SetReadOnly(true);
    // Goes from category to table number to table name over the two maps filled in FormCreate. If
    // category 57 maps to table 21, the cell shows the name held for 21. An unknown category gives
    // -1, which is never a key of m_tableNames, so the cell is empty.
    GiftFeatureFDS->OnCalcFields = [this](TDataSet &row) {
        const int table = m_featureTables.value(row.FieldByName(QStringLiteral("GI_FID")).AsInteger(), -1);
        row.FieldByName(QStringLiteral("CAT_TABLE")).SetAsString(m_tableNames.value(table));
    };
    // A category line is told apart by GI_FID; the barcode column that it shares with the item
    // lines is emptied before each post.
    GiftFeatureFDS->BeforePost = [](TDataSet &row) { row.FieldByName(QStringLiteral("GI_BARCODE")).SetAsString(QString()); };
    GiftFeatureFDS->SetDataSource(&MasterSource());
    GiftFeatureFDS->Loaded();
    GiftFeatureSource->SetDataSet(GiftFeatureFDS);

    GridItems->setObjectName(QStringLiteral("GridItems"));
    GridItems->SetDataSource(GiftItemSource);
    GridItems->SetColumns({{QStringLiteral("GI_BARCODE"), tr("Barcode"), 120, true},
                           {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 200, true},
                           {QStringLiteral("IP_PRICE"), tr("Λ.Τιμή"), 70, true},
                           {QStringLiteral("GI_PRICE"), tr("Προσφορά"), 70, true}});
    GridFeatures->setObjectName(QStringLiteral("GridFeatures"));
    GridFeatures->SetDataSource(GiftFeatureSource);
    GridFeatures->SetColumns({{QStringLiteral("CAT_TBNO"), tr("ΚΚ"), 36, true},
                              {QStringLiteral("CAT_TABLE"), tr("Κατηγορία"), 120, true},
                              {QStringLiteral("CAT_CODE"), tr("Κωδικός"), 80, true},
                              {QStringLiteral("CAT_DESC"), tr("Περιγραφή"), 180, true}});
    GridMenu(*GridItems, *this,
             {{tr("Νέα γραμμή"), [this] { NewItemClick(); }},
              {tr("Διαγραφή γραμμής"), [this] { DeleteItemClick(); }},
              {tr("Εισαγωγή από αρχείο"), [this] { ImportFileClick(); }},
              {tr("Εξαγωγή σε αρχείο"), [this] { ExportFileClick(); }},
              {tr("Εισαγωγή από Φορητό Τερματικό"), [this] { ImportTerminalClick(); }},
              {tr("Εισαγωγή από Φορητό Τερματικό (Store)"), [this] { ImportStoreClick(); }}});
    GridMenu(*GridFeatures, *this,
             {{tr("Νέα εγγραφή"), [this] { NewFeatureClick(); }},
              {tr("Διαγραφή εγγραφής"), [this] { DeleteFeatureClick(); }}});
    // The barcode is read from the current row, and a closed or empty data set has none, so both
    // are tested first.
    connect(GridItems, &QAbstractItemView::doubleClicked, this, [this] {
        if (GiftItemFDS->Active() && !GiftItemFDS->IsEmpty())
            OpenItemOfBarcode(GiftItemFDS->FieldByName(QStringLiteral("GI_BARCODE")).AsString());
    });

    auto *form = new QFormLayout;
    auto *name = new TDBEdit(PanData);
    name->SetDataSource(&MasterSource());
    name->SetDataField(QStringLiteral("GG_DESC"));
    form->addRow(tr("Ομάδα"), name);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addWidget(GridItems, 2);
    layout->addWidget(GridFeatures, 1);
    // REC_VERSION is among the saved columns of GIFTGROUP, so a new group needs its starting 0
    // here. The lines get theirs from their own insert statement.
    OnNewRowOf(FormAction(), GiftGroupFDS,
               [](TDataSet &row) { row.FieldByName(QStringLiteral("REC_VERSION")).SetAsInteger(0); });
    SetClientSize(QSize(700, 424));
}

TGiftGroupForm::~TGiftGroupForm() = default;

// The order matters: the calculated CAT_TABLE column reads both maps, so they are filled before
// the lists are opened and before the base class goes on with its own creation step.
void TGiftGroupForm::FormCreate()
{
    // The rows with table number 0 describe the other tables: IF_CODE holds a table's number as
    // text and IF_DESC its name. A code that is not a number, or whose number is not in
    // CategoryTables, is skipped.
    fb::Query names(&IBTransaction(), QStringLiteral("SELECT IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = 0"));
    names.execute();
    while (names.next()) {
        bool number = false;
        const int table = names.asString(0).trimmed().toInt(&number);
        if (number && CategoryTables.contains(table))
            m_tableNames.insert(table, names.asString(1).trimmed());
    }
    fb::Query features(&IBTransaction(), QStringLiteral("SELECT IF_ID, IF_TBNO FROM ITEMFEATURE WHERE IF_TBNO IN (%1)")
                                             .arg(CategoryTableList()));
    features.execute();
    while (features.next())
        m_featureTables.insert(int(features.asInt64(0)), int(features.asInt64(1)));
    m_lists->OpenAll();
    T_DualParamForm::FormCreate();
}

// A line needs a group to belong to. A group that is just being inserted counts too, even when the
// data set has no other rows, which is why the insert state is tested before IsEmpty.
void TGiftGroupForm::NewItemClick()
{
    if (GiftGroupFDS->Active() && (GiftGroupFDS->State() == dsInsert || !GiftGroupFDS->IsEmpty()))
        GiftItemFDS->Append();
}

void TGiftGroupForm::DeleteItemClick()
{
    if (GiftItemFDS->Active() && !GiftItemFDS->IsEmpty())
        GiftItemFDS->Delete();
}

void TGiftGroupForm::NewFeatureClick()
{
    if (GiftGroupFDS->Active() && (GiftGroupFDS->State() == dsInsert || !GiftGroupFDS->IsEmpty()))
        GiftFeatureFDS->Append();
}

void TGiftGroupForm::DeleteFeatureClick()
{
    if (GiftFeatureFDS->Active() && !GiftFeatureFDS->IsEmpty())
        GiftFeatureFDS->Delete();
}

// The common end of the imports. An edit still open on a line is cancelled first, so its unsaved
// values are dropped. ImportBarcodeLines then calls back with a line and its barcode, and each
// call appends and posts one row. Its result is returned as it is; the menu handlers do not use
// it.
int TGiftGroupForm::ImportLines(const QStringList &lines)
{
    if (GiftItemFDS->State() == dsInsert || GiftItemFDS->State() == dsEdit)
        GiftItemFDS->Cancel();
    return ImportBarcodeLines(
        IBTransaction(), lines,
        [this](const QString &line, const QString &barcode) {
            GiftItemFDS->Append();
            try {
                GiftItemFDS->FieldByName(QStringLiteral("GI_BARCODE")).SetAsString(barcode);
                // A price within 0.0001 of zero counts as no price: GI_PRICE is then not assigned
                // at all, rather than being set to 0.
                const double price = ImportLinePrice(line);
                if (std::fabs(price) > 0.0001)
                    GiftItemFDS->FieldByName(QStringLiteral("GI_PRICE")).SetAsFloat(price);
                GiftItemFDS->Post();
            } catch (...) {
                // Takes back the half-filled row before the error travels on; otherwise the data
                // set would stay in insert state with a line that could not be posted.
                GiftItemFDS->Cancel();
                throw;
            }
        },
        this);
}

void TGiftGroupForm::ImportFileClick()
{
    QStringList lines;
    if (ReadBarcodeFile(PickImportFile(this), lines))
        ImportLines(lines);
}

void TGiftGroupForm::ExportFileClick()
{
    // The name proposed for a group called "Drinks" is "Mix-Match (Drinks).txt". An empty result
    // means that no file was chosen, and nothing is exported.
    const QString fileName = PickExportFile(
        this, QStringLiteral("Mix-Match (") + GiftGroupFDS->FieldByName(QStringLiteral("GG_DESC")).AsString() + u").txt");
    if (!fileName.isEmpty())
        ExportBarcodeList(*GiftItemFDS, QStringLiteral("GI_BARCODE"), fileName);
}

void TGiftGroupForm::ImportTerminalClick()
{
    QStringList lines;
    // Turns terminal records into text lines of the kind ImportLines takes. For a price list,
    // barcode 1234567890123 with 250 hundredths becomes the barcode padded to 15 characters, a
    // blank, and "2.50" padded to 8; the negative widths align to the left. Records of other types
    // give the barcode and a blank, without a price.
    const bool got = TerminalDocumentLines(
        this,
        [](const TTerminalOrderLine &line, int recordType) {
            if (recordType == TerminalRecordKind::PriceLists)
                return QStringLiteral("%1 %2").arg(line.Barcode.trimmed(), -15).arg(double(line.Hundredths) / 100.0, -8, 'f', 2);
            return QStringLiteral("%1 ").arg(line.Barcode.trimmed(), -15);
        },
        lines);
    if (got)
        ImportLines(lines);
}

void TGiftGroupForm::ImportStoreClick()
{
    QStringList lines;
    if (StoreDocumentLines(this, lines))
        ImportLines(lines);
}

// GG_ID has two meanings in this window: on the offer it is the group the gift is taken from, on a
// GIFTDETAIL row it is a group that has to be bought. The one list of groups made below serves
// both.
TGiftForm::TGiftForm(QWidget *parent)
    : T_DualParamForm(parent)
    , GiftFDS(new TFIBDataSet(this))
    , GiftDetailFDS(new TFIBDataSet(this))
    , GiftDetailSource(new TDataSource(this))
    , GridDetail(new TDBGrid(PanData))
    , LblValue(new QLabel(tr("Αξία έκπτωσης"), PanData))
    , LblGiftGroup(new QLabel(tr("Ομάδα Δώρου"), PanData))
    , BtnGroups(new QPushButton(tr("Ομάδες"), PanData))
    , m_lists(std::make_unique<TFormLists>(*this, IBTransaction()))
{
    setObjectName(QStringLiteral("GiftForm"));
    setWindowTitle(tr("Προσφορές / Δώρα (Mix & Match)"));
    GiftFDS->setObjectName(QStringLiteral("GiftFDS"));
    GiftFDS->SetSelectSQL(QStringLiteral("SELECT GF.* FROM GIFT GF /*FLT1*/ ORDER BY /*ORD1*/ GF.GF_DATEEND DESC"));
    SetTableStatements(*GiftFDS, QStringLiteral("GIFT"), QStringLiteral("GF_ID"),
                       {QStringLiteral("GF_DESC"), QStringLiteral("GF_TYPE"), QStringLiteral("GF_VAL1"),
                        QStringLiteral("GF_VAL2"), QStringLiteral("GF_DATESTART"), QStringLiteral("GF_DATEEND"),
                        QStringLiteral("GF_TIME1"), QStringLiteral("GF_TIME2"), QStringLiteral("GG_ID"),
                        QStringLiteral("REC_VERSION")},
                       QStringLiteral("GIFT_SEQ"));
    GiftFDS->SetNullFilter(QStringLiteral("GF.GF_ID = -1"));
    GiftFDS->AddField(QStringLiteral("GF_ID"), ftInteger).SetVisible(false);
    GiftFDS->AddField(QStringLiteral("GF_DESC"), ftString, 39).SetRequired(true);
    GiftFDS->FieldByName(QStringLiteral("GF_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    GiftFDS->AddField(QStringLiteral("GF_TYPE"), ftInteger).SetRequired(true);
    GiftFDS->FieldByName(QStringLiteral("GF_TYPE")).SetDisplayLabel(tr("Τύπος"));
    GiftFDS->AddField(QStringLiteral("GF_VAL1"), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
    GiftFDS->AddField(QStringLiteral("GF_VAL2"), ftFloat).SetVisible(false);
    GiftFDS->AddField(QStringLiteral("GF_DATESTART"), ftDate);
    GiftFDS->AddField(QStringLiteral("GF_DATEEND"), ftDate);
    GiftFDS->AddField(QStringLiteral("GF_TIME1"), ftTime);
    GiftFDS->AddField(QStringLiteral("GF_TIME2"), ftTime);
    GiftFDS->AddField(QStringLiteral("GG_ID"), ftInteger).SetVisible(false);
    GiftFDS->AddField(QStringLiteral("REC_VERSION"), ftInteger).SetVisible(false);
    GiftFDS->Loaded();
    MasterSource().SetDataSet(GiftFDS);
    MasterGrid->SetColumns({{QStringLiteral("GF_DESC"), tr("Περιγραφή"), 220, true}});
    GreyRulesNotValidToday(*MasterGrid, *GiftFDS, QStringLiteral("GF_DATESTART"), QStringLiteral("GF_DATEEND"));

    TDataSet *groups = m_lists->Query(QStringLiteral("GroupFDS"),
                                      QStringLiteral("SELECT GG_ID, GG_DESC FROM GIFTGROUP ORDER BY GG_DESC"));
    GiftDetailFDS->setObjectName(QStringLiteral("GiftDetailFDS"));
    GiftDetailFDS->SetSelectSQL(QStringLiteral("SELECT GD.GD_ID, GD.GF_ID, GD.GG_ID, GD.GD_QUANT FROM GIFTDETAIL GD "
                                               "WHERE GD.GF_ID = :GF_ID ORDER BY GD.GD_ID"));
    SetTableStatements(*GiftDetailFDS, QStringLiteral("GIFTDETAIL"), QStringLiteral("GD_ID"),
                       {QStringLiteral("GF_ID"), QStringLiteral("GG_ID"), QStringLiteral("GD_QUANT")});
    // As with the lines of a group, the insert draws the key from a generator and writes
    // REC_VERSION as 0. These two calls have to stay after SetTableStatements.
    GiftDetailFDS->SetRefreshSQL(QString());
    GiftDetailFDS->SetInsertSQL(QStringLiteral("INSERT INTO GIFTDETAIL (GD_ID, GF_ID, GG_ID, GD_QUANT, REC_VERSION) "
                                               "VALUES (GEN_ID(GIFTDETAIL_SEQ, 1), :GF_ID, :GG_ID, :GD_QUANT, 0)"));
    GiftDetailFDS->AddField(QStringLiteral("GD_ID"), ftInteger).SetVisible(false);
    GiftDetailFDS->AddField(QStringLiteral("GF_ID"), ftInteger).SetVisible(false);
    // Required although hidden: the user fills it by choosing a text in the GG_DESC lookup column,
    // which uses this field as its key.
    GiftDetailFDS->AddField(QStringLiteral("GG_ID"), ftInteger).SetRequired(true);
    GiftDetailFDS->FieldByName(QStringLiteral("GG_ID")).SetVisible(false);
    GiftDetailFDS->AddField(QStringLiteral("GD_QUANT"), ftFloat).SetDisplayFormat(QStringLiteral("0.###"));
    GiftDetailFDS->AddLookupField(QStringLiteral("GG_DESC"), ftString, 39, QStringLiteral("GG_ID"), groups,
                                  QStringLiteral("GG_ID"), QStringLiteral("GG_DESC"));
    GiftDetailFDS->SetDataSource(&MasterSource());
    GiftDetailFDS->Loaded();
    GiftDetailSource->SetDataSet(GiftDetailFDS);
    GridDetail->setObjectName(QStringLiteral("GridDetail"));
    GridDetail->SetDataSource(GiftDetailSource);
    GridDetail->SetColumns({{QStringLiteral("GG_DESC"), tr("Ομάδα Ειδών"), 220, true},
                            {QStringLiteral("GD_QUANT"), tr("Ποσότητα"), 80, true}});
    GridMenu(*GridDetail, *this,
             {{tr("Νέα γραμμή"), [this] { NewDetailClick(); }}, {tr("Διαγραφή γραμμής"), [this] { DeleteDetailClick(); }}});

    TDataSource &source = MasterSource();
    // Each entry is "key=text": the pick shows Value and stores Key in GF_TYPE. ShowType tests the
    // same numbers, so a type added here needs its case there as well.
    TDataSource *types = ListSourceOf(
        this, m_lists->Fixed(QStringLiteral("TypeLDS"),
                             {QStringLiteral("1=") + tr("Αξιακή έκπτωση"), QStringLiteral("2=") + tr("Ποσοστιαία έκπτωση"),
                              QStringLiteral("3=") + tr("Δώρο είδος (με 100% έκπτωση)"),
                              QStringLiteral("4=") + tr("Δώρο είδος (με τιμή 0.01)")}));
    EdValue = BoundEdit(source, QStringLiteral("GF_VAL1"), PanData);
    EdValue->setMaximumWidth(120);
    CbGiftGroup = BoundPick(source, QStringLiteral("GG_ID"), ListSourceOf(this, groups), QStringLiteral("GG_ID"),
                            QStringLiteral("GG_DESC"), PanData);
    CbGiftGroup->setObjectName(QStringLiteral("CbGiftGroup"));
    QHBoxLayout *dates = DateRangeRow(source, QStringLiteral("GF_DATESTART"), QStringLiteral("GF_DATEEND"), PanData);
    auto *times = new QHBoxLayout;
    times->addWidget(BoundEdit(source, QStringLiteral("GF_TIME1"), PanData));
    times->addWidget(new QLabel(tr("έως"), PanData));
    times->addWidget(BoundEdit(source, QStringLiteral("GF_TIME2"), PanData));
    times->addStretch(1);
    auto *form = new QFormLayout;
    form->addRow(tr("Περιγραφή"), BoundEdit(source, QStringLiteral("GF_DESC"), PanData));
    form->addRow(tr("Τύπος"), BoundPick(source, QStringLiteral("GF_TYPE"), types, QStringLiteral("Key"),
                                         QStringLiteral("Value"), PanData));
    form->addRow(LblValue, EdValue);
    form->addRow(LblGiftGroup, CbGiftGroup);
    form->addRow(tr("Διάρκεια προσφοράς"), dates);
    form->addRow(tr("Χρονική Διάρκεια"), times);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("Απαιτούμενη κατανάλωση"), PanData));
    layout->addWidget(GridDetail, 1);
    layout->addWidget(BtnGroups, 0, Qt::AlignLeft);
    connect(BtnGroups, &QPushButton::clicked, this, &TGiftForm::GroupsClick);
    // A null field stands for a change that is not tied to one field, so the display is brought up
    // to date. Of the single fields only GF_TYPE matters, and only when it holds a value; editing
    // a date or the description leaves the labels alone.
    connect(&source, &TDataSource::recordChanged, this, [this](TField *field) {
        if (!field || (field->FieldName() == u"GF_TYPE" && !field->IsNull()))
            ShowType();
    });
    // Moving to another offer can bring a different type without any field being edited.
    connect(&source, &TDataSource::dataSetScrolled, this, [this] { ShowType(); });
    // Starting with type 1 gives the required GF_TYPE a value at once, so ShowType has a type to
    // work from on a new offer.
    OnNewRowOf(FormAction(), GiftFDS, [](TDataSet &row) {
        row.FieldByName(QStringLiteral("GF_TYPE")).SetAsInteger(1);
        row.FieldByName(QStringLiteral("GF_VAL1")).SetAsFloat(0);
        row.FieldByName(QStringLiteral("REC_VERSION")).SetAsInteger(0);
    });
    SetClientSize(QSize(700, 424));
}

TGiftForm::~TGiftForm() = default;

// The group and type lists are opened first because the picks and the GG_DESC column take their
// texts from them. The last ShowType call then fits the controls to the current offer, if there is
// one.
void TGiftForm::FormCreate()
{
    m_lists->OpenAll();
    T_DualParamForm::FormCreate();
    ShowType();
}

// Loads no settings: the offer's values come through the bound controls, and only the labels and
// visibility need setting by hand.
void TGiftForm::LoadParams()
{
    ShowType();
}

// GF_VAL1 holds an amount, a percentage or a number of gifts, depending on GF_TYPE. This method
// changes only how it is shown, never the stored number. A value of 2 reads "2.00" for type 1,
// with the gift group hidden; for type 3 it reads "2" under the quantity label, with the gift
// group visible.
void TGiftForm::ShowType()
{
    // Without an offer or without a type the controls keep their last state. An offer being
    // inserted counts as a row even when the data set is otherwise empty.
    const bool row = GiftFDS->Active() && (GiftFDS->State() == dsInsert || !GiftFDS->IsEmpty());
    if (!row)
        return;
    const TField &typeField = GiftFDS->FieldByName(QStringLiteral("GF_TYPE"));
    if (typeField.IsNull())
        return;
    const int type = typeField.AsInteger();
    LblGiftGroup->setVisible(type == 3 || type == 4);
    CbGiftGroup->setVisible(type == 3 || type == 4);
    // Type 8 is not offered by the pick list above; a row that has it shows no value at all.
    LblValue->setVisible(type != 8);
    EdValue->setVisible(type != 8);
    TField &value = GiftFDS->FieldByName(QStringLiteral("GF_VAL1"));
    switch (type) {
    case 1:
        LblValue->setText(tr("Αξία έκπτωσης"));
        value.SetDisplayFormat(QStringLiteral("0.00"));
        break;
    case 2:
        LblValue->setText(tr("Ποσοστό έκπτωσης"));
        value.SetDisplayFormat(QStringLiteral("0.00"));
        break;
    case 3:
    case 4:
        LblValue->setText(tr("Ποσότητα (δώρου)"));
        value.SetDisplayFormat(QStringLiteral("0"));
        break;
    // A type without a case of its own keeps the label and format that were set last.
    default: break;
    }
}

void TGiftForm::NewDetailClick()
{
    if (GiftFDS->Active() && (GiftFDS->State() == dsInsert || !GiftFDS->IsEmpty()))
        GiftDetailFDS->Append();
}

void TGiftForm::DeleteDetailClick()
{
    if (GiftDetailFDS->Active() && !GiftDetailFDS->IsEmpty())
        GiftDetailFDS->Delete();
}

void TGiftForm::GroupsClick()
{
    // The window has no parent to delete it, so WA_DeleteOnClose does that when it closes. show()
    // returns at once, and the application-wide modality keeps the offers from being edited
    // meanwhile. The pointer must not be stored, as it dangles once the window has closed.
    auto *groups = new TGiftGroupForm;
    groups->setAttribute(Qt::WA_DeleteOnClose);
    groups->setWindowModality(Qt::ApplicationModal);
    groups->show();
}
