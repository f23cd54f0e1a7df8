/*
 * Edits the parameters of POS groups, one POSSETUP row at a time, on tabbed pages beside the grid
 * of groups. LoadParams unpacks the row into the controls and SaveParams packs them back, so the
 * two must agree on every encoding. Payment modes live in their own table: new ones are collected
 * in SaveParams and inserted around the cache update. Transaction types are an in-memory list that
 * is stored as text in PS_TRANSACTION. FormCreate fills the lists these steps rely on before it
 * runs the inherited part.
 */
#include "PosSetupForm.h"

#include "KeyMessageHook.h"
#include "PosGroupRules.h"
#include "PosSetKeyForm.h"

#include <devices/peripherals/T_KeyboardDM.h>

#include <framework/recordforms/TableStatements.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dbmemo.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/forms/FormAction.h>
#include <core/settings/PrintLists.h>
#include <core/appfolder.h>
#include <core/text/codepages.h>
#include <core/text/debugtrace.h>
#include <core/text/textfiles.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

using namespace PosGroupRules;

namespace {

// The columns the form writes; the key, the version and the columns of other
// editors stay out.
QStringList GroupColumns()
{
    // A column given a default in NewGroupDefaults is thereby written as well; one without a
    // default has to be added to the list below.
    QStringList columns;
    for (const auto &[column, value] : NewGroupDefaults()) {
        if (column != u"PS_BONUSMODE")
            columns << column;
    }
    columns << QStringLiteral("PS_DESC") << QStringLiteral("PS_FOOTER") << QStringLiteral("PS_HEADER")
            << QStringLiteral("PS_TRANSACTION") << QStringLiteral("PS_DAILYPRINTER") << QStringLiteral("PS_COUPFORM")
            << QStringLiteral("PS_COUPPRID") << QStringLiteral("PS_PRINTERCOMMAND");
    return columns;
}

bool IsTrueText(const TField *field)
{
    // A missing column, and any text other than T, counts as off.
    return field && field->AsString() == u"T";
}

QString Flag(bool on)
{
    // A cleared box is stored as F, so a flag that was null becomes F with the first save.
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

// A page whose controls scroll when the window is small. Its size hint is that of
// its controls, so that the window opens as large as its largest page needs where
// the screen has room for it.
class TPageArea final : public QScrollArea
{
public:
    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        // Counted on both sides. It is 0 for the frameless areas made by ScrollPage, but keeps the
        // hint right should a frame be set.
        const int frame = 2 * frameWidth();
        return content ? content->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

QWidget *ScrollPage(QWidget *content)
{
    auto *scroll = new TPageArea;
    // Lets the page grow with the window; without it the content would stay at its own size in a
    // larger tab.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// The position of an id in the printer list, -1 when it is not there.
int PrinterPlace(const QVariant &id)
{
    // A null would turn into 0 below and could match a printer whose PR_ID is 0.
    if (id.isNull())
        return -1;
    const QList<TPrintersRec> &printers = PrintersList();
    for (int i = 0; i < printers.size(); ++i) {
        if (printers.at(i).PR_ID == id.toInt())
            return i;
    }
    return -1;
}

// The inverse of PrinterPlace. Position -1, a combo box without a choice, gives an empty value, so
// the column is stored as null.
QVariant PrinterIdAt(int place)
{
    const QList<TPrintersRec> &printers = PrintersList();
    return place >= 0 && place < printers.size() ? QVariant(printers.at(place).PR_ID) : QVariant();
}

} // namespace

// Sets up the datasets first, then the pages, and last the handlers around the cache update. Each
// handler keeps the one that was there before and calls it first.
TPosSetupForm::TPosSetupForm(QWidget *parent)
    : T_DualParamForm(parent)
    , PosSetupFDS(new TFIBDataSet(this))
    , PayModeFDS(new TFIBDataSet(this))
    , PayModeSource(new TDataSource(this))
    , TransactionMDS(new TdxMemData(this))
    , TransactionSource(new TDataSource(this))
    , Pages(new QTabWidget(PanData))
{
    setObjectName(QStringLiteral("TPosSetupForm"));
    setWindowTitle(tr("Ομάδες - Παράμετροι Ταμειακών Συστημάτων"));

    PosSetupFDS->setObjectName(QStringLiteral("PosSetupFDS"));
    PosSetupFDS->SetSelectSQL(QStringLiteral("SELECT * FROM POSSETUP PS WHERE /*FLT1*/ PS.PS_TYPE = 0 "
                                             "ORDER BY /*ORD1*/ PS.PS_ID"));
    SetTableStatements(*PosSetupFDS, QStringLiteral("POSSETUP"), QStringLiteral("PS_ID"), GroupColumns(),
                       QStringLiteral("POSSETUP_SEQ"), false);
    // A group is never removed: its delete writes the row back as it is.
    PosSetupFDS->SetDeleteSQL(QStringLiteral("UPDATE POSSETUP SET PS_DESC = PS_DESC WHERE PS_ID = :OLD_PS_ID"));
    PosSetupFDS->AddField(QStringLiteral("PS_ID"), ftInteger).SetVisible(false);
    PosSetupFDS->AddField(QStringLiteral("PS_DESC"), ftString, 19).SetRequired(true);
    PosSetupFDS->FieldByName(QStringLiteral("PS_DESC")).SetDisplayLabel(tr("Περιγραφή Ομάδας"));
    PosSetupFDS->Loaded();
    MasterSource().SetDataSet(PosSetupFDS);
    MasterGrid->SetColumns({{QStringLiteral("PS_DESC"), tr("Περιγραφή Ομάδας"), 160, true}});

    PayModeFDS->setObjectName(QStringLiteral("PayModeFDS"));
    // The left join lists each payment mode of the wanted kind even when the group has no
    // POSPAYMODE row for it. PP_PM_ID is then null, which is how SaveParams tells a mode to insert
    // from one to update.
    PayModeFDS->SetSelectSQL(QStringLiteral(
        "SELECT PM.PM_ID, PM.PM_CODE, PM.PM_DESC, PP.PM_ID AS PP_PM_ID, PP.PS_ID AS PP_PS_ID, PP.PP_NO, PP.PP_EFTPOS_ID "
        "FROM PAYMODE PM JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID "
        "LEFT JOIN POSPAYMODE PP ON PP.PM_ID = PM.PM_ID AND PP.PS_ID = :PS_ID "
        "WHERE PK.PK_TYPE = 2 ORDER BY PM.PM_CODE"));
    // For a mode without a row PP_PS_ID is null, and a comparison with null matches nothing, so
    // this statement changes no row. Such modes are left to insertPendingPayModes.
    PayModeFDS->SetModifySQL(QStringLiteral("UPDATE POSPAYMODE SET PP_NO = :PP_NO, PP_EFTPOS_ID = :PP_EFTPOS_ID "
                                            "WHERE PS_ID = :PP_PS_ID AND PM_ID = :OLD_PM_ID"));
    PayModeFDS->AddField(QStringLiteral("PM_ID"), ftInteger).SetVisible(false);
    PayModeFDS->AddField(QStringLiteral("PM_CODE"), ftInteger).SetDisplayLabel(tr("Κωδ."));
    PayModeFDS->FieldByName(QStringLiteral("PM_CODE")).SetReadOnly(true);
    PayModeFDS->AddField(QStringLiteral("PM_DESC"), ftString, 29).SetDisplayLabel(tr("Τρόπος Πληρωμής"));
    PayModeFDS->FieldByName(QStringLiteral("PM_DESC")).SetReadOnly(true);
    PayModeFDS->AddField(QStringLiteral("PP_PM_ID"), ftInteger).SetVisible(false);
    PayModeFDS->AddField(QStringLiteral("PP_PS_ID"), ftInteger).SetVisible(false);
    PayModeFDS->AddField(QStringLiteral("PP_NO"), ftInteger).SetDisplayLabel(tr("ΚΚ (POS)"));
    PayModeFDS->AddField(QStringLiteral("PP_EFTPOS_ID"), ftInteger).SetDisplayLabel(tr("EFT POS"));
    // The current group supplies :PS_ID, so the list follows the row chosen in the master grid.
    PayModeFDS->SetDataSource(&MasterSource());
    // The list is fixed by the query, so a new line started in the grid is refused.
    PayModeFDS->BeforeInsert = [this](TDataSet &) {
        if (!m_payModeInsertAllowed)
            Abort();
    };
    PayModeSource->SetDataSet(PayModeFDS);

    TransactionMDS->setObjectName(QStringLiteral("TransactionMDS"));
    TransactionMDS->AddField(QStringLiteral("PTR_CODE"), ftString, 15).SetDisplayLabel(tr("Κωδ"));
    TransactionMDS->FieldByName(QStringLiteral("PTR_CODE")).SetReadOnly(true);
    TransactionMDS->AddField(QStringLiteral("PTR_DESC"), ftString, 39).SetDisplayLabel(tr("Τύπος Συναλλαγής"));
    TransactionMDS->FieldByName(QStringLiteral("PTR_DESC")).SetReadOnly(true);
    TransactionMDS->AddField(QStringLiteral("DS2_ID"), ftInteger).SetDisplayLabel(tr("Κωδικός"));
    TransactionMDS->SetSortedField(QStringLiteral("PTR_CODE"));
    // Only FormCreate adds rows here; the user can just fill in the series of an existing type.
    TransactionMDS->BeforeInsert = [this](TDataSet &) {
        if (!m_fillingTransactions)
            Abort();
    };
    // A series typed by the user goes into PS_TRANSACTION at once. Posts made while a group is
    // being shown must not, or merely looking at a group would put it in edit state.
    TransactionMDS->AfterPost = [this](TDataSet &) {
        if (!Loading() && !m_fillingTransactions)
            storeTransactions();
    };
    TransactionSource->SetDataSet(TransactionMDS);

    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(ScrollPage(buildGeneralPage()), tr("Γενικές"));
    Pages->addTab(ScrollPage(buildRetailPage()), tr("Λιανικής"));
    Pages->addTab(ScrollPage(buildLimitsPage()), tr("Περιορισμοί"));
    Pages->addTab(ScrollPage(buildReceiptPage()), tr("Εκτύπωση Απόδειξης"));
    Pages->addTab(ScrollPage(buildSpecialPage()), tr("Ειδικές Λειτουργίες"));
    Pages->addTab(ScrollPage(buildDailyPage()), tr("Ημερήσιες αναφορές"));
    Pages->addTab(ScrollPage(buildCouponPage()), tr("Κουπόνια"));
    Pages->addTab(ScrollPage(buildProductionPage()), tr("Διαχείριση Παραγωγής"));
    // Added without a scroll area, because the key hook compares Pages->currentWidget() with
    // KeyboardTab. TouchTab sits inside a scroll area, so the same comparison would fail for it.
    KeyboardTab = buildKeyboardPage();
    Pages->addTab(KeyboardTab, tr("Πληκτρολόγιο"));
    TouchTab = buildTouchPage();
    Pages->addTab(ScrollPage(TouchTab), tr("Touch Screen"));
    Pages->addTab(buildPaymentPage(), tr("Τρόποι Πληρωμής"));
    Pages->addTab(buildTransactionPage(), tr("Τύποι Συναλλαγής"));
    auto *layout = new QVBoxLayout(PanData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);

    TFormAction &action = FormAction();
    // The capture copies the old handler before the assignment replaces it. It runs first, so
    // where both set a column the group defaults win.
    action.OnDefaultValues = [this, inherited = action.OnDefaultValues](TDataSet &row) {
        if (inherited)
            inherited(row);
        // The handler is told which dataset has the new row, and only groups take these defaults.
        if (&row != PosSetupFDS)
            return;
        for (const auto &[column, value] : NewGroupDefaults()) {
            if (TField *field = row.FindField(column))
                field->SetValue(value);
        }
    };
    // Writes the modes that SaveParams collected, so SaveParams has to run before this.
    action.BeforeCacheUpd = [this, inherited = action.BeforeCacheUpd](TApplyMode mode) {
        if (inherited)
            inherited(mode);
        insertPendingPayModes();
    };
    action.AfterCacheUpd = [this, inherited = action.AfterCacheUpd](TApplyMode mode) {
        if (inherited)
            inherited(mode);
        // Cleared so that the next save does not insert the same modes twice. The refresh then
        // reads the new rows back with their PP_PM_ID, and from then on they are updated instead.
        m_pendingPayModes.clear();
        RefreshPayModes();
    };
}

TPosSetupForm::~TPosSetupForm() = default;

QCheckBox *TPosSetupForm::box(const QString &caption, const QString &name)
{
    auto *check = new QCheckBox(caption);
    check->setObjectName(name);
    // clicked is sent for the user's clicks but not for setChecked, so filling the boxes in
    // LoadParams does not mark the form as modified.
    connect(check, &QCheckBox::clicked, this, &TPosSetupForm::boxClicked);
    return check;
}

// Registering the box under its column is all that LoadParams and SaveParams need to read and
// write it. For example, PS_ZEROPAY gives a box named BoxPS_ZEROPAY. The flags that
// UpdateDependentControls and applyZeroPayFormat look up must be registered here, since they use
// the result without a null check.
QCheckBox *TPosSetupForm::flagBox(const QString &column, const QString &caption)
{
    QCheckBox *check = box(caption, QStringLiteral("Box") + column);
    FlagBoxes.insert(column, check);
    return check;
}

void TPosSetupForm::boxClicked()
{
    if (Loading())
        return;
    SetModified(true);
    UpdateDependentControls();
}

void TPosSetupForm::FormCreate()
{
    // Opened before the table is looked for, so that loadTransactions has an open, if empty, list
    // to walk through.
    TransactionMDS->Open();
    // The transaction types come with the sales window; until their table
    // exists the list stays empty and PS_TRANSACTION is kept as it is.
    try {
        if (fb::SelectValue(IBTransaction(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                                            "WHERE RDB$RELATION_NAME = 'POSTRANSACTION'"))
                .toInt()
            > 0) {
            fb::Query rows(&IBTransaction(),
                           QStringLiteral("SELECT PTR_CODE, PTR_DESC FROM POSTRANSACTION ORDER BY PTR_CODE"));
            rows.execute();
            // Lets the appends pass BeforeInsert and keeps AfterPost from writing a half-filled
            // list into the group.
            m_fillingTransactions = true;
            while (rows.next()) {
                TransactionMDS->Append();
                TransactionMDS->FieldByName(QStringLiteral("PTR_CODE")).SetComputedValue(rows.value(0));
                TransactionMDS->FieldByName(QStringLiteral("PTR_DESC")).SetComputedValue(rows.value(1));
                TransactionMDS->Post();
            }
            m_fillingTransactions = false;
        }
    } catch (const std::exception &) {
        // Reset on failure too; left on, it would let the user add rows and would stop typed
        // series from being stored.
        m_fillingTransactions = false;
    }
    // A failure here does not keep the form from opening; the printer boxes then show whatever the
    // list holds.
    try {
        LoadPrintersList();
    } catch (const std::exception &) {
    }
    // Item positions must equal positions in PrintersList, because PrinterPlace and PrinterIdAt
    // convert between the two. Sorting these boxes or adding a blank first item would store the
    // wrong printer.
    for (QComboBox *list : {DailyPrinter, CouponPrinter}) {
        list->clear();
        for (const TPrintersRec &printer : std::as_const(PrintersList()))
            list->addItem(printer.PR_DESC);
    }
    // The key names of the virtual keys come before the keys that show them.
    VKeyFDS->Open();
    // The second function limits the hook to key presses meant for this window, and only while
    // KeyLearning is on and the keyboard page is in front. Elsewhere typing goes on as usual.
    m_keyHook = std::make_unique<TKeyMessageHook>([this](int &code, QObject *receiver) { KeyMessageHook(code, receiver); },
                                                  [this](int, QObject *receiver) {
                                                      auto *widget = qobject_cast<QWidget *>(receiver);
                                                      return KeyLearning && Pages->currentWidget() == KeyboardTab
                                                             && widget && (widget == this || isAncestorOf(widget));
                                                  });
    // The inherited step comes last, when the transaction types, printers and virtual keys are in
    // place.
    T_DualParamForm::FormCreate();
}

void TPosSetupForm::closeEvent(QCloseEvent *event)
{
    // The cast gives null when there is no driver or it is of another class, and the disconnect is
    // then skipped. It has to come before the reset, which destroys the driver.
    if (auto *driver = qobject_cast<T_KeyboardDM *>(KeyboardDriver.get()))
        driver->Disconnect();
    KeyboardDriver.reset();
    m_keyHook.reset();
    T_DualParamForm::closeEvent(event);
    // The trace is written only with the debug switch on and something recorded, in the Windows
    // Greek code page.
    if (DebugSwitch() && !KeyTrace.isEmpty())
        WriteTextFile(ProgramFolder() + QStringLiteral("/possetup.DBG"), ConvertCodePage(KeyTrace, CodePageWindowsGreek), false);
}

void TPosSetupForm::FormShow()
{
    T_DualParamForm::FormShow();
    // Set after the inherited step, so that this size is the last one applied.
    SetClientSize(QSize(810, 432));
}

// Shows the current group in the controls. The order matters towards the end: the dependent
// controls and the zero format read boxes that are set further up.
void TPosSetupForm::LoadParams()
{
    TDataSet &row = *PosSetupFDS;
    for (auto it = FlagBoxes.cbegin(); it != FlagBoxes.cend(); ++it)
        it.value()->setChecked(IsTrueText(row.FindField(it.key())));
    // A missing column reads as 0 and so shows as mode 0 instead of failing.
    const auto number = [&row](const char *column) {
        const TField *field = row.FindField(QLatin1String(column));
        return field ? field->AsInteger() : 0;
    };
    const int drawerMode = number("PS_DRAWERMODE");
    DrawerAtStart->setChecked(drawerMode == 0);
    DrawerAtEnd->setChecked(drawerMode != 0);
    bool ean13 = false;
    bool ean8 = false;
    bool ean14 = false;
    BarcodeChecksOf(row.FieldByName(QStringLiteral("PS_BARCODECHECK")).AsString(), ean13, ean8, ean14);
    Ean13Check->setChecked(ean13);
    Ean8Check->setChecked(ean8);
    Ean14Check->setChecked(ean14);
    const int printMode = number("PS_PRINTMODE");
    // Two independent bits: 1 prints the barcode and 2 replaces the description. A stored 3 checks
    // both boxes, and SaveParams builds 3 from both again.
    PrintBarcodeBox->setChecked(printMode & 1);
    ReplaceDescriptionBox->setChecked(printMode & 2);
    // Only 1 checks the box. SaveParams writes 2 for a cleared one, so a stored 0 turns into 2 on
    // saving.
    EuroModeBox->setChecked(number("PS_EUROMODE") == 1);
    bool operatorPrint = false;
    bool tillPrint = false;
    bool drawerPrint = false;
    PrintBoxesOf(number("PS_PRINTFLAG"), operatorPrint, tillPrint, drawerPrint);
    PrintOperatorBox->setChecked(operatorPrint);
    PrintTillLockBox->setChecked(tillPrint);
    PrintDrawerBox->setChecked(drawerPrint);
    bool zeroPrice = false;
    bool marked = false;
    PriceBoxesOf(number("PS_PRICEFLAG"), zeroPrice, marked);
    PriceZeroBox->setChecked(zeroPrice);
    PriceMarkedBox->setChecked(marked);
    // This box has no column of its own; it is on when at least one of the two price flags is.
    PriceChangeBox->setChecked(zeroPrice || marked);
    const bool dailyToPrinter = number("PS_DAILYPRINT") == 1;
    DailyToPrinter->setChecked(dailyToPrinter);
    DailyToFile->setChecked(!dailyToPrinter);
    // An id that is no longer in the printer list shows as no choice, and saving the group then
    // stores null in its place.
    DailyPrinter->setCurrentIndex(PrinterPlace(row.FieldByName(QStringLiteral("PS_DAILYPRINTER")).Value()));
    const bool couponToFile = number("PS_COUPONPRINT") == 1;
    CouponToFile->setChecked(couponToFile);
    CouponToPrinter->setChecked(!couponToFile);
    CouponPrinter->setCurrentIndex(PrinterPlace(row.FieldByName(QStringLiteral("PS_COUPPRID")).Value()));
    const int fontSize = number("PS_FONTSIZE");
    // Sizes 1 to 7 sit at positions 0 to 6, so a stored 3 selects position 2. A size outside that
    // range, such as 9, selects nothing, and SaveParams then leaves the column alone.
    FontSize->setCurrentIndex(fontSize >= 1 && fontSize <= 7 ? fontSize - 1 : -1);
    const int width = number("PS_PRINTERWIDTH");
    // Here the stored number is the position itself, with no shift as for the font size. The next
    // two lists work the same way.
    PrinterWidth->setCurrentIndex(width >= 0 && width < PrinterWidth->count() ? width : -1);
    const int enter = number("PS_PRINTERENTER");
    PrinterEnter->setCurrentIndex(enter >= 0 && enter < PrinterEnter->count() ? enter : -1);
    const int orderLimit = number("PS_ORDERLIMIT");
    OrderLimit->setCurrentIndex(orderLimit >= 0 && orderLimit < OrderLimit->count() ? orderLimit : -1);
    // Reads the boxes set above, so it cannot come earlier. It may also clear production boxes
    // that the stored row has on.
    UpdateDependentControls();
    OpenKeyboardLayout();
    // Another group starts again at the first touch page and at the top menu and control levels,
    // before its touch page is drawn.
    TouchPageNo = 0;
    MenuLevel = 0;
    ControlLevel = 0;
    const int touchMode = number("PS_TOUCHMODE");
    TouchList->setCurrentIndex(touchMode >= 0 && touchMode < TouchList->count() ? touchMode : -1);
    // Mode 0 means no touch layout, so the layout is hidden and its page is not refreshed.
    TouchLayout->setVisible(touchMode > 0);
    if (touchMode > 0)
        RefreshTouchPage();
    loadTransactions();
    applyZeroPayFormat();
}

// Writes the controls back in the encodings LoadParams reads, then gathers the payment modes and
// the transaction series. The group row must already accept changes, because the fields are set
// directly.
void TPosSetupForm::SaveParams()
{
    TDataSet &row = *PosSetupFDS;
    for (auto it = FlagBoxes.cbegin(); it != FlagBoxes.cend(); ++it) {
        if (TField *field = row.FindField(it.key()))
            field->SetAsString(Flag(it.value()->isChecked()));
    }
    const auto set = [&row](const char *column, const QVariant &value) {
        row.FieldByName(QLatin1String(column)).SetValue(value);
    };
    set("PS_DRAWERMODE", DrawerAtStart->isChecked() ? 0 : 1);
    set("PS_BARCODECHECK", BarcodeCheckOf(Ean13Check->isChecked(), Ean8Check->isChecked(), Ean14Check->isChecked()));
    set("PS_PRINTMODE", (PrintBarcodeBox->isChecked() ? 1 : 0) | (ReplaceDescriptionBox->isChecked() ? 2 : 0));
    set("PS_EUROMODE", EuroModeBox->isChecked() ? 1 : 2);
    set("PS_PRINTFLAG", PrintFlagOf(PrintOperatorBox->isChecked(), PrintTillLockBox->isChecked(),
                                    PrintDrawerBox->isChecked()));
    set("PS_PRICEFLAG", PriceFlagOf(PriceZeroBox->isChecked(), PriceMarkedBox->isChecked()));
    set("PS_DAILYPRINT", DailyToPrinter->isChecked() ? 1 : 0);
    // Without a printer chosen no printer is stored.
    set("PS_DAILYPRINTER", PrinterIdAt(DailyPrinter->currentIndex()));
    set("PS_COUPONPRINT", CouponToFile->isChecked() ? 1 : 0);
    set("PS_COUPPRID", PrinterIdAt(CouponPrinter->currentIndex()));
    // Without a choice the stored value stays, so a number the list cannot show survives a save. A
    // chosen position 2 is stored as size 3.
    if (FontSize->currentIndex() >= 0)
        set("PS_FONTSIZE", FontSize->currentIndex() + 1);
    if (PrinterWidth->currentIndex() >= 0)
        set("PS_PRINTERWIDTH", PrinterWidth->currentIndex());
    if (PrinterEnter->currentIndex() >= 0)
        set("PS_PRINTERENTER", PrinterEnter->currentIndex());
    if (OrderLimit->currentIndex() >= 0)
        set("PS_ORDERLIMIT", OrderLimit->currentIndex());

    // The payment modes typed for this group that have no row yet.
    if (PayModeFDS->State() == dsEdit)
        PayModeFDS->Post();
    // Built afresh on each save, so modes left over from an earlier attempt are not added twice.
    m_pendingPayModes.clear();
    if (PayModeFDS->Active()) {
        // FetchMore is asked only when the fetched rows run out, so the loop also reaches modes
        // the grid has not loaded yet.
        for (int i = 0; i < PayModeFDS->FetchedCount() || PayModeFDS->FetchMore(); ++i) {
            const QVariant number = PayModeFDS->ValueAt(i, PayModeFDS->FieldByName(QStringLiteral("PP_NO")));
            const QVariant existing = PayModeFDS->ValueAt(i, PayModeFDS->FieldByName(QStringLiteral("PP_PM_ID")));
            // A null PP_PM_ID converts to 0 and means that the group has no row for the mode. For
            // PM_ID 12 with 3 typed and no row, the pair {12, 3} is kept. A mode with an empty or
            // zero number is passed over.
            if (number.toInt() != 0 && existing.toInt() == 0)
                m_pendingPayModes.append(
                    {PayModeFDS->ValueAt(i, PayModeFDS->FieldByName(QStringLiteral("PM_ID"))).toInt(), number.toInt()});
        }
    }
    storeTransactions();
}

void TPosSetupForm::insertPendingPayModes()
{
    if (m_pendingPayModes.isEmpty())
        return;
    // Read at the time of the insert and used for all pending modes; the list itself holds only
    // the mode and its number.
    const QVariant groupId = PosSetupFDS->FieldByName(QStringLiteral("PS_ID")).Value();
    m_payModeInsertAllowed = true;
    // In the transaction that saves the group.
    fb::Transaction *transaction = PosSetupFDS->Transaction() ? PosSetupFDS->Transaction() : &DataMod->IBTransaction;
    // One statement serves all the modes; only its parameters change from one to the next.
    fb::Query insert(transaction, QStringLiteral("INSERT INTO POSPAYMODE (PS_ID, PM_ID, PP_NO) "
                                                      "VALUES (:PS_ID, :PM_ID, :PP_NO)"));
    for (const auto &[payMode, number] : std::as_const(m_pendingPayModes)) {
        insert.setParam(QStringLiteral("PS_ID"), groupId);
        insert.setParam(QStringLiteral("PM_ID"), payMode);
        insert.setParam(QStringLiteral("PP_NO"), number);
        insert.execute();
    }
    m_payModeInsertAllowed = false;
}

void TPosSetupForm::applyZeroPayFormat()
{
    // Position 0 shows blank unless the zero position is a mode of its own.
    const bool zeroPay = FlagBoxes.value(QStringLiteral("PS_ZEROPAY"))->isChecked();
    // With # a zero shows as an empty cell, while 5 shows as 5 in both formats. The check box
    // decides, not the stored column.
    PayModeFDS->FieldByName(QStringLiteral("PP_NO")).SetDisplayFormat(zeroPay ? QStringLiteral("0") : QStringLiteral("#"));
}

void TPosSetupForm::RefreshPayModes()
{
    // Done before the check below, so the format is right even when the list is closed and opened
    // later.
    applyZeroPayFormat();
    if (!PayModeFDS->Active())
        return;
    // Reopening runs the query again for the current group, which brings in rows that were
    // inserted outside this dataset.
    PayModeFDS->Close();
    PayModeFDS->Open();
}

// Enables the controls that depend on others. It reads only check boxes and never the row, so it
// serves both loading and clicks.
void TPosSetupForm::UpdateDependentControls()
{
    PriceZeroBox->setEnabled(PriceChangeBox->isChecked());
    PriceMarkedBox->setEnabled(PriceChangeBox->isChecked());
    DailyPrinter->setEnabled(DailyToPrinter->isChecked());
    FlagBoxes.value(QStringLiteral("PS_GRAPHMODE"))->setEnabled(DailyToPrinter->isChecked());
    CouponPrinter->setEnabled(CouponToPrinter->isChecked());
    FlagBoxes.value(QStringLiteral("PS_CGRAPHMODE"))->setEnabled(CouponToPrinter->isChecked());

    QCheckBox *create = FlagBoxes.value(QStringLiteral("PS_AUTOCREATEPRODUCTDOC"));
    QCheckBox *popup = FlagBoxes.value(QStringLiteral("PS_AUTOPOPUPMATERIAL"));
    QCheckBox *buyPrice = FlagBoxes.value(QStringLiteral("PS_ABUYPRICE"));
    QCheckBox *packing = FlagBoxes.value(QStringLiteral("PS_MATERIALPACKING"));
    QCheckBox *replace = FlagBoxes.value(QStringLiteral("PS_REPLACEMATERIALPRODUCT"));
    const bool production = create->isChecked();
    if (!production) {
        // Without automatic production documents the four options below have no meaning and are
        // cleared, not just disabled. setChecked sends no clicked signal, so boxClicked is not
        // entered again.
        for (QCheckBox *check : {popup, buyPrice, packing, replace})
            check->setChecked(false);
    }
    // This option and the packing one shut each other out: checking one disables the other until
    // it is cleared again.
    popup->setEnabled(production && !packing->isChecked());
    // The note is looked up by name and may be absent; where it exists it is greyed together with
    // its option.
    if (QWidget *note = findChild<QWidget *>(QStringLiteral("PopupMaterialNote")))
        note->setEnabled(popup->isEnabled());
    packing->setEnabled(production && !popup->isChecked());
    buyPrice->setEnabled(production);
    replace->setEnabled(production);
}

void TPosSetupForm::loadTransactions()
{
    // Maps each type code to its series, so the loop needs one lookup for each row.
    const QMap<QString, qint32> series =
        ParseTransactionSeries(PosSetupFDS->FieldByName(QStringLiteral("PS_TRANSACTION")).AsString());
    // Keeps AfterPost quiet; otherwise the first post would write the list back while later rows
    // still hold the series of the former group.
    m_fillingTransactions = true;
    TransactionMDS->DisableControls();
    // The list is sorted by PTR_CODE and only DS2_ID changes, so posting does not move a row and
    // the walk meets each one once.
    for (TransactionMDS->First(); !TransactionMDS->Eof(); TransactionMDS->Next()) {
        const QString code = TransactionMDS->FieldByName(QStringLiteral("PTR_CODE")).AsString();
        TField &seriesField = TransactionMDS->FieldByName(QStringLiteral("DS2_ID"));
        const auto found = series.constFind(code);
        if (found != series.cend()) {
            TransactionMDS->Edit();
            seriesField.SetValue(*found);
            TransactionMDS->Post();
        } else if (!seriesField.IsNull()) {
            // Removes a series left from the group shown before. Rows that are already empty are
            // not touched.
            TransactionMDS->Edit();
            seriesField.Clear();
            TransactionMDS->Post();
        }
    }
    TransactionMDS->First();
    TransactionMDS->EnableControls();
    m_fillingTransactions = false;
}

void TPosSetupForm::storeTransactions()
{
    // When the list could not be filled, writing it out would wipe the series stored in the group,
    // so the column is left as it is.
    if (TransactionMDS->IsEmpty())
        return;
    // Takes in a series still being typed. Post fires AfterPost, which can enter this method
    // again; the row is no longer in edit state by then, so it goes no deeper.
    if (TransactionMDS->State() == dsEdit)
        TransactionMDS->Post();
    QList<TTransactionSeries> rows;
    for (int i = 0; i < TransactionMDS->RecordCount(); ++i)
        rows.append({TransactionMDS->ValueAt(i, TransactionMDS->FieldByName(QStringLiteral("PTR_CODE"))).toString(),
                     TransactionMDS->ValueAt(i, TransactionMDS->FieldByName(QStringLiteral("DS2_ID")))});
    // A post in the list can come while the group is only being viewed. A group already being
    // edited or inserted keeps its state.
    if (PosSetupFDS->State() == dsBrowse)
        PosSetupFDS->Edit();
    PosSetupFDS->FieldByName(QStringLiteral("PS_TRANSACTION")).SetAsString(TransactionSeriesText(rows));
}
