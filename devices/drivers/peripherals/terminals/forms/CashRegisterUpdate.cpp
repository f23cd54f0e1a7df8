/*
 * Provides two windows that exchange data with the checked cash registers, one sending items and
 * one reading sales, on a shared base form. The base lists the eligible registers and, on OK,
 * calls PrepareRun, asks for confirmation, calls ShowRun and then RunRegister for each checked
 * register. While a register runs, its driver's error event leads to RecordDriverError, which
 * finds the driver through m_current. The m_stop flag carries a failure through the run: when it
 * is set at the end the window stays open and offers the error list, otherwise it closes.
 */
#include "CashRegisterUpdate.h"

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>
#include <devices/terminals/TerminalTransfer.h>

#include <framework/maintenance/PrintDestination.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>

#include <utility>

namespace cashregisterupdate {

// Points a driver's error event at the window while one register runs, and
// gives the previous handler back however the run ends.
class TErrorHookGuard final
{
public:
    // Installing the new handler hands back the old one, which is kept for the destructor.
    TErrorHookGuard(T_PointOfSalesDM &driver, std::function<void()> handler)
        : m_driver(driver), m_previous(driver.ReplaceErrorShown(std::move(handler)))
    {
    }
    ~TErrorHookGuard() { m_driver.ReplaceErrorShown(std::move(m_previous)); }
    // A copy would give the previous handler back twice.
    Q_DISABLE_COPY_MOVE(TErrorHookGuard)

private:
    // Held by reference, so the driver has to outlive the guard.
    T_PointOfSalesDM &m_driver;
    std::function<void()> m_previous;
};

// The outer joins keep prices that have no department, VAT or feature row, while the IT_CODE test
// drops those without an item. The subselect keeps only the price row that GETPRICE names for the
// barcode. VAT.VAT_CODE is renamed because CP.VAT_CODE already takes that name in the result.
// ListColumns and ItemCondition use the aliases CP, IT and IF1, so a renamed alias must change
// there too.
const QString ItemListSql = QStringLiteral(
    "SELECT IT.IT_CODE, IF1.IF_CODE, CP.IT_BARCODE, CP.IT_DESC2, CP.IP_PRICE, CP.VAT_CODE, CP.ITT_ID, CP.DP_NO, "
    "IT.BT_ID, VAT.VAT_CODE AS VAT_CODE1 FROM ITEMPRICE CP "
    "LEFT OUTER JOIN DEPARTMENT ON CP.DP_NO = DEPARTMENT.DP_NO "
    "LEFT OUTER JOIN VAT ON DEPARTMENT.VAT_ID = VAT.VAT_ID "
    "LEFT OUTER JOIN ITEM IT ON CP.IT_ID = IT.IT_ID "
    "LEFT OUTER JOIN ITEMFEATURE IF1 ON IT.IF1_ID = IF1.IF_ID "
    "WHERE/*FLT1*/ CP.IP_ID = (SELECT IP_ID FROM GETPRICE(CP.IT_BARCODE,0,0)) AND IT.IT_CODE IS NOT NULL /*ORD1*/");

// The grid's columns with the select's own name of each, for the title-click order.
struct TListColumn
{
    // Name of the column in the result, which the grid binds to and DBGrid1TitleClick matches.
    const char *Field;
    // Name with its table alias, needed for ORDER BY because VAT_CODE, for one, exists in both CP
    // and VAT.
    const char *Column;
    // Only marked for translation here; the window's constructor passes it to tr, whose context
    // must match the one given in the macro.
    const char *Title;
    int Width;
};
constexpr TListColumn ListColumns[] = {
    {"IT_CODE", "IT.IT_CODE", QT_TRANSLATE_NOOP("TCashRegisterUpdate", "Κωδικός"), 90},
    {"IF_CODE", "IF1.IF_CODE", QT_TRANSLATE_NOOP("TCashRegisterUpdate", "Χαρακτηριστικό"), 120},
    {"IT_BARCODE", "CP.IT_BARCODE", "BarCode", 120},
    {"IT_DESC2", "CP.IT_DESC2", QT_TRANSLATE_NOOP("TCashRegisterUpdate", "Περιγραφή"), 240},
    {"IP_PRICE", "CP.IP_PRICE", QT_TRANSLATE_NOOP("TCashRegisterUpdate", "Τιμή"), 80},
    {"VAT_CODE", "CP.VAT_CODE", QT_TRANSLATE_NOOP("TCashRegisterUpdate", "ΦΠΑ"), 50},
};

QLineEdit *RangeEdit(const QString &name, int length, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(length);
    return edit;
}

} // namespace cashregisterupdate

