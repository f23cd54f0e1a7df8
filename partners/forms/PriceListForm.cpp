/*
 * Maintains supplier price lists: a master record in PriceListFDS with its lines in
 * PriceListDataFDS, edited by hand or filled from a text file. The file menu, the FTP menu and
 * StartupDownload all end in ImportLines, which puts the record into edit, lets TPriceListImport
 * write the lines and collects refused ones in ErrMDS. AccountFDS and ItemFDS serve only as
 * look-ups for supplier and barcode. StartupDownload runs the same import on a form of its own and
 * then saves it. Changes of an amount pass through AmountChanged, which dates the line.
 */
#include "PriceListForm.h"

#include "PriceListFtp.h"
#include "SupplierLineEntry.h"

#include <partners/supplierdata/PriceListImport.h>
#include <partners/supplierdata/SupplierLines.h>

#include <framework/maintenance/PrintDestination.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/FormLists.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/text/codepages.h>
#include <core/text/exportfiles.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace PriceListFormParts {

// Drives both the creation of the amount fields and the hooking of AmountChanged. A new amount
// also has to go into the column list of SetTableStatements, or it is shown but not stored.
const QStringList Amounts{QStringLiteral("PLD_BUYPRICE"), QStringLiteral("PLD_SALEPRICE"), QStringLiteral("PLD_DISCP"),
                          QStringLiteral("PLD_DISCV")};

QString FileFilter()
{
    return TPriceListForm::tr("Αρχεία ASCII,Text (*.asc *.txt);;Όλα τα αρχεία (*)");
}

} // namespace PriceListFormParts

