/*
 * Builds two windows that take lines of a barcode and a price from a portable or store terminal:
 * one turns them into new retail prices, the other sets them beside the current prices for
 * printing. In both, writing the barcode field triggers a look-up that fills the rest of the line,
 * so the importers set the barcode first and the price afterwards. The price window keeps its
 * lines in a dataset whose SQL writes the price rows when the record form saves, and then offers
 * labels. The comparison window holds lines and errors in memory tables and writes nothing to the
 * database. A line that fails is noted and the import goes on with the next one.
 */
#include "PriceForm.h"
#include "PricesListForm.h"

#include "MassImportSources.h"

#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ui/StyledCellDelegate.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/ListForm.h>
#include <items/forms/LabelPrompt2.h>
#include <items/masstools/LeafletFile.h>
#include <items/masstools/RetailPriceLines.h>

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace priceforms {

const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

// Paints the column's cells bold in green or red by the row's values.
void ColourColumn(TDBGrid *grid, TDataSet *list, int column, std::function<bool(int row)> green)
{
    // The delegate already set for the column is handed to the new one, because setting a column
    // delegate replaces the old one. Set a special delegate before this call, not after it. The
    // grid is given as parent because Qt views do not take ownership of delegates.
    grid->setItemDelegateForColumn(
        column, new TStyledCellDelegate(grid->itemDelegateForColumn(column),
                                        [list, green](QStyleOptionViewItem &option, const QModelIndex &index) {
                                            // A row that is not fetched yet keeps its plain style,
                                            // since the test below would read its values.
                                            if (index.row() >= list->FetchedCount())
                                                return;
                                            option.font.setBold(true);
                                            SetCellTextColor(option, green(index.row()) ? Green : Red);
                                        },
                                        grid));
}

// A null value comes out as 0, so the colour rules see a missing price as a price of 0.
double Number(TDataSet *list, int row, const QString &field)
{
    return list->ValueAt(row, list->FieldByName(field)).toDouble();
}

} // namespace priceforms

