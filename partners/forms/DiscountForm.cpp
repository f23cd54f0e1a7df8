/*
 * Lists the stored supplier offers in a master grid and gathers new ones in a second, entry grid
 * whose select returns no rows. Entry rows are typed or come from ImportLines, which both the file
 * menu and the FTP download feed, and they are stored when the set's updates are applied, through
 * Discount2FDSUpdateRecord and StoreOffer. While the controller is inserting, the master record
 * only carries the entry grid and is reported as applied without SQL. Lines that fail collect in
 * ErrorMDS, which the error button hands to ShowErrors. StartupDownload takes the same path with
 * SupplierCode set beforehand, since an empty code opens the supplier search.
 */
#include "DiscountForm.h"

#include "PriceListFtp.h"
#include "SupplierLineEntry.h"

#include <partners/ordering/PartnerFileFields.h>
#include <partners/supplierdata/OfferStore.h>
#include <partners/supplierdata/SupplierLines.h>

#include <framework/maintenance/PrintDestination.h>
#include <framework/params/SLookupFrm.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace DiscountFormParts {

// The offer columns of a list; with look-up sets (the entry grid) the barcode and
// description are looked up in items, the supplier's code and name in accounts.
void AddOfferFields(TFIBDataSet &set, TDataSet *items = nullptr, TDataSet *suppliers = nullptr)
{
    // Adds a text column in one of two forms: a plain string field when no look-up set is given,
    // otherwise an internally calculated field tied to that set. The returned reference lets the
    // caller go on to label or lock the field.
    const auto text = [&set](const char *name, int size, TDataSet *lookup, const char *origin) -> TField & {
        if (!lookup)
            return set.AddField(QLatin1String(name), ftString, size);
        TField &field = set.AddField(QLatin1String(name), ftString, size, fkInternalCalc);
        // The origin uses the aliases of the look-up's own select, IP in ItemFDS and ACC in
        // AccountFDS, so an alias renamed there has to be renamed here too.
        field.SetOrigin(QLatin1String(origin));
        field.SetLookupDataSet(lookup);
        return field;
    };
    set.AddField(QStringLiteral("DSC_ID"), ftInteger).SetVisible(false);
    text("IT_BARCODE", 25, items, "IP.IT_BARCODE").SetDisplayLabel(TDiscountForm::tr("Barcode"));
    TField &description = text("IT_DESC", 60, items, "IP.IT_DESC");
    description.SetDisplayLabel(TDiscountForm::tr("Περιγραφή"));
    set.AddField(QStringLiteral("DSC_DATE1"), ftDate);
    set.AddField(QStringLiteral("DSC_DATE2"), ftDate);
    set.AddField(QStringLiteral("DSC_DISCP"), ftFloat);
    set.AddField(QStringLiteral("DSC_DISCV"), ftFloat);
    text("ACC_CODE", 15, suppliers, "ACC.ACC_CODE").SetDisplayLabel(TDiscountForm::tr("Κωδικός"));
    TField &supplierName = text("ACC_NAME", 60, suppliers, "ACC.ACC_NAME");
    supplierName.SetDisplayLabel(TDiscountForm::tr("Προμηθευτής"));
    // Without a look-up set the text is only what the select brought along; typing over it would
    // change nothing in DISCOUNT, so it is locked. The supplier's name below follows the same
    // rule.
    if (!items)
        description.SetReadOnly(true);
    if (!suppliers)
        supplierName.SetReadOnly(true);
    set.AddField(QStringLiteral("DSC_COMMENT"), ftString, 100);
    set.AddField(QStringLiteral("DSC_ACTIVE"), ftString, 1);
    set.AddField(QStringLiteral("DSC_UPDDATE"), ftDate);
    // Hidden but needed: the save takes the supplier from this id and not from the visible code.
    set.AddField(QStringLiteral("ACC_ID"), ftInteger).SetVisible(false);
    set.AddField(QStringLiteral("REC_VERSION"), ftInteger).SetVisible(false);
}

