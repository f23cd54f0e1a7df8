/*
 * Collects one item's stock from several stores and lets the user narrow and sort it in a grid.
 * BtnOKClick makes sure there is an item and a store list, reads the stores one after another into
 * m_rows, and RebuildView copies the rows that pass into RemainMDS, which the grid shows. The
 * filters never read a store again: they change flags on m_rows and rebuild the view. m_dataOpen
 * keeps the filters idle until there is a result, and m_running keeps a second run from starting
 * inside the first. The item search dialog serves the code field.
 */
#include "RemoteRemainForm.h"

#include <framework/recordforms/MultiSelect.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives the filter buttons their object names, such as "BtnFilterBARCODE". The order must match
// TFilterColumn, as must the captions in the constructor and the titles in FilterClick, because
// all three are indexed by that enum.
const char *const FilterFields[] = {"BARCODE", "BRANCH", "COLOR", "SIZE", "REMAIN"};

// Blanks around the parts and empty parts are dropped, so " 1, ,3" gives "1" and "3", and an empty
// text gives an empty list.
QStringList commaList(const QString &text)
{
    QStringList parts;
    for (const QString &part : text.split(u','))
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    return parts;
}

} // namespace

TRetailItCodeSearch::TRetailItCodeSearch(QWidget *parent)
    : T_ModalForm(parent)
    , EdCode(new QLineEdit(PanClient))
    , EdDesc(new QLineEdit(PanClient))
    , ItemFDS(new TFIBDataSet(this))
    , ItemSource(new TDataSource(this))
    , ItemGrid(new TDBGrid(PanClient))
{
    setObjectName(QStringLiteral("RetailItCodeSearch"));
    setWindowTitle(tr("Αναζήτηση Είδους"));
    EdCode->setObjectName(QStringLiteral("EdCode"));
    EdDesc->setObjectName(QStringLiteral("EdDesc"));
    ItemFDS->SetName(QStringLiteral("ItemFDS"));
    ItemFDS->AddField(QStringLiteral("IT_CODE"), ftString, 25);
    ItemFDS->AddField(QStringLiteral("IT_DESC"), ftString, 50);
    ItemSource->SetDataSet(ItemFDS);
    ItemGrid->SetDataSource(ItemSource);
    ItemGrid->SetReadOnly(true);
    ItemGrid->SetRowSelect(true);
    ItemGrid->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 120, true},
                          {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 280, true}});
    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός"), EdCode);
    form->addRow(tr("Περιγραφή"), EdDesc);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addLayout(form);
    layout->addWidget(ItemGrid, 1);
    connect(EdCode, &QLineEdit::returnPressed, this, [this] { Search(false); });
    connect(EdDesc, &QLineEdit::returnPressed, this, [this] { Search(true); });
    connect(ItemGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (TakeRow())
            done(mrOk);
    });
    // Connections already made from this button to the form are removed first, so that a click
    // closes the dialog only through the handler below, once a row has been taken. With an empty
    // list the dialog stays open.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        if (TakeRow())
            done(mrOk);
    });
    resize(480, 360);
}

TRetailItCodeSearch::~TRetailItCodeSearch() = default;

bool TRetailItCodeSearch::Execute(QWidget *parent, const QString &pattern, QString &code, QString &desc)
{
    TRetailItCodeSearch search(parent);
    // "12" becomes "12*", an empty pattern becomes "*", and "1*2" is left as it is. The text is
    // therefore never empty, and the first search always runs.
    search.EdCode->setText(pattern.contains(u'*') ? pattern : pattern + u'*');
    search.Search(false);
    // Search moves the focus to the grid when it succeeds; this returns it to the code field for
    // further typing.
    search.EdCode->setFocus();
    // OK alone is not enough: an item whose code is empty counts as nothing chosen, and then both
    // outputs are cleared.
    const bool chosen = search.exec() == mrOk && !search.ResultCode.isEmpty();
    code = chosen ? search.ResultCode : QString();
    desc = chosen ? search.ResultDesc : QString();
    return chosen;
}

