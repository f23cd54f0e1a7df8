/*
 * Runs a stock count as a document, turning each counted quantity into the movement that brings
 * the book stock to it. A change of IS_STQUANT or IP_ID reaches CountDataChange, which calls
 * CalcLineFields(1) to read the book stock, price a new item, write the movement into the line and
 * refresh the totals. CalcLineFields(0) fills the calculated stock column. Both share m_counting,
 * so that the writes of a count do not start another one. The imports enter their quantities as
 * counts too, and TStockDoc2Form replaces the source of the book stock.
 */
#include "StockDocForm.h"

#include "CountTerminal.h"
#include "DocumentLineImport.h"

#include <documents/model/DocumentModel.h>
#include <documents/model/StockCount.h>

#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/ItemCost.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QMenu>
#include <QScopedValueRollback>

#include <cmath>
#include <utility>

namespace {

bool Differs(double a, double b)
{
    // Smaller differences count as equal: 2.00005 against 2 is no change, 2.001 is one. Stored and
    // freshly computed doubles seldom match to the last bit, so a plain comparison would cause
    // needless writes.
    return std::fabs(a - b) >= 0.0001;
}

} // namespace

TStockDocForm::TStockDocForm()
    : TDocumentForm(static_cast<int>(TDocType::Stock))
{
    setObjectName(QStringLiteral("StockDocForm"));
    setWindowTitle(tr("Φυσική Απογραφή"));
    DefaultPartyCode = QStringLiteral("0000");

    // The counted quantity is stored with the line; the book stock is calculated.
    StrnFDS->SetSelectSQL(StrnFDS->SelectSQL().replace(QStringLiteral("I.IS_COMMENT,"),
                                                       QStringLiteral("I.IS_COMMENT, I.IS_STQUANT,")));
    SetDetailStatements(*StrnFDS, TDocumentTable::ItemSale, dwWindow | dwStockCount);
    // Reads the column that the replacement above adds to the select. That replacement depends on
    // the inherited text containing "I.IS_COMMENT," exactly; with other text it changes nothing
    // and this field has no column behind it.
    StrnFDS->AddField(QStringLiteral("IS_STQUANT"), ftFloat);
    StrnFDS->AddField(QStringLiteral("stock"), ftFloat, 0, fkCalculated).SetReadOnly(true);
    // The movement is a result here, not an entry: the user types IS_STQUANT, and CalcLineFields
    // writes IS_QUANT through SetComputedValue.
    StrnFDS->FieldByName(QStringLiteral("IS_QUANT")).SetReadOnly(true);
    StrnFDS->Loaded();

    // The inherited columns are copied in their order, with the count and the book stock put just
    // before IS_QUANT, so a row reads counted, in stock, movement.
    QList<TDBGrid::TColumn> columns;
    for (TDBGrid::TColumn column : DetailGrid->Columns()) {
        if (column.FieldName == u"IS_QUANT") {
            columns.append({QStringLiteral("IS_STQUANT"), tr("Απογραφή"), 70, true});
            columns.append({QStringLiteral("stock"), tr("Υπόλ. Αποθ."), 70, true});
            column.Title = tr("Ποσότ. Κίν.");
        }
        columns.append(column);
    }
    DetailGrid->SetColumns(columns);
    connect(DetailSource, &TDataSource::recordChanged, this, &TStockDocForm::CountDataChange);
    // A double-click on a line opens its item, not the line's details.
    disconnect(DetailGrid, &QAbstractItemView::doubleClicked, this, &TDocumentForm::ShowLineDetails);
    connect(DetailGrid, &QAbstractItemView::doubleClicked, this, &TStockDocForm::OpenLineItem);

    ChkByBarcode = new QCheckBox(tr("Υπόλοιπο ανά Barcode"), PanHeader);
    ChkByBarcode->setObjectName(QStringLiteral("ChkByBarcode"));
    if (auto *grid = qobject_cast<QGridLayout *>(PanHeader->layout()))
        grid->addWidget(ChkByBarcode, 4, 0, 1, 6);
}

TStockDocForm::~TStockDocForm() = default;

void TStockDocForm::FormCreate()
{
    TDocumentForm::FormCreate();
    // Imported quantities are counted quantities; the terminals bring stock documents.
    if (auto *import = findChild<TDocumentLineImport *>()) {
        import->QuantityField = QStringLiteral("IS_STQUANT");
        const struct
        {
            QAction *Generic;
            const char *Name;
            void (TStockDocForm::*Handler)();
        } own[] = {{import->MenuItemImport, "MenuCountFileImport", &TStockDocForm::ImportFromFile},
                   {import->MenuTerminalImport, "MenuCountTerminalImport", &TStockDocForm::ImportFromTerminal},
                   {import->MenuNewTerminalImport, "MenuCountStoreImport", &TStockDocForm::ImportFromStore}};
        // Inserting before the generic entry and then removing it keeps the menu position; the
        // other way round there would be no entry left to insert before. The caption is taken over
        // from the generic action.
        for (const auto &entry : own) {
            auto *action = new QAction(entry.Generic->text(), this);
            action->setObjectName(QLatin1String(entry.Name));
            PopupMenu->insertAction(entry.Generic, action);
            PopupMenu->removeAction(entry.Generic);
            connect(action, &QAction::triggered, this, entry.Handler);
        }
    }
    // Only the counts (state 6) of the form's type are listed.
    TFormAction &action = FormAction();
    // The inherited filter is kept by value, because the member is overwritten on the next line.
    // It has to run first, since the replacement works on the state condition it writes.
    const auto baseFilter = action.OnSetFilter;
    action.OnSetFilter = [this, baseFilter](bool &result, QString &filter) {
        if (baseFilter)
            baseFilter(result, filter);
        filter.replace(MapFieldName(QStringLiteral("DOC.DOC_STATE = 0")), MapFieldName(QStringLiteral("DOC.DOC_STATE = 6")));
    };
}