// Both grids take their columns from this one list, so entry rows read like the stored offers. The
// names have to match fields that AddOfferFields creates.
QList<TDBGrid::TColumn> OfferColumns()
{
    return {{QStringLiteral("IT_BARCODE"), TDiscountForm::tr("Barcode"), 110, true},
            {QStringLiteral("IT_DESC"), TDiscountForm::tr("Περιγραφή"), 160, true},
            {QStringLiteral("DSC_DATE1"), TDiscountForm::tr("Ημ. Έναρξης"), 80, true},
            {QStringLiteral("DSC_DATE2"), TDiscountForm::tr("Ημ. Λήξης"), 80, true},
            {QStringLiteral("DSC_DISCP"), TDiscountForm::tr("Έκπτωση %"), 70, true},
            {QStringLiteral("DSC_DISCV"), TDiscountForm::tr("Αξ. Έκπτωση"), 70, true},
            {QStringLiteral("ACC_CODE"), TDiscountForm::tr("Κωδικός"), 70, true},
            {QStringLiteral("ACC_NAME"), TDiscountForm::tr("Προμηθευτής"), 140, true},
            {QStringLiteral("DSC_COMMENT"), TDiscountForm::tr("Σχόλιο"), 140, true},
            {QStringLiteral("DSC_ACTIVE"), TDiscountForm::tr("Ενεργή"), 50, true},
            {QStringLiteral("DSC_UPDDATE"), TDiscountForm::tr("Ημ. Αλλαγής"), 80, true}};
}

} // namespace DiscountFormParts

