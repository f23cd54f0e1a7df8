/*
 * Lets the user build a filtered list of priced items and send it to the portable terminals of one
 * kind. TTerminalUpdForm owns the transaction, the terminal list and the whole flow: build, ask,
 * send, retry; the two derived windows supply only the filter controls, the dataset and BuildList.
 * FormCreate of the base must run first, since it starts the transaction that the derived
 * FormCreate methods test before they query. The m_busy flag is shared by the click handlers, so
 * that messages delivered during a build or a transfer cannot start another one.
 */
#include "TerminalUpdateForms.h"

#include <devices/holders/T_TerminalDeviceDM.h>

#include <framework/recordforms/MultiSelect.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/GenDbForm.h>

#include <core/data/DataMod.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/forms/FormOptions.h>
#include <core/numbers/TextHelpers.h>
#include <core/settings/MainState.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <functional>
#include <QVBoxLayout>

#include <exception>

namespace {

// A failure while building or sending a list, told in an error box.
void ShowBuildError()
{
    // Rethrows the exception being handled to sort it by type, so this may be called only from
    // inside a catch block. The specific types stand before std::exception, whose handler would
    // otherwise take those derived from it. Anything that is not a std::exception passes on to the
    // caller.
    try {
        throw;
    } catch (const fb::DatabaseError &error) {
        ShowMessageKind(TranslateIBError(error.message(), error.sqlCode()), QString(), MessageIcon::Error);
    } catch (const DataSetError &error) {
        ShowMessageKind(error.message(), QString(), MessageIcon::Error);
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromLocal8Bit(error.what()), QString(), MessageIcon::Error);
    }
}

// Devices opens the terminal choice on a click (a double click starts with one).
class TClickFilter final : public QObject
{
public:
    TClickFilter(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts on the release and swallows it, so the line edit never handles the release itself.
        // The button is not checked: a right click opens the choice too.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// The first date the date edit offers stands for no date.
const QDate NoDate(2000, 1, 1);

} // namespace

TTerminalUpdForm::TTerminalUpdForm(int kind, QWidget *parent)
    : T_BForm(parent)
    , Devices(new QLineEdit(PanMain))
    , Barcode1(new QLineEdit)
    , Barcode2(new QLineEdit)
    , FilterPanel(new QWidget(PanMain))
    , ItemSource(new TDataSource(this))
    , DBGrid1(new TDBGrid(PanMain))
    , Memo(new QPlainTextEdit(PanMain))
    , BitBtn1(new QPushButton(tr("Προβολή"), PanMain))
    , countLbl(new QLabel(PanMain))
    , m_kind(kind)
{
    // Created here rather than in FormCreate because TOrderTermUpdForm's constructor already hands
    // this transaction to its dataset. It is only started in FormCreate.
    m_transaction = NewWindowTransaction();
    Devices->setObjectName(QStringLiteral("Devices"));
    Devices->setReadOnly(true);
    Devices->setProperty(ClickActionProperty, true);
    Devices->installEventFilter(new TClickFilter(this, [this] { DevicesDblClick(); }));
    Barcode1->setObjectName(QStringLiteral("Barcode1"));
    Barcode2->setObjectName(QStringLiteral("Barcode2"));
    Barcode1->setMaxLength(25);
    Barcode2->setMaxLength(25);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(ItemSource);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->setProperty(ClickActionProperty, true);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->hide();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    countLbl->setObjectName(QStringLiteral("countLbl"));

    auto *devices = new QHBoxLayout;
    devices->addWidget(new QLabel(tr("Τερματικά"), PanMain));
    devices->addWidget(Devices, 1);
    devices->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(FilterPanel);
    layout->addLayout(devices);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Memo, 1);
    layout->addWidget(countLbl);

    connect(BitBtn1, &QPushButton::clicked, this, &TTerminalUpdForm::BitBtn1Click);
    connect(BtnOK, &QPushButton::clicked, this, &TTerminalUpdForm::BtnOKClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TTerminalUpdForm::DBGrid1DblClick);
    resize(720, 520);
}