void TStockDocForm::SetDocumentDefaults()
{
    // The inherited defaults come first, so that state 6 set below is the one that remains and
    // warehouse 1 is filled in just where they left none.
    TDocumentForm::SetDocumentDefaults();
    DocumentFDS->FieldByName(QStringLiteral("RC_STATE")).SetAsInteger(6);
    if (DocumentFDS->FieldByName(QStringLiteral("WH_ID")).IsNull())
        DocumentFDS->FieldByName(QStringLiteral("WH_ID")).SetAsInteger(1);
}

void TStockDocForm::OpenLineItem()
{
    if (!StrnFDS->Active() || StrnFDS->IsEmpty())
        return;
    const int itemId = StrnFDS->FieldByName(QStringLiteral("IT_ID")).AsInteger();
    if (itemId > 0)
        OpenRecordWindowModal(QStringLiteral("TItemForm"), QStringLiteral("IT.IT_ID = ") + QString::number(itemId),
                              10001);
}

TLineImportResult TStockDocForm::ImportCountLines(const QStringList &lines, bool suspend)
{
    // Without an import helper, or without lines, the result is empty and the document stays as it
    // is. The terminal and store imports rely on this when nothing was received or picked.
    auto *import = findChild<TDocumentLineImport *>();
    if (!import || lines.isEmpty())
        return {};
    TInsParam params;
    params.WholeLineErrors = true;
    return import->ImportLines(lines, params, suspend);
}

void TStockDocForm::ImportFromFile()
{
    const QString fileName = ImportFileChooser()(this);
    if (fileName.isEmpty())
        return;
    QStringList lines;
    if (!ReadImportLines(fileName, lines)) {
        ShowMessageKind(tr("Το αρχείο %1 δεν ανοίγει").arg(fileName), QString(), MessageIcon::Error);
        return;
    }
    // A file passes true, so the totals are calculated once at the end; the terminal and store
    // imports pass false.
    ImportCountLines(lines, true);
}

void TStockDocForm::ImportFromTerminal()
{
    // The helper is looked up before the terminal is read because its ChooseDocuments is handed to
    // the receiving step.
    if (auto *import = findChild<TDocumentLineImport *>())
        ImportCountLines(ReceiveCountTerminalLines(import->ChooseDocuments), false);
}

void TStockDocForm::ImportFromStore()
{
    ImportCountLines(PickCountStoreLines(), false);
}

double TStockDocForm::ItemLineDiscount()
{
    return 0;
}

bool TStockDocForm::ByBarcode() const
{
    return ChkByBarcode->isChecked();
}

int TStockDocForm::Warehouse() const
{
    const TField &warehouse = DocumentFDS->FieldByName(QStringLiteral("WH_ID"));
    // Falls back to the same warehouse as SetDocumentDefaults, so the book stock can be read while
    // the header field is still empty.
    return warehouse.IsNull() ? 1 : warehouse.AsInteger();
}

double TStockDocForm::LineBookStock()
{
    return CurrentBookStock(IBTransaction(), ByBarcode(), StrnFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString(),
                            StrnFDS->FieldByName(QStringLiteral("IT_ID")).AsInteger(), MainState().FiscalYearId,
                            Warehouse());
}

void TStockDocForm::CountDataChange(TField *field)
{
    // While m_counting is set, the change comes from CalcLineFields itself and must not start a
    // second count. A line that is merely being browsed is not counted again either.
    if (!field || m_counting || !StrnFDS->Active() || (StrnFDS->State() != dsInsert && StrnFDS->State() != dsEdit))
        return;
    // A new item on the line is priced at its cost, once: a cost typed or taken
    // from a line value stays when the line is counted again.
    if (field->FieldName() == u"IP_ID")
        m_itemChanged = true;
    if (field->FieldName() == u"IS_STQUANT" || field->FieldName() == u"IP_ID")
        CalcLineFields(1);
}

