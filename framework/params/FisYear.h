#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <memory>

class QMenu;
class TDataSet;
class TDataSource;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TFIBDataSet;
class TFiscalPeriodList;

// "Περίοδοι Χρήσης": the fiscal years beside the record of one year with its two
// period lists (accounting months and commercial weeks). A new year proposes the
// year after the last one; typing its code or changing its dates regenerates both
// lists. Periods are renumbered and chained after every change; a period holding
// inventory rows cannot be deleted, and one ending before it starts is refused.
class TFiscalYearForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TFiscalYearForm(QWidget *parent = nullptr);
    ~TFiscalYearForm() override;

    // FY_DATE1 and FY_DATE2 of the year in edit, each only when empty.
    void SetNextYearDates();
    void GenerateFiscalPeriods(TFiscalPeriodList &list);
    void RenumberFiscalPeriods(TFiscalPeriodList &list);
    TFiscalPeriodList &Months() const { return *m_months; }
    TFiscalPeriodList &Weeks() const { return *m_weeks; }

    TFIBDataSet *YearFDS;
    TFIBDataSet *Period1FDS;
    TFIBDataSet *Period2FDS;
    TDataSource *Period1Source;
    TDataSource *Period2Source;
    TDBEdit *EdCode;
    TDBEdit *EdName;
    TDBDateEdit *EdDate1;
    TDBDateEdit *EdDate2;
    TDBGrid *Grid1;
    TDBGrid *Grid2;

protected:
    // The operator's rights, without deleting a year: that is the deletion dialog's job.
    void ApplyUserRights() override;

private:
    void BuildControls();
    void SetupPeriods(TFIBDataSet *periods, TDataSource *source, TDBGrid *grid, TFiscalPeriodList &list);
    void YearDataChange(TField *field);
    void PeriodDefaults(TDataSet &periods);
    void PeriodBeforeDelete(TFiscalPeriodList &list);
    void RenumberBoth();
    QDate YearStart() const;

    std::unique_ptr<TFiscalPeriodList> m_months;
    std::unique_ptr<TFiscalPeriodList> m_weeks;
    bool m_generating = false;
};