// Sets up the dummy master first, then the look-up list, the lines and the grid with its menu. The
// look-up handlers get their last layer in FormCreate, once the base class has done its part.
TPriceForm::TPriceForm(QWidget *parent)
    : T_GenDbForm(parent)
    , MasterFDS(new TFIBDataSet(this))
    , ItemPriceFDS(new TFIBDataSet(this))
    , ItemFDS(new TFIBDataSet(this))
    , PriceSource(new TDataSource(this))
{
    using namespace priceforms;
    setObjectName(QStringLiteral("PriceForm"));
    setWindowTitle(tr("Μαζική μεταβολή τιμών λιανικής"));
    SetFormMode(0);
    // The lines are the work: no new or deleted record.
    RecNew->setVisible(false);
    RecDel->setVisible(false);
    ToolNew->hide();
    ToolDelete->hide();
    MasterFDS->setObjectName(QStringLiteral("MasterFDS"));
    // Master and lines share the window's transaction, so the price writes belong to the same unit
    // of work as the save of the master.
    MasterFDS->SetTransaction(&IBTransaction());
    MasterFDS->SetSelectSQL(QStringLiteral("SELECT D FROM DUAL"));
    // Saving the master has to run some statement, and this empty block changes nothing; the real
    // writes come from the lines.
    MasterFDS->SetModifySQL(QStringLiteral("EXECUTE BLOCK AS BEGIN END"));
    MasterSource().SetDataSet(MasterFDS);
    TFormAction &action = FormAction();
    // Hiding the buttons does not stop other ways to insert or delete, so the form action refuses
    // both as well.
    action.OnInsert = [](bool &result) { result = false; };
    action.BeforeDelete = [](bool &result) { result = false; };
    // PrintLabels reads the lines still held in ItemPriceFDS, so they must not be cleared before
    // this event.
    action.AfterCacheUpd = [this](TApplyMode) { PrintLabels(); };

    ItemFDS->setObjectName(QStringLiteral("ItemFDS"));
    // A barcode can have several price rows; the subquery keeps the one whose id GETPRICE returns.
    // If rows 5 and 9 share a barcode and GETPRICE gives 9, row 5 drops out. A condition put at
    // the FLT1 mark stands before that test, so it has to end with AND.
    ItemFDS->SetSelectSQL(QStringLiteral(
        "SELECT IP.*, IT.IT_CODE FROM ITEMPRICE IP JOIN ITEM IT ON IP.IT_ID = IT.IT_ID "
        "WHERE /*FLT1*/ IP.IP_ID = (SELECT GP.IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0) GP) ORDER BY IP.IT_BARCODE"));
    ItemFDS->AddField(QStringLiteral("IT_BARCODE"), ftString, 25).SetDisplayLabel(tr("BarCode"));
    ItemFDS->AddField(QStringLiteral("IT_CODE"), ftString, 15).SetDisplayLabel(tr("Κωδικός"));
    ItemFDS->AddField(QStringLiteral("IT_DESC"), ftString, 39).SetDisplayLabel(tr("Περιγραφή"));
    TField &listPrice = ItemFDS->AddField(QStringLiteral("IP_PRICE"), ftFloat);
    listPrice.SetDisplayLabel(tr("Λιαν. Τιμή"));
    listPrice.SetDisplayFormat(AppSettings().PriceFormat);
    ItemFDS->AddField(QStringLiteral("IP_DATEVALID1"), ftDate).SetDisplayLabel(tr("Έναρξη"));

    ItemPriceFDS->setObjectName(QStringLiteral("ItemPriceFDS"));
    ItemPriceFDS->SetTransaction(&IBTransaction());
    // The false condition opens the list with its columns but without lines; they come from typing
    // or an import.
    ItemPriceFDS->SetSelectSQL(QStringLiteral("SELECT IP.*, IT.IT_CODE FROM ITEMPRICE IP "
                                              "LEFT OUTER JOIN ITEM IT ON IP.IT_ID = IT.IT_ID WHERE 1 = 0"));
    // New and changed lines both write the price row they were looked up from;
    // a line removed from the list deletes nothing.
    ItemPriceFDS->SetInsertSQL(RetailPriceWriteSql());
    ItemPriceFDS->SetModifySQL(RetailPriceWriteSql());
    ItemPriceFDS->SetDeleteSQL(QStringLiteral("EXECUTE BLOCK AS BEGIN END"));
    // The widths repeat those of the same columns in ItemFDS, and the qualified names use the
    // aliases IP and IT of its statement. Change them together.
    AddLookedUpColumns(*ItemPriceFDS, ItemFDS,
                       {{"IT_BARCODE", 25, "IP.IT_BARCODE"}, {"IT_CODE", 15, "IT.IT_CODE"}, {"IT_DESC", 39, "IP.IT_DESC"}});
    // Not part of the SELECT: OnCalcFields below fills it, so the old price stays visible beside
    // the new one without being saved.
    TField &regular = ItemPriceFDS->AddField(QStringLiteral("NPRICE"), ftFloat, 0, fkCalculated);
    regular.SetReadOnly(true);
    regular.SetDisplayFormat(AppSettings().PriceFormat);
    ItemPriceFDS->AddField(QStringLiteral("IP_PRICE"), ftFloat).SetDisplayFormat(AppSettings().PriceFormat);
    // Shown, never typed: the look-up copies it and the post stamps the working date.
    ItemPriceFDS->AddField(QStringLiteral("IP_UPDATETIME"), ftDateTime).OnSetText = [](TField &, const QString &) {};
    // Hidden, but it marks a line as resolved: the import drops its last line when this is null,
    // and PrintLabels skips lines without it.
    ItemPriceFDS->AddField(QStringLiteral("IP_ID"), ftInteger).SetVisible(false);
    ItemPriceFDS->OnCalcFields = [](TDataSet &line) {
        const QString barcode = line.FieldByName(QStringLiteral("IT_BARCODE")).AsString().trimmed();
        // An empty barcode or an absent DataMod gives null rather than 0, so the cell stays blank;
        // the colour rule still reads it as 0.
        line.FieldByName(QStringLiteral("NPRICE"))
            .SetValue(barcode.isEmpty() || !DataMod ? QVariant() : RegularPrice(DataMod->IBTransaction, barcode));
    };
    ItemPriceFDS->BeforePost = [](TDataSet &line) {
        // Runs on a later change of the line too, replacing the time that the look-up copied from
        // the price row.
        line.FieldByName(QStringLiteral("IP_UPDATETIME")).SetComputedValue(GetWorkingDate());
    };
    ItemPriceFDS->SetDataSource(&MasterSource());
    PriceSource->SetDataSet(ItemPriceFDS);

    auto *layout = new QVBoxLayout(PanData);
    layout->setContentsMargins(0, 0, 0, 0);
    PriceGrid = new TDBGrid(PanData);
    PriceGrid->setObjectName(QStringLiteral("PriceGrid"));
    PriceGrid->SetDataSource(PriceSource);
    PriceGrid->SetColumns({{QStringLiteral("IT_BARCODE"), tr("BarCode"), 120},
                           {QStringLiteral("IT_CODE"), tr("Κωδικός"), 90},
                           {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 200},
                           {QStringLiteral("NPRICE"), tr("Λιαν. Τιμή"), 80},
                           {QStringLiteral("IP_PRICE"), tr("Νέα Τιμή"), 80},
                           {QStringLiteral("IP_UPDATETIME"), tr("Τελ.Αλλαγή"), 150}});
    SetWhiteTitles(*PriceGrid);
    PriceGrid->setMinimumHeight(200);
    // Column 4, counted from 0, is IP_PRICE in the list above. Moving a column there means
    // changing this number.
    ColourColumn(PriceGrid, ItemPriceFDS, 4, [this](int row) {
        return NewPriceIsGreen(Number(ItemPriceFDS, row, QStringLiteral("IP_PRICE")),
                               Number(ItemPriceFDS, row, QStringLiteral("NPRICE")));
    });
    layout->addWidget(PriceGrid, 1);

    GridMenu = new QMenu(this);
    GridMenu->addAction(tr("Νέα εγγραφή"), this, [this] { MenuNewDetailClick(); });
    GridMenu->addAction(tr("Διαγραφή εγγραφής"), this, [this] { MenuDeleteDetailClick(); });
    GridMenu->addSeparator();
    GridMenu->addAction(tr("Εισαγωγή από αρχείο"), this, [this] {
        // ChooseFile is read at the click, so it may be assigned further down or replaced later.
        // An empty name means the dialog was cancelled, and the list stays as it is.
        const QString name = ChooseFile ? ChooseFile() : QString();
        if (!name.isEmpty())
            ImportFile(name);
    });
    GridMenu->addAction(tr("Εισαγωγή από Φορ. Τερματικό"), this, [this] {
        // A result that tests false leaves the list alone. This check matters because
        // ImportPriceLines cancels a line being entered before it reads anything.
        if (const auto lines = ReceiveTerminalLines(this, TerminalPriceListKind, TMassTerminalFormat::Price))
            ImportPriceLines(*lines);
    });
    GridMenu->addAction(tr("Εισαγωγή από Φορ. Τερματικό (Store)"), this, [this] {
        if (const auto lines = PickPriceListStoreLines())
            ImportPriceLines(*lines);
    });
    PriceGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scroll areas such as this grid report the position in viewport coordinates, so it is mapped
    // through the viewport; mapping through the grid would shift the menu by the header.
    connect(PriceGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { GridMenu->popup(PriceGrid->viewport()->mapToGlobal(position)); });
    connect(PriceGrid, &QAbstractItemView::doubleClicked, this, [this] {
        // An empty list or a line without an item gives an empty code, and then no record window
        // opens.
        const QString code = ItemPriceFDS->IsEmpty() ? QString() : ItemPriceFDS->FieldByName(QStringLiteral("IT_CODE")).AsString();
        if (!code.isEmpty())
            ShowRecordModalAs(QStringLiteral("IT.IT_CODE = ") + SqlQuoted(code), 10001);
    });
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QStringLiteral("."), ImportFileFilter());
    };
    SetClientSize(QSize(700, 424));
}

