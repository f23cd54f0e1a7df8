/*
 * Lists items in a memory table and moves all of them to another VAT category in one step. Rows
 * arrive by three ways, the filters, a barcode file or a portable terminal, and each of them ends
 * in FillList, which runs the search statement under a given condition. Whether the table is empty
 * is the window's only mode switch: it decides if OK searches or changes, and if Cancel empties
 * the list or closes the window. The table must therefore be open before any button is used, and
 * it is emptied again after a successful change.
 */
#include "VatChangeForm.h"

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/RecTypeChooseForm.h>

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TVATChange::TVATChange(QWidget *parent)
    : T_BForm(parent)
    , itemmds(new TdxMemData(this))
    , ItemSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("VATChange"));
    setWindowTitle(tr("Μαζική αλλαγή ΦΠΑ"));
    Transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    if (DataMod)
        Transaction.setConnection(&DataMod->IBase);
    // One table drives both the memory fields and the grid columns, so the two cannot drift apart.
    // QT_TR_NOOP only marks the captions for translation; tr() below does the translating.
    const struct
    {
        const char *Name;
        int Size;
        const char *Caption;
    } columns[] = {{"barcode", 15, QT_TR_NOOP("Barcode")}, {"desc", 39, QT_TR_NOOP("Περιγραφή")},
                   {"code", 15, QT_TR_NOOP("Κωδικός")},    {"vat", 1, QT_TR_NOOP("ΦΠΑ")},
                   {"dep", 2, QT_TR_NOOP("ΦΤ")},           {"grp1", 9, QT_TR_NOOP("Κατ. 1")},
                   {"grp2", 9, QT_TR_NOOP("Κατ. 2")},      {"grp3", 9, QT_TR_NOOP("Κατ. 3")},
                   {"grp4", 9, QT_TR_NOOP("Κατ. 4")}};
    QList<TDBGrid::TColumn> gridColumns;
    for (const auto &column : columns) {
        itemmds->AddField(QLatin1String(column.Name), ftString, column.Size).SetDisplayLabel(tr(column.Caption));
        // Sizes above 20 get the wide column: desc with 39 becomes 200 wide, the others 80.
        gridColumns.append({QLatin1String(column.Name), tr(column.Caption), column.Size > 20 ? 200 : 80});
    }
    // Rows show in barcode order whatever order they were appended in, so 3001 followed by 1002
    // lists 1002 first.
    itemmds->SetSortedField(QStringLiteral("barcode"));
    ItemSource->SetDataSet(itemmds);

    auto *layout = new QVBoxLayout(PanMain);
    auto *filters = new QGridLayout;
    const TRangeFilters typed = NewRangeFilters(PanMain, filters, 15);
    Code1 = typed.Code1;
    Code2 = typed.Code2;
    Barcode1 = typed.Barcode1;
    Barcode2 = typed.Barcode2;
    Desc = typed.Desc;
    int row = 3;
    // Shows one combo box of the pair and hides the other. The row number moves on only with the
    // second widget, so label and box share a row; the seven choices take rows 3 to 9.
    const auto addChoice = [&](const QString &caption, const TChoicePair &pair, bool byCode) {
        filters->addWidget(new QLabel(caption, PanMain), row, 0);
        filters->addWidget(byCode ? pair.Code : pair.Desc, row++, 1, 1, 2);
        (byCode ? pair.Desc : pair.Code)->hide();
    };
    for (int n = 1; n <= 4; ++n) {
        Features.append(NewChoicePair(
            PanMain, QStringLiteral("SELECT IF_ID, IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = %1 ORDER BY IF_DESC").arg(n)));
        addChoice(tr("Κατηγορία %1").arg(n), Features.last(), false);
    }
    Department = NewChoicePair(PanMain, QStringLiteral("SELECT DP_ID, DP_NO, DP_DESC FROM DEPARTMENT ORDER BY DP_DESC"));
    addChoice(tr("Τμήμα"), Department, false);
    Vat = NewChoicePair(PanMain, QStringLiteral("SELECT VAT_ID, VAT_CODE, VAT_DATA FROM VAT ORDER BY VAT_CODE"));
    addChoice(tr("ΦΠΑ"), Vat, true);
    NewVat = NewChoicePair(PanMain, QStringLiteral("SELECT VAT_ID, VAT_CODE, VAT_DATA FROM VAT ORDER BY VAT_CODE"));
    addChoice(tr("Νέο ΦΠΑ"), NewVat, true);
    layout->addLayout(filters);
    Grid = new TDBGrid(PanMain);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetDataSource(ItemSource);
    Grid->SetColumns(gridColumns);
    Grid->SetReadOnly(true);
    Grid->setMinimumHeight(160);
    layout->addWidget(Grid, 1);

    GridMenu = new QMenu(this);
    GridMenu->addAction(tr("Εισαγωγή απο Φορητό Τερματικό"), this, [this] { ImportTerminal(); });
    GridMenu->addAction(tr("Εισαγωγή Barcode απο Αρχείο"), this, [this] {
        // ChooseFile is a replaceable hook and may be empty; that counts as a cancelled dialog,
        // and no file is read.
        const QString name = ChooseFile ? ChooseFile() : QString();
        if (!name.isEmpty())
            ImportFile(name);
    });
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, hence the mapping through the
    // viewport and not through the grid.
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { GridMenu->popup(Grid->viewport()->mapToGlobal(position)); });
    // Without this the inherited handling of Cancel would still run beside CancelClick, which must
    // be able to keep the window open.
    disconnect(BtnCancel, nullptr, this, nullptr);
    connect(BtnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QStringLiteral("."), ImportFileFilter());
    };
    SetClientSize(QSize(695, 520));
}

