#pragma once

#include <core/data/datatypes.h>

#include <QDate>
#include <QString>

#include <initializer_list>
#include <utility>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;
class TDBDateEdit;
class TDBEdit;
class TDBLookupComboBox;
class TDataSet;
class TDataSource;
class TFIBDataSet;
class TReportFormBase;

// One persistent field of a report data set, declared as data: name, type, size,
// label, SQL expression (Origin), shown or offered, total function, display
// format, Tag, width in characters and currency flag. Labels are Greek source
// texts translated in the "ReportWindows" context. An Origin may sign by the
// documents' rule (core/data/ReturnSign.h): LINESIGN(document kind alias, line
// kind alias) a line counted by its own kind's factors, the document kind's
// DK_CANC_F times the return's sign (a till return's lines carry the sale kinds);
// PAYSIGN(document kind alias, pay kind alias) a payment counted by its pay kind's
// factors, the same for the payment; PAYDIRECTION(document kind alias, pay kind
// alias) a payment summed without its pay kind's factors (the takings per pay
// mode), negated when the document's kind or the pay kind gives back.
struct TFieldDecl
{
    const char *Name;
    TFieldType Type = ftString;
    int Size = 0;
    const char *Label = nullptr;
    const char *Origin = nullptr;
    bool Visible = true;
    bool Sum = false;
    const char *Format = nullptr;
    int Tag = 0;
    int Width = 0;
    bool Currency = false;
};

// Adds the declared fields to data in their order.
void DeclareFields(TDataSet &data, std::initializer_list<TFieldDecl> fields);

// The SQL text with every LINESIGN, PAYSIGN and PAYDIRECTION written out.
QString WithDocumentSigns(const QString &sql);

// The select text of a one-row parameter data set over DUAL: D and one typed
// empty column per "NAME TYPE" entry ("DATE1 DATE", "CASH VARCHAR(255)").
QString ParamRowSql(std::initializer_list<const char *> columns);

// A parameter of the window's parameter row as text or date.
QString ParamText(const TReportFormBase &form, const char *name);
QDate ParamDate(const TReportFormBase &form, const char *name);
// DATE1 and DATE2 of the parameter row := the working date.
void SetWorkingPeriod(TReportFormBase &form);

// The FY_ID of the fiscal year of the working date; 0 without one.
int WorkingFiscalYearId();
// The first and last day of the working fiscal year (of the working date's
// calendar year when no fiscal year holds it).
std::pair<QDate, QDate> WorkingFiscalYearDates();

// Relabels the columns IF1_CODE .. IF4_CODE of data with "Κωδ(" + the category
// title + ")" from the ITEMFEATURE rows of IF_TBNO 0.
void LabelItemCategories(TDataSet &data);

// The parameter panel of a report window: rows of a caption and its controls,
// laid out in the window's PanelParams and bound to its parameter row.
class TParamPanel
{
public:
    explicit TParamPanel(TReportFormBase &form);

    TDBEdit *AddEdit(const QString &caption, const QString &field, int minWidth = 120);
    // "από" and "έως" edits on one row.
    std::pair<TDBEdit *, TDBEdit *> AddRange(const QString &caption, const QString &fromField,
                                             const QString &toField, int minWidth = 120);
    TDBDateEdit *AddDate(const QString &caption, const QString &field);
    std::pair<TDBDateEdit *, TDBDateEdit *> AddDateRange(const QString &caption, const QString &fromField,
                                                         const QString &toField);
    QCheckBox *AddCheck(const QString &caption, const QString &name);
    QComboBox *AddCombo(const QString &caption, const QString &name);
    TDBLookupComboBox *AddLookup(const QString &caption, const QString &field, TDataSource *list,
                                 const QString &keyField, const QString &listField);
    // A widget beside the last row's controls, over columnSpan grid columns.
    void AddBeside(QWidget *widget, int columnSpan = 1);
    // The caption label of the last row.
    QLabel *LastLabel() const { return m_lastLabel; }

private:
    QLabel *NewRow(const QString &caption);

    TReportFormBase &m_form;
    QGridLayout *m_grid;
    int m_row = 0;
    int m_column = 1;
    QLabel *m_lastLabel = nullptr;
};

// A year and a period picker over FISCALYEAR (by FY_CODE) and the accounting
// periods of the chosen year, bound to two integer columns of the parameter
// row; the period list follows the chosen year. Default: the working year and
// the period of the working date.
class TYearPeriodPicker
{
public:
    TYearPeriodPicker(TReportFormBase &form, TParamPanel &panel, const QString &yearField, const QString &periodField,
                      const QString &caption);

    // Opens the lists and writes the defaults (in the window's FormCreate).
    void Start();
    int Year() const;
    int Period() const;
    // The period's and the year's names.
    QString PeriodText() const;
    QString YearText() const;

    TDBLookupComboBox *YearBox;
    TDBLookupComboBox *PeriodBox;

private:
    void ReopenPeriods();

    TReportFormBase &m_form;
    QString m_yearField;
    QString m_periodField;
    TFIBDataSet *m_years;
    TFIBDataSet *m_periods;
};
