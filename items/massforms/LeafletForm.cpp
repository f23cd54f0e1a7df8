/*
 * Edits price leaflets as master and detail: a leaflet is a PROSPECTUS row and its offers are the
 * ITEMPRICE rows carrying exactly its start and end dates. Offers reach the grid by typing, with
 * ItemFDS as the look-up list, or through an import from a text file, a terminal or an Excel
 * workbook. The imports meet in ImportProspectusLines, which turns text lines into complete rows
 * and appends them to the same dataset the grid edits. Because the dates are the sole link between
 * offer and leaflet, they must be set before offers are imported, and the validators hold an
 * offer's dates to the leaflet's. Export and regular-price labels read the rows back from the
 * grid's dataset, while offer-price labels query the table.
 */
#include "LeafletForm.h"

#include "MassImportSources.h"

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbquery.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ui/StyledCellDelegate.h>
#include <core/workbook/PartnerWorkbook.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/FormLists.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/TableStatements.h>
#include <items/forms/LabelPrompt2.h>
#include <items/masstools/LeafletOffers.h>

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace prospectusform {

// The offer rows of a leaflet: every price row with exactly its dates, with the
// item's code and the barcode's regular price row (PRICE, IPID) beside it.
const char *const OfferRowsSql =
    "SELECT IP.*, IT.IT_CODE, "
    "(SELECT FIRST 1 I.IP_PRICE FROM GETPRICE(IP.IT_BARCODE,1,0) I) AS PRICE, "
    "(SELECT FIRST 1 I.IP_ID FROM GETPRICE(IP.IT_BARCODE,1,0) I) AS IPID "
    "FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
    "WHERE IP.IP_DATEVALID1 = :PRS_DATESTART AND IP.IP_DATEVALID2 = :PRS_DATEEND AND IP.IP_ID > 0 "
    "ORDER BY IP.IT_BARCODE, IP.IP_DATEVALID1";

// Callers check the result with isValid() or turn an invalid date into null, so a leaflet without
// a period stays recognisable.
QDate Date(const TDataSet &dataSet, const char *name)
{
    return dataSet.FieldByName(QLatin1String(name)).AsDate();
}

} // namespace prospectusform