// The order matters here: fields are added to a dataset before handlers are hung on them or
// controls are bound, and the inherited form actions are extended only at the end, when the
// datasets they touch exist.
TPriceListForm::TPriceListForm(QWidget *parent)
    : T_DualParamForm(parent)
    , PriceListFDS(new TFIBDataSet(this))
    , PriceListDataFDS(new TFIBDataSet(this))
    , AccountFDS(new TFIBDataSet(this))
    , ItemFDS(new TFIBDataSet(this))
    , DataSource(new TDataSource(this))
    , PriceListDataGrid(new TFDBGrid(PanData))
    , ActiveCBox(new QCheckBox(tr("Ενεργός"), PanData))
    , LinePopup(new QMenu(this))
    , ErrMDS(new TdxMemData(this))
{
    using PriceListFormParts::Amounts;
    setObjectName(QStringLiteral("PriceListForm"));
    setWindowTitle(tr("Τιμοκατάλογος Προμηθευτή"));

    ItemFDS->setObjectName(QStringLiteral("ItemFDS"));
    // GETPRICE picks one IP_ID for a barcode, so an item offered in the look-up carries that price
    // row and not its other ones. IT_ID stands in both tables and needs its alias.
    ItemFDS->SetSelectSQL(QStringLiteral(
        "SELECT IP.IT_DESC, IP.IT_BARCODE, IP.IP_PRICE, IT.IT_CODE, IP.VAT_CODE, IP.IT_ID FROM ITEMPRICE IP, ITEM IT "
        "WHERE /*FLT1*/ IP.IT_ID = IT.IT_ID AND IP.IP_ID= (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0))"));
    ItemFDS->AddField(QStringLiteral("IT_BARCODE"), ftString, 25).SetDisplayLabel(tr("Barcode"));
    ItemFDS->AddField(QStringLiteral("IT_DESC"), ftString, 60).SetDisplayLabel(tr("Περιγραφή"));
    ItemFDS->AddField(QStringLiteral("IP_PRICE"), ftFloat).SetDisplayLabel(tr("Τιμή"));
    ItemFDS->AddField(QStringLiteral("IT_CODE"), ftString, 25).SetDisplayLabel(tr("Κωδικός"));
    ItemFDS->AddField(QStringLiteral("VAT_CODE"), ftString, 1).SetDisplayLabel(tr("ΦΠΑ"));
    // Hidden in the pick list, but it is the key of the item found.
    ItemFDS->AddField(QStringLiteral("IT_ID"), ftInteger).SetVisible(false);

    AccountFDS->setObjectName(QStringLiteral("AccountFDS"));
    // Only accounts with ACC_TYPE 1 are offered, so others cannot be found as the supplier of a
    // list.
    AccountFDS->SetSelectSQL(QStringLiteral(
        "SELECT ACC_ID, ACC_CODE, ACC_NAME FROM ACCOUNT WHERE /*FLT1*/ ACC_TYPE=1 ORDER BY ACC_CODE"));

    PriceListFDS->setObjectName(QStringLiteral("PriceListFDS"));
    // The outer join keeps a list visible even when its account is gone. The marks are plain SQL
    // comments, so the statement also runs as it stands; filters must use the alias PL, as
    // StartupDownload does.
    PriceListFDS->SetSelectSQL(QStringLiteral(
        "SELECT PL.*, ACC.ACC_CODE, ACC.ACC_NAME FROM PRICELIST PL LEFT OUTER JOIN ACCOUNT ACC ON ACC.ACC_ID=PL.ACC_ID "
        "/*FLT1*/ ORDER BY /*ORD1*/ PL.PL_CODE"));
    // Names only PRICELIST's own columns. ACC_CODE and ACC_NAME come from the join and must stay
    // out, as the table does not have them.
    SetTableStatements(*PriceListFDS, QStringLiteral("PRICELIST"), QStringLiteral("PL_ID"),
                       {QStringLiteral("PL_CODE"), QStringLiteral("PL_NAME"), QStringLiteral("PL_ACTIVE"),
                        QStringLiteral("PL_DATE1"), QStringLiteral("PL_DATE2"), QStringLiteral("ACC_ID"),
                        QStringLiteral("REC_VERSION")});
    PriceListFDS->AddField(QStringLiteral("PL_ID"), ftInteger).SetVisible(false);
    PriceListFDS->AddField(QStringLiteral("PL_CODE"), ftString, 20).SetRequired(true);
    PriceListFDS->FieldByName(QStringLiteral("PL_CODE")).SetDisplayLabel(tr("Κωδικός"));
    PriceListFDS->AddField(QStringLiteral("PL_NAME"), ftString, 50).SetRequired(true);
    PriceListFDS->FieldByName(QStringLiteral("PL_NAME")).SetDisplayLabel(tr("Περιγραφή"));
    PriceListFDS->AddField(QStringLiteral("PL_ACTIVE"), ftString, 1).SetVisible(false);
    PriceListFDS->AddField(QStringLiteral("PL_DATE1"), ftDate).SetRequired(true);
    PriceListFDS->FieldByName(QStringLiteral("PL_DATE1")).SetDisplayLabel(tr("Ημ. Έναρξης"));
    PriceListFDS->AddField(QStringLiteral("PL_DATE2"), ftDate).SetRequired(true);
    PriceListFDS->FieldByName(QStringLiteral("PL_DATE2")).SetDisplayLabel(tr("Ημ. Λήξης"));
    PriceListFDS->AddField(QStringLiteral("ACC_ID"), ftInteger).SetRequired(true);
    PriceListFDS->FieldByName(QStringLiteral("ACC_ID")).SetVisible(false);
    // The hidden key has the same label as ACC_CODE, so text built from either one names the
    // supplier in the user's words.
    PriceListFDS->FieldByName(QStringLiteral("ACC_ID")).SetDisplayLabel(tr("Προμηθευτής"));
    PriceListFDS->AddField(QStringLiteral("REC_VERSION"), ftInteger).SetVisible(false);
    TField &supplierCode = PriceListFDS->AddField(QStringLiteral("ACC_CODE"), ftString, 15);
    supplierCode.SetDisplayLabel(tr("Προμηθευτής"));
    supplierCode.SetOrigin(QStringLiteral("ACC_CODE"));
    // The user types a code, but the record stores ACC_ID; AccountFDS supplies the match between
    // the two.
    supplierCode.SetLookupDataSet(AccountFDS);
    PriceListFDS->AddField(QStringLiteral("ACC_NAME"), ftString, 60).SetReadOnly(true);
    PriceListFDS->Loaded();
    MasterSource().SetDataSet(PriceListFDS);
    MasterGrid->SetColumns({{QStringLiteral("PL_CODE"), tr("Κωδικός"), 90, true},
                            {QStringLiteral("PL_NAME"), tr("Περιγραφή"), 200, true},
                            {QStringLiteral("PL_DATE1"), tr("Ημ. Έναρξης"), 80, true},
                            {QStringLiteral("PL_DATE2"), tr("Ημ. Λήξης"), 80, true},
                            {QStringLiteral("ACC_NAME"), tr("Προμηθευτής"), 160, true}});

    PriceListDataFDS->setObjectName(QStringLiteral("PriceListDataFDS"));
    // Description and item id are fetched by barcode and are not stored with the line. FIRST 1
    // keeps each subquery to a single row when a barcode has several prices; for an unknown
    // barcode both come back null.
    PriceListDataFDS->SetSelectSQL(QStringLiteral(
        "SELECT PD.*, (SELECT FIRST 1 IP.IT_DESC FROM ITEMPRICE IP WHERE IP.IT_BARCODE=PD.IT_BARCODE) AS IT_DESC, "
        "(SELECT FIRST 1 IP.IT_ID FROM ITEMPRICE IP WHERE IP.IT_BARCODE=PD.IT_BARCODE) AS IT_ID "
        "FROM PRICELISTDATA PD WHERE /*FLT1*/ PD.PL_ID=:PL_ID ORDER BY PD.PLD_ID"));
    // IT_DESC and IT_ID are left out because they are computed by the select and are not columns
    // of PRICELISTDATA.
    SetTableStatements(*PriceListDataFDS, QStringLiteral("PRICELISTDATA"), QStringLiteral("PLD_ID"),
                       {QStringLiteral("PL_ID"), QStringLiteral("IT_BARCODE"), QStringLiteral("PLD_BUYPRICE"),
                        QStringLiteral("PLD_SALEPRICE"), QStringLiteral("PLD_DISCP"), QStringLiteral("PLD_DISCV"),
                        QStringLiteral("PLD_UPDDATE"), QStringLiteral("REC_VERSION")});
    PriceListDataFDS->AddField(QStringLiteral("PLD_ID"), ftInteger).SetVisible(false);
    PriceListDataFDS->AddField(QStringLiteral("PL_ID"), ftInteger).SetVisible(false);
    // The barcode and description are looked up in ItemFDS by the record cycle:
    // a barcode with wildcards offers the matching items in the pick list.
    TField &barcode = PriceListDataFDS->AddField(QStringLiteral("IT_BARCODE"), ftString, 25, fkInternalCalc);
    barcode.SetDisplayLabel(tr("Barcode"));
    // The alias IP belongs to the statement of ItemFDS, not to this dataset's own; renaming it
    // there means changing the origins here too.
    barcode.SetOrigin(QStringLiteral("IP.IT_BARCODE"));
    barcode.SetLookupDataSet(ItemFDS);
    for (const QString &amount : Amounts)
        PriceListDataFDS->AddField(amount, ftFloat);
    PriceListDataFDS->AddField(QStringLiteral("PLD_UPDDATE"), ftDate);
    PriceListDataFDS->AddField(QStringLiteral("REC_VERSION"), ftInteger).SetVisible(false);
    TField &description = PriceListDataFDS->AddField(QStringLiteral("IT_DESC"), ftString, 60, fkInternalCalc);
    description.SetOrigin(QStringLiteral("IP.IT_DESC"));
    description.SetLookupDataSet(ItemFDS);
    PriceListDataFDS->AddField(QStringLiteral("IT_ID"), ftInteger).SetVisible(false);
    PriceListDataFDS->Loaded();
    // The master's current row supplies :PL_ID, so moving to another price list brings up that
    // list's lines.
    PriceListDataFDS->SetDataSource(&MasterSource());
    // Gives a new line its key and its parent before the user or the import fills it. The key
    // comes from a Firebird generator, which does not roll back, so an abandoned line leaves a gap
    // in the numbers.
    PriceListDataFDS->OnNewRecord = [this](TDataSet &row) {
        row.FieldByName(QStringLiteral("PLD_ID"))
            .SetValue(fb::GeneratorValue(IBTransaction(), QStringLiteral("PRICELISTDATA_SEQ")));
        // The master already has its PL_ID while it is still unsaved, because OnDefaultValues
        // draws it from the generator; lines can therefore be added to a new list straight away.
        row.FieldByName(QStringLiteral("PL_ID")).SetValue(PriceListFDS->FieldByName(QStringLiteral("PL_ID")).Value());
        SetNewPriceListLineDefaults(row, GetWorkingDate().date());
    };
    // Hooked at field level, so values set by code, such as an import, date the line just as typed
    // ones do.
    for (const QString &amount : Amounts)
        PriceListDataFDS->FieldByName(amount).OnChange = [this](TField &field) { AmountChanged(field); };
    DataSource->SetDataSet(PriceListDataFDS);
    PriceListDataGrid->setObjectName(QStringLiteral("PriceListDataGrid"));
    PriceListDataGrid->SetDataSource(DataSource);
    PriceListDataGrid->SetColumns({{QStringLiteral("IT_BARCODE"), tr("Barcode"), 120, true},
                                   {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 180, true},
                                   {QStringLiteral("PLD_BUYPRICE"), tr("Τιμή Αγοράς"), 80, true},
                                   {QStringLiteral("PLD_SALEPRICE"), tr("Ενδ. Τιμή Πώλησης"), 90, true},
                                   {QStringLiteral("PLD_DISCP"), tr("Έκπτωση %"), 70, true},
                                   {QStringLiteral("PLD_DISCV"), tr("Έκπτωση Αξιακή"), 80, true},
                                   {QStringLiteral("PLD_UPDDATE"), tr("Ημερομηνία Αλλαγής"), 90, true}});
    PriceListDataGrid->setMinimumHeight(160);

    ErrMDS->setObjectName(QStringLiteral("ErrMDS"));
    // Wide enough for a refused line's file, line, field and reason.
    ErrMDS->AddField(QStringLiteral("COMMENT"), ftString, 250).SetDisplayLabel(tr("Αιτιολογία"));

    LinePopup->addAction(NewDetail);
    LinePopup->addAction(MenuDeleteDetail);
    LinePopup->addSeparator();
    ImportClick = LinePopup->addAction(tr("Εισαγωγή από αρχείο"));
    ExportClick = LinePopup->addAction(tr("Εξαγωγή σε αρχείο"));
    MenuFTPImport = LinePopup->addAction(tr("Εισαγωγή από FTP"));
    ImportClick->setObjectName(QStringLiteral("ImportClick"));
    ExportClick->setObjectName(QStringLiteral("ExportClick"));
    MenuFTPImport->setObjectName(QStringLiteral("MenuFTPImport"));
    // With this policy Qt only reports the click. Its position is relative to the viewport for a
    // scroll area, hence the mapping through viewport() and not through the grid, whose header
    // would shift the menu.
    PriceListDataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PriceListDataGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { LinePopup->popup(PriceListDataGrid->viewport()->mapToGlobal(pos)); });
    connect(ImportClick, &QAction::triggered, this, &TPriceListForm::ImportClickClick);
    connect(ExportClick, &QAction::triggered, this, &TPriceListForm::ExportClickClick);
    connect(MenuFTPImport, &QAction::triggered, this, [this] {
        ImportFromFtp();
        // Done in the menu's path only; StartupDownload calls ImportFromFtp directly and has no
        // visible controls to turn back on.
        Controller()->SetControlsDisabled(false);
    });
    // Listens to clicked, not toggled: setChecked in OnRecordChanged does not emit clicked, so
    // showing another record never writes PL_ACTIVE back or starts an edit.
    connect(ActiveCBox, &QCheckBox::clicked, this, &TPriceListForm::ActiveCBoxClick);
    connect(PriceListDataGrid, &QAbstractItemView::doubleClicked, this, &TPriceListForm::PriceListDataGridDblClick);

    auto *code = BoundEdit(MasterSource(), QStringLiteral("PL_CODE"), PanData);
    auto *name = BoundEdit(MasterSource(), QStringLiteral("PL_NAME"), PanData);
    auto *supplier = BoundEdit(MasterSource(), QStringLiteral("ACC_CODE"), PanData);
    auto *supplierName = BoundEdit(MasterSource(), QStringLiteral("ACC_NAME"), PanData);
    auto *date1 = new TDBDateEdit(PanData);
    date1->setObjectName(QStringLiteral("EdPL_DATE1"));
    date1->SetDataSource(&MasterSource());
    date1->SetDataField(QStringLiteral("PL_DATE1"));
    auto *date2 = new TDBDateEdit(PanData);
    date2->setObjectName(QStringLiteral("EdPL_DATE2"));
    date2->SetDataSource(&MasterSource());
    date2->SetDataField(QStringLiteral("PL_DATE2"));
    supplierName->setReadOnly(true);
    // The edits have no double-click signal of their own, so this form watches their events in
    // eventFilter; m_supplierEdits tells it which widgets count.
    supplier->installEventFilter(this);
    supplierName->installEventFilter(this);
    m_supplierEdits = {supplier, supplierName};
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(code);
    codeRow->addWidget(name, 1);
    auto *supplierRow = new QHBoxLayout;
    supplierRow->addWidget(supplier);
    supplierRow->addWidget(supplierName, 1);
    auto *dates = new QHBoxLayout;
    dates->addWidget(date1);
    dates->addWidget(date2);
    dates->addStretch();
    dates->addWidget(ActiveCBox);
    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός"), codeRow);
    form->addRow(tr("Ημ. Έναρξης / Λήξης"), dates);
    form->addRow(tr("Προμηθευτής"), supplierRow);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addWidget(PriceListDataGrid, 1);

    TFormAction &action = FormAction();
    // The capture copies the handler that was there before the assignment replaces it, so the base
    // form's defaults are still applied, and applied first.
    action.OnDefaultValues = [this, inherited = action.OnDefaultValues](TDataSet &row) {
        if (inherited)
            inherited(row);
        // The action can hand over other datasets than the master; only a price list row gets
        // these values.
        if (&row == PriceListFDS) {
            row.FieldByName(QStringLiteral("PL_ID")).SetValue(
                fb::GeneratorValue(IBTransaction(), QStringLiteral("PRICELIST_SEQ")));
            // A new list starts active with version 0; dates, code, name and supplier are left for
            // the user, and the dataset requires them.
            row.FieldByName(QStringLiteral("PL_ACTIVE")).SetAsString(QStringLiteral("T"));
            row.FieldByName(QStringLiteral("REC_VERSION")).SetAsInteger(0);
        }
    };
    action.OnRecordChanged = [this, inherited = action.OnRecordChanged](TRecordState mode) {
        if (inherited)
            inherited(mode);
        // The box is not bound to the field, so it is refreshed by hand on each record change.
        // Active() is tested first, so a closed dataset is not read and simply shows as unticked.
        ActiveCBox->setChecked(PriceListFDS->Active()
                               && PriceListFDS->FieldByName(QStringLiteral("PL_ACTIVE")).AsString() == u"T");
    };
    // The dialogs and the error report are called through replaceable functions; an empty file
    // name stands for a cancelled dialog and the callers then stop.
    AskOpenFile = [this](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, windowTitle(), QStringLiteral("."), PriceListFormParts::FileFilter());
    };
    AskSaveFile = [this](QWidget *parent, const QString &proposed) {
        return QFileDialog::getSaveFileName(parent, windowTitle(), proposed, PriceListFormParts::FileFilter());
    };
    ShowErrors = [this](TDataSet &errors, const QString &title) { ShowPrintDestination(errors, title, this); };
    SetClientSize(QSize(760, 480));
}