TPriceForm::~TPriceForm() = default;

// The base class runs before the handlers are wrapped, so whatever has been put on the three
// fields by then is captured and still called first.
void TPriceForm::FormCreate()
{
    SetFormOpenMode(1);
    T_GenDbForm::FormCreate();
    // A failed look-up of a line being entered leaves an empty line for the next entry.
    for (const char *name : {"IT_BARCODE", "IT_CODE", "IT_DESC"}) {
        TField &field = ItemPriceFDS->FieldByName(QLatin1String(name));
        field.OnValidate = [this, resolve = field.OnValidate](TField &typed) {
            try {
                if (resolve)
                    resolve(typed);
            } catch (...) {
                T_GenBase *controller = Controller();
                // A new line is thrown away and replaced by an empty one. A line in edit state is
                // kept, and nothing is replaced while the controller is restoring a look-up, since
                // that would pull the line from under it.
                if (ItemPriceFDS->State() == dsInsert && (!controller || !controller->RestoringLookup())) {
                    ItemPriceFDS->Cancel();
                    ItemPriceFDS->Append();
                }
                // Thrown on so that the value is still refused and the caller learns of it. During
                // an import the catch in ImportPriceLines can then list the line as an error and
                // cancel the empty line opened here.
                throw;
            }
        };
    }
}