TTerminalUpdForm::~TTerminalUpdForm()
{
    // Ends the transaction that FormCreate started and that stays open for the window's whole
    // life. It is inactive here when there was no database connection.
    if (m_transaction->isActive())
        m_transaction->commit();
}

void TTerminalUpdForm::FormCreate()
{
    T_BForm::FormCreate();
    // Without a database the transaction stays inactive and m_terminals empty; the derived
    // FormCreate methods see the inactive transaction and skip their own queries.
    if (!m_transaction->connection())
        return;
    m_transaction->start();
    m_terminals = ReadTransferTerminals(*m_transaction, m_kind);
    ByteSet numbers;
    for (const TTransferTerminal &terminal : m_terminals) {
        // Only numbers up to 255 go into the set, so a 256th terminal would not appear in Devices.
        // While AllDevices is set it is still sent to, because SendToTerminals then does not read
        // the text.
        if (terminal.Number < 256)
            numbers.set(static_cast<size_t>(terminal.Number));
    }
    Devices->setText(ByteSetToText(numbers));
    AllDevices = true;
}

void TTerminalUpdForm::DevicesDblClick()
{
    if (m_busy)
        return;
    TMultiSelector selector(this);
    selector.Items = TransferTerminalLines(m_terminals);
    selector.Selection = Devices->text();
    if (selector.exec() == QDialog::Accepted)
        Devices->setText(selector.Selection);
    // Once the selector has been shown, SendToTerminals goes by the numbers in Devices instead of
    // taking every terminal.
    AllDevices = false;
}