void TRetailItCodeSearch::Search(bool byDesc)
{
    // The old result is dropped before anything else, so a row taken earlier cannot outlive a new
    // search. An empty search text then leaves the list itself as it was.
    ResultCode.clear();
    ResultDesc.clear();
    const QString text = (byDesc ? EdDesc : EdCode)->text();
    if (text.isEmpty())
        return;
    // An exception ends the search without a message. The focus moves to the grid only after the
    // query has opened.
    try {
        QString condition;
        BuildLikeCondition(condition, byDesc ? QStringLiteral("IT_DESC") : QStringLiteral("IT_CODE"),
                           QStringLiteral("="), text);
        ItemFDS->Close();
        ItemFDS->SetSelectSQL(QStringLiteral("SELECT IT_CODE, IT_DESC FROM ITEM\n WHERE ") + condition
                              + QStringLiteral(" ORDER BY IT_CODE"));
        ItemFDS->Open();
        ItemGrid->setFocus();
    } catch (const std::exception &) {
    }
}

bool TRetailItCodeSearch::TakeRow()
{
    if (!ItemFDS->Active() || ItemFDS->IsEmpty())
        return false;
    ResultCode = ItemFDS->FieldByName(QStringLiteral("IT_CODE")).AsString();
    ResultDesc = ItemFDS->FieldByName(QStringLiteral("IT_DESC")).AsString();
    return true;
}