void TPriceForm::MenuNewDetailClick()
{
    ItemPriceFDS->Append();
}

void TPriceForm::MenuDeleteDetailClick()
{
    // Removes the line from the list; the price row it came from is not touched, because the
    // delete statement is an empty block.
    if (ItemPriceFDS->Active() && !ItemPriceFDS->IsEmpty())
        ItemPriceFDS->Delete();
}

// Keeps one empty line open and fills it from the next known barcode. With the lines A (known), a
// blank and B (unknown), A fills the open line and a second one opens, the blank is skipped, B
// goes to the errors without touching the open line, and the end cancels that line. The lines
// already listed stay.
void TPriceForm::ImportPriceLines(const QStringList &lines)
{
    if (ItemPriceFDS->State() == dsInsert || ItemPriceFDS->State() == dsEdit)
        ItemPriceFDS->Cancel();
    ItemPriceFDS->Append();
    QStringList errors;
    // Silent mode covers the loop alone and is switched off after it, so typed look-ups keep their
    // usual behaviour.
    SetSilentLookup(true);
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const TBarcodePriceLine read = ReadBarcodePriceLine(line);
        try {
            // Checked before the line is touched, so an unknown barcode leaves the open line empty
            // and ready for the next one.
            if (!HasBasePrice(DataMod->IBTransaction, read.Barcode)) {
                errors.append(line + tr(" - Άγνωστο barcode"));
                continue;
            }
            // True after the catch below cancelled a line: a fresh one is needed before fields can
            // be set.
            if (ItemPriceFDS->State() != dsInsert)
                ItemPriceFDS->Append();
            // Must come before the price: it runs the look-up, which fills the line from the price
            // row and could replace a price set earlier.
            ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(read.Barcode);
            const double price = ImportedPrice(read.PriceText);
            // A price that counts as zero is not written, so a line without a usable price keeps
            // the value the look-up left instead of setting the item to 0.
            if (SignWithTolerance(price) != 0)
                ItemPriceFDS->FieldByName(QStringLiteral("IP_PRICE")).SetValue(price);
            // There is no separate Post: moving on to a new line completes the one just filled. If
            // that fails, the catch reports this input line.
            ItemPriceFDS->Append();
        } catch (const std::exception &) {
            // Drops the half-filled line so that it is not saved with the others.
            if (ItemPriceFDS->State() == dsInsert)
                ItemPriceFDS->Cancel();
            errors.append(line + tr(" - Μη αναμενόμενο σφάλμα"));
        }
    }
    SetSilentLookup(false);
    // The empty line appended last holds nothing.
    if (ItemPriceFDS->State() == dsInsert && ItemPriceFDS->FieldByName(QStringLiteral("IP_ID")).IsNull())
        ItemPriceFDS->Cancel();
    OfferMassImportErrors(errors, this);
}

void TPriceForm::ImportFile(const QString &fileName)
{
    // When the file cannot be read, the import is not started and a line being entered survives.
    QStringList lines;
    if (ReadImportLines(fileName, lines))
        ImportPriceLines(lines);
}

