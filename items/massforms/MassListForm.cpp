/*
 * Base window for working on a list of items that is filled by filters, by typing or by importing
 * barcodes. Filters become a condition with which OpenList reopens ItemFDS, while imports append
 * rows to the list already open. A typed value is resolved in Item1FDS by LookUpTyped and its row
 * is then copied by CopyLookedUpRow, with m_lookedUp passing from the first to the second.
 * m_filling silences both while code writes the fields itself. ListedRows settles any open edit
 * and returns the rows that have an item.
 */
#include "MassListForm.h"

#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ImportFiles.h>
#include <items/masstools/BarcodeLines.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TMassListForm::TMassListForm(QWidget *parent, bool withItemType)
    : T_GenDbForm(parent)
    , MasterFDS(new TFIBDataSet(this))
    , ItemFDS(new TFIBDataSet(this))
    , Item1FDS(new TFIBDataSet(this))
    , ItemSource(new TDataSource(this))
    , m_withItemType(withItemType)
{
    SetFormMode(0);
    PanelTool->hide();
    IBTransaction().setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    MasterFDS->setObjectName(QStringLiteral("MasterFDS"));
    MasterFDS->SetTransaction(&IBTransaction());
    // The form's master record carries no data: the statement supplies a row from DUAL, and the
    // empty block makes storing it change nothing in the database.
    MasterFDS->SetSelectSQL(QStringLiteral("SELECT D FROM DUAL"));
    MasterFDS->SetModifySQL(QStringLiteral("EXECUTE BLOCK AS BEGIN END"));
    MasterSource().SetDataSet(MasterFDS);
    TFormAction &action = FormAction();
    // The dummy row is neither added nor deleted.
    action.OnInsert = [](bool &result) { result = false; };
    action.BeforeDelete = [](bool &result) { result = false; };
    // A click on OK no longer runs the base handler, so whatever OK has to do must be connected
    // separately.
    disconnect(BtnOK, &QPushButton::clicked, this, &T_GenForm::BtnOKClick);

    Item1FDS->setObjectName(QStringLiteral("Item1FDS"));
    SetLookupRows(false);
    ItemFDS->setObjectName(QStringLiteral("ItemFDS"));
    ItemFDS->SetTransaction(&IBTransaction());
    // Added, changed and deleted rows stay in the dataset's cache, so editing the list does not by
    // itself write to the database.
    ItemFDS->SetCachedUpdates(true);
    const struct
    {
        const char *Name;
        TFieldType Type;
        int Size;
        const char *Origin;
    } lookedUp[] = {{"IT_CODE", ftString, 15, "IT.IT_CODE"},
                 {"IT_BARCODE", ftString, 25, "IP.IT_BARCODE"},
                 {"IT_DESC", ftString, 39, "IT.IT_DESC"},
                 {"IP_ID", ftInteger, 0, "IP.IP_ID"}};
    for (const auto &column : lookedUp) {
        TField &field = ItemFDS->AddField(QLatin1String(column.Name), column.Type, column.Size);
        field.SetOrigin(QLatin1String(column.Origin));
        field.SetLookupDataSet(Item1FDS);
        // Validation must come before the change event: LookUpTyped sets the mark that
        // CopyLookedUpRow waits for.
        field.OnValidate = [this](TField &f) { LookUpTyped(f); };
        field.OnChange = [this](TField &f) { CopyLookedUpRow(f); };
        // The old value is noted before the typed text overwrites it. This handler stands in place
        // of the normal assignment, so it has to call SetAsString itself.
        field.OnSetText = [this](TField &f, const QString &text) {
            if (T_GenBase *controller = Controller())
                controller->LookupRestoreValue = f.Value();
            f.SetAsString(text);
        };
    }
    ItemFDS->FieldByName(QStringLiteral("IP_ID")).SetVisible(false);
    ItemSource->SetDataSet(ItemFDS);

    MainLayout = new QVBoxLayout(PanData);
    MainLayout->setContentsMargins(0, 0, 0, 0);
    auto *filters = new QGridLayout;
    const TRangeFilters typed = NewRangeFilters(PanData, filters, 25);
    Code1 = typed.Code1;
    Code2 = typed.Code2;
    Barcode1 = typed.Barcode1;
    Barcode2 = typed.Barcode2;
    Desc = typed.Desc;
    BtnFilters = new QPushButton(tr("Λοιπά Φίλτρα"), PanData);
    filters->addWidget(BtnFilters, 2, 3);
    MainLayout->addLayout(filters);

    FiltersPanel = new QWidget(PanData);
    auto *more = new QGridLayout(FiltersPanel);
    more->setContentsMargins(0, 0, 0, 0);
    // A pair takes three grid columns, for caption, code and description, so pair column 1 starts
    // at grid column 3.
    const auto addPair = [&](int row, int column, const QString &caption, const TChoicePair &pair) {
        more->addWidget(new QLabel(caption, FiltersPanel), row, column * 3);
        more->addWidget(pair.Code, row, column * 3 + 1);
        more->addWidget(pair.Desc, row, column * 3 + 2);
    };
    // The four categories fill a two by two block: n = 2 reads IF_TBNO 3 and lands in row 1,
    // column 0.
    for (int n = 0; n < 4; ++n) {
        Features[n] = NewChoicePair(FiltersPanel, QStringLiteral("SELECT IF_ID, IF_CODE, IF_DESC FROM ITEMFEATURE "
                                                                 "WHERE IF_TBNO = %1 ORDER BY IF_CODE").arg(n + 1));
        addPair(n / 2, n % 2, tr("Κατηγορία %1").arg(n + 1), Features[n]);
    }
    // The code is selected twice because NewChoicePair expects key, code and description in that
    // order; ORDER BY 2 sorts by the code.
    Vat = NewChoicePair(FiltersPanel, QStringLiteral("SELECT VAT_CODE AS VAT_KEY, VAT_CODE, VAT_DATA FROM VAT ORDER BY 2"));
    Department = NewChoicePair(FiltersPanel, QStringLiteral("SELECT DP_NO AS DP_KEY, DP_NO, DP_DESC FROM DEPARTMENT ORDER BY 2"));
    ItemType = NewChoicePair(FiltersPanel, QStringLiteral("SELECT ITT_ID AS ITT_KEY, ITT_ID, ITT_DESC FROM ITEMTYPE ORDER BY 2"));
    PriceList = NewChoicePair(FiltersPanel, QStringLiteral("SELECT CP_ID AS CP_KEY, CP_ID, CP_DESC FROM CUSTOMERPRICE "
                                                           "WHERE CP_ID > 0 ORDER BY 2"));
    addPair(2, 0, tr("ΦΠΑ"), Vat);
    addPair(2, 1, tr("Τμήμα"), Department);
    addPair(3, 0, tr("Τιμ/γος"), PriceList);
    if (m_withItemType)
        addPair(3, 1, tr("Ειδ. Χαρ"), ItemType);
    else {
        // The pair exists even when unused, so its pointers stay valid. It is in no layout then,
        // and would appear in the panel's corner if it were not hidden.
        ItemType.Code->hide();
        ItemType.Desc->hide();
    }
    FiltersPanel->hide();
    MainLayout->addWidget(FiltersPanel);

    Grid = new TDBGrid(PanData);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetDataSource(ItemSource);
    Grid->setMinimumHeight(180);
    MainLayout->addWidget(Grid, 1);

    // The window grows by the panel's height while it shows, so the list keeps its room.
    connect(BtnFilters, &QPushButton::clicked, this, [this] {
        // isHidden() reflects the panel's own setting, whereas isVisible() would also depend on
        // its parents being shown.
        const bool show = FiltersPanel->isHidden();
        FiltersPanel->setVisible(show);
        const int grown = FiltersPanel->sizeHint().height() + MainLayout->spacing();
        const QSize target = size() + QSize(0, show ? grown : -grown);
        // The window's minimum follows the panel first, or the minimum it had with the
        // panel would keep the smaller size from being taken: every layout from the
        // panel up to the window answers now instead of on later layout passes.
        for (QWidget *around = FiltersPanel->parentWidget(); around && around != this; around = around->parentWidget()) {
            if (QLayout *layout = around->layout())
                layout->activate();
            around->updateGeometry();
        }
        FitToWorkArea(false);
        SetClientSize(target);
    });
    for (QLineEdit *edit : {Code1, Code2, Barcode1, Barcode2, Desc})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // editingFinished also comes when the focus leaves, so passing through an empty field
            // does not reload the list.
            if (!edit->text().isEmpty())
                ApplyListFilters();
        });
    QList<TChoicePair> pairs(Features.begin(), Features.end());
    pairs << Vat << Department << PriceList;
    if (m_withItemType)
        pairs << ItemType;
    // activated comes from the user's choice and not from an index set by code, so the linked
    // partner does not cause a second reload. Both boxes already agree by the time it arrives.
    for (const TChoicePair &pair : std::as_const(pairs))
        for (QComboBox *combo : {pair.Code, pair.Desc})
            connect(combo, &QComboBox::activated, this, [this] { ApplyListFilters(); });

    GridMenu = new QMenu(this);
    GridMenu->addAction(tr("Διαγραφή εγγραφής"), this, [this] { DeleteRow(); });
    GridMenu->addAction(tr("Διαγραφή Λίστας Εγγραφών"), this, [this] { ClearList(); });
    GridMenu->addSeparator();
    GridMenu->addAction(tr("Εισαγωγή από Αρχείο"), this, [this] {
        // Set before the dialog opens, so it stays on even if the user cancels.
        m_listMode = true;
        const QString name = ChooseFile ? ChooseFile() : QString();
        if (!name.isEmpty())
            ImportFile(name);
    });
    GridMenu->addAction(tr("Εξαγωγή σε Αρχείο"), this, [this] {
        const QString name = ChooseSaveFile ? ChooseSaveFile() : QString();
        if (!name.isEmpty())
            ExportFile(name);
    });
    GridMenu->addAction(tr("Εισαγωγή από Φορ. Τερματικό"), this, [this] { ImportTerminal(); });
    GridMenu->addAction(tr("Εισαγωγή από Φορ. Τερματικό (Store)"), this, [this] { ImportStoreTerminal(); });
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { GridMenu->popup(Grid->viewport()->mapToGlobal(position)); });
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] {
        // A row can lack an item while it is being typed, and the list's statement may have no
        // IT_ID column; in both cases there is no record to show.
        if (!ItemFDS->Active() || ItemFDS->IsEmpty() || !ItemFDS->FindField(QStringLiteral("IT_ID")))
            return;
        const QVariant id = ItemFDS->FieldByName(QStringLiteral("IT_ID")).Value();
        if (!id.isNull())
            ShowRecordModalAs(QStringLiteral("IT.IT_ID = ") + QString::number(id.toInt()), 10001);
    });
    // The menu actions look at these functions when clicked, so another function can be assigned
    // later; an empty one or an empty name counts as cancelled.
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QStringLiteral("."), ImportFileFilter());
    };
    ChooseSaveFile = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QStringLiteral("./Item List.txt"), ImportFileFilter());
    };
}

