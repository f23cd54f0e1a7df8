/*
 * Lets the user complete the items an import could not find and creates them, and previews the
 * lines of an import file. The caller's rows are copied into an in-memory table that the grid
 * edits; every post or delete reads the rows back to find which barcodes are in use, and the grid
 * delegate paints from that set. OK posts the open row, checks all rows and runs the creation, and
 * only a run without errors writes the rows back to the caller. List look-ups, code numbering and
 * checks share the main transaction, while the creation gets only its connection.
 */
#include "ItemImportForm.h"

#include <documents/import/ItemCreation.h>
#include <documents/import/SheetImport.h>

#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/MarkedCellDelegate.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Starts the shared transaction on demand, so callers can run queries on it without checking its
// state first.
fb::Transaction &MainTransaction()
{
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    return DataMod->IBTransaction;
}

// The list belongs to the given parent and is opened at once, as the look-up fields of the
// constructor need it. It runs on the main transaction, which is started here if necessary.
TFIBDataSet *OpenList(QObject *parent, const char *name, const QString &sql)
{
    auto *list = new TFIBDataSet(parent);
    list->SetName(QLatin1String(name));
    list->SetTransaction(&MainTransaction());
    list->SetSelectSQL(sql);
    list->Open();
    return list;
}

// Refuses a key that no row of the list has (an empty key is no choice).
void RefuseUnknownKey(TField &key, TDataSet &list, const QString &listKey)
{
    // The handler keeps a reference to the list, so the list must live as long as the field's
    // handler can run. Here both belong to the same form. A null key passes before any search, and
    // a key without a match throws, which refuses the value.
    key.OnValidate = [&list, listKey](TField &field) {
        if (field.IsNull())
            return;
        if (!list.Locate(listKey, field.Value()))
            throw DataSetError(QCoreApplication::translate("TItemImportForm", "Δεν βρέθηκαν σχετικές εγγραφές"));
    };
}

// Rows use 0 for "no key", while the table uses null, which the key check lets through: 0 becomes
// null and 3 stays 3.
QVariant KeyOrNull(int value)
{
    return value ? QVariant(value) : QVariant();
}

QString ListTitle()
{
    return QCoreApplication::translate("TItemImportForm", "Εισαγωγή κινήσεων παραστατικού - Κατάσταση αγνώστων ειδών");
}

QString ErrorListTitle()
{
    return QCoreApplication::translate("TItemImportForm", "Εισαγωγή κινήσεων παραστατικού - Κατάσταση λαθών");
}

} // namespace

