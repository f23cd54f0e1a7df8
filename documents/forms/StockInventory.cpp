/*
 * Enters and maintains the opening stock of a fiscal year, one ITEMPTOTAL row of type 0 per
 * barcode row, warehouse and opening period. StockFDS lists the stored rows, while EntryFDS is an
 * empty buffer whose rows are added to the opening stock when a count is saved. Typed and imported
 * rows pass through the same field handlers, which look up the item and keep quantity, value and
 * price in step. Warehouse and m_openingPeriod are shared by the look-ups, the saving and the bulk
 * jobs, so the warehouse must be settled before any of them runs.
 */
#include "StockInventory.h"

#include <documents/model/DocumentPosting.h>
#include <documents/model/TotalRows.h>
#include <documents/model/YearClosing.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/text/textfiles.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The outer joins keep a row whose warehouse or branch is not found, with those columns null. Type
// 0 and the year match what the form writes, since the opening period is taken from the same
// fiscal year.
QString listSql(int fyId)
{
    // The year is the program's own number; nothing typed goes into the text.
    return QStringLiteral("SELECT ITL.IP_ID, ITL.ITL_TYPE, ITL.FP_ID, ITL.WH_ID, ITL.ITL_Q1, ITL.ITL_V1, "
                          "IP.IT_BARCODE, IT.IT_ID, IT.IT_CODE, IT.IT_DESC, WH.WH_CODE, WH.WH_DESC, BR.BR_CODE, "
                          "BR.BR_DESC FROM ITEMPTOTAL ITL JOIN ITEMPRICE IP ON ITL.IP_ID = IP.IP_ID "
                          "JOIN ITEM IT ON IP.IT_ID = IT.IT_ID JOIN FISCALPERIOD FP ON ITL.FP_ID = FP.FP_ID "
                          "JOIN FISCALYEAR FY ON FY.FY_ID = FP.FY_ID "
                          "LEFT OUTER JOIN WHOUSE WH ON WH.WH_ID = ITL.WH_ID "
                          "LEFT OUTER JOIN BRANCH BR ON BR.BR_ID = WH.BR_ID "
                          "WHERE /*FLT1*/ ITL.ITL_TYPE = 0 AND FY.FY_ID = %1 ORDER BY /*ORD1*/ IT.IT_CODE")
        .arg(fyId);
}

// The entry buffer starts empty whenever the list moves.
const QString EntrySql = QStringLiteral(
    "SELECT CAST(NULL AS VARCHAR(25)) AS IT_BARCODE, CAST(NULL AS VARCHAR(15)) AS IT_CODE, "
    "CAST(NULL AS VARCHAR(39)) AS IT_DESC, CAST(0 AS DOUBLE PRECISION) AS IT_Q1, "
    "CAST(0 AS DOUBLE PRECISION) AS IT_V1, CAST(0 AS DOUBLE PRECISION) AS ITL_Q1, "
    "CAST(0 AS DOUBLE PRECISION) AS ITL_V1, CAST(0 AS DOUBLE PRECISION) AS ITL_P1, "
    "CAST(NULL AS INTEGER) AS IP_ID, CAST(NULL AS INTEGER) AS IT_ID FROM RDB$DATABASE WHERE 1 = 0");

// The columns of the entry grid; the first three lead to the quantity once the row has an item.
enum TEntryColumn { ecBarcode = 0, ecQuant = 5 };

// Goes through SetComputedValue because some of the columns filled this way, such as IT_CODE and
// IT_Q1, are read-only for the user.
void setShown(TDataSet &row, const char *name, const QVariant &value)
{
    row.FieldByName(QLatin1String(name)).SetComputedValue(value);
}

double number(TDataSet &row, const char *name)
{
    return row.FieldByName(QLatin1String(name)).AsFloat();
}