TMassListForm::~TMassListForm() = default;

void TMassListForm::FormCreate()
{
    SetFormOpenMode(1);
    T_GenDbForm::FormCreate();
    // Opens the list with the condition ClearList also uses, so that rows can be typed or appended
    // before a filter is applied.
    OpenList(EmptyMassListCondition());
}

// Chooses which price rows look-ups search. The dataset is closed before its statement changes,
// and the select and base statements are kept identical. The choice is remembered because
// ReadBarcodeLines needs the same one.
void TMassListForm::SetLookupRows(bool allRows)
{
    m_allRows = allRows;
    Item1FDS->Close();
    const QString sql = MassLookupListSql(allRows);
    Item1FDS->SetSelectSQL(sql);
    Item1FDS->SetBaseSQL(sql);
}

TMassListFilter TMassListForm::Filter() const
{
    TMassListFilter filter;
    filter.Code1 = Code1->text();
    filter.Code2 = Code2->text();
    filter.Barcode1 = Barcode1->text();
    filter.Barcode2 = Barcode2->text();
    filter.Description = Desc->text();
    // Code texts are used rather than keys, so a pair without a choice passes an empty string.
    for (int n = 0; n < 4; ++n)
        filter.FeatureCodes[n] = Features[n].CodeText();
    filter.VatCode = Vat.CodeText();
    filter.DepartmentNo = Department.CodeText();
    if (m_withItemType)
        filter.ItemTypeId = ItemType.CodeText();
    filter.PriceListId = PriceList.CodeText();
    return filter;
}