// Sets up the fields, queries, handlers and menus. The sets and widgets are given the form or
// PanData as parent, so Qt deletes them and the destructor has nothing to free.
TDiscountForm::TDiscountForm(QWidget *parent)
    : T_GenDbForm(parent)
    , DiscountFDS(new TFIBDataSet(this))
    , Discount2FDS(new TFIBDataSet(this))
    , AccountFDS(new TFIBDataSet(this))
    , Account1FDS(new TFIBDataSet(this))
    , ItemFDS(new TFIBDataSet(this))
    , EntrySource(new TDataSource(this))
    , DiscountGrid(new TFDBGrid(PanData))
    , ErrorBtn(new QPushButton(tr("Σφάλματα"), PanData))
    , EntryPopup(new QMenu(this))
    , ErrorMDS(new TdxMemData(this))
{
    setObjectName(QStringLiteral("DiscountForm"));
    setWindowTitle(tr("Προσφορές Προμηθευτή"));
    DiscountFDS->setObjectName(QStringLiteral("DiscountFDS"));
    // The description is a subquery with FIRST 1, so a barcode with several ITEMPRICE rows still
    // gives one offer row, where a join would repeat the offer. The outer join keeps an offer
    // whose account is missing or is not of type 1; its code and name are then null.
    DiscountFDS->SetSelectSQL(QStringLiteral(
        "SELECT D.DSC_ID, ACC.ACC_CODE, (SELECT FIRST 1 IP.IT_DESC FROM ITEMPRICE IP WHERE IP.IT_BARCODE=D.IT_BARCODE) "
        "AS IT_DESC, ACC.ACC_NAME, D.DSC_UPDDATE, D.IT_BARCODE, D.DSC_DATE1, D.DSC_DATE2, D.DSC_DISCP, D.DSC_DISCV, "
        "D.DSC_COMMENT, D.DSC_ACTIVE, D.ACC_ID, D.REC_VERSION FROM DISCOUNT D LEFT OUTER JOIN ACCOUNT ACC ON "
        "ACC.ACC_ID=D.ACC_ID AND ACC.ACC_TYPE=1 /*FLT1*/ ORDER BY /*ORD1*/ D.DSC_ID"));
    // The columns to write are DISCOUNT's own. ACC_CODE, ACC_NAME and IT_DESC come from the join
    // and the subquery and are left out.
    SetTableStatements(*DiscountFDS, QStringLiteral("DISCOUNT"), QStringLiteral("DSC_ID"),
                       {QStringLiteral("DSC_UPDDATE"), QStringLiteral("DSC_DATE1"), QStringLiteral("DSC_DATE2"),
                        QStringLiteral("DSC_ACTIVE"), QStringLiteral("IT_BARCODE"), QStringLiteral("DSC_DISCP"),
                        QStringLiteral("DSC_DISCV"), QStringLiteral("DSC_COMMENT"), QStringLiteral("ACC_ID")});
    DiscountFormParts::AddOfferFields(*DiscountFDS);
    DiscountFDS->Loaded();
    DiscountFDS->OnUpdateRecord = [this](const TFIBUpdate &update) { return DiscountFDSUpdateRecord(update); };
    MasterSource().SetDataSet(DiscountFDS);
    MasterGrid->SetColumns(DiscountFormParts::OfferColumns());

    // The suppliers, their code and name under the names code and name.
    const auto suppliers = [](TFIBDataSet &set, const char *objectName, const char *code, const char *name) {
        set.setObjectName(QLatin1String(objectName));
        // Code and name take the aliases the caller asks for, so one query serves two purposes:
        // ACC_CODE and ACC_NAME match the entry grid's fields, CODE is what AskSupplierCode reads.
        set.SetSelectSQL(QStringLiteral("SELECT ACC.ACC_ID, ACC.ACC_CODE AS %1, ACC.ACC_NAME AS %2 FROM ACCOUNT ACC "
                                        "WHERE /*FLT1*/ ACC.ACC_TYPE =1 ORDER BY ACC.ACC_CODE")
                             .arg(QLatin1String(code), QLatin1String(name)));
        set.AddField(QStringLiteral("ACC_ID"), ftInteger).SetVisible(false);
        set.AddField(QLatin1String(code), ftString, 15).SetDisplayLabel(tr("Κωδικός"));
        set.AddField(QLatin1String(name), ftString, 60).SetDisplayLabel(tr("Επωνυμία"));
    };
    // Two sets over the same suppliers, so that moving through the search list leaves the position
    // of the grid's look-up alone.
    suppliers(*AccountFDS, "AccountFDS", "ACC_CODE", "ACC_NAME");
    suppliers(*Account1FDS, "Account1FDS", "CODE", "NAME");
    // The barcode look-up of the entry grid: active items at their base price in force.
    ItemFDS->setObjectName(QStringLiteral("ItemFDS"));
    // An item whose IT_ACTIVE is null counts as active. The joins are inner, so an item without a
    // matching VAT row is not found. Where a barcode has several ITEMPRICE rows, the last
    // condition keeps only the one whose id GETPRICE returns.
    ItemFDS->SetSelectSQL(QStringLiteral(
        "SELECT IP.IP_ID, IP.IT_BARCODE , IP.IT_DESC , IP.IP_PRICE FROM ITEMPRICE IP JOIN ITEM IT ON IP.IT_ID = IT.IT_ID "
        "AND ((IT.IT_ACTIVE='A') OR (IT.IT_ACTIVE IS NULL)) JOIN VAT ON IT.VAT_ID = VAT.VAT_ID WHERE /*FLT1*/ "
        "IP.IP_ID = (SELECT IP_ID  FROM GETPRICE(IP.IT_BARCODE,1,0)) /*ORD1*/"));
    ItemFDS->AddField(QStringLiteral("IP_ID"), ftInteger).SetVisible(false);
    ItemFDS->AddField(QStringLiteral("IT_BARCODE"), ftString, 25).SetDisplayLabel(tr("Barcode"));
    ItemFDS->AddField(QStringLiteral("IT_DESC"), ftString, 60).SetDisplayLabel(tr("Περιγραφή"));
    ItemFDS->AddField(QStringLiteral("IP_PRICE"), ftFloat).SetDisplayLabel(tr("Τιμή"));

    Discount2FDS->setObjectName(QStringLiteral("Discount2FDS"));
    // The condition on the key makes the set open empty while still giving it DISCOUNT's columns.
    // The casts add typed null columns for the three looked-up texts, with the lengths their
    // fields have.
    Discount2FDS->SetSelectSQL(QStringLiteral(
        "SELECT D.*, CAST(NULL AS VARCHAR(60)) AS IT_DESC, CAST(NULL AS VARCHAR(15)) AS ACC_CODE, "
        "CAST(NULL AS VARCHAR(60)) AS ACC_NAME FROM DISCOUNT D /*FLT1*/ WHERE D.DSC_ID IS NULL"));
    DiscountFormParts::AddOfferFields(*Discount2FDS, ItemFDS, AccountFDS);
    Discount2FDS->Loaded();
    Discount2FDS->SetDataSource(&MasterSource());
    // Defaults for a row appended by hand or by an import: active, dated with the program's
    // working date, and a value discount of 0. The percentage and the two offer dates get no
    // default.
    Discount2FDS->OnNewRecord = [](TDataSet &row) {
        row.FieldByName(QStringLiteral("DSC_ACTIVE")).SetAsString(QStringLiteral("T"));
        row.FieldByName(QStringLiteral("DSC_UPDDATE")).SetValue(GetWorkingDate().date());
        row.FieldByName(QStringLiteral("DSC_DISCV")).SetAsFloat(0);
    };
    Discount2FDS->OnUpdateRecord = [this](const TFIBUpdate &update) { return Discount2FDSUpdateRecord(update); };
    EntrySource->SetDataSet(Discount2FDS);
    DiscountGrid->setObjectName(QStringLiteral("DiscountGrid"));
    DiscountGrid->SetDataSource(EntrySource);
    DiscountGrid->SetColumns(DiscountFormParts::OfferColumns());
    DiscountGrid->setMinimumHeight(160);

    ErrorMDS->setObjectName(QStringLiteral("ErrorMDS"));
    // Shorter than the 25 characters of an offer's barcode, so ImportLines cuts the text before
    // storing it.
    ErrorMDS->AddField(QStringLiteral("BARCODE"), ftString, 15).SetDisplayLabel(tr("BarCode"));
    ErrorMDS->AddField(QStringLiteral("QUANT"), ftFloat).SetDisplayLabel(tr("Ποσότητα"));
    ErrorMDS->FieldByName(QStringLiteral("QUANT")).SetDisplayFormat(QStringLiteral("0.00"));
    // Wide enough for a refused line's file, line, field and reason.
    ErrorMDS->AddField(QStringLiteral("COMMENT"), ftString, 250).SetDisplayLabel(tr("Αιτιολογία"));
    ErrorBtn->setObjectName(QStringLiteral("ErrorBtn"));
    // Stays hidden until an import has a line that fails. It remains visible afterwards, and a
    // click then does nothing if the list is empty.
    ErrorBtn->setVisible(false);

    // These two actions come from the base class; only the two import actions are created here.
    EntryPopup->addAction(NewDetail);
    EntryPopup->addAction(MenuDeleteDetail);
    EntryPopup->addSeparator();
    MenuFileImport = EntryPopup->addAction(tr("Εισαγωγή από Αρχείο"));
    MenuFTPImport = EntryPopup->addAction(tr("Εισαγωγή από FTP"));
    MenuFileImport->setObjectName(QStringLiteral("MenuFileImport"));
    MenuFTPImport->setObjectName(QStringLiteral("MenuFTPImport"));
    DiscountGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives the position in viewport coordinates, so it is mapped from the
    // viewport. Mapping from the grid would open the menu off by the size of the headers.
    connect(DiscountGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { EntryPopup->popup(DiscountGrid->viewport()->mapToGlobal(pos)); });
    connect(MenuFileImport, &QAction::triggered, this, &TDiscountForm::MenuFileImportClick);
    connect(MenuFTPImport, &QAction::triggered, this, &TDiscountForm::ImportFromFtp);
    connect(ErrorBtn, &QPushButton::clicked, this, &TDiscountForm::ErrorBtnClick);

    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(DiscountGrid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ErrorBtn);
    layout->addLayout(buttons);

    TFormAction &action = FormAction();
    // The base handler is captured before it is replaced and runs first, so this adds to it. On
    // entering a new record the entry set is closed and opened again; its select returns nothing,
    // which clears rows left from the previous entry.
    action.OnRecordChanged = [this, inherited = action.OnRecordChanged](TRecordState mode) {
        if (inherited)
            inherited(mode);
        if (Controller() && Controller()->State() == T_GenBase::fsInsert && Discount2FDS->Active()) {
            Discount2FDS->Close();
            Discount2FDS->Open();
        }
    };
    // Default of a replaceable hook. It returns the CODE of the row on which the search was
    // confirmed, or an empty string when it was not, which ImportLines takes as a cancel.
    AskSupplierCode = [this](QWidget *parent) {
        TSearchLookUpForm search(parent);
        search.SetTitle(tr("Προμηθευτής"));
        search.SetDataSet(Account1FDS);
        if (search.exec() != mrOk)
            return QString();
        return Account1FDS->FieldByName(QStringLiteral("CODE")).AsString();
    };
    AskOpenFile = [this](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, windowTitle(), QStringLiteral("."),
                                            tr("Αρχεία ASCII,Text (*.asc *.txt);;Όλα τα αρχεία (*)"));
    };
    ShowErrors = [this](TDataSet &errors, const QString &title) { ShowPrintDestination(errors, title, this); };
}