TPriceListForm::~TPriceListForm() = default;

// The look-up datasets get their transaction before the base class runs its own creation, so they
// are ready if it reaches them.
void TPriceListForm::FormCreate()
{
    AccountFDS->SetTransaction(&IBTransaction());
    ItemFDS->SetTransaction(&IBTransaction());
    T_DualParamForm::FormCreate();
}

// Formats come from the settings at show time, not in the constructor. PLD_DISCV is an amount of
// money and takes the price format; PLD_DISCP is a percentage, so "0.00" becomes "0.00% ".
void TPriceListForm::FormShow()
{
    T_DualParamForm::FormShow();
    for (const char *name : {"PLD_BUYPRICE", "PLD_SALEPRICE", "PLD_DISCV"})
        PriceListDataFDS->FieldByName(QLatin1String(name)).SetDisplayFormat(AppSettings().PriceFormat);
    PriceListDataFDS->FieldByName(QStringLiteral("PLD_DISCP")).SetDisplayFormat(AppSettings().DiscFormat + u"% ");
}

void TPriceListForm::SetLineBarcode(TDataSet &lines, const QString &barcode)
{
    // A known barcode brings its item through the look-up; an unknown one is kept as typed.
    SetLookedUpText(*this, lines.FieldByName(QStringLiteral("IT_BARCODE")), barcode,
                    SupplierBarcodeExists(IBTransaction(), barcode));
}