void TMassListForm::OpenList(const QString &condition)
{
    m_condition = condition;
    ItemFDS->Close();
    QString sql = ListSql();
    sql.replace(QStringLiteral("/*FLT1*/"), QStringLiteral("WHERE ") + condition);
    ItemFDS->SetSelectSQL(sql);
    // Parameters belong to the new statement, so they are set after it and before opening.
    SetListParams();
    if (!IBTransaction().isActive())
        IBTransaction().start();
    ItemFDS->Open();
}

void TMassListForm::ApplyListFilters()
{
    const TCursorGuard wait;
    // The grid takes no input while its rows are replaced, and it is enabled again on failure too,
    // before the error goes on to the caller.
    Grid->setEnabled(false);
    try {
        OpenList(MassListCondition(Filter(), m_withItemType));
    } catch (...) {
        Grid->setEnabled(true);
        throw;
    }
    Grid->setEnabled(true);
}

void TMassListForm::DropEmptyRow()
{
    // A row being typed counts as empty until it has an IT_ID, that is, until an item was found
    // for it. A row with an item stays in its editing state.
    if ((ItemFDS->State() == dsInsert || ItemFDS->State() == dsEdit)
        && (!ItemFDS->FindField(QStringLiteral("IT_ID")) || ItemFDS->FieldByName(QStringLiteral("IT_ID")).IsNull()))
        ItemFDS->Cancel();
}