TDiscountForm::~TDiscountForm() = default;

// The look-up sets get the form's transaction before the base class goes on with the creation, so
// that anything opened there already has one.
void TDiscountForm::FormCreate()
{
    for (TFIBDataSet *list : {AccountFDS, Account1FDS, ItemFDS})
        list->SetTransaction(&IBTransaction());
    T_GenDbForm::FormCreate();
}

void TDiscountForm::FormShow()
{
    T_GenDbForm::FormShow();
    SetClientSize(QSize(700, 424));
    for (TFIBDataSet *set : {DiscountFDS, Discount2FDS}) {
        // The two added places are optional digits: with a PriceFormat of 0.00 the value 1.5 shows
        // as 1.50 and 1.2345 shows in full.
        set->FieldByName(QStringLiteral("DSC_DISCV")).SetDisplayFormat(AppSettings().PriceFormat + u"##");
        set->FieldByName(QStringLiteral("DSC_DISCP")).SetDisplayFormat(AppSettings().DiscFormat + u"% ");
    }
}

// Asked for each change of the master list that is to be saved. Applied tells the set that the row
// is dealt with, so no SQL runs. In other states, or without a controller, the statements from
// SetTableStatements do the work, so stored offers are changed and deleted in the usual way.
TUpdateAction TDiscountForm::DiscountFDSUpdateRecord(const TFIBUpdate &)
{
    // A new record is only the frame of the entry grid: it is never written.
    return Controller() && Controller()->State() == T_GenBase::fsInsert ? TUpdateAction::Applied
                                                                         : TUpdateAction::RunStatement;
}

