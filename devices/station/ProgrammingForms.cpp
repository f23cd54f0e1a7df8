/*
 * Lets the operator edit the device's VAT rates, departments and payment names in three modal
 * dialogs, each a grid over an in-memory table. The caller constructs a dialog, calls its read
 * method to fill the rows from the driver, runs it, and calls the program method only if the
 * dialog was accepted. Nothing reaches the device while the grid is being edited. The driver is
 * held by reference, so it must outlive the dialog.
 */
#include "ProgrammingForms.h"

#include <devices/fiscal/PosTransferSelect.h>

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A grid over a memory table in the dialog's client panel.
TDBGrid *AddGrid(T_ModalForm &dialog, TdxMemData *rows, TDataSource *source)
{
    source->SetDataSet(rows);
    // Created without a parent: addWidget() below hands the grid to PanClient, which then owns and
    // deletes it.
    auto *grid = new TDBGrid;
    grid->setObjectName(QStringLiteral("GridPrm"));
    grid->SetDataSource(source);
    auto *layout = new QVBoxLayout(dialog.PanClient);
    layout->addWidget(grid, 1);
    dialog.resize(420, 360);
    return grid;
}

} // namespace

T_PgmVatForm::T_PgmVatForm(TPosTableTransfers &driver, QWidget *parent)
    : T_ModalForm(parent), PrmMDS(new TdxMemData(this)), PrmSource(new TDataSource(this)), m_driver(driver)
{
    setObjectName(QStringLiteral("T_PgmVatForm"));
    setWindowTitle(tr("Κατηγορίες ΦΠΑ"));
    PrmMDS->AddField(QStringLiteral("ID"), ftInteger).SetDisplayLabel(tr("α/α"));
    // The number can't be edited, which is why ReadRates() fills it through SetComputedValue()
    // instead of SetValue().
    PrmMDS->FieldByName(QStringLiteral("ID")).SetReadOnly(true);
    PrmMDS->AddField(QStringLiteral("DATA"), ftFloat).SetDisplayLabel(tr("ΦΠΑ %"));
    // ProgramRates() sends the rates by row position, so the rows have to stand in ID order.
    PrmMDS->SetSortedField(QStringLiteral("ID"));
    PrmMDS->Open();
    Grid = AddGrid(*this, PrmMDS, PrmSource);
    Grid->SetColumns({});
    Grid->AddColumn(QStringLiteral("ID"));
    Grid->AddColumn(QStringLiteral("DATA"));
}

void T_PgmVatForm::ReadRates()
{
    const TCursorGuard busy;
    TArrVatData rates;
    // When the read fails the method returns before touching the table, so no rows are added.
    if (!m_driver.ReadVatRates(rates))
        return;
    // Entry 0 of the array is not a rate shown to the operator; the row with ID 1 comes from entry
    // 1.
    for (qsizetype i = 1; i < rates.size(); ++i) {
        PrmMDS->Append();
        PrmMDS->FieldByName(QStringLiteral("ID")).SetComputedValue(int(i));
        PrmMDS->FieldByName(QStringLiteral("DATA")).SetValue(rates.at(i));
        PrmMDS->Post();
    }
    PrmMDS->First();
}

bool T_PgmVatForm::ProgramRates()
{
    // The leading 0.0 fills entry 0, which ReadRates() skips, so that row 1 lands at index 1
    // again. Rows of 6, 13 and 24 are sent as {0, 6, 13, 24}; without the filler every rate would
    // move down one number.
    TArrVatData rates{0.0};
    for (PrmMDS->First(); !PrmMDS->Eof(); PrmMDS->Next())
        rates << PrmMDS->FieldByName(QStringLiteral("DATA")).AsFloat();
    const TCursorGuard busy;
    return m_driver.ProgramVatRates(rates);
}

T_PgmDepForm::T_PgmDepForm(TPosTableTransfers &driver, const TPosDriverRecords &records, QWidget *parent)
    : T_ModalForm(parent), PrmMDS(new TdxMemData(this)), PrmSource(new TDataSource(this)), m_driver(driver),
      m_records(records)
{
    setObjectName(QStringLiteral("T_PgmDepForm"));
    setWindowTitle(tr("Τμήματα"));
    PrmMDS->AddField(QStringLiteral("ID"), ftInteger).SetDisplayLabel(tr("α/α"));
    PrmMDS->FieldByName(QStringLiteral("ID")).SetReadOnly(true);
    // The width of 19 matches the left(19) cuts made when reading and when programming; change the
    // three together.
    PrmMDS->AddField(QStringLiteral("DESC"), ftString, 19).SetDisplayLabel(tr("Περιγραφή"));
    PrmMDS->AddField(QStringLiteral("VAT"), ftSmallint).SetDisplayLabel(tr("α/α ΦΠΑ "));
    PrmMDS->SetSortedField(QStringLiteral("ID"));
    PrmMDS->Open();
    Grid = AddGrid(*this, PrmMDS, PrmSource);
    Grid->SetColumns({});
    Grid->AddColumn(QStringLiteral("ID"));
    Grid->AddColumn(QStringLiteral("DESC"));
    Grid->AddColumn(QStringLiteral("VAT"));
}