void TPriceListForm::AmountChanged(TField &field)
{
    const QVariant stored = field.OldValue();
    if (stored.isNull() || stored.toDouble() != field.AsFloat())
        field.DataSet()->FieldByName(QStringLiteral("PLD_UPDDATE")).SetValue(GetWorkingDate().date());
}

void TPriceListForm::MenuNewDetailClick()
{
    T_DualParamForm::MenuNewDetailClick();
    // Append triggers OnNewRecord, which sets the line's key and parent.
    PriceListDataFDS->Append();
}

void TPriceListForm::MenuDeleteDetailClick()
{
    T_DualParamForm::MenuDeleteDetailClick();
    // Deleting needs a current row, so a closed or empty set of lines is left alone.
    if (PriceListDataFDS->Active() && !PriceListDataFDS->IsEmpty())
        PriceListDataFDS->Delete();
}

// Writes the tick to PL_ACTIVE as "T" or "F". In browse state it first starts an edit of the
// record, since a field can only be set while the dataset is in edit or insert.
void TPriceListForm::ActiveCBoxClick()
{
    if (!PriceListFDS->Active() || PriceListFDS->IsEmpty())
        return;
    if (PriceListFDS->State() == dsBrowse)
        Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgKeep);
    // The state is read again because the edit action may not have taken effect; the field is then
    // left untouched.
    if (PriceListFDS->State() == dsEdit || PriceListFDS->State() == dsInsert)
        PriceListFDS->FieldByName(QStringLiteral("PL_ACTIVE"))
            .SetAsString(ActiveCBox->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
}