// Keeps a reference to the caller's rows, which must outlive the dialog. The order of the steps
// matters: the fields are defined before the table opens, the rows are loaded before the key
// checks are attached, and the grid is given its data source before its columns and delegate.
TItemImportForm::TItemImportForm(QList<TNewItemRow> &rows, QWidget *parent)
    : T_ModalForm(parent)
    , ItmMDS(new TdxMemData(this))
    , DBGrid1(new TFDBGrid(PanClient))
    , BtnPRINT(new QPushButton(tr("Εκτύπωση"), PanButton))
    , ErrorBtn(new QPushButton(tr("Σφάλματα"), PanButton))
    , VatLDS(OpenList(this, "VatLDS", QStringLiteral("SELECT VAT_ID, VAT_CODE, VAT_DATA FROM VAT ORDER BY VAT_CODE")))
    , DepartmentLDS(
          OpenList(this, "DepartmentLDS", QStringLiteral("SELECT DP_NO, DP_DESC FROM DEPARTMENT ORDER BY DP_NO")))
    , ItemTypeLDS(
          OpenList(this, "ItemTypeLDS", QStringLiteral("SELECT ITT_ID, ITT_DESC FROM ITEMTYPE ORDER BY ITT_ID")))
    , m_rows(rows)
{
    setObjectName(QStringLiteral("ItemImportForm"));
    setWindowTitle(tr("Εισαγωγή κινήσεων παραστατικού - Άγνωστα είδη"));
    ItmMDS->setObjectName(QStringLiteral("ItmMDS"));
    ItmMDS->AddField(QStringLiteral("IT_CODE"), ftString, 25).SetDisplayLabel(tr("Κωδικός"));
    ItmMDS->AddField(QStringLiteral("IT_BARCODE"), ftString, 25).SetDisplayLabel(tr("BarCode"));
    ItmMDS->AddField(QStringLiteral("IT_DESC2"), ftString, 39).SetDisplayLabel(tr("Περιγραφή"));
    ItmMDS->AddField(QStringLiteral("VAT_ID"), ftInteger).SetVisible(false);
    // The look-up fields show the text that belongs to the stored key: VAT_ID is what ReadRows
    // returns, VAT_CODE is only its display in the grid.
    ItmMDS->AddLookupField(QStringLiteral("VAT_CODE"), ftString, 1, QStringLiteral("VAT_ID"), VatLDS,
                           QStringLiteral("VAT_ID"), QStringLiteral("VAT_CODE"))
        .SetDisplayLabel(tr("ΦΠΑ"));
    ItmMDS->AddField(QStringLiteral("DP_NO"), ftInteger).SetDisplayLabel(tr("Αρ."));
    ItmMDS->AddLookupField(QStringLiteral("DP_DESC"), ftString, 19, QStringLiteral("DP_NO"), DepartmentLDS,
                           QStringLiteral("DP_NO"), QStringLiteral("DP_DESC"))
        .SetDisplayLabel(tr("Φορ. Τμήμα"));
    ItmMDS->AddField(QStringLiteral("IT_ACTIVE"), ftString, 1).SetVisible(false);
    ItmMDS->AddField(QStringLiteral("IT_SUPCODE"), ftString, 25).SetDisplayLabel(tr("Κωδ/ση Προμ"));
    ItmMDS->AddField(QStringLiteral("ITT_ID"), ftInteger).SetVisible(false);
    ItmMDS->AddLookupField(QStringLiteral("ITT_DESC"), ftString, 39, QStringLiteral("ITT_ID"), ItemTypeLDS,
                           QStringLiteral("ITT_ID"), QStringLiteral("ITT_DESC"))
        .SetDisplayLabel(tr("Ειδ. Χαρ/κά"));
    // These hidden fields are not edited in the grid. They carry the values of the import line
    // through the table, so that ReadRows can rebuild a complete row; a field missing here would
    // be lost on the way back.
    for (const char *name : {"PRICE", "DISCP", "SUGGPRICE", "QUANT"})
        ItmMDS->AddField(QLatin1String(name), ftFloat).SetVisible(false);
    ItmMDS->AddField(QStringLiteral("COMMENT"), ftString, 39).SetVisible(false);
    for (const char *name : {"ACC_ID", "SU_ID", "IGG_ID"})
        ItmMDS->AddField(QLatin1String(name), ftInteger).SetVisible(false);
    ItmMDS->AddField(QStringLiteral("IT_COMMONPRICE"), ftString, 1).SetVisible(false);
    // A code pattern with "*" or "=" becomes the next free item code.
    // The pattern a code was numbered from, so that the creation numbers it again
    // when another station takes the code meanwhile.
    ItmMDS->AddField(QStringLiteral("IT_CODEPATTERN"), ftString, 25).SetVisible(false);
    // Typing " 12* " is trimmed to "12*", which NextCode turns into a code, and "12*" is kept as
    // the pattern. Typing "ABC" stores it as it is and clears the pattern, so a code typed by hand
    // over a numbered one is not numbered again.
    ItmMDS->FieldByName(QStringLiteral("IT_CODE")).OnSetText = [this](TField &field, const QString &text) {
        const QString typed = text.trimmed();
        const bool numbered = typed.contains(u'*') || typed.contains(u'=');
        if (numbered)
            field.SetAsString(NextCode(MainTransaction(), typed, QStringLiteral("it_code"), QStringLiteral("item"),
                                       QString(), 15));
        else
            field.SetAsString(typed);
        ItmMDS->FieldByName(QStringLiteral("IT_CODEPATTERN")).SetAsString(numbered ? typed : QString());
    };
    // A post or a delete can change which barcodes count as used, also for other rows, so the
    // whole set is read again each time.
    ItmMDS->AfterPost = [this](TDataSet &) { RefreshUsedBarcodes(); };
    ItmMDS->AfterDelete = [this](TDataSet &) { RefreshUsedBarcodes(); };
    ItmMDS->Open();
    LoadRows();
    // Attached after LoadRows, so keys that came with the import are loaded without this check and
    // only later changes are held against the lists.
    RefuseUnknownKey(ItmMDS->FieldByName(QStringLiteral("VAT_ID")), *VatLDS, QStringLiteral("VAT_ID"));
    RefuseUnknownKey(ItmMDS->FieldByName(QStringLiteral("DP_NO")), *DepartmentLDS, QStringLiteral("DP_NO"));
    RefuseUnknownKey(ItmMDS->FieldByName(QStringLiteral("ITT_ID")), *ItemTypeLDS, QStringLiteral("ITT_ID"));

    auto *source = new TDataSource(this);
    source->SetDataSet(ItmMDS);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(source);
    DBGrid1->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 100, true},
                         {QStringLiteral("IT_BARCODE"), tr("BarCode"), 120, true},
                         {QStringLiteral("IT_DESC2"), tr("Περιγραφή"), 200, true},
                         {QStringLiteral("VAT_CODE"), tr("ΦΠΑ"), 40, true},
                         {QStringLiteral("DP_NO"), tr("Αρ."), 40, true},
                         {QStringLiteral("DP_DESC"), tr("Φορ. Τμήμα"), 120, true},
                         {QStringLiteral("IT_SUPCODE"), tr("Κωδ/ση Προμ"), 100, true},
                         {QStringLiteral("ITT_DESC"), tr("Ειδ. Χαρ/κά"), 120, true}});
    // Wraps the delegate the grid already has, so cells outside the barcode column keep their
    // usual editing and painting. The mark is worked out at paint time from the row index, and so
    // depends on grid rows and table records having the same order.
    DBGrid1->setItemDelegate(new TMarkedCellDelegate(
        DBGrid1->itemDelegate(),
        [this](const QModelIndex &index) { return IsBarcodeCell(index) && BarcodeMarked(index.row()); },
        QColor(Qt::red), DBGrid1));
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(DBGrid1);

    auto *insert = new QAction(tr("Νέα εγγραφή"), DBGrid1);
    insert->setShortcut(Qt::Key_Insert);
    connect(insert, &QAction::triggered, this, &TItemImportForm::MenuInsertClick);
    auto *remove = new QAction(tr("Διαγραφή"), DBGrid1);
    remove->setShortcut(Qt::Key_Delete);
    connect(remove, &QAction::triggered, this, &TItemImportForm::MenuDeleteClick);
    // The same two actions serve the keys and the context menu, because ActionsContextMenu builds
    // the menu from the widget's own actions.
    DBGrid1->addActions({insert, remove});
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);

    BtnPRINT->setObjectName(QStringLiteral("BtnPRINT"));
    ErrorBtn->setObjectName(QStringLiteral("ErrorBtn"));
    if (auto *row = qobject_cast<QHBoxLayout *>(PanButton->layout())) {
        row->insertWidget(0, BtnPRINT);
        row->insertWidget(1, ErrorBtn);
    }
    ErrorBtn->setVisible(false);
    connect(BtnPRINT, &QPushButton::clicked, this, &TItemImportForm::BtnPRINTClick);
    connect(ErrorBtn, &QPushButton::clicked, this, &TItemImportForm::ErrorBtnClick);
    // Drops the connections from the button to this form made before, so that a click runs
    // BtnOkClick alone. That method decides itself when the dialog closes; a second handler could
    // close it despite errors.
    disconnect(BtnOk, nullptr, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TItemImportForm::BtnOkClick);
    // Also covers a dialog opened without rows, where no post has filled the set.
    RefreshUsedBarcodes();
    ItmMDS->First();
    resize(880, 420);
}