// A value that is absent or null becomes 0, so the totals are written as numbers and not as null.
double updateNumber(const TFIBUpdate &update, const char *name)
{
    const QVariant value = update.Value(QLatin1String(name));
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

// Rounded to one decimal less than the currency's, as typed values are compared.
double roughly(double value)
{
    // With two money decimals the comparison is made on one: 3.333 and 3.33 both give 3.3 and
    // count as the same price. The lower bound keeps the number of decimals from going negative
    // for a currency without any.
    return RoundDecimals(std::max(0, AppSettings().MoneyDecimals - 1), value);
}

bool editing(const TDataSet &dataSet)
{
    return dataSet.State() == dsInsert || dataSet.State() == dsEdit;
}

} // namespace

TStockInventoryForm::TStockInventoryForm(QWidget *parent)
    : T_GenDbForm(parent)
{
    setObjectName(QStringLiteral("StockInventoryForm"));
    setWindowTitle(tr("Απογραφή ειδών (έναρξης χρήσης)"));
    resize(700, 424);
    // The window opens on the list of counted rows beside the record; a new count is
    // started by hand and, once saved, the window goes back to browsing.
    SetFormMode(2);
    SetFormOpenMode(1);
    fb::Transaction &transaction = IBTransaction();
    // The opening period is read through this transaction, so it has to be active first. Without a
    // connection both steps are skipped and the form can still be built.
    if (transaction.connection() && !transaction.isActive())
        transaction.start();
    if (transaction.connection())
        m_openingPeriod = OpeningPeriodOf(transaction, MainState().FiscalYearId);
    Warehouse = LocalWarehouse();

    // The list comes first because it gives MasterSource its data set, and the record page and the
    // entry grid both bind to MasterSource.
    BuildList();
    BuildRecordPage();
    BuildEntryGrid();
    BuildMenus();

    // The answer is the row on which the passed data set is left: the caller reads WH_ID from it
    // after true, so a replacement must move that same data set and not a copy.
    PickWarehouse = [this](TDataSet &warehouses) {
        T_ListForm list(this);
        list.SrcList->SetDataSet(&warehouses);
        warehouses.First();
        return list.exec() == mrOk;
    };
    ChooseDocuments = [this](const QStringList &texts) { return ChooseTerminalDocuments(this, texts); };

    TFormAction &action = FormAction();
    action.OnRecordChanged = [this](TRecordState mode) {
        // A new count asks for its warehouse. While imported rows are being entered the question
        // is held back, since their figures were read for the warehouse already chosen.
        if (mode == rsInsert && !m_importing)
            ChooseWarehouse();
    };
    // The entry grid while a count is entered, the record page otherwise; after a
    // count is saved or dropped the list shows what the rows now hold.
    action.OnStateChange = [this](TFormState state, TFormState lastState) {
        const bool entering = state == T_GenBase::fsInsert;
        PanDetail->setVisible(entering);
        PanData->setVisible(!entering);
        // Queued, so that the list is closed and opened again after the state change has finished
        // and not from inside its own handler.
        if (lastState == T_GenBase::fsInsert && state == T_GenBase::fsBrowse)
            QMetaObject::invokeMethod(this, [this] { ReadList(); }, Qt::QueuedConnection);
    };
}

TStockInventoryForm::~TStockInventoryForm() = default;