void TTerminalUpdForm::DBGrid1DblClick()
{
    TDataSet &list = ItemList();
    // A closed or empty list, or a row without an item id, has no item to open, so the double
    // click does nothing.
    if (!list.Active() || list.IsEmpty() || list.FieldByName(QStringLiteral("IT_ID")).IsNull())
        return;
    const QString itemForm = QStringLiteral("TItemForm");
    if (!OpenRecordWindowModal(itemForm,
                               QStringLiteral("IT.IT_ID = ")
                                   + QString::number(list.FieldByName(QStringLiteral("IT_ID")).AsInteger()),
                               GetFormClassRightId(GetFormClassId(itemForm))))
        ShowMessageKind(tr("Η καρτέλα είδους δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(),
                        MessageIcon::Warning);
}

bool TTerminalUpdForm::runBuild()
{
    // The rollback puts the flag back on every way out, including a failed build. BtnOKClick
    // therefore finds it false again after this call and has to raise it anew for the question and
    // the transfer.
    const QScopedValueRollback<bool> busy(m_busy, true);
    const TCursorGuard cursor;
    try {
        BuildList();
        return true;
    } catch (...) {
        ShowBuildError();
        return false;
    }
}

void TTerminalUpdForm::BitBtn1Click()
{
    if (m_busy)
        return;
    runBuild();
}

void TTerminalUpdForm::showMemo(bool on)
{
    Memo->setVisible(on);
    DBGrid1->setVisible(!on);
}

void TTerminalUpdForm::BtnOKClick()
{
    if (m_busy)
        return;
    // A failed build has already shown its error in runBuild; the window then closes without
    // asking, so a partly built list is never sent.
    if (!runBuild()) {
        CloseWindow();
        return;
    }
    // Must be raised before processEvents, which can deliver a waiting second click on OK or
    // "Προβολή"; those handlers see the flag and return.
    const QScopedValueRollback<bool> busy(m_busy, true);
    QCoreApplication::processEvents();
    if (AskQuestion(tr("Επιβεβαίωση ενημέρωσης"), QString(), mrYes) != mrYes)
        return;
    // Both windows can get here without terminals. The store window warns; the order window goes
    // on to SendToTerminals, whose loop then has nothing to do, and closes without a message.
    if (m_terminals.empty() && WarnWithoutTerminals())
        ShowMessageKind(tr("Δεν βρέθηκαν καταχωρημένα φορητά τερματικά"), QString(), MessageIcon::Warning);
    else {
        try {
            SendToTerminals();
        } catch (...) {
            ShowBuildError();
        }
    }
    CloseWindow();
}

std::vector<qint32> TTerminalUpdForm::SendToTerminals()
{
    // Sets the flag for direct callers as well. When BtnOKClick is the caller, the rollback
    // restores true, so the window stays busy until that method ends.
    const QScopedValueRollback<bool> busy(m_busy, true);
    std::vector<qint32> failed;
    showMemo(true);
    const QString chosen = Devices->text();
    for (const TTransferTerminal &terminal : m_terminals) {
        // With AllDevices false and "1,3" in Devices, terminal 2 is skipped and is not counted as
        // failed.
        if (!AllDevices && !ListNamesNumber(chosen, terminal.Number))
            continue;
        if (sendTo(terminal))
            continue;
        failed.push_back(terminal.Number);
        // Asked after each terminal that failed, with No as the default answer. Yes ends the loop,
        // and the terminals not yet tried do not appear in the returned numbers.
        if (AskQuestion(tr("Να διακοπεί η ενημέρωση και των άλλων τερματικών"), QString(), mrNo) == mrYes)
            break;
    }
    return failed;
}

bool TTerminalUpdForm::sendTo(const TTransferTerminal &terminal)
{
    TDataSet &list = ItemList();
    // Each round is one full attempt. The loop ends with true on success, or with false when the
    // user declines to repeat.
    for (;;) {
        Memo->appendPlainText(tr("ΕΝΗΜΕΡΩΣΗ ΤΕΡΜΑΤΙΚΟΥ - ") + terminal.Description);
        // 0 means updated, 1 a failure without a code of its own, any other value the driver's
        // error code. It starts at 1 so that a terminal without a driver counts as failed.
        int indicator = 1;
        {
            TCursorGuard cursor;
            T_TerminalDeviceDM *holder = FindTerminalHolder(terminal.RowId);
            if (holder && holder->Driver) {
                T_DeviceDM &driver = *holder->Driver;
                indicator = 0;
                // Rewound on every attempt, because an earlier one may have left the list on a
                // later row. The controls are disabled so that the grid does not follow the cursor
                // while the driver walks the rows.
                list.First();
                list.DisableControls();
                try {
                    // Lives only inside the try block, so the driver's previous handler is back
                    // before LastError is examined below, and also before an exception reaches the
                    // catch.
                    const TDriverErrorTakeover takeover(driver, Memo);
                    if (!driver.Send(list, Memo))
                        indicator = 1;
                } catch (...) {
                    list.EnableControls();
                    throw;
                }
                // The driver's code overrides the result of Send. If Send returns true but the
                // code is 5, indicator becomes 5 and the terminal counts as failed; if Send
                // returns false with code 0, indicator stays 1 and the general warning below
                // appears.
                if (driver.LastError.Code != 0)
                    indicator = driver.LastError.Code;
                list.EnableControls();
            } else {
                // A terminal without a working driver is never counted as updated.
                const QString text = NoDriverText(holder, terminal.Description);
                Memo->appendPlainText(text);
                // The normal cursor has to be back before a message box waits for the user.
                cursor.Restore();
                ShowMessageKind(text, QString(), MessageIcon::Error);
            }
            // Only the value 1 gets this general text; other codes come from the driver, whose
            // error event is shown by the takeover. A terminal without a driver also arrives here
            // with 1, so this box follows the one above.
            if (indicator == 1) {
                cursor.Restore();
                ShowMessageKind(tr("Πρόβλημα στην επικοινωνία με τo τερματικό"), QString(), MessageIcon::Warning);
            }
        }
        if (indicator == 0)
            return true;
        if (AskQuestion(tr("Επανάληψη διαδικασίας ενημέρωσης του ίδιου τερματικού"), QString(), mrYes) != mrYes)
            return false;
    }
}

TStoreUpdForm::TStoreUpdForm(QWidget *parent)
    : TTerminalUpdForm(2, parent)
    , ItCode1(new QLineEdit)
    , ItCode2(new QLineEdit)
    , ItemType(new QComboBox)
    , SuppCode(new QLineEdit)
    , Date1(new TDateEdit)
    , ValidCbox(new QCheckBox(tr("Να γίνει έλεγχος στα είδη με κίνηση αγοράς")))
    , ValidCbox2(new QCheckBox(tr("Να γίνει έλεγχος στα είδη με κίνηση πώλησης")))
    , bcdesc2Cbox(new QCheckBox(tr("Περιγραφή από Barcode")))
    , CurrPriceMDS(new TdxMemData(this))
{
    setObjectName(QStringLiteral("StoreUpdForm"));
    setWindowTitle(tr("Ενημέρωση Τερματικών Αποθήκης"));
    ItCode1->setObjectName(QStringLiteral("ItCode1"));
    ItCode2->setObjectName(QStringLiteral("ItCode2"));
    ItCode1->setMaxLength(25);
    ItCode2->setMaxLength(25);
    ItemType->setObjectName(QStringLiteral("ItemType"));
    SuppCode->setObjectName(QStringLiteral("SuppCode"));
    SuppCode->setMaxLength(15);
    Date1->setObjectName(QStringLiteral("Date1"));
    Date1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    Date1->setCalendarPopup(true);
    // A date edit shows its special text when it stands at its minimum. With minimum and value
    // both set to NoDate the field looks blank, and Filter reads that same date as "no date". The
    // three settings must stay in step, and 1 January 2000 itself cannot be used as a filter date.
    Date1->setMinimumDate(NoDate);
    Date1->setSpecialValueText(QStringLiteral(" "));
    Date1->setDate(NoDate);
    ValidCbox->setObjectName(QStringLiteral("ValidCbox"));
    ValidCbox2->setObjectName(QStringLiteral("ValidCbox2"));
    bcdesc2Cbox->setObjectName(QStringLiteral("bcdesc2Cbox"));
    bcdesc2Cbox->setChecked(true);

    auto *grid = new QGridLayout(FilterPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("BarCode")), 0, 0);
    grid->addWidget(Barcode1, 0, 1);
    grid->addWidget(Barcode2, 0, 2);
    grid->addWidget(new QLabel(tr("Κωδικός")), 1, 0);
    grid->addWidget(ItCode1, 1, 1);
    grid->addWidget(ItCode2, 1, 2);
    grid->addWidget(new QLabel(tr("Ειδ. Χαρ")), 2, 0);
    grid->addWidget(ItemType, 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Κωδ. Προμηθευτή")), 3, 0);
    grid->addWidget(SuppCode, 3, 1);
    grid->addWidget(new QLabel(tr("Έλεγχος από ημ/νία εισαγωγής")), 4, 0);
    grid->addWidget(Date1, 4, 1);
    grid->addWidget(ValidCbox, 5, 0, 1, 3);
    grid->addWidget(ValidCbox2, 6, 0, 1, 3);
    grid->addWidget(bcdesc2Cbox, 7, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    CurrPriceMDS->setObjectName(QStringLiteral("CurrPriceMDS"));
    // The fields have to be defined before the memory table is opened. It opens empty here, so
    // ItemList is usable before the first build.
    DefineStoreItemList(*CurrPriceMDS);
    CurrPriceMDS->Open();
    ItemSource->SetDataSet(CurrPriceMDS);
    DBGrid1->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 110, true},
                         {QStringLiteral("IT_BARCODE"), tr("BarCode"), 110, true},
                         {QStringLiteral("IT_DESC2"), tr("Περιγραφή"), 240, true},
                         {QStringLiteral("IP_PRICE"), tr("Λιαν.Τιμή"), 80, true},
                         {QStringLiteral("VAT_CODE"), tr("ΦΠΑ"), 40, true}});
}