TRemoteRemainForm::TRemoteRemainForm(bool connectionModule, QWidget *parent)
    : T_BForm(parent)
    , EdCode(new QLineEdit(PanMain))
    , EdDesc(new QLineEdit(PanMain))
    , EdBranches(new QLineEdit(PanMain))
    , BtnAll(new QPushButton(tr("Όλα"), PanMain))
    , LogMemo(new QPlainTextEdit(PanMain))
    , BranchMDS(new TdxMemData(this))
    , RemainMDS(new TdxMemData(this))
    , RemainSource(new TDataSource(this))
    , RemainGrid(new TDBGrid(PanMain))
    , m_remote(std::make_unique<TIBData>())
{
    setObjectName(QStringLiteral("RemoteRemainForm"));
    setWindowTitle(tr("Υπόλοιπα ανά Χρώμα - Μέγεθος"));
    // The four hooks below hold the steps that need another database or a user's answer, so each
    // can be replaced without changing the run itself. This one opens a fresh local transaction
    // for each store and commits it if it is still active after the read, while the one m_remote
    // object serves the stores in turn.
    RemoteStock = [this](qint64 serial, const QString &code, QList<TRemoteStockRow> &rows) {
        fb::Transaction local(&DataMod->IBase);
        const int read = GetRemoteStock(local, *m_remote, serial, code, rows);
        if (local.isActive())
            local.commit();
        return read;
    };
    RunSelector = [](TMultiSelector &selector) { return selector.exec() == mrOk; };
    ItemSearch = [this](const QString &pattern, QString &code, QString &desc) {
        return TRetailItCodeSearch::Execute(this, pattern, code, desc);
    };
    AskRerun = [] { return AskQuestion(tr("Επιβεβαίωση επανεκτέλεσης εργασίας"), QString(), mrYes); };

    BranchMDS->setObjectName(QStringLiteral("BranchMDS"));
    BranchMDS->AddField(QStringLiteral("BR_CODE"), ftString, 15);
    BranchMDS->AddField(QStringLiteral("BR_DESC"), ftString, 39);
    BranchMDS->AddField(QStringLiteral("BR_SN"), ftLargeint);
    BranchMDS->AddField(QStringLiteral("BR_CONN"), ftBoolean);
    BranchMDS->AddField(QStringLiteral("BR_RSLT"), ftString, 63);
    // Both memory datasets are opened as soon as their fields are declared, because rows are
    // appended to BranchMDS further down and the grid is bound to RemainMDS before any run.
    BranchMDS->Open();
    RemainMDS->setObjectName(QStringLiteral("RemainMDS"));
    RemainMDS->AddField(QStringLiteral("BRANCH"), ftString, 39);
    RemainMDS->AddField(QStringLiteral("CODE"), ftString, 25);
    RemainMDS->AddField(QStringLiteral("BARCODE"), ftString, 25);
    RemainMDS->AddField(QStringLiteral("COLOR"), ftString, 20);
    RemainMDS->AddField(QStringLiteral("SIZE"), ftString, 20);
    RemainMDS->AddField(QStringLiteral("REMAIN"), ftFloat);
    RemainMDS->Open();
    RemainSource->SetDataSet(RemainMDS);
    RemainGrid->setObjectName(QStringLiteral("RemainGrid"));
    RemainGrid->SetDataSource(RemainSource);
    RemainGrid->SetReadOnly(true);
    RemainGrid->SetRowSelect(true);

    // Any stored value other than "F" switches a setting on. When the value is missing, colours
    // are off and showing only positive stock is on.
    ColorEnabled = GetAppInfoValue(QStringLiteral("COLOR_ENABLE"), QStringLiteral("F")) != QLatin1String("F");
    PositiveOnly = GetAppInfoValue(QStringLiteral("REMOTEREMAIN_SHOWONLYPOSITIVE"), QStringLiteral("T"))
                   != QLatin1String("F");
    RemainGrid->SetColumns({{QStringLiteral("BRANCH"), tr("Κατάστημα"), 180, true},
                            {QStringLiteral("CODE"), tr("Κωδικός"), 100, false},
                            {QStringLiteral("BARCODE"), tr("BarCode"), 140, true},
                            {QStringLiteral("COLOR"), tr("Χρώμα"), 90, ColorEnabled},
                            {QStringLiteral("SIZE"), tr("Μέγεθος"), 90, ColorEnabled},
                            {QStringLiteral("REMAIN"), tr("Υπόλοιπο"), 90, true}});
    connect(RemainGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TRemoteRemainForm::TitleClick);

    EdCode->setObjectName(QStringLiteral("EdCode"));
    EdDesc->setObjectName(QStringLiteral("EdDesc"));
    EdDesc->setReadOnly(true);
    EdBranches->setObjectName(QStringLiteral("EdBranches"));
    // QLineEdit has no clicked signal, so the click that opens the store chooser is caught in
    // eventFilter.
    EdBranches->installEventFilter(this);
    const char *captions[] = {"Barcode", "Κατάστημα", "Χρώμα", "Μέγεθος", "Υπόλοιπο"};
    auto *buttons = new QHBoxLayout;
    for (int column = 0; column < FilterColumnCount; ++column) {
        auto *button = new QPushButton(tr(captions[column]), PanMain);
        button->setObjectName(QStringLiteral("BtnFilter") + QLatin1String(FilterFields[column]));
        connect(button, &QPushButton::clicked, this,
                [this, column] { FilterClick(static_cast<TFilterColumn>(column)); });
        FilterButtons[column] = button;
        buttons->addWidget(button);
    }
    // Without colours and sizes their buttons go, and "Υπόλοιπο" takes the place of "Χρώμα".
    FilterButtons[fcColor]->setVisible(ColorEnabled);
    FilterButtons[fcSize]->setVisible(ColorEnabled);
    BtnAll->setObjectName(QStringLiteral("BtnAll"));
    connect(BtnAll, &QPushButton::clicked, this, &TRemoteRemainForm::AllClick);
    buttons->addWidget(BtnAll);
    buttons->addStretch(1);
    LogMemo->setObjectName(QStringLiteral("LogMemo"));
    LogMemo->setReadOnly(true);
    LogMemo->setMaximumHeight(90);
    LogMemo->hide();

    auto *fields = new QFormLayout;
    auto *itemRow = new QHBoxLayout;
    itemRow->addWidget(EdCode, 1);
    itemRow->addWidget(EdDesc, 2);
    fields->addRow(tr("Κωδικός"), itemRow);
    fields->addRow(tr("Κατ/ματα"), EdBranches);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(RemainGrid, 1);
    layout->addWidget(LogMemo);
    connect(BtnOK, &QPushButton::clicked, this, &TRemoteRemainForm::BtnOKClick);
    setMinimumSize(610, 420);
    resize(700, 424);

    // Without the module or the data module the form still opens, but with OK and the store field
    // disabled, so no run can start. If the store list cannot be read, the form stays enabled with
    // an empty BranchMDS, and a run then finds none of the typed codes.
    if (connectionModule && DataMod) {
        QList<TStoreBranch> stores;
        fb::Transaction local(&DataMod->IBase);
        if (ListStoreBranches(local, MainState().SiteNumber, stores)) {
            for (const TStoreBranch &store : std::as_const(stores)) {
                BranchMDS->Append();
                BranchMDS->FieldByName(QStringLiteral("BR_CODE")).SetAsString(store.Code);
                BranchMDS->FieldByName(QStringLiteral("BR_DESC")).SetAsString(store.Desc);
                BranchMDS->FieldByName(QStringLiteral("BR_SN")).SetValue(store.Serial);
                BranchMDS->FieldByName(QStringLiteral("BR_CONN")).SetAsBoolean(true);
                BranchMDS->Post();
            }
        }
        // The transaction served only to read the list, so it is ended here and not held open for
        // as long as the form is shown.
        if (local.isActive())
            local.commit();
    } else {
        ShowMessageKind(tr("Δεν έχει ενεργοποιηθεί σύνδεση με Hestova"), QString(), MessageIcon::Error);
        BtnOK->setEnabled(false);
        EdBranches->setEnabled(false);
    }
}

