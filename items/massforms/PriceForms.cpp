#include "PriceForm.h"
#include "PricesListForm.h"

#include "MassImportSources.h"

#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/settings/MainState.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ui/StyledCellDelegate.h>
#include <documents/forms/ImportFiles.h>
#include <framework/recordforms/GenDbForm.h>
#include <items/forms/LabelPrompt2.h>
#include <items/masstools/LeafletFile.h>
#include <items/masstools/RetailPriceLines.h>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace priceforms {

const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

// Paints the column's cells bold in green or red by the row's values.
void ColourColumn(TDBGrid *grid, TdxMemData *list, int column, std::function<bool(int row)> green)
{
    grid->setItemDelegateForColumn(
        column, new TStyledCellDelegate(grid->itemDelegateForColumn(column),
                                        [list, green](QStyleOptionViewItem &option, const QModelIndex &index) {
                                            if (index.row() >= list->RecordCount())
                                                return;
                                            option.font.setBold(true);
                                            SetCellTextColor(option, green(index.row()) ? Green : Red);
                                        },
                                        grid));
}

double Number(TdxMemData *list, int row, const QString &field)
{
    return list->ValueAt(row, list->FieldByName(field)).toDouble();
}

} // namespace priceforms

TPriceForm::TPriceForm(QWidget *parent)
    : T_BForm(parent)
    , ItemPriceFDS(new TdxMemData(this))
    , PriceSource(new TDataSource(this))
{
    using namespace priceforms;
    setObjectName(QStringLiteral("PriceForm"));
    setWindowTitle(tr("Μαζική μεταβολή τιμών λιανικής"));
    Transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    if (DataMod)
        Transaction.setConnection(&DataMod->IBase);
    TField &barcode = ItemPriceFDS->AddField(QStringLiteral("IT_BARCODE"), ftString, 25);
    barcode.OnValidate = [this](TField &field) { LookUpBarcode(field); };
    ItemPriceFDS->AddField(QStringLiteral("IT_CODE"), ftString, 15).SetReadOnly(true);
    ItemPriceFDS->AddField(QStringLiteral("IT_DESC"), ftString, 39).SetReadOnly(true);
    TField &regular = ItemPriceFDS->AddField(QStringLiteral("NPRICE"), ftFloat);
    regular.SetReadOnly(true);
    regular.SetDisplayFormat(QStringLiteral("0.00"));
    ItemPriceFDS->AddField(QStringLiteral("IP_PRICE"), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
    ItemPriceFDS->AddField(QStringLiteral("IP_UPDATETIME"), ftDateTime).SetReadOnly(true);
    ItemPriceFDS->AddField(QStringLiteral("IP_ID"), ftInteger).SetVisible(false);
    ItemPriceFDS->AddField(QStringLiteral("IP_TIMEVALID1"), ftDate).SetVisible(false);
    PriceSource->SetDataSet(ItemPriceFDS);

    auto *layout = new QVBoxLayout(PanMain);
    PriceGrid = new TDBGrid(PanMain);
    PriceGrid->setObjectName(QStringLiteral("PriceGrid"));
    PriceGrid->SetDataSource(PriceSource);
    PriceGrid->SetColumns({{QStringLiteral("IT_BARCODE"), tr("BarCode"), 120},
                           {QStringLiteral("IT_CODE"), tr("Κωδικός"), 90},
                           {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 200},
                           {QStringLiteral("NPRICE"), tr("Λιαν. Τιμή"), 80},
                           {QStringLiteral("IP_PRICE"), tr("Νέα Τιμή"), 80},
                           {QStringLiteral("IP_UPDATETIME"), tr("Τελ.Αλλαγή"), 120}});
    PriceGrid->setMinimumHeight(200);
    ColourColumn(PriceGrid, ItemPriceFDS, 4, [this](int row) {
        return NewPriceIsGreen(Number(ItemPriceFDS, row, QStringLiteral("IP_PRICE")),
                               Number(ItemPriceFDS, row, QStringLiteral("NPRICE")));
    });
    layout->addWidget(PriceGrid, 1);

    GridMenu = new QMenu(this);
    GridMenu->addAction(tr("Νέα εγγραφή"), this, [this] { ItemPriceFDS->Append(); });
    GridMenu->addAction(tr("Διαγραφή εγγραφής"), this, [this] {
        if (!ItemPriceFDS->IsEmpty())
            ItemPriceFDS->Delete();
    });
    GridMenu->addSeparator();
    GridMenu->addAction(tr("Εισαγωγή από αρχείο"), this, [this] {
        const QString name = ChooseFile ? ChooseFile() : QString();
        if (!name.isEmpty())
            ImportFile(name);
    });
    GridMenu->addAction(tr("Εισαγωγή από Φορ. Τερματικό"), this, [this] {
        if (const auto lines = ReceiveTerminalLines(this, TerminalRecordKind::PriceLists, TTerminalLineFormat::Price))
            ImportPriceLines(*lines);
    });
    GridMenu->addAction(tr("Εισαγωγή από Φορ. Τερματικό (Store)"), this, [this] {
        if (const auto lines = PickPriceListStoreLines())
            ImportPriceLines(*lines);
    });
    PriceGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PriceGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { GridMenu->popup(PriceGrid->viewport()->mapToGlobal(position)); });
    connect(PriceGrid, &QAbstractItemView::doubleClicked, this, [this] {
        const QString code = ItemPriceFDS->IsEmpty() ? QString() : ItemPriceFDS->FieldByName(QStringLiteral("IT_CODE")).AsString();
        if (!code.isEmpty())
            OpenRecordWindowModal(QStringLiteral("TItemForm"), QStringLiteral("IT.IT_CODE = ") + SqlQuoted(code), 10001);
    });
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        if (SaveLines())
            CloseWindow();
    });
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QStringLiteral("."), ImportFileFilter());
    };
    SetClientSize(QSize(700, 424));
}