TStoreUpdForm::~TStoreUpdForm() = default;

TDataSet &TStoreUpdForm::ItemList() const
{
    return *CurrPriceMDS;
}

void TStoreUpdForm::FormCreate()
{
    TTerminalUpdForm::FormCreate();
    ItemType->clear();
    // The first entry carries an invalid QVariant, which Filter passes on as the item type when no
    // type is chosen. It is added before the transaction test, so it exists without a database
    // too.
    ItemType->addItem(QString(), QVariant());
    if (!Transaction().isActive())
        return;
    fb::Query types(&Transaction(), QStringLiteral("SELECT ITT_ID, ITT_DESC FROM ITEMTYPE ORDER BY ITT_ID"));
    types.execute();
    // The text shows id and description, for example "3 " followed by the description; the id
    // alone is kept as the entry's data, and that is what Filter reads.
    while (types.next())
        ItemType->addItem(QString::number(types.asInt64(0)) + QStringLiteral(" ") + types.asString(1),
                          QVariant(static_cast<int>(types.asInt64(0))));
}

void TStoreUpdForm::FormShow()
{
    TTerminalUpdForm::FormShow();
    ItemType->setCurrentIndex(0);
}

TStoreListFilter TStoreUpdForm::Filter() const
{
    TStoreListFilter filter;
    filter.Barcode1 = Barcode1->text().trimmed();
    filter.Barcode2 = Barcode2->text().trimmed();
    filter.ItemCode1 = ItCode1->text().trimmed();
    filter.ItemCode2 = ItCode2->text().trimmed();
    filter.ItemType = ItemType->currentData();
    filter.SupplierCode = SuppCode->text().trimmed();
    // A blank date field holds NoDate; in that case the filter's Date1 keeps its default value.
    if (Date1->date() != NoDate)
        filter.Date1 = Date1->date();
    filter.CheckPurchases = ValidCbox->isChecked();
    filter.CheckSales = ValidCbox2->isChecked();
    filter.DescriptionFromBarcode = bcdesc2Cbox->isChecked();
    return filter;
}