void TStockInventoryForm::BuildList()
{
    StockFDS = new TFIBDataSet(this);
    StockFDS->setObjectName(QStringLiteral("StockFDS"));
    StockFDS->SetTransaction(&IBTransaction());
    StockFDS->SetSelectSQL(listSql(MainState().FiscalYearId));
    // A null label leaves the field's own caption in place; it is passed for the key columns,
    // which are hidden anyway, and for BR_DESC.
    const auto field = [this](const char *name, TFieldType type, int size, const char *label) -> TField & {
        TField &added = StockFDS->AddField(QLatin1String(name), type, size);
        if (label)
            added.SetDisplayLabel(tr(label));
        return added;
    };
    field("IP_ID", ftInteger, 0, nullptr).SetVisible(false);
    field("ITL_TYPE", ftInteger, 0, nullptr).SetVisible(false);
    field("FP_ID", ftInteger, 0, nullptr).SetVisible(false);
    field("WH_ID", ftInteger, 0, nullptr).SetVisible(false);
    field("ITL_Q1", ftFloat, 0, "Ποσότητα").SetReadOnly(true);
    field("ITL_V1", ftFloat, 0, "Αξία").SetDisplayFormat(QStringLiteral("0.00"));
    field("IT_BARCODE", ftString, 25, "BarCode").SetReadOnly(true);
    field("IT_ID", ftInteger, 0, nullptr).SetVisible(false);
    field("IT_CODE", ftString, 15, "Κωδικός").SetReadOnly(true);
    field("IT_DESC", ftString, 39, "Περιγραφή").SetReadOnly(true);
    field("WH_CODE", ftString, 10, "Αποθήκη").SetReadOnly(true);
    field("WH_DESC", ftString, 39, "Περιγραφή Αποθήκης").SetReadOnly(true);
    field("BR_CODE", ftString, 10, "Κατάστημα").SetReadOnly(true);
    field("BR_DESC", ftString, 39, nullptr).SetReadOnly(true);
    StockFDS->Loaded();
    // A new count writes through its entry rows; a listed row is changed or deleted
    // by its barcode row, warehouse and opening period alone.
    StockFDS->OnUpdateRecord = [this](const TFIBUpdate &update) {
        if (update.Kind() == ukInsert)
            return TUpdateAction::Applied;
        // Both statements find the row by the same three parameters and the fixed type 0, so an
        // edit or a delete here cannot touch totals of another type.
        fb::Query query(&IBTransaction(),
                        update.Kind() == ukModify
                            ? QStringLiteral("UPDATE ITEMPTOTAL SET ITL_Q1 = :ITL_Q1, ITL_V1 = :ITL_V1 WHERE "
                                             "IP_ID = :IP_ID AND ITL_TYPE = 0 AND WH_ID = :WH_ID AND FP_ID = :FP_ID")
                            : QStringLiteral("DELETE FROM ITEMPTOTAL WHERE IP_ID = :IP_ID AND ITL_TYPE = 0 "
                                             "AND WH_ID = :WH_ID AND FP_ID = :FP_ID"));
        // The quantity and value parameters exist in the UPDATE text alone; the DELETE has nothing
        // to bind them to.
        if (update.Kind() == ukModify) {
            query.setParam(QStringLiteral("ITL_Q1"), updateNumber(update, "ITL_Q1"));
            query.setParam(QStringLiteral("ITL_V1"), updateNumber(update, "ITL_V1"));
        }
        // The key is taken from the old values, that is from the row as it was read, so the
        // statement still finds the stored row whatever the buffer holds now.
        query.setParam(QStringLiteral("IP_ID"), update.OldValue(QStringLiteral("IP_ID")));
        query.setParam(QStringLiteral("WH_ID"), update.OldValue(QStringLiteral("WH_ID")));
        query.setParam(QStringLiteral("FP_ID"), update.OldValue(QStringLiteral("FP_ID")));
        query.execute();
        return TUpdateAction::Applied;
    };
    MasterSource().SetDataSet(StockFDS);
    MasterGrid->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 90, true},
                            {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 200, true},
                            {QStringLiteral("ITL_Q1"), tr("Ποσότητα"), 70, true},
                            {QStringLiteral("ITL_V1"), tr("Αξία"), 80, true},
                            {QStringLiteral("WH_CODE"), tr("Αποθήκη"), 60, true},
                            {QStringLiteral("WH_DESC"), tr("Περιγραφή Αποθήκης"), 120, true},
                            {QStringLiteral("BR_CODE"), tr("Κατάστημα"), 60, true},
                            {QStringLiteral("IT_BARCODE"), tr("BarCode"), 110, true}});
}

void TStockInventoryForm::BuildRecordPage()
{
    auto *form = new QFormLayout(PanData);
    // Read-only fields also give up the focus, so the keyboard goes straight to ITL_V1, the one
    // figure of a stored row that can be corrected on this page.
    const auto edit = [this, form](const char *fieldName, const char *label, bool readOnly) {
        auto *control = new TDBEdit(PanData, &MasterSource(), QLatin1String(fieldName),
                                    QStringLiteral("Ed") + QLatin1String(fieldName));
        control->SetReadOnly(readOnly);
        if (readOnly)
            control->setFocusPolicy(Qt::NoFocus);
        form->addRow(tr(label), control);
        return control;
    };
    edit("IT_CODE", "Κωδικός", true);
    edit("IT_DESC", "Περιγραφή", true);
    edit("ITL_Q1", "Ποσότητα", true);
    SetInitialControl(edit("ITL_V1", "Αξία", false));
    edit("WH_CODE", "Αποθήκη", true);
    edit("WH_DESC", "Περιγραφή Αποθήκης", true);
    edit("BR_CODE", "Κατάστημα", true);
    edit("IT_BARCODE", "BarCode", true);
}