// Builds the datasets, their field handlers, the panel and the menus, but opens nothing and
// attaches no transaction; FormCreate does the latter. ItemFDS gets its fields before ItemPriceFDS
// is linked to it as the look-up source.
TProspectusForm::TProspectusForm(QWidget *parent)
    : T_DualParamForm(parent)
    , ProspectusFDS(new TFIBDataSet(this))
    , ItemPriceFDS(new TFIBDataSet(this))
    , ItemFDS(new TFIBDataSet(this))
    , ItemPriceSource(new TDataSource(this))
{
    using namespace prospectusform;
    setObjectName(QStringLiteral("ProspectusForm"));
    setWindowTitle(tr("Διαχείριση Φυλλαδίου"));

    ProspectusFDS->setObjectName(QStringLiteral("ProspectusFDS"));
    ProspectusFDS->SetSelectSQL(QStringLiteral("SELECT PRS.* FROM PROSPECTUS PRS /*FLT1*/ ORDER BY PRS_DATEEND DESC"));
    SetTableStatements(*ProspectusFDS, QStringLiteral("PROSPECTUS"), QStringLiteral("PRS_ID"),
                       {QStringLiteral("PRS_CODE"), QStringLiteral("PRS_DESC"), QStringLiteral("PRS_DATESTART"),
                        QStringLiteral("PRS_DATEEND"), QStringLiteral("REC_VERSION")},
                       QStringLiteral("PROSPECTUS_SEQ"));
    ProspectusFDS->AddField(QStringLiteral("PRS_ID"), ftInteger).SetVisible(false);
    // The four header fields are required. Both dates matter beyond the header itself, since the
    // offers are selected by them.
    const struct
    {
        const char *Name;
        TFieldType Type;
        int Size;
        const char *Label;
    } header[] = {{"PRS_CODE", ftString, 5, QT_TR_NOOP("Κωδικός")},
                  {"PRS_DESC", ftString, 39, QT_TR_NOOP("Περιγραφή")},
                  {"PRS_DATESTART", ftDate, 0, QT_TR_NOOP("Διάρκεια Φυλλαδίου")},
                  {"PRS_DATEEND", ftDate, 0, QT_TR_NOOP("έως")}};
    for (const auto &column : header) {
        TField &field = ProspectusFDS->AddField(QLatin1String(column.Name), column.Type, column.Size);
        field.SetRequired(true);
        field.SetDisplayLabel(tr(column.Label));
    }
    ProspectusFDS->AddField(QStringLiteral("REC_VERSION"), ftInteger).SetVisible(false);
    MasterSource().SetDataSet(ProspectusFDS);
    MasterGrid->SetColumns({{QStringLiteral("PRS_CODE"), tr("Κωδικός"), 60, true},
                            {QStringLiteral("PRS_DESC"), tr("Περιγραφή"), 160, true}});
    // Leaflets not started yet or already ended are grey.
    MasterGrid->setItemDelegate(new TStyledCellDelegate(
        MasterGrid->itemDelegate(),
        [this](QStyleOptionViewItem &option, const QModelIndex &index) {
            // The view may paint a row that has not been fetched yet; it has no values to test, so
            // it keeps its normal colour.
            if (index.row() >= ProspectusFDS->FetchedCount())
                return;
            const QDate start = ProspectusFDS->ValueAt(index.row(), ProspectusFDS->FieldByName(QStringLiteral("PRS_DATESTART"))).toDate();
            const QDate end = ProspectusFDS->ValueAt(index.row(), ProspectusFDS->FieldByName(QStringLiteral("PRS_DATEEND"))).toDate();
            const QDate today = GetWorkingDate().date();
            // Both ends of the period count as running. With a working date of 10 March, a leaflet
            // of 1 to 10 March keeps its colour, while one starting on 11 March or ended on 9
            // March is grey.
            if (start > today || today > end)
                SetCellTextColor(option, QColor(128, 128, 128));
        },
        MasterGrid));

    ItemFDS->setObjectName(QStringLiteral("ItemFDS"));
    ItemFDS->SetSelectSQL(LeafletRegularRowsSql());
    ItemFDS->SetNullFilter(QStringLiteral("IP.IP_ID IS NULL"));
    ItemFDS->AddField(QStringLiteral("IT_BARCODE"), ftString, 25).SetDisplayLabel(tr("BarCode"));
    ItemFDS->AddField(QStringLiteral("IT_CODE"), ftString, 15).SetDisplayLabel(tr("Κωδικός"));
    ItemFDS->AddField(QStringLiteral("IT_DESC2"), ftString, 39).SetDisplayLabel(tr("Συνοπτική Περιγραφή"));
    TField &listPrice = ItemFDS->AddField(QStringLiteral("IP_PRICE"), ftFloat);
    listPrice.SetDisplayLabel(tr("Λ.Τιμή"));
    listPrice.SetDisplayFormat(AppSettings().PriceFormat);
    // The rest is copied into the offer row, not shown in the pick list.
    const struct
    {
        const char *Name;
        TFieldType Type;
        int Size;
    } copied[] = {{"IPID", ftInteger, 0},       {"PRICE", ftFloat, 0},           {"IT_DESC", ftString, 39},
                  {"ITT_ID", ftInteger, 0},     {"IT_ID", ftInteger, 0},         {"IT_LINKCODE", ftString, 25},
                  {"IT_STICKERPRICE", ftFloat, 0}, {"IT_FIXQUANT", ftFloat, 0},  {"DP_NO", ftInteger, 0},
                  {"VAT_CODE", ftString, 1}};
    for (const auto &column : copied)
        ItemFDS->AddField(QLatin1String(column.Name), column.Type, column.Size).SetVisible(false);

    ItemPriceFDS->setObjectName(QStringLiteral("ItemPriceFDS"));
    ItemPriceFDS->SetSelectSQL(QLatin1String(OfferRowsSql));
    // A new offer takes its key from the generator as it is stored.
    const QStringList columns = OfferRowColumns();
    SetTableStatements(*ItemPriceFDS, QStringLiteral("ITEMPRICE"), QStringLiteral("IP_ID"), columns);
    // Set after SetTableStatements so that this insert is the one in force. For columns A and B
    // the joins give "(IP_ID, A, B) VALUES (GEN_ID(ITEMPRICE_SEQ,1), :A, :B)"; the first colon
    // comes from the literal, the later ones from the separator.
    ItemPriceFDS->SetInsertSQL(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, ") + columns.join(QStringLiteral(", "))
                               + QStringLiteral(") VALUES (GEN_ID(ITEMPRICE_SEQ,1), :") + columns.join(QStringLiteral(", :"))
                               + QLatin1Char(')'));
    ItemPriceFDS->AddField(QStringLiteral("IP_ID"), ftInteger).SetVisible(false);
    AddLookedUpColumns(*ItemPriceFDS, ItemFDS,
                       {{"IT_CODE", 15, "IT.IT_CODE"}, {"IT_BARCODE", 25, "IP.IT_BARCODE"}, {"IT_DESC2", 39, "IP.IT_DESC2"}});
    // Shown, never typed: the look-up copies them (a read-only field would refuse the copy).
    ItemPriceFDS->AddField(QStringLiteral("VAT_CODE"), ftString, 1).OnSetText = [](TField &, const QString &) {};
    ItemPriceFDS->AddField(QStringLiteral("IP_PRICE"), ftFloat);
    // PRICE is selected by a subquery and is not a column of the offer row itself. Its OnSetText
    // drops typed text, while SetValue from the code is still used to fill it.
    ItemPriceFDS->AddField(QStringLiteral("PRICE"), ftFloat, 0, fkInternalCalc).OnSetText = [](TField &, const QString &) {};
    // Key of the item's regular price row, kept beside the offer so that PrintOfferLabels can
    // print regular-price labels without another query.
    ItemPriceFDS->AddField(QStringLiteral("IPID"), ftInteger, 0, fkInternalCalc).SetVisible(false);
    ItemPriceFDS->AddField(QStringLiteral("IP_POINT"), ftInteger);
    // Each end of the offer's period is checked against the leaflet field of the same meaning. An
    // offer with other dates would not be found by OfferRowsSql and would drop out of its leaflet.
    ItemPriceFDS->AddField(QStringLiteral("IP_DATEVALID1"), ftDate).OnValidate = [this](TField &field) {
        CheckDate(field, "PRS_DATESTART");
    };
    ItemPriceFDS->AddField(QStringLiteral("IP_DATEVALID2"), ftDate).OnValidate = [this](TField &field) {
        CheckDate(field, "PRS_DATEEND");
    };
    // A row without a regular price takes the offer price as its price.
    ItemPriceFDS->FieldByName(QStringLiteral("IP_PRICE")).OnChange = [](TField &field) {
        TField &price = field.DataSet()->FieldByName(QStringLiteral("PRICE"));
        // Works together with the zero that SetDefaultValues puts in PRICE. Typing an offer of
        // 4.50 on a new row with PRICE 0 makes PRICE 4.50; changing the offer to 4.00 afterwards
        // leaves PRICE at 4.50, as it is no longer zero. A null PRICE is left null.
        if (!price.IsNull() && SignWithTolerance(price.AsFloat()) == 0)
            price.SetValue(field.Value());
    };
    // The date parameters of OfferRowsSql bear the names of the leaflet's own fields, so the
    // offers follow the leaflet that is current in the master source.
    ItemPriceFDS->SetDataSource(&MasterSource());
    ItemPriceSource->SetDataSet(ItemPriceFDS);

    TFormAction &action = FormAction();
    // The handler already installed is captured before it is replaced and runs first, so the
    // defaults set here win where both touch the same field.
    action.OnDefaultValues = [this, inherited = action.OnDefaultValues](TDataSet &dataSet) {
        if (inherited)
            inherited(dataSet);
        SetDefaultValues(dataSet);
    };
    // Labels are offered after an insert or an edit. PrintOfferLabels(false) takes its records
    // from the table, not from the grid, so it has to come after the updates have been applied.
    action.AfterCacheUpd = [this](TApplyMode mode) {
        if (mode != amDelete)
            PrintOfferLabels(false);
    };

    auto *code = BoundEdit(MasterSource(), QStringLiteral("PRS_CODE"), PanData);
    auto *description = BoundEdit(MasterSource(), QStringLiteral("PRS_DESC"), PanData);
    auto *period = new QHBoxLayout;
    for (const char *name : {"PRS_DATESTART", "PRS_DATEEND"}) {
        auto *date = new TDBDateEdit(PanData);
        date->setObjectName(QStringLiteral("Ed") + QLatin1String(name));
        date->SetDataSource(&MasterSource());
        date->SetDataField(QLatin1String(name));
        // The separator label goes in when the layout already holds the first date, and so lands
        // between the two.
        if (period->count() > 0)
            period->addWidget(new QLabel(tr("έως"), PanData));
        period->addWidget(date);
    }
    period->addStretch(1);
    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός"), code);
    form->addRow(tr("Περιγραφή"), description);
    form->addRow(tr("Διάρκεια Φυλλαδίου"), period);
    CommonPrice = new QCheckBox(tr("Ενιαία Τιμή σε όλα τα Barcode"), PanData);
    GridDetail = new TFDBGrid(PanData);
    GridDetail->setObjectName(QStringLiteral("GridDetail"));
    GridDetail->SetDataSource(ItemPriceSource);
    // The price delegate below is attached by position: IP_PRICE is column 4, counting from 0.
    // Adding, removing or moving a column before it means changing that number too.
    GridDetail->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 80, true},
                            {QStringLiteral("IT_BARCODE"), tr("BarCode"), 110, true},
                            {QStringLiteral("IT_DESC2"), tr("Συνοπτική Περιγραφή"), 170, true},
                            {QStringLiteral("VAT_CODE"), tr("ΦΠΑ"), 35, true},
                            {QStringLiteral("IP_PRICE"), tr("Τιμή Προσφ."), 75, true},
                            {QStringLiteral("PRICE"), tr("Λ.Τιμή"), 70, true},
                            {QStringLiteral("IP_POINT"), tr("Πόντοι"), 50, true},
                            {QStringLiteral("IP_DATEVALID1"), tr("Έναρξη"), 85, true},
                            {QStringLiteral("IP_DATEVALID2"), tr("Λήξη"), 85, true}});
    GridDetail->setMinimumHeight(160);
    // Offers are typed: Down on the last row starts the next one.
    GridDetail->AppendRows = true;
    // Turns down hidden columns and the two visible ones, VAT_CODE and PRICE, whose OnSetText
    // throws typed text away.
    GridDetail->ColumnTest = [this](int column) {
        const TField *field = GridDetail->Model().FieldAt(column);
        return !GridDetail->isColumnHidden(column) && field && field->FieldName() != QLatin1String("VAT_CODE")
               && field->FieldName() != QLatin1String("PRICE");
    };
    // The offer price: green while the regular price is above it, red otherwise.
    GridDetail->setItemDelegateForColumn(
        4, new TStyledCellDelegate(GridDetail->itemDelegateForColumn(4),
                                   [this](QStyleOptionViewItem &option, const QModelIndex &index) {
                                       if (index.row() >= ItemPriceFDS->FetchedCount())
                                           return;
                                       const double offer = ItemPriceFDS->ValueAt(index.row(), ItemPriceFDS->FieldByName(QStringLiteral("IP_PRICE"))).toDouble();
                                       const double regular = ItemPriceFDS->ValueAt(index.row(), ItemPriceFDS->FieldByName(QStringLiteral("PRICE"))).toDouble();
                                       option.font.setBold(true);
                                       // The comparison is strict: 5.00 against an offer of 4.50
                                       // is green, but 5.00 against 5.00 is red. A row whose PRICE
                                       // was just copied from its offer price is therefore red.
                                       SetCellTextColor(option, regular > offer ? QColor(0, 128, 0) : QColor(255, 0, 0));
                                   },
                                   GridDetail));
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addWidget(CommonPrice);
    layout->addWidget(GridDetail, 1);

    // The detail grid's menu: the base's entries, then the imports, the export and the labels.
    NewDetail->setVisible(false);
    PopupMenu->addSeparator();
    PopupMenu->addAction(tr("Εισαγωγή φυλλαδίου από αρχείο"), this, [this] {
        // The choosers are replaceable function members. An unset one gives an empty name, just as
        // a cancelled dialog does, and the action then does nothing. The export and workbook
        // entries follow the same pattern.
        const QString name = ChooseFile ? ChooseFile() : QString();
        if (!name.isEmpty())
            ImportFile(name);
    });
    PopupMenu->addAction(tr("Εξαγωγή φυλλαδίου σε αρχείο"), this, [this] {
        const QString name = ChooseSaveFile ? ChooseSaveFile(LeafletFileName(Header().Code)) : QString();
        if (!name.isEmpty())
            ExportFile(name);
    });
    PopupMenu->addAction(tr("Εισαγωγή Ειδών απο Φορ. Τερματικό"), this, [this] {
        // Terminal lines are passed with linesOnly set: they carry no leaflet header and are added
        // to the current leaflet, which must already have its dates. No result from the terminal
        // means no import.
        if (const auto lines
            = ReceiveTerminalLines(this, TerminalPriceListKind, TMassTerminalFormat::PriceRecord))
            ImportProspectusLines(*lines, LeafletSeparator, true);
    });
    PopupMenu->addAction(tr("Εισαγωγή Ειδών απο Φορ. Τερματικό (Store)"), this, [this] {
        // These lines are split at a blank instead of LeafletSeparator.
        if (const auto lines = PickPriceListStoreLines())
            ImportProspectusLines(*lines, QLatin1Char(' '), true);
    });
    ExcelMenu = PopupMenu->addMenu(tr("Εισαγωγή Ειδών απο Excel"));
    ExcelMenu->addAction(tr("0 - Αρχείο Kestrano"), this, [this] {
        const TLeafletHeader leaflet = Header();
        // The period is tested before the file dialog opens, so nobody picks a workbook for a
        // leaflet that has no dates yet.
        if (!leaflet.Start.isValid() || !leaflet.End.isValid()) {
            ShowMessageKind(tr("Δεν έχει οριστεί διάρκεια φυλλαδίου."), QString(), MessageIcon::Warning);
            return;
        }
        const QString name = ChooseWorkbook ? ChooseWorkbook() : QString();
        // This entry sets the Fixed flag and leaves the rest of the layout at its defaults. The
        // entries added by AddExcelLayoutMenus read theirs from the database instead.
        TLeafletLayout fixed;
        fixed.Fixed = true;
        if (!name.isEmpty())
            ImportWorkbook(name, fixed);
    });
    PopupMenu->addSeparator();
    PopupMenu->addAction(tr("Εκτύπωση Ετικετών με τιμή προσφοράς"), this, [this] { PrintOfferLabels(false); });
    PopupMenu->addAction(tr("Εκτύπωση Ετικετών με τιμή λιανικής"), this, [this] { PrintOfferLabels(true); });
    GridDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridDetail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { PopupMenu->popup(GridDetail->viewport()->mapToGlobal(position)); });
    connect(GridDetail, &QAbstractItemView::doubleClicked, this, [this] {
        // Stays null on a closed or empty dataset and on a row with no item chosen yet, and then
        // no item window is opened.
        const QVariant id = ItemPriceFDS->Active() && !ItemPriceFDS->IsEmpty()
                                ? ItemPriceFDS->FieldByName(QStringLiteral("IT_ID")).Value()
                                : QVariant();
        if (!id.isNull())
            OpenRecordWindowModal(QStringLiteral("TItemForm"), QStringLiteral("IT.IT_ID = ") + QString::number(id.toInt()),
                                  10001);
    });
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QStringLiteral("."), ImportFileFilter());
    };
    ChooseSaveFile = [this](const QString &proposed) {
        return QFileDialog::getSaveFileName(this, QString(), QStringLiteral("./") + proposed, ImportFileFilter());
    };
    ChooseWorkbook = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QStringLiteral("."),
                                            tr("Αρχεία Excel (*.xls *.xlsx);;Όλα τα αρχεία (*.*)"));
    };
    SetClientSize(QSize(810, 424));
}

