/*
 * Builds the window that edits gift vouchers and, beside each, the barcodes of its coupons.
 * GiftVoucherFDS is the master and BarcodeFDS its detail, so the list follows the current voucher.
 * Barcodes typed by hand are posted through BarcodeFDS, while every import first turns its source
 * into plain text lines and hands them to ImportLines. Releasing a coupon that a till holds takes
 * two steps: AskRelease asks the clerk and notes the holder in m_released, then BarcodeFDS's
 * OnUpdateRecord drops that hold in the transaction that saves the row. File and terminal dialogs
 * are reached through replaceable function members.
 */
#include "GiftVoucherForm.h"

#include "BarcodeImport.h"

#include <devices/holders/SingleSelector.h>
#include <devices/holders/T_DeviceDM.h>
#include <devices/holders/T_TerminalDeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>
#include <devices/terminals/TerminalTransfer.h>
#include <documents/import/TerminalImport.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/MarkedCellDelegate.h>
#include <framework/recordforms/MultiSelect.h>
#include <framework/recordforms/RecTypeChooseForm.h>
#include <framework/recordforms/TableStatements.h>
#include <pos/services/TRetailGiftVouchers.h>
#include <pos/setup/PromotionControls.h>

#include <core/appfolder.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbmemo.h>
#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The two column names are shared by the field definitions, the grid, the status lookup and the
// hold checks. The insert statement in the constructor spells the same columns out as text, so a
// renamed column has to be changed there as well.
const QString Barcode = QStringLiteral("GVB_BARCODE");
const QString Status = QStringLiteral("GVB_STATUS");

// Builds a small in-memory table of code and text pairs, owned by the parent, for controls and
// fields that show a word in place of a number. The rows keep the order of the entries, which is
// the order a drop-down offers them in.
TdxMemData *CodeList(QObject *parent, const QString &name, const QList<std::pair<int, QString>> &entries)
{
    // The fields have to exist before Open, and the table has to be open before rows can be
    // appended.
    auto *list = new TdxMemData(parent);
    list->setObjectName(name);
    list->AddField(QStringLiteral("CODE"), ftInteger);
    list->AddField(QStringLiteral("TEXT"), ftString, 39);
    list->Open();
    for (const auto &[code, text] : entries) {
        list->Append();
        list->FieldByName(QStringLiteral("CODE")).SetAsInteger(code);
        list->FieldByName(QStringLiteral("TEXT")).SetAsString(text);
        list->Post();
    }
    // After the last Post the cursor stands on the last row, so it is moved back to the first
    // before the list is handed out.
    list->First();
    return list;
}

} // namespace