void TStockInventoryForm::BuildEntryGrid()
{
    EntryFDS = new TFIBDataSet(this);
    EntryFDS->setObjectName(QStringLiteral("EntryFDS"));
    EntryFDS->SetTransaction(&IBTransaction());
    EntryFDS->SetSelectSQL(EntrySql);
    EntryFDS->SetDataSource(&MasterSource());
    const auto field = [this](const char *name, TFieldType type, int size, const char *label) -> TField & {
        TField &added = EntryFDS->AddField(QLatin1String(name), type, size);
        if (label)
            added.SetDisplayLabel(tr(label));
        return added;
    };
    TField &barcode = field("IT_BARCODE", ftString, 25, "BarCode");
    field("IT_CODE", ftString, 15, "Κωδικός").SetReadOnly(true);
    field("IT_DESC", ftString, 39, "Περιγραφή").SetReadOnly(true);
    field("IT_Q1", ftFloat, 0, "Ποσ.Απ.").SetReadOnly(true);
    field("IT_V1", ftFloat, 0, "Αξία Απ.").SetReadOnly(true);
    TField &quant = field("ITL_Q1", ftFloat, 0, "Ποσότητα");
    TField &value = field("ITL_V1", ftFloat, 0, "Αξία");
    TField &price = field("ITL_P1", ftFloat, 0, "Τιμή");
    EntryFDS->FieldByName(QStringLiteral("IT_V1")).SetDisplayFormat(QStringLiteral("0.00"));
    value.SetDisplayFormat(QStringLiteral("0.00"));
    field("IP_ID", ftInteger, 0, nullptr).SetVisible(false);
    field("IT_ID", ftInteger, 0, nullptr).SetVisible(false);
    EntryFDS->Loaded();
    // The handlers form a chain: the barcode fills in the item and its present figures, a quantity
    // proposes a value from those figures, and a changed value yields the price. A typed price
    // goes the other way and sets the value. m_calculating breaks the circle between the last two.
    barcode.OnChange = [this](TField &) { barcodeChanged(); };
    quant.OnChange = [this](TField &) { quantChanged(); };
    value.OnChange = [this](TField &) { valueChanged(); };
    price.OnChange = [this](TField &) { priceChanged(); };
    // The numbers start at 0 rather than null, so the handlers can calculate before every column
    // has been typed.
    EntryFDS->OnNewRecord = [](TDataSet &row) {
        for (const char *name : {"IT_Q1", "IT_V1", "ITL_Q1", "ITL_V1", "ITL_P1"})
            setShown(row, name, 0.0);
    };
    // Each entry row adds to the opening row of its barcode in the counted warehouse.
    EntryFDS->OnUpdateRecord = [this](const TFIBUpdate &update) {
        // A row whose barcode found no item has an empty IP_ID, which toInt turns into 0. It
        // writes nothing and is still reported as applied, so the other rows of the count are
        // saved.
        if (update.Kind() == ukInsert && update.Value(QStringLiteral("IP_ID")).toInt() > 0) {
            TCountedBarcode item;
            item.IpId = update.Value(QStringLiteral("IP_ID")).toInt();
            item.ItId = update.Value(QStringLiteral("IT_ID")).toInt();
            item.Barcode = update.Value(QStringLiteral("IT_BARCODE")).toString();
            TTotalRows rows(IBTransaction());
            // Warehouse is read when the rows are saved, not when they are typed, so all rows of a
            // count go to one warehouse. Two rows of 3 and 2 for the same barcode raise its
            // opening quantity by 5.
            AddStockOpening(rows, m_openingPeriod, Warehouse, item, updateNumber(update, "ITL_Q1"),
                            updateNumber(update, "ITL_V1"));
        }
        return TUpdateAction::Applied;
    };
    EntrySource = new TDataSource(this);
    EntrySource->setObjectName(QStringLiteral("EntrySource"));
    EntrySource->SetDataSet(EntryFDS);

    PanDetail = new QWidget(TabData);
    PanDetail->setObjectName(QStringLiteral("PanDetail"));
    EntryGrid = new TFDBGrid(PanDetail);
    EntryGrid->setObjectName(QStringLiteral("EntryGrid"));
    EntryGrid->SetDataSource(EntrySource);
    EntryGrid->SetColumns({{QStringLiteral("IT_BARCODE"), tr("BarCode"), 110, true},
                           {QStringLiteral("IT_CODE"), tr("Κωδικός"), 80, true},
                           {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 160, true},
                           {QStringLiteral("IT_Q1"), tr("Ποσ.Απ."), 60, true},
                           {QStringLiteral("IT_V1"), tr("Αξία Απ."), 70, true},
                           {QStringLiteral("ITL_Q1"), tr("Ποσότητα"), 70, true},
                           {QStringLiteral("ITL_V1"), tr("Αξία"), 70, true},
                           {QStringLiteral("ITL_P1"), tr("Τιμή"), 70, true}});
    // A row without an item stays on its barcode; with one, the cursor skips what is looked up.
    EntryGrid->ColumnTest = [this](int column) {
        // Columns 1 to 4 show looked-up data and are passed over; with an item the cursor may
        // enter 0 and 5 to 7. The numbers follow the order given to SetColumns above, so moving a
        // column means adjusting TEntryColumn too.
        const bool hasItem = EntryFDS->Active() && EntryFDS->FieldByName(QStringLiteral("IT_ID")).AsInteger() > 0;
        return column == ecBarcode || (hasItem && column >= ecQuant);
    };
    EntryGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EntryGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(EntryGrid->viewport()->mapToGlobal(at)); });
    BtnErrors = new QPushButton(tr("Σφάλματα"), PanDetail);
    BtnErrors->setObjectName(QStringLiteral("BtnErrors"));
    BtnErrors->hide();
    connect(BtnErrors, &QPushButton::clicked, this, &TStockInventoryForm::ShowErrors);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnErrors);
    auto *detail = new QVBoxLayout(PanDetail);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->addWidget(EntryGrid);
    detail->addLayout(buttons);
    // The cast is unchecked and holds as long as the layout of TabData is a QVBoxLayout; with
    // another kind of layout this line would be undefined behaviour.
    static_cast<QVBoxLayout *>(TabData->layout())->addWidget(PanDetail, 1);
    // Hidden until OnStateChange reports that a count is being entered, when it takes the place of
    // PanData.
    PanDetail->hide();
}