void TStoreUpdForm::BuildList()
{
    // The filter controls and "Προβολή" are locked during the build and unlocked on both ways out.
    FilterPanel->setEnabled(false);
    BitBtn1->setEnabled(false);
    int count = 0;
    try {
        count = BuildStoreItemList(Transaction(), Filter(), MainState().FiscalYearId, *CurrPriceMDS);
    } catch (...) {
        // After a failure the count label shows how many rows the list holds at that moment. The
        // exception is passed on, so runBuild can show the error and report false.
        FilterPanel->setEnabled(true);
        BitBtn1->setEnabled(true);
        CurrPriceMDS->First();
        countLbl->setText(tr("Σύνολο εγγραφών: ") + QString::number(CurrPriceMDS->RecordCount()));
        throw;
    }
    FilterPanel->setEnabled(true);
    BitBtn1->setEnabled(true);
    countLbl->setText(tr("Σύνολο εγγραφών: ") + QString::number(count));
}

namespace {

// The subselect keeps, of a barcode's price rows, the one GETPRICE names. ITEM is outer joined,
// but the IT_CODE test drops prices without an item; a price without a department or VAT row
// stays, with VAT_CODE1 null. VAT_CODE is the price row's own value, VAT_CODE1 the one reached
// through the department.
const QString OrderListSql = QStringLiteral(
    "SELECT ITEM.IT_CODE, ITEM.ACC_ID, ITEM.IT_ID, ITEM.IT_WGTM, IF1.IF_CODE, CP.IT_BARCODE, CP.IT_DESC2, CP.IP_PRICE, "
    "CP.VAT_CODE, CP.ITT_ID, CP.DP_NO, ITEM.BT_ID, VAT.VAT_CODE AS VAT_CODE1 FROM ITEMPRICE CP "
    "LEFT OUTER JOIN DEPARTMENT ON CP.DP_NO = DEPARTMENT.DP_NO LEFT OUTER JOIN VAT ON DEPARTMENT.VAT_ID = VAT.VAT_ID "
    "LEFT OUTER JOIN ITEM ON CP.IT_ID = ITEM.IT_ID LEFT OUTER JOIN ITEMFEATURE IF1 ON ITEM.IF1_ID = IF1.IF_ID "
    "WHERE/*FLT1*/ CP.IP_ID = (SELECT IP_ID FROM GETPRICE(CP.IT_BARCODE,0,0)) AND ITEM.IT_CODE IS NOT NULL /*ORD1*/");

} // namespace