// Sets up both datasets, the controls and the hooks that tie them together. The initialiser list
// creates the code lists and the default dialogs; BarcodeStates has to be filled by the time the
// barcode fields are added, because the status text is looked up in it.
TGiftVoucherForm::TGiftVoucherForm(QWidget *parent)
    : T_DualParamForm(parent)
    , GiftVoucherFDS(new TFIBDataSet(this))
    , BarcodeFDS(new TFIBDataSet(this))
    , VoucherTypes(CodeList(this, QStringLiteral("VoucherTypes"), {{1, tr("Κανονική")}, {2, tr("Προπληρωμένη")}}))
    , BarcodeStates(CodeList(this, QStringLiteral("BarcodeStates"),
                             {{0, tr("Ελεύθερο")}, {1, tr("Εξαργυρώθηκε")}, {2, tr("Υπολείπεται")},
                              {3, tr("Δεσμευμένο")}}))
    , BarcodeSource(new TDataSource(this))
    , GridBarcodes(new TDBGrid(PanData))
    , BarcodeBar(new QToolBar(PanData))
    , EdSearch(new QLineEdit(PanData))
    , BtnSearch(new QPushButton(tr("Αναζήτηση"), PanData))
    , PickWorkbookFile([](QWidget *owner) {
        // A cancelled dialog gives an empty name, which ImportExcelClick takes as nothing to
        // import.
        return QFileDialog::getOpenFileName(owner, QString(), QString(),
                                            tr("Αρχεία Excel (*.xls *.xlsx);;Όλα τα αρχεία (*)"));
    })
    , PickExportFile(&ChooseExportFile)
    , ChooseRecordKind([](QWidget *owner) {
        // The result is returned however the chooser was closed; ImportTerminalClick stops when it
        // is 0.
        TRecTypeChooseForm chooser(owner);
        chooser.exec();
        return chooser.Result();
    })
    , ChooseTerminal([](QWidget *owner, const QStringList &terminals) { return ChooseOneLine(owner, terminals); })
    , ChooseOrders([](QWidget *owner, const QStringList &orders, QString &selection) {
        TMultiSelector selector(owner);
        selector.Items = orders;
        selector.Selection = selection;
        // The caller's selection is written only on OK. After a cancel it still holds what was
        // passed in, and the false result tells the caller to stop.
        if (selector.exec() != mrOk)
            return false;
        selection = selector.Selection;
        return true;
    })
{
    setObjectName(QStringLiteral("GiftVoucherForm"));
    setWindowTitle(tr("Δωροεπιταγές"));
    // Read once here for both money fields, the voucher's value and the coupon's balance, so a
    // format changed in the settings does not reach a window that is already open.
    const QString priceFormat = AppSettings().PriceFormat;

    GiftVoucherFDS->setObjectName(QStringLiteral("GiftVoucherFDS"));
    // To the server the two marks are ordinary SQL comments, so the statement also runs as it
    // stands. Any sort text put at the second mark comes before GV.GV_CODE and therefore has to
    // end with a comma.
    GiftVoucherFDS->SetSelectSQL(QStringLiteral("SELECT GV.* FROM GIFT_VOUCHER GV /*FLT1*/ ORDER BY /*ORD1*/ GV.GV_CODE"));
    SetTableStatements(*GiftVoucherFDS, QStringLiteral("GIFT_VOUCHER"), QStringLiteral("GV_ID"),
                       {QStringLiteral("GV_CODE"), QStringLiteral("GV_DESC"), QStringLiteral("GV_TYPE"),
                        QStringLiteral("GV_VALUE"), QStringLiteral("GV_DATE1"), QStringLiteral("GV_DATE2"),
                        QStringLiteral("GV_COMMENTS"), QStringLiteral("REC_VERSION")},
                       QStringLiteral("GIFT_VOUCHER_SEQ"));
    GiftVoucherFDS->SetNullFilter(QStringLiteral("GV.GV_ID = -1"));
    GiftVoucherFDS->AddField(QStringLiteral("GV_ID"), ftInteger).SetVisible(false);
    GiftVoucherFDS->AddField(QStringLiteral("GV_CODE"), ftString, 20).SetRequired(true);
    GiftVoucherFDS->FieldByName(QStringLiteral("GV_CODE")).SetDisplayLabel(tr("Κωδικός"));
    GiftVoucherFDS->AddField(QStringLiteral("GV_DESC"), ftString, 39).SetRequired(true);
    GiftVoucherFDS->FieldByName(QStringLiteral("GV_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    GiftVoucherFDS->AddField(QStringLiteral("GV_TYPE"), ftInteger).SetRequired(true);
    GiftVoucherFDS->FieldByName(QStringLiteral("GV_TYPE")).SetDisplayLabel(tr("Τύπος δωροεπιταγής"));
    GiftVoucherFDS->AddField(QStringLiteral("GV_VALUE"), ftFloat).SetDisplayFormat(priceFormat);
    GiftVoucherFDS->FieldByName(QStringLiteral("GV_VALUE")).SetDisplayLabel(tr("Αξία"));
    GiftVoucherFDS->AddField(QStringLiteral("GV_DATE1"), ftDate).SetRequired(true);
    GiftVoucherFDS->FieldByName(QStringLiteral("GV_DATE1")).SetDisplayLabel(tr("Έναρξη"));
    GiftVoucherFDS->AddField(QStringLiteral("GV_DATE2"), ftDate).SetRequired(true);
    GiftVoucherFDS->FieldByName(QStringLiteral("GV_DATE2")).SetDisplayLabel(tr("Λήξη"));
    GiftVoucherFDS->AddField(QStringLiteral("GV_COMMENTS"), ftMemo).SetVisible(false);
    GiftVoucherFDS->AddField(QStringLiteral("REC_VERSION"), ftInteger).SetVisible(false);
    // Called once the statements and all the fields are in place, and before the dataset is given
    // to the master source that the bound controls use.
    GiftVoucherFDS->Loaded();
    MasterSource().SetDataSet(GiftVoucherFDS);
    MasterGrid->SetColumns({{QStringLiteral("GV_CODE"), tr("Κωδικός"), 90, true},
                            {QStringLiteral("GV_DESC"), tr("Περιγραφή"), 200, true}});

    BarcodeFDS->setObjectName(QStringLiteral("BarcodeFDS"));
    // The rows come in the order of their keys, which are drawn from a sequence, so newly stored
    // coupons appear at the end of the list.
    BarcodeFDS->SetSelectSQL(QStringLiteral("SELECT GVB.* FROM GIFT_VOUCHER_BARCODE GVB WHERE GVB.GV_ID = :GV_ID "
                                            "ORDER BY GVB.GVB_ID"));
    SetTableStatements(*BarcodeFDS, QStringLiteral("GIFT_VOUCHER_BARCODE"), QStringLiteral("GVB_ID"),
                       {QStringLiteral("GV_ID"), Barcode, QStringLiteral("GVB_BALANCE"), Status,
                        QStringLiteral("REC_VERSION")});
    // These two calls follow SetTableStatements so that they have the last word: the refresh
    // statement is emptied and the insert is replaced by one that draws GVB_ID on the server.
    BarcodeFDS->SetRefreshSQL(QString());
    // The statement itself supplies the key and a REC_VERSION of 0, so whatever the row holds in
    // these two fields is not used for an insert.
    BarcodeFDS->SetInsertSQL(QStringLiteral(
        "INSERT INTO GIFT_VOUCHER_BARCODE (GV_ID, GVB_ID, GVB_BARCODE, GVB_BALANCE, GVB_STATUS, REC_VERSION) "
        "VALUES (:GV_ID, GEN_ID(GIFT_VOUCHER_BARCODE_SEQ, 1), :GVB_BARCODE, :GVB_BALANCE, :GVB_STATUS, 0)"));
    BarcodeFDS->AddField(QStringLiteral("GV_ID"), ftInteger).SetVisible(false);
    BarcodeFDS->AddField(QStringLiteral("GVB_ID"), ftInteger).SetVisible(false);
    BarcodeFDS->AddField(Barcode, ftString, 25).SetDisplayLabel(tr("Barcode"));
    BarcodeFDS->AddField(QStringLiteral("GVB_BALANCE"), ftFloat).SetDisplayFormat(priceFormat);
    BarcodeFDS->FieldByName(QStringLiteral("GVB_BALANCE")).SetDisplayLabel(tr("Υπόλοιπο"));
    BarcodeFDS->AddField(Status, ftInteger).SetVisible(false);
    BarcodeFDS->AddField(QStringLiteral("REC_VERSION"), ftInteger).SetVisible(false);
    // STATUS_TEXT is not a stored column: it shows the TEXT whose CODE equals the row's status. A
    // status of 2, for example, appears as "Υπολείπεται".
    BarcodeFDS->AddLookupField(QStringLiteral("STATUS_TEXT"), ftString, 39, Status, BarcodeStates,
                               QStringLiteral("CODE"), QStringLiteral("TEXT"))
        .SetDisplayLabel(tr("Κατάσταση"));
    // A new coupon starts free (status 0) with a zero balance. Setting the status here also passes
    // through CheckStatusChange, which sees a change from "no value" to 0 and lets it through
    // without a question.
    BarcodeFDS->OnNewRecord = [](TDataSet &row) {
        row.FieldByName(Status).SetAsInteger(0);
        row.FieldByName(QStringLiteral("GVB_BALANCE")).SetAsFloat(0);
        row.FieldByName(QStringLiteral("REC_VERSION")).SetAsInteger(0);
    };
    BarcodeFDS->BeforePost = [](TDataSet &row) { CheckVoucherBarcode(row); };
    // Held is the tills' status: the clerk releases a hold in words, never gives one.
    BarcodeFDS->FieldByName(Status).OnValidate = [this](TField &field) { CheckStatusChange(field); };
    // Deleting a held coupon releases it too, so the same question is asked as for a change of
    // status. Abort leaves the row in place when the clerk declines or a running till guards the
    // hold.
    BarcodeFDS->BeforeDelete = [this](TDataSet &row) {
        if (row.FieldByName(Status).AsInteger() == TRetailGiftVouchers::Held && !AskRelease())
            Abort();
    };
    // A released hold's row goes in the transaction that changes the coupon's status,
    // which finds the coupon only as the window read it (held by the same till).
    BarcodeFDS->OnUpdateRecord = [this](const TFIBUpdate &update) {
        // The stored status decides, not the edited one. A row with no old status counts as not
        // held, which lets new rows pass straight on to their statement.
        const bool wasHeld = !update.OldValue(Status).isNull() && update.OldValue(Status).toInt() == TRetailGiftVouchers::Held;
        // Only a delete, or a status that leaves held, touches the hold. A held coupon saved with
        // just its balance changed keeps both its status and its hold.
        if (wasHeld && (update.Kind() == ukDelete || update.Value(Status).toInt() != TRetailGiftVouchers::Held)) {
            const qint32 id = update.OldValue(QStringLiteral("GVB_ID")).toInt();
            // Gives the holder noted by AskRelease, or an empty text when no till was found
            // holding the coupon. In the latter case a DropHold that removes nothing is no error,
            // because there was no named hold to remove.
            const QString holder = m_released.value(id);
            // A till started again since the clerk released it guards its hold again.
            fb::Transaction &transaction = *update.DataSet().Transaction();
            // The guard was already tested when the clerk was asked, but time passes between that
            // answer and the save, so it is tested again here. The exception stops the update
            // before the hold is dropped.
            if (transaction.connection() && TRetailGiftVouchers::Guarded(*transaction.connection(), id))
                throw DataSetError(GuardedText(update.OldValue(Barcode).toString(), TRetailGiftVouchers::ReadHold(transaction, id)));
            // Only the hold the clerk was told of: another till's, taken since, stays.
            if (!TRetailGiftVouchers::DropHold(*update.DataSet().Transaction(), id, holder) && !holder.isEmpty())
                throw DataSetError(tr("Το κουπόνι %1 το δέσμευσε στο μεταξύ άλλο ταμείο: δεν αποδεσμεύτηκε.")
                                       .arg(update.OldValue(Barcode).toString()));
        }
        // Reached for ordinary rows and after a successful release alike: the row's own insert,
        // update or delete then runs as usual.
        return TUpdateAction::RunStatement;
    };
    // A save refused over a coupon a till changed names the till that holds it.
    BarcodeFDS->OnRowChanged = [](const TFIBUpdate &update) {
        const TVoucherHold hold = TRetailGiftVouchers::ReadHold(*update.DataSet().Transaction(),
                                                                update.OldValue(QStringLiteral("GVB_ID")).toInt());
        // Without a hold there is no till to name, so no text of its own is given.
        if (!hold.Found)
            return QString();
        return tr("Το κουπόνι έχει δεσμευτεί για πληρωμή στο ταμείο %1 από %2.").arg(hold.Till, HoldTime(hold));
    };
    // Makes the list a detail of the voucher: the parameter GV_ID of its select takes its value
    // from the master's field of the same name.
    BarcodeFDS->SetDataSource(&MasterSource());
    BarcodeFDS->Loaded();
    BarcodeSource->SetDataSet(BarcodeFDS);

    GridBarcodes->setObjectName(QStringLiteral("GridBarcodes"));
    GridBarcodes->SetDataSource(BarcodeSource);
    GridBarcodes->SetColumns({{Barcode, tr("Barcode"), 160, true},
                              {QStringLiteral("GVB_BALANCE"), tr("Υπόλοιπο"), 90, true},
                              {QStringLiteral("STATUS_TEXT"), tr("Κατάσταση"), 120, true}});
    GridBarcodes->setMinimumHeight(160);
    // The new delegate wraps the one the grid already has, so that one has to be fetched before it
    // is replaced. It asks IsRedeemedRow while painting, so a change of status shows without any
    // bookkeeping here.
    auto *struck = new TMarkedCellDelegate(
        GridBarcodes->itemDelegate(), [this](const QModelIndex &index) { return IsRedeemedRow(index.row()); },
        QColor(204, 102, 0), GridBarcodes);
    struck->SetMarkedFont(false, true);
    GridBarcodes->setItemDelegate(struck);

    // The order of the entries decides where they land: the first two and the last go to the bar,
    // those between them to the button grid, and all of them to the list's menu. The two entries
    // with the same text differ in their source, first the store server and then the store
    // terminal.
    const QList<std::pair<QString, std::function<void()>>> entries{
        {tr("Νέα εγγραφή"), [this] { NewBarcodeClick(); }},
        {tr("Διαγραφή εγγραφής"), [this] { DeleteBarcodeClick(); }},
        {tr("Εισαγωγή από αρχείο"), [this] { ImportFileClick(); }},
        {tr("Εισαγωγή απο Excel"), [this] { ImportExcelClick(); }},
        {tr("Εισαγωγή απο Φορ. Τερματικό"), [this] { ImportStoreServerClick(); }},
        {tr("Εισαγωγή απο Φορ. Τερματικό"), [this] { ImportTerminalClick(); }},
        {tr("Εξαγωγή σε αρχείο"), [this] { ExportFileClick(); }}};
    BarcodeBar->setObjectName(QStringLiteral("BarcodeBar"));
    BarcodeBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The list's own commands in the bar, the four imports under it two by two, so that
    // every command shows however narrow the window.
    auto *imports = new QGridLayout;
    imports->setSpacing(2);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto &[text, run] = entries.at(i);
        if (i < 2 || i == entries.size() - 1) {
            BarcodeBar->addAction(text, this, run);
            continue;
        }
        auto *button = new QToolButton(PanData);
        button->setText(text);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, run);
        // Entries 2 to 5 fill two columns row by row: entry 2 goes to row 0, column 0, entry 3 to
        // row 0, column 1, entry 4 to row 1, column 0 and entry 5 to row 1, column 1. Another
        // import added among them continues the pattern.
        imports->addWidget(button, int(i - 2) / 2, int(i - 2) % 2, Qt::AlignLeft);
    }
    GridMenu(*GridBarcodes, *this, entries);

    EdSearch->setObjectName(QStringLiteral("EdSearch"));
    BtnSearch->setObjectName(QStringLiteral("BtnSearch"));
    connect(BtnSearch, &QPushButton::clicked, this, &TGiftVoucherForm::SearchClick);
    connect(EdSearch, &QLineEdit::returnPressed, this, &TGiftVoucherForm::SearchClick);

    auto *type = new TDBLookupComboBox(PanData);
    type->setObjectName(QStringLiteral("GV_TYPE"));
    type->SetDataSource(&MasterSource());
    type->SetDataField(QStringLiteral("GV_TYPE"));
    // The box stores the CODE in the voucher's GV_TYPE and shows the TEXT; its list comes from a
    // second source, apart from the record being edited.
    auto *typeSource = new TDataSource(this);
    typeSource->SetDataSet(VoucherTypes);
    type->SetListSource(typeSource);
    type->SetKeyField(QStringLiteral("CODE"));
    type->SetListField(QStringLiteral("TEXT"));
    auto *text = new TDBMemo(PanData);
    text->setObjectName(QStringLiteral("GV_COMMENTS"));
    text->SetDataSource(&MasterSource());
    text->SetDataField(QStringLiteral("GV_COMMENTS"));
    text->setMinimumHeight(60);
    text->setMaximumHeight(90);

    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός"), BoundControl<TDBEdit>(MasterSource(), QStringLiteral("GV_CODE"), PanData));
    form->addRow(tr("Περιγραφή"), BoundControl<TDBEdit>(MasterSource(), QStringLiteral("GV_DESC"), PanData));
    form->addRow(tr("Τύπος δωροεπιταγής"), type);
    form->addRow(tr("Αξία"), BoundControl<TDBEdit>(MasterSource(), QStringLiteral("GV_VALUE"), PanData));
    auto *dates = new QHBoxLayout;
    dates->addWidget(BoundControl<TDBDateEdit>(MasterSource(), QStringLiteral("GV_DATE1"), PanData));
    dates->addWidget(new QLabel(tr("Λήξη"), PanData));
    dates->addWidget(BoundControl<TDBDateEdit>(MasterSource(), QStringLiteral("GV_DATE2"), PanData));
    dates->addStretch(1);
    form->addRow(tr("Έναρξη"), dates);
    form->addRow(tr("Κείμενο"), text);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(tr("Barcode"), PanData));
    search->addWidget(EdSearch, 1);
    search->addWidget(BtnSearch);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addWidget(BarcodeBar);
    layout->addLayout(imports);
    layout->addLayout(search);
    // The grid alone has a stretch factor, so it takes the extra height when the window grows.
    layout->addWidget(GridBarcodes, 1);

    TFormAction &action = FormAction();
    // The handler already in place is copied into the lambda before the assignment replaces it,
    // and runs first, so the values set here win. The row is compared by address because the
    // voucher defaults must not go to another dataset that uses this hook.
    action.OnDefaultValues = [this, inherited = action.OnDefaultValues](TDataSet &row) {
        if (inherited)
            inherited(row);
        if (&row == GiftVoucherFDS) {
            row.FieldByName(QStringLiteral("GV_TYPE")).SetAsInteger(1);
            row.FieldByName(QStringLiteral("REC_VERSION")).SetAsInteger(0);
        }
    };
    // The empty row an import or "Νέα εγγραφή" left open is no barcode to store.
    action.BeforePost = [this, inherited = action.BeforePost](bool &result) {
        // Modified tells an untouched row from one with typed data: only the former is cancelled,
        // before the inherited handler runs; the latter stays to be stored.
        if (BarcodeFDS->State() == dsInsert && !BarcodeFDS->Modified())
            BarcodeFDS->Cancel();
        if (inherited)
            inherited(result);
    };
    SetClientSize(QSize(760, 480));
}