// Appends one row from values keyed by column name; names the list does not have are skipped. The
// row is either posted whole or cancelled, in which case the error reaches the caller.
void TMassListForm::AppendLookupRow(const QVariantMap &row)
{
    // The values already come from a finished look-up, so the typing handlers must not start
    // another.
    m_filling = true;
    ItemFDS->Append();
    try {
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (TField *field = ItemFDS->FindField(it.key()))
                field->SetComputedValue(it.value());
        ItemFDS->Post();
    } catch (...) {
        m_filling = false;
        ItemFDS->Cancel();
        throw;
    }
    m_filling = false;
}

void TMassListForm::LookUpTyped(TField &field)
{
    T_GenBase *controller = Controller();
    if (m_filling || !controller || controller->RestoringLookup())
        return;
    // An earlier mark is cleared first, so an emptied field or a failed look-up cannot cause a
    // stale row to be copied.
    m_lookedUp = nullptr;
    if (field.IsNull() || field.AsString().trimmed().isEmpty())
        return;
    controller->ResolveLookup(field);
    // The controller's pending mark is taken over and cleared, which leaves the copying to
    // CopyLookedUpRow.
    if (controller->PendingLookupField == &field) {
        controller->PendingLookupField = nullptr;
        m_lookedUp = &field;
    }
}

void TMassListForm::CopyLookedUpRow(TField &field)
{
    if (m_filling || m_lookedUp != &field)
        return;
    m_lookedUp = nullptr;
    m_filling = true;
    // Runs on an exception as well, so the flag cannot stay raised and Item1FDS is closed after
    // each copy.
    const auto done = qScopeGuard([this] {
        m_filling = false;
        Item1FDS->Close();
    });
    // Columns are matched by name. The typed field is overwritten too when Item1FDS has it, so it
    // ends up with the stored value.
    for (TField *target : ItemFDS->Fields())
        if (!target->IsCalculated())
            if (TField *source = Item1FDS->FindField(target->FieldName()))
                target->SetComputedValue(source->Value());
}