// Creates the shared controls but gives those on PanMain no place; each derived constructor builds
// its own layout around them.
TCashRegisterTransferForm::TCashRegisterTransferForm(QWidget *parent, const QString &errorTitle)
    : T_BForm(parent)
    , Registry(TerminalDevicesDM)
    , CRListBox(new QListWidget(PanMain))
    , Memo1(new QPlainTextEdit(PanMain))
    , ErrFDS(new TdxMemData(this))
    , BtnError(new QPushButton(tr("Σφάλματα"), PanButton))
    , Gauge(new QProgressBar(PanMain))
    , m_errorTitle(errorTitle)
{
    CRListBox->setObjectName(QStringLiteral("CRListBox"));
    CRListBox->setMinimumHeight(90);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->hide();
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setValue(0);
    Gauge->hide();
    BtnError->setObjectName(QStringLiteral("BtnError"));
    BtnError->hide();
    // Position 0 puts the error button before the buttons already there.
    if (auto *buttons = qobject_cast<QBoxLayout *>(PanButton->layout()))
        buttons->insertWidget(0, BtnError);
    // The 255 here is the length RecordDriverError cuts its text to; the two must change together.
    ErrFDS->AddField(QStringLiteral("COMMENT"), ftString, 255).SetDisplayLabel(tr("Σφάλμα"));
    ErrFDS->Open();
    BtnOK->setText(tr("Αποδοχή"));
    connect(BtnOK, &QPushButton::clicked, this, &TCashRegisterTransferForm::BtnOKClick);
    connect(BtnError, &QPushButton::clicked, this, &TCashRegisterTransferForm::BtnErrorClick);
}

bool TCashRegisterTransferForm::Eligible(const T_FiscalDeviceDM &holder) const
{
    return holder.Active && holder.GetDriverMode() == 0;
}

// The list is filled here and not in the constructor, where an override of Eligible in a derived
// class would not be reached yet. Without a registry the list stays empty.
void TCashRegisterTransferForm::FormCreate()
{
    T_BForm::FormCreate();
    CRListBox->clear();
    m_indexes.clear();
    if (!Registry)
        return;
    for (size_t i = 0; i < Registry->CashRegisters.size(); ++i) {
        const auto *holder = dynamic_cast<const T_FiscalDeviceDM *>(Registry->CashRegisters[i].get());
        if (!holder || !Eligible(*holder))
            continue;
        // Creating the entry with CRListBox as parent also adds it to the list, which then owns
        // it. Its number is taken before m_indexes grows, so the first entry shows 1.
        auto *entry = new QListWidgetItem(
            QStringLiteral("%1) - %2").arg(m_indexes.size() + 1).arg(holder->Description), CRListBox);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
        // Maps a list row to its place in the registry, since skipped registers make the two
        // differ: if register 1 of 0, 1 and 2 is not eligible, rows 0 and 1 map to 0 and 2.
        m_indexes.push_back(static_cast<int>(i));
    }
}

void TCashRegisterTransferForm::Log(const QString &line)
{
    Memo1->appendPlainText(line);
    // Shows the line at once during a run that blocks the event loop. Clicks are delivered here as
    // well, which is why BtnOKClick disables its button first.
    QCoreApplication::processEvents();
}