TGiftVoucherForm::~TGiftVoucherForm() = default;

// Tells whether there is a voucher for barcodes to belong to. A voucher still being inserted
// counts, even when the table has no other record. Adding, importing and exporting depend on it,
// while delete and search look at the barcode list itself.
bool TGiftVoucherForm::HasVoucher() const
{
    return GiftVoucherFDS->Active() && (GiftVoucherFDS->State() == dsInsert || !GiftVoucherFDS->IsEmpty());
}

// Runs as the status field's validation, before the change is accepted. A missing value is treated
// as -1, a code outside the status list. Free to redeemed passes unasked, any other status to held
// is refused with a message, and held to free goes to AskRelease, whose refusal aborts the change.
void TGiftVoucherForm::CheckStatusChange(TField &field)
{
    const QVariant before = field.OldValue();
    const int from = before.isNull() ? -1 : before.toInt();
    const int to = field.IsNull() ? -1 : field.AsInteger();
    if (to == TRetailGiftVouchers::Held && from != TRetailGiftVouchers::Held)
        ShowErrorAbort(tr("Την κατάσταση «Δεσμευμένο» τη δίνει μόνο το ταμείο που πληρώνεται με το κουπόνι"));
    if (from == TRetailGiftVouchers::Held && to != TRetailGiftVouchers::Held && !AskRelease())
        Abort();
}