TPriceForm::~TPriceForm() = default;

void TPriceForm::FormCreate()
{
    T_BForm::FormCreate();
    ItemPriceFDS->Open();
}

void TPriceForm::LookUpBarcode(TField &field)
{
    const QString barcode = field.Value().toString().trimmed();
    if (barcode.isEmpty())
        return;
    const QVariantMap row = PriceRowInForce(DataMod->IBTransaction, barcode);
    if (row.isEmpty()) {
        if (m_silent)
            throw EAbort();
        ShowErrorAbort(tr("Δεν βρέθηκαν εγγραφές"));
    }
    ItemPriceFDS->FieldByName(QStringLiteral("IP_ID")).SetComputedValue(row.value(QStringLiteral("IP_ID")));
    ItemPriceFDS->FieldByName(QStringLiteral("IT_CODE")).SetComputedValue(row.value(QStringLiteral("IT_CODE")));
    ItemPriceFDS->FieldByName(QStringLiteral("IT_DESC")).SetComputedValue(row.value(QStringLiteral("ITEM_DESC")));
    ItemPriceFDS->FieldByName(QStringLiteral("IP_PRICE")).SetComputedValue(row.value(QStringLiteral("IP_PRICE")));
    ItemPriceFDS->FieldByName(QStringLiteral("IP_TIMEVALID1")).SetComputedValue(row.value(QStringLiteral("IP_TIMEVALID1")));
    ItemPriceFDS->FieldByName(QStringLiteral("IP_UPDATETIME")).SetComputedValue(GetWorkingDate());
    ItemPriceFDS->FieldByName(QStringLiteral("NPRICE")).SetComputedValue(RegularPrice(DataMod->IBTransaction, barcode));
}

void TPriceForm::ImportPriceLines(const QStringList &lines)
{
    if (ItemPriceFDS->State() == dsInsert || ItemPriceFDS->State() == dsEdit)
        ItemPriceFDS->Cancel();
    QStringList errors;
    m_silent = true;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const TBarcodePriceLine read = ReadBarcodePriceLine(line);
        try {
            if (!HasBasePrice(DataMod->IBTransaction, read.Barcode)) {
                errors.append(line + tr(" - Άγνωστο barcode"));
                continue;
            }
            ItemPriceFDS->Append();
            ItemPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(read.Barcode);
            const double price = ImportedPrice(read.PriceText);
            if (SignWithTolerance(price) != 0)
                ItemPriceFDS->FieldByName(QStringLiteral("IP_PRICE")).SetValue(price);
            ItemPriceFDS->Post();
        } catch (const std::exception &) {
            if (ItemPriceFDS->State() == dsInsert)
                ItemPriceFDS->Cancel();
            errors.append(line + tr(" - Μη αναμενόμενο σφάλμα"));
        }
    }
    m_silent = false;
    OfferMassImportErrors(errors, this);
}