// Defined here because TIBData is only forward-declared in the header, and unique_ptr needs the
// complete type to delete it.
TRemoteRemainForm::~TRemoteRemainForm() = default;

void TRemoteRemainForm::closeEvent(QCloseEvent *event)
{
    // The setting is written only while the database is connected. What is saved is the value last
    // set by the stock filter, or the loaded one if that filter never changed it.
    if (DataMod && DataMod->GetConnected())
        SetAppInfoValue(QStringLiteral("REMOTEREMAIN_SHOWONLYPOSITIVE"), PositiveOnly ? QStringLiteral("T")
                                                                                      : QStringLiteral("F"));
    T_BForm::closeEvent(event);
}

bool TRemoteRemainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdBranches && event->type() == QEvent::MouseButtonRelease && EdBranches->isEnabled())
        ChooseBranches();
    // The event is passed on in either case, so the field still handles the click itself after the
    // chooser has closed.
    return T_BForm::eventFilter(watched, event);
}

void TRemoteRemainForm::Log(const QString &text)
{
    QString line = text;
    // appendPlainText starts a new paragraph by itself, so a line break left at the end would show
    // as an extra blank line.
    if (line.endsWith(QLatin1String("\r\n")))
        line.chop(2);
    LogMemo->appendPlainText(line);
}

void TRemoteRemainForm::ChooseBranches()
{
    TMultiSelector selector(this);
    selector.setWindowTitle(tr("Επιλογή - Κατάστημα"));
    selector.DataSrc->SetDataSet(BranchMDS);
    // The codes already in the field are handed over as the starting selection; if the chooser is
    // cancelled the field keeps its text.
    selector.Selection = EdBranches->text();
    if (RunSelector(selector))
        EdBranches->setText(selector.Selection);
}

void TRemoteRemainForm::PickItem()
{
    QString code;
    QString desc;
    // A cancelled search leaves both fields as they were, including any pattern the user typed.
    if (ItemSearch(EdCode->text().trimmed(), code, desc) && !code.isEmpty()) {
        EdCode->setText(code);
        EdDesc->setText(desc);
    }
}