QString TGiftVoucherForm::GuardedText(const QString &code, const TVoucherHold &hold)
{
    // Both values go into one arg call, so a percent sign followed by a digit inside a barcode is
    // not mistaken for a place to fill in.
    return tr("Το κουπόνι %1 το κρατά η ανοικτή απόδειξη του ταμείου %2, που λειτουργεί: δεν αποδεσμεύεται από εδώ. "
              "Αποδεσμεύεται στο ταμείο, όταν η πληρωμή του αφαιρεθεί ή η απόδειξη ακυρωθεί.")
        .arg(code, hold.Found ? hold.Till : tr("(άγνωστο)"));
}

// Asks about the current barcode row and returns true only after a clear yes. Nothing is changed
// in the database here: the holder is just remembered, and the hold is dropped when the row is
// saved. Both the status check and the delete hook rely on it.
bool TGiftVoucherForm::AskRelease()
{
    const QString code = BarcodeFDS->FieldByName(Barcode).AsString();
    const qint32 id = BarcodeFDS->FieldByName(QStringLiteral("GVB_ID")).AsInteger();
    const TVoucherHold hold = TRetailGiftVouchers::ReadHold(*BarcodeFDS->Transaction(), id);
    // A till that runs keeps its hold: its receipt would be paid with a voucher
    // another till may pay with too.
    if (fb::Connection *connection = BarcodeFDS->Transaction()->connection();
        connection && TRetailGiftVouchers::Guarded(*connection, id)) {
        ShowMessageKind(GuardedText(code, hold), QString(), MessageIcon::Warning);
        return false;
    }
    const QString held = hold.Found
        ? tr("Το κουπόνι %1 είναι δεσμευμένο για πληρωμή στο ταμείο %2 από %3.").arg(code, hold.Till, HoldTime(hold))
        : tr("Το κουπόνι %1 είναι δεσμευμένο για πληρωμή χωρίς να το κρατά κάποιο ταμείο.").arg(code);
    const QString text = held + QStringLiteral("\r\n")
        + tr("Αν αποδεσμευτεί, η απόδειξη που το κρατά δεν θα πληρωθεί με αυτό, ούτε όταν το ταμείο ξεκινήσει ξανά.")
        + QStringLiteral("\r\n") + tr("Να αποδεσμευτεί;");
    // No is the preselected answer, so a hasty Enter keeps the hold.
    if (AskQuestion(text, QString(), mrNo) != mrYes)
        return false;
    // Stores which till the clerk was told about. OnUpdateRecord passes this holder to DropHold,
    // so that a hold taken by another till in the meantime is not removed on the strength of this
    // answer.
    if (hold.Found)
        m_released.insert(BarcodeFDS->FieldByName(QStringLiteral("GVB_ID")).AsInteger(), hold.Holder);
    return true;
}

