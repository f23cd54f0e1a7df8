#pragma once

#include <core/forms/ModlFrm.h>

#include <QtGlobal>

#include <map>

class TDBGrid;
class TDataSource;
class TdxMemData;
class TPosDriverRecords;
class TPosTableTransfers;

// "Κατηγορίες ΦΠΑ": the device's VAT rates (ID "α/α", DATA "ΦΠΑ %"); OK
// programs the rates shown into the device.
class T_PgmVatForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_PgmVatForm(TPosTableTransfers &driver, QWidget *parent = nullptr);

    // Reads the rates from the device into the grid.
    void ReadRates();
    // Programs the rows as rates 1 to n; false when the device refuses.
    bool ProgramRates();

    TdxMemData *PrmMDS;
    TDataSource *PrmSource;
    TDBGrid *Grid;

private:
    TPosTableTransfers &m_driver;
};

// "Τμήματα": the device's departments (ID "α/α", DESC "Περιγραφή", VAT
// "α/α ΦΠΑ "); OK writes every row into the department of its own number.
class T_PgmDepForm final : public T_ModalForm
{
    Q_OBJECT
public:
    T_PgmDepForm(TPosTableTransfers &driver, const TPosDriverRecords &records, QWidget *parent = nullptr);

    void ReadDepartments();
    // Writes each row to its own department number, stopping at the first
    // refusal; false when one was refused.
    bool ProgramDepartments();

    TdxMemData *PrmMDS;
    TDataSource *PrmSource;
    TDBGrid *Grid;

private:
    TPosTableTransfers &m_driver;
    const TPosDriverRecords &m_records;
    std::map<qint32, qint32> m_attributes; // the attribute each department was read with
};

// "Κινήσεις είσπραξης": the device's payment names (aa "α/α", desc
// "Περιγραφή"); OK asks "Επιβεβαίωση προγραμματισμού" and on Yes sends the
// rows in order, stopping at the first the device refuses.
class TPosProgrammingForm final : public T_ModalForm
{
    Q_OBJECT
public:
    TPosProgrammingForm(TPosTableTransfers &driver, const TPosDriverRecords &records, QWidget *parent = nullptr);

    void ReadPayments();
    bool ProgramPayments();
    void BtnOkClick();

    TdxMemData *PrmMDS;
    TDataSource *PrmSource;
    TDBGrid *GridPrm;

private:
    TPosTableTransfers &m_driver;
    const TPosDriverRecords &m_records;
};
