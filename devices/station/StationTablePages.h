#pragma once

// The station set-up form's pages of the device's tables: VAT rates, departments, payment names and sale
// types.
#include "StationPage.h"

class QPushButton;
class TDataSource;
class TDBGrid;
class TdxMemData;

// "Κατ. ΦΠΑ": the VAT rates (VatMDS of the form's base).
class TVatPage : public TStationPage
{
    Q_OBJECT
public:
    TVatPage(TStationPageHost &host, TdxMemData &rows, TDataSource *source, TdxMemData &departments);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    void Showing() override;
    // The device's VAT rates read into the rows.
    virtual void Read();
    void Fill(const TArrVatData &rates);
    // "Καθαρισμός Πίνακα ΦΠΑ": the VAT and the department rows emptied.
    void Clear();

protected:
    TdxMemData &Rows;

private:
    TdxMemData &m_departments;
    TDBGrid *m_grid;
    QPushButton *m_read;
};

// "Τμήματα": the departments (DepMDS of the form's base).
class TDepartmentPage : public TStationPage
{
    Q_OBJECT
public:
    TDepartmentPage(TStationPageHost &host, TdxMemData &rows, TDataSource *source, TVatPage &vat);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    void Showing() override;
    // The device's VAT rates, then its departments one number at a time.
    virtual void Read();
    void Fill(const TArrDepData &departments);
    void Clear();

protected:
    TdxMemData &Rows;
    TVatPage &Vat;

private:
    TDBGrid *m_grid;
    QPushButton *m_read;
};

// "Πληρωμές": the payment names, read and shown, never stored.
class TPaymentPage final : public TStationPage
{
    Q_OBJECT
public:
    TPaymentPage(TStationPageHost &host, TVatPage &vat);
    void Load(const TStationSettings &settings) override;
    void Showing() override;
    void Read();
    void Clear();

private:
    void fill(const TArrPayData &payments);
    TVatPage &m_vat;
    TdxMemData *m_rows;
    TDataSource *m_source;
    TDBGrid *m_grid;
    QPushButton *m_read;
};

// "Τύποι Πωλήσεων": the sale types.
class TSaleTypePage final : public TStationPage
{
    Q_OBJECT
public:
    explicit TSaleTypePage(TStationPageHost &host);
    void Load(const TStationSettings &settings) override;
    void Store(TStationSettings &settings) const override;
    void Read();

private:
    void fill(const TArrSaleTypes &saleTypes);
    TdxMemData *m_rows;
    TDataSource *m_source;
};