void TCashRegisterTransferForm::AppendToLastLog(const QString &text)
{
    // A cursor of its own leaves the memo's visible cursor and selection alone.
    QTextCursor end(Memo1->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    QCoreApplication::processEvents();
}

PosTransferLog TCashRegisterTransferForm::RunLog()
{
    // Both callbacks hold this window, so the log must not be used after the window is gone.
    return PosTransferLog([this](const QString &line) { Log(line); },
                          [this](const QString &text) { AppendToLastLog(text); });
}

// Called by the driver during a run. The event carries no data, so the text is fetched from the
// driver that m_current points to. A row is added even when no text is found, so the error still
// shows in the list.
void TCashRegisterTransferForm::RecordDriverError()
{
    m_stop = true;
    QString text;
    if (Registry && m_current >= 0 && m_current < static_cast<int>(Registry->CashRegisters.size())) {
        const auto *holder =
            dynamic_cast<const T_FiscalDeviceDM *>(Registry->CashRegisters[static_cast<size_t>(m_current)].get());
        if (holder && holder->PosDriver)
            text = holder->PosDriver->Status().LastError.Text;
    }
    ErrFDS->Append();
    ErrFDS->FieldByName(QStringLiteral("COMMENT")).SetAsString(text.left(255));
    ErrFDS->Post();
}

void TCashRegisterTransferForm::BtnOKClick()
{
    if (m_stop || !BtnOK->isEnabled())
        return;
    // Comes before the question, so that the user confirms with the prepared data already on
    // screen.
    PrepareRun();
    if (AskQuestion(tr("Επιβεβαίωση ενημέρωσης"), QString(), mrYes) != mrYes) {
        CloseWindow();
        return;
    }
    Memo1->show();
    ShowRun();
    // Log processes events during the run, and a second click must not start another run inside
    // this one.
    BtnOK->setEnabled(false);
    for (int entry = 0; entry < CRListBox->count(); ++entry) {
        if (CRListBox->item(entry)->checkState() != Qt::Checked)
            continue;
        // Rows and m_indexes were filled together in FormCreate, so the row number is a valid
        // position there. The registry index is checked again before use.
        const int index = m_indexes[static_cast<size_t>(entry)];
        if (!Registry || index < 0 || index >= static_cast<int>(Registry->CashRegisters.size()))
            continue;
        auto *holder = dynamic_cast<T_FiscalDeviceDM *>(Registry->CashRegisters[static_cast<size_t>(index)].get());
        // A register without a driver is passed over with no line in the log.
        if (!holder || !holder->PosDriver)
            continue;
        Log(QString());
        Log(holder->Description);
        // Set before the hook, because RecordDriverError needs it from the driver's first error
        // on.
        m_current = index;
        {
            // The inner block gives the old handler back before m_current is cleared, so no error
            // of this register arrives without its index.
            const cashregisterupdate::TErrorHookGuard hook(*holder->PosDriver, [this] { RecordDriverError(); });
            RunRegister(*holder);
        }
        m_current = -1;
    }
    if (m_stop) {
        BtnOK->setEnabled(true);
        BtnError->show();
    } else {
        CloseWindow();
    }
}

void TCashRegisterTransferForm::BtnErrorClick()
{
    // Each Append leaves the data set on its newest row, so it goes back to the first before
    // printing.
    ErrFDS->First();
    ShowPrintDestination(*ErrFDS, m_errorTitle, this);
}

TCashRegisterUpdate::TCashRegisterUpdate(QWidget *parent)
    : TCashRegisterTransferForm(parent, tr("Ενημέρωση ειδών Ταμειακών - Κατάσταση λαθών"))
    , Code1(cashregisterupdate::RangeEdit(QStringLiteral("Code1"), 25, PanMain))
    , Code2(cashregisterupdate::RangeEdit(QStringLiteral("Code2"), 25, PanMain))
    , BarCode1(cashregisterupdate::RangeEdit(QStringLiteral("BarCode1"), 25, PanMain))
    , BarCode2(cashregisterupdate::RangeEdit(QStringLiteral("BarCode2"), 25, PanMain))
    , ItfCode1(cashregisterupdate::RangeEdit(QStringLiteral("ItfCode1"), 25, PanMain))
    , ItfCode2(cashregisterupdate::RangeEdit(QStringLiteral("ItfCode2"), 25, PanMain))
    , Desc(cashregisterupdate::RangeEdit(QStringLiteral("Desc"), 39, PanMain))
    , BitBtn1(new QPushButton(tr("Προβολή"), PanMain))
    , DBGrid1(new TDBGrid(PanMain))
    , CurrPriceFDS(new TFIBDataSet(this))
    , m_transaction(NewWindowTransaction())
    , m_source(new TDataSource(this))
{
    using namespace cashregisterupdate;
    setObjectName(QStringLiteral("CashRegisterUpdate"));
    setWindowTitle(tr("Ενημέρωση Εσωτερικών Ειδών Ταμειακών Μηχανών"));
    // The list reads in a transaction owned by this window, which FormCreate starts and the
    // destructor commits.
    CurrPriceFDS->SetTransaction(m_transaction.get());
    CurrPriceFDS->SetSelectSQL(ItemListSql);
    m_source->SetDataSet(CurrPriceFDS);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(m_source);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    QList<TDBGrid::TColumn> columns;
    // The columns come from ListColumns, the same table that the title click searches, so a new
    // column needs just one entry there.
    for (const TListColumn &column : ListColumns)
        columns.append({QString::fromLatin1(column.Field), tr(column.Title), column.Width, true});
    DBGrid1->SetColumns(columns);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TCashRegisterUpdate::DBGrid1TitleClick);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        const TCursorGuard cursor;
        ApplyItemFilter();
    });

    auto *ranges = new QGridLayout;
    const auto addRange = [ranges, this](int row, const QString &label, QLineEdit *from, QLineEdit *to) {
        ranges->addWidget(new QLabel(label, PanMain), row, 0);
        ranges->addWidget(from, row, 1);
        // The description row has a single edit, and its free third cell takes the show button.
        if (to)
            ranges->addWidget(to, row, 2);
    };
    addRange(0, tr("Κωδικός"), Code1, Code2);
    addRange(1, QStringLiteral("BarCode"), BarCode1, BarCode2);
    addRange(2, tr("Χαρακτηριστικό"), ItfCode1, ItfCode2);
    addRange(3, tr("Περιγραφή"), Desc, nullptr);
    ranges->addWidget(BitBtn1, 3, 2);
    ranges->setColumnStretch(1, 1);
    ranges->setColumnStretch(2, 1);
    auto *registers = new QVBoxLayout;
    registers->addWidget(new QLabel(tr("Ταμειακές μηχανές"), PanMain));
    registers->addWidget(CRListBox, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(ranges, 3);
    top->addLayout(registers, 2);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(top);
    // The grid and the memo have the same stretch and are not meant to be seen together: the memo
    // starts hidden, and ShowRun hides the grid once the memo is shown, so the log takes over its
    // space.
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Gauge);
    resize(760, 520);
}