QString TGiftVoucherForm::HoldTime(const TVoucherHold &hold)
{
    return hold.Since.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Called from the grid's painting, so it has to cope with a closed dataset, a missing field and a
// row beyond those fetched. It reads the value by row index and leaves the current record where it
// is.
bool TGiftVoucherForm::IsRedeemedRow(int row)
{
    const TField *status = BarcodeFDS->FindField(Status);
    return BarcodeFDS->Active() && status && row >= 0 && row < BarcodeFDS->FetchedCount()
           && BarcodeFDS->ValueAt(row, *status).toInt() == 1;
}

// Leaves an empty row open for typing. If nothing is entered, the form's BeforePost or the export
// cancels it.
void TGiftVoucherForm::NewBarcodeClick()
{
    if (HasVoucher())
        BarcodeFDS->Append();
}

// The question about a held coupon comes from the dataset's BeforeDelete hook, so it need not be
// asked here.
void TGiftVoucherForm::DeleteBarcodeClick()
{
    if (BarcodeFDS->Active() && !BarcodeFDS->IsEmpty())
        BarcodeFDS->Delete();
}

void TGiftVoucherForm::SearchClick()
{
    if (!BarcodeFDS->Active())
        return;
    const QString text = EdSearch->text();
    const TField &barcode = BarcodeFDS->FieldByName(Barcode);
    // The loop sees fetched rows only; without this call a barcode further down a long list would
    // be reported as not found.
    BarcodeFDS->FetchAll();
    for (int row = 0; row < BarcodeFDS->FetchedCount(); ++row) {
        if (BarcodeFDS->ValueAt(row, barcode).toString() == text) {
            // Rows are counted from 0 here but record numbers from 1, so a match at row 0 makes
            // record 1 current. The first match wins, and the comparison is exact, including case
            // and spaces.
            BarcodeFDS->SetRecNo(row + 1);
            return;
        }
    }
    ShowMessageKind(tr("To barcode ") + text + tr(" δεν βρέθηκε"), QString(), MessageIcon::Warning);
}

// The common end of all the imports. Each run replaces the errors of the one before; without a
// voucher it returns early and the earlier errors remain.
void TGiftVoucherForm::ImportLines(const QStringList &lines)
{
    if (!HasVoucher())
        return;
    m_errors = ImportBarcodes(*BarcodeFDS, lines);
    if (m_errors.isEmpty())
        return;
    if (AskQuestion(tr("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των σφαλμάτων;"), QString(), mrYes) != mrYes)
        return;
    // The error window takes rows of cells, so each message becomes a row with a single cell under
    // the one column defined below.
    QList<QStringList> rows;
    for (const QString &error : std::as_const(m_errors))
        rows.append({error});
    ShowImportErrors(QStringLiteral("ErrorsMD"), {{QStringLiteral("COMMENT"), tr("Αιτιολογία"), 63}}, rows,
                     tr("Εισαγωγή κινήσεων παραστατικού - Κατάσταση λαθών"), this);
}

void TGiftVoucherForm::ImportFileClick()
{
    QStringList lines;
    if (ReadBarcodeFile(ImportFileChooser()(this), lines))
        ImportLines(lines);
}

void TGiftVoucherForm::ImportExcelClick()
{
    const QString fileName = PickWorkbookFile(this);
    if (fileName.isEmpty())
        return;
    QStringList lines;
    QString error;
    bool read = false;
    {
        // The block ends the hourglass before a message or question is shown, so the user gets the
        // normal cursor back to answer it.
        TCursorGuard hourglass;
        read = WorkbookColumnLines(fileName, lines, error);
    }
    if (!read) {
        ShowMessageKind(tr("Σφάλμα κατά την ανάγνωση του αρχείου") + QStringLiteral("\n") + error, QString(),
                        MessageIcon::Error);
        return;
    }
    ImportLines(lines);
}

void TGiftVoucherForm::ImportStoreServerClick()
{
    QStringList lines;
    if (StoreDocumentLines(this, lines))
        ImportLines(lines);
}

// Goes from the kind of record to the terminal, receives its data, lets the user pick among the
// orders of that kind and imports their barcodes. Any choice that is declined ends the import with
// the list unchanged.
void TGiftVoucherForm::ImportTerminalClick()
{
    const int kind = ChooseRecordKind(this);
    if (kind == 0)
        return;
    const std::vector<TTransferTerminal> terminals = ReadTransferTerminals(IBTransaction(), HolderKind::StoreTerminal);
    const int chosen = ChooseTerminal(this, TransferTerminalLines(terminals));
    // Covers both a cancelled choice (-1) and an index past the end, so the access below stays
    // within the list.
    if (chosen < 0 || chosen >= int(terminals.size()))
        return;
    const TTransferTerminal &terminal = terminals.at(size_t(chosen));
    T_TerminalDeviceDM *holder = FindTerminalHolder(terminal.RowId);
    // A terminal can be listed without having a holder or a driver in this program, so both are
    // tested before the driver is used.
    if (!holder || !holder->Driver) {
        ShowMessageKind(NoDriverText(holder, terminal.Description), QString(), MessageIcon::Error);
        return;
    }
    QStringList lines;
    {
        T_DeviceDM &driver = *holder->Driver;
        // This object and the hourglass last until the end of the block. The lines are collected
        // in a variable outside it, so ImportLines runs after both are gone.
        const TDriverErrorTakeover messages(driver, nullptr);
        TCursorGuard hourglass;
        // The order file is read only after the transfer has succeeded, so a failed one does not
        // lead to importing what an earlier transfer left behind.
        if (!driver.Receive(1))
            return;
        QList<TTerminalOrder> orders;
        QString error;
        if (!ReadPalmOrderFile()(TerminalOrderFileName(ProgramFolder(), driver.DeviceNumber), orders, error)) {
            if (!error.isEmpty())
                ShowMessageKind(error, QString(), MessageIcon::Error);
            return;
        }
        const QList<TTerminalOrder> ofKind = OrdersOfKind(orders, kind);
        if (ofKind.isEmpty())
            return;
        // All orders are ticked to begin with, so confirming the dialog unchanged imports every
        // order of the chosen kind.
        QString selection = AllNumbers(int(ofKind.size()));
        if (!ChooseOrders(this, TerminalDocumentChoice(ofKind, kind).Texts, selection))
            return;
        // The selection refers to positions in ofKind, the list the dialog was filled from, so
        // this same filtered list has to be passed and not the full one.
        lines = VoucherTerminalLines(ofKind, selection);
    }
    if (!lines.isEmpty())
        ImportLines(lines);
}

void TGiftVoucherForm::ExportFileClick()
{
    if (!HasVoucher())
        return;
    // The proposed name is made from the voucher's description, and an empty result means the
    // dialog was cancelled. The name is asked for before the empty row is cancelled, so backing
    // out leaves the list as it was.
    const QString fileName =
        PickExportFile(this, ExportFileProposal(GiftVoucherFDS->FieldByName(QStringLiteral("GV_DESC")).AsString()));
    if (fileName.isEmpty())
        return;
    // The empty row an import or "Νέα εγγραφή" left open is no barcode.
    if (BarcodeFDS->State() == dsInsert && !BarcodeFDS->Modified())
        BarcodeFDS->Cancel();
    ExportBarcodeList(*BarcodeFDS, Barcode, fileName);
}