TProspectusForm::~TProspectusForm() = default;

// The transactions are attached before the base class does its own creation work. The delete
// statement is set after that work, so that the base call cannot replace it.
void TProspectusForm::FormCreate()
{
    ItemFDS->SetTransaction(&IBTransaction());
    ProspectusFDS->SetTransaction(&IBTransaction());
    ItemPriceFDS->SetTransaction(&IBTransaction());
    T_DualParamForm::FormCreate();
    // The record cycle turns the delete of a price row into its update; an offer
    // belongs to its leaflet by its dates alone, so a deleted leaflet's offers (and
    // an offer dropped from it) are removed, or they would stay in force.
    ItemPriceFDS->SetDeleteSQL(QStringLiteral("DELETE FROM ITEMPRICE WHERE IP_ID = :OLD_IP_ID"));
    // The layouts are read through DataMod's transaction, so without a data module the Excel menu
    // keeps just its fixed entry.
    if (DataMod)
        AddExcelLayoutMenus();
}

// The price format is applied to both price columns on each show, so the grid uses the setting as
// it stands at that moment.
void TProspectusForm::FormShow()
{
    T_DualParamForm::FormShow();
    for (const char *name : {"IP_PRICE", "PRICE"})
        ItemPriceFDS->FieldByName(QLatin1String(name)).SetDisplayFormat(AppSettings().PriceFormat);
}