void TMassListForm::ImportBarcodeLines(const QStringList &lines)
{
    // The answer applies beyond this import: typed look-ups use the same rows until SetLookupRows
    // is called again.
    SetLookupRows(AskQuestion(tr("Έλεγχος πολλαπλών Barcode;"), QString(), mrYes) == mrYes);
    // A half-typed row without an item must be gone before rows are appended.
    DropEmptyRow();
    const TCursorGuard wait;
    const TBarcodeLineRows found = ReadBarcodeLines(DataMod->IBTransaction, lines, m_allRows);
    QStringList errors = found.Errors;
    for (const int priceRow : found.PriceRows) {
        // Caught row by row, so one failure adds a line such as "1042 - ..." to the errors and the
        // remaining rows are still added.
        try {
            AppendLookupRow(MassLookupRow(DataMod->IBTransaction, priceRow));
        } catch (const std::exception &) {
            errors.append(QString::number(priceRow) + tr(" - Μη αναμενόμενο σφάλμα"));
        }
    }
    ItemFDS->First();
    OfferMassImportErrors(errors, this);
}

void TMassListForm::ImportFile(const QString &fileName)
{
    m_listMode = true;
    QStringList lines;
    if (!ReadImportLines(fileName, lines))
        return;
    ImportBarcodeLines(lines);
}

bool TMassListForm::ExportFile(const QString &fileName)
{
    DropEmptyRow();
    QByteArray text;
    for (const QVariantMap &row : ListedRows())
        text += row.value(QStringLiteral("IT_BARCODE")).toString().toUtf8() + "\r\n";
    QFile file(fileName);
    // A write shorter than the text counts as a failure, as does a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου"), QString(), MessageIcon::Error);
        return false;
    }
    return true;
}

void TMassListForm::ImportTerminal()
{
    m_listMode = true;
    // Without lines the list stays as it is and the question about multiple barcodes is not asked.
    if (const auto lines = ReceiveTerminalLines(this, TerminalPriceListKind, TMassTerminalFormat::Price))
        ImportBarcodeLines(*lines);
}

void TMassListForm::ImportStoreTerminal()
{
    m_listMode = true;
    if (const auto lines = PickPriceListStoreLines())
        ImportBarcodeLines(*lines);
}

void TMassListForm::ClearList()
{
    if (AskQuestion(tr("Επιβεβαίωση καθαρισμού λίστας"), QString(), mrYes) != mrYes)
        return;
    // Reopening discards all the rows at once, those held only in the cache included.
    OpenList(EmptyMassListCondition());
}

void TMassListForm::DeleteRow()
{
    if (ItemFDS->Active() && !ItemFDS->IsEmpty())
        ItemFDS->Delete();
}

QList<QVariantMap> TMassListForm::ListedRows()
{
    QList<QVariantMap> rows;
    if (!ItemFDS->Active())
        return rows;
    // An open row without an item is cancelled first; what is still being edited then has an item
    // and is posted, so the result includes it.
    DropEmptyRow();
    if (ItemFDS->State() == dsInsert || ItemFDS->State() == dsEdit)
        ItemFDS->Post();
    // All rows must be read before RecordCount is used as the limit of the loop.
    ItemFDS->FetchAll();
    const QList<TField *> fields = ItemFDS->Fields();
    for (int row = 0; row < ItemFDS->RecordCount(); ++row) {
        QVariantMap values;
        for (TField *field : fields)
            values.insert(field->FieldName(), ItemFDS->ValueAt(row, *field));
        // Rows without an item are left out, so callers can rely on IT_ID; if the list has no such
        // column, the result is empty.
        if (!values.value(QStringLiteral("IT_ID")).isNull())
            rows.append(values);
    }
    return rows;
}