TOrderTermUpdForm::TOrderTermUpdForm(QWidget *parent)
    : TTerminalUpdForm(3, parent)
    , CurrPriceFDS(new TFIBDataSet(this))
{
    setObjectName(QStringLiteral("OrderTermUpdForm"));
    setWindowTitle(tr("Ενημέρωση Τερματικών Παραγγελίας"));
    auto *grid = new QGridLayout(FilterPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("BarCode")), 0, 0);
    grid->addWidget(Barcode1, 0, 1);
    grid->addWidget(Barcode2, 0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    CurrPriceFDS->setObjectName(QStringLiteral("CurrPriceFDS"));
    CurrPriceFDS->SetTransaction(&Transaction());
    CurrPriceFDS->SetSelectSQL(OrderListSql);
    // Used by FormCreate to open the list without rows: IP_ID cannot be null and also equal the id
    // in the main condition.
    CurrPriceFDS->SetNullFilter(QStringLiteral("CP.IP_ID IS NULL"));
    ItemSource->SetDataSet(CurrPriceFDS);
    DBGrid1->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 110, true},
                         {QStringLiteral("IT_BARCODE"), tr("BarCode"), 110, true},
                         {QStringLiteral("IT_DESC2"), tr("Περιγραφή"), 240, true},
                         {QStringLiteral("IF_CODE"), tr("Κατηγ."), 60, true},
                         {QStringLiteral("IP_PRICE"), tr("Λιαν.Τιμή "), 80, true},
                         {QStringLiteral("VAT_CODE"), tr("ΦΠΑ"), 40, true},
                         {QStringLiteral("DP_NO"), tr("Φ.Τ"), 40, true}});
}

TOrderTermUpdForm::~TOrderTermUpdForm()
{
    // As a child of the form the dataset would otherwise be deleted by the QWidget destructor,
    // after the base class has destroyed the transaction it points to.
    delete CurrPriceFDS;
}

TDataSet &TOrderTermUpdForm::ItemList() const
{
    return *CurrPriceFDS;
}

void TOrderTermUpdForm::FormCreate()
{
    TTerminalUpdForm::FormCreate();
    if (!Transaction().isActive())
        return;
    // Opens the query with a filter that matches nothing, so the grid has an open dataset but no
    // price is listed until BuildList runs.
    CurrPriceFDS->SetFilter(CurrPriceFDS->NullFilter());
    CurrPriceFDS->SetFiltersOn(true);
    CurrPriceFDS->Open();
}

void TOrderTermUpdForm::BuildList()
{
    QString condition;
    AddRangeCondition(condition, Barcode1->text().trimmed(), Barcode2->text().trimmed(), QStringLiteral("CP.IT_BARCODE"));
    // Added whatever the barcode fields hold, so empty fields still give only active items with
    // IT_WGTM above 0. A null IT_ACTIVE counts as active, while a null IT_WGTM fails the
    // comparison and leaves the item out.
    AddCondition(condition, QStringLiteral("(IT_ACTIVE ='A' OR IT_ACTIVE IS NULL) AND (IT_WGTM > 0)"));
    // The dataset is closed before its filter changes and opened again afterwards, so the rows
    // come from a new run of the query. An exception from Open goes to runBuild, which shows it.
    CurrPriceFDS->Close();
    CurrPriceFDS->SetFilter(condition);
    CurrPriceFDS->SetFiltersOn(true);
    CurrPriceFDS->Open();
    CurrPriceFDS->First();
}