bool TPriceListForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && m_supplierEdits.contains(watched)) {
        SupplCodeDblClick();
        // The double click is consumed here, so the edit does not also select a word.
        return true;
    }
    return T_DualParamForm::eventFilter(watched, event);
}

void TPriceListForm::SupplCodeDblClick()
{
    const QVariant supplier = PriceListFDS->FieldByName(QStringLiteral("ACC_ID")).Value();
    // A new list has no supplier yet, and then no window opens. With ACC_ID 45 the supplier window
    // is opened on the filter "ACC_ID=45".
    if (!supplier.isNull())
        OpenRecordWindowModal(QStringLiteral("TSupplierForm"), QStringLiteral("ACC_ID=%1").arg(supplier.toInt()), 30001);
}

void TPriceListForm::PriceListDataGridDblClick()
{
    const int item = PriceListDataFDS->FieldByName(QStringLiteral("IT_ID")).AsInteger();
    // A line whose barcode matches no item has no IT_ID, so there is no item window to open.
    if (item > 0)
        OpenRecordWindowModal(QStringLiteral("TItemForm"), QStringLiteral("IT.IT_ID=%1").arg(item), 10001);
}

// Imports lines already read from a file or from FTP. The record is left in edit, so keeping the
// result is up to the caller: the user saves from the window, StartupDownload calls SaveRecord.
void TPriceListForm::ImportLines(const QStringList &lines, const QString &fileName)
{
    QStringList errors;
    // Reopened so that the report holds only this run's refusals.
    ErrMDS->Close();
    ErrMDS->Open();
    // The import sets many barcodes in a row, and a look-up that asked the user would stop it at
    // each doubtful one. The block below ends before the error question, so look-ups are back to
    // normal by then.
    SetSilentLookup(true);
    {
        // Also after an error: silent look-ups off.
        const auto silentOff = qScopeGuard([this] { SetSilentLookup(false); });
        // Lines can only be changed while the record is being edited. A record already in edit or
        // insert keeps its state, and with it the user's unsaved changes.
        if (Controller()->State() != T_GenBase::fsEdit && Controller()->State() != T_GenBase::fsInsert)
            Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
        // Barcodes go through SetLineBarcode, so imported lines find their item as the form's
        // look-up does. Only the bare file name is passed on: "lists/prices.txt" gives
        // "prices.txt". Without settings the separator is chosen from code 0 and a blank.
        TPriceListImport import;
        import.Today = GetWorkingDate().date();
        import.FileName = QFileInfo(fileName).fileName();
        import.SetBarcode = [this](TDataSet &set, const QString &barcode) { SetLineBarcode(set, barcode); };
        import.Import(*PriceListDataFDS, lines,
                      SupplierSeparator(GetAppInfoInt(QStringLiteral("SUPP_SEPARATOR"), 0),
                                        GetAppInfoValue(QStringLiteral("SUPP_SEPARATORCHAR"), QStringLiteral(" "))));
        // Copied out because the import object ends with this block.
        errors = import.Errors;
    }
    for (const QString &error : std::as_const(errors)) {
        ErrMDS->Append();
        // Cut to the width of COMMENT: a message of 300 characters keeps its first 250.
        ErrMDS->FieldByName(QStringLiteral("COMMENT")).SetAsString(error.left(250));
        ErrMDS->Post();
    }
    if (!errors.isEmpty()
        && AskQuestion(tr("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των σφαλμάτων;"), QString(), mrYes) == mrYes) {
        // Appending left the cursor on the last row; the report should start from the first.
        ErrMDS->First();
        ShowErrors(*ErrMDS, tr("Εισαγωγή Τιμοκαταλόγου - Κατάσταση λαθών"));
    }
    ErrMDS->Close();
}