// Adds one Excel entry per stored layout of type 0, ordered by code. The action keeps just the
// layout's id and reads the layout when it is clicked, so later changes to its details apply
// without rebuilding the menu; a new layout row needs the menu to be built again.
void TProspectusForm::AddExcelLayoutMenus()
{
    const auto layouts = fb::SelectRows(DataMod->IBTransaction,
                                        QStringLiteral("SELECT PE.PE_ID, PE.PE_CODE, PE.PE_DESC FROM PROSPECTUSEXCEL PE "
                                                       "WHERE PE.PE_TYPE=:TYPE ORDER BY PE.PE_CODE"),
                                        {{QStringLiteral("TYPE"), 0}});
    while (layouts->next()) {
        const int id = int(layouts->asInt64(0));
        ExcelMenu->addAction(layouts->asString(1).trimmed() + QStringLiteral(" - ") + layouts->asString(2).trimmed(), this,
                             [this, id] {
                                 const std::optional<TLeafletLayout> layout = ReadLeafletLayout(DataMod->IBTransaction, id);
                                 // The layout may no longer be readable when the entry is clicked;
                                 // the import is then dropped without touching the leaflet.
                                 if (!layout)
                                     return;
                                 // Must precede the import, because ImportProspectusLines reads
                                 // the check box when it builds the rows.
                                 CommonPrice->setChecked(layout->CommonPrice);
                                 // A file name stored in the layout is used without asking; the
                                 // dialog opens just for a layout that has none.
                                 const QString name = layout->FileName.isEmpty() && ChooseWorkbook ? ChooseWorkbook()
                                                                                                   : layout->FileName;
                                 if (!name.isEmpty())
                                     ImportWorkbook(name, *layout);
                             });
    }
}