// Runs after the save. The ids are collected first, so the question appears when at least one line
// has a price row.
void TPriceForm::PrintLabels()
{
    QList<int> priceRows;
    for (int row = 0; row < ItemPriceFDS->RecordCount(); ++row) {
        const QVariant id = ItemPriceFDS->ValueAt(row, ItemPriceFDS->FieldByName(QStringLiteral("IP_ID")));
        if (!id.isNull())
            priceRows.append(id.toInt());
    }
    if (priceRows.isEmpty() || AskQuestion(tr("Εκτύπωση αλλαγών τιμών;"), QString(), mrNo) != mrYes)
        return;
    TPrinterItemForm2 prompt(this);
    // An id of 0 counts as no choice, so both a printer and a form are needed even when the prompt
    // was confirmed.
    if (prompt.exec() != mrOk || prompt.PrinterId == 0 || prompt.FormId == 0)
        return;
    // Copies of one label come out together: two rows with 3 copies print as 1, 1, 1, 2, 2, 2. The
    // first failed print ends the whole run, so the remaining labels are not tried.
    for (const int priceRow : std::as_const(priceRows))
        for (int copy = 0; copy < prompt.Copies; ++copy)
            if (!TPrinterItemForm2::PrintLabel(2, priceRow, prompt.PrinterId, prompt.FormId))
                return;
}

// The lines live in a memory table that serves as the form's master. The columns filled by the
// look-up are read-only for the user, while LookUpBarcode writes them as computed values.
TPricesListForm::TPricesListForm(QWidget *parent)
    : T_AuxForm(parent)
    , PricesMemData1(new TdxMemData(this))
    , ErrorMDS(new TdxMemData(this))
{
    using namespace priceforms;
    setObjectName(QStringLiteral("PricesListForm"));
    setWindowTitle(tr("Λίστες Τιμών"));
    PricesMemData1->setObjectName(QStringLiteral("PricesMemData1"));
    TField &barcode = PricesMemData1->AddField(QStringLiteral("BARCODE"), ftString, 25);
    barcode.SetDisplayLabel(tr("BarCode"));
    // Fires for typed and imported barcodes alike; InsertLines relies on it having run as soon as
    // the barcode is set.
    barcode.OnChange = [this](TField &field) { LookUpBarcode(field); };
    TField &terminalPrice = PricesMemData1->AddField(QStringLiteral("PRICETERM"), ftFloat);
    terminalPrice.SetDisplayLabel(tr("Τιμή Τερματικού"));
    terminalPrice.SetDisplayFormat(QStringLiteral("0.00"));
    // Looked up by the barcode, never typed.
    PricesMemData1->AddField(QStringLiteral("IT_CODE"), ftString, 15).SetReadOnly(true);
    PricesMemData1->AddField(QStringLiteral("DESCRIPTION"), ftString, 39).SetReadOnly(true);
    TField &price = PricesMemData1->AddField(QStringLiteral("PRICE"), ftFloat);
    price.SetReadOnly(true);
    price.SetDisplayFormat(QStringLiteral("0.00"));
    // Hidden from the user; the double click needs it to open the item.
    TField &item = PricesMemData1->AddField(QStringLiteral("IT_ID"), ftInteger);
    item.SetReadOnly(true);
    item.SetVisible(false);
    MasterSource().SetDataSet(PricesMemData1);
    ErrorMDS->setObjectName(QStringLiteral("ErrorMDS"));
    ErrorMDS->AddField(QStringLiteral("BARCODE"), ftString, 25);
    ErrorMDS->AddField(QStringLiteral("PRICETERM"), ftFloat);
    ErrorMDS->AddField(QStringLiteral("COMMENT"), ftString, 63);

    MasterGrid->SetColumns({{QStringLiteral("BARCODE"), tr("BarCode"), 120},
                            {QStringLiteral("IT_CODE"), tr("Κωδικός"), 90},
                            {QStringLiteral("DESCRIPTION"), tr("Περιγραφή"), 200},
                            {QStringLiteral("PRICE"), tr("Λιαν. Τιμή"), 80},
                            {QStringLiteral("PRICETERM"), tr("Τιμή Τερματικού"), 115}});
    MasterGrid->setMinimumHeight(200);
    // Column 4, counted from 0, is PRICETERM in the list above. An unknown barcode has no regular
    // price, so its terminal price is compared with 0.
    ColourColumn(MasterGrid, PricesMemData1, 4, [this](int row) {
        return TerminalPriceIsGreen(Number(PricesMemData1, row, QStringLiteral("PRICETERM")),
                                    Number(PricesMemData1, row, QStringLiteral("PRICE")));
    });
    // Only the print button; the list is filled by the imports.
    for (QWidget *tool : std::initializer_list<QWidget *>{ToolNew, ToolEdit, ToolDelete, ToolShortcut, ToolCut, ToolCopy,
                                                         ToolSeparator, PanTool2})
        tool->hide();
    ToolPrintButton->show();
    MenuInsert->setVisible(false);
    ErrorBtn = new QPushButton(tr("Σφάλματα"), PanelTool);
    ErrorBtn->setObjectName(QStringLiteral("ErrorBtn"));
    // Stays hidden until InsertLines has recorded an error.
    ErrorBtn->hide();
    // The cast is not checked, so the layout of PanelTool has to be a QHBoxLayout.
    static_cast<QHBoxLayout *>(PanelTool->layout())->addWidget(ErrorBtn);
    MasterGridMenu->addSeparator();
    MasterGridMenu->addAction(tr("Εισαγωγή από Φορ. Τερματικό"), this, [this] {
        if (const auto lines = ReceiveTerminalLines(this, TerminalPriceListKind, TMassTerminalFormat::Price))
            InsertLines(*lines);
    });
    MasterGridMenu->addAction(tr("Εισαγωγή από Φορ. Τερματικό (Store)"), this, [this] {
        if (const auto lines = PickPriceListStoreLines())
            InsertLines(*lines);
    });
    // A refusal already in result is kept; this adds the condition that there is a row to delete.
    FormAction().BeforeDelete = [this](bool &result) { result = result && !PricesMemData1->IsEmpty(); };
    // Without this the base class's double-click action would run as well as the one connected
    // next.
    disconnect(MasterGrid, &QAbstractItemView::doubleClicked, this, &T_GenForm::MasterGridDblClick);
    connect(MasterGrid, &QAbstractItemView::doubleClicked, this, [this] {
        // Lines with an unknown barcode have no item id, and a double click on them does nothing.
        const QVariant id = PricesMemData1->IsEmpty() ? QVariant() : PricesMemData1->FieldByName(QStringLiteral("IT_ID")).Value();
        if (!id.isNull())
            OpenRecordWindowModal(QStringLiteral("TItemForm"), QStringLiteral("IT.IT_ID = ") + QString::number(id.toInt()),
                                  10001);
    });
    connect(ToolPrintButton, &QAbstractButton::clicked, this, [this] { PrintList(); });
    connect(ErrorBtn, &QPushButton::clicked, this, [this] { ShowErrors(); });
}