void TStockInventoryForm::BuildMenus()
{
    const auto action = [this](QMenu *menu, const QString &caption, const char *name,
                               void (TStockInventoryForm::*slot)()) {
        QAction *act = menu->addAction(caption, this, slot);
        act->setObjectName(QLatin1String(name));
        return act;
    };
    ActImportFile = action(PopupMenu, tr("Εισαγωγή απο Αρχείο"), "ActImportFile", &TStockInventoryForm::ImportFromFile);
    ActImportTerminal = action(PopupMenu, tr("Εισαγωγή από Φορ. Τερματικό"), "ActImportTerminal",
                               &TStockInventoryForm::ImportFromTerminal);
    ActImportStore = action(PopupMenu, tr("Εισαγωγή από Φορ. Τερματικό"), "ActImportStore",
                            &TStockInventoryForm::ImportFromStore);
    // The imports start a count themselves, so the jobs menu offers them from the list too.
    PopupMenuJobs->addActions({ActImportFile, ActImportTerminal, ActImportStore});
    ActDeleteCount =
        action(MasterGridMenu, tr("Μηδενισμός απογραφής"), "ActDeleteCount", &TStockInventoryForm::DeleteCount);
    ActZeroValues = action(MasterGridMenu, tr("Μηδενισμός αξιών"), "ActZeroValues", &TStockInventoryForm::ZeroValues);
    ActComputeValues =
        action(MasterGridMenu, tr("Υπολογισμός Αξιών"), "ActComputeValues", &TStockInventoryForm::ComputeValues);
}