// Returns the leaflet as it stands in the dataset, including values typed but not stored. Without
// a current leaflet the result is an empty header with invalid dates, which is what the import
// tests for.
TLeafletHeader TProspectusForm::Header() const
{
    using prospectusform::Date;
    // An empty dataset still has a usable record while the first leaflet is being inserted, hence
    // the test on the state.
    if (!ProspectusFDS->Active() || (ProspectusFDS->IsEmpty() && ProspectusFDS->State() != dsInsert))
        return {};
    return {ProspectusFDS->FieldByName(QStringLiteral("PRS_CODE")).AsString().trimmed(),
            ProspectusFDS->FieldByName(QStringLiteral("PRS_DESC")).AsString().trimmed(), Date(*ProspectusFDS, "PRS_DATESTART"),
            Date(*ProspectusFDS, "PRS_DATEEND")};
}

bool TProspectusForm::Editing() const
{
    return GetState() == T_GenBase::fsInsert || GetState() == T_GenBase::fsEdit;
}

// Runs for the leaflet as well as for its offers and tells them apart by the dataset's address;
// another dataset is left alone. A new offer takes the leaflet's dates at this moment, which is
// why the period should be filled in before offers are added.
void TProspectusForm::SetDefaultValues(TDataSet &dataSet)
{
    using prospectusform::Date;
    if (&dataSet == ProspectusFDS) {
        dataSet.FieldByName(QStringLiteral("REC_VERSION")).SetAsInteger(0);
        return;
    }
    if (&dataSet != ItemPriceFDS)
        return;
    const QDate start = Date(*ProspectusFDS, "PRS_DATESTART");
    const QDate end = Date(*ProspectusFDS, "PRS_DATEEND");
    // An empty item map yields the defaults that do not depend on an item; the leaflet's code and
    // description are passed empty and just its period is used.
    const QVariantMap defaults = NewOfferRow({}, {QString(), QString(), start, end}, GetWorkingDate().date());
    for (auto value = defaults.begin(); value != defaults.end(); ++value) {
        // A QVariant holding an invalid QDate is not null in Qt 6, so such a date is turned into
        // an empty QVariant to leave the field null.
        const bool emptyDate = value.value().typeId() == QMetaType::QDate && !value.value().toDate().isValid();
        dataSet.FieldByName(value.key()).SetValue(emptyDate ? QVariant() : value.value());
    }
    dataSet.FieldByName(QStringLiteral("IP_PRICE")).SetValue(0);
    // Zero, not null: the OnChange of IP_PRICE fills PRICE from the offer price just when it finds
    // a zero here.
    dataSet.FieldByName(QStringLiteral("PRICE")).SetValue(0);
}