void T_PgmDepForm::ReadDepartments()
{
    const TCursorGuard busy;
    for (qint32 n = 1; n <= m_records.Status().DepartmentCount; ++n) {
        SelectDepartmentNumber(m_driver, n);
        // A department that can't be read gets no row, and ProgramDepartments() therefore never
        // writes it. With 5 departments and number 3 refused, the grid shows 1, 2, 4 and 5.
        if (!m_driver.ReadDepartment())
            continue;
        const TFiscDepRec &department = m_driver.GetDepartmentRecord();
        // The attribute has no column in the grid, so it is kept here by department number for
        // ProgramDepartments() to put back.
        m_attributes[n] = department.Attribute;
        PrmMDS->Append();
        PrmMDS->FieldByName(QStringLiteral("ID")).SetComputedValue(n);
        PrmMDS->FieldByName(QStringLiteral("DESC")).SetValue(department.Name.left(19));
        PrmMDS->FieldByName(QStringLiteral("VAT")).SetValue(department.VatIndex);
        PrmMDS->Post();
    }
    PrmMDS->First();
}

bool T_PgmDepForm::ProgramDepartments()
{
    const TCursorGuard busy;
    for (PrmMDS->First(); !PrmMDS->Eof(); PrmMDS->Next()) {
        const qint32 number = PrmMDS->FieldByName(QStringLiteral("ID")).AsInteger();
        // Starts from a copy of the driver's current record; number, name, VAT index and attribute
        // are then replaced from the row and the map.
        TFiscDepRec department = m_driver.GetDepartmentRecord();
        department.Number = number;
        department.Name = PrmMDS->FieldByName(QStringLiteral("DESC")).AsString().left(19);
        department.VatIndex = PrmMDS->FieldByName(QStringLiteral("VAT")).AsInteger();
        // A number without a remembered attribute is written with 0.
        const auto attribute = m_attributes.find(number);
        department.Attribute = attribute == m_attributes.end() ? 0 : attribute->second;
        m_driver.SetDepartmentRecord(std::move(department));
        // Departments written before a refusal stay written; there is no rollback.
        if (!m_driver.WriteDepartment())
            return false;
    }
    return true;
}

TPosProgrammingForm::TPosProgrammingForm(TPosTableTransfers &driver, const TPosDriverRecords &records,
                                         QWidget *parent)
    : T_ModalForm(parent), PrmMDS(new TdxMemData(this)), PrmSource(new TDataSource(this)), m_driver(driver),
      m_records(records)
{
    setObjectName(QStringLiteral("TPosProgrammingForm"));
    setWindowTitle(tr("Κινήσεις είσπραξης"));
    PrmMDS->AddField(QStringLiteral("aa"), ftInteger).SetDisplayLabel(tr("α/α"));
    PrmMDS->FieldByName(QStringLiteral("aa")).SetReadOnly(true);
    PrmMDS->AddField(QStringLiteral("desc"), ftString, 29).SetDisplayLabel(tr("Περιγραφή"));
    PrmMDS->Open();
    GridPrm = AddGrid(*this, PrmMDS, PrmSource);
    GridPrm->SetColumns({});
    GridPrm->AddColumn(QStringLiteral("aa"), tr("α/α"), 3);
    GridPrm->AddColumn(QStringLiteral("desc"));
    // Drops the button's existing connections to this dialog, so that a click runs BtnOkClick()
    // alone. It must come before the connect below, which it would otherwise remove too.
    disconnect(BtnOk, nullptr, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TPosProgrammingForm::BtnOkClick);
}

void TPosProgrammingForm::ReadPayments()
{
    const TCursorGuard busy;
    for (qint32 n = 1; n <= m_records.Status().PaymentNameCount; ++n) {
        TPosPayment payment;
        payment.Number = n;
        // A payment name the driver can't give is left out of the grid and so is not sent back
        // later.
        if (!m_driver.GetPaymentName(payment))
            continue;
        PrmMDS->Append();
        PrmMDS->FieldByName(QStringLiteral("aa")).SetComputedValue(payment.Number);
        PrmMDS->FieldByName(QStringLiteral("desc")).SetValue(payment.Description.left(29));
        PrmMDS->Post();
    }
    PrmMDS->First();
}

bool TPosProgrammingForm::ProgramPayments()
{
    // Walks the rows in table order and sends each under its own number; names sent before a
    // refusal remain in the device.
    for (PrmMDS->First(); !PrmMDS->Eof(); PrmMDS->Next()) {
        TPosPayment payment;
        payment.Number = PrmMDS->FieldByName(QStringLiteral("aa")).AsInteger();
        payment.Description = PrmMDS->FieldByName(QStringLiteral("desc")).AsString();
        if (!m_driver.PutPaymentName(payment))
            return false;
    }
    return true;
}

void TPosProgrammingForm::BtnOkClick()
{
    // A cell still being edited is not yet part of the stored row; posting it here lets
    // ProgramPayments() see the last change.
    if (PrmMDS->State() == dsEdit || PrmMDS->State() == dsInsert)
        PrmMDS->Post();
    // Both answers close the dialog. The accepting result is mrYes, not mrOk, and the caller has
    // to test for that.
    done(AskQuestion(tr("Επιβεβαίωση προγραμματισμού"), QString(), mrNo) == mrYes ? mrYes : mrNo);
}