void TPriceListForm::ImportClickClick()
{
    TCursorGuard cursor;
    const QString fileName = AskOpenFile(this);
    if (fileName.isEmpty())
        return;
    // The name goes along with the lines only to label the errors.
    ImportLines(TSupplierFtpDownload::ReadLines(fileName), fileName);
}

// Fetches the file named in the application settings and imports it. Shared by the menu and
// StartupDownload, so it neither saves the record nor returns a result.
void TPriceListForm::ImportFromFtp()
{
    const int ftpId = GetAppInfoInt(QStringLiteral("SUPP_FTP"), 0);
    TCursorGuard cursor;
    const TSupplierFtpDownload download =
        TSupplierFtpDownload::Run(IBTransaction(), ftpId, GetAppInfoValue(QStringLiteral("SUPP_FILE"), QString()),
                                  GetAppInfoValue(QStringLiteral("SUPP_FOLDER"), QString()));
    // No server set up is not treated as an error: it ends without a message and without touching
    // the lines.
    if (download.Result == TSupplierFtpDownload::NoServer)
        return;
    if (download.Result == TSupplierFtpDownload::Failed) {
        // The wait cursor and wait window are removed first, as the message waits for the user.
        cursor.Restore();
        TSupplierFtpDownload::HideWait();
        ShowMessageKind(tr("Σφάλμα κατά την λήψη του αρχείου"), QString(), MessageIcon::Error);
        return;
    }
    TSupplierFtpDownload::ShowWait(tr("Ελεγχος και εισαγωγή τιμοκαταλόγου."));
    // The wait window must not stay on screen if the import throws; the exception still reaches
    // the caller after it is hidden.
    try {
        ImportLines(download.Lines, GetAppInfoValue(QStringLiteral("SUPP_FILE"), QString()));
    } catch (...) {
        TSupplierFtpDownload::HideWait();
        throw;
    }
    TSupplierFtpDownload::HideWait();
}