// Shared by the validators of both offer dates; leafletField names the leaflet date to compare
// with. If putting the date back validates the field again, the values are equal and the second
// pass returns at once, without another message.
void TProspectusForm::CheckDate(TField &field, const char *leafletField)
{
    // An offer's dates are the leaflet's: another date is refused and the leaflet's put back.
    const QVariant leaflet = ProspectusFDS->FieldByName(QLatin1String(leafletField)).Value();
    if (VariantsEqual(field.Value(), leaflet))
        return;
    ShowMessageKind(tr("Η ημερομηνία δεν αντιστοιχεί με την ημερομηνία του φυλλαδίου."), QString(), MessageIcon::Error);
    field.SetValue(leaflet);
}

// Offers can be taken out through this entry just while the leaflet itself is being inserted. In
// any other state the user gets a warning and the row stays.
void TProspectusForm::MenuDeleteDetailClick()
{
    if (GetState() != T_GenBase::fsInsert) {
        ShowMessageKind(tr("Η προρφορά δεν μπορεί να διαγραφή"), QString(), MessageIcon::Warning);
        return;
    }
    if (ItemPriceFDS->Active() && !ItemPriceFDS->IsEmpty())
        ItemPriceFDS->Delete();
}

// Appends one finished offer row. Fields missing from the map keep the values they got on Append,
// and map keys without a field are ignored. IP_ID is skipped because the insert statement draws
// the key from the generator.
void TProspectusForm::AddOfferRow(const QVariantMap &row)
{
    ItemPriceFDS->Append();
    // Setting IP_PRICE fires its OnChange, which may copy the offer into PRICE. PRICE was added to
    // the dataset after IP_PRICE, so a regular price in the map is written later and replaces that
    // copy: with an offer of 4.50 and a regular price of 5.00, PRICE goes from 0 to 4.50 to 5.00.
    for (TField *field : ItemPriceFDS->Fields())
        if (field->FieldName() != QLatin1String("IP_ID") && row.contains(field->FieldName()))
            field->SetValue(row.value(field->FieldName()));
    ItemPriceFDS->Post();
}