TItemImportForm::~TItemImportForm() = default;

// Appends and posts one record for each of the caller's rows. The field list must match ReadRows:
// a value set here but not read there, or the reverse, is lost when the rows go back.
void TItemImportForm::LoadRows()
{
    for (const TNewItemRow &item : std::as_const(m_rows)) {
        ItmMDS->Append();
        const auto set = [this](const char *name, const QVariant &value) {
            ItmMDS->FieldByName(QLatin1String(name)).SetValue(value);
        };
        set("IT_CODE", item.Code);
        set("IT_CODEPATTERN", item.CodePattern);
        set("IT_BARCODE", item.Barcode);
        set("IT_DESC2", item.Description);
        set("VAT_ID", KeyOrNull(item.VatId));
        set("DP_NO", KeyOrNull(item.DpNo));
        set("IT_SUPCODE", item.SupCode);
        set("ITT_ID", item.ItemType);
        set("PRICE", item.Price);
        set("DISCP", item.Discount);
        set("SUGGPRICE", item.SuggPrice);
        set("COMMENT", item.Comment);
        set("QUANT", item.Quantity);
        set("ACC_ID", item.AccId);
        set("IT_COMMONPRICE", item.CommonPrice);
        set("SU_ID", item.StockUnit);
        set("IGG_ID", item.GlGroup);
        ItmMDS->Post();
    }
}