// Writes the lines of the current list in dataset order, in the Windows Greek code page with CR LF
// line ends. The proposed name is the list's description: "Spring" gives "Spring.txt".
void TPriceListForm::ExportClickClick()
{
    const QString fileName =
        AskSaveFile(this, PriceListFDS->FieldByName(QStringLiteral("PL_NAME")).AsString() + QStringLiteral(".txt"));
    if (fileName.isEmpty())
        return;
    QByteArray bytes;
    // The export walks the same dataset the grid shows, so the position is remembered and the
    // controls are detached; otherwise the grid would scroll along and end on the last line.
    const TBookmark current = PriceListDataFDS->Bookmark();
    PriceListDataFDS->DisableControls();
    for (PriceListDataFDS->First(); !PriceListDataFDS->Eof(); PriceListDataFDS->Next()) {
        const auto amount = [this](const char *name) {
            return PriceListDataFDS->FieldByName(QLatin1String(name)).AsFloat();
        };
        const QString line = PriceListExportLine(PriceListDataFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString(),
                                                 amount("PLD_BUYPRICE"), amount("PLD_SALEPRICE"), amount("PLD_DISCP"),
                                                 amount("PLD_DISCV"));
        // Converted line by line into memory, so the file is written in one go after the walk.
        bytes += ConvertCodePage(line, CodePageWindowsGreek) + "\r\n";
    }
    // With no lines there is no row to return to. The controls come back after the jump, so the
    // grid redraws once, on the row the user left.
    if (PriceListDataFDS->BookmarkValid(current))
        PriceListDataFDS->GotoBookmark(current);
    PriceListDataFDS->EnableControls();
    // The file takes its name whole (TExportFile): a disk that fills leaves no cut
    // file, and an earlier file of that name as it was.
    QString error;
    if (!WriteExportFile(fileName, bytes, error))
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου") + u'\n' + error, QString(), MessageIcon::Error);
}