// The common end of the imports. With linesOnly the lines are offers for the current leaflet;
// otherwise the first line is a header that starts a new leaflet and the rest are its offers. The
// lines are first read into offers, then LeafletOfferRows builds full rows from them, then the
// rows are appended. Nothing is stored here: the leaflet stays open for the user to check and
// save.
void TProspectusForm::ImportProspectusLines(const QStringList &lines, QChar separator, bool linesOnly)
{
    T_GenBase *cycle = Controller();
    if (!cycle)
        return;
    // An offer still being typed is discarded, not posted, so that an incomplete row does not get
    // in the way of the appended ones.
    if (ItemPriceFDS->State() == dsInsert || ItemPriceFDS->State() == dsEdit)
        ItemPriceFDS->Cancel();
    QList<TLeafletOffer> offers;
    bool header = !linesOnly;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (!header) {
            offers.append(ReadLeafletLine(line, separator));
            continue;
        }
        header = false;
        // A leaflet being inserted or edited is cancelled before the new one begins, so its
        // unsaved changes are lost.
        if (Editing())
            cycle->RunAction(T_GenBase::acCancel, T_GenBase::pgKeep);
        GoInsert();
        // If the insert did not start, the header values would land in whatever leaflet is
        // current, so the import ends here.
        if (GetState() != T_GenBase::fsInsert)
            return;
        const TLeafletHeader read = ReadLeafletHeader(line);
        ProspectusFDS->FieldByName(QStringLiteral("PRS_CODE")).SetAsString(read.Code);
        ProspectusFDS->FieldByName(QStringLiteral("PRS_DESC")).SetAsString(read.Description);
        // An unreadable date is not written. The loop then ends before any offer is read, and the
        // period check below decides whether to warn.
        if (read.Start.isValid())
            ProspectusFDS->FieldByName(QStringLiteral("PRS_DATESTART")).SetValue(read.Start);
        if (read.End.isValid())
            ProspectusFDS->FieldByName(QStringLiteral("PRS_DATEEND")).SetValue(read.End);
        if (!read.Start.isValid() || !read.End.isValid())
            break;
    }
    // Read again after the loop, so the same check serves a header just imported and a leaflet
    // that was already open.
    const TLeafletHeader leaflet = Header();
    if (!leaflet.Start.isValid() || !leaflet.End.isValid()) {
        ShowMessageKind(tr("Δεν έχει οριστεί διάρκεια φυλλαδίου."), QString(), MessageIcon::Warning);
        return;
    }
    // Declared outside the block because the errors are needed after it. The block's end restores
    // the cursor and the look-ups before the error dialog can appear.
    TLeafletRows rows;
    {
        const TCursorGuard wait;
        rows = LeafletOfferRows(DataMod->IBTransaction, offers, CommonPrice->isChecked(), leaflet,
                                GetWorkingDate().date());
        // The rows come complete: nothing of theirs is looked up again.
        const bool lookups = cycle->LookupsDisabled;
        // The former value is remembered and put back by the scope guard, also when a row throws,
        // so that typing in the grid looks items up again afterwards.
        cycle->LookupsDisabled = true;
        const auto restore = qScopeGuard([cycle, lookups] { cycle->LookupsDisabled = lookups; });
        for (const QVariantMap &row : std::as_const(rows.Rows))
            AddOfferRow(row);
    }
    // Lines that could not be used do not stop the others: the good rows are already in the grid
    // when the errors are offered.
    OfferMassImportErrors(rows.Errors, this);
}

// A text file is expected to begin with a header line, so this import starts a new leaflet. If the
// file cannot be read, the current one is left as it is.
void TProspectusForm::ImportFile(const QString &fileName)
{
    QStringList lines;
    if (ReadImportLines(fileName, lines))
        ImportProspectusLines(lines, LeafletSeparator, false);
}

// Returns the grid's offers as field name to value maps, stored or not. It also closes a row in
// progress, so calling it can change the dataset.
QList<QVariantMap> TProspectusForm::OfferRows()
{
    QList<QVariantMap> rows;
    if (!ItemPriceFDS->Active())
        return rows;
    // A new row without an item, such as the one Down starts on the last line, is dropped; another
    // row in progress is posted so that its latest values are included.
    if (ItemPriceFDS->State() == dsInsert && ItemPriceFDS->FieldByName(QStringLiteral("IT_ID")).IsNull())
        ItemPriceFDS->Cancel();
    else if (ItemPriceFDS->State() == dsInsert || ItemPriceFDS->State() == dsEdit)
        ItemPriceFDS->Post();
    // Without this the count would cover just the rows fetched so far and a long leaflet would be
    // cut short.
    ItemPriceFDS->FetchAll();
    for (int row = 0; row < ItemPriceFDS->RecordCount(); ++row) {
        QVariantMap values;
        for (TField *field : ItemPriceFDS->Fields())
            values.insert(field->FieldName(), ItemPriceFDS->ValueAt(row, *field));
        if (!values.value(QStringLiteral("IT_ID")).isNull())
            rows.append(values);
    }
    return rows;
}