// Settles the warehouse for a new count or a bulk job. It starts from the local one each time, so
// an earlier pick does not carry over, and a cancelled list leaves the local one in force.
void TStockInventoryForm::ChooseWarehouse()
{
    Warehouse = LocalWarehouse();
    // With a single warehouse, or none, there is nothing to choose and no question is asked.
    if (WarehouseCount(IBTransaction()) <= 1)
        return;
    TFIBDataSet warehouses;
    warehouses.SetTransaction(&IBTransaction());
    warehouses.SetSelectSQL(QStringLiteral(" SELECT * FROM WHOUSE"));
    warehouses.Open();
    if (!warehouses.IsEmpty() && PickWarehouse(warehouses))
        Warehouse = warehouses.FieldByName(QStringLiteral("WH_ID")).AsInteger();
}

// Looks up the typed barcode and refills everything in the row that depends on it. An unknown
// barcode clears the item keys and the present figures, so the row cannot keep those of the
// barcode typed before.
void TStockInventoryForm::barcodeChanged()
{
    if (m_calculating || EntryFDS->State() == dsBrowse)
        return;
    const QString typed = EntryFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString().trimmed();
    TCountedBarcode item;
    const bool found = ResolveCountBarcode(IBTransaction(), typed, item);
    // During an import the message is left out, as it would stop the run at each unknown code; an
    // emptied barcode is no error and gets none either.
    if (!found && !typed.isEmpty() && !m_importing)
        ShowMessageKind(QCoreApplication::translate("StockCount", "Άγνωστο barcode") + QStringLiteral(": ") + typed,
                        QString(), MessageIcon::Warning);
    const TStockFigures present =
        found ? ReadStockOpening(IBTransaction(), item.IpId, Warehouse, m_openingPeriod) : TStockFigures();
    // IP_ID decides whether the row is written on saving, and IT_ID whether the cursor may reach
    // the quantity, so both have to follow the barcode.
    EntryFDS->FieldByName(QStringLiteral("IP_ID")).SetValue(found ? QVariant(item.IpId) : QVariant());
    EntryFDS->FieldByName(QStringLiteral("IT_ID")).SetValue(found ? QVariant(item.ItId) : QVariant());
    setShown(*EntryFDS, "IT_CODE", item.ItCode);
    setShown(*EntryFDS, "IT_DESC", item.ItDesc);
    // The present quantity and value are not just for show: quantChanged reads them back to
    // propose a value.
    setShown(*EntryFDS, "IT_Q1", present.Quant);
    setShown(*EntryFDS, "IT_V1", present.Value);
}

// Proposes a value from the item's present opening figures. Without a present quantity there is
// nothing to derive it from and ITL_V1 stays as it is. m_calculating is deliberately not set, so
// that the write runs valueChanged and the price follows.
void TStockInventoryForm::quantChanged()
{
    if (m_calculating || !editing(*EntryFDS))
        return;
    const TStockFigures present{number(*EntryFDS, "IT_Q1"), number(*EntryFDS, "IT_V1")};
    if (present.Quant != 0)
        EntryFDS->FieldByName(QStringLiteral("ITL_V1"))
            .SetAsFloat(ProposedCountValue(present, number(*EntryFDS, "ITL_Q1")));
}

// Derives the price from the value: 12.50 for 10 pieces gives 1.25. A quantity of 0 leaves the
// price alone, which also avoids the division by zero.
void TStockInventoryForm::valueChanged()
{
    const double quant = number(*EntryFDS, "ITL_Q1");
    if (m_calculating || quant == 0)
        return;
    const double value = number(*EntryFDS, "ITL_V1");
    // A price that already agrees is kept as typed: with two money decimals, 3.33 for 3 pieces
    // worth 10.00 stays, because 3.333 and 3.33 both round to 3.3.
    if (roughly(value / quant) == roughly(number(*EntryFDS, "ITL_P1")))
        return;
    // Keeps priceChanged from answering. With two decimals, 10.00 for 30 pieces gives a price of
    // 0.33, and without this mark the value would be calculated back to 9.90.
    const QScopedValueRollback<bool> calculating(m_calculating, true);
    EntryFDS->FieldByName(QStringLiteral("ITL_P1")).SetAsFloat(RoundAmount(value / quant));
}