// Stores one entry row through StoreOffer. Discount2FDS is given no table statements, so both
// paths return Applied and the set does not look for SQL of its own.
TUpdateAction TDiscountForm::Discount2FDSUpdateRecord(const TFIBUpdate &update)
{
    // Removing an entry row touches only the grid; no DELETE is run against DISCOUNT.
    if (update.Kind() == ukDelete)
        return TUpdateAction::Applied;
    // Null fields turn into plain defaults in the conversions: 0 for numbers, an empty text, an
    // invalid date. DSC_UPDDATE is not among the values passed on, so the date shown in the grid
    // does not reach StoreOffer.
    TOfferRow offer;
    offer.AccId = update.Value(QStringLiteral("ACC_ID")).toInt();
    offer.Barcode = update.Value(QStringLiteral("IT_BARCODE")).toString();
    offer.Date1 = update.Value(QStringLiteral("DSC_DATE1")).toDate();
    offer.Date2 = update.Value(QStringLiteral("DSC_DATE2")).toDate();
    offer.DiscP = update.Value(QStringLiteral("DSC_DISCP")).toDouble();
    offer.DiscV = update.Value(QStringLiteral("DSC_DISCV")).toDouble();
    offer.Comment = update.Value(QStringLiteral("DSC_COMMENT")).toString();
    offer.Active = update.Value(QStringLiteral("DSC_ACTIVE")).toString();
    // In the transaction the save applies and commits.
    fb::Transaction *transaction = update.DataSet().Transaction();
    // The data module's transaction steps in only when the set has none of its own.
    StoreOffer(transaction ? *transaction : DataMod->IBTransaction, offer);
    return TUpdateAction::Applied;
}

// After the base step a row opens in the entry grid, filled with the defaults from OnNewRecord.
void TDiscountForm::MenuNewDetailClick()
{
    T_GenDbForm::MenuNewDetailClick();
    Discount2FDS->Append();
}

// Drops the current entry row. With the set closed or empty, only the base step runs.
void TDiscountForm::MenuDeleteDetailClick()
{
    T_GenDbForm::MenuDeleteDetailClick();
    if (Discount2FDS->Active() && !Discount2FDS->IsEmpty())
        Discount2FDS->Delete();
}

// A preset SupplierCode wins over the dialog. The user's pick is returned but not remembered, so
// each interactive import asks again.
QString TDiscountForm::AskSupplier()
{
    return SupplierCode.isEmpty() ? AskSupplierCode(this) : SupplierCode;
}