// Rebuilds the rows from the table by 0-based position and moves no cursor, so it can run from the
// post and delete handlers without disturbing the user's place. Null keys turn back into 0 through
// toInt, the reverse of KeyOrNull, and the texts that identify an item are trimmed.
QList<TNewItemRow> TItemImportForm::ReadRows() const
{
    QList<TNewItemRow> rows;
    for (int row = 0; row < ItmMDS->RecordCount(); ++row) {
        const auto value = [this, row](const char *name) {
            return ItmMDS->ValueAt(row, ItmMDS->FieldByName(QLatin1String(name)));
        };
        TNewItemRow item;
        item.Code = value("IT_CODE").toString().trimmed();
        item.CodePattern = value("IT_CODEPATTERN").toString().trimmed();
        item.Barcode = value("IT_BARCODE").toString().trimmed();
        item.Description = value("IT_DESC2").toString().trimmed();
        item.VatId = value("VAT_ID").toInt();
        item.DpNo = value("DP_NO").toInt();
        item.SupCode = value("IT_SUPCODE").toString().trimmed();
        item.ItemType = value("ITT_ID").toInt();
        item.Price = value("PRICE").toDouble();
        item.Discount = value("DISCP").toDouble();
        item.SuggPrice = value("SUGGPRICE").toDouble();
        item.Comment = value("COMMENT").toString();
        item.Quantity = value("QUANT").toDouble();
        item.AccId = value("ACC_ID").toInt();
        item.CommonPrice = value("IT_COMMONPRICE").toString();
        item.StockUnit = value("SU_ID").toInt();
        item.GlGroup = value("IGG_ID").toInt();
        rows.append(item);
    }
    return rows;
}

// Looks the column up by field name and not by a fixed number, so the mark follows the barcode if
// the column list is rearranged.
bool TItemImportForm::IsBarcodeCell(const QModelIndex &index) const
{
    const QList<TFDBGrid::TColumn> columns = DBGrid1->Columns();
    return index.column() >= 0 && index.column() < columns.size()
        && columns.at(index.column()).FieldName == u"IT_BARCODE";
}

// The barcode is trimmed exactly as in ReadRows, because the set was built from those trimmed
// rows; without it "123 " would not match "123". A position outside the table is never marked.
bool TItemImportForm::BarcodeMarked(int row) const
{
    if (row < 0 || row >= ItmMDS->RecordCount())
        return false;
    return m_used.contains(ItmMDS->ValueAt(row, ItmMDS->FieldByName(QStringLiteral("IT_BARCODE"))).toString().trimmed());
}

void TItemImportForm::RefreshUsedBarcodes()
{
    m_used = BarcodesInUse(MainTransaction(), ReadRows());
    // The delegate reads the set only while painting, so without this repaint the old marks would
    // stay on screen.
    DBGrid1->viewport()->update();
}

void TItemImportForm::MenuInsertClick()
{
    // The new record stays in insert state until it is posted; BtnOkClick posts it if the user
    // goes straight to OK.
    ItmMDS->Append();
    DBGrid1->setFocus();
}

void TItemImportForm::MenuDeleteClick()
{
    if (!ItmMDS->IsEmpty())
        ItmMDS->Delete();
}

void TItemImportForm::BtnPRINTClick()
{
    QList<QStringList> rows;
    // The cells must follow the order of the column definitions below, since only their position
    // links the two.
    for (const TNewItemRow &item : ReadRows())
        rows.append({item.Code, item.Barcode, item.Description, item.SupCode});
    ShowImportErrors(QStringLiteral("ItmMDS"),
                     {{QStringLiteral("IT_CODE"), tr("Κωδικός"), 25},
                      {QStringLiteral("IT_BARCODE"), tr("BarCode"), 25},
                      {QStringLiteral("IT_DESC2"), tr("Περιγραφή"), 39},
                      {QStringLiteral("IT_SUPCODE"), tr("Κωδ/ση Προμ"), 25}},
                     rows, ListTitle(), this);
}

void TItemImportForm::ErrorBtnClick()
{
    QList<QStringList> rows;
    // Prints the structured errors of the last creation run, where key and reason are separate
    // columns; Errors holds the same entries joined into single lines.
    for (const TItemCreationError &error : std::as_const(m_errors))
        rows.append({error.Key, error.Comment});
    ShowImportErrors(QStringLiteral("ErrorMDS"),
                     {{QStringLiteral("BARCODE"), tr("BarCode"), 25}, {QStringLiteral("COMMENT"), tr("Αιτιολογία"), 63}},
                     rows, ErrorListTitle(), this);
}