TVATChange::~TVATChange() = default;

void TVATChange::FormCreate()
{
    T_BForm::FormCreate();
    // Opened at once, because OkClick and CancelClick ask whether it is empty and imports append
    // to it before any search.
    itemmds->Open();
}

TVatChangeFilter TVATChange::Filter() const
{
    TVatChangeFilter filter;
    filter.Code1 = Code1->text();
    filter.Code2 = Code2->text();
    filter.Barcode1 = Barcode1->text();
    filter.Barcode2 = Barcode2->text();
    filter.Description = Desc->text();
    // No choice becomes nullopt, which keeps "not filtered" distinct from a real key of 0.
    const auto key = [](const TChoicePair &pair) -> std::optional<int> {
        return pair.Key().isNull() ? std::nullopt : std::optional<int>(pair.Key().toInt());
    };
    filter.DepartmentId = key(Department);
    filter.VatId = key(Vat);
    for (int n = 0; n < 4; ++n)
        filter.FeatureIds[n] = key(Features[n]);
    return filter;
}

void TVATChange::FillList(const QString &condition, bool firstOnly)
{
    // The transaction may still be active from an earlier search, and a file import comes here
    // once per barcode, so it is started only when needed.
    if (!Transaction.isActive())
        Transaction.start();
    QString sql = VatChangeSearchSql();
    // The condition goes into the statement as SQL text, so callers must pass a complete,
    // non-empty condition with its values already quoted.
    sql.replace(QStringLiteral("/*FLT1*/"), QStringLiteral("WHERE ") + condition);
    fb::Query query(&Transaction, sql);
    query.execute();
    while (query.next()) {
        itemmds->Append();
        // Matched to the result by position: the statement's first nine columns must come in
        // exactly this order.
        const char *names[] = {"barcode", "desc", "code", "vat", "dep", "grp1", "grp2", "grp3", "grp4"};
        for (int n = 0; n < 9; ++n)
            itemmds->FieldByName(QLatin1String(names[n])).SetAsString(query.asString(n).trimmed());
        itemmds->Post();
        if (firstOnly)
            break;
    }
}