// Turns text lines into entry rows one at a time, so that a bad line costs only itself. A line is
// posted to Discount2FDS, passed over for want of a barcode, or noted both in ErrorMDS and in the
// failed list. Storing the offers in DISCOUNT is left to the save.
void TDiscountForm::ImportLines(const QStringList &lines, const QString &fileName)
{
    // Reopening the memory set empties it of the previous import's errors. This comes before the
    // supplier is asked for, so a cancelled import leaves an empty list too.
    ErrorMDS->Close();
    ErrorMDS->Open();
    const QString supplier = AskSupplier();
    if (supplier.isEmpty())
        return;
    // Entry rows belong to a record being inserted, because only then is the master row kept out
    // of the database. If an insert is already under way no new one starts, and the imported rows
    // join those in the grid.
    if (Controller()->State() == T_GenBase::fsBrowse || Controller()->State() == T_GenBase::fsNone)
        Controller()->RunAction(T_GenBase::acNew, T_GenBase::pgRecord);
    // A line the look-ups refuse goes to the error list without a message of its
    // own: the start-up download runs without a window to answer one.
    SetSilentLookup(true);
    // Turns the messages back on at every way out, including an exception that passes the handlers
    // below.
    const auto silentOff = qScopeGuard([this] { SetSilentLookup(false); });
    // Read once, so that all lines are read against the same day.
    const QDate today = GetWorkingDate().date();
    QStringList failed;
    int lineNumber = 0;
    for (const QString &read : lines) {
        // Counted before anything can skip the line, so the number in an error text is the line's
        // place in the list, starting at 1.
        ++lineNumber;
        TOfferLine offer;
        try {
            offer = ReadOfferLine(read, today);
        } catch (const ERefusedField &refused) {
            ErrorMDS->Append();
            // The line could not be read as an offer, so its first word stands in for the barcode:
            // "  5201234567890 10" is trimmed and cut at the first blank, giving 5201234567890. A
            // longer word is cut to the field's 15 characters.
            ErrorMDS->FieldByName(QStringLiteral("BARCODE")).SetAsString(read.trimmed().section(u' ', 0, 0).left(15));
            ErrorMDS->FieldByName(QStringLiteral("COMMENT"))
                .SetAsString(RefusedLineText(fileName, lineNumber, refused.Field, refused.Refusal).left(250));
            ErrorMDS->Post();
            failed << read;
            continue;
        }
        // Passed over silently: the line becomes neither an entry row nor an error.
        if (offer.Barcode.isEmpty())
            continue;
        try {
            Discount2FDS->Append();
            SetLookedUpText(*this, Discount2FDS->FieldByName(QStringLiteral("IT_BARCODE")), offer.Barcode,
                            SupplierBarcodeExists(IBTransaction(), offer.Barcode));
            // No line here sets ACC_ID, although the save reads it. It has to come with the
            // supplier look-up, so a plain assignment of the code would not do.
            SetLookedUpText(*this, Discount2FDS->FieldByName(QStringLiteral("ACC_CODE")), supplier);
            Discount2FDS->FieldByName(QStringLiteral("DSC_DATE1")).SetValue(offer.Date1);
            Discount2FDS->FieldByName(QStringLiteral("DSC_DATE2")).SetValue(offer.Date2);
            Discount2FDS->FieldByName(QStringLiteral("DSC_DISCP")).SetAsFloat(offer.DiscP);
            Discount2FDS->FieldByName(QStringLiteral("DSC_DISCV")).SetAsFloat(offer.DiscV);
            Discount2FDS->FieldByName(QStringLiteral("DSC_ACTIVE")).SetAsString(QStringLiteral("T"));
            // Cut to the field's 100 characters, so that a long remark does not cost the whole
            // line.
            Discount2FDS->FieldByName(QStringLiteral("DSC_COMMENT")).SetAsString(offer.Comment.left(100));
            Discount2FDS->Post();
        } catch (const std::exception &) {
            // This line was read, so the barcode comes from the offer itself. The text is a
            // general one because a failed look-up, assignment or post all end here.
            ErrorMDS->Append();
            ErrorMDS->FieldByName(QStringLiteral("BARCODE")).SetAsString(offer.Barcode.left(15));
            ErrorMDS->FieldByName(QStringLiteral("COMMENT")).SetAsString(tr("Μη αναμενόμενο σφάλμα"));
            ErrorMDS->Post();
            failed << read;
        }
        // After a failure the half-filled row is still open, and the next Append would try to post
        // it, so it is dropped. After a successful Post the set is back in browse state and this
        // does nothing.
        if (Discount2FDS->State() == dsInsert || Discount2FDS->State() == dsEdit)
            Discount2FDS->Cancel();
    }
    // One message at the end lists all failed lines in full, while the error list behind the
    // button gives the reasons.
    if (!failed.isEmpty()) {
        ErrorBtn->setVisible(true);
        ShowMessageKind(tr("Δεν βρέθηκαν/αναγνώστηκαν οι εγγραφές:\r\n") + failed.join(QStringLiteral("\r\n")),
                        QString(), MessageIcon::Warning);
    }
}