void TRemoteRemainForm::BtnOKClick()
{
    // The choosers and processEvents below let events through, so another click on OK can arrive
    // before this run has ended.
    if (m_running)
        return;
    if (m_ran) {
        const int answer = AskRerun();
        // No closes the window, Yes goes on, and any other answer leaves the form and its present
        // results as they are.
        if (answer == mrNo)
            CloseWindow();
        if (answer != mrYes)
            return;
    }
    m_running = true;
    // A "*" marks the text as a pattern and not a finished code, so the item search opens with it.
    // The store field is treated the same way with its own chooser.
    if (EdCode->text().trimmed().isEmpty() || EdCode->text().contains(u'*'))
        PickItem();
    if (EdBranches->text().trimmed().isEmpty() || EdBranches->text().contains(u'*'))
        ChooseBranches();
    // Checked again because either chooser may have been cancelled. The previous results are still
    // intact at this point, since they are cleared only below.
    if (EdCode->text().trimmed().isEmpty() || EdBranches->text().trimmed().isEmpty()) {
        ShowMessageKind(tr("Δεν έχουν εισαχθεί επαρκή στοιχεία αναζήτησης"), QString(), MessageIcon::Warning);
        m_running = false;
        return;
    }
    m_rows.clear();
    // Turns off the filter buttons' handlers while m_rows is being refilled.
    m_dataOpen = false;
    LogMemo->clear();
    LogMemo->show();
    // Lets the log appear before the store reads, which block the event loop while they run.
    QCoreApplication::processEvents();
    Log(tr("Έναρξη Επικοινωνίας\r\n"));
    {
        // The inner block limits the hourglass to the reading; it ends before the view is rebuilt.
        const TCursorGuard hourglass;
        const QString code = EdCode->text();
        for (const QString &storeCode : commaList(EdBranches->text())) {
            // A code that is not in the store list is skipped without a log line, and upper and
            // lower case are treated alike.
            if (!BranchMDS->Locate(QStringLiteral("BR_CODE"), storeCode, TLocateOptions(loCaseInsensitive)))
                continue;
            Log(tr("Σύνδεση με κατάστημα: ") + BranchMDS->FieldByName(QStringLiteral("BR_DESC")).AsString());
            QList<TRemoteStockRow> read;
            const int n = RemoteStock(BranchMDS->FieldByName(QStringLiteral("BR_SN")).Value().toLongLong(), code, read);
            m_dataOpen = true;
            // New rows start with all five flags set, so filters applied to an earlier run do not
            // hide them.
            for (const TRemoteStockRow &row : std::as_const(read))
                m_rows.append({row, {true, true, true, true, true}});
            // A negative count marks this store as failed, and the loop goes on to the next one.
            Log(n < 0 ? tr("Ανεπιτυχής \r\n") : tr("Επιτυχής - Αρ. Εγγραφών: ") + QString::number(n) + QStringLiteral("\r\n"));
        }
    }
    // Also covers a run in which no store code was found, so that RebuildView still empties the
    // grid of the previous results.
    m_dataOpen = true;
    Log(tr("Τερματισμός Επικοινωνίας"));
    RebuildView(PositiveOnly);
    m_ran = true;
    m_running = false;
}

// FilterClick uses this text both to build its list of values and to match the rows against it, so
// the two always agree. The stock column is the one converted from a number, and a stock of zero
// gives "0", which FilterClick looks for.
QString TRemoteRemainForm::ColumnText(const TRemoteStockRow &row, TFilterColumn column)
{
    switch (column) {
    case fcBarcode: return row.Barcode;
    case fcBranch: return row.Branch;
    case fcColor: return row.Color;
    case fcSize: return row.Size;
    case fcRemain:
    case FilterColumnCount: break;
    }
    return QString::number(row.Remain);
}

void TRemoteRemainForm::RebuildView(bool positiveOnly)
{
    if (!m_dataOpen)
        return;
    // Sorting is switched off while the rows are appended and restored afterwards, so the user's
    // chosen order survives a rebuild without being applied row by row.
    const QString sorted = RemainMDS->SortedField();
    RemainMDS->SetSortedField(QString());
    // Closing and reopening empties the memory dataset before it is refilled.
    RemainMDS->Close();
    RemainMDS->Open();
    for (const TRow &row : std::as_const(m_rows)) {
        // One cleared flag is enough to hide a row, so the five filters combine as "and": a row
        // hidden by colour stays hidden whatever is chosen for size.
        if (std::find(row.Visible.begin(), row.Visible.end(), false) != row.Visible.end())
            continue;
        if (positiveOnly && row.Data.Remain <= 0)
            continue;
        RemainMDS->Append();
        RemainMDS->FieldByName(QStringLiteral("BRANCH")).SetAsString(row.Data.Branch);
        RemainMDS->FieldByName(QStringLiteral("CODE")).SetAsString(row.Data.Code);
        RemainMDS->FieldByName(QStringLiteral("BARCODE")).SetAsString(row.Data.Barcode);
        RemainMDS->FieldByName(QStringLiteral("COLOR")).SetAsString(row.Data.Color);
        RemainMDS->FieldByName(QStringLiteral("SIZE")).SetAsString(row.Data.Size);
        RemainMDS->FieldByName(QStringLiteral("REMAIN")).SetAsFloat(row.Data.Remain);
        RemainMDS->Post();
    }
    RemainMDS->SetSortedField(sorted);
    RemainMDS->First();
}

