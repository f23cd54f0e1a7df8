#pragma once

#include <QObject>
#include <QString>

class QCheckBox;
class QDate;
class QLineEdit;
class TFIBDataSet;
class TParamPanel;
class TReportFormBase;
class T_PrintForm;

// The weekday of a document date: the DATEWEEK row (Greek names) numbered
// Monday 1 .. Sunday 7, joined as "LEFT JOIN DATEWEEK DW ON ...".
QString WeekdayJoin(const QString &dateColumn = QStringLiteral("R.RC_DATE"));
// The accounting period (FP_TYPE 1) that holds a document date, joined as
// "LEFT JOIN FISCALPERIOD FP ON ...", for the month columns FP_NO and FP_NAME.
QString MonthJoin(const QString &dateColumn = QStringLiteral("R.RC_DATE"));
// "Χρονική Περίοδος: " and the two dates in their display form.
QString PeriodSubTitle(const QDate &from, const QDate &to);
// A list typed or chosen for an IN condition: whole numbers separated by
// commas, blanks around them allowed. The numbers come back joined by ","; an
// empty list or anything else is refused (false).
bool ParseNumberList(const QString &text, QString &numbers);
// The hour the business day starts (APPINFO ZERO_TIME, 0 by default).
int ZeroTimeHour();

// The conventions every receipt report window shares: the cash-desk and
// weekday selectors with their all-flags, the period subtitle and condition,
// and the switch to the statistical date (the documents of HRECEIPT). A window
// owns one, gives it its parameter edits and calls its steps in SetPrmValues in
// the order subtitle, period, item ranges, cash desks, days.
class TReceiptReportConventions final : public QObject
{
    Q_OBJECT
public:
    explicit TReceiptReportConventions(TReportFormBase &form);
    ~TReceiptReportConventions() override;

    // The cash-desk edit (field CASH): a double click opens the selector over
    // CashFDS; the weekday edit (field DAYS) the selector over daysfds.
    void SetCashEdit(QLineEdit *edit);
    void SetDaysEdit(QLineEdit *edit);
    // The "Ταμεία" and "Ημερα" rows of a parameter panel, wired as above.
    void AddCashEdit(TParamPanel &panel);
    void AddDaysEdit(TParamPanel &panel);
    // The selectors: the chosen numbers go into the field, the flag becomes
    // true when every row or none was ticked.
    void DBEdit1DblClick();
    void DBEdit2DblClick();
    bool AllCash = true;
    bool AllDays = true;

    // The statistical-date switch of a configurable window: with ZERO_TIME not
    // 0 the box is shown checked and HReportFDS becomes the report data set;
    // clicking it switches between HReportFDS and ReportFDS.
    void SetStatisticalDate(T_PrintForm &form, TFIBDataSet *hreport, QCheckBox *box);
    void zDateCboxClick();
    bool StatisticalDate() const;

    // SubTitle from DATE1 and DATE2.
    void SetPeriodSubTitle();
    // The period: DATE1 and DATE2 as parameters of HReportFDS while the
    // statistical date is on, else the date range on column.
    void AddPeriod(const QString &column = QStringLiteral("R.RC_DATE"));
    // column IN (CASH) unless every desk is meant; DW_ID IN (DAYS) unless
    // every day is. A list that is not whole numbers separated by commas is
    // refused with a message and the run ends (silent abort).
    void AddCashCondition(const QString &column);
    void AddDaysCondition();
    // column IN (CASH) whenever the trimmed text is not empty, with the same check.
    void AddTypedCashCondition(const QString &column);

    TFIBDataSet *CashFDS;
    TFIBDataSet *daysfds;
    TFIBDataSet *HReportFDS = nullptr;
    QCheckBox *zDateCbox = nullptr;

private:
    QString RunSelector(TFIBDataSet &list, const QString &field, bool &all);
    QString CheckedList(const QString &field) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TReportFormBase &m_form;
    T_PrintForm *m_printForm = nullptr;
    QLineEdit *m_cashEdit = nullptr;
    QLineEdit *m_daysEdit = nullptr;
};