TPricesListForm::~TPricesListForm() = default;

void TPricesListForm::FormCreate()
{
    T_AuxForm::FormCreate();
    // ErrorMDS is not the form's master, so it is opened here by hand. It has to be open before
    // errors are counted or shown.
    ErrorMDS->Open();
}

void TPricesListForm::FormShow()
{
    T_AuxForm::FormShow();
    // Set after the base class has shown the window, so this size is the last one applied.
    SetClientSize(QSize(700, 424));
}

// Rewrites all four looked-up columns on each change. For an empty or unknown barcode the row map
// is empty and value() gives an invalid QVariant, so correcting a known barcode to an unknown one
// leaves nothing of the former item behind.
void TPricesListForm::LookUpBarcode(TField &barcode)
{
    const QString code = barcode.AsString().trimmed();
    const QVariantMap row = code.isEmpty() || !DataMod ? QVariantMap() : RegularRowForComparison(DataMod->IBTransaction, code);
    const struct
    {
        // Field is the name in the list and Column the name in the price row; they differ for the
        // description and the price.
        const char *Field;
        const char *Column;
    } looked[] = {{"IT_CODE", "IT_CODE"}, {"DESCRIPTION", "IT_DESC"}, {"PRICE", "IP_PRICE"}, {"IT_ID", "IT_ID"}};
    for (const auto &column : looked)
        PricesMemData1->FieldByName(QLatin1String(column.Field)).SetComputedValue(row.value(QLatin1String(column.Column)));
}

