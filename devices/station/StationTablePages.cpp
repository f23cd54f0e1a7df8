// The station set-up form's pages of the device's tables: VAT rates, departments, payment names and sale
// types, each shown in a grid, read from the device and (all but the payments) stored with the holder.
#include "StationTablePages.h"

#include "Cash2FormWidgets_p.h"
#include "StationSettings.h"

#include <devices/fiscal/PosTransferSelect.h>
#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/CursorGuard.h>

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>

using namespace Cash2FormWidgets;
using namespace StationSettings;

namespace {

// The rows refilled from a table, positioned on the first.
void Refill(TdxMemData &rows, const std::function<void()> &fill)
{
    // The controls are disabled for the whole refill so that the grid does not follow each
    // appended row. Closing and reopening drops the old rows, so fill only has to append.
    rows.DisableControls();
    rows.Close();
    rows.Open();
    fill();
    rows.First();
    rows.EnableControls();
}

// Every row in the table's order, the current row kept; a row being edited posted first.
void Walk(TdxMemData &rows, const std::function<void()> &take)
{
    // Without this post, the values still being typed in the grid would not be part of what the
    // walk collects.
    if (rows.State() == dsEdit || rows.State() == dsInsert)
        rows.Post();
    // Taken after the post, so that it marks the row as it stands in the data set, and before the
    // loop moves the cursor.
    const TBookmark place = rows.Bookmark();
    rows.DisableControls();
    for (rows.First(); !rows.Eof(); rows.Next())
        take();
    // The place is returned to only while it still marks a row.
    if (rows.BookmarkValid(place))
        rows.GotoBookmark(place);
    rows.EnableControls();
}

// A table's tab: its grid, its read button, the disabled "Προγραμματισμός" where the table has one.
TDBGrid *TableTab(QWidget *page, const QString &name, TDataSource *source, const QString &gridName,
                  QPushButton *&readButton, const QString &readName, bool programming)
{
    // Created without a parent; the layout set on the page below takes over the grid and the
    // buttons.
    auto *grid = new TDBGrid;
    grid->setObjectName(gridName);
    grid->SetDataSource(source);
    grid->setMinimumHeight(160);
    // The button goes back to the caller through the reference parameter, and the caller connects
    // it to its own Read.
    readButton = Button(Tr("Ανάγνωση"), readName);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(readButton);
    if (programming) {
        // The object name is built from the page's name, so each page's button has its own.
        auto *program = Button(Tr("Προγραμματισμός"), name + QStringLiteral("ProgBtn"));
        program->setEnabled(false);
        buttons->addWidget(program);
    }
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    // With this policy the grid's context menu consists of the actions added to it, so whatever a
    // page passes to AddAction appears there without further code.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    return grid;
}

// The grid owns the action and is also the context of the connection, so both go when the grid is
// destroyed.
void AddAction(TDBGrid *grid, const QString &caption, const std::function<void()> &action)
{
    auto *item = new QAction(caption, grid);
    QObject::connect(item, &QAction::triggered, grid, action);
    grid->addAction(item);
}

// The returned function refers to the data set itself, not to a copy, so the data set must live as
// long as the menu action that calls it. On a closed or empty data set it does nothing.
std::function<void()> DeleteRow(TdxMemData &rows)
{
    return [&rows] {
        if (rows.Active() && !rows.IsEmpty())
            rows.Delete();
    };
}

// The code columns are not typed in: entering one moves on to the next column.
void PassOverCode(TDBGrid *grid)
{
    // The connection is made to the selection model the grid has at this moment, so the grid needs
    // its data source before this is called; a model set afterwards would bring a selection model
    // without the connection.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, grid,
                     [grid](const QModelIndex &current) {
                         // The code must be column 0. Setting the new index raises the signal
                         // again, but with column 1, so it stops there; a grid with a single
                         // column is left alone.
                         if (current.isValid() && current.column() == 0 && grid->model()->columnCount() > 1)
                             grid->setCurrentIndex(current.sibling(current.row(), 1));
                     });
}

// Reopening at once leaves the data set open without rows, so the grid stays usable and rows can
// be added.
void Empty(TdxMemData &rows)
{
    rows.Close();
    rows.Open();
}

// False also when there is no holder, so callers need no check of their own.
bool Communicating(const TStationPageHost &host)
{
    return host.Holder() && host.Holder()->Communicating;
}

} // namespace

// -- VAT rates -------------------------------------------------------------------------------------