// Mode 0 is the display pass and may run while a count is writing; any other mode is the count
// itself, which needs a line in insert or edit state with both its item and its barcode row known.
void TStockDocForm::CalcLineFields(int mode)
{
    if (!StrnFDS->Active())
        return;
    TDataSet &line = *StrnFDS;
    const bool hasItem = line.FieldByName(QStringLiteral("IT_ID")).AsInteger() > 0
                         && line.FieldByName(QStringLiteral("IP_ID")).AsInteger() > 0;
    if (mode == 0) {
        // The count's own writes recalculate the line too: those passes show the stock
        // the count is working with, and every pass fills the column.
        const bool counting = m_counting;
        // During a count the inherited calculation is left out, so it cannot work on a line whose
        // quantity and values are only partly written.
        if (!counting)
            TDocumentForm::CalcLineFields(0);
        if (hasItem) {
            // Marks the write to the stock column as the form's own, so that CountDataChange
            // ignores any change it reports. The rollback restores the earlier value, which is
            // true when this pass was caused by a count.
            const QScopedValueRollback<bool> guard(m_counting, true);
            TField &stock = line.FieldByName(QStringLiteral("stock"));
            stock.SetReadOnly(false);
            stock.SetAsFloat(counting ? m_countedStock : LineBookStock());
            stock.SetReadOnly(true);
        }
        return;
    }
    if (m_counting || !hasItem || (line.State() != dsInsert && line.State() != dsEdit))
        return;
    {
        const QScopedValueRollback<bool> counting(m_counting, true);
        // Read once, before the first write: the display passes those writes cause then show this
        // figure instead of querying the stock again, and it is the figure the movement is
        // computed from.
        m_countedStock = LineBookStock();
        const auto header = [this](const char *name) { return DocumentFDS->FieldByName(QLatin1String(name)).Value(); };
        const auto write = [&line](const char *name, const QVariant &value) {
            line.FieldByName(QLatin1String(name)).SetComputedValue(value);
        };
        if (m_itemChanged) {
            // The mark is cleared before the price is written, so the next count of this line
            // keeps a cost the user has typed since.
            m_itemChanged = false;
            write("IS_PRICE", ReadItemCost(IBTransaction(), line.FieldByName(QStringLiteral("IT_ID")).AsInteger(),
                                           MainState().FiscalYearId, AppSettings().CostMode));
            write("IS_DISCP", 0);
        }
        // The line repeats the header's account, date and time.
        for (const auto &[lineName, headerName] : {std::pair{"ACC_ID", "ACC_ID"}, std::pair{"IS_DATE", "RC_DATE"},
                                                   std::pair{"IS_TIME", "RC_TIME"}})
            if (line.FieldByName(QLatin1String(lineName)).Value() != header(headerName))
                write(lineName, header(headerName));
        // Has to follow the pricing above, because it reads IS_PRICE back from the line. With 12
        // counted, 10 in stock and a cost of 3, the movement is 2 and its value 6; with 7 counted
        // they are -3 and -9.
        const TCountMovement movement = CountMovement(line.FieldByName(QStringLiteral("IS_STQUANT")).AsFloat(),
                                                      m_countedStock, line.FieldByName(QStringLiteral("IS_PRICE")).AsFloat());
        const auto writeNumber = [&line, &write](const char *name, double value) {
            // A null field is written even when the result is 0, so a counted line holds real
            // numbers. Otherwise an unchanged figure is skipped, which spares the recalculation
            // each write would cause.
            if (line.FieldByName(QLatin1String(name)).IsNull() || Differs(line.FieldByName(QLatin1String(name)).AsFloat(), value))
                write(name, value);
        };
        writeNumber("IS_QUANT", movement.Quant);
        writeNumber("IS_NETVALUE", movement.Value);
        writeNumber("IS_VALUE", movement.Value);
        if (line.FieldByName(QStringLiteral("IS_COMMENT")).AsString() != movement.Comment)
            write("IS_COMMENT", movement.Comment);
    }
    // What the window shows as due and counted follows the line being typed, before it is left.
    Lines().ShowLinesTotal();
}

TStockDoc2Form::TStockDoc2Form()
{
    setObjectName(QStringLiteral("StockDoc2Form"));
    setWindowTitle(tr("Φυσική Απογραφή / Ημερομηνία"));
}

double TStockDoc2Form::LineBookStock()
{
    // The working year's first day is the start of the period the stock is summed over; the end is
    // the header's RC_DATE, read at each call, so the figure depends on the document date.
    const QDate firstDay = fb::SelectValue(IBTransaction(), QStringLiteral("SELECT FY_DATE1 FROM FISCALYEAR WHERE FY_ID = :FY_ID"),
                                           {{QStringLiteral("FY_ID"), MainState().FiscalYearId}})
                               .toDate();
    return BookStockAtDate(IBTransaction(), ByBarcode(), StrnFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString(),
                           StrnFDS->FieldByName(QStringLiteral("IT_ID")).AsInteger(), firstDay,
                           DocumentFDS->FieldByName(QStringLiteral("RC_DATE")).AsDate(), Warehouse());
}

void RegisterStockDocForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TStockDocForm"), [] { return new TStockDocForm; });
    registry.Register(QStringLiteral("TStockDoc2Form"), [] { return new TStockDoc2Form; });
}