void TDiscountForm::MenuFileImportClick()
{
    TCursorGuard cursor;
    const QString fileName = AskOpenFile(this);
    // A cancelled dialog gives an empty name. Only the bare file name, without its folder, goes
    // into the error texts.
    if (!fileName.isEmpty())
        ImportLines(TSupplierFtpDownload::ReadLines(fileName), QFileInfo(fileName).fileName());
}

void TDiscountForm::ErrorBtnClick()
{
    if (!ErrorMDS->Active() || ErrorMDS->IsEmpty())
        return;
    // Appending errors left the set on its last row, so it is rewound before it is handed over.
    ErrorMDS->First();
    ShowErrors(*ErrorMDS, windowTitle() + tr(" - Κατάσταση λαθών"));
}

// Fetches the file named in the settings and passes its lines to ImportLines. A result other than
// Failed or Downloaded goes by without a message.
void TDiscountForm::ImportFromFtp()
{
    TCursorGuard cursor;
    const TSupplierFtpDownload download = TSupplierFtpDownload::Run(
        IBTransaction(), GetAppInfoInt(QStringLiteral("DISC_FTP"), 0),
        GetAppInfoValue(QStringLiteral("DISC_FILE"), QString()), GetAppInfoValue(QStringLiteral("DISC_FOLDER"), QString()));
    if (download.Result == TSupplierFtpDownload::Failed) {
        // The wait cursor and the wait window go first, so that neither is in the way of the
        // message.
        cursor.Restore();
        TSupplierFtpDownload::HideWait();
        ShowMessageKind(tr("Σφάλμα κατά την λήψη του αρχείου"), QString(), MessageIcon::Error);
    } else if (download.Result == TSupplierFtpDownload::Downloaded) {
        ImportLines(download.Lines, GetAppInfoValue(QStringLiteral("DISC_FILE"), QString()));
    }
    // Reached after each of the results above, so the controls come back even when the download
    // failed.
    Controller()->SetControlsDisabled(false);
}

// Does unattended what a user would do in the window, on a local form that is destroyed on return.
// The order counts: the form is created, a record started, the supplier set, the lines imported
// and the record saved. The result is that of SaveRecord alone.
bool TDiscountForm::StartupDownload()
{
    TDiscountForm form;
    form.EnsureCreated();
    form.SetSaveWithoutQuestion(true);
    TSupplierFtpDownload::ShowWait(tr("Γίνεται λήψη προσφορών προμηθευτή."));
    TSupplierFtpDownload::ShowWait(QString(), tr("Διακομιστής FTP: ")
        + TSupplierFtpDownload::ServerDescription(form.IBTransaction(), GetAppInfoInt(QStringLiteral("DISC_FTP"), 0)));
    // Started here so that SaveRecord has a new record even when no lines arrive; ImportLines then
    // finds the insert under way and does not start another.
    form.Controller()->RunAction(T_GenBase::acNew, T_GenBase::pgRecord);
    // Has to precede the import, which asks for a supplier before it reads a line.
    form.SupplierCode = GetAppInfoValue(QStringLiteral("DISC_ACCCODE"), QString());
    form.ImportFromFtp();
    TSupplierFtpDownload::ShowWait(tr("Καταχώρηση προσφορών."));
    const bool saved = form.Controller()->SaveRecord();
    TSupplierFtpDownload::HideWait();
    return saved;
}