// Adds to the rows already listed, so importing the same lines twice lists them twice, while the
// errors start afresh. Unlike the price window, an unknown barcode still gets its row, with empty
// item columns.
void TPricesListForm::InsertLines(const QStringList &lines)
{
    const TCursorGuard wait;
    ErrorMDS->Close();
    ErrorMDS->Open();
    const auto addError = [this](const QString &barcode, double price, const QString &comment) {
        ErrorMDS->Append();
        ErrorMDS->FieldByName(QStringLiteral("BARCODE")).SetAsString(barcode);
        ErrorMDS->FieldByName(QStringLiteral("PRICETERM")).SetValue(price);
        ErrorMDS->FieldByName(QStringLiteral("COMMENT")).SetAsString(comment);
        ErrorMDS->Post();
    };
    // A row still being entered is given up, not stored, before the import appends its own.
    if (PricesMemData1->State() == dsInsert || PricesMemData1->State() == dsEdit)
        PricesMemData1->Cancel();
    PricesMemData1->DisableControls();
    // Turns the grid updates back on at every way out of the method, also when an exception leaves
    // it.
    const auto enable = qScopeGuard([this] { PricesMemData1->EnableControls(); });
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const TBarcodePriceLine read = ReadBarcodePriceLine(line);
        // Read before the try block so that the catch can put the price into the error row. A zero
        // is kept here, as the list shows what was recorded.
        const double terminalPrice = TextToFloat(read.PriceText);
        try {
            PricesMemData1->Append();
            PricesMemData1->FieldByName(QStringLiteral("BARCODE")).SetAsString(read.Barcode);
            PricesMemData1->FieldByName(QStringLiteral("PRICETERM")).SetValue(terminalPrice);
            // The barcode set above has already run LookUpBarcode, so an empty description means
            // that no price row was found.
            const bool known = !PricesMemData1->FieldByName(QStringLiteral("DESCRIPTION")).AsString().isEmpty();
            PricesMemData1->Post();
            if (!known)
                addError(read.Barcode, terminalPrice, tr("Άγνωστο barcode"));
        } catch (const std::exception &) {
            // If the failure came after the Post, the row is stored and stays; a row still in
            // insert state is dropped.
            if (PricesMemData1->State() == dsInsert)
                PricesMemData1->Cancel();
            addError(read.Barcode, terminalPrice, tr("Μη αναμενόμενο σφάλμα"));
        }
    }
    // Reflects this import alone: a run without errors hides the button that an earlier one had
    // shown.
    ErrorBtn->setVisible(!ErrorMDS->IsEmpty());
}

void TPricesListForm::PrintList()
{
    if (PricesMemData1->IsEmpty())
        return;
    QList<QStringList> rows;
    for (int row = 0; row < PricesMemData1->RecordCount(); ++row) {
        QStringList texts;
        for (const char *name : {"BARCODE", "IT_CODE", "DESCRIPTION", "PRICE", "PRICETERM"})
            texts.append(PricesMemData1->DisplayTextAt(row, PricesMemData1->FieldByName(QLatin1String(name))));
        rows.append(texts);
    }
    // Despite its name, the function serves here to print an ordinary table. The cells carry no
    // names, so the columns must stand in the same order as the fields collected above. The texts
    // are display texts, so a price of 2.5 appears with two decimals.
    ShowImportErrors(QStringLiteral("PricesMemData1"),
                     {{QStringLiteral("BARCODE"), tr("BarCode"), 25}, {QStringLiteral("IT_CODE"), tr("Κωδικός"), 15},
                      {QStringLiteral("DESCRIPTION"), tr("Περιγραφή"), 39}, {QStringLiteral("PRICE"), tr("Λιαν. Τιμή"), 12},
                      {QStringLiteral("PRICETERM"), tr("Τιμή Τερματικού"), 12}},
                     rows, windowTitle(), this);
}

void TPricesListForm::ShowErrors()
{
    QList<QStringList> rows;
    for (int row = 0; row < ErrorMDS->RecordCount(); ++row)
        rows.append({ErrorMDS->DisplayTextAt(row, ErrorMDS->FieldByName(QStringLiteral("BARCODE"))),
                     ErrorMDS->DisplayTextAt(row, ErrorMDS->FieldByName(QStringLiteral("PRICETERM"))),
                     ErrorMDS->DisplayTextAt(row, ErrorMDS->FieldByName(QStringLiteral("COMMENT")))});
    // Without errors no print destination is opened.
    if (rows.isEmpty())
        return;
    ShowImportErrors(QStringLiteral("ErrorMDS"),
                     {{QStringLiteral("BARCODE"), tr("BarCode"), 25}, {QStringLiteral("PRICETERM"), tr("Τιμή"), 12},
                      {QStringLiteral("COMMENT"), tr("Αιτιολογία"), 63}},
                     rows, windowTitle() + tr(" - Κατάσταση λαθών"), this);
}