TVatPage::TVatPage(TStationPageHost &host, TdxMemData &rows, TDataSource *source, TdxMemData &departments)
    : TStationPage(host, QStringLiteral("TabVat"), Tr("Κατ. ΦΠΑ"))
    , Rows(rows)
    , m_departments(departments)
{
    // The rows and the source come from the caller and are not owned here; this page only shows
    // and fills them.
    m_grid = TableTab(ScrollingContent(), objectName(), source, QStringLiteral("VATGrid"), m_read,
                      QStringLiteral("BtnGetVat"), true);
    PassOverCode(m_grid);
    AddAction(m_grid, Tr("Διαγραφή"), DeleteRow(Rows));
    AddAction(m_grid, Tr("Καθαρισμός Πίνακα ΦΠΑ"), [this] { Clear(); });
    // Read is virtual, so a click runs the override of a derived page where there is one.
    connect(m_read, &QPushButton::clicked, this, [this] { Read(); });
}

void TVatPage::Load(const TStationSettings &settings)
{
    Fill(settings.VatRates);
}

// Although const, this posts a row being edited and moves the cursor of the shared data set for a
// while, through Walk.
void TVatPage::Store(TStationSettings &settings) const
{
    QList<double> rates;
    // VatCode is not read: the position in the walk becomes the index. If the row with code 2 is
    // deleted, rows 1 and 3 are stored as elements 1 and 2.
    Walk(Rows, [&] { rates << Rows.FieldByName(QStringLiteral("VatData")).AsFloat(); });
    settings.VatRates = VatTableOfRows(rates);
}

// The button's state is decided each time this is called, not when the connection changes.
void TVatPage::Showing()
{
    m_read->setEnabled(Communicating(Host));
}

// Replaces the rows only when the driver reports success; without a driver or after a failed read,
// the rows stay as they were. Also called by the department and payment pages before their own
// reading.
void TVatPage::Read()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    const TCursorGuard busy;
    TArrVatData rates;
    if (driver->LoadVatRates(rates))
        Fill(rates);
}

void TVatPage::Fill(const TArrVatData &rates)
{
    Refill(Rows, [&] {
        // Element 0 is the table's placeholder and gets no row, so the code shown equals the
        // index. An empty table leaves the grid without rows.
        for (qsizetype i = 1; i < rates.size(); ++i) {
            Rows.Append();
            Rows.FieldByName(QStringLiteral("VatCode")).SetComputedValue(int(i));
            Rows.FieldByName(QStringLiteral("VatData")).SetValue(rates.at(i));
            Rows.Post();
        }
    });
}

// The department rows go as well, because they refer to VAT rates by index, and the emptied table
// no longer has those.
void TVatPage::Clear()
{
    Empty(Rows);
    Empty(m_departments);
}

// -- Departments -------------------------------------------------------------------------------------

TDepartmentPage::TDepartmentPage(TStationPageHost &host, TdxMemData &rows, TDataSource *source, TVatPage &vat)
    : TStationPage(host, QStringLiteral("TabDep"), Tr("Τμήματα"))
    , Rows(rows)
    , Vat(vat)
{
    m_grid = TableTab(ScrollingContent(), objectName(), source, QStringLiteral("DepGrid"), m_read,
                      QStringLiteral("BtnGetDep"), true);
    // The columns are cleared first so that exactly the ones added here appear, in this order.
    // DepCode has to stay first, because PassOverCode acts on column 0.
    m_grid->SetColumns({});
    m_grid->AddColumn(QStringLiteral("DepCode"));
    m_grid->AddColumn(QStringLiteral("DepDesc"));
    m_grid->AddColumn(QStringLiteral("DepVat"));
    m_grid->AddColumn(QStringLiteral("DepVatData"));
    m_grid->AddColumn(QStringLiteral("DepDefault"));
    // Comes after the columns are set, so that it works on the grid in its final form.
    PassOverCode(m_grid);
    AddAction(m_grid, Tr("Διαγραφή"), DeleteRow(Rows));
    AddAction(m_grid, Tr("Καθαρισμός Πίνακα Τμημάτων"), [this] { Clear(); });
    connect(m_read, &QPushButton::clicked, this, [this] { Read(); });
}

void TDepartmentPage::Load(const TStationSettings &settings)
{
    Fill(settings.Departments);
}

// Like the VAT rates, departments are stored by position: DepCode is not read, so a deleted row
// moves the later ones down by one.
void TDepartmentPage::Store(TStationSettings &settings) const
{
    QList<TDepartmentRow> departments;
    Walk(Rows, [&] {
        // The name is passed empty since DepartmentTableOfRows does not take it over. The flag is
        // recognised by the "T" that Fill writes into DepDef.
        departments << TDepartmentRow{Rows.FieldByName(QStringLiteral("DepVat")).AsInteger(), QString(),
                                      Rows.FieldByName(QStringLiteral("DepDef")).AsString().startsWith(u'T')};
    });
    settings.Departments = DepartmentTableOfRows(departments);
}