void TPriceForm::ImportFile(const QString &fileName)
{
    QStringList lines;
    if (ReadImportLines(fileName, lines))
        ImportPriceLines(lines);
}

bool TPriceForm::SaveLines()
{
    if (ItemPriceFDS->State() == dsInsert && ItemPriceFDS->FieldByName(QStringLiteral("IP_ID")).IsNull())
        ItemPriceFDS->Cancel();
    else if (ItemPriceFDS->State() == dsInsert || ItemPriceFDS->State() == dsEdit)
        ItemPriceFDS->Post();
    QList<TRetailPriceWrite> writes;
    QList<int> priceRows;
    for (int row = 0; row < ItemPriceFDS->RecordCount(); ++row) {
        const QVariant id = ItemPriceFDS->ValueAt(row, ItemPriceFDS->FieldByName(QStringLiteral("IP_ID")));
        if (id.isNull())
            continue;
        writes.append({id.toInt(), ItemPriceFDS->ValueAt(row, ItemPriceFDS->FieldByName(QStringLiteral("IP_PRICE"))).toDouble(),
                       ItemPriceFDS->ValueAt(row, ItemPriceFDS->FieldByName(QStringLiteral("IP_TIMEVALID1")))});
        priceRows.append(id.toInt());
    }
    try {
        const TCursorGuard wait;
        WriteRetailPrices(Transaction, writes);
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return false;
    }
    PrintLabels(priceRows);
    return true;
}

void TPriceForm::PrintLabels(const QList<int> &priceRows)
{
    if (priceRows.isEmpty() || AskQuestion(tr("Εκτύπωση αλλαγών τιμών;"), QString(), mrNo) != mrYes)
        return;
    TPrinterItemForm2 prompt(this);
    if (prompt.exec() != mrOk || prompt.PrinterId == 0 || prompt.FormId == 0)
        return;
    for (const int priceRow : priceRows)
        for (int copy = 0; copy < prompt.Copies; ++copy)
            if (!TPrinterItemForm2::PrintLabel(2, priceRow, prompt.PrinterId, prompt.FormId))
                return;
}