TCashRegisterUpdate::~TCashRegisterUpdate()
{
    // Without a connection FormCreate never started the transaction, and there is nothing to
    // commit.
    if (m_transaction->isActive())
        m_transaction->commit();
}

void TCashRegisterUpdate::FormCreate()
{
    TCashRegisterTransferForm::FormCreate();
    // The register list is already filled at this point; without a connection only the item list
    // stays closed.
    if (!m_transaction->connection())
        return;
    m_transaction->start();
    // The first opening uses NullFilter; the conditions from the edits are applied later, by the
    // show button or by PrepareRun.
    CurrPriceFDS->SetFilter(CurrPriceFDS->NullFilter());
    CurrPriceFDS->SetFiltersOn(true);
    CurrPriceFDS->Open();
}

bool TCashRegisterUpdate::Eligible(const T_FiscalDeviceDM &holder) const
{
    // Narrower than the base rule: sending items also asks for a non-zero status.
    return TCashRegisterTransferForm::Eligible(holder) && holder.GetStatus() != 0;
}

QString TCashRegisterUpdate::ItemCondition() const
{
    QString condition;
    AddRangeCondition(condition, BarCode1->text().trimmed(), BarCode2->text().trimmed(), QStringLiteral("CP.IT_BARCODE"));
    AddRangeCondition(condition, ItfCode1->text().trimmed(), ItfCode2->text().trimmed(), QStringLiteral("IF1.IF_CODE"));
    // The description has one edit only, so the upper bound is passed empty.
    AddRangeCondition(condition, Desc->text().trimmed(), QString(), QStringLiteral("CP.IT_DESC2"));
    // An item with no activity mark counts as active.
    AddCondition(condition, QStringLiteral("(IT.IT_ACTIVE ='A' OR IT.IT_ACTIVE IS NULL)"));
    // A null price fails this comparison in SQL too, so unpriced rows drop out along with zero
    // ones. This condition and the one above do not depend on the edits, so the filter is never
    // empty.
    AddCondition(condition, QStringLiteral("(CP.IP_PRICE > 0)"));
    return condition;
}

void TCashRegisterUpdate::ApplyItemFilter()
{
    // Inactive when the window opened without a connection; opening the data set has no basis
    // then.
    if (!m_transaction->isActive())
        return;
    // Closed before the filter changes and opened again after, so that the rows are selected anew
    // with the new condition.
    CurrPriceFDS->Close();
    CurrPriceFDS->SetFilter(ItemCondition());
    CurrPriceFDS->SetFiltersOn(true);
    CurrPriceFDS->Open();
}