void TDepartmentPage::Showing()
{
    m_read->setEnabled(Communicating(Host));
}

// Asks the device for each number from 1 to the count in its status. The grid is refilled only at
// the end, from what was collected; if no department could be read it ends up empty.
void TDepartmentPage::Read()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    // The rates come first, as the departments read next point into them by VAT index. The driver
    // has already been checked, so nothing is touched without one.
    Vat.Read();
    const TCursorGuard busy;
    TArrDepData table;
    for (qint32 n = 1; n <= driver->Status().DepartmentCount; ++n) {
        // The number has to be selected before each read, as ReadDepartment takes no argument.
        SelectDepartmentNumber(*driver, n);
        if (!driver->ReadDepartment())
            continue;
        // Fills up to element n, so that the index stays the department number even when earlier
        // numbers could not be read. With 1 and 3 read and 2 failing, the table has four elements
        // and element 2 keeps its default values.
        while (table.size() <= n)
            table.append(TDepData());
        const TFiscDepRec &department = driver->GetDepartmentRecord();
        // The values are copied out before the loop lets the driver read the next department. Each
        // department that was read is marked as default for its rate.
        table[n] = TDepData{department.VatIndex, department.Name.left(19), 1};
    }
    Fill(table);
}

// Starts at 1 to pass over the placeholder and writes the index as the code. Names are shown here
// when the table has them, as after Read, though Store leaves them out.
void TDepartmentPage::Fill(const TArrDepData &departments)
{
    Refill(Rows, [&] {
        for (qsizetype i = 1; i < departments.size(); ++i) {
            const TDepData &department = departments.at(i);
            Rows.Append();
            Rows.FieldByName(QStringLiteral("DepCode")).SetValue(int(i));
            Rows.FieldByName(QStringLiteral("DepVat")).SetValue(department.VatIndex);
            // DepDef holds the flag as text, "T" or "F"; Store tests for the same letter, so the
            // two must agree.
            Rows.FieldByName(QStringLiteral("DepDef"))
                .SetValue(department.DefaultForVat ? QStringLiteral("T") : QStringLiteral("F"));
            Rows.FieldByName(QStringLiteral("DepDesc")).SetValue(department.Name);
            Rows.Post();
        }
    });
}

// Only the departments are emptied; the VAT rows stay, unlike the clearing on the VAT page, which
// empties both.
void TDepartmentPage::Clear()
{
    Empty(Rows);
}

// -- Payment names --------------------------------------------------------------------------------------

TPaymentPage::TPaymentPage(TStationPageHost &host, TVatPage &vat)
    : TStationPage(host, QStringLiteral("TabPay"), Tr("Πληρωμές"))
    , m_vat(vat)
    , m_rows(new TdxMemData(this))
    , m_source(new TDataSource(this))
{
    m_rows->setObjectName(QStringLiteral("PayMDS"));
    // The page owns this data set, so the fields are defined here, and before it is opened below.
    m_rows->AddField(QStringLiteral("PayNo"), ftSmallint).SetDisplayLabel(Tr("Κωδικός"));
    // The width of 19 matches the cut that Read makes in the names from the device.
    m_rows->AddField(QStringLiteral("PayDesc"), ftString, 19).SetDisplayLabel(Tr("Πληρωμή"));
    m_rows->SetSortedField(QStringLiteral("PayNo"));
    // A row added by hand gets its record number as a first code. The fill method writes the
    // payment's own number over it.
    m_rows->AfterInsert = [](TDataSet &rows) {
        rows.FieldByName(QStringLiteral("PayNo")).SetValue(rows.FieldByName(QStringLiteral("RecId")).Value());
    };
    // A row without a description is not accepted: its edit is cancelled first, then Abort breaks
    // off the post.
    m_rows->BeforePost = [](TDataSet &rows) {
        if (rows.FieldByName(QStringLiteral("PayDesc")).AsString().isEmpty()) {
            rows.Cancel();
            Abort();
        }
    };
    m_source->SetDataSet(m_rows);
    m_rows->Open();
    m_grid = TableTab(ScrollingContent(), objectName(), m_source, QStringLiteral("PayGrid"), m_read,
                      QStringLiteral("BtnGetPay"), true);
    AddAction(m_grid, Tr("Διαγραφή"), DeleteRow(*m_rows));
    AddAction(m_grid, Tr("Καθαρισμός Πίνακα Πληρωμών"), [this] { Clear(); });
    connect(m_read, &QPushButton::clicked, this, &TPaymentPage::Read);
}

void TPaymentPage::Load(const TStationSettings &settings)
{
    fill(settings.Payments);
}

void TPaymentPage::Showing()
{
    m_read->setEnabled(Communicating(Host));
}