TPricesListForm::TPricesListForm(QWidget *parent)
    : T_BForm(parent)
    , PricesMemData1(new TdxMemData(this))
    , ErrorMDS(new TdxMemData(this))
    , PricesSource(new TDataSource(this))
{
    using namespace priceforms;
    setObjectName(QStringLiteral("PricesListForm"));
    setWindowTitle(tr("Λίστες Τιμών"));
    PricesMemData1->AddField(QStringLiteral("BARCODE"), ftString, 25).SetDisplayLabel(tr("BarCode"));
    PricesMemData1->AddField(QStringLiteral("PRICETERM"), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
    PricesMemData1->AddField(QStringLiteral("IT_CODE"), ftString, 15).SetReadOnly(true);
    PricesMemData1->AddField(QStringLiteral("DESCRIPTION"), ftString, 39).SetReadOnly(true);
    TField &price = PricesMemData1->AddField(QStringLiteral("PRICE"), ftFloat);
    price.SetReadOnly(true);
    price.SetDisplayFormat(QStringLiteral("0.00"));
    PricesMemData1->AddField(QStringLiteral("IT_ID"), ftInteger).SetVisible(false);
    ErrorMDS->AddField(QStringLiteral("BARCODE"), ftString, 25);
    ErrorMDS->AddField(QStringLiteral("PRICETERM"), ftFloat);
    ErrorMDS->AddField(QStringLiteral("COMMENT"), ftString, 63);
    PricesSource->SetDataSet(PricesMemData1);

    auto *layout = new QVBoxLayout(PanMain);
    MasterGrid = new TDBGrid(PanMain);
    MasterGrid->setObjectName(QStringLiteral("MasterGrid"));
    MasterGrid->SetDataSource(PricesSource);
    MasterGrid->SetReadOnly(true);
    MasterGrid->SetColumns({{QStringLiteral("BARCODE"), tr("BarCode"), 120},
                            {QStringLiteral("IT_CODE"), tr("Κωδικός"), 90},
                            {QStringLiteral("DESCRIPTION"), tr("Περιγραφή"), 200},
                            {QStringLiteral("PRICE"), tr("Λιαν. Τιμή"), 80},
                            {QStringLiteral("PRICETERM"), tr("Τιμή Τερματικού"), 100}});
    MasterGrid->setMinimumHeight(200);
    ColourColumn(MasterGrid, PricesMemData1, 4, [this](int row) {
        return TerminalPriceIsGreen(Number(PricesMemData1, row, QStringLiteral("PRICETERM")),
                                    Number(PricesMemData1, row, QStringLiteral("PRICE")));
    });
    layout->addWidget(MasterGrid, 1);
    auto *buttons = new QHBoxLayout;
    PrintBtn = new QPushButton(tr("Εκτύπωση"), PanMain);
    ErrorBtn = new QPushButton(tr("Σφάλματα"), PanMain);
    ErrorBtn->hide();
    buttons->addWidget(PrintBtn);
    buttons->addWidget(ErrorBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    GridMenu = new QMenu(this);
    GridMenu->addAction(tr("Εισαγωγή από Φορ. Τερματικό"), this, [this] {
        if (const auto lines = ReceiveTerminalLines(this, TerminalRecordKind::PriceLists, TTerminalLineFormat::Price))
            InsertLines(*lines);
    });
    GridMenu->addAction(tr("Εισαγωγή από Φορ. Τερματικό (Store)"), this, [this] {
        if (const auto lines = PickPriceListStoreLines())
            InsertLines(*lines);
    });
    GridMenu->addAction(tr("Διαγραφή εγγραφής"), this, [this] {
        if (!PricesMemData1->IsEmpty())
            PricesMemData1->Delete();
    });
    MasterGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MasterGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { GridMenu->popup(MasterGrid->viewport()->mapToGlobal(position)); });
    connect(MasterGrid, &QAbstractItemView::doubleClicked, this, [this] {
        const QVariant id = PricesMemData1->IsEmpty() ? QVariant() : PricesMemData1->FieldByName(QStringLiteral("IT_ID")).Value();
        if (!id.isNull())
            OpenRecordWindowModal(QStringLiteral("TItemForm"), QStringLiteral("IT.IT_ID = ") + QString::number(id.toInt()),
                                  10001);
    });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintList(); });
    connect(ErrorBtn, &QPushButton::clicked, this, [this] { ShowErrors(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { CloseWindow(); });
    SetClientSize(QSize(700, 424));
}

TPricesListForm::~TPricesListForm() = default;

void TPricesListForm::FormCreate()
{
    T_BForm::FormCreate();
    PricesMemData1->Open();
    ErrorMDS->Open();
}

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
    PricesMemData1->DisableControls();
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const TBarcodePriceLine read = ReadBarcodePriceLine(line);
        const double terminalPrice = TextToFloat(read.PriceText);
        try {
            const QVariantMap row = RegularRowForComparison(DataMod->IBTransaction, read.Barcode);
            PricesMemData1->Append();
            PricesMemData1->FieldByName(QStringLiteral("BARCODE")).SetAsString(read.Barcode);
            PricesMemData1->FieldByName(QStringLiteral("PRICETERM")).SetValue(terminalPrice);
            PricesMemData1->FieldByName(QStringLiteral("IT_CODE")).SetComputedValue(row.value(QStringLiteral("IT_CODE")));
            PricesMemData1->FieldByName(QStringLiteral("DESCRIPTION")).SetComputedValue(row.value(QStringLiteral("IT_DESC")));
            PricesMemData1->FieldByName(QStringLiteral("PRICE")).SetComputedValue(row.value(QStringLiteral("IP_PRICE")));
            PricesMemData1->FieldByName(QStringLiteral("IT_ID")).SetComputedValue(row.value(QStringLiteral("IT_ID")));
            PricesMemData1->Post();
            if (row.value(QStringLiteral("IT_DESC")).toString().isEmpty())
                addError(read.Barcode, terminalPrice, tr("Άγνωστο barcode"));
        } catch (const std::exception &) {
            if (PricesMemData1->State() == dsInsert)
                PricesMemData1->Cancel();
            addError(read.Barcode, terminalPrice, tr("Μη αναμενόμενο σφάλμα"));
        }
    }
    PricesMemData1->EnableControls();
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
    if (rows.isEmpty())
        return;
    ShowImportErrors(QStringLiteral("ErrorMDS"),
                     {{QStringLiteral("BARCODE"), tr("BarCode"), 25}, {QStringLiteral("PRICETERM"), tr("Τιμή"), 12},
                      {QStringLiteral("COMMENT"), tr("Αιτιολογία"), 63}},
                     rows, windowTitle() + tr(" - Κατάσταση λαθών"), this);
}