// The reverse of valueChanged: a price of 1.25 for 4 pieces gives a value of 5.00. Nothing is
// divided, so a quantity of 0 needs no test and leads to a value of 0.
void TStockInventoryForm::priceChanged()
{
    if (m_calculating)
        return;
    const double quant = number(*EntryFDS, "ITL_Q1");
    const double price = number(*EntryFDS, "ITL_P1");
    if (roughly(price * quant) == roughly(number(*EntryFDS, "ITL_V1")))
        return;
    const QScopedValueRollback<bool> calculating(m_calculating, true);
    EntryFDS->FieldByName(QStringLiteral("ITL_V1")).SetAsFloat(RoundAmount(quant * price));
}

// Returns whether a count is open for entry, starting one if needed. The state is read again after
// GoInsert because the start may not succeed, and rows must not be entered without a count.
bool TStockInventoryForm::EntryStarted()
{
    if (StockFDS->State() == dsInsert)
        return true;
    GoInsert();
    return StockFDS->State() == dsInsert;
}

void TStockInventoryForm::ImportFromFile()
{
    const QString fileName = ImportFileChooser()(this);
    if (fileName.isEmpty())
        return;
    QStringList lines;
    if (!ReadImportLines(fileName, lines)) {
        ShowMessageKind(tr("Το αρχείο δεν διαβάζεται: %1").arg(fileName), QString(), MessageIcon::Warning);
        return;
    }
    // The list of errors goes beside the imported file: count.txt gets count.txt.err.
    ImportLines(lines, fileName + QStringLiteral(".err"));
}

void TStockInventoryForm::ImportFromTerminal()
{
    const QStringList lines = ReceiveCountTerminalLines(ChooseDocuments);
    // An empty list means nothing was received, and then no count is started.
    if (!lines.isEmpty())
        ImportLines(lines, QStringLiteral("TermDev.err"));
}

void TStockInventoryForm::ImportFromStore()
{
    const QStringList lines = PickCountStoreLines();
    if (!lines.isEmpty())
        ImportLines(lines, QStringLiteral("TermDev.err"));
}

// Enters the lines as rows of the open count, as if they had been typed; they reach the database
// when that count is saved. The count has to be open first, since Warehouse is used to read the
// lines.
void TStockInventoryForm::ImportLines(const QStringList &lines, const QString &errorFileName)
{
    if (!EntryStarted())
        return;
    Errors.clear();
    TStockCountImport import;
    try {
        import = ReadStockCountLines(IBTransaction(), Warehouse, m_openingPeriod, lines);
    } catch (const std::exception &error) {
        // When the lines cannot be read as a whole, no row has been entered yet, so the message is
        // all that is needed and the count stays open.
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Warning);
        return;
    }
    Errors = import.Errors;
    {
        // Covers just the entering of the rows and is taken back even if an exception leaves the
        // block, so typed barcodes get their warning again.
        const QScopedValueRollback<bool> importing(m_importing, true);
        for (const TStockCountEntry &entry : std::as_const(import.Entries)) {
            try {
                EntryFDS->Append();
                // The order matters. The barcode brings in the present figures, the quantity may
                // then propose a value from them, and the value of the line comes last so that it
                // replaces the proposal.
                EntryFDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(entry.Item.Barcode);
                EntryFDS->FieldByName(QStringLiteral("ITL_Q1")).SetAsFloat(entry.Quant);
                EntryFDS->FieldByName(QStringLiteral("ITL_V1")).SetAsFloat(entry.Value);
                EntryFDS->Post();
            } catch (const std::exception &) {
                // One failing row is noted after the errors found while reading, and the loop goes
                // on with the next line.
                Errors.append({entry.Line, entry.Item.Barcode, entry.Quant,
                               QCoreApplication::translate("StockCount", "Μη αναμενόμενο σφάλμα")});
            }
            // A row that could not be posted is still being edited here; it is dropped so that the
            // next Append does not meet a half-filled one.
            if (editing(*EntryFDS))
                EntryFDS->Cancel();
        }
    }
    // Also hides the button again when this import had no errors after one that did.
    BtnErrors->setVisible(!Errors.isEmpty());
    if (Errors.isEmpty())
        return;
    const QString text = StockCountErrorText(Errors);
    WriteTextFile(errorFileName, text.toUtf8(), false);
    ShowMessageKind(text, QString(), MessageIcon::Warning);
}