// Refreshes the VAT page as well before going through the payment numbers, each selected and then
// read.
void TPaymentPage::Read()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    m_vat.Read();
    const TCursorGuard busy;
    TArrPayData table;
    for (qint32 n = 1; n <= driver->Status().PaymentKindCount; ++n) {
        SelectPaymentNumber(*driver, n);
        if (!driver->ReadPaymentName())
            continue;
        while (table.size() <= n)
            table.append(TPayData());
        const TPayData &payment = driver->GetPaymentRecord();
        // The number kept is the one in the driver's record, not the loop counter, and it is the
        // one shown as the code.
        table[n] = TPayData{payment.Number, payment.Name.left(19)};
    }
    fill(table);
}

void TPaymentPage::fill(const TArrPayData &payments)
{
    Refill(*m_rows, [&] {
        for (qsizetype i = 1; i < payments.size(); ++i) {
            m_rows->Append();
            m_rows->FieldByName(QStringLiteral("PayNo")).SetValue(payments.at(i).Number);
            m_rows->FieldByName(QStringLiteral("PayDesc")).SetValue(payments.at(i).Name);
            m_rows->Post();
        }
    });
}

void TPaymentPage::Clear()
{
    Empty(*m_rows);
}

// -- Sale types ----------------------------------------------------------------------------------------------

TSaleTypePage::TSaleTypePage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabSaleTypes"), Tr("Τύποι Πωλήσεων"))
    , m_rows(new TdxMemData(this))
    , m_source(new TDataSource(this))
{
    m_rows->setObjectName(QStringLiteral("SaleTypesMDS"));
    m_rows->AddField(QStringLiteral("STNO"), ftInteger).SetDisplayLabel(Tr("Κωδικός"));
    // The code and the description come from the device and cannot be typed over; only STREF, the
    // assignment to a sale type of the program, is open for editing.
    m_rows->FieldByName(QStringLiteral("STNO")).SetReadOnly(true);
    m_rows->AddField(QStringLiteral("STDESC"), ftString, 30).SetDisplayLabel(Tr("Περιγραφή"));
    m_rows->FieldByName(QStringLiteral("STDESC")).SetReadOnly(true);
    m_rows->AddField(QStringLiteral("STREF"), ftInteger).SetDisplayLabel(Tr("Λογ.Ομάδα"));
    m_rows->SetSortedField(QStringLiteral("STNO"));
    m_source->SetDataSet(m_rows);
    m_rows->Open();
    // A local pointer is enough: this page does not override Showing, so it never switches the
    // button on or off later.
    QPushButton *read = nullptr;
    TableTab(ScrollingContent(), objectName(), m_source, QStringLiteral("DBGrid1"), read,
             QStringLiteral("SaleTypeGetBtn"), false);
    connect(read, &QPushButton::clicked, this, &TSaleTypePage::Read);
}

void TSaleTypePage::Load(const TStationSettings &settings)
{
    fill(settings.SaleTypes);
}

// The description column takes 30 characters, but the table built from the rows keeps only the
// first 19.
void TSaleTypePage::Store(TStationSettings &settings) const
{
    QList<TSaleTypeRow> saleTypes;
    Walk(*m_rows, [&] {
        saleTypes << TSaleTypeRow{m_rows->FieldByName(QStringLiteral("STNO")).AsInteger(),
                                  m_rows->FieldByName(QStringLiteral("STDESC")).AsString(),
                                  m_rows->FieldByName(QStringLiteral("STREF")).AsInteger()};
    });
    settings.SaleTypes = SaleTypeTableOfRows(saleTypes);
}

// One driver call fetches the whole list, so there is no loop over numbers here; the rows change
// only if it succeeds.
void TSaleTypePage::Read()
{
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    const TCursorGuard busy;
    if (driver->ReadSaleTypes())
        fill(driver->GetSaleTypes());
}

void TSaleTypePage::fill(const TArrSaleTypes &saleTypes)
{
    Refill(*m_rows, [&] {
        // Starts at element 0, as this table has no placeholder, matching what SaleTypeTableOfRows
        // builds.
        for (const TSaleTypeData &type : saleTypes) {
            m_rows->Append();
            // The two read-only fields are written with SetComputedValue, the editable STREF with
            // SetValue.
            m_rows->FieldByName(QStringLiteral("STNO")).SetComputedValue(type.DeviceCode);
            m_rows->FieldByName(QStringLiteral("STDESC")).SetComputedValue(type.Name);
            // An id of 0 or less means no assignment and leaves the column empty instead of
            // showing a number.
            if (type.SaleTypeId > 0)
                m_rows->FieldByName(QStringLiteral("STREF")).SetValue(type.SaleTypeId);
            m_rows->Post();
        }
    });
}