// Updates one configured price list without the user opening the window: selects the list,
// downloads, imports and saves. False means that the list was not found or that the save did not
// succeed.
bool TPriceListForm::StartupDownload()
{
    const int listId = GetAppInfoInt(QStringLiteral("SUPP_PRICELISTID"), 0);
    TPriceListForm form;
    // The form is never shown, so its creation step is run explicitly before the transaction and
    // controller are used.
    form.EnsureCreated();
    // Set before SaveRecord below, so that saving does not stop for a confirmation.
    form.SetSaveWithoutQuestion(true);
    TSupplierFtpDownload::ShowWait(tr("Γίνεται λήψη τιμοκαταλόγου - ")
                              + GetAppInfoValue(QStringLiteral("SUPP_PRICELIST"), QString()));
    TSupplierFtpDownload::ShowWait(QString(), tr("Διακομιστής FTP: ")
        + TSupplierFtpDownload::ServerDescription(form.IBTransaction(), GetAppInfoInt(QStringLiteral("SUPP_FTP"), 0)));
    form.Controller()->SetFilter(QStringLiteral("PL.PL_ID = %1").arg(listId));
    // If SUPP_PRICELISTID is not set, the filter reads "PL.PL_ID = 0" and normally finds nothing;
    // the wait window is closed before leaving.
    if (form.PriceListFDS->IsEmpty()) {
        TSupplierFtpDownload::HideWait();
        return false;
    }
    // Puts the record in browse, from where ImportLines starts the edit itself.
    form.Controller()->RunAction(T_GenBase::acBrowse, T_GenBase::pgRecord);
    form.ImportFromFtp();
    TSupplierFtpDownload::ShowWait(tr("Καταχώρηση τιμοκαταλόγου."));
    // The result is kept so the wait window can be hidden before returning.
    const bool saved = form.Controller()->SaveRecord();
    TSupplierFtpDownload::HideWait();
    return saved;
}