void TCashRegisterUpdate::DBGrid1TitleClick(int column)
{
    const QList<TDBGrid::TColumn> columns = DBGrid1->Columns();
    if (column < 0 || column >= columns.size())
        return;
    for (const cashregisterupdate::TListColumn &known : cashregisterupdate::ListColumns) {
        // Matched by field name and not by position. A click on the price title gives "ORDER BY
        // CP.IP_PRICE"; a field that is not in the table changes nothing.
        if (columns.at(column).FieldName == QLatin1String(known.Field)) {
            const TCursorGuard cursor;
            CurrPriceFDS->SetOrder(QStringLiteral("ORDER BY ") + QLatin1String(known.Column));
            return;
        }
    }
}

void TCashRegisterUpdate::PrepareRun()
{
    const TCursorGuard cursor;
    // Applies the edits once more, so that changes typed after the last press of the show button
    // count in the transfer.
    ApplyItemFilter();
}

void TCashRegisterUpdate::ShowRun()
{
    DBGrid1->hide();
}

void TCashRegisterUpdate::RunRegister(T_FiscalDeviceDM &holder)
{
    UpdateRegister(holder);
}

// Collects the items in the driver between BeginItemTransfer and SendItemTransfer, so a refused
// item stops the register before the send call. An empty or closed list skips the loop and still
// reaches SendItemTransfer.
void TCashRegisterUpdate::UpdateRegister(T_FiscalDeviceDM &holder)
{
    T_PointOfSalesDM &driver = *holder.PosDriver;
    Gauge->setValue(0);
    driver.BeginItemTransfer();
    bool refused = false;
    if (CurrPriceFDS->Active() && !CurrPriceFDS->IsEmpty()) {
        // All rows are fetched before RecordCount sets the gauge's maximum, so that the count
        // covers the whole list.
        CurrPriceFDS->FetchAll();
        Gauge->setMaximum(CurrPriceFDS->RecordCount());
        Gauge->show();
        // Starts from the first row each time, because the registers share this data set and the
        // previous one left it at the end.
        for (CurrPriceFDS->First(); !CurrPriceFDS->Eof(); CurrPriceFDS->Next()) {
            if (!driver.AddTransferItem(*CurrPriceFDS)) {
                refused = true;
                break;
            }
            // Counts accepted items only: if the 51st of 200 is refused, the gauge stops at 50.
            Gauge->setValue(Gauge->value() + 1);
        }
    }
    // The error hook can set m_stop while items are being added, even if none was refused. A stop
    // left by an earlier register also counts, so later registers log the interruption and send
    // nothing.
    if (refused || m_stop) {
        Log(tr("Η διαδικασία ενημέρωσης διακόπηκε"));
        m_stop = true;
    } else {
        m_stop = driver.SendItemTransfer(RunLog()) != 0;
    }
}

TCashRegisterSalesUpdate::TCashRegisterSalesUpdate(QWidget *parent)
    : TCashRegisterTransferForm(parent, tr("Ενημέρωση πωλήσεων από Ταμειακές - Κατάσταση λαθών"))
{
    setObjectName(QStringLiteral("CashRegisterSalesUpdate"));
    setWindowTitle(tr("Ενημέρωση Πωλήσεων Ταμειακών Μηχανών"));
    // This window has no item list, so the memo takes the larger share of the height, 2 parts to
    // the register list's 1.
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(new QLabel(tr("Ταμειακές μηχανές"), PanMain));
    layout->addWidget(CRListBox, 1);
    layout->addWidget(Memo1, 2);
    layout->addWidget(Gauge);
    resize(520, 420);
}

void TCashRegisterSalesUpdate::RunRegister(T_FiscalDeviceDM &holder)
{
    ReadRegister(holder);
}

void TCashRegisterSalesUpdate::ReadRegister(T_FiscalDeviceDM &holder)
{
    T_PointOfSalesDM &driver = *holder.PosDriver;
    Gauge->setValue(0);
    driver.BeginSalesTransfer();
    // The flag is only raised here, never cleared, so an error recorded by the hook still counts
    // when ReceiveSales returns 0. An earlier failure is not tested, so the next checked register
    // is still read.
    if (driver.ReceiveSales(RunLog()) != 0)
        m_stop = true;
}