void TRemoteRemainForm::FilterClick(TFilterColumn column)
{
    if (!m_dataOpen)
        return;
    QStringList values;
    // The values come from all collected rows, including hidden ones, so a value filtered out
    // earlier can be chosen again.
    for (const TRow &row : std::as_const(m_rows))
        values.append(ColumnText(row.Data, column));
    // The sort is by text for every column, so a stock of "10" comes before "2". Sorting also
    // brings equal values together, leaving each one once in a stable position.
    values.sort();
    values.removeDuplicates();
    if (values.isEmpty())
        return;
    const char *titles[] = {"Επιλογή - BarCode", "Επιλογή - Κατάστημα", "Επιλογή - Χρώμα", "Επιλογή - Μέγεθος",
                            "Επιλογή - Υπόλοιπο"};
    TMultiSelector selector(this);
    selector.setWindowTitle(tr(titles[column]));
    selector.Items = values;
    selector.Selection = FilterChoices[column];
    const bool ok = RunSelector(selector);
    // Remembered even when the chooser is cancelled, and offered as the starting selection next
    // time.
    FilterChoices[column] = selector.Selection;
    const QStringList chosen = commaList(selector.Selection);
    if (column == fcRemain) {
        // The choice holds positions, not values. With stocks "-1", "0" and "3" the zero is at
        // index 1, so it is chosen when the selection contains "2". PositiveOnly then becomes
        // false, and the next run also lists rows without stock. If no row has stock 0, the
        // setting is left alone.
        const qsizetype zero = values.indexOf(QStringLiteral("0"));
        // Closing without OK counts as an empty choice here.
        if (zero >= 0)
            PositiveOnly = !ok || !chosen.contains(QString::number(zero + 1));
    }
    if (!ok)
        return;
    // Only this column's flag changes. For rows Red, Blue, Red the list is Blue, Red; choosing "2"
    // keeps both Red rows and hides the Blue one. An empty choice hides every row.
    for (TRow &row : m_rows)
        row.Visible[column] = chosen.contains(QString::number(values.indexOf(ColumnText(row.Data, column)) + 1));
    // Passing false leaves the decision to the flags, so a row with stock 0 or less that the user
    // has chosen is shown.
    RebuildView(false);
}

void TRemoteRemainForm::AllClick()
{
    if (!m_dataOpen)
        return;
    // Choices and flags are reset together, so the next chooser does not offer a selection that no
    // longer applies. PositiveOnly is untouched: rows without stock appear now, but the next run
    // follows the setting again.
    FilterChoices.fill(QString());
    for (TRow &row : m_rows)
        row.Visible.fill(true);
    RebuildView(false);
}

void TRemoteRemainForm::TitleClick(int column)
{
    const QList<TDBGrid::TColumn> columns = RemainGrid->Columns();
    if (column < 0 || column >= columns.size())
        return;
    // The clicked header index is used as a position in the grid's column list, so the range check
    // above must come first.
    const QString field = columns.at(column).FieldName;
    if (RemainMDS->SortedField() == field) {
        // The exclusive or flips only the descending option and leaves any others as they are.
        RemainMDS->SetSortOptions(RemainMDS->SortOptions() ^ TdxMemData::soDesc);
    } else {
        // The options are cleared before the field is set, so a new column starts ascending even
        // if the previous one was descending.
        RemainMDS->SetSortOptions({});
        RemainMDS->SetSortedField(field);
    }
    RemainMDS->First();
}