void TStockInventoryForm::ShowErrors()
{
    QList<QStringList> rows;
    for (const TStockCountError &error : std::as_const(Errors))
        rows.append({error.Barcode, QString::number(error.Quant), error.Comment});
    ShowImportErrors(QStringLiteral("ErrMDS"),
                     {{QStringLiteral("BARCODE"), tr("BarCode"), 15},
                      {QStringLiteral("QUANT"), tr("Ποσότητα"), 20},
                      {QStringLiteral("COMMENT"), tr("Αιτιολογία"), 63}},
                     rows, windowTitle() + tr(" - Κατάσταση λαθών"), this);
}

void TStockInventoryForm::ReadList()
{
    // The call from OnStateChange is queued, so a new edit may have begun by the time it runs;
    // closing the list then would disturb it.
    if (editing(*StockFDS))
        return;
    StockFDS->Close();
    StockFDS->Open();
}

// The common frame of the three bulk jobs: confirm, settle the warehouse, run the action, commit,
// read the list again. The action gets the form's own transaction and may commit in between. Being
// a template defined in this source file, it can be used from here alone.
template <typename Action>
void TStockInventoryForm::bulk(const QString &question, Action action)
{
    // No is the preselected answer, because the jobs change the figures of a whole warehouse. A
    // list being edited is left alone without asking.
    if (editing(*StockFDS) || AskQuestion(question, QString(), mrNo) != mrYes)
        return;
    ChooseWarehouse();
    fb::Transaction &transaction = IBTransaction();
    try {
        action(transaction);
        // The retaining commit keeps the transaction in use, which matters because the form's data
        // sets work through the same one.
        transaction.commitRetaining();
    } catch (const fb::DatabaseError &error) {
        // Undoes the work since the last commit, not necessarily the whole action. Exceptions
        // other than database errors are not handled here and pass to the caller.
        transaction.rollbackRetaining();
        ShowMessageKind(error.message(), QString(), MessageIcon::Warning);
    }
    // Runs after a failure as well, since an action may have committed a part that the list has to
    // show.
    ReadList();
}

void TStockInventoryForm::DeleteCount()
{
    bulk(tr("Προσοχή! Η απογραφή θα διαγραφεί εντελώς!!!\n\rΝα συνεχιστεί η διαδικασία;"),
         [this](fb::Transaction &transaction) { DeleteStockOpening(transaction, m_openingPeriod, Warehouse); });
}

void TStockInventoryForm::ZeroValues()
{
    bulk(tr("Προσοχή! Όλες οι αξίες θα μηδενιστούν!\n\rΝα συνεχιστεί η διαδικασία;"),
         [this](fb::Transaction &transaction) { ZeroStockOpeningValues(transaction, m_openingPeriod, Warehouse); });
}

void TStockInventoryForm::ComputeValues()
{
    bulk(tr("Προσοχή! Οι προηγούμενες αξίες θα διαγραφούν!\n\rΝα συνεχιστεί η διαδικασία;"),
         [this](fb::Transaction &transaction) {
             // The zeroing stays even when the valuation fails.
             ZeroStockOpeningValues(transaction, m_openingPeriod, Warehouse);
             // The rollback in bulk reaches back to this commit and no further. The valuation
             // below is committed by bulk itself once it has succeeded.
             transaction.commitRetaining();
             ValueStockOpening(transaction, MainState().FiscalYearId, m_openingPeriod, Warehouse,
                               AppSettings().CostMode);
         });
}

void RegisterStockInventoryForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TStockInventoryForm"), [] { return new TStockInventoryForm; });
}