// Runs confirmation, post, row check and creation in that order, and each step can end the run.
// Refusing the confirmation closes the dialog with Cancel; a failed post or failed creation leaves
// it open for correction.
void TItemImportForm::BtnOkClick()
{
    // A second click during a run is ignored, so the same items are not created twice.
    if (m_busy)
        return;
    m_busy = true;
    // Runs on every way out, early returns included: it releases the busy flag and shows the error
    // button again when the last creation run left errors.
    const auto end = qScopeGuard([this] {
        m_busy = false;
        ErrorBtn->setVisible(!Errors.isEmpty());
    });
    ErrorBtn->setVisible(false);
    if (AskQuestion(tr("Επιβεβαίωση εισαγωγής ειδών"), QString(), mrYes) != mrYes) {
        done(mrCancel);
        return;
    }
    // A row still being edited must be posted first so that its values are part of the check and
    // the creation. If the post is refused, the message appears and nothing has been created yet.
    if (ItmMDS->State() == dsEdit || ItmMDS->State() == dsInsert) {
        try {
            ItmMDS->Post();
        } catch (const DataSetError &error) {
            ShowMessageKind(error.message(), QString(), MessageIcon::Error);
            return;
        }
    }
    QList<TNewItemRow> rows = ReadRows();
    const int invalid = FirstInvalidNewItem(MainTransaction(), rows);
    // The check gives the 0-based index of the first bad row, or a negative number when there is
    // none. Yes gives up the import; any other answer moves to the bad row. Record numbers start
    // at 1, so index 2 selects record 3.
    if (invalid >= 0) {
        if (AskQuestion(tr("Εντοπίστηκαν εσφαλμένες εγγραφές\r\nΑκύρωση εισαγωγής;"), QString(), mrYes) == mrYes)
            done(mrCancel);
        else
            ItmMDS->SetRecNo(invalid + 1);
        return;
    }
    // The creation receives the connection, not the main transaction, so its rollback does not
    // depend on the look-up lists kept open here.
    const TItemCreationResult result = CreateImportedItems(*MainTransaction().connection(), rows);
    m_errors = result.Errors;
    Errors.clear();
    for (const TItemCreationError &error : result.Errors)
        Errors.append(error.Key + u' ' + error.Comment);
    if (!result.Errors.isEmpty())
        return; // rolled back: the dialog stays open with its errors
    // The only place that changes the caller's rows: after a cancel or a failed run they are still
    // as they were passed in.
    m_rows = rows;
    done(result.Committed ? mrOk : mrCancel);
}

// Shows the lines read-only and hides Cancel, as there is nothing to choose. The cells are filled
// once, here, so later changes to the lines do not appear.
TPrevirewForm::TPrevirewForm(const QStringList &lines, QWidget *parent)
    : T_ModalForm(parent)
    , StringGrid(new QTableWidget(PanClient))
{
    setObjectName(QStringLiteral("PrevirewForm"));
    setWindowTitle(tr("Προεπισκόπηση Αρχείου"));
    BtnCancel->setVisible(false);
    StringGrid->setColumnCount(5);
    StringGrid->setHorizontalHeaderLabels({tr("A/A"), tr("Barcode"), tr("Ποσότητα"), tr("Τιμή"), tr("Έκπτωση %")});
    // The widths add up to 450 and the form is 480 wide, so the columns fit although the
    // horizontal scroll bar is switched off.
    const int widths[] = {40, 170, 80, 80, 80};
    for (int column = 0; column < 5; ++column)
        StringGrid->setColumnWidth(column, widths[column]);
    StringGrid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: #0080c0; color: white; }"));
    StringGrid->verticalHeader()->setVisible(false);
    StringGrid->verticalHeader()->setDefaultSectionSize(18);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        // Rows are numbered from 1 for the user. A line that yields fewer than five cells leaves
        // the rest blank, and cells beyond the fifth are dropped.
        const QStringList cells = PreviewRow(row + 1, lines.at(row));
        for (int column = 0; column < 5 && column < cells.size(); ++column)
            StringGrid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(StringGrid);
    resize(480, 400);
}

TPrevirewForm::~TPrevirewForm() = default;