// Writes the leaflet in the text form that starts with a header, built from barcode, offer price
// and points. An existing file is overwritten. Returns false, after a message, when the file
// cannot be opened or fewer bytes are written than the text holds.
bool TProspectusForm::ExportFile(const QString &fileName)
{
    QList<TLeafletOffer> offers;
    for (const QVariantMap &row : OfferRows())
        offers.append({row.value(QStringLiteral("IT_BARCODE")).toString().trimmed(),
                       row.value(QStringLiteral("IP_PRICE")).toDouble(), row.value(QStringLiteral("IP_POINT")).toInt()});
    const QByteArray text = LeafletFileText(Header(), offers);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου"), QString(), MessageIcon::Error);
        return false;
    }
    return true;
}

// Turns the workbook into the same text lines a leaflet file has and passes them on, so that both
// kinds of import share their checks.
void TProspectusForm::ImportWorkbook(const QString &fileName, const TLeafletLayout &layout)
{
    TLeafletWorkbookLines read;
    // The cursor guard lives inside the try block, so the normal cursor is back before the catch
    // shows its message.
    try {
        const TCursorGuard wait;
        read = ReadLeafletWorkbook(fileName, layout);
    } catch (const EWorkbookError &error) {
        ShowMessageKind(error.Text(), QString(), MessageIcon::Error);
        return;
    }
    // Header errors are reported but do not stop the import; a general error does.
    for (const QString &error : std::as_const(read.HeaderErrors))
        ShowMessageKind(error, QString(), MessageIcon::Error);
    if (!read.Error.isEmpty()) {
        ShowMessageKind(read.Error, QString(), MessageIcon::Error);
        return;
    }
    // A workbook with a header starts a new leaflet; one without adds its offers to the current
    // one.
    ImportProspectusLines(read.Lines, LeafletSeparator, !read.HasHeader);
}

// Prints labels for the leaflet's offers, with the regular price or the offer price. Any answer
// but yes, a cancelled prompt, or a prompt without a printer or form ends it with nothing printed.
void TProspectusForm::PrintOfferLabels(bool regularPrice)
{
    if (AskQuestion(tr("Εκτύπωση αλλαγών τιμών φυλλαδίου;"), QString(), mrNo) != mrYes)
        return;
    TPrinterItemForm2 prompt(this);
    if (prompt.exec() != mrOk || prompt.PrinterId == 0 || prompt.FormId == 0)
        return;
    QList<int> records;
    // Regular-price labels need the keys of the regular price rows, which the grid's rows carry in
    // IPID. An offer whose item has no regular row is left out.
    if (regularPrice) {
        for (const QVariantMap &row : OfferRows())
            if (!row.value(QStringLiteral("IPID")).isNull())
                records.append(row.value(QStringLiteral("IPID")).toInt());
    } else {
        const TLeafletHeader leaflet = Header();
        // Offer labels need the keys of the offers themselves. These come from the table, since
        // the insert statement makes a new key on the server and the grid's row need not know it.
        const auto offers = fb::SelectRows(
            IBTransaction(),
            QStringLiteral("SELECT IP.IP_ID FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                           "WHERE IP.IP_DATEVALID1 = :DATE1 AND IP.IP_DATEVALID2 = :DATE2 AND IP.IP_ID > 0 AND "
                           "(IP.IP_UPDATETYPE = :TYPE1 OR IP.IP_UPDATETYPE = :TYPE2) ORDER BY IP.IT_BARCODE, IP.IP_DATEVALID1"),
            {{QStringLiteral("DATE1"), leaflet.Start}, {QStringLiteral("DATE2"), leaflet.End},
             {QStringLiteral("TYPE1"), 6}, {QStringLiteral("TYPE2"), 4}});
        while (offers->next())
            records.append(int(offers->asInt64(0)));
    }
    // The label kind has to match the keys gathered above: 10 goes with regular price rows, 8 with
    // offer rows.
    const int kind = regularPrice ? 10 : 8;
    // Copies of one label come out together: records 7 and 9 with two copies print as 7, 7, 9, 9.
    // The first label that fails ends the whole run, so a printer fault is not repeated for each
    // remaining label.
    for (const int record : std::as_const(records))
        for (int copy = 0; copy < prompt.Copies; ++copy)
            if (!TPrinterItemForm2::PrintLabel(kind, record, prompt.PrinterId, prompt.FormId))
                return;
}