// Tells by the row count whether the condition found anything, so it works without moving through
// the list.
bool TVATChange::AppendFirst(const QString &condition)
{
    const int before = itemmds->RecordCount();
    FillList(condition, true);
    return itemmds->RecordCount() > before;
}

void TVATChange::OkClick()
{
    if (itemmds->IsEmpty()) {
        if (AskQuestion(tr("Ενημέρωση λίστας;"), QString(), mrYes) != mrYes)
            return;
        const QString condition = VatChangeCondition(Filter());
        // Without this stop an empty condition would leave a bare WHERE in the statement.
        if (condition.trimmed().isEmpty()) {
            ShowMessageKind(tr("Πρέπει να ορίστούν φίλτρα"), QString(), MessageIcon::Warning);
            return;
        }
        const TCursorGuard wait;
        itemmds->Close();
        itemmds->Open();
        FillList(condition, false);
        itemmds->First();
        return;
    }
    if (NewVat.Key().isNull()) {
        ShowMessageKind(tr("Πρέπει να ορίστεί νέο Φ.Π.Α."), QString(), MessageIcon::Warning);
        return;
    }
    if (AskQuestion(tr("ΠΡΟΣΟΧΗ! Επιβεβαίωση αλλαγής Φ.Π.Α"), QString(), mrNo) != mrYes)
        return;
    // One code is collected per row, so an item listed under two barcodes appears twice. ValueAt
    // reads by row number and needs no cursor movement.
    QStringList codes;
    for (int row = 0; row < itemmds->RecordCount(); ++row)
        codes.append(itemmds->ValueAt(row, itemmds->FieldByName(QStringLiteral("code"))).toString());
    try {
        const TCursorGuard wait;
        ChangeItemsVat(Transaction, codes, NewVat.Key().toInt());
    } catch (const std::exception &error) {
        // The list is kept after a failure, so OK can be pressed again with the same rows.
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return;
    }
    ShowMessageKind(tr("Η αλλαγή των Φ.Π.Α έγινε επιτυχώς"), QString(), MessageIcon::Information);
    // Closing and reopening empties the memory table, which turns the next OK back into a search.
    itemmds->Close();
    itemmds->Open();
}

void TVATChange::CancelClick()
{
    // The first Cancel only clears a filled list; a second one then finds it empty and closes the
    // window.
    if (!itemmds->IsEmpty()) {
        itemmds->Close();
        itemmds->Open();
        return;
    }
    CloseWindow();
}

void TVATChange::ImportFile(const QString &fileName)
{
    QStringList lines;
    if (!ReadImportLines(fileName, lines))
        return;
    const TCursorGuard wait;
    for (const QString &line : std::as_const(lines)) {
        const QString barcode = line.trimmed();
        if (barcode.isEmpty())
            continue;
        QString condition;
        // The same barcode at both ends turns the range condition into a search for that one
        // barcode.
        AddRangeCondition(condition, barcode, barcode, QStringLiteral("IP.IT_BARCODE"));
        // The result is ignored: a barcode that finds no row is passed over without a message.
        AppendFirst(condition);
    }
    itemmds->First();
}

void TVATChange::ImportTerminal()
{
    TRecTypeChooseForm chooser(this);
    if (chooser.exec() != mrOk || chooser.Result() == 0)
        return;
    const auto lines = ReceiveTerminalLines(this, chooser.Result(), TMassTerminalFormat::Price);
    if (!lines)
        return;
    QStringList barcodes;
    // The barcode is the first 15 characters, padding trimmed: "4001" followed by 11 blanks and a
    // price gives "4001".
    for (const QString &line : *lines)
        barcodes.append(line.left(15).trimmed());
    AppendTerminalBarcodes(barcodes);
}

void TVATChange::AppendTerminalBarcodes(const QStringList &barcodes)
{
    const TCursorGuard wait;
    for (const QString &barcode : MassTerminalSources().BarcodesPricedToday(barcodes))
        AppendFirst(QStringLiteral("IP.IT_BARCODE = ") + SqlQuoted(barcode));
    itemmds->First();
}
